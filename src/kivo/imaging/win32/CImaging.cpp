#include "kivo/imaging/win32/CImaging.h"

#include "kivo/CConstArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CStringFormat.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IStreamFactory.h"
#include "kivo/ITimeManager.h"
#include "kivo/NextString.h"
#include "kivo/IURI.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/win32/IsMassStorageDevice.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/OsUtilities.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <dbt.h>
#include <objbase.h>

#include <cstddef>
#include <cwchar>
#include <exception>

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::CMessageWindow;
using kivo::win32::CWindowTimer;

namespace {

const int32_t kArrivalTickMilliseconds = 250;
// How long an arrival is held at least, in microseconds.
const int64_t kArrivalHoldMicros = 500;

bool sameId(const P<CWpdImagingDevice>& device, const String& id) {
    return device->getId()->equalsIgnoreCase(*id);
}

// The first device of the list with the id, taken out of it.
P<CWpdImagingDevice> takeOut(std::vector<P<CWpdImagingDevice>>& devices, const String& id) {
    for (auto entry = devices.begin(); entry != devices.end(); ++entry)
        if (sameId(*entry, id)) {
            P<CWpdImagingDevice> device = *entry;
            devices.erase(entry);
            return device;
        }
    return nullptr;
}

// The device id of a device-interface broadcast, read no further than the
// structure reaches; null for every other broadcast.
String interfaceNameOf(LPARAM lParam) {
    auto header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
        return String(nullptr);
    const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    if (header->dbch_size < nameOffset)
        return String(nullptr);
    auto broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
    size_t units = (header->dbch_size - nameOffset) / sizeof(wchar_t);
    return String::fromWChar(broadcast->dbcc_name, static_cast<int>(wcsnlen(broadcast->dbcc_name, units)));
}

} // namespace

CImaging::CImaging()
    : m_messageWindow(CMessageWindow::create()),
      m_notificationHandle(nullptr),
      m_comInitialized(false),
      m_comThread(0),
      m_deferConnectNotifications(false),
      m_registrationFlag(false),
      m_hideMassStorageDevices(true) {
    m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    m_comThread = GetCurrentThreadId();
    try {
        KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager,
                                                              m_deviceManager.receiveVoid()),
                       "error creating the portable Device manager");
        P<IEnum> ids = getDeviceIds(m_deviceManager.get());
        while (ids->hasMore()) {
            P<CWpdImagingDevice> device = make<CWpdImagingDevice>(m_deviceManager.get(), String(nextString(ids)));
            listDevice(device, isMassStorageDevice(device));
        }
        m_messageWindow->addListener(this);

        DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
        filter.dbcc_size = sizeof(filter);
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = GUID_DEVINTERFACE_WPD;
        m_notificationHandle = kivo::win32::registerDeviceNotification(m_messageWindow->getWindow(), &filter,
                                                                       DEVICE_NOTIFY_WINDOW_HANDLE);
        if (!m_notificationHandle)
            throw CWpdImagingError(String("could not create device notification listener"),
                                   String("kivo::imaging::win32::CImaging"), 0, 0, String("unknown file"));
    } catch (...) {
        tearDown();
        throw;
    }
}

CImaging::~CImaging() {
    P<CWindowTimer> timer;
    {
        CLock lock(m_mutex);
        timer = m_arrivalTimer;
        m_arrivalTimer = nullptr;
        m_pendingArrivals.clear();
    }
    if (timer) {
        timer->stop();
        timer->removeListener(static_cast<ITimerListener*>(this));
    }
    CLock lock(m_mutex);
    tearDown();
}

// What the constructor built, undone in reverse; COM is left on the thread
// that entered it, and only there.
void CImaging::tearDown() {
    if (m_notificationHandle) {
        kivo::win32::unregisterDeviceNotification(m_notificationHandle);
        m_notificationHandle = nullptr;
    }
    m_messageWindow->removeListener(this);
    {
        CLock lock(m_listsMutex);
        m_massStorageDevices.clear();
        m_devices.clear();
    }
    m_deviceManager.reset();
    if (m_comInitialized && GetCurrentThreadId() == m_comThread) {
        m_comInitialized = false;
        CoUninitialize();
    }
}

P<CImaging> CImaging::create() {
    P<CImaging> imaging = make<CImaging>();
    getGlobalInstance<IFileSystemManager>()->addFileSystem(imaging);
    return imaging;
}

bool CImaging::isAvailable() {
    // -1 until a probe has answered for good.
    static std::atomic<int> answer(-1);
    int known = answer.load();
    if (known >= 0)
        return known != 0;
    IUnknown* manager = nullptr;
    HRESULT result = kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager,
                                                           reinterpret_cast<void**>(&manager));
    if (manager)
        manager->Release();
    bool available = SUCCEEDED(result);
    // A thread without COM says nothing about the process.
    if (result != CO_E_NOTINITIALIZED)
        answer = available ? 1 : 0;
    return available;
}

int64_t CImaging::getTimeMicros() {
    return getGlobalInstance<ITimeManager>()->getTimeMicros();
}

void CImaging::writeDebugOutput(const String& text) {
    kivo::win32::outputDebugText(static_cast<const wchar_t*>(String::toWChar(text)->getData()));
}

P<CWindowTimer> CImaging::getArrivalTimer() {
    CLock lock(m_mutex);
    return m_arrivalTimer;
}

// ---- devices

void CImaging::listDevice(const P<CWpdImagingDevice>& device, bool massStorage) {
    CLock lock(m_listsMutex);
    (massStorage ? m_massStorageDevices : m_devices).push_back(device);
}

int CImaging::getDeviceCount() {
    CLock lock(m_listsMutex);
    size_t count = m_devices.size();
    if (!m_hideMassStorageDevices)
        count += m_massStorageDevices.size();
    return static_cast<int>(count);
}

P<IImagingDevice> CImaging::getDevice(int index) {
    CLock lock(m_listsMutex);
    if (index < 0)
        return nullptr;
    size_t at = static_cast<size_t>(index);
    if (at < m_devices.size())
        return m_devices[at];
    at -= m_devices.size();
    if (at < m_massStorageDevices.size())
        return m_massStorageDevices[at];
    return nullptr;
}

P<CWpdImagingDevice> CImaging::findDevice(const String& id) {
    {
        CLock lock(m_listsMutex);
        for (const auto* list : {&m_devices, &m_massStorageDevices})
            for (const P<CWpdImagingDevice>& device : *list)
                if (sameId(device, id))
                    return device;
    }
    P<IEnum> ids = getDeviceIds(m_deviceManager.get());
    while (ids->hasMore()) {
        String reported(nextString(ids));
        if (!reported->equalsIgnoreCase(*id))
            continue;
        P<CWpdImagingDevice> device = make<CWpdImagingDevice>(m_deviceManager.get(), reported);
        listDevice(device, isMassStorageDevice(device));
        return device;
    }
    return nullptr;
}

bool CImaging::getHideMassStorageDevices() {
    return m_hideMassStorageDevices;
}

void CImaging::setHideMassStorageDevices(bool hide) {
    m_hideMassStorageDevices = hide;
}

bool CImaging::getRegistrationFlag() {
    return m_registrationFlag;
}

void CImaging::setRegistrationFlag(bool flag) {
    m_registrationFlag = flag;
}

// ---- listeners

void CImaging::addEventListener(IImagingEventListener* listener, bool owned) {
    CLock lock(m_listsMutex);
    if (owned)
        m_eventListeners.addOwned(listener);
    else
        m_eventListeners.add(listener);
}

void CImaging::removeEventListener(IImagingEventListener* listener) {
    CLock lock(m_listsMutex);
    m_eventListeners.remove(listener);
}

void CImaging::addVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_listsMutex);
    m_volumeListeners.add(listener);
}

void CImaging::addOwnedVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_listsMutex);
    m_volumeListeners.addOwned(listener);
}

void CImaging::removeVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_listsMutex);
    m_volumeListeners.remove(listener);
}

// In the order added, the count read again before every call, so that a
// listener added meanwhile is told too; no lock is held during a call.
template <class Listener, class Call>
void CImaging::tellEach(TFrailArray<Listener>& listeners, Call call) {
    for (int32_t index = 0;; ++index) {
        PFrail<Listener> listener;
        {
            CLock lock(m_listsMutex);
            if (index >= listeners.getCount())
                return;
            listener = listeners.get(index);
        }
        if (listener.get())
            call(listener.get());
    }
}

void CImaging::fireDeviceConnected(const String& deviceId) {
    P<CWpdImagingDevice> device = findDevice(deviceId);
    if (!device) {
        CStringFormat message(String("could not find device with id: %s"));
        message.doString(deviceId);
        throw CWpdImagingError(message.toString(), String("CImaging::fireDeviceConnected"), 0, 0,
                               String("unknown file"));
    }
    tellEach(m_eventListeners, [&](IImagingEventListener* listener) { listener->deviceConnected(device); });
    IFileSystem* self = this;
    tellEach(m_volumeListeners,
             [&](IFileSystemVolumeListener* listener) { listener->onVolumeAdded(self, device->getURI()); });
}

void CImaging::fireDeviceDisconnected(IImagingDevice* device) {
    tellEach(m_eventListeners, [&](IImagingEventListener* listener) { listener->deviceDisconnected(device); });
    IFileSystem* self = this;
    tellEach(m_volumeListeners,
             [&](IFileSystemVolumeListener* listener) { listener->onVolumeRemoved(self, device->getURI()); });
}

// ---- arrival and removal

void CImaging::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DEVICECHANGE || (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE))
        return;
    String id = interfaceNameOf(lParam);
    if (id->isNull())
        return;
    if (wParam == DBT_DEVICEARRIVAL) {
        // Nothing of a failed arrival is reported.
        try {
            deviceArrived(id);
        } catch (...) {
        }
    } else {
        deviceRemoved(id);
    }
}

void CImaging::deviceArrived(const String& id) {
    KIVO_WPD_CHECK(m_deviceManager->RefreshDeviceList(), "error while refreshing the device list");
    P<CWpdImagingDevice> device = make<CWpdImagingDevice>(m_deviceManager.get(), id);
    bool massStorage = isMassStorageDevice(device);
    listDevice(device, massStorage);
    if (massStorage && m_hideMassStorageDevices)
        return;
    {
        CLock lock(m_mutex);
        if (m_deferConnectNotifications) {
            m_pendingArrivals.emplace(getTimeMicros(), id);
            if (m_arrivalTimer && !m_arrivalTimer->isRunning())
                m_arrivalTimer->start();
            return;
        }
    }
    fireDeviceConnected(id);
}

void CImaging::deviceRemoved(const String& id) {
    try {
        P<CWpdImagingDevice> device = findDevice(id);
        {
            CLock lock(m_listsMutex);
            if (!takeOut(m_devices, id))
                takeOut(m_massStorageDevices, id);
        }
        {
            CLock lock(m_mutex);
            if (m_deferConnectNotifications) {
                if (m_arrivalTimer)
                    m_arrivalTimer->stop();
                for (auto held = m_pendingArrivals.begin(); held != m_pendingArrivals.end(); ++held)
                    if (held->second->equalsIgnoreCase(*id)) {
                        m_pendingArrivals.erase(held);
                        break;
                    }
                if (m_arrivalTimer)
                    m_arrivalTimer->start();
            }
        }
        KIVO_WPD_CHECK(m_deviceManager->RefreshDeviceList(), "error while refreshing the device list during disconnect");
        if (device)
            fireDeviceDisconnected(device);
    } catch (const CWpdImagingError& error) {
        CStringFormat text(String("kivo::CImaging -> Error on remove device: %s"));
        text.doString(error.getMessage());
        writeDebugOutput(text.toString());
    }
}

void CImaging::setDeferConnectNotifications(bool defer) {
    CLock lock(m_mutex);
    if (defer == m_deferConnectNotifications)
        return;
    if (defer) {
        if (!m_arrivalTimer) {
            m_arrivalTimer = make<CWindowTimer>(m_messageWindow->getWindow(), kArrivalTickMilliseconds);
            m_arrivalTimer->stop();
            // Frail: the timer is this object's own and goes with it.
            m_arrivalTimer->addListener(static_cast<ITimerListener*>(this));
        }
        m_deferConnectNotifications = true;
        return;
    }
    if (m_arrivalTimer) {
        m_arrivalTimer->stop();
        m_arrivalTimer->removeListener(static_cast<ITimerListener*>(this));
        m_arrivalTimer = nullptr;
    }
    // Switched off before announcing, so that an arrival that cannot be
    // announced leaves nothing held; every other one is still announced,
    // and the first failure is raised afterwards.
    std::multimap<int64_t, String> held;
    held.swap(m_pendingArrivals);
    m_deferConnectNotifications = false;
    std::exception_ptr failure;
    for (const auto& arrival : held) {
        if (arrival.second->isEmpty())
            continue;
        try {
            fireDeviceConnected(arrival.second);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CImaging::onTimer(CWindowTimer* timer) {
    CLock lock(m_mutex);
    if (m_pendingArrivals.empty()) {
        if (timer && timer->isRunning())
            timer->stop();
        return;
    }
    int64_t threshold = getTimeMicros() - kArrivalHoldMicros;
    std::vector<String> due;
    while (!m_pendingArrivals.empty() && m_pendingArrivals.begin()->first <= threshold) {
        due.push_back(m_pendingArrivals.begin()->second);
        m_pendingArrivals.erase(m_pendingArrivals.begin());
    }
    // An arrival that cannot be announced is dropped; it must not leave the
    // window procedure, and the next tick would fail the same way.
    for (const String& id : due) {
        if (id->isEmpty())
            continue;
        try {
            fireDeviceConnected(id);
        } catch (...) {
        }
    }
}

// ---- the file-system operations not yet served

P<IURI> CImaging::convertToSystemURI(const IURI* uri, bool keepUnconverted) {
    return keepUnconverted && uri ? uri->clone() : nullptr;
}

P<IURI> CImaging::convertToHumanReadableURI(const IURI* uri, bool keepUnconverted) {
    return keepUnconverted && uri ? uri->clone() : nullptr;
}

bool CImaging::supportsURI(const IURI* uri) {
    return uri && uri->hasScheme(String("wpd"));
}

bool CImaging::isVolumeID(const String&) {
    return false;
}

P<IFileSystemVolume> CImaging::getVolumeFromURI(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::getVolumeFromURI"), this);
}

P<IFileSystemVolume> CImaging::getVolume(const String&) {
    throw CMethodNotImplementedError(String("CImaging::getVolume"), this);
}

P<IConstEnum> CImaging::getVolumeIDEnum(const String&) {
    return enumerateArray(createConstArray());
}

uint64_t CImaging::getAvailableSpaceInFolder(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::getAvailableSpaceInFolder"), this);
}

P<IConstEnum> CImaging::createRootURIEnum() {
    return enumerateArray(createConstArray());
}

P<IConstEnum> CImaging::createTraceFromRootEnum(const IURI*) {
    return nullptr;
}

P<IFileObjectCursor> CImaging::createVirtualFolderContentsCursor(const IURI* folder) {
    return createFolderContentsCursor(folder, String(nullptr));
}

bool CImaging::isVirtualURI(const IURI*) {
    return false;
}

P<IURI> CImaging::getIconURI() {
    throw CMethodNotImplementedError(String("CImaging::getIconURI"), this);
}

P<IStreamFactory> CImaging::createStreamFactory(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::createStreamFactory"), this);
}

P<IFileObjectCursor> CImaging::createFolderContentsCursor(const IURI*, const String&) {
    throw CMethodNotImplementedError(String("CImaging::createFolderContentsCursor"), this);
}

P<IFileObject> CImaging::createFileObject(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::createFileObject"), this);
}

P<IFileInformation> CImaging::getFileInformation(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::getFileInformation"), this);
}

bool CImaging::deleteFile(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteFile"), this);
}

bool CImaging::deleteFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteFolder"), this);
}

bool CImaging::deleteNonEmptyFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteNonEmptyFolder"), this);
}

bool CImaging::createFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::createFolder"), this);
}

} // namespace win32
} // namespace imaging
} // namespace kivo
