/*
 * Presents the root of the shell namespace as a file object. The constructor fetches the root's
 * item ID list, asks the shell about it and derives the URI from it; most getters then answer from
 * the stored fields or with constants. Only the icon is looked up later, from the kept list.
 */
#include "kivo/win32/CDesktopFileObject.h"

#include "kivo/CError.h"
#include "kivo/CReadOnlyError.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/CShellFolder.h"
#include "kivo/win32/ShellIdURI.h"

#include <shellapi.h>

namespace kivo {
namespace win32 {

namespace {

// Names this object in the errors that the setters raise.
const char kDescription[] = "desktop";

} // namespace

CDesktopFileObject::CDesktopFileObject() : m_hasSubfolders(false), m_fileSystemAncestor(false) {
    m_list = CFileSystem::getSpecialFolderIDList(CSIDL_DESKTOP);
    SHFILEINFOW info = {};
    // With SHGFI_ATTR_SPECIFIED this field is read as well as written: it names the two attributes
    // wanted, and after the call it holds the shell's answer for them.
    info.dwAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
    // SHGFI_PIDL makes the shell take the first argument as an item ID list, not a path, hence the
    // cast. The list is tested first because the call dereferences it.
    if (!m_list ||
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(m_list->getIDList()), 0, &info, sizeof info,
                       SHGFI_ATTR_SPECIFIED | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_PIDL) == 0)
        throw CError(String("Error obtaining information about the shell's root item."));
    m_name = stringOf(info.szDisplayName);
    m_hasSubfolders = (info.dwAttributes & SFGAO_HASSUBFOLDER) != 0;
    m_fileSystemAncestor = (info.dwAttributes & SFGAO_FILESYSANCESTOR) != 0;
    m_uri = createShellIdURI(m_list.get(), true);
}

P<IFileObject> CDesktopFileObject::create() {
    return P<IFileObject>(make<CDesktopFileObject>());
}

int32_t CDesktopFileObject::getType() {
    return kFolder;
}

bool CDesktopFileObject::isFile() {
    return false;
}

bool CDesktopFileObject::isFolder() {
    return true;
}

bool CDesktopFileObject::mightContainFolders() {
    return m_hasSubfolders;
}

// SFGAO_FILESYSANCESTOR says that file system folders lie somewhere below the root, which is what
// makes non-virtual items possible.
bool CDesktopFileObject::mightContainNonVirtualItems() {
    return m_fileSystemAncestor;
}

String CDesktopFileObject::getName() {
    return m_name;
}

uint64_t CDesktopFileObject::getSize() {
    return UINT64_MAX;
}

int64_t CDesktopFileObject::getAccessedTimeMicros() {
    return -1;
}

int64_t CDesktopFileObject::getModifiedTimeMicros() {
    return -1;
}

int64_t CDesktopFileObject::getCreatedTimeMicros() {
    return -1;
}

void CDesktopFileObject::setCreatedTimeMicros(int64_t) {
    throw CReadOnlyError(String(kDescription));
}

uint32_t CDesktopFileObject::getAttributes() {
    return 0;
}

void CDesktopFileObject::setAttributes(uint32_t) {
    throw CReadOnlyError(String(kDescription));
}

P<IURI> CDesktopFileObject::getURI() {
    return m_uri;
}

P<IURI> CDesktopFileObject::getIconURI(bool open) {
    // Dereferencing is sound here because the constructor raises when there is no list.
    return CShellFolder::getIconURIFromFileInfo(*m_list, open);
}

String CDesktopFileObject::getTypeName() {
    return String(nullptr);
}

} // namespace win32
} // namespace kivo
