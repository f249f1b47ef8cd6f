// One device the WPD device manager lists: its names, kind and icon as read
// when it was made; only the serial number is read from the device again.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IURI.h"
#include "kivo/imaging/IImagingDevice.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

namespace kivo {
namespace imaging {
namespace win32 {

class CWpdImagingDevice : public CObject, public virtual IImagingDevice {
public:
    // Missing texts and properties give empty texts, type 0 and the stock icon.
    CWpdImagingDevice(IPortableDeviceManager* deviceManager, const String& deviceId);

    // Always true.
    bool isAvailable() override;
    String getId() override;
    String getManufacturer() override;
    // The friendly name, else the description, else the manufacturer.
    String getName() override;
    String getDescription() override;
    P<IURI> getIconURI() override;
    int32_t getType() override;
    P<IURI> getURI() override;
    // What the device reports when it has two characters or more, else one
    // derived from the device id's instance part, else what it reported.
    // Raises only when no key collection can be made.
    String getSerialNumber() override;

    // The id's second-to-last "#" piece, spaces cut and "&", "\" and "/"
    // made "-"; null when the id has no more than two pieces.
    static String serialNumberFromId(const String& deviceId);

private:
    String readSerialNumber();

    kivo::win32::TComPointer<IPortableDeviceManager> m_deviceManager;
    String m_id;
    int32_t m_type;
    String m_manufacturer;
    String m_name;
    String m_description;
    P<IURI> m_iconURI;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
