// KIVO_ImageObject_LoadIcon through kivo.dll, 10,000 icons a run, against the
// same work done with the system directly: LoadImageW of the .ico file and
// DrawIconEx into a fresh 32-bit DIB section. The icon file's icon comes at
// the small icon size, as the icon factory extracts it; the embedded URI
// carries 32 x 32 pixels of its own.
#include "Bench.h"

#include "kivo/Base64.h"
#include "kivo/StdWString.h"
#include "kivo/kivo.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kIcons = 10000;
constexpr int kSide = 32;

// Builds a one-image .ico file in memory: a 6-byte header, a 16-byte directory entry, a 40-byte
// bitmap header, the pixels and the mask. With kSide at 32 that is 22 + 40 + 4096 + 128 = 4286
// bytes.
std::vector<uint8_t> icoFile() {
    std::vector<uint8_t> bytes;
    // Both helpers write the low byte first, the order the icon format uses.
    auto put16 = [&](uint32_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    // The mask has one bit per pixel, and its rows are padded to 32 bits: 63 / 32 * 4 = 4 bytes a
    // row.
    const uint32_t maskRow = (kSide + 31) / 32 * 4;
    put16(0); put16(1); put16(1);
    bytes.insert(bytes.end(), {uint8_t(kSide), uint8_t(kSide), 0, 0});
    // The entry gives the image's size, 40 + 4096 + 128 = 4264, and its offset 22, just past the
    // header and this entry. Both must change with the layout.
    put16(1); put16(32); put32(40 + kSide * kSide * 4 + maskRow * kSide); put32(22);
    // The bitmap header counts the colour rows and the mask rows together, hence the doubled
    // height.
    put32(40); put32(kSide); put32(kSide * 2); put16(1); put16(32); put32(0);
    put32(kSide * kSide * 4 + maskRow * kSide);
    put32(0); put32(0); put32(0); put32(0);
    // The shift binds tighter than the or, so the product's upper 24 bits become the colour under
    // an alpha of 255: i = 1 gives 0x9E3779B1 and the pixel 0xFF9E3779.
    for (int i = 0; i < kSide * kSide; ++i)
        put32(0xFF000000u | uint32_t(i * 2654435761u) >> 8);
    bytes.insert(bytes.end(), maskRow * kSide, 0);
    return bytes;
}

// The .ico file in the temporary folder, written once per run.
const std::wstring& icoPath() {
    static const std::wstring path = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps two runs at the same time from sharing a file. GetTempPathW ends
        // its path with a backslash, so none is added.
        std::wstring file = std::wstring(temp) + L"kivo-bench-" + std::to_wstring(GetCurrentProcessId()) + L".ico";
        std::vector<uint8_t> bytes = icoFile();
        HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(handle);
        std::atexit([] { DeleteFileW(icoPath().c_str()); });
        return file;
    }();
    return path;
}

// The file as a plain "file" URI, loaded from the file itself.
const std::wstring& fileURI() {
    static const std::wstring uri = [] {
        wchar_t* text = KIVO_NativePathToUri(icoPath().c_str());
        // The text is copied before it is released; a null result becomes an empty string.
        std::wstring copy = text ? text : L"";
        KIVO_freeWideString(text);
        return copy;
    }();
    return uri;
}

// The file's first icon as an "iconfile" URI, extracted by position.
const std::wstring& iconFileURI() {
    // Putting "icon" in front turns the scheme "file" into "iconfile".
    static const std::wstring uri = L"icon" + fileURI() + L"#0";
    return uri;
}

// The payload is width and height as 32-bit integers, then the pixels with blue first, in the same
// colours as icoFile: 8 + 4096 = 4104 bytes.
const std::wstring& embeddedURI() {
    static const std::wstring uri = [] {
        std::vector<uint8_t> payload(8);
        const int32_t side = kSide;
        std::memcpy(payload.data(), &side, 4);
        std::memcpy(payload.data() + 4, &side, 4);
        for (int i = 0; i < kSide * kSide; ++i) {
            const uint32_t pixel = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
            payload.insert(payload.end(), {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), 0xFF});
        }
        std::wstring text = kivo::wideOf(kivo::encodeBase64(payload.data(), int32_t(payload.size())));
        // 4104 bytes divide evenly by three, so nothing is trimmed at this size; a side of 48
        // would give 9224 bytes and one "=".
        while (!text.empty() && text.back() == L'=')
            text.pop_back();
        return L"embeddedresourceicon:" + text;
    }();
    return uri;
}

// A failed load ends the program, so that a quick failure is never timed as a result. Each handle
// is released within its pass, so 10,000 of them do not pile up.
void loadWithKivo(const std::wstring& uri, int size) {
    for (int i = 0; i < kIcons; ++i) {
        KIVO_HANDLE image = KIVO_ImageObject_LoadIcon(uri.c_str(), size, size);
        if (!image) {
            wchar_t* message = KIVO_GetLastErrorMessage();
            std::fprintf(stderr, "no image %d for %ls: %ls\n", i, uri.c_str(), message ? message : L"no error");
            KIVO_freeWideString(message);
            std::exit(1);
        }
        bench::keep(KIVO_ImageObject_GetBuffer(image));
        KIVO_IBase_Release(image);
    }
}

// Every pass makes and destroys its own icon, DC and section, so the baseline pays for a fresh
// image each time.
void loadWithGdi(int side, UINT flags) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    for (int i = 0; i < kIcons; ++i) {
        HICON icon = static_cast<HICON>(LoadImageW(nullptr, icoPath().c_str(), IMAGE_ICON, side, side, flags));
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(dc, section);
        // The icon is drawn onto fully transparent black.
        std::memset(bits, 0, size_t(side) * side * 4);
        DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        bench::keep(bits);
        // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
        // first.
        SelectObject(dc, previous);
        DeleteObject(section);
        DeleteDC(dc);
        DestroyIcon(icon);
    }
}

} // namespace

// The printed times cover all 10,000 icons: 1,000,000 us means 100 us an icon. The baseline loads
// at the system's small icon width instead of kSide.
KIVO_BENCHMARK({"LoadIcon 32x32 .ico iconfile URI x10000", "LoadImageW + DrawIconEx",
                [] { loadWithKivo(iconFileURI(), kSide); },
                [] { loadWithGdi(GetSystemMetrics(SM_CXSMICON), LR_LOADFROMFILE); }});

KIVO_BENCHMARK({"LoadIcon 32x32 .ico file URI x10000", "LoadImageW + DrawIconEx",
                [] { loadWithKivo(fileURI(), kSide); },
                [] { loadWithGdi(GetSystemMetrics(SM_CXSMICON), LR_LOADFROMFILE); }});

// The baseline still reads the .ico file, here at 32 x 32 to match the pixels the URI carries.
KIVO_BENCHMARK({"LoadIcon embedded 32x32 URI x10000", "LoadImageW + DrawIconEx",
                [] { loadWithKivo(embeddedURI(), kSide); }, [] { loadWithGdi(kSide, LR_LOADFROMFILE); }});
