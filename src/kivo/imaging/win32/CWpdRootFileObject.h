// The root object of a WPD device as a file object: a read-only folder that
// answers from the device object.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObject.h"
#include "kivo/IURI.h"
#include "kivo/imaging/IImagingDevice.h"

#include <cstdint>

namespace kivo {
namespace imaging {
namespace win32 {

class CWpdRootFileObject : public CObject, public virtual IFileObject {
public:
    explicit CWpdRootFileObject(const P<IImagingDevice>& device);

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    // The device's name.
    String getName() override;
    // Size and times have all bits set: a device root has none.
    uint64_t getSize() override;
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    // Nothing to set; ignored.
    void setCreatedTimeMicros(int64_t micros) override;
    // Read-only.
    uint32_t getAttributes() override;
    // Ignored.
    void setAttributes(uint32_t attributes) override;
    // The device root URI, new on every call.
    P<IURI> getURI() override;
    // The device's icon.
    P<IURI> getIconURI(bool open) override;
    // The null string.
    String getTypeName() override;

private:
    P<IImagingDevice> m_device;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
