// Handles of file objects, cursors and volumes for the tests of the exports
// that read them. Each maker does what the file-system manager's export named
// beside it does: the global manager's answer in a new handle, null when it
// gives nothing or fails. Those exports live in another family; once they
// are in kivo.dll, these makers become calls of them and the tests can move
// to the host tests.
//
// Until then the exports under test are compiled into the unit tests with
// these makers: a handle made in a test program cannot go into kivo.dll,
// since each module links its own unwinder, so an error thrown by an object
// of the program could not unwind through the DLL's guarded frame, and the
// two modules would hold separate global services.
#pragma once

#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IURI.h"
#include "kivo/NextString.h"
#include "kivo/StdWString.h"

#include "capi/HostTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace kivo {
namespace test {

// A new handle of whatever makes, null when it gives nothing or fails.
inline KIVO_HANDLE handleOfManager(const std::function<P<IBase>(IFileSystem&)>& make) {
    try {
        P<IFileSystemManager> manager = getGlobalInstance<IFileSystemManager>();
        return capi::toHandle(make(*manager).get());
    } catch (...) {
        return nullptr;
    }
}

// KIVO_FileSystemManagerGetFileObject(uri)
inline KIVO_HANDLE fileObjectHandle(const std::wstring& uri) {
    return handleOfManager([&](IFileSystem& fs) -> P<IBase> {
        return fs.createFileObject(P<IURI>(CURI::create(stringOf(uri))));
    });
}

// KIVO_FileSystemManagerCreateFolderContentsCursor(uri, NULL)
inline KIVO_HANDLE folderCursorHandle(const std::wstring& uri) {
    return handleOfManager([&](IFileSystem& fs) -> P<IBase> {
        return fs.createFolderContentsCursor(P<IURI>(CURI::create(stringOf(uri))), String(nullptr));
    });
}

// KIVO_FileSystemManagerGetVolume(id)
inline KIVO_HANDLE volumeHandle(const std::wstring& id) {
    return handleOfManager([&](IFileSystem& fs) -> P<IBase> { return fs.getVolume(stringOf(id)); });
}

// KIVO_FileSystemManagerGetVolumeFromURI(uri)
inline KIVO_HANDLE volumeHandleFromURI(const std::wstring& uri) {
    return handleOfManager([&](IFileSystem& fs) -> P<IBase> {
        return fs.getVolumeFromURI(P<IURI>(CURI::create(stringOf(uri))));
    });
}

// KIVO_FileSystemManagerGetVolumeIDEnum(NULL), stepped to its end with
// KIVO_FileSystemGetNextVolumeID.
inline std::vector<std::wstring> volumeIds() {
    std::vector<std::wstring> ids;
    P<IFileSystemManager> manager = getGlobalInstance<IFileSystemManager>();
    for (P<IConstEnum> names = manager->getVolumeIDEnum(String(nullptr)); names->hasMore();)
        ids.push_back(wideOf(String(nextString(names))));
    return ids;
}

// KIVO_FileSystemGetNextMountURI(enumeration): the next URI's text, kNullText
// when there is none.
inline std::wstring nextURIText(KIVO_HANDLE enumeration) {
    try {
        P<IURI> uri = cast<IURI>(capi::objectOf<IConstEnum>(enumeration)->next().get(), true);
        return uri ? wideOf(uri->toString()) : kNullText;
    } catch (...) {
        return kNullText;
    }
}

// A new handle of an object of the test's own.
inline KIVO_HANDLE handleOf(IBase* object) {
    return capi::toHandleAllowingNone(object);
}

} // namespace test
} // namespace kivo
