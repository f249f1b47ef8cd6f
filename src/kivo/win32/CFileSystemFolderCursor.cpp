/*
 * Walks one folder with the system's file search and stands in for the entry it has reached.
 * m_findData holds that entry, and an invalid m_findHandle marks the end of the listing. The
 * constructor already fetches the first entry, so the first next() merely reveals it and later
 * calls move on; the queries are meaningful after a next() that returned true. Changes go to the
 * disk through the file object's static setters, by the URI that getURI() composes, and then into
 * the current entry.
 */
#include "kivo/win32/CFileSystemFolderCursor.h"

#include "kivo/CError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/IPathes.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CFileSystemFileObject.h"
#include "kivo/win32/FileTimeConversions.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace kivo {
namespace win32 {

namespace {

// The search would leave the folder while the items still resolve against
// it, so the setters would change files the listing never showed:
// "..\*" and "C:\x\*" through their separators, "." and ".." by naming the
// folder itself or its parent.
bool leavesFolder(const std::wstring& pattern) {
    if (pattern.find_first_of(L"\\/:") != std::wstring::npos)
        return true;
    // True for dots alone, such as "..."; ".txt" has another character at 1 and passes. An empty
    // pattern would count too, so the constructor tests for that first.
    return pattern.find_first_not_of(L'.') == std::wstring::npos;
}

// Both the directory bit and the whole name must match, so ".git" stays in the listing.
bool isDotEntry(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0);
}

} // namespace

CFileSystemFolderCursor::CFileSystemFolderCursor(const IURI* folder, const String& pattern)
    : m_folderURI(folder), m_findHandle(INVALID_HANDLE_VALUE), m_beforeFirst(true) {
    std::memset(&m_findData, 0, sizeof m_findData);
    std::wstring filter = wideOf(pattern);
    // Raised before the search opens, as no destructor runs to close the handle when a constructor
    // throws.
    if (!filter.empty() && leavesFolder(filter))
        throw CInvalidArgError(String(L"pattern '") + pattern + L"' names no item of the folder",
                               String(L"kivo::win32::CFileSystemFolderCursor::CFileSystemFolderCursor"));
    std::wstring path = wideOf(uriToNativePath(folder, false));
    // A URI without a native path would search the root of the current drive.
    if (path.empty())
        return;
    if (path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    // "C:\docs" without a pattern is searched as "C:\docs\*".
    path += filter.empty() ? std::wstring(L"*") : filter;
    // A failure is not raised but leaves the handle invalid, so a folder that may not be read
    // lists as empty too.
    m_findHandle = FindFirstFileW(path.c_str(), &m_findData);
    skipDotEntries();
}

CFileSystemFolderCursor::~CFileSystemFolderCursor() {
    if (m_findHandle != INVALID_HANDLE_VALUE)
        FindClose(m_findHandle);
}

P<CFileSystemFolderCursor> CFileSystemFolderCursor::create(const IURI* folder, const String& pattern) {
    return make<CFileSystemFolderCursor>(folder, pattern);
}

void CFileSystemFolderCursor::advance() {
    if (m_findHandle == INVALID_HANDLE_VALUE)
        return;
    // Every failure counts as the end. The invalid handle keeps later calls out of the closed
    // search, so next() goes on answering false.
    if (!FindNextFileW(m_findHandle, &m_findData)) {
        FindClose(m_findHandle);
        m_findHandle = INVALID_HANDLE_VALUE;
    }
}

void CFileSystemFolderCursor::skipDotEntries() {
    // The handle is tested first, since after the end the entry no longer describes an item. One
    // step would not do, because ".." can follow ".".
    while (m_findHandle != INVALID_HANDLE_VALUE && isDotEntry(m_findData))
        advance();
}

// With items a and b, the first call stays on a, the second moves to b and the third finds the
// end.
bool CFileSystemFolderCursor::next() {
    if (m_beforeFirst) {
        m_beforeFirst = false;
        return m_findHandle != INVALID_HANDLE_VALUE;
    }
    advance();
    skipDotEntries();
    return m_findHandle != INVALID_HANDLE_VALUE;
}

P<IFileObjectCursor> CFileSystemFolderCursor::createSubFolderCursor() {
    if (!static_cast<IFileObject*>(this)->isFolder())
        throw CError(localize(String("kivo.win32.CFileSystemFolderCursor.notAFolder"),
                              String("The file object is not a folder.")));
    // The null pattern lists everything: this cursor's own pattern is not handed down. The new
    // cursor has its own search, so either can move without the other.
    return create(static_cast<IFileObject*>(this)->getURI(), String(nullptr));
}

int32_t CFileSystemFolderCursor::getType() {
    return (m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kFolder : kFile;
}

bool CFileSystemFolderCursor::isFile() {
    return (m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CFileSystemFolderCursor::isFolder() {
    return (m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CFileSystemFolderCursor::mightContainFolders() {
    return static_cast<IFileObject*>(this)->isFolder();
}

bool CFileSystemFolderCursor::mightContainNonVirtualItems() {
    return static_cast<IFileObject*>(this)->isFolder();
}

String CFileSystemFolderCursor::getName() {
    return String::fromWChar(m_findData.cFileName, -1);
}

uint64_t CFileSystemFolderCursor::getSize() {
    return (static_cast<uint64_t>(m_findData.nFileSizeHigh) << 32) | m_findData.nFileSizeLow;
}

int64_t CFileSystemFolderCursor::getAccessedTimeMicros() {
    return fileTimeToMicros(&m_findData.ftLastAccessTime);
}

int64_t CFileSystemFolderCursor::getModifiedTimeMicros() {
    return fileTimeToMicros(&m_findData.ftLastWriteTime);
}

int64_t CFileSystemFolderCursor::getCreatedTimeMicros() {
    return fileTimeToMicros(&m_findData.ftCreationTime);
}

void CFileSystemFolderCursor::setCreatedTimeMicros(int64_t micros) {
    CFileSystemFileObject::setFileCreationTime(static_cast<IFileObject*>(this)->getURI(), micros);
    microsToFileTime(micros, &m_findData.ftCreationTime);
}

uint32_t CFileSystemFolderCursor::getAttributes() {
    return CFileSystemFileObject::attributeBitsOf(m_findData.dwFileAttributes);
}

void CFileSystemFolderCursor::setAttributes(uint32_t attributes) {
    // The answered word still has the directory bit, so the entry keeps its kind.
    m_findData.dwFileAttributes =
        CFileSystemFileObject::setFileAttributes(static_cast<IFileObject*>(this)->getURI(), attributes);
}

P<IURI> CFileSystemFolderCursor::getURI() {
    // The name resolved against the folder, composed without parsing it again.
    return CURI::createChild(m_folderURI, m_findData.cFileName, -1,
                             (m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

P<IURI> CFileSystemFolderCursor::getIconURI(bool open) {
    P<IURI> icon = CFileSystem::getShellIconURI(static_cast<IFileObject*>(this)->getURI(), open);
    (open ? m_openIconURI : m_iconURI) = icon;
    return icon;
}

String CFileSystemFolderCursor::getTypeName() {
    return String(nullptr);
}

} // namespace win32
} // namespace kivo
