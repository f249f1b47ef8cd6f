// The media-player file system over Windows Media Device Manager. Its own
// registry entry is keyed by this class; IWMDFileSystem's entry holds the same object.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/TFrailArray.h"
#include "kivo/filesystem/wmd/win32/IWMDFileSystem.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileSystem : public CObject, public virtual IWMDFileSystem {
public:
    CWMDFileSystem();
    // The registry's creator: a new media-player file system, added to the
    // global file-system manager.
    static P<CWMDFileSystem> create();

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

private:
    // Kept for the device events to come; none is told yet.
    CMutexHolder m_mutex;
    TFrailArray<IFileSystemVolumeListener> m_volumeListeners;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem

// Builds the media-player file system and adds it to the global file-system manager.
template <> P<filesystem::wmd::win32::CWMDFileSystem>
createGlobalInstance<filesystem::wmd::win32::CWMDFileSystem>();

} // namespace kivo
