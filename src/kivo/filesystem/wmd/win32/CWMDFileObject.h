// One storage of a media player, a file or a folder, as a file object: a
// snapshot of its name, size, attributes and dates taken when it is made.
// Only setAttributes goes back to the player.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObject.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <cstdint>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileObject : public CObject, public virtual IFileObject {
public:
    // With pathIsParent, path is the folder that holds the storage and the
    // storage's name is appended. Raises CWMDError without a device id or
    // a storage.
    CWMDFileObject(const String& deviceId, const String& path, IWMDMStorage2* storage, bool pathIsParent);

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    String getName() override;
    // All ones when the player did not say.
    uint64_t getSize() override;
    // The later of the creation and modification dates; 0 without dates.
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    // Raises CError: players keep their own dates.
    void setCreatedTimeMicros(int64_t micros) override;
    // Bit 1 hidden, bit 2 read-only.
    uint32_t getAttributes() override;
    // The hidden and read-only bits onto the player, every other bit as it
    // was; nothing is reported when the player refuses.
    void setAttributes(uint32_t attributes) override;
    P<IURI> getURI() override;
    // Folders: the open or closed folder's stock icon; files: their type's icon.
    P<IURI> getIconURI(bool open) override;
    // Null when the extension has no file type.
    String getTypeName() override;

private:
    String m_deviceId;
    String m_path;
    String m_name;
    String m_extension;
    uint64_t m_size;
    int64_t m_accessedTime;
    int64_t m_modifiedTime;
    int64_t m_createdTime;
    uint32_t m_attributes;
    bool m_isFile;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
