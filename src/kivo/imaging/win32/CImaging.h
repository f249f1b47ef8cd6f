// The imaging file system over Windows Portable Devices.
#pragma once

#include "kivo/CObject.h"
#include "kivo/imaging/IImaging.h"

namespace kivo {
namespace imaging {
namespace win32 {

class CImaging : public CObject, public virtual IImaging {
public:
    CImaging();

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
} // namespace imaging
} // namespace kivo
