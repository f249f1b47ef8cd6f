// System exports: the system hub's file, folder, temporary-file and machine
// services for the host. URI arguments are URI texts; URI results are the
// texts of the URIs the hub answers.
#include "kivo/kivo.h"

#include "capi/CCopyFileProgressListenerCallback.h"
#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/ISystem.h"
#include "kivo/win32/OsUtilities.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// Offers file, folder, temporary-file and machine services as flat C calls. A typical call checks
// its texts for null, parses them into URIs, asks the global ISystem and turns the answer into a
// text, a flag or a number. A missing required text is no failure: the call just returns its null
// or 0 without reaching the hub. Exceptions are stopped by guarded, which answers with the
// fallback given to it. Nothing is kept here between calls.
P<ISystem> hub() {
    return getGlobalInstance<ISystem>();
}

// Callers test for null beforehand, because a null text would be parsed as an empty URI instead of
// being refused.
P<CURI> parse(const wchar_t* text) {
    return CURI::create(textOf(text));
}

// The URI's text for the host; null for no URI.
wchar_t* toUriText(const P<IURI>& uri) {
    // Having no URI is a valid answer of the hub, so it must be caught before toString is called
    // on it.
    return uri ? toText(uri->toString()) : nullptr;
}

// A null or empty text is handed on as the null string.
String nullWhenEmpty(const wchar_t* text) {
    // The null test has to come first, as the second one reads the first character. Null and L""
    // both give the null string, while L"ab" is passed on as it is.
    return text && *text ? textOf(text) : String(nullptr);
}

// Without a callback there is no listener, and the hub is handed null. Otherwise the plain
// function pointer is wrapped in an object that the hub can call.
P<ICopyFileProgressListener> listenerOf(KIVO_COPY_PROGRESS_CALLBACK callback) {
    if (!callback)
        return nullptr;
    return CCopyFileProgressListenerCallback::create(callback);
}

} // namespace

extern "C" {

// With a null source or target nothing is copied and nothing is reported, and as the call returns
// void, the host has to check its own texts.
KIVO_API void KIVO_CALL KIVO_ISYSTEM_CopyFile(const wchar_t* sourceUri, const wchar_t* targetUri, int overwrite,
                                              KIVO_COPY_PROGRESS_CALLBACK progress) {
    guarded([&] {
        if (!sourceUri || !targetUri)
            return;
        // Held in a local so that the listener outlives the copy, since the hub gets only a raw
        // pointer.
        P<ICopyFileProgressListener> listener = listenerOf(progress);
        // Both parsed URIs are temporaries that live until this statement ends, which covers the
        // whole copy.
        hub()->CopyFile(parse(sourceUri).get(), parse(targetUri).get(), overwrite != 0, listener.get());
    });
}

// Any nonzero failIfExists counts as true. A null folder text does nothing.
KIVO_API void KIVO_CALL KIVO_ISYSTEM_CreateFolder(const wchar_t* folderUri, int failIfExists) {
    guarded([&] {
        if (folderUri)
            hub()->CreateFolder(parse(folderUri).get(), failIfExists != 0);
    });
}

// The host may leave out either text, and an empty one counts as left out.
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_CreateTempFile(const wchar_t* prefix, const wchar_t* suffix) {
    return guarded<wchar_t*>(nullptr, [&] {
        return toUriText(hub()->CreateTempFile(nullWhenEmpty(prefix), nullWhenEmpty(suffix)));
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_CreateTempFolder(const wchar_t* prefix, const wchar_t* suffix) {
    return guarded<wchar_t*>(nullptr, [&] {
        return toUriText(hub()->CreateTempFolder(nullWhenEmpty(prefix), nullWhenEmpty(suffix)));
    });
}

// The host passes no list; which files are meant is known to the hub alone.
KIVO_API void KIVO_CALL KIVO_ISYSTEM_DeleteAllCreatedTempFiles(void) {
    guarded([&] { hub()->DeleteAllCreatedTempFiles(); });
}

// A 0 can mean a null text, a no from the hub or an exception; only the last error can single out
// the exception.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_DeleteFile(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] { return uri ? toBool(hub()->DeleteFile(parse(uri).get())) : 0; });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_DeleteFileToRecycleBin(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] { return uri ? toBool(hub()->DeleteFileToRecycleBin(parse(uri).get())) : 0; });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_DeleteNonEmptyFolder(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] { return uri ? toBool(hub()->DeleteNonEmptyFolder(parse(uri).get())) : 0; });
}

// A 0 is no proof that the file is missing, as a failed check gives the same answer.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_FileExists(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] { return uri ? toBool(hub()->FileExists(parse(uri).get())) : 0; });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_FolderExists(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] { return uri ? toBool(hub()->FolderExists(parse(uri).get())) : 0; });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_FixInvalidCharsInFilename(const wchar_t* name, const wchar_t* replacement) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        // Only null is refused; an empty replacement goes through to the hub.
        if (!name || !replacement)
            return nullptr;
        return toText(hub()->FixInvalidCharsInFilename(textOf(name), textOf(replacement)));
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_FixInvalidCharsInPath(const wchar_t* path, const wchar_t* replacement,
                                                                int allowDriveColon) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        if (!path || !replacement)
            return nullptr;
        return toText(hub()->FixInvalidCharsInPath(textOf(path), textOf(replacement), allowDriveColon != 0));
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_GetOSDescription(void) {
    return guarded<wchar_t*>(nullptr, [&] { return toText(hub()->GetOSDescription().getDescription()); });
}

// A 0 is the failure value, so a host should not use it as a count.
KIVO_API int KIVO_CALL KIVO_ISYSTEM_GetProcessorCount(void) {
    return guarded<int>(0, [&] { return static_cast<int>(hub()->GetProcessorCount()); });
}

KIVO_API void KIVO_CALL KIVO_ISYSTEM_MoveFileWithProgress(const wchar_t* sourceUri, const wchar_t* targetUri,
                                                          int overwrite, KIVO_COPY_PROGRESS_CALLBACK progress) {
    guarded([&] {
        // Checked before the listener is made, as in KIVO_ISYSTEM_CopyFile, so a call with a
        // missing text never reaches the callback.
        if (!sourceUri || !targetUri)
            return;
        P<ICopyFileProgressListener> listener = listenerOf(progress);
        hub()->MoveFileWithProgress(parse(sourceUri).get(), parse(targetUri).get(), overwrite != 0, listener.get());
    });
}

// No frame of its own: the one it calls clears and sets the last error.
KIVO_API void KIVO_CALL KIVO_ISYSTEM_MoveFile(const wchar_t* sourceUri, const wchar_t* targetUri, int overwrite) {
    KIVO_ISYSTEM_MoveFileWithProgress(sourceUri, targetUri, overwrite, nullptr);
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_SetThreadExecutionState(int flags) {
    return guarded<KIVO_BOOL>(0, [&] { return toBool(hub()->SetThreadExecutionState(flags)); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(const wchar_t* uri,
                                                                                  const wchar_t* sourceFolderUri,
                                                                                  const wchar_t* destinationFolderUri) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        // All three texts are needed; if one is null, the answer is null without an error.
        if (!uri || !sourceFolderUri || !destinationFolderUri)
            return nullptr;
        return toUriText(hub()->convertUriFromSourceToDestinationFolder(
            parse(uri).get(), parse(sourceFolderUri).get(), parse(destinationFolderUri).get()));
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_createFolderWithUniqueName(const wchar_t* folderUri, const wchar_t* prefix,
                                                                     const wchar_t* suffix) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        // Unlike in the temporary-file calls, a null prefix or suffix ends the call here, and an
        // empty one is passed on as empty.
        if (!folderUri || !prefix || !suffix)
            return nullptr;
        return toUriText(hub()->createFolderWithUniqueName(parse(folderUri).get(), textOf(prefix), textOf(suffix)));
    });
}

// An empty file, a null text and a failure all give 0.
KIVO_API KIVO_UINT64 KIVO_CALL KIVO_ISYSTEM_getFileSize(const wchar_t* uri) {
    return guarded<KIVO_UINT64>(0, [&]() -> KIVO_UINT64 {
        if (!uri)
            return 0;
        P<CURI> parsed = CURI::create(String(uri));
        return hub()->getFileSize(parsed.get());
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_getMainExecutableFile(void) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        P<IURI> executable = hub()->getMainExecutableFile();
        // Uses toASCIIString where the other URI results use toString, so toUriText cannot serve
        // here.
        return executable ? toText(executable->toASCIIString()) : nullptr;
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_getOSFolder(void) {
    return guarded<wchar_t*>(nullptr, [&] { return toUriText(hub()->getOSFolder()); });
}

// The kind is passed on unchecked; the hub decides what it selects, and a kind without a folder
// URI gives null.
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_getUserFilesFolder(int kind) {
    return guarded<wchar_t*>(nullptr, [&] { return toUriText(hub()->getUserFilesFolder(kind)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_isWinXP(void) {
    // Windows XP carries the version number 5.1. This asks the win32 helper directly and not the
    // hub.
    return guarded<KIVO_BOOL>(0, [&] { return toBool(win32::isWindowsVersion(5, 1)); });
}

} // extern "C"
