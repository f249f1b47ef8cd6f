// A media player reached through its WMDM device, made for one lookup or one
// listing: it waits until the player reports itself ready, reads its name
// and icon, and walks device paths down from the top-level storages.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/filesystem/wmd/win32/IWMDevice.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

// The canonical name (at most 255 characters); empty when there is no
// device or it does not answer.
String getCanonicalName(IWMDMDevice2* device);

class CWMDevice : public CObject, public virtual IWMDevice {
public:
    // An empty id is read from the device. Raises CWMDError without a device
    // or without any id.
    CWMDevice(IWMDMDevice2* device, const String& id);

    String getId() override;
    String getSerialNumber() override;
    String getName() override;
    uint64_t getFreeSpace(String path) override;
    P<IURI> getIconURI() override;
    P<IURI> createURI(const String& path) override;
    P<IFileObjectCursor> enumStorages(String path, const String& pattern) override;
    P<IFileObject> createFileObject(String path) override;
    uint32_t getAttributes(String path) override;
    bool setAttributes(String path, uint32_t attributes) override;
    bool isFile(String path) override;
    bool isFolder(String path) override;
    bool deleteStorage(String path, bool withContents) override;
    bool createFolder(String path) override;
    bool rename(String path, String newName) override;

    // Polls the status every 20 ms until the device is ready (true), its
    // status fails or the time is up (false); at least 20 ms.
    bool waitUntilReady(uint32_t timeoutMilliseconds);

private:
    enum StorageKind { kAnyStorage = 0, kFileStorage = 1, kFolderStorage = 2 };
    using Storage = kivo::win32::TComPointer<IWMDMStorage2>;

    Storage findStorage(const String& path);
    Storage findOrCreateStorage(const String& path);
    kivo::win32::TComPointer<IWMDMStorageControl2> getStorageControl(const String& path, StorageKind kind);
    bool isKind(const String& path, StorageKind kind);
    void waitUntilReady();

    kivo::win32::TComPointer<IWMDMDevice2> m_device;
    String m_id;
    // Guards the serial number, which is read on first request.
    CMutexHolder m_mutex;
    String m_serialNumber;
    String m_name;
    P<IURI> m_iconURI;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
