/*
 * Presents one child of a shell folder as a file object. setItem gathers everything that can fail
 * into locals, then replaces the members together, so the attributes, names and URIs held belong
 * to the same item. Size, times and icons are fetched later, behind flags that setItem clears.
 * Changes go to the disk through the "file" URI and are refused when there is none. Until an item
 * is set, m_type holds kNoItem, and the methods that need the parent folder test for it first.
 */
#include "kivo/win32/CShellFileObject.h"

#include "kivo/CException.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/CReadOnlyError.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CFileSystemFileObject.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/CShellFolder.h"
#include "kivo/win32/ShellIdURI.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace kivo {
namespace win32 {

namespace {

// What an item is asked about; the shell may answer bits beyond these.
constexpr ULONG kAskedAttributes =
    SFGAO_READONLY | SFGAO_HIDDEN | SFGAO_BROWSABLE | SFGAO_FILESYSANCESTOR | SFGAO_FOLDER | SFGAO_FILESYSTEM;

constexpr int32_t kNoItem = -1;

// Lets setItem add a separator only where it is missing: "C:\" stays as it is, while "C:\Temp"
// becomes "C:\Temp\". The empty test must come first, as back() on an empty string is undefined.
bool endsWithSeparator(const std::wstring& path) {
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

} // namespace

// An exception from setItem leaves the constructor, so no object results from a failing item.
CShellFileObject::CShellFileObject(CShellFolder* parent, const CItemIDList* child)
    : m_type(kNoItem),
      m_attributes(0),
      m_mightContainFolders(false),
      m_mightContainNonVirtualItems(false),
      m_size(-1),
      m_accessedTime(-1),
      m_modifiedTime(-1),
      m_createdTime(-1),
      m_timesLoaded(false),
      m_openIconLoaded(false),
      m_closedIconLoaded(false) {
    if (parent && child)
        setItem(parent, *child);
}

CShellFileObject::~CShellFileObject() = default;

P<CShellFileObject> CShellFileObject::create(CShellFolder* parent, const CItemIDList* child) {
    return make<CShellFileObject>(parent, child);
}

bool CShellFileObject::setItem(CShellFolder* parent, const CItemIDList& child) {
    P<CShellFolder> folder(parent);
    // Only the asked bits count: some shells answer with more than the mask.
    ULONG attributes = folder->getAttributesOf(child, kAskedAttributes) & kAskedAttributes;
    // An item with both the folder and the browsable bit is treated as a file. This one flag also
    // decides the closing separator, the form of the "shellid" URI and both mightContain answers.
    bool isFolder = (attributes & SFGAO_FOLDER) && !(attributes & SFGAO_BROWSABLE);

    String name;
    // An item without a display name in its folder falls back to its parsing name there. If that
    // fails too, the exception leaves setItem.
    try {
        name = folder->getDisplayNameOf(child, SHGDN_INFOLDER);
    } catch (const CException&) {
        name = folder->getDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING);
    }

    P<IURI> fileURI;
    if (attributes & SFGAO_FILESYSTEM) {
        std::wstring path = wideOf(folder->getDisplayNameOf(child, SHGDN_FORPARSING));
        // A folder's "file" URI must end with "/".
        if (isFolder && !endsWithSeparator(path))
            path += L'\\';
        fileURI = toUri(stringOf(path));
    }

    P<CItemIDList> childList = CItemIDList::create(child);
    // Starts from the folder's own list and adds the child, giving a list that is counted from the
    // desktop. The child list alone has meaning only together with m_parent.
    P<CItemIDList> absoluteList = CItemIDList::create(folder->getItemIDList());
    absoluteList->append(child);
    P<IURI> shellURI = createShellIdURI(absoluteList.get(), isFolder);

    // Nothing above changed the object: a failing item leaves the former one.
    m_parent = folder;
    m_type = isFolder ? kFolder : kFile;
    m_mightContainFolders = isFolder;
    // Does not depend on the item having a path itself: a virtual folder with the file system
    // ancestor bit gives true and still answers with its "shellid" URI.
    m_mightContainNonVirtualItems = isFolder && (attributes & SFGAO_FILESYSANCESTOR);
    m_attributes = ((attributes & SFGAO_HIDDEN) ? kHidden : 0) | ((attributes & SFGAO_READONLY) ? kReadOnly : 0);
    m_name = name;
    m_childList = childList;
    m_absoluteList = absoluteList;
    m_shellURI = shellURI;
    m_fileURI = fileURI;
    m_uri = fileURI ? fileURI : shellURI;
    // Old size and time values may stay in place, because the getters check this flag and
    // loadTimes overwrites them before they are read.
    m_timesLoaded = false;
    m_openIconLoaded = false;
    m_closedIconLoaded = false;
    m_openIconURI = nullptr;
    m_closedIconURI = nullptr;
    // False does not mean failure: an item with none of the asked bits has still been taken over,
    // as a file.
    return attributes != 0;
}

// All four values are read into locals before the first is stored, so an exception on the way
// leaves every one at -1 and not a mixture. The flag is set even then, and the disk is not asked
// again until setItem points the object at an item.
void CShellFileObject::loadTimes() {
    m_size = m_accessedTime = m_modifiedTime = m_createdTime = -1;
    if (m_fileURI) {
        try {
            P<CFileSystemFileObject> disk = CFileSystemFileObject::create(m_fileURI.get());
            int64_t size = static_cast<int64_t>(disk->getSize());
            int64_t accessed = disk->getAccessedTimeMicros();
            int64_t modified = disk->getModifiedTimeMicros();
            int64_t created = disk->getCreatedTimeMicros();
            m_size = size;
            m_accessedTime = accessed;
            m_modifiedTime = modified;
            m_createdTime = created;
        } catch (const CException&) {
        }
    }
    m_timesLoaded = true;
}

int32_t CShellFileObject::getType() {
    return m_type;
}

bool CShellFileObject::isFile() {
    return m_type == kFile;
}

bool CShellFileObject::isFolder() {
    return m_type == kFolder;
}

bool CShellFileObject::mightContainFolders() {
    return m_mightContainFolders;
}

bool CShellFileObject::mightContainNonVirtualItems() {
    return m_mightContainNonVirtualItems;
}

String CShellFileObject::getName() {
    return m_name;
}

// The conversion turns an unknown size of -1 into 18446744073709551615, so callers must test for
// that value before adding sizes up.
uint64_t CShellFileObject::getSize() {
    if (!m_timesLoaded)
        loadTimes();
    return static_cast<uint64_t>(m_size);
}

int64_t CShellFileObject::getAccessedTimeMicros() {
    if (!m_timesLoaded)
        loadTimes();
    return m_accessedTime;
}

int64_t CShellFileObject::getModifiedTimeMicros() {
    if (!m_timesLoaded)
        loadTimes();
    return m_modifiedTime;
}

int64_t CShellFileObject::getCreatedTimeMicros() {
    if (!m_timesLoaded)
        loadTimes();
    return m_createdTime;
}

void CShellFileObject::setCreatedTimeMicros(int64_t micros) {
    requireFileURI();
    CFileSystemFileObject::setFileCreationTime(m_fileURI.get(), micros);
    // Before the first load there is nothing to keep in step; loadTimes will read the new time
    // from the disk.
    if (m_timesLoaded)
        m_createdTime = micros;
}

uint32_t CShellFileObject::getAttributes() {
    return m_attributes;
}

void CShellFileObject::setAttributes(uint32_t attributes) {
    requireFileURI();
    // The member is taken from what the call returns, not from the request, so getAttributes
    // reports the bits derived from the written value.
    DWORD written = CFileSystemFileObject::setFileAttributes(m_fileURI.get(), attributes);
    m_attributes = CFileSystemFileObject::attributeBitsOf(written);
}

P<IURI> CShellFileObject::getURI() {
    return m_uri;
}

P<IURI> CShellFileObject::getIconURI(bool open) {
    if (m_type == kNoItem)
        return nullptr;
    // References select the pair for the open or closed state, so the code below updates the
    // members themselves.
    bool& loaded = open ? m_openIconLoaded : m_closedIconLoaded;
    P<IURI>& icon = open ? m_openIconURI : m_closedIconURI;
    if (!loaded) {
        try {
            icon = m_parent->getIconURI(*m_childList, open);
        } catch (const CException&) {
            icon = nullptr;
        }
        // Set after a failure as well, so an item without an icon costs one shell query per state
        // and not one per call.
        loaded = true;
    }
    return icon;
}

// Not cached: the shell is asked on every call.
String CShellFileObject::getTypeName() {
    if (m_type == kNoItem)
        return String(nullptr);
    return m_parent->getTypeName(*m_childList);
}

void CShellFileObject::requireItem() const {
    if (m_type == kNoItem)
        throw CInvalidObjectStateError(String("it stands on no shell item"), this);
}

void CShellFileObject::requireFileURI() const {
    // Has to come first: without an item m_uri is null too, and the error below reads it.
    requireItem();
    if (!m_fileURI)
        throw CReadOnlyError(m_uri->toString());
}

} // namespace win32
} // namespace kivo
