// One media player as the media-player file system uses it: its identity
// and the storages below it, addressed by device paths ("/Music/a.mp3").
#pragma once

#include "kivo/IBase.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class IWMDevice : public virtual IBase {
public:
    // The WMDM canonical name.
    virtual String getId() = 0;
    // Read from the player once, else taken from the id; may be empty.
    virtual String getSerialNumber() = 0;
    virtual String getName() = 0;
    // Free bytes of the medium that holds the storage; all ones when unknown
    // (always for the root, which names no storage).
    virtual uint64_t getFreeSpace(String path) = 0;
    virtual P<IURI> getIconURI() = 0;
    virtual P<IURI> createURI(const String& path) = 0;
    // Every storage of the folder; the pattern is not used. Raises CWMDError
    // when the folder cannot be listed.
    virtual P<IFileObjectCursor> enumStorages(String path, const String& pattern) = 0;
    // The device's root object for the root path; null when no storage is there.
    virtual P<IFileObject> createFileObject(String path) = 0;
    // The WMDM attribute bits; 0 when unknown.
    virtual uint32_t getAttributes(String path) = 0;
    virtual bool setAttributes(String path, uint32_t attributes) = 0;
    // The root is both; so is a storage whose attributes cannot be read.
    virtual bool isFile(String path) = 0;
    virtual bool isFolder(String path) = 0;
    // A path ending with "/" is deleted with everything in it; without
    // withContents a folder that holds anything is kept.
    virtual bool deleteStorage(String path, bool withContents) = 0;
    // Creates the missing folders below the top-level storage.
    virtual bool createFolder(String path) = 0;
    // newName is a name in the same folder.
    virtual bool rename(String path, String newName) = 0;

    // Copies the local file onto the player; a target ending with "/" takes
    // the source's name. No folder is made on the way, and an existing file
    // is replaced only with overwrite. A null listener hears nothing.
    virtual bool insertFile(IURI* source, const String& target, bool overwrite,
                            ICopyFileProgressListener* listener) = 0;
    // Copies the device file to the local file.
    virtual bool readFile(const String& path, IURI* target, ICopyFileProgressListener* listener) = 0;
    // The rest of source as the device file target, waited for; false also
    // when the transfer makes no progress for 30 seconds.
    virtual bool insertStream(IInStream* source, const String& target, bool overwrite,
                              ICopyFileProgressListener* listener) = 0;
    // The device file into sink, waited for as insertStream is.
    virtual bool readStream(IOutStream* sink, const String& path, ICopyFileProgressListener* listener) = 0;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
