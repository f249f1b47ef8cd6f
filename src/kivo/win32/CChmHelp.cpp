#include "kivo/win32/CChmHelp.h"

#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/win32/HtmlHelpFunction.h"

#include <windows.h>
// For the command only: HtmlHelpW itself is located at run time.
#include <htmlhelp.h>

#include <vector>

namespace kivo {
namespace win32 {

namespace {

// The 8.3 form of the path, which the viewer takes whatever characters the
// long one holds; empty when the file does not exist.
std::wstring shortPathOf(const std::wstring& path) {
    DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(needed + 1, L'\0');
    DWORD length = GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return std::wstring();
    return std::wstring(buffer.data(), length);
}

// The page name inside the compiled file: "." and "/" as "_", then ".htm"
// before the anchor.
std::wstring pageOf(std::wstring topic) {
    for (wchar_t& unit : topic) {
        if (unit == L'.' || unit == L'/')
            unit = L'_';
    }
    size_t anchor = topic.find(L'#');
    if (anchor == std::wstring::npos)
        return topic + L".htm";
    return topic.substr(0, anchor) + L".htm" + topic.substr(anchor);
}

} // namespace

CChmHelp::CChmHelp(const IURI* uri) : m_uri(uri->clone()) {}

std::wstring CChmHelp::targetOf(const std::wstring& shortPath, const String& topic) {
    if (topic->isNull())
        return shortPath;
    return shortPath + L"::/" + pageOf(wideOf(topic));
}

void CChmHelp::ShowTopic(const String& topic) {
    std::wstring target = targetOf(shortPathOf(wideOf(toNativePath(m_uri.get(), false))), topic);
    // The viewer's window is not ours to use, and it reports its own errors.
    htmlHelpFunction()(GetDesktopWindow(), target.c_str(), HH_DISPLAY_TOPIC, 0);
}

} // namespace win32
} // namespace kivo
