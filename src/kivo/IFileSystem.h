// A file system addressed by URI: the items of the URIs it serves, its
// volumes, and the operations that change them. Every failure is an
// exception of the CException family, except the bool answers of the delete
// and create operations and the null answers named below. An operation a
// file system does not do raises CMethodNotImplementedError.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class ICopyFileProgressListener;
class IConstEnum;
class IFileInformation;
class IFileObject;
class IFileObjectCursor;
class IFileSystemVolume;
class IFileSystemVolumeListener;
class IStreamFactory;
class IURI;

class IFileSystem : public virtual IBase {
public:
    // Never fails for a URI of another file system.
    virtual bool supportsURI(const IURI* uri) = 0;
    virtual bool isVolumeID(const String& id) = 0;
    // The volume that holds the item of the URI.
    virtual P<IFileSystemVolume> getVolumeFromURI(const IURI* uri) = 0;
    // An id of another file system raises CInvalidVolumeIDError.
    virtual P<IFileSystemVolume> getVolume(const String& id) = 0;
    // The ids (IString) of the volumes present now whose URIs have the
    // scheme; the null string asks for every volume.
    virtual P<IConstEnum> getVolumeIDEnum(const String& scheme) = 0;
    // Frail: the caller keeps the listener alive until it is removed.
    virtual void addVolumeListener(IFileSystemVolumeListener* listener) = 0;
    // The file system keeps a reference until the listener is removed.
    virtual void addOwnedVolumeListener(IFileSystemVolumeListener* listener) = 0;
    // The first entry of the listener; an absent one is ignored.
    virtual void removeVolumeListener(IFileSystemVolumeListener* listener) = 0;
    virtual uint64_t getAvailableSpaceInFolder(const IURI* folder) = 0;
    // The root URIs (IURI) of this file system; never null.
    virtual P<IConstEnum> createRootURIEnum() = 0;
    // The URIs from a root down to the URI, root first; null when the file
    // system has no such trace.
    virtual P<IConstEnum> createTraceFromRootEnum(const IURI* uri) = 0;
    // The items of the folder whose names match pattern; an empty or null
    // pattern matches every item.
    virtual P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) = 0;
    // The items of the folder, virtual ones included.
    virtual P<IFileObjectCursor> createVirtualFolderContentsCursor(const IURI* folder) = 0;
    // The URI names an item without a disk path.
    virtual bool isVirtualURI(const IURI* uri) = 0;
    // The item of the URI; a missing item raises an error.
    virtual P<IFileObject> createFileObject(const IURI* uri) = 0;
    // An icon for the file system as a whole, or null.
    virtual P<IURI> getIconURI() = 0;
    // The factory of this file system's streams, or null when the stream
    // manager's own factories open them. Nothing reads the argument.
    virtual P<IStreamFactory> createStreamFactory(const IURI* uri) = 0;
    // A file system without file information raises CMethodNotImplementedError.
    virtual P<IFileInformation> getFileInformation(const IURI* uri) = 0;
    // Copies one file. A file system that cannot copy between these two URIs
    // raises CMethodNotImplementedError, and callers then copy by streams; a
    // copy that the listener stops returns normally.
    virtual void copyFile(const IURI* source, const IURI* target, bool overwrite,
                          ICopyFileProgressListener* listener);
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
