#include "kivo/win32/CIconFactory.h"

#include "crashhandler/CScopedLibrary.h"
#include "kivo/CBase64InStream.h"
#include "kivo/CBase64OutStream.h"
#include "kivo/CEndOfStreamError.h"
#include "kivo/CError.h"
#include "kivo/CInt.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CStringFormat.h"
#include "kivo/CStringInStream.h"
#include "kivo/CStringOutStream.h"
#include "kivo/CURI.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/IURI.h"
#include "kivo/MakeURI.h"
#include "kivo/NativePath.h"
#include "kivo/win32/CIcon.h"
#include "kivo/win32/CScopedDC.h"
#include "kivo/win32/CScopedGdiObject.h"
#include "kivo/win32/CreateIconIndirectFunction.h"
#include "kivo/win32/IconFileCheck.h"
#include "kivo/win32/IconURIs.h"
#include "kivo/win32/OsUtilities.h"

#include <shellapi.h>

#include <climits>
#include <string>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

struct StockIcon {
    const wchar_t* beforeVista;
    const wchar_t* fromVista;
};

const StockIcon kStockIcons[] = {
    {L"winresicon:shell32.dll,-1", L"winresicon:shell32.dll,-1"},
    {L"winresicon:shell32.dll,-2", L"winresicon:imageres.dll,-2"},
    {L"winresicon:shell32.dll,-3", L"winresicon:imageres.dll,-15"},
    {L"winresicon:shell32.dll,-4", L"winresicon:imageres.dll,-5"},
    {L"winresicon:shell32.dll,-5", L"winresicon:imageres.dll,-4"},
    {L"winresicon:shell32.dll,-18", L"winresicon:imageres.dll,-25"},
    {L"winresicon:shell32.dll,-236", L"winresicon:imageres.dll,-113"},
    {L"winresicon:shell32.dll,-44", L"winresicon:imageres.dll,-1024"},
    {L"winresicon:shell32.dll,-242", L"winresicon:shell32.dll,-242"},
    {L"winresicon:shell32.dll,-299", L"winresicon:shell32.dll,-299"},
    {L"winresicon:shell32.dll,-302", L"winresicon:imageres.dll,-61"},
    {L"winresicon:shell32.dll,-319", L"winresicon:shell32.dll,-319"},
    {L"winresicon:explorer.exe,-101", L"winresicon:explorer.exe,-101"},
};

const wchar_t kOtherStockIcon[] = L"winresicon:shell32,-1";

HIMAGELIST systemSmallImageList() {
    std::vector<wchar_t> executable(2001, L'\0');
    GetModuleFileNameW(nullptr, executable.data(), 2000);
    SHFILEINFOW info = {};
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(executable.data(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

void writeInt32(IOutStream& out, int32_t value) {
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    out.write(bytes, 4);
}

// The Base64 stream's full read stops short without a word, so the counts
// are checked here: a truncated payload is an error, not a half-drawn icon.
int32_t readInt32(IInStream& in) {
    uint8_t bytes[4] = {};
    if (in.read(bytes, 4) != 4)
        throw CEndOfStreamError();
    return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                uint32_t(bytes[3]) << 24);
}

CError loadError(const IURI& uri) {
    return CError(localize(String("kivo.gui.win32.CIconFactory.loadIcon"), String("Error loading icon '%URI%'."))
                      .replace(String("%URI%"), uri.toString()));
}

CError resourceIconError(const IURI& uri) {
    CStringFormat format(String("CIconFactory::loadIcon: ResourceIcon with URI: %s could not be loaded"));
    format.doString(uri.toString());
    return CError(format.toString());
}

// The text before and the number after the first ",": a module or icon file
// and an icon index; 0 without a ",".
String splitIconLocation(const String& location, int32_t& index) {
    index = 0;
    StringPosition comma = location->indexOf(",", 0);
    if (comma.isEnd())
        return location;
    index = CInt::parse(location.subString(comma.charIndex + 1, -1), 10);
    return location.subString(0, comma.charIndex);
}

// The native path of a "file" URI with this path (and host).
String nativePathOf(const String& path, const String& host) {
    String none(nullptr);
    P<IURI> file = CURI::createFromParts(String("file"), path, host, none, none, none, none);
    return toNativePath(file.get(), false);
}

// The icon at a position of a module or icon file, or, for a negative
// index, the icon resource whose id is the index's absolute value. The
// caller destroys it. ExtractIconExW answers the index -1 with the number
// of icons instead of an icon, so resource ids are loaded from the module
// itself, at the size ExtractIconExW would give. Files the system would
// misread are refused first, and the file checked is the one loaded: null.
HICON extractIcon(const String& file, int32_t index, bool small) {
    if (file->isNull())
        return nullptr;
    // Resource ids have 16 bits; a larger one would name another icon.
    if (index < 0 && -static_cast<int64_t>(index) > 0xFFFF)
        return nullptr;
    String wide = String::toWChar(file);
    std::wstring found;
    if (!isSoundIconSource(static_cast<LPCWSTR>(wide->getData()), index, &found))
        return nullptr;
    HICON icon = nullptr;
    if (index >= 0) {
        UINT extracted = ExtractIconExW(found.c_str(), index, small ? nullptr : &icon, small ? &icon : nullptr, 1);
        if (extracted == 0 && icon) {
            DestroyIcon(icon);
            icon = nullptr;
        }
        return icon;
    }
    crashhandler::CScopedLibrary module(LoadLibraryExW(found.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module.get())
        return nullptr;
    return static_cast<HICON>(LoadImageW(module.get(), MAKEINTRESOURCEW(static_cast<WORD>(-index)), IMAGE_ICON,
                                         GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON),
                                         GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON), 0));
}

P<IIcon> iconOver(HICON icon, bool ownsHandle) {
    return P<IIcon>(make<CIcon>(icon, ownsHandle));
}

} // namespace

CIconFactory::CIconFactory() : CIconFactory(isWindowsVersionAtLeast(6, 0, -1, -1)) {}

CIconFactory::CIconFactory(bool vistaOrLater)
    : m_systemSmallImageList(systemSmallImageList()), m_vistaOrLater(vistaOrLater) {}

P<IIcon> CIconFactory::loadIcon(const IURI* uri, CSize size) {
    if (!uri)
        throw CInvalidArgError(String("uri"), String("kivo::win32::CIconFactory::loadIcon"), this);
    if (uri->hasScheme(String("winsysicon")))
        return loadSystemIcon(*uri);
    if (uri->hasScheme(String("iconfile")))
        return loadIconFile(*uri);
    if (uri->hasScheme(String("winresicon")))
        return loadResourceIcon(*uri, size);
    if (uri->hasScheme(String("embeddedresourceicon")))
        return loadEmbeddedIcon(*uri);
    bool owned = false;
    HICON icon =
        loadIconFromURI(uri, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED, owned);
    if (!icon)
        throw loadError(*uri);
    return iconOver(icon, owned);
}

P<IIcon> CIconFactory::loadSystemIcon(const IURI& uri) {
    int32_t index = CInt::parse(uri.getSchemeSpecificPart(), 10);
    HICON icon = nullptr;
    if (m_systemSmallImageList)
        icon = ImageList_GetIcon(m_systemSmallImageList, index, ILD_TRANSPARENT);
    if (!icon)
        throw loadError(uri);
    return iconOver(icon, true);
}

// The host is kept, so that an icon on a network share is looked for there.
// An icon by position cannot be read from a file name with ",<index>"
// appended; it is extracted. Either way the icon is the object's own.
P<IIcon> CIconFactory::loadIconFile(const IURI& uri) {
    String native = nativePathOf(uri.getPath(), uri.getHost());
    String fragment = uri.getFragment();
    if (fragment->isEmpty() || fragment->equals("-1")) {
        HICON icon = loadIconFromFile(native, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
        if (!icon)
            throw loadError(uri);
        return iconOver(icon, true);
    }
    HICON icon = extractIcon(native, CInt::parse(fragment, 10), true);
    if (!icon)
        throw loadError(uri);
    return iconOver(icon, true);
}

P<IIcon> CIconFactory::loadResourceIcon(const IURI& uri, CSize size) {
    int32_t index = 0;
    String module = splitIconLocation(uri.getPath(), index);
    HICON icon = extractIcon(nativePathOf(module, String(nullptr)), index, size.width == 16 || size.height == 16);
    if (!icon)
        throw resourceIconError(uri);
    return iconOver(icon, true);
}

P<IIcon> CIconFactory::loadEmbeddedIcon(const IURI& uri) {
    String text = String::toCodePage(uri.getPath());
    P<CStringInStream> source = make<CStringInStream>(static_cast<const char*>(text->getData()));
    P<CBase64InStream> payload = make<CBase64InStream>(source.get(), nullptr);
    const int32_t width = readInt32(*payload);
    const int32_t height = readInt32(*payload);
    // A byte count beyond 31 bits would wrap and under-read the pixels.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > INT32_MAX / 4)
        throw loadError(uri);
    const int32_t byteCount = width * height * 4;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(byteCount);
    CScopedDC dc(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    CScopedGdiObject colour(dc.get() ? CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                                     : nullptr);
    CScopedGdiObject mask(CreateBitmap(width, height, 1, 1, nullptr));
    if (!colour.get() || !bits)
        throw loadError(uri);
    if (payload->read(bits, byteCount) != byteCount)
        throw CEndOfStreamError();

    ICONINFO iconInfo = {TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
    HICON icon = createIconIndirectFunction()(&iconInfo);
    if (!icon)
        throw loadError(uri);
    return iconOver(icon, true);
}

P<IURI> CIconFactory::getStockIconURI(int32_t stockIconIndex) {
    const int32_t count = static_cast<int32_t>(sizeof(kStockIcons) / sizeof(kStockIcons[0]));
    const wchar_t* text = kOtherStockIcon;
    if (stockIconIndex >= 0 && stockIconIndex < count)
        text = m_vistaOrLater ? kStockIcons[stockIconIndex].fromVista : kStockIcons[stockIconIndex].beforeVista;
    return P<IURI>(CURI::create(String(text)));
}

P<IURI> CIconFactory::createEmbeddedIconURI(const void* pixels, int32_t stride, int32_t height) {
    P<CStringOutStream> text = make<CStringOutStream>();
    {
        P<CBase64OutStream> base64 = make<CBase64OutStream>(text.get(), nullptr);
        writeInt32(*base64, static_cast<int32_t>(static_cast<uint32_t>(stride) >> 2));
        writeInt32(*base64, height);
        const uint8_t* row = static_cast<const uint8_t*>(pixels);
        for (int32_t i = 0; i < height; ++i, row += stride)
            base64->write(row, stride < 0 ? -stride : stride);
        base64->flush();
    }
    // The Base64 stream ends its text with a NUL for C readers; the path is
    // the text without it.
    String encoded = text->getString();
    StringPosition end = encoded->indexOf(uint32_t(0));
    return makeURI("embeddedresourceicon", end.isEnd() ? encoded : String(encoded->subString(StringPosition{0, 0}, end)));
}

} // namespace win32
} // namespace kivo
