// The media-player file system over Windows Media Device Manager. Its own
// registry entry is keyed by this class; IWMDFileSystem's entry holds the
// same object.
//
// Devices are known by their canonical names, kept in two lists: media
// players, and plain drives (mass storage), which are left out of counts and
// enumerations while they are hidden. No device object is kept: each lookup
// builds a fresh one. Every thread gets its own device-manager connection.
//
// Arrivals and removals come on the device manager's threads and reach the
// volume listeners there. The lists are guarded by a lock of their own; no
// device call and no listener call runs under it.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/IStreamManager.h"
#include "kivo/IThreadLocalStorage.h"
#include "kivo/TFrailArray.h"
#include "kivo/filesystem/wmd/win32/CWMDFileSystemVolume.h"
#include "kivo/filesystem/wmd/win32/CWMDMNotification.h"
#include "kivo/filesystem/wmd/win32/CWMDStreamFactory.h"
#include "kivo/filesystem/wmd/win32/CWMDevice.h"
#include "kivo/filesystem/wmd/win32/CWMDeviceManager.h"
#include "kivo/filesystem/wmd/win32/IWMDFileSystem.h"
#include "kivo/filesystem/wmd/win32/IWMDMNotificationHandler.h"
#include "kivo/win32/TComPointer.h"

#include <atomic>
#include <vector>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileSystem : public CObject,
                       public virtual IWMDFileSystem,
                       public virtual IWMDMNotificationHandler {
public:
    // Raises CWMDError when the device manager cannot be made, refuses its
    // notification connection point or cannot list its devices.
    CWMDFileSystem();
    ~CWMDFileSystem() override;
    // The creator of IWMDFileSystem's registry entry: the instance of this
    // class's own entry, which the global file-system manager holds.
    static P<IWMDFileSystem> create();

    // A new device object of a listed id; null otherwise.
    virtual P<CWMDevice> findDevice(const String& id);

    int getDeviceCount() override;
    P<IWMDevice> getDeviceById(const String& id) override;
    P<IWMDevice> getDevice(int index) override;
    bool getHideMassStorageDevices() override;
    void setHideMassStorageDevices(bool hide) override;

    bool supportsURI(const IURI* uri) override;
    bool isVolumeID(const String& id) override;
    P<IFileSystemVolume> getVolumeFromURI(const IURI* uri) override;
    // "wmdfs:" and the device id, or the bare device id.
    P<IFileSystemVolume> getVolume(const String& id) override;
    // Empty for a scheme other than null or "wmd".
    P<IConstEnum> getVolumeIDEnum(const String& scheme) override;
    void addVolumeListener(IFileSystemVolumeListener* listener) override;
    void addOwnedVolumeListener(IFileSystemVolumeListener* listener) override;
    void removeVolumeListener(IFileSystemVolumeListener* listener) override;
    uint64_t getAvailableSpaceInFolder(const IURI* folder) override;
    P<IConstEnum> createRootURIEnum() override;
    // Null: device items have no trace from a root.
    P<IConstEnum> createTraceFromRootEnum(const IURI* uri) override;
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    // The plain folder listing: devices hold no virtual items.
    P<IFileObjectCursor> createVirtualFolderContentsCursor(const IURI* folder) override;
    // False: device items are never virtual.
    bool isVirtualURI(const IURI* uri) override;
    P<IFileObject> createFileObject(const IURI* uri) override;
    // The stock icon 4.
    P<IURI> getIconURI() override;
    // A new factory on every call, not the one registered.
    P<IStreamFactory> createStreamFactory(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    // Onto a player only. A "file" source is inserted whole, any other one
    // copied through streams; raises CWMDError when the copy fails, and a
    // copy the listener stops leaves no new file: a file the device completed
    // all the same stays only where it replaced one.
    void copyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyFileProgressListener* listener) override;
    bool deleteFile(const IURI* uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI* uri, bool toRecycleBin) override;
    bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) override;
    // Raises CWMDError for an existing folder only with failIfExists.
    bool createFolder(const IURI* uri, bool failIfExists) override;

    // From the device manager's notifications.
    void deviceArrived(String canonicalName) override;
    void deviceRemoved(String canonicalName) override;
    void mediaArrived(String canonicalName) override;
    void mediaRemoved(String canonicalName) override;

    P<CWMDeviceManager> getThreadDeviceManager();
    // The caller's reference, or null.
    IWMDeviceManager2* getDeviceManagerRoot();
    // The caller's reference, or null.
    IWMDMDevice2* getWmdmDevice(const String& canonicalName);
    // A plain drive by its name, or by a name of the form "E:" of the
    // device or of its only top-level storage.
    bool isMassStorageDevice(IWMDMDevice2* device, const String& canonicalName);

private:
    struct Resolved;

    void RegisterWmdmNotifications();
    void UnregisterWmdmNotifications();
    void InitDeviceList();
    void tearDown();
    bool resolve(const IURI* uri, bool needsPath, Resolved& resolved);
    std::vector<String> visibleDevices();
    void announce(const String& canonicalName, bool added);

    // Guards the two lists and the listener array.
    CMutexHolder m_listsMutex;
    std::vector<String> m_mediaDevices;
    std::vector<String> m_massStorageDevices;
    TFrailArray<IFileSystemVolumeListener> m_volumeListeners;

    kivo::win32::TComPointer<CWMDMNotification> m_sink;
    // Kept in the object, not in the registering thread's storage, so that
    // any thread that destroys the file system can unadvise.
    DWORD m_cookie;
    P<IThreadLocalStorage> m_threadStorage;
    // Registered with the stream manager while the file system lives.
    P<CWMDStreamFactory> m_streamFactory;
    P<IStreamManager> m_streamManager;
    bool m_comInitialized;
    DWORD m_comThread;
    std::atomic<bool> m_hideMassStorageDevices;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem

// Builds the media-player file system and adds it to the global file-system manager.
template <> P<filesystem::wmd::win32::CWMDFileSystem>
createGlobalInstance<filesystem::wmd::win32::CWMDFileSystem>();

} // namespace kivo
