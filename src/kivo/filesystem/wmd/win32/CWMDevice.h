// A media player reached through its WMDM device, made for one lookup or one
// listing: it waits until the player reports itself ready, reads its name
// and icon, and walks device paths down from the top-level storages.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/filesystem/wmd/win32/CWMDStreamOperation.h"
#include "kivo/filesystem/wmd/win32/IWMDevice.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <vector>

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
    bool insertFile(IURI* source, const String& target, bool overwrite, ICopyFileProgressListener* listener) override;
    bool readFile(const String& path, IURI* target, ICopyFileProgressListener* listener) override;
    bool insertStream(IInStream* source, const String& target, bool overwrite,
                      ICopyFileProgressListener* listener) override;
    bool readStream(IOutStream* sink, const String& path, ICopyFileProgressListener* listener) override;

    // As insertFile; result receives the insert's HRESULT, 0 when the copy
    // failed before reaching the device.
    bool insertFile(IURI* source, const String& target, bool overwrite, ICopyFileProgressListener* listener,
                    HRESULT& result);
    // Starts the device read through the operation. Asynchronous, it returns
    // once the transfer has begun or ended; false also when it does not
    // begin within 30 seconds.
    bool read(CWMDStreamOperation* operation, String path, IWMDMProgress* progress, bool asynchronous);
    // Starts the device insert through the operation. With overwrite, an
    // existing file is replaced by the insert itself, so that a failed
    // insert keeps it.
    bool insert(CWMDStreamOperation* operation, String path, bool overwrite, IWMDMProgress* progress,
                bool asynchronous);

    // Polls the status every 20 ms until the device is ready (true), its
    // status fails or the time is up (false); at least 20 ms.
    bool waitUntilReady(uint32_t timeoutMilliseconds);

    // The names of the path from the top-level storage down: backslashes
    // read as "/", one leading and one trailing "/" dropped, "//" read as
    // "/". An empty name between two separators is the null string.
    static std::vector<String> tokenizePath(const String& path);
    // The folder that holds the item, up to and including its last "/" ("/"
    // when there is none), and the name after it (empty for a folder path).
    static void splitPath(const String& path, String& parent, String& name);

private:
    enum StorageKind { kAnyStorage = 0, kFileStorage = 1, kFolderStorage = 2 };
    using Storage = kivo::win32::TComPointer<IWMDMStorage2>;

    Storage findStorage(const String& path);
    Storage findOrCreateStorage(const String& path);
    kivo::win32::TComPointer<IWMDMStorageControl2> getStorageControl(const String& path, StorageKind kind);
    bool isKind(const String& path, StorageKind kind);
    void waitUntilReady();
    uint64_t getSourceSize(IURI* source);
    uint64_t getStorageSize(const String& path);
    // Until the operation has ended; false when it stalled.
    bool waitForEnd(CWMDStreamOperation* operation);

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
