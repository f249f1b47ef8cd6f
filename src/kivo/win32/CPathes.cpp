#include "kivo/win32/CPathes.h"

#include "kivo/CError.h"
#include "kivo/CURI.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/win32/OsUtilities.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

// The work buffer of the environment-string functions, in wide characters.
const DWORD kEnvironmentBufferLength = 32000;

// More than the longest reference PathUnExpandEnvStringsW writes ("%ALLUSERSPROFILE%").
const size_t kLongestReference = 32;

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// A drive path: any first character, then ":".
bool isDriveForm(const String& path) {
    return path->getLength() > 1 && path->charAt(1) == L':';
}

// Absent and empty are the same for the parts of an authority.
bool sameText(const String& a, const String& b) {
    if (a->isEmpty() || b->isEmpty())
        return a->isEmpty() && b->isEmpty();
    return a->equals(*b);
}

bool sameName(const std::wstring& a, const std::wstring& b) {
    return equalsAsFileNames(a.data(), a.size(), b.data(), b.size());
}

bool sameHost(const String& a, const String& b) {
    if (a->isEmpty() || b->isEmpty())
        return a->isEmpty() && b->isEmpty();
    return sameName(wideOf(a), wideOf(b));
}

bool sameAuthority(const IURI* a, const IURI* b) {
    return sameText(a->getEscapedUserInfo(), b->getEscapedUserInfo()) &&
           sameHost(a->getHost(), b->getHost()) && a->getPortNumber() == b->getPortNumber();
}

// The unescaped path as Windows reads it: "\" separates segments as "/"
// does, and no "." or ".." segment is left to climb out of a folder.
String windowsPathOf(const IURI* uri) {
    String path = uri->getPath();
    if (path->isNull())
        return String();
    path = path.replace(L"\\", L"/");
    CURI::removeDotSegments(path);
    return path;
}

// The native form of a file URI's host and path, before the long-path rule.
std::wstring unprefixedPathOf(const IURI* uri) {
    std::wstring path = wideOf(uri->getPath());
    if (startsWith(path, L"/"))
        path.erase(0, 1);
    if (uri->hasHost() && !uri->getHost()->isEmpty())
        path = L"\\\\" + wideOf(uri->getHost()) + L"\\" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

bool holdsNul(const String& text) {
    return wideOf(text).find(L'\0') != std::wstring::npos;
}

// A URI whose host or path holds U+0000, which no Windows path can hold.
bool namesNoWindowsPath(const IURI* uri) {
    return holdsNul(uri->getPath()) || (uri->hasHost() && holdsNul(uri->getHost()));
}

} // namespace

CPathes::CPathes() {}

String CPathes::uriToNativePath(const IURI* uri, bool nonFileAsText) {
    if (!uri || uri->isEmpty())
        return String();
    if (uri->hasScheme() && !uri->hasScheme(String(L"file")))
        return nonFileAsText ? uri->toString() : String();

    std::wstring path = unprefixedPathOf(uri);
    // Windows would end the path at the NUL and open another file than the
    // one whose name and extension the URI shows.
    if (path.find(L'\0') != std::wstring::npos)
        throw CError(String(L"Error: a Windows path cannot hold a NUL character (uri='") + uri->toString() + L"').");

    String native = stringOf(path);
    if (native->getLength() < kLongPathLength)
        return native;
    if (isWindowsNT()) {
        if (startsWith(path, L"\\\\"))
            return stringOf(L"\\\\?\\UNC\\" + path.substr(2));
        if (isDriveForm(native))
            return stringOf(L"\\\\?\\" + path);
    }
    throw CError(String(L"Error: Windows path is longer than MAX_PATH and the limit cannot be "
                        L"circumvented (path='") + native + L"').");
}

P<IURI> CPathes::nativePathToUri(const String& path) {
    std::wstring p = wideOf(path);
    // Only the long form has a "UNC\" to undo; elsewhere it is a folder name.
    if (startsWith(p, L"\\\\?\\")) {
        p.erase(0, 4);
        if (startsWith(p, L"UNC\\"))
            p.replace(0, 4, L"\\\\");
    }
    std::replace(p.begin(), p.end(), L'\\', L'/');

    const String null(nullptr);
    const String file(L"file");
    if (startsWith(p, L"//")) {
        size_t slash = p.find(L'/', 2);
        if (slash == std::wstring::npos)
            return CURI::createFromParts(file, null, stringOf(p.substr(2)), null, null, null, null);
        return CURI::createFromParts(file, stringOf(L"/" + p.substr(slash + 1)),
                                     stringOf(p.substr(2, slash - 2)), null, null, null, null);
    }
    String slashed = stringOf(p);
    if (isDriveForm(slashed))
        return CURI::createFromParts(file, String(slashed->prepend(L"/")), String(), null, null,
                                     null, null);
    return CURI::createFromParts(nullptr, path->isNull() ? path : slashed);
}

String CPathes::getPathSeparator() {
    return String(L"\\");
}

bool CPathes::fileExists(const IURI* uri) {
    if (uri && namesNoWindowsPath(uri))
        return false;
    String path = String::toWChar(uriToNativePath(uri, false));
    if (path->isNull())
        return false;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (isWindowsNT() ? FILE_SHARE_DELETE : 0);
    HANDLE file = CreateFileW(static_cast<const wchar_t*>(path->getData()), 0, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool CPathes::isValidFileName(const String& name, String& invalidChars) {
    static const wchar_t kInvalid[] = L"\\/:*?\"<>|";
    bool valid = true;
    StringPosition position{0, 0};
    for (int i = name->getLength(); i > 0; --i) {
        StringPosition start = position;
        uint32_t c = name->nextChar(position);
        // No Windows name holds U+0000 either; wcschr would find the terminator.
        if (c > 0x7F || (c != 0 && !std::wcschr(kInvalid, static_cast<wchar_t>(c))))
            continue;
        valid = false;
        if (invalidChars->isNull())
            invalidChars = String();
        if (!invalidChars->isEmpty())
            invalidChars += ", ";
        invalidChars += name.subString(start, position);
    }
    return valid;
}

// The paths are compared decoded and freed of dot segments, so neither an
// escape nor a "..", nor a "\" that Windows reads as a separator, makes a path
// outside the folder look inside it.
bool CPathes::isChildOf(const IURI* child, const IURI* parent) {
    if (!child || !parent || child->isRelative() || parent->isRelative())
        return false;
    if (!child->getScheme()->equals(*parent->getScheme()) || !sameAuthority(child, parent))
        return false;
    if (namesNoWindowsPath(child) || namesNoWindowsPath(parent))
        return false;
    std::wstring childPath = wideOf(windowsPathOf(child));
    std::wstring parentPath = wideOf(windowsPathOf(parent));
    // A folder path ends with "/", so a prefix of it matches whole segments only.
    if (!parentPath.empty() && parentPath.back() == L'/')
        return childPath.size() >= parentPath.size() &&
               equalsAsFileNames(childPath.data(), parentPath.size(), parentPath.data(), parentPath.size());
    return sameName(childPath, parentPath);
}

String CPathes::expandEnvironmentStrings(const String& text) {
    String source = String::toWChar(text);
    const wchar_t* units = source->isNull() ? L"" : static_cast<const wchar_t*>(source->getData());
    std::vector<wchar_t> buffer(kEnvironmentBufferLength);
    DWORD stored = ExpandEnvironmentStringsW(units, buffer.data(), kEnvironmentBufferLength);
    // A longer expansion gets a buffer of the size the system asks for.
    if (stored > buffer.size()) {
        buffer.resize(stored);
        stored = ExpandEnvironmentStringsW(units, buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    // Beyond the system's own limit the text is cut short: no result rather
    // than a wrong one.
    if (stored == 0 || stored > buffer.size() ||
        std::wcslen(buffer.data()) + 1 != static_cast<size_t>(stored))
        throw CError(String(L"error expanding environmental string"));
    return String::fromWChar(buffer.data());
}

String CPathes::unexpandEnvironmentStrings(const String& path) {
    String source = String::toWChar(path);
    const wchar_t* units = source->isNull() ? L"" : static_cast<const wchar_t*>(source->getData());
    std::vector<wchar_t> buffer(kEnvironmentBufferLength);
    if (PathUnExpandEnvStringsW(units, buffer.data(), kEnvironmentBufferLength))
        return String::fromWChar(buffer.data());
    // The system also answers false when no folder prefix matches; while any
    // result would have fitted, that is the answer, and the path stays as it is.
    if (std::wcslen(units) + kLongestReference < kEnvironmentBufferLength)
        return source->isNull() ? String() : path;
    throw CError(String(L"error unexpanding environmental string"));
}

} // namespace win32
} // namespace kivo
