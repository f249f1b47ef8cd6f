// File-system exports: file-system handles (a Windows file system of the
// host's own, the two device file systems), items and listings through them,
// the device file systems joining the manager, and the steps of URI and
// volume-id enumerations.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystem.h"
#include "kivo/IString.h"
#include "kivo/IURI.h"
#include "kivo/filesystem/wmd/win32/IWMDFileSystem.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/CImaging.h"
#include "kivo/win32/CFileSystem.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

using filesystem::wmd::win32::IWMDFileSystem;
using imaging::IImaging;

// The text is copied by textOf, which turns null into the null string, so a null argument is not
// caught here; the exports test their URI argument before they call this.
P<IURI> uriOf(const wchar_t* text) {
    return CURI::create(textOf(text));
}

// No URI becomes a null text instead of a failure, so the last error stays clear in that case.
wchar_t* toURIText(const P<IURI>& uri) {
    return uri ? toText(uri->toString()) : nullptr;
}

// One step on; an element of another kind than T gives null.
template <class T, class Convert>
wchar_t* nextOf(KIVO_HANDLE enumeration, Convert convert) {
    // The null result covers an invalid handle, a handle of another interface, an element of
    // another kind and an exception; only the exception leaves a last error, so a host that must
    // tell them apart has to read it.
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        // The element's reference has to last until convert has returned, because value is a bare
        // pointer into the same object.
        PC<IBase> element = objectOf<IConstEnum>(enumeration)->next();
        const T* value = cast<const T>(element.get(), true);
        return value ? convert(*value) : nullptr;
    });
}

// The four exports that step through URIs share this body, so a change here alters all of them;
// volume ids go through nextOf with IString instead.
wchar_t* nextURI(KIVO_HANDLE enumeration) {
    return nextOf<IURI>(enumeration, [](const IURI& uri) { return toText(uri.toString()); });
}

// Both directions of the conversion run through here and differ only in the callable. It receives
// the imaging file system and the parsed URI as a bare pointer, which stays valid because the
// local reference outlives the call.
template <class Convert>
wchar_t* convertImagingURI(const wchar_t* uri, Convert convert) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        // A null text ends quietly, before anything is parsed and before the imaging file system
        // is asked for.
        if (!uri)
            return nullptr;
        P<IURI> parsed = uriOf(uri);
        return toURIText(convert(*getGlobalInstance<IImaging>(), parsed.get()));
    });
}

} // namespace

extern "C" {

// Each call creates a file system through CFileSystem::create, while the two device exports below
// wrap what getGlobalInstance gives them. The handle takes a reference of its own, so the
// temporary may go at the end of the statement.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateWin32(void) {
    return guarded<KIVO_HANDLE>(nullptr, [] { return toHandle(win32::CFileSystem::create().get()); });
}

// With no instance to wrap, toHandle gives a null handle and no last error is set.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateImagingWin32(void) {
    return guarded<KIVO_HANDLE>(nullptr, [] { return toHandle(getGlobalInstance<IImaging>().get()); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateWmdWin32(void) {
    return guarded<KIVO_HANDLE>(nullptr, [] { return toHandle(getGlobalInstance<IWMDFileSystem>().get()); });
}

// Not guarded: the host's last error stays as it was.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemIsImagingWin32Available(void) {
    // With no guarded frame around it, the function needs its own catch to keep exceptions from
    // crossing into the host; a failing test counts as not available.
    try {
        return toBool(imaging::win32::CImaging::isAvailable());
    } catch (...) {
        return 0;
    }
}

// Where Portable Devices is missing the imaging file system is not even made.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(int flag) {
    return guarded<KIVO_BOOL>(0, [&] {
        if (!imaging::win32::CImaging::isAvailable())
            return 0;
        // Asking for the global instance is the step that both kinds of registration share; the
        // flag only adds the call below.
        P<IImaging> imaging = getGlobalInstance<IImaging>();
        if (!imaging)
            return 0;
        // A zero flag leaves the registration flag as it is and does not clear it, so a later call
        // with 0 does not undo an earlier call with 1.
        if (flag)
            imaging->setRegistrationFlag(true);
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(void) {
    // No separate registration call follows: the answer is 1 as soon as an instance is there, and
    // 0 when there is none or making it fails.
    return guarded<KIVO_BOOL>(0, [] { return getGlobalInstance<IWMDFileSystem>() ? 1 : 0; });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemImagingWin32convertToHumanReadableURI(const wchar_t* uri,
                                                                                 int keepUnconverted) {
    // Any non-zero keepUnconverted counts as true, so 2 and -1 act like 1.
    return convertImagingURI(uri, [&](IImaging& imaging, const IURI* parsed) {
        return imaging.convertToHumanReadableURI(parsed, keepUnconverted != 0);
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemImagingWin32convertToSystemURI(const wchar_t* uri, int keepUnconverted) {
    return convertImagingURI(uri, [&](IImaging& imaging, const IURI* parsed) {
        return imaging.convertToSystemURI(parsed, keepUnconverted != 0);
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateFileObject(KIVO_HANDLE fileSystem, const wchar_t* uri) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        // The URI is tested before the handle; either one failing gives null without a last error.
        if (!uri)
            return nullptr;
        P<IFileSystem> files = objectOf<IFileSystem>(fileSystem);
        // The parsed URI and the created object are temporaries that live to the end of this
        // statement, long enough for the call to read the one and for the new handle to take its
        // reference to the other.
        return toHandle(files->createFileObject(uriOf(uri).get()).get());
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateFolderContentsCursor(KIVO_HANDLE fileSystem,
                                                                         const wchar_t* folderUri) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!folderUri)
            return nullptr;
        P<IFileSystem> files = objectOf<IFileSystem>(fileSystem);
        // The null string stands for no pattern; this export has no pattern argument, unlike the
        // manager's cursor export.
        return toHandle(files->createFolderContentsCursor(uriOf(folderUri).get(), String(nullptr)).get());
    });
}

// The plain listing, virtual items left out: unlike the manager's export of
// that name, this one never asks for the shell's view.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateVirtualFolderContentsCursor(KIVO_HANDLE fileSystem,
                                                                                const wchar_t* folderUri) {
    // The called export brings its own frame, so a second one here would only clear the last error
    // twice.
    return KIVO_FileSystemCreateFolderContentsCursor(fileSystem, folderUri);
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateRootURIEnum(KIVO_HANDLE fileSystem) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        // A file system that returns no enumeration still gives a non-null handle, one that holds
        // nothing. Stepping it fails the handle check and returns null, so the host sees an empty
        // listing, while a null handle here means an invalid file system or an exception.
        return toHandleAllowingNone(objectOf<IFileSystem>(fileSystem)->createRootURIEnum().get());
    });
}

// The file-system handle is ignored, not even checked; only the enumeration decides the result.
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemRootURIGetNext(KIVO_HANDLE, KIVO_HANDLE uriEnumeration) {
    return nextURI(uriEnumeration);
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemGetNextRootUri(KIVO_HANDLE uriEnumeration) {
    return nextURI(uriEnumeration);
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemGetNextMountURI(KIVO_HANDLE uriEnumeration) {
    return nextURI(uriEnumeration);
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemGetNextTraceFromRootUri(KIVO_HANDLE uriEnumeration) {
    return nextURI(uriEnumeration);
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemGetNextVolumeID(KIVO_HANDLE volumeIdEnumeration) {
    // String takes a non-const IString pointer, hence the const_cast; the id is only read, to make
    // the host's text from it.
    return nextOf<IString>(volumeIdEnumeration,
                           [](const IString& id) { return toText(String(const_cast<IString*>(&id))); });
}

// The handle is only checked: the conversion needs no file system of its own.
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemWin32toFileURI(KIVO_HANDLE fileSystem, const wchar_t* uri) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        // The check is made directly because no interface is needed from the object: a handle to
        // an object of any kind passes. Failing it ends like InvalidHandle would, with null and no
        // last error.
        if (!uri || !isValidObjectHandle(fileSystem))
            return nullptr;
        P<IURI> fileURI = win32::CFileSystem::toFileURI(uriOf(uri).get());
        // The result is the ASCII form of the URI, while the other URI texts in these exports come
        // from toString.
        return fileURI ? toText(fileURI->toASCIIString()) : nullptr;
    });
}

// Not guarded: the host's last error stays as it was.
KIVO_API unsigned char KIVO_CALL KIVO_FileSystemIsFilesystemWin32(void*) {
    // The argument is not read, so the answer is the same for null and for any handle.
    return 1;
}

} // extern "C"
