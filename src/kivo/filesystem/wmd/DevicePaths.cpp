/*
 * Edits device paths, canonical names and file names as wide text and gives them back as new
 * strings. Path rules work on a copy whose backslashes are already slashes, while the serial
 * number and the extension are found by splitting the text and picking a piece counted from the
 * end. No state is kept between calls, so their order does not matter.
 */
#include "kivo/filesystem/wmd/DevicePaths.h"

#include "kivo/CStringTokenizerEnum.h"
#include "kivo/IString.h"
#include "kivo/StdWString.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

// Left to right, each replacement skipped over: "///" with "//" -> "/" is "//".
void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::wstring withSlashes(const String& path) {
    std::wstring text = wideOf(path);
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}

std::vector<String> piecesOf(const std::wstring& text, wchar_t separator) {
    std::vector<String> pieces;
    if (text.empty())
        return pieces;
    CStringTokenizerEnum tokens(stringOf(text), separator);
    while (tokens.hasMore())
        pieces.push_back(tokens.next());
    return pieces;
}

} // namespace

bool isDeviceRootPath(const String& path) {
    return path->isEmpty() || path->equals("/") || path->equals("\\");
}

String normalizeFolderPath(const String& path) {
    std::wstring text = withSlashes(path);
    // The empty text becomes "/" here, so front() below has a character to look at. "Music\Rock"
    // ends as "/Music/Rock/".
    if (text.empty() || text.back() != L'/')
        text += L'/';
    if (text.front() != L'/')
        text.insert(0, 1, L'/');
    replaceAll(text, L"//", L"/");
    return stringOf(text);
}

String serialNumberFromDeviceId(const String& deviceId) {
    std::wstring id = wideOf(deviceId);
    replaceAll(id, L"##", L"#");
    std::vector<String> pieces = piecesOf(id, L'#');
    // The wanted piece is counted from the end: "a#b#007&1#c" has four pieces, "007&1" is taken
    // and comes out as "7-1".
    if (pieces.size() <= 2)
        return String(nullptr);
    std::wstring serial = wideOf(pieces[pieces.size() - 2]);
    size_t first = serial.find_first_not_of(L' ');
    // A piece of blanks only has no first character to cut from, and substr would throw on npos,
    // so it becomes empty.
    serial = first == std::wstring::npos ? std::wstring() : serial.substr(first, serial.find_last_not_of(L' ') + 1 - first);
    std::replace_if(serial.begin(), serial.end(), [](wchar_t c) { return c == L'&' || c == L'\\' || c == L'/'; }, L'-');
    // A serial of zeros only ends up as the empty text, not null; "0070" gives "70".
    serial.erase(0, serial.find_first_not_of(L'0') == std::wstring::npos ? serial.size() : serial.find_first_not_of(L'0'));
    return stringOf(serial);
}

String getExtensionOf(const String& name) {
    std::vector<String> pieces = piecesOf(wideOf(name), L'.');
    if (pieces.empty())
        return String::fromWChar(L"");
    return stringOf(L"." + wideOf(pieces.back()));
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
