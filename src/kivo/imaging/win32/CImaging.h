// The imaging file system over Windows Portable Devices.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/TFrailArray.h"
#include "kivo/imaging/IImaging.h"

namespace kivo {
namespace imaging {
namespace win32 {

class CImaging : public CObject, public virtual IImaging {
public:
    CImaging();
    // The registry's creator: a new imaging file system, added to the global
    // file-system manager.
    static P<CImaging> create();
    // Whether the Windows Portable Devices device manager can be created;
    // asked once per process, the answer kept.
    static bool isAvailable();

    bool supportsURI(const IURI* uri) override;
    bool isVolumeID(const String& id) override;
    P<IFileSystemVolume> getVolumeFromURI(const IURI* uri) override;
    P<IFileSystemVolume> getVolume(const String& id) override;
    // Empty: no device is reached yet.
    P<IConstEnum> getVolumeIDEnum(const String& scheme) override;
    // Listeners are kept; no device tells them anything yet.
    void addVolumeListener(IFileSystemVolumeListener* listener) override;
    void addOwnedVolumeListener(IFileSystemVolumeListener* listener) override;
    void removeVolumeListener(IFileSystemVolumeListener* listener) override;
    uint64_t getAvailableSpaceInFolder(const IURI* folder) override;
    // Empty: no device is reached yet.
    P<IConstEnum> createRootURIEnum() override;
    // Null: device items have no trace from a root.
    P<IConstEnum> createTraceFromRootEnum(const IURI* uri) override;
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    // The plain folder listing: devices hold no virtual items.
    P<IFileObjectCursor> createVirtualFolderContentsCursor(const IURI* folder) override;
    // False: device items are never virtual.
    bool isVirtualURI(const IURI* uri) override;
    P<IFileObject> createFileObject(const IURI* uri) override;
    P<IURI> getIconURI() override;
    P<IStreamFactory> createStreamFactory(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    bool deleteFile(const IURI* uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI* uri, bool toRecycleBin) override;
    bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) override;
    bool createFolder(const IURI* uri, bool failIfExists) override;

    // Without a device there is no name or id to rewrite: every URI is one
    // that is not converted.
    P<IURI> convertToSystemURI(const IURI* uri, bool keepUnconverted) override;
    P<IURI> convertToHumanReadableURI(const IURI* uri, bool keepUnconverted) override;
    void setRegistrationFlag(bool flag) override;

private:
    static P<IURI> unconverted(const IURI* uri, bool keepUnconverted);

    // Kept for the device events to come; none is told yet.
    CMutexHolder m_mutex;
    TFrailArray<IFileSystemVolumeListener> m_volumeListeners;
    bool m_registrationFlag;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
