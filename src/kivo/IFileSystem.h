// A file system addressed by URI: the items of the URIs it serves, and the
// operations that change them. Every failure is an exception of the
// CException family, except the bool answers of the delete and create
// operations.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class ICopyFileProgessListener;
class IFileInformation;
class IFileObject;
class IFileObjectCursor;
class IURI;

class IFileSystem : public virtual IBase {
public:
    // Never fails for a URI of another file system.
    virtual bool supportsURI(const IURI* uri) = 0;
    // The items of the folder whose names match pattern; an empty or null
    // pattern matches every item.
    virtual P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) = 0;
    // The item of the URI; a missing item raises an error.
    virtual P<IFileObject> createFileObject(const IURI* uri) = 0;
    // A file system without file information raises CMethodNotImplementedError.
    virtual P<IFileInformation> getFileInformation(const IURI* uri) = 0;
    // Copies one file. A file system that cannot copy between these two URIs
    // raises CMethodNotImplementedError, and callers then copy by streams; a
    // copy that the listener stops returns normally.
    virtual void copyFile(const IURI* source, const IURI* target, bool overwrite,
                          ICopyFileProgessListener* listener);
    // True when the item was deleted; false when there was nothing to delete
    // or the URI is not one this file system deletes.
    virtual bool deleteFile(const IURI* uri, bool toRecycleBin) = 0;
    // An empty folder.
    virtual bool deleteFolder(const IURI* uri, bool toRecycleBin) = 0;
    // A folder with everything below it.
    virtual bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) = 0;
    // Creates the folder and every missing parent; an existing folder is
    // success unless failIfExists is set.
    virtual bool createFolder(const IURI* uri, bool failIfExists) = 0;
};

} // namespace kivo
