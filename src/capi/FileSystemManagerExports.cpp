// File-system manager exports: items, cursors, volumes, enumerations and
// existence tests by URI through the global manager, and the host's volume
// listeners.
#include "kivo/kivo.h"

#include "capi/CFileSystemVolumeListenerHandle.h"
#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IURI.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// Each export fetches the manager anew inside its guarded frame, so an exception while obtaining
// it becomes that export's last error.
P<IFileSystemManager> manager() {
    return getGlobalInstance<IFileSystemManager>();
}

P<IURI> uriOf(const wchar_t* text) {
    return CURI::create(textOf(text));
}

// All bits set, 18446744073709551615 for 64 bits. Zero could not mark a failure, since a full
// volume truly has 0 bytes free.
const KIVO_UINT64 kNoSpace = ~KIVO_UINT64(0);

} // namespace

extern "C" {

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerAddVolumeListener(KIVO_VOLUME_CALLBACK added,
                                                                       KIVO_VOLUME_CALLBACK removed) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        // The cast to IInstanceWrapper has to come first: wrapperOf reads a handle back as exactly
        // that base, and reinterpreting a pointer to the derived class could give another address.
        return reinterpret_cast<KIVO_HANDLE>(
            static_cast<IInstanceWrapper*>(CFileSystemVolumeListenerHandle::create(added, removed)));
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemManagerRemoveVolumeListener(KIVO_HANDLE listener) {
    return guarded<KIVO_BOOL>(0, [&] {
        // A handle that is not a volume listener's gives 0 here, with no last error.
        CFileSystemVolumeListenerHandle* handle = CFileSystemVolumeListenerHandle::of(listener);
        if (!handle)
            return 0;
        // The listener is withdrawn while its handle still exists; destroy comes last because
        // nothing may touch the handle after it. The host must not use the handle again once this
        // has returned 1.
        handle->withdraw();
        handle->destroy();
        return 1;
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerCreateFolderContentsCursor(const wchar_t* folderUri,
                                                                                const wchar_t* pattern) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!folderUri)
            return nullptr;
        // A null pattern is allowed and travels on as the null string, whereas a null folder URI
        // has already ended the call.
        return toHandle(manager()->createFolderContentsCursor(uriOf(folderUri).get(), textOf(pattern)).get());
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerCreateVirtualFolderContentsCursor(const wchar_t* folderUri) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!folderUri)
            return nullptr;
        // This goes to the manager's own virtual listing, a different call from the plain one
        // above and without a pattern.
        return toHandle(manager()->createVirtualFolderContentsCursor(uriOf(folderUri).get()).get());
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemManagerFileExists(const wchar_t* uri) {
    // A null URI answers 0 without asking the manager. An exception also gives 0, so only the last
    // error separates "does not exist" from "could not be tested".
    return guarded<KIVO_BOOL>(0, [&] { return uri ? toBool(manager()->fileExists(uriOf(uri).get())) : 0; });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemManagerFolderExists(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] { return uri ? toBool(manager()->folderExists(uriOf(uri).get())) : 0; });
}

// A file URI asks for the space in its folder.
KIVO_API KIVO_UINT64 KIVO_CALL KIVO_FileSystemManagerGetAvailableSpaceInFolder(const wchar_t* uri) {
    return guarded<KIVO_UINT64>(kNoSpace, [&] {
        if (!uri)
            return kNoSpace;
        P<IURI> folder = uriOf(uri);
        // An empty URI names no folder, so it ends here and the manager is not asked.
        if (folder->isEmpty())
            return kNoSpace;
        if (!folder->isFolder()) {
            // For a file a.txt in the folder data, folder now becomes the URI of data, and the
            // space is asked for there. A URI without a parent, or with an empty one, ends with
            // kNoSpace.
            folder = folder->getParentFolderURI();
            if (!folder || folder->isEmpty())
                return kNoSpace;
        }
        // Should the manager answer -1, the cast turns it into all ones, the same value as
        // kNoSpace.
        return static_cast<KIVO_UINT64>(manager()->getAvailableSpaceInFolder(folder.get()));
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetFileObject(const wchar_t* uri) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!uri)
            return nullptr;
        // An item the manager does not supply gives a null handle, without a last error unless an
        // exception was thrown.
        return toHandle(manager()->createFileObject(uriOf(uri).get()).get());
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetRootURIEnum(void) {
    // No enumeration from the manager still becomes a handle, one that holds nothing; null is left
    // for failures.
    return guarded<KIVO_HANDLE>(nullptr, [&] { return toHandleAllowingNone(manager()->createRootURIEnum().get()); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetVolume(const wchar_t* volumeId) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!volumeId)
            return nullptr;
        // The volume id is passed on as plain text and is not parsed as a URI.
        return toHandle(manager()->getVolume(textOf(volumeId)).get());
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetVolumeFromURI(const wchar_t* uri) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!uri)
            return nullptr;
        return toHandle(manager()->getVolumeFromURI(uriOf(uri).get()).get());
    });
}

// NULL and "" both ask for every volume.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetVolumeIDEnum(const wchar_t* scheme) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        // The pointer is tested before its first character is read. L"file" is passed on as it
        // stands, while L"" becomes the null string, so the manager sees one form for "no scheme".
        String wanted = scheme && *scheme ? textOf(scheme) : String(nullptr);
        return toHandleAllowingNone(manager()->getVolumeIDEnum(wanted).get());
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemManagerIsVolumeID(const wchar_t* text) {
    // Null is answered with 0 here; an empty text still goes to the manager.
    return guarded<KIVO_BOOL>(0, [&] { return text ? toBool(manager()->isVolumeID(textOf(text))) : 0; });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerTraceFromRootEnum(const wchar_t* uri) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!uri)
            return nullptr;
        // The host steps this enumeration with KIVO_FileSystemGetNextTraceFromRootUri. When there
        // is no trace, the handle holds nothing and the first step gives null.
        return toHandleAllowingNone(manager()->createTraceFromRootEnum(uriOf(uri).get()).get());
    });
}

} // extern "C"
