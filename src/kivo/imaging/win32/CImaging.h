// The imaging file system over Windows Portable Devices: the devices the WPD
// device manager lists, plain drives kept apart, and their arrival and
// removal heard as WM_DEVICECHANGE on a hidden window of the constructing
// thread, which must pump messages for them to arrive.
//
// The device lists are changed on the window's thread and read on callers'
// threads under a lock of their own; no device call runs under it.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/IStreamManager.h"
#include "kivo/TFrailArray.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/IImagingEventListener.h"
#include "kivo/imaging/win32/CWpdImagingDevice.h"
#include "kivo/imaging/win32/CWpdStreamFactory.h"
#include "kivo/win32/CMessageWindow.h"
#include "kivo/win32/CWindowTimer.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {

class CImaging : public CObject,
                 public virtual IImaging,
                 public virtual kivo::win32::CMessageWindow::IMessageListener,
                 public virtual kivo::win32::CWindowTimer::ITimerListener {
public:
    // Raises CWpdImagingError when the device manager cannot be made, the
    // devices cannot be listed or no device notification can be had.
    CImaging();
    ~CImaging() override;
    // The registry's creator: a new imaging file system, added to the global
    // file-system manager.
    static P<CImaging> create();
    // Whether the WPD device manager can be created. The first answer is
    // kept for the process, unless COM was not initialised on the asking
    // thread.
    static bool isAvailable();

    int getDeviceCount() override;
    P<IImagingDevice> getDevice(int index) override;
    P<IFileObject> tryCreateFileObject(const IURI* uri) override;
    void addEventListener(IImagingEventListener* listener, bool owned) override;
    void removeEventListener(IImagingEventListener* listener) override;
    void setDeferConnectNotifications(bool defer) override;
    bool getRegistrationFlag() override;
    void setRegistrationFlag(bool flag) override;
    P<IURI> convertToSystemURI(const IURI* uri, bool keepUnconverted) override;
    P<IURI> convertToHumanReadableURI(const IURI* uri, bool keepUnconverted) override;
    bool getHideMassStorageDevices() override;
    void setHideMassStorageDevices(bool hide) override;

    bool supportsURI(const IURI* uri) override;
    // Volumes are devices and their ids the device ids; an id or URI of no
    // device gives false or null.
    bool isVolumeID(const String& id) override;
    P<IFileSystemVolume> getVolumeFromURI(const IURI* uri) override;
    P<IFileSystemVolume> getVolume(const String& id) override;
    // Every device's id, whatever the scheme asked for.
    P<IConstEnum> getVolumeIDEnum(const String& scheme) override;
    void addVolumeListener(IFileSystemVolumeListener* listener) override;
    void addOwnedVolumeListener(IFileSystemVolumeListener* listener) override;
    void removeVolumeListener(IFileSystemVolumeListener* listener) override;
    // The free bytes the folder or its nearest parent reports; all bits set
    // for a file URI and for every failure.
    uint64_t getAvailableSpaceInFolder(const IURI* folder) override;
    // The device root URIs.
    P<IConstEnum> createRootURIEnum() override;
    // Null: device items have no trace from a root.
    P<IConstEnum> createTraceFromRootEnum(const IURI* uri) override;
    // Every child of the folder, whatever the pattern; device errors raise.
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    // The plain folder listing: devices hold no virtual items.
    P<IFileObjectCursor> createVirtualFolderContentsCursor(const IURI* folder) override;
    // False: device items are never virtual.
    bool isVirtualURI(const IURI* uri) override;
    // Null for an item that is not there and for a device error.
    P<IFileObject> createFileObject(const IURI* uri) override;
    P<IURI> getIconURI() override;
    // A new factory on every call, not the one registered with the stream
    // manager while this file system lives.
    P<IStreamFactory> createStreamFactory(const IURI* uri) override;
    // Raises CMethodNotImplementedError.
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    // A device has no recycle bin. True when the item was deleted, or when
    // the device was opened and the item is not on it; false otherwise,
    // also for a file given as folder and the reverse.
    bool deleteFile(const IURI* uri, bool toRecycleBin) override;
    // Any readable source onto a device. An existing target is refused
    // unless overwrite is set, and then replaced only once the copy is
    // committed; a cancelled or failed copy leaves no new object behind.
    // Empty and folder URIs raise CInvalidArgError, a target of another
    // scheme CMethodNotImplementedError.
    void copyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyFileProgressListener* listener) override;
    // Refused by the device while the folder has children.
    bool deleteFolder(const IURI* uri, bool toRecycleBin) override;
    bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) override;
    // One folder in an existing parent folder; missing parents are not made.
    // An existing item gives false, or with failIfExists raises.
    bool createFolder(const IURI* uri, bool failIfExists) override;

    // Device arrival and removal.
    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Announces the held arrivals recorded at least 500 microseconds ago.
    void onTimer(kivo::win32::CWindowTimer* timer) override;

    // A listed device, else one the device manager reports now (which is
    // then listed, unannounced); null when neither knows the id.
    P<CWpdImagingDevice> findDevice(const String& id);

protected:
    // Microseconds since 1900 from the global time manager.
    virtual int64_t getTimeMicros();
    // To the debugger.
    virtual void writeDebugOutput(const String& text);
    // Null while arrivals are announced at once.
    P<kivo::win32::CWindowTimer> getArrivalTimer();

private:
    bool deleteObject(const IURI* uri, bool isFile, bool recursive);
    // The devices the enumerations show, in list order.
    std::vector<P<CWpdImagingDevice>> listedDevices();
    void listDevice(const P<CWpdImagingDevice>& device, bool massStorage);
    void deviceArrived(const String& id);
    void deviceRemoved(const String& id);
    void fireDeviceConnected(const String& deviceId);
    void fireDeviceDisconnected(IImagingDevice* device);
    template <class Listener, class Call>
    void tellEach(TFrailArray<Listener>& listeners, Call call);
    void tearDown();

    // Guards the two device lists and the two listener arrays.
    CMutexHolder m_listsMutex;
    std::vector<P<CWpdImagingDevice>> m_devices;
    std::vector<P<CWpdImagingDevice>> m_massStorageDevices;
    TFrailArray<IImagingEventListener> m_eventListeners;
    TFrailArray<IFileSystemVolumeListener> m_volumeListeners;

    P<kivo::win32::CMessageWindow> m_messageWindow;
    kivo::win32::TComPointer<IPortableDeviceManager> m_deviceManager;
    HDEVNOTIFY m_notificationHandle;
    bool m_comInitialized;
    DWORD m_comThread;

    // Guards the deferral: the flag, the timer and the held arrivals.
    CMutexHolder m_mutex;
    bool m_deferConnectNotifications;
    P<kivo::win32::CWindowTimer> m_arrivalTimer;
    // Arrival time to device id; arrivals of the same microsecond are all kept.
    std::multimap<int64_t, String> m_pendingArrivals;

    // Registered with the global stream manager from construction to destruction.
    // The manager is held so that the factory can be removed from it even
    // when this goes after the registry's cleanup.
    P<IStreamManager> m_streamManager;
    P<CWpdStreamFactory> m_streamFactory;

    std::atomic<bool> m_registrationFlag;
    std::atomic<bool> m_hideMassStorageDevices;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
