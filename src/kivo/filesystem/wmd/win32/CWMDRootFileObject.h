// A media player itself as the folder at the root of its tree: its root
// URI, icon and name, read when the object is made.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObject.h"
#include "kivo/filesystem/wmd/win32/IWMDevice.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDRootFileObject : public CObject, public virtual IFileObject {
public:
    // Raises CWMDError without a device.
    explicit CWMDRootFileObject(IWMDevice* device);

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    String getName() override;
    uint64_t getSize() override;
    // -1: a player has no dates of its own.
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    // Both raise CError.
    void setCreatedTimeMicros(int64_t micros) override;
    uint32_t getAttributes() override;
    void setAttributes(uint32_t attributes) override;
    P<IURI> getURI() override;
    // The device's icon, open or not.
    P<IURI> getIconURI(bool open) override;
    String getTypeName() override;

private:
    P<IURI> m_uri;
    P<IURI> m_iconURI;
    String m_name;
    uint64_t m_size;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
