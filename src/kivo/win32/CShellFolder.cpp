/*
 * Wraps one IShellFolder together with the absolute ID list that leads to it. The constructor
 * binds the interface from the desktop, and the destructor releases it. Children are passed as
 * lists relative to this folder; calls that go to SHGetFileInfoW join them to the folder's list
 * first. Naming, attribute, enumeration and parsing failures raise CError, whereas icon and type
 * lookups answer with null, false or -1, so that callers can do without them.
 */
#include "kivo/win32/CShellFolder.h"

#include "kivo/CError.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/win32/BindToShellFolderFunction.h"
#include "kivo/win32/IconURIs.h"
#include "kivo/win32/ParseDisplayNameFunction.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <string>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

const wchar_t kLongPathPrefix[] = L"\\\\?\\";

[[noreturn]] void throwShellError(const char* message) {
    throw CError(String(message));
}

// The list for a shell call; the null state asks about the folder itself.
LPCITEMIDLIST itemOf(const CItemIDList& list) {
    // Two zero bytes form a complete ID list with no entries, and static storage keeps them valid
    // after the return. In the other case the pointer belongs to list, which must outlive the
    // shell call.
    static const USHORT terminator = 0;
    return list.isNull() ? reinterpret_cast<LPCITEMIDLIST>(&terminator) : list.getIDList();
}

// Searching again from the same position also removes prefixes that follow each other directly.
// "\\?\C:\Data" becomes "C:\Data".
std::wstring withoutLongPathPrefixes(std::wstring name) {
    const size_t length = wcslen(kLongPathPrefix);
    for (size_t at = name.find(kLongPathPrefix); at != std::wstring::npos; at = name.find(kLongPathPrefix, at))
        name.erase(at, length);
    return name;
}

// ParseDisplayName wants a writable name.
HRESULT parse(IShellFolder* folder, HWND owner, std::wstring name, LPITEMIDLIST* list) {
    std::vector<wchar_t> buffer(name.begin(), name.end());
    // The iterator range leaves out the string's terminator, which the shell needs to find the end
    // of the name.
    buffer.push_back(L'\0');
    *list = nullptr;
    return parseDisplayNameFunction()(folder, owner, buffer.data(), list);
}

} // namespace

CShellFolder::CShellFolder(const CItemIDList& absoluteList) : m_list(absoluteList), m_folder(nullptr) {
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop)
        throwShellError("Error binding to shell folder.");
    // The desktop is the root of the shell namespace, so there is nothing to bind to. Its
    // reference moves into m_folder and must not be released here.
    if (m_list.isNull() || m_list.isEmpty()) {
        m_folder = desktop;
        return;
    }
    HRESULT result = bindToShellFolderFunction()(desktop, m_list.getIDList(), &m_folder);
    // Released before the result is tested, so the throwing path does not leak it; the destructor
    // does not run for an object whose constructor throws.
    desktop->Release();
    if (FAILED(result) || !m_folder)
        throwShellError("Error binding to shell folder.");
}

CShellFolder::~CShellFolder() {
    // Needs no null test, as the constructor finishes only with a folder in place.
    m_folder->Release();
}

P<CShellFolder> CShellFolder::create(const CItemIDList& absoluteList) {
    return make<CShellFolder>(absoluteList);
}

// The caller owns the enumerator and must release it. It can be null: a folder with nothing to
// list may answer S_FALSE, which does not count as a failure here.
IEnumIDList* CShellFolder::enumObjects(HWND owner, DWORD flags) {
    IEnumIDList* enumerator = nullptr;
    if (FAILED(m_folder->EnumObjects(owner, flags, &enumerator)))
        throwShellError("Error enumerating shell folder contents.");
    return enumerator;
}

// The shell uses mask for both question and answer and overwrites this local copy. Bits outside
// the question may come back, so callers mask the result.
ULONG CShellFolder::getAttributesOf(const CItemIDList& child, ULONG mask) {
    LPCITEMIDLIST item = itemOf(child);
    if (FAILED(m_folder->GetAttributesOf(1, &item, &mask)))
        throwShellError("Error obtaining shell folder item information.");
    return mask;
}

String CShellFolder::getDisplayNameOf(const CItemIDList& child, DWORD flags) {
    LPCITEMIDLIST item = itemOf(child);
    STRRET name = {};
    LPWSTR text = nullptr;
    // StrRetToStrW needs the item as well, because one form of STRRET holds only an offset into
    // it. It hands back a separately allocated string, freed below once it has been converted.
    if (FAILED(m_folder->GetDisplayNameOf(item, flags, &name)) ||
        FAILED(StrRetToStrW(&name, item, &text)) || !text)
        throwShellError("Error obtaining shell folder item information.");
    String result = stringOf(text);
    CoTaskMemFree(text);
    return result;
}

const CItemIDList& CShellFolder::getItemIDList() const {
    return m_list;
}

bool CShellFolder::getIconLocation(const CItemIDList& child, bool open, String& location, int32_t& index) {
    // The outputs are reset first, so each false return leaves the null string and -1.
    location = String(nullptr);
    index = -1;
    LPCITEMIDLIST item = itemOf(child);
    IExtractIconW* extractor = nullptr;
    if (FAILED(m_folder->GetUIObjectOf(nullptr, 1, &item, IID_IExtractIconW, nullptr,
                                       reinterpret_cast<void**>(&extractor))) ||
        !extractor)
        return false;
    wchar_t buffer[2000] = {};
    int iconIndex = -1;
    UINT flags = 0;
    // Only S_OK will do: S_FALSE is a success code too, but it tells the caller to use a default
    // icon and names no location.
    bool found = extractor->GetIconLocation(open ? GIL_OPENICON : 0, buffer, 2000, &iconIndex, &flags) == S_OK;
    extractor->Release();
    if (!found)
        return false;
    location = stringOf(buffer);
    index = iconIndex;
    return true;
}

// Goes from the shell's finished answer to the more indirect ones: file information, then an index
// from the folder, then an icon location. The child list is made absolute only for the first step;
// the other two ask this folder directly.
P<IURI> CShellFolder::getIconURI(const CItemIDList& child, bool open) {
    if (P<IURI> icon = getIconURIFromFileInfo(absoluteListOf(child), open))
        return icon;
    int32_t index = getIconIndex(child, open);
    if (index != -1)
        return createSystemIconURI(index);
    String location;
    if (getIconLocation(child, open, location, index))
        return createIconFileURI(location, index);
    return nullptr;
}

P<IURI> CShellFolder::getIconURIFromFileInfo(const CItemIDList& absoluteList, bool open) {
    const UINT openFlag = open ? SHGFI_OPENICON : 0;
    // The first try asks for an image list index with overlays, the second drops the overlays, and
    // the third asks for an icon handle. The next try runs only if the call fails; a successful
    // one without a usable icon ends the search with null.
    const UINT tries[] = {
        SHGFI_LINKOVERLAY | SHGFI_SYSICONINDEX | SHGFI_ADDOVERLAYS | SHGFI_PIDL | SHGFI_SMALLICON,
        SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON,
        SHGFI_LINKOVERLAY | SHGFI_ICON | SHGFI_ADDOVERLAYS | SHGFI_PIDL | SHGFI_SMALLICON,
    };
    // SHGFI_PIDL makes the function read its path argument as an ID list, hence the cast.
    LPCWSTR item = reinterpret_cast<LPCWSTR>(itemOf(absoluteList));
    SHFILEINFOW info = {};
    for (UINT flags : tries) {
        if (SHGetFileInfoW(item, 0, &info, sizeof info, flags | openFlag) == 0)
            continue;
        // The structure starts zeroed and the first two tries request no handle, so a handle here
        // comes from the third.
        if (info.hIcon)
            return createIconHandleURI(info.hIcon);
        if (info.iIcon != -1)
            return createSystemIconURI(info.iIcon);
        return nullptr;
    }
    return nullptr;
}

// IShellIcon is optional for a folder, so a refused query is an ordinary -1, which sends
// getIconURI on to its next step.
int32_t CShellFolder::getIconIndex(const CItemIDList& child, bool open) {
    IShellIcon* icons = nullptr;
    if (FAILED(m_folder->QueryInterface(IID_IShellIcon, reinterpret_cast<void**>(&icons))) || !icons)
        return -1;
    int index = -1;
    HRESULT result = icons->GetIconOf(itemOf(child), open ? GIL_OPENICON : 0, &index);
    icons->Release();
    return result == S_OK ? index : -1;
}

String CShellFolder::getTypeName(const CItemIDList& child) {
    CItemIDList absolute = absoluteListOf(child);
    SHFILEINFOW info = {};
    if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(itemOf(absolute)), 0, &info, sizeof info,
                       SHGFI_TYPENAME | SHGFI_PIDL) == 0)
        return String(nullptr);
    return stringOf(info.szTypeName);
}

// The name is tried as given first. Only if that fails and it begins with the long path prefix is
// it tried again without prefixes, and an error then reports the second result.
P<CItemIDList> CShellFolder::parseDisplayName(HWND owner, const String& name) {
    std::wstring text = wideOf(name);
    LPITEMIDLIST list = nullptr;
    HRESULT result = parse(m_folder, owner, text, &list);
    if (FAILED(result) && text.compare(0, wcslen(kLongPathPrefix), kLongPathPrefix) == 0)
        result = parse(m_folder, owner, withoutLongPathPrefixes(text), &list);
    if (FAILED(result) || !list) {
        // Also reached when the call succeeds without a list; CoTaskMemFree accepts null. The code
        // is shown as a signed decimal, so 0x80070002 reads -2147024894.
        CoTaskMemFree(list);
        throw CError(String(L"Error obtaining ITEMIDLIST from path or name:") + name + L" result:" +
                     stringOf(std::to_wstring(static_cast<long>(result))));
    }
    return CItemIDList::create(list, false);
}

CItemIDList CShellFolder::absoluteListOf(const CItemIDList& child) const {
    // Works on a copy, since m_list must go on naming this folder for later calls.
    CItemIDList absolute(m_list);
    absolute.append(child);
    return absolute;
}

} // namespace win32
} // namespace kivo
