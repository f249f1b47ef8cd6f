// The media-player file system over Windows Media Device Manager. Its own
// registry entry is keyed by this class; IWMDFileSystem's entry holds the same object.
#pragma once

#include "kivo/CObject.h"
#include "kivo/filesystem/wmd/win32/IWMDFileSystem.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileSystem : public CObject, public virtual IWMDFileSystem {
public:
    CWMDFileSystem();

    bool supportsURI(const IURI* uri) override;
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    P<IFileObject> createFileObject(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    bool deleteFile(const IURI* uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI* uri, bool toRecycleBin) override;
    bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) override;
    bool createFolder(const IURI* uri, bool failIfExists) override;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem

// Builds the media-player file system and adds it to the global file-system manager.
template <> P<filesystem::wmd::win32::CWMDFileSystem>
createGlobalInstance<filesystem::wmd::win32::CWMDFileSystem>();

} // namespace kivo
