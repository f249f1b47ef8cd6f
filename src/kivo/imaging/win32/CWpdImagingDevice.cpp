/*
 * Takes a snapshot of a WPD device's descriptive data and answers from it afterwards. The
 * constructor reads every text, the type and the icon through the device manager, and the plain
 * getters return those fields unchanged. The serial number is the exception: each request opens a
 * fresh query on the device and falls back to a value cut from the device id. The device URI is
 * likewise built anew from the id on each call.
 */
#include "kivo/imaging/win32/CWpdImagingDevice.h"

#include "kivo/CError.h"
#include "kivo/CStringTokenizerEnum.h"
#include "kivo/IString.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::TComPointer;

CWpdImagingDevice::CWpdImagingDevice(IPortableDeviceManager* deviceManager, const String& deviceId)
    : m_deviceManager(TComPointer<IPortableDeviceManager>::share(deviceManager)),
      m_id(deviceId),
      m_type(kUnknownDevice) {
    m_name = getDeviceFriendlyName(deviceManager, deviceId);
    m_manufacturer = getDeviceManufacturer(deviceManager, deviceId);
    m_description = getDeviceDescription(deviceManager, deviceId);
    m_type = getDeviceType(deviceManager, deviceId);
    m_iconURI = getDeviceIconURI(deviceManager, deviceId);
    // Both tests run, and the second overwrites the first, so the description wins over the
    // manufacturer. With manufacturer "M" and description "D" the name becomes "D"; with "M" alone
    // it is "M", and with neither it stays empty.
    if (m_name->isEmpty()) {
        if (!m_manufacturer->isEmpty())
            m_name = m_manufacturer;
        if (!m_description->isEmpty())
            m_name = m_description;
    }
}

bool CWpdImagingDevice::isAvailable() {
    return true;
}

String CWpdImagingDevice::getId() {
    return m_id;
}

String CWpdImagingDevice::getManufacturer() {
    return m_manufacturer;
}

String CWpdImagingDevice::getName() {
    return m_name;
}

String CWpdImagingDevice::getDescription() {
    return m_description;
}

P<IURI> CWpdImagingDevice::getIconURI() {
    return m_iconURI;
}

int32_t CWpdImagingDevice::getType() {
    return m_type;
}

P<IURI> CWpdImagingDevice::getURI() {
    return makeDeviceURI(String("/"), m_id);
}

String CWpdImagingDevice::getSerialNumber() {
    String reported = readSerialNumber();
    // An answer of one character, such as "0", is treated like no answer and gives way to the id.
    // It is still returned when the id has too few pieces to derive anything.
    if (reported->getLength() > 1)
        return reported;
    String derived = serialNumberFromId(m_id);
    return derived->isNull() ? reported : derived;
}

String CWpdImagingDevice::readSerialNumber() {
    TComPointer<IPortableDeviceKeyCollection> keys;
    // This check stands outside the try block, so its failure reaches the caller; failures of the
    // query below are swallowed and leave the result empty.
    KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceKeyCollection,
                                                          IID_IPortableDeviceKeyCollection, keys.receiveVoid()),
                   "could not get device properties");
    keys->Add(WPD_DEVICE_SERIAL_NUMBER);
    String result;
    try {
        TComPointer<IPortableDeviceValues> values(getDeviceValues(m_id, keys.get()));
        if (values) {
            LPWSTR text = nullptr;
            HRESULT read = values->GetStringValue(WPD_DEVICE_SERIAL_NUMBER, &text);
            String copy = String::fromWChar(text);
            // The text is copied and freed before the result is checked, because the check may
            // raise and would then skip the free.
            CoTaskMemFree(text);
            KIVO_WPD_CHECK(read, "could not get device properties");
            result = copy;
        }
    } catch (const CError&) {
    }
    return result;
}

String CWpdImagingDevice::serialNumberFromId(const String& deviceId) {
    // Doubled separators are folded first so that they do not add an empty piece. For "a##b&1#c"
    // the string becomes "a#b&1#c", which has three pieces; the second to last, "b&1", ends up as
    // "b-1".
    CStringTokenizerEnum pieces(deviceId.replace(L"##", L"#"), L'#');
    if (pieces.count() <= 2)
        return String(nullptr);
    std::vector<String> all;
    while (pieces.hasMore())
        all.push_back(pieces.next());
    String instance = all[all.size() - 2];
    if (instance->isNull())
        return String();
    TCharList<wchar_t> separators = {L"&\\/", -1};
    return String(instance.trim(L' ')->replaceAnyChar(separators, *String(L"-")));
}

} // namespace win32
} // namespace imaging
} // namespace kivo
