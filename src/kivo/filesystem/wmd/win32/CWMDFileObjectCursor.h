// The storages of one media-player folder, read whole when the cursor is
// made (one file object per child, in the player's order); moving on costs
// no device call. As a file object it answers for the current child.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <deque>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileObjectCursor : public CObject, public virtual IFileObjectCursor {
public:
    // Reads the enumerator to its end or its first failure; children whose
    // file object cannot be made are left out. Raises CWMDError without an
    // enumerator or a device id.
    CWMDFileObjectCursor(const String& deviceId, const String& folderPath, IWMDMEnumStorage* storages);

    bool next() override;
    // The current child's folder listed afresh through the media-player file
    // system; null for a file.
    P<IFileObjectCursor> createSubFolderCursor() override;

    // The current child's answers; CInvalidObjectStateError when there is none.
    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    String getName() override;
    uint64_t getSize() override;
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    void setCreatedTimeMicros(int64_t micros) override;
    uint32_t getAttributes() override;
    void setAttributes(uint32_t attributes) override;
    P<IURI> getURI() override;
    P<IURI> getIconURI(bool open) override;
    String getTypeName() override;

private:
    IFileObject& current();

    std::deque<P<IFileObject>> m_children;
    String m_deviceId;
    String m_folderPath;
    P<IFileObject> m_current;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
