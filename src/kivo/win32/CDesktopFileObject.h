// The file object of the shell namespace root, the desktop ("shellid:/"). A
// folder without size, times or attributes that refuses every change; its
// name and flags are read once, when it is made.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObject.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {
namespace win32 {

class CItemIDList;

class CDesktopFileObject : public CObject, public virtual IFileObject {
public:
    // Raises CError when the shell tells nothing about its root.
    CDesktopFileObject();
    static P<IFileObject> create();

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    String getName() override;
    // All bits set: the root has no size and no times.
    uint64_t getSize() override;
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    // Raises CReadOnlyError.
    void setCreatedTimeMicros(int64_t micros) override;
    uint32_t getAttributes() override;
    // Raises CReadOnlyError.
    void setAttributes(uint32_t attributes) override;
    P<IURI> getURI() override;
    // Asked of the shell on every call.
    P<IURI> getIconURI(bool open) override;
    // The null string.
    String getTypeName() override;

private:
    P<CItemIDList> m_list;
    String m_name;
    P<IURI> m_uri;
    bool m_hasSubfolders;
    bool m_fileSystemAncestor;
};

} // namespace win32
} // namespace kivo
