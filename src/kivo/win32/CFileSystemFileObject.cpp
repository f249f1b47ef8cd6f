/*
 * Answers for one disk item out of a WIN32_FIND_DATAW that the constructor fills. An ordinary item
 * comes from a one-shot file search; a drive root, for which that search has no entry, is pieced
 * together from its attributes, volume label and device handle. Most getters only read that entry.
 * The static setters work on a URI's path alone, so the folder cursor shares them; the member
 * setters call them first and then bring the entry up to date.
 */
#include "kivo/win32/CFileSystemFileObject.h"

#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CStringFormat.h"
#include "kivo/IFileType.h"
#include "kivo/IFileTypesManager.h"
#include "kivo/ISystem.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/FileTimeConversions.h"
#include "kivo/win32/RootVolumeInformationFunction.h"
#include "kivo/win32/Win32Error.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace kivo {
namespace win32 {

namespace {

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// FindFirstFileW reads these in the last segment as wildcards and would
// answer for whichever file matches them.
bool hasWildcardInLastSegment(const std::wstring& path) {
    // In "C:\a\b?.txt" the last separator is at 4, so the scan starts at 5. Earlier segments are
    // not examined.
    size_t last = path.find_last_of(L"\\/");
    size_t start = last == std::wstring::npos ? 0 : last + 1;
    return path.find_first_of(L"*?<>\"", start) != std::wstring::npos;
}

} // namespace

CFileSystemFileObject::CFileSystemFileObject(const IURI* uri) {
    String path = toNativePath(uri, false);
    std::wstring native = wideOf(path);
    // Three characters with a colon second is a drive root such as "C:\"; the length test comes
    // first and so guards the index. "C:\a" has four and goes to the search.
    if (native.size() == 3 && native[1] == L':') {
        readDriveRoot(uri, path);
    } else {
        // FindFirstFileW fails on a path that ends in a separator, so "C:\docs\" is searched as
        // "C:\docs".
        if (!native.empty() && isSeparator(native.back()))
            native.pop_back();
        if (hasWildcardInLastSegment(native))
            throw CFileNotFoundError(uri);
        HANDLE search = FindFirstFileW(native.c_str(), &m_findData);
        if (search == INVALID_HANDLE_VALUE)
            throwWin32Error(GetLastError(), String(nullptr), uri);
        FindClose(search);
    }
    m_uri = uri->clone();
}

CFileSystemFileObject::~CFileSystemFileObject() {}

P<CFileSystemFileObject> CFileSystemFileObject::create(const IURI* uri) {
    return make<CFileSystemFileObject>(uri);
}

void CFileSystemFileObject::readDriveRoot(const IURI* uri, const String& path) {
    std::memset(&m_findData, 0, sizeof m_findData);
    String nativePath = String::toWChar(path);
    // A drive whose attributes cannot be read raises; a missing label or a device that will not
    // open only leaves the entry less complete.
    DWORD attributes = GetFileAttributesW(static_cast<const wchar_t*>(nativePath->getData()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throwWin32Error(GetLastError(), String(nullptr), uri);
    m_findData.dwFileAttributes = attributes;

    std::wstring drive = wideOf(uri->getItemname());
    std::wstring name = drive;
    wchar_t label[MAX_PATH + 1] = {0};
    // The root needs its final backslash here. Label "Data" and drive "C:" make "Data (C:)"; a
    // failed call or an empty label leaves "C:".
    if (rootVolumeInformationFunction()((drive + L"\\").c_str(), label, MAX_PATH, nullptr, nullptr, nullptr,
                                        nullptr, 0) &&
        label[0] != 0)
        name = std::wstring(label) + L" (" + drive + L")";
    // wcsncpy writes no terminator when it cuts a long name, so the next line sets one in the last
    // place.
    wcsncpy(m_findData.cFileName, name.c_str(), MAX_PATH - 1);
    m_findData.cFileName[MAX_PATH - 1] = 0;

    CStringFormat device(String(L"\\\\.\\%s"));
    device.doString(stringOf(drive));
    String devicePath = String::toWChar(device.toString());
    // Opening "\\.\C:" reaches the volume, not its root folder. Access 0 asks for neither reading
    // nor writing.
    HANDLE handle = CreateFileW(static_cast<const wchar_t*>(devicePath->getData()), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // The object stays usable: size and times keep the zeros written at the start.
    if (handle == INVALID_HANDLE_VALUE)
        return;
    // Unchecked: a device that reports no size leaves INVALID_FILE_SIZE in the low word.
    m_findData.nFileSizeLow = GetFileSize(handle, &m_findData.nFileSizeHigh);
    GetFileTime(handle, &m_findData.ftCreationTime, &m_findData.ftLastAccessTime, &m_findData.ftLastWriteTime);
    CloseHandle(handle);
}

// The two sets number their bits differently: Windows has read-only as 1 and hidden as 2, the
// interface the other way round. A word of 0x21, archive and read-only, gives 2.
uint32_t CFileSystemFileObject::attributeBitsOf(DWORD word) {
    uint32_t bits = 0;
    if (word & FILE_ATTRIBUTE_HIDDEN)
        bits |= kHidden;
    if (word & FILE_ATTRIBUTE_READONLY)
        bits |= kReadOnly;
    return bits;
}

// Both bits are written each time, so one missing from bits is cleared: 0x21 with bits 1 becomes
// 0x22, with hidden set, read-only gone and archive kept.
DWORD CFileSystemFileObject::attributeWordWith(DWORD word, uint32_t bits) {
    word = (bits & kHidden) ? (word | FILE_ATTRIBUTE_HIDDEN) : (word & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    word = (bits & kReadOnly) ? (word | FILE_ATTRIBUTE_READONLY)
                              : (word & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    return word;
}

// The present word comes from the disk, not from an object's entry, which may be out of date. The
// directory bit stays in the answer, so callers can store it without turning a folder into a file.
uint32_t CFileSystemFileObject::setFileAttributes(const IURI* uri, uint32_t bits) {
    String path = String::toWChar(getGlobalInstance<ISystem>()->uriToNativePath(uri, false));
    const wchar_t* native = static_cast<const wchar_t*>(path->getData());
    DWORD current = GetFileAttributesW(native);
    if (current == INVALID_FILE_ATTRIBUTES)
        throwWin32Error(GetLastError(), String(nullptr));
    DWORD word = attributeWordWith(current, bits);
    if (!SetFileAttributesW(native, word))
        throwWin32Error(GetLastError(), String(nullptr));
    return word;
}

void CFileSystemFileObject::setFileCreationTime(const IURI* uri, int64_t micros) {
    String path = String::toWChar(getGlobalInstance<ISystem>()->uriToNativePath(uri, false));
    HANDLE file = CreateFileW(static_cast<const wchar_t*>(path->getData()), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throwWin32Error(GetLastError(), String(nullptr));
    FILETIME created;
    microsToFileTime(micros, &created);
    // Null pointers leave the access and write times as they are.
    BOOL done = SetFileTime(file, &created, nullptr, nullptr);
    // Kept before CloseHandle, which may overwrite the thread's last error.
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!done)
        throwWin32Error(error, String(nullptr));
}

int32_t CFileSystemFileObject::getType() {
    return (m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kFolder : kFile;
}

bool CFileSystemFileObject::isFile() {
    return (m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CFileSystemFileObject::isFolder() {
    return (m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CFileSystemFileObject::mightContainFolders() {
    return static_cast<IFileObject*>(this)->isFolder();
}

bool CFileSystemFileObject::mightContainNonVirtualItems() {
    return static_cast<IFileObject*>(this)->isFolder();
}

String CFileSystemFileObject::getName() {
    return String::fromWChar(m_findData.cFileName, -1);
}

uint64_t CFileSystemFileObject::getSize() {
    // The high half is widened before the shift, as shifting 32 bits by 32 is undefined. High 1
    // and low 0 give 4294967296.
    return (static_cast<uint64_t>(m_findData.nFileSizeHigh) << 32) | m_findData.nFileSizeLow;
}

int64_t CFileSystemFileObject::getAccessedTimeMicros() {
    return fileTimeToMicros(&m_findData.ftLastAccessTime);
}

int64_t CFileSystemFileObject::getModifiedTimeMicros() {
    return fileTimeToMicros(&m_findData.ftLastWriteTime);
}

int64_t CFileSystemFileObject::getCreatedTimeMicros() {
    return fileTimeToMicros(&m_findData.ftCreationTime);
}

void CFileSystemFileObject::setCreatedTimeMicros(int64_t micros) {
    setFileCreationTime(static_cast<IFileObject*>(this)->getURI(), micros);
    // The entry takes the requested time, which the disk may have rounded to its own resolution.
    microsToFileTime(micros, &m_findData.ftCreationTime);
}

uint32_t CFileSystemFileObject::getAttributes() {
    return attributeBitsOf(m_findData.dwFileAttributes);
}

void CFileSystemFileObject::setAttributes(uint32_t attributes) {
    m_findData.dwFileAttributes = setFileAttributes(static_cast<IFileObject*>(this)->getURI(), attributes);
}

P<IURI> CFileSystemFileObject::getURI() {
    return m_uri;
}

P<IURI> CFileSystemFileObject::getIconURI(bool open) {
    P<IURI> icon = CFileSystem::getShellIconURI(m_uri, open);
    (open ? m_openIconURI : m_iconURI) = icon;
    return icon;
}

String CFileSystemFileObject::getTypeName() {
    P<IFileType> type = getGlobalInstance<IFileTypesManager>()->getFileTypeFromExtension(m_uri->getFileExtension());
    if (!type)
        return String(nullptr);
    return type->getDisplayName();
}

} // namespace win32
} // namespace kivo
