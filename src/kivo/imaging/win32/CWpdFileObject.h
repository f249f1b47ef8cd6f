// One object below a WPD device's root, file or folder, as a file object:
// its properties are read in one request when it is made, and its display
// name gets an extension from its original file name or its format where
// its own name has none the system knows.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObject.h"
#include "kivo/IURI.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <cstdint>

namespace kivo {
namespace imaging {
namespace win32 {

class CWpdFileObject : public CObject, public virtual IFileObject {
public:
    // parentPath is the path (either form) of the folder that holds the
    // object, "/" or empty for the device root. Raises CWpdImagingError when
    // the object's properties cannot be read (an id the device does not know).
    CWpdFileObject(IPortableDeviceContent* content, const String& deviceId, const String& objectId,
                   const String& parentPath);

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    String getName() override;
    // All bits set when the device reports none.
    uint64_t getSize() override;
    // The date the object was authored; 0 when unknown, as are the others.
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    // Raises CError: a device object's dates are not set through here.
    void setCreatedTimeMicros(int64_t micros) override;
    uint32_t getAttributes() override;
    // Raises CError.
    void setAttributes(uint32_t attributes) override;
    // The human-readable or the system URI, as the imaging file system's
    // registration flag says at the moment of the call.
    P<IURI> getURI() override;
    P<IURI> getIconURI(bool open) override;
    // The file type's name; null when the system knows no type for it.
    String getTypeName() override;

    String getObjectId() const;

private:
    void readProperties(IPortableDeviceValues* values);

    kivo::win32::TComPointer<IPortableDeviceContent> m_content;
    String m_objectId;
    bool m_isFolder;
    String m_deviceId;
    String m_name;
    String m_extension;
    String m_displayName;
    uint64_t m_size;
    int64_t m_authoredTime;
    int64_t m_createdTime;
    int64_t m_modifiedTime;
    P<IURI> m_systemURI;
    P<IURI> m_humanReadableURI;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
