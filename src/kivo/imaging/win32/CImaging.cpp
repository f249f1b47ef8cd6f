/*
 * Lists the portable devices Windows reports, announces their coming and going, and carries out
 * file operations on "wpd" URIs. The constructor enters COM, fills the device lists and then
 * registers for broadcasts; from there onMessage leads to deviceArrived or deviceRemoved, which
 * update the lists and tell the listeners, at once or through held arrivals that onTimer releases.
 * File operations turn the URI into device object ids, take the device id from its fragment and
 * open that device's content for the one call. m_listsMutex guards lists and listeners, m_mutex
 * the held arrivals and their timer; where both are held, m_mutex is taken first.
 */
#include "kivo/imaging/win32/CImaging.h"

#include "kivo/CConstArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/imaging/win32/CWpdFileOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/IInStream.h"
#include "kivo/CopyStreamWithProgress.h"
#include "kivo/CInvalidArgError.h"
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
#include "kivo/IConstArray.h"
#include "kivo/IIconFactory.h"
#include "kivo/StdWString.h"
#include "kivo/imaging/win32/CWpdFileObject.h"
#include "kivo/imaging/win32/CWpdFileObjectCursor.h"
#include "kivo/imaging/win32/CWpdFileSystemVolume.h"
#include "kivo/imaging/win32/CWpdRootFileObject.h"
#include "kivo/imaging/win32/DeviceURIConversions.h"
#include "kivo/imaging/win32/IsMassStorageDevice.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/imaging/win32/WpdChildObjects.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/OsUtilities.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <dbt.h>
#include <objbase.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <exception>

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::CMessageWindow;
using kivo::win32::CWindowTimer;
using kivo::win32::TComPointer;

namespace {

// The tick is far longer than the hold below (250 ms against 0.5 ms), so a held arrival normally
// goes out at the first tick after it, and at the second only when that tick comes within the
// hold.
const int32_t kArrivalTickMilliseconds = 250;
// How long an arrival is held at least, in microseconds.
const int64_t kArrivalHoldMicros = 500;

// Device ids are compared without regard to case throughout, since the same device may be spelled
// differently by a broadcast, a URI and the device manager.
bool sameId(const P<CWpdImagingDevice>& device, const String& id) {
    return device->getId()->equalsIgnoreCase(*id);
}

// The first device of the list with the id, taken out of it.
P<CWpdImagingDevice> takeOut(std::vector<P<CWpdImagingDevice>>& devices, const String& id) {
    for (auto entry = devices.begin(); entry != devices.end(); ++entry)
        if (sameId(*entry, id)) {
            // The reference is copied before the erase, which destroys the list's own and
            // invalidates the iterator.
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
    // This check also keeps the subtraction below from wrapping round to a huge length.
    if (header->dbch_size < nameOffset)
        return String(nullptr);
    auto broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
    // The space left for the name, in UTF-16 units: the name starts at byte 28, so a size of 48
    // leaves 20 bytes, or 10 units. wcsnlen then stops at the terminator or at that limit,
    // whichever comes first.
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
    // Only a successful call may be balanced by CoUninitialize. When the thread already runs in
    // another COM mode this fails, the flag stays false and tearDown leaves COM alone.
    m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // CoUninitialize counts per thread, so tearDown compares this id before calling it.
    m_comThread = GetCurrentThreadId();
    // A constructor that raises gets no destructor call, so the catch below has to undo by hand
    // whatever was built up to that point.
    try {
        KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager,
                                                              m_deviceManager.receiveVoid()),
                       "error creating the portable Device manager");
        P<IEnum> ids = getDeviceIds(m_deviceManager.get());
        while (ids->hasMore()) {
            P<CWpdImagingDevice> device = make<CWpdImagingDevice>(m_deviceManager.get(), String(nextString(ids)));
            // Plain drives are kept in a list of their own rather than dropped, so that hiding
            // them can be switched at any time without asking Windows again.
            listDevice(device, isMassStorageDevice(device));
        }
        // The listener is in place before the registration below, so the first broadcast already
        // finds it.
        m_messageWindow->addListener(this);

        // Restricts the broadcasts to the interface class of portable devices. They reach the
        // message window as WM_DEVICECHANGE and arrive here through onMessage.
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
    // This comes last, so that a construction that failed above has left no factory behind in the
    // global stream manager.
    m_streamFactory = make<CWpdStreamFactory>();
    m_streamManager = getGlobalInstance<IStreamManager>();
    m_streamManager->addStreamFactory(m_streamFactory);
}

CImaging::~CImaging() {
    // An exception leaving a destructor would end the process, so a failed removal is dropped and
    // the rest is still taken down.
    try {
        m_streamManager->removeStreamFactory(m_streamFactory);
    } catch (...) {
    }
    P<CWindowTimer> timer;
    {
        // The timer is taken out of the member under the lock but stopped and detached after it is
        // released, as onTimer takes the same lock.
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
    // Also runs from a constructor that failed part way, so each step must cope with something
    // that was never set up: the handle may be null and the listener not yet added. Notifications
    // end first, so that no new broadcast is ordered while the lists are being emptied.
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
    // The interface pointer has to be released before COM is left below; a release after
    // CoUninitialize would call into a library that may be unloaded.
    m_deviceManager.reset();
    if (m_comInitialized && GetCurrentThreadId() == m_comThread) {
        m_comInitialized = false;
        CoUninitialize();
    }
}

// Construction comes first, so the global manager never gets to see a file system whose
// constructor raised.
P<CImaging> CImaging::create() {
    P<CImaging> imaging = make<CImaging>();
    getGlobalInstance<IFileSystemManager>()->addFileSystem(imaging);
    return imaging;
}

// Probes by creating a portable device manager and releasing it at once. The outcome is kept for
// the process, so later calls only read the atomic; two first calls at once merely probe twice.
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

// Hands out a reference of its own, taken under the lock, because setDeferConnectNotifications may
// clear the member at any moment.
P<CWindowTimer> CImaging::getArrivalTimer() {
    CLock lock(m_mutex);
    return m_arrivalTimer;
}

// ---- devices

void CImaging::listDevice(const P<CWpdImagingDevice>& device, bool massStorage) {
    CLock lock(m_listsMutex);
    (massStorage ? m_massStorageDevices : m_devices).push_back(device);
}

// With two devices and one plain drive the count is 2 while drives are hidden and 3 otherwise.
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
    // The index runs through both lists as if they were one: with two devices and one drive, index
    // 2 becomes 0 in the drive list and index 3 answers null.
    size_t at = static_cast<size_t>(index);
    if (at < m_devices.size())
        return m_devices[at];
    at -= m_devices.size();
    if (at < m_massStorageDevices.size())
        return m_massStorageDevices[at];
    return nullptr;
}

// Looks in both lists first and then asks the device manager. A device found only there is added
// to its list, so even a plain lookup such as isVolumeID can make the lists grow. Returns null for
// an id nobody knows; errors of the device manager pass through to the caller.
P<CWpdImagingDevice> CImaging::findDevice(const String& id) {
    {
        CLock lock(m_listsMutex);
        for (const auto* list : {&m_devices, &m_massStorageDevices})
            for (const P<CWpdImagingDevice>& device : *list)
                if (sameId(device, id))
                    return device;
    }
    // The lock is released by now, so other threads can use the lists while the manager and the
    // device are being queried.
    P<IEnum> ids = getDeviceIds(m_deviceManager.get());
    while (ids->hasMore()) {
        String reported(nextString(ids));
        if (!reported->equalsIgnoreCase(*id))
            continue;
        // The device is built with the id as the manager spells it, not as the caller wrote it.
        P<CWpdImagingDevice> device = make<CWpdImagingDevice>(m_deviceManager.get(), reported);
        listDevice(device, isMassStorageDevice(device));
        return device;
    }
    return nullptr;
}

bool CImaging::getHideMassStorageDevices() {
    return m_hideMassStorageDevices;
}

// Nothing is announced and no list changes; the flag is read anew by each count, listing and
// arrival.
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
        // An entry whose listener is gone yields null and is passed over; the walk goes on with
        // the next.
        if (listener.get())
            call(listener.get());
    }
}

// Takes an id and not a device because held arrivals keep only the id, and the device may have
// left again by the time they are announced. That case raises. Event listeners are told before
// volume listeners, and an exception from one of them ends the announcement.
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

// Takes the device itself, since deviceRemoved has already removed it from the lists and a search
// by id would no longer find it there.
void CImaging::fireDeviceDisconnected(IImagingDevice* device) {
    tellEach(m_eventListeners, [&](IImagingEventListener* listener) { listener->deviceDisconnected(device); });
    IFileSystem* self = this;
    tellEach(m_volumeListeners,
             [&](IFileSystemVolumeListener* listener) { listener->onVolumeRemoved(self, device->getURI()); });
}

// ---- arrival and removal

void CImaging::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_DEVICECHANGE also reports many other events; only a finished arrival or a finished
    // removal matters here.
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
    // The device manager works from a cached list, so it must be refreshed before it can answer
    // questions about the new device.
    KIVO_WPD_CHECK(m_deviceManager->RefreshDeviceList(), "error while refreshing the device list");
    P<CWpdImagingDevice> device = make<CWpdImagingDevice>(m_deviceManager.get(), id);
    bool massStorage = isMassStorageDevice(device);
    // Filed before the test for hidden drives: a hidden drive is not announced, yet getDevice can
    // reach it and it shows up once drives are no longer hidden.
    listDevice(device, massStorage);
    if (massStorage && m_hideMassStorageDevices)
        return;
    {
        CLock lock(m_mutex);
        if (m_deferConnectNotifications) {
            // Keyed by arrival time so that onTimer finds the oldest first. Being a multimap, it
            // keeps two arrivals with the same time stamp.
            m_pendingArrivals.emplace(getTimeMicros(), id);
            if (m_arrivalTimer && !m_arrivalTimer->isRunning())
                m_arrivalTimer->start();
            return;
        }
    }
    // Reached with m_mutex released, so listeners told of an undeferred arrival do not run under
    // it.
    fireDeviceConnected(id);
}

void CImaging::deviceRemoved(const String& id) {
    try {
        // The device must be fetched before it is taken out of the lists, as the announcement at
        // the end needs it.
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
                // An arrival still held for this device is dropped, so that a device already gone
                // is not announced as connected. The timer rests meanwhile and is started again
                // even if nothing is held; its next tick then stops it.
                for (auto held = m_pendingArrivals.begin(); held != m_pendingArrivals.end(); ++held)
                    if (held->second->equalsIgnoreCase(*id)) {
                        m_pendingArrivals.erase(held);
                        // The erase has invalidated the iterator, so the loop must end here.
                        break;
                    }
                if (m_arrivalTimer)
                    m_arrivalTimer->start();
            }
        }
        // Comes after the lists are updated: if the refresh fails, the device is already out of
        // them, but its removal is only written to the debug output and not announced.
        KIVO_WPD_CHECK(m_deviceManager->RefreshDeviceList(), "error while refreshing the device list during disconnect");
        if (device)
            fireDeviceDisconnected(device);
    } catch (const CWpdImagingError& error) {
        CStringFormat text(String("kivo::CImaging -> Error on remove device: %s"));
        text.doString(error.getMessage());
        writeDebugOutput(text.toString());
    }
}

// Setting the current value again does nothing. Switching on prepares a resting timer; switching
// off discards it and announces what is still held, with m_mutex kept throughout, so a new arrival
// on another thread waits until this is done.
void CImaging::setDeferConnectNotifications(bool defer) {
    CLock lock(m_mutex);
    if (defer == m_deferConnectNotifications)
        return;
    if (defer) {
        if (!m_arrivalTimer) {
            m_arrivalTimer = make<CWindowTimer>(m_messageWindow->getWindow(), kArrivalTickMilliseconds);
            // The timer is to run only while arrivals are held; deviceArrived starts it with the
            // first one.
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
    // The swap moves the held arrivals into a local map, so the loop below does not walk a member
    // that could change during the announcements.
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

// Announces the arrivals that have been held long enough. The timer stops itself on the first tick
// that finds nothing held, so it runs one tick beyond the last arrival.
void CImaging::onTimer(CWindowTimer* timer) {
    CLock lock(m_mutex);
    if (m_pendingArrivals.empty()) {
        if (timer && timer->isRunning())
            timer->stop();
        return;
    }
    // An arrival stamped 1,000,000 is due from 1,000,500 on: a tick at 1,000,300 gives the
    // threshold 999,800 and leaves it held.
    int64_t threshold = getTimeMicros() - kArrivalHoldMicros;
    std::vector<String> due;
    // The map is sorted by time, so the first entry that is not yet due ends the search. Due ids
    // leave the map before anything is announced.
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

// ---- the file-system operations

namespace {

const char kCreateDevice[] = "Error createding device";
// All 64 bits set, which is also what an int64_t of -1 becomes when cast;
// getAvailableSpaceInFolder relies on the two being equal.
const uint64_t kUnknownSpace = ~static_cast<uint64_t>(0);

bool isDeviceURI(const IURI* uri) {
    return uri && uri->hasScheme(String("wpd")) && !uri->isRelative();
}

// The device root has no object id of its own in a URI; it shows as an empty one or as a lone
// slash.
bool isDeviceObject(const String& objectId) {
    return objectId->isEmpty() || objectId->equals(L"/");
}

// The id of the URI's object; the device root's for the root.
std::wstring objectIdOrDevice(const IURI* uri) {
    std::wstring id = wideOf(getObjectIdFromURI(uri));
    return id.empty() ? std::wstring(WPD_DEVICE_OBJECT_ID) : id;
}

// Strips slashes at both ends only: "/DCIM/" gives "DCIM", with begin 1 and length 4 + 1 - 1,
// while "a/b" stays as it is. Text made of slashes alone gives an empty string.
String withoutOuterSlashes(const String& text) {
    std::wstring wide = wideOf(text);
    size_t begin = wide.find_first_not_of(L'/');
    if (begin == std::wstring::npos)
        return String::fromWChar(L"");
    return stringOf(wide.substr(begin, wide.find_last_not_of(L'/') + 1 - begin));
}

} // namespace

P<IURI> CImaging::convertToSystemURI(const IURI* uri, bool keepUnconverted) {
    // The qualified name is needed: unqualified, it would find this method again and recurse
    // without end.
    return imaging::win32::convertToSystemURI(uri, keepUnconverted);
}

P<IURI> CImaging::convertToHumanReadableURI(const IURI* uri, bool keepUnconverted) {
    return imaging::win32::convertToHumanReadableURI(uri, keepUnconverted);
}

// Looser than isDeviceURI: a relative "wpd" URI is accepted here, though the file operations turn
// it down.
bool CImaging::supportsURI(const IURI* uri) {
    return uri && uri->hasScheme(String("wpd"));
}

// The lookups below ask the device manager for ids no list holds; a manager
// that cannot answer makes them answer "no such device" instead of failing
// the file-system manager's search through every file system.
bool CImaging::isVolumeID(const String& id) {
    try {
        return findDevice(id) != nullptr;
    } catch (const CWpdImagingError&) {
        return false;
    }
}

// The fragment of a "wpd" URI carries the device id; a URI without one names no volume.
P<IFileSystemVolume> CImaging::getVolumeFromURI(const IURI* uri) {
    if (!isDeviceURI(uri) || uri->getFragment()->isEmpty())
        return nullptr;
    try {
        P<CWpdImagingDevice> device = findDevice(uri->getFragment());
        return device ? make<CWpdFileSystemVolume>(m_deviceManager.get(), device) : nullptr;
    } catch (const CWpdImagingError&) {
        return nullptr;
    }
}

P<IFileSystemVolume> CImaging::getVolume(const String& id) {
    try {
        P<CWpdImagingDevice> device = findDevice(id);
        // A device that is known but not available answers null, in line with getVolumeIDEnum,
        // which leaves it out.
        if (!device || !device->isAvailable())
            return nullptr;
        return make<CWpdFileSystemVolume>(m_deviceManager.get(), device);
    } catch (const CWpdImagingError&) {
        return nullptr;
    }
}

// Returns a copy, so that callers can question the devices without holding m_listsMutex; the
// copied references keep a device alive even if it is removed meanwhile.
std::vector<P<CWpdImagingDevice>> CImaging::listedDevices() {
    CLock lock(m_listsMutex);
    std::vector<P<CWpdImagingDevice>> listed(m_devices);
    if (!m_hideMassStorageDevices)
        listed.insert(listed.end(), m_massStorageDevices.begin(), m_massStorageDevices.end());
    return listed;
}

P<IConstEnum> CImaging::getVolumeIDEnum(const String&) {
    P<IConstArray> ids = createConstArray();
    for (const P<CWpdImagingDevice>& device : listedDevices())
        if (device->isAvailable())
            ids->add(stringOf(wideOf(device->getId())).get());
    return enumerateArray(ids);
}

P<IConstEnum> CImaging::createRootURIEnum() {
    P<IConstArray> roots = createConstArray();
    // Each root is a URI of the enumeration's own, built from the devices listed at this moment;
    // later arrivals do not appear in it.
    for (const P<CWpdImagingDevice>& device : listedDevices())
        if (device->isAvailable())
            roots->add(device->getURI()->clone().get());
    return enumerateArray(roots);
}

P<IConstEnum> CImaging::createTraceFromRootEnum(const IURI*) {
    return nullptr;
}

bool CImaging::isVirtualURI(const IURI*) {
    return false;
}

P<IURI> CImaging::getIconURI() {
    return getGlobalInstance<IIconFactory>()->getStockIconURI(6);
}

P<IStreamFactory> CImaging::createStreamFactory(const IURI*) {
    return make<CWpdStreamFactory>();
}

P<IFileInformation> CImaging::getFileInformation(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::getFileInformation"), this);
}

// The folder first, then each parent up to the device root, until one
// reports its free space (in practice the storage that holds the folder).
uint64_t CImaging::getAvailableSpaceInFolder(const IURI* folder) {
    if (!isDeviceURI(folder) || !folder->isFolder())
        return kUnknownSpace;
    // With true, a URI that is not converted comes back as a copy, so one that already holds
    // object ids works as well.
    P<IURI> uri = convertToSystemURI(folder, true);
    if (!uri || uri->getFragment()->isEmpty())
        return kUnknownSpace;
    try {
        TComPointer<IPortableDeviceContent> content(
            openDeviceContent(uri->getFragment(), String("Error creating device")));
        TComPointer<IPortableDeviceProperties> properties;
        KIVO_WPD_CHECK(content->Properties(properties.receive()), "could not get properties from device content");
        TComPointer<IPortableDeviceKeyCollection> keys;
        KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceKeyCollection,
                                                              IID_IPortableDeviceKeyCollection, keys.receiveVoid()),
                       "could not create key collection object");
        keys->Add(WPD_STORAGE_FREE_SPACE_IN_BYTES);
        std::wstring objectId = objectIdOrDevice(uri);
        // Negative means that no object has answered yet. If a folder reports nothing and its
        // parent storage reports 5000000, the second round ends the loop with that number.
        int64_t space = -1;
        while (space < 0) {
            TComPointer<IPortableDeviceValues> values;
            // The result is not checked: on failure values stays null and the search simply moves
            // on to the parent.
            properties->GetValues(objectId.c_str(), keys.get(), values.receive());
            ULONGLONG reported = 0;
            if (values && SUCCEEDED(values->GetUnsignedLargeIntegerValue(WPD_STORAGE_FREE_SPACE_IN_BYTES, &reported)))
                space = static_cast<int64_t>(reported);
            // The device root is still asked itself, but it is the top, so the walk ends there
            // with or without an answer.
            if (objectId == WPD_DEVICE_OBJECT_ID)
                break;
            uri = uri->getParentFolderURI();
            if (!uri)
                break;
            objectId = objectIdOrDevice(uri);
        }
        // If nobody answered, the -1 turns into kUnknownSpace here.
        return static_cast<uint64_t>(space);
    } catch (...) {
        return kUnknownSpace;
    }
}

// Gathers all children into the cursor before returning it. A URI that names no device folder
// gives null, but errors from opening the device or listing it reach the caller, unlike in
// createFileObject. The second parameter is ignored.
P<IFileObjectCursor> CImaging::createFolderContentsCursor(const IURI* folder, const String&) {
    if (!isDeviceURI(folder))
        return nullptr;
    P<IURI> uri = convertToSystemURI(folder, true);
    if (!uri)
        return nullptr;
    String deviceId = uri->getFragment();
    if (deviceId->isEmpty())
        return nullptr;
    TComPointer<IPortableDeviceContent> content(openDeviceContent(deviceId, String(kCreateDevice)));
    String path = uri->getPath();
    // The root has no object id in its URI, so its children are listed under the fixed id of the
    // device object.
    bool root = path->isEmpty() || path->equals(L"/");
    P<CWpdFileObjectCursor> cursor = make<CWpdFileObjectCursor>(content.get(), path);
    forEachChildObject(content.get(), root ? std::wstring(WPD_DEVICE_OBJECT_ID) : wideOf(getObjectIdFromURI(uri)),
                       String(root ? "could not create device root content enum" : "could not create device content enum"),
                       [&](const std::wstring& childId) {
                           cursor->add(make<CWpdFileObject>(content.get(), deviceId, stringOf(childId), path));
                           return true;
                       });
    return cursor;
}

P<IFileObjectCursor> CImaging::createVirtualFolderContentsCursor(const IURI* folder) {
    return createFolderContentsCursor(folder, String(nullptr));
}

// Answers null for a URI that names no device and for any portable-device error on the way; other
// exceptions pass through, which is what tryCreateFileObject adds its wider catch for.
P<IFileObject> CImaging::createFileObject(const IURI* uri) {
    if (!isDeviceURI(uri))
        return nullptr;
    P<IURI> system = convertToSystemURI(uri, true);
    if (!system)
        return nullptr;
    String deviceId = system->getFragment();
    if (deviceId->isEmpty())
        return nullptr;
    String objectId = getObjectIdFromURI(system);
    try {
        // Opened before the test for the root, so the root of a device that cannot be opened gives
        // null as well.
        TComPointer<IPortableDeviceContent> content(openDeviceContent(deviceId, String(kCreateDevice)));
        if (isDeviceObject(objectId)) {
            P<CWpdImagingDevice> device = findDevice(deviceId);
            return device ? make<CWpdRootFileObject>(device) : nullptr;
        }
        P<IURI> parent = system->getParentFolderURI();
        // The parent's path is in object-id form because it comes from the converted URI.
        String parentPath = parent ? parent->getPath() : String::fromWChar(L"");
        return make<CWpdFileObject>(content.get(), deviceId, objectId, parentPath);
    } catch (const CWpdImagingError&) {
        return nullptr;
    }
}

P<IFileObject> CImaging::tryCreateFileObject(const IURI* uri) {
    if (!uri || uri->isEmpty() || !isDeviceURI(uri))
        return nullptr;
    try {
        return createFileObject(uri);
    } catch (...) {
        return nullptr;
    }
}

// Until the copy is complete the new object is never committed, so a
// cancel or a failure leaves the device as it was; a device that made the
// object nonetheless has it removed where the target was new. A target that
// is a folder is never replaced by a file.
void CImaging::copyFile(const IURI* source, const IURI* target, bool overwrite, ICopyFileProgressListener* listener) {
    if (!source || !target || source->isEmpty() || source->isFolder() || target->isEmpty() || target->isFolder())
        throw CInvalidArgError(String(nullptr), String(nullptr));
    // Only the target has to be on a device; the source may be anything openInStream can read.
    if (!target->hasScheme(String("wpd")))
        throw CMethodNotImplementedError(String("CImaging::copyFile"), this);
    P<IFileObject> existing = tryCreateFileObject(target);
    if (existing && (!overwrite || existing->isFolder()))
        throw CWpdImagingError(String("Target file \"%DEST%\" does already exist.").replace("%DEST%", target->toString()),
                               String("CImaging::copyFile"), 0, 0, String("unknown file"));
    // Remembered before anything is written: the cleanup may delete only what this copy created,
    // never a file that was there to be overwritten.
    bool existed = existing != nullptr;
    existing = nullptr;
    auto removeWhatAppeared = [&] {
        if (!existed && tryCreateFileObject(target))
            deleteFile(target, false);
    };
    P<CWpdFileOutStream> output = make<CWpdFileOutStream>(target, 0, 2, false);
    output->setSourceFile(source);
    P<IInStream> input;
    try {
        input = kivo::openInStream(*source, 1);
        // False means the copy stopped without an error, as when the listener cancels; that path
        // discards the output and falls through to the cleanup at the end.
        bool completed = copyStreamWithProgress(*input, *output, listener,
                                                static_cast<int32_t>(output->getOptimalBufferSize()));
        // The input is closed before the output is committed, so an error in closing it still
        // leads to the discard.
        input->close();
        if (completed) {
            output->close();
            return;
        }
        output->discard();
    } catch (...) {
        // A second failure while closing must neither skip the discard nor replace the exception
        // that is raised again below. The input is null if opening it was what failed.
        try {
            if (input)
                input->close();
        } catch (...) {
        }
        output->discard();
        removeWhatAppeared();
        throw;
    }
    removeWhatAppeared();
}

bool CImaging::deleteFile(const IURI* uri, bool) {
    return deleteObject(uri, true, false);
}

bool CImaging::deleteFolder(const IURI* uri, bool) {
    return deleteObject(uri, false, false);
}

bool CImaging::deleteNonEmptyFolder(const IURI* uri, bool) {
    return deleteObject(uri, false, true);
}

// Shared by the three delete methods, whose flags say what the caller expects to find. Returns
// false for a bad URI, an object of the other kind or a portable-device error.
bool CImaging::deleteObject(const IURI* uri, bool isFile, bool recursive) {
    if (!uri || uri->isEmpty() || !isDeviceURI(uri))
        return false;
    P<IURI> system = convertToSystemURI(uri, true);
    if (!system)
        return false;
    P<IFileObject> object = tryCreateFileObject(system);
    // Nothing to delete counts as done, but only when the device says so: a
    // device that cannot be opened has deleted nothing.
    if (!object)
        return isObjectKnownAbsent(system);
    // Refuses the wrong kind: deleteFile on a folder compares true with true, deleteFolder on a
    // file false with false, and both return false.
    if (object->isFolder() == isFile)
        return false;
    String deviceId = system->getFragment();
    std::wstring objectId = wideOf(getObjectIdFromURI(system));
    // An empty object id stands for the device root, which is not to be deleted.
    if (deviceId->isEmpty() || objectId.empty())
        return false;
    try {
        TComPointer<IPortableDeviceContent> content(openDeviceContent(deviceId, String(kCreateDevice)));
        deleteDeviceObject(content.get(), objectId, !isFile && recursive);
        return true;
    } catch (const CWpdImagingError&) {
        return false;
    }
}

// Returns true only if the folder was created by this call. An existing item of that name gives
// false, or raises when failIfExists is set; other failures give false.
bool CImaging::createFolder(const IURI* uri, bool failIfExists) {
    if (!uri || uri->isEmpty() || !isDeviceURI(uri))
        return false;
    // The name is read from the URI as given, since a folder yet to be made has no object id; only
    // its parent is converted below.
    String name = withoutOuterSlashes(uri->getItemname());
    String deviceId = uri->getFragment();
    if (name->isEmpty() || deviceId->isEmpty())
        return false;
    P<IURI> parentFolder = uri->getParentFolderURI();
    if (!parentFolder)
        return false;
    P<IURI> parent = convertToSystemURI(parentFolder, true);
    P<IFileObject> parentObject = parent ? tryCreateFileObject(parent) : nullptr;
    if (!parentObject || parentObject->isFile())
        return false;
    // After the conversion the last part of the parent's path is its object id. For the device
    // root it is empty, and the fixed id of the device object takes its place.
    String parentId = withoutOuterSlashes(parent->getItemname());
    if (parentId->isEmpty())
        parentId = String(WPD_DEVICE_OBJECT_ID);
    // Tested outside the try block below, which would otherwise turn the raised error into a plain
    // false.
    if (tryCreateFileObject(uri)) {
        if (failIfExists)
            throw CWpdImagingError(String("The folder does already exist."), String("CImaging::createFolder"), 0, 0,
                                   String("unknown file"));
        return false;
    }
    try {
        TComPointer<IPortableDeviceContent> content(openDeviceContent(deviceId, String(kCreateDevice)));
        TComPointer<IPortableDeviceValues> values;
        KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceValues, IID_IPortableDeviceValues,
                                                              values.receiveVoid()),
                       "could not create folder property container");
        // A folder has no data to transfer, so these properties describe it completely: where it
        // goes, its name in both forms and its type. They must all be set before the object is
        // created.
        KIVO_WPD_CHECK(values->SetStringValue(WPD_OBJECT_PARENT_ID, wideOf(parentId).c_str()),
                       "could not set parent folder");
        std::wstring folderName = wideOf(name);
        KIVO_WPD_CHECK(values->SetStringValue(WPD_OBJECT_NAME, folderName.c_str()), "could not set folder name");
        KIVO_WPD_CHECK(values->SetStringValue(WPD_OBJECT_ORIGINAL_FILE_NAME, folderName.c_str()),
                       "could not set folder original name");
        KIVO_WPD_CHECK(values->SetGuidValue(WPD_OBJECT_CONTENT_TYPE, WPD_CONTENT_TYPE_FOLDER),
                       "could not set folder content type");
        LPWSTR newObjectId = nullptr;
        HRESULT created = content->CreateObjectWithPropertiesOnly(values.get(), &newObjectId);
        // The new id is not needed and is freed before the result is checked, because the check
        // may raise. CoTaskMemFree accepts the null left by a failed call.
        CoTaskMemFree(newObjectId);
        KIVO_WPD_CHECK(created, "could not create folder");
        return true;
    } catch (const CWpdImagingError&) {
        return false;
    }
}

} // namespace win32
} // namespace imaging
} // namespace kivo
