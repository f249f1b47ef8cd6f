// One item of a shell folder. An item the shell places in the file system
// answers with its "file" URI and takes size and times from the disk; a
// virtual item answers with its "shellid" URI, has no size or times and
// refuses every change. The object can be re-pointed at another item; size,
// times and icons are read once per item, when first asked for.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObject.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IURI;

namespace win32 {

class CItemIDList;
class CShellFolder;

class CShellFileObject : public CObject, public virtual IFileObject {
public:
    // With both a parent and a child the object is pointed at that item,
    // otherwise it stands on no item (type -1, no URI).
    CShellFileObject(CShellFolder* parent, const CItemIDList* child);
    ~CShellFileObject() override;
    static P<CShellFileObject> create(CShellFolder* parent, const CItemIDList* child);

    // Points the object at the child of parent; true when the shell reports
    // any of the attributes asked about. Failing shell calls raise CError
    // and leave the object on its former item.
    bool setItem(CShellFolder* parent, const CItemIDList& child);
    // Reads size and times once per item; -1 where the disk cannot tell.
    void loadTimes();

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    String getName() override;
    // All bits set for a virtual item.
    uint64_t getSize() override;
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    // A virtual item raises CReadOnlyError naming its URI.
    void setCreatedTimeMicros(int64_t micros) override;
    uint32_t getAttributes() override;
    // A virtual item raises CReadOnlyError naming its URI.
    void setAttributes(uint32_t attributes) override;
    // The "file" URI when the item has a path, else its "shellid" URI; a
    // folder's ends with "/".
    P<IURI> getURI() override;
    // Asked of the shell once per item and state; null when it has none.
    P<IURI> getIconURI(bool open) override;
    // The null string when the shell has none.
    String getTypeName() override;

protected:
    // Raises CInvalidObjectStateError while the object stands on no item.
    void requireItem() const;

    // The folder that holds the item; null while there is none.
    P<CShellFolder> m_parent;

private:
    // Raises CReadOnlyError for an item without a path.
    void requireFileURI() const;

    int32_t m_type;
    P<CItemIDList> m_absoluteList;
    P<CItemIDList> m_childList;
    P<IURI> m_shellURI;
    P<IURI> m_fileURI;
    P<IURI> m_uri;
    String m_name;
    uint32_t m_attributes;
    bool m_mightContainFolders;
    bool m_mightContainNonVirtualItems;
    int64_t m_size;
    int64_t m_accessedTime;
    int64_t m_modifiedTime;
    int64_t m_createdTime;
    bool m_timesLoaded;
    bool m_openIconLoaded;
    bool m_closedIconLoaded;
    P<IURI> m_openIconURI;
    P<IURI> m_closedIconURI;
};

} // namespace win32
} // namespace kivo
