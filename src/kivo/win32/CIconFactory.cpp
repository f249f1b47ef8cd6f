#include "kivo/win32/CIconFactory.h"

#include "kivo/CBase64OutStream.h"
#include "kivo/CStringOutStream.h"
#include "kivo/CURI.h"
#include "kivo/IURI.h"
#include "kivo/MakeURI.h"
#include "kivo/win32/OsUtilities.h"

#include <shellapi.h>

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

} // namespace

CIconFactory::CIconFactory()
    : m_systemSmallImageList(systemSmallImageList()), m_vistaOrLater(isWindowsVersionAtLeast(6, 0, -1, -1)) {}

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
