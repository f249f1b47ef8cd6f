/*
 * Turns a shell item-id list into text and back. Writing drops each item's size field, because the
 * length of its hexadecimal text already tells it; parsing rebuilds the field from the bytes it
 * has read.
 */
#include "kivo/win32/ShellIdURI.h"

#include "kivo/CMemoryBlock.h"
#include "kivo/CURI.h"
#include "kivo/CURIFormatError.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/HexText.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CItemIDList.h"

#include <string>

namespace kivo {
namespace win32 {

namespace {

const wchar_t kScheme[] = L"shellid";

// The largest item id a 16-bit size field can describe.
const int32_t kMaxItemDataBytes = 0xFFFF - 2;

} // namespace

P<IURI> createShellIdURI(const CItemIDList* list, bool isFolder) {
    String path(L"");
    for (const SHITEMID* item = list ? list->getFirstItemID() : nullptr; item;
         item = CItemIDList::getNextItemID(item)) {
        // cb counts its own two bytes, so a cb of 5 gives 3 data bytes and six digits. A cb of 2
        // or less gives an empty segment and never a negative length.
        int32_t dataBytes = item->cb > 2 ? item->cb - 2 : 0;
        path = path + L"/" + toHexString(item->abID, dataBytes);
    }
    if (path->isEmpty())
        path = String(L"/");
    String text = String(kScheme) + L":" + path;
    if (isFolder && !path->endsWith(L"/"))
        text = text + L"/";
    return P<IURI>(CURI::create(text));
}

P<CItemIDList> parseShellIdURI(const IURI* uri) {
    if (!uri || !uri->hasScheme(String(kScheme)))
        throw CURITypeNotSupportedError(uri);
    std::wstring path = wideOf(uri->getPath());
    // Drops the slash that marks a folder. The size test keeps a lone "/", which is the root.
    if (path.size() > 1 && path.back() == L'/')
        path.pop_back();
    P<CItemIDList> list = CItemIDList::create();
    if (path.empty() || path[0] != L'/')
        throw CURIFormatError(uri);
    if (path.size() == 1)
        return list;

    P<CMemoryBlock> item = CMemoryBlock::create(0);
    size_t begin = 1;
    for (;;) {
        size_t end = path.find(L'/', begin);
        String segment = stringOf(path.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin));
        // A size that the 16-bit field cannot hold would make the shell
        // misread every item id after it.
        if (segment->getLength() / 2 > kMaxItemDataBytes)
            throw CURIFormatError(uri);
        // The data goes in from offset 2, which leaves room for the size field: "1f50" makes a
        // block of 4 bytes that begins with 04 00.
        parseHexData(segment, item.get(), 2);
        uint16_t size = static_cast<uint16_t>(item->getSize());
        item->getData()[0] = static_cast<uint8_t>(size & 0xFF);
        item->getData()[1] = static_cast<uint8_t>(size >> 8);
        list->append(reinterpret_cast<const SHITEMID*>(item->getData()));
        if (end == std::wstring::npos)
            break;
        begin = end + 1;
    }
    return list;
}

} // namespace win32
} // namespace kivo
