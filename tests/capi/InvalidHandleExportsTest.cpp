// The invalid-handle rule across every family, as a host sees it through
// kivo.dll: each export that takes a handle, given null, a handle that holds
// no object, a string handle or a handle of another kind (a memory block),
// answers its failure value, leaves no last error and writes no log line.
// The table holds every handle-taking export of kivo.h but the three that
// are no guarded use of a handle: KIVO_IBase_Release, KIVO_getString and the
// handle check KIVO_ImageObject_IsValid itself.
#include "capi/ExportOutcome.h"
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

// The value text that nothingOutcome gives for an export without a return value. Such rows also
// name it as their failure, so the value part of the comparison matches by itself, and what they
// really test is the last error and the log.
const wchar_t* const kNothing = L"(nothing)";
// The file-object exports that give a URI or an icon URI answer this text for an invalid handle,
// where the exports for the name and for file types answer a null text.
const wchar_t* const kFileRoot = L"file:///";

// Called after the void export has run, so the last error it reads is the one that call left
// behind. It must stay the next statement: another export in between could replace that error.
ExportOutcome nothingOutcome() {
    return {kNothing, lastErrorText()};
}

// Turns a double answer into the text the table compares. std::to_wstring writes six decimals, so
// 0.0 becomes "0.000000" and -1.0 becomes "-1.000000". The rows build their failure text with the
// same function, because a plain L"0" would not match.
ExportOutcome doubleOutcome(double value) {
    // The export has already run to produce the argument, so this reads the last error of that
    // call, before anything else is done with the value.
    std::wstring error = lastErrorText();
    return {std::to_wstring(value), error};
}

// Callbacks that make KIVO_FileWatcherAddListener's other arguments valid, so that a refusal can
// come only from the handle. The test gives the valid watcher no URI to watch, so no event is
// expected here.
void KIVO_CALL ignoreEvent(const wchar_t*, int) {}
void KIVO_CALL ignoreRename(const wchar_t*, const wchar_t*) {}

// One export with every argument but the tested handle valid. A row whose
// export takes any object handle (it reads none) sees no foreign handle.
struct Row {
    // The export's name, followed by the argument's name where an export takes two handles, as in
    // "KIVO_IURI_CreateUri3 base". It is more than a label for messages: the prefix
    // "KIVO_MemoryBlock_" decides which foreign handle the row is given.
    const char* name;
    // Runs the export and reads its outcome at once. It is called once for each invalid handle, so
    // it must leave its valid partners usable for the next call and the next row.
    std::function<ExportOutcome(KIVO_HANDLE)> call;
    // The expected answer, written as the row's outcome function writes it. Where a row compares a
    // pointer with nullptr, "0" therefore means that the export gave a null pointer.
    std::wstring failure;
    // Rows that leave this out get false from aggregate initialization.
    // KIVO_FileSystemWin32toFileURI is the one row that sets it, because a memory block is an
    // acceptable handle there and would not make it fail.
    bool takesAnyObject;
};

// Gives the test a folder of its own and resets the library's global state afterwards. The handles
// in the test body are released first, then TearDown runs, and the folder member is destroyed
// last.
class InvalidHandleExports : public ::testing::Test {
protected:
    void TearDown() override {
        // Drops the global log manager together with the logs it still holds. When an ASSERT
        // leaves the test early, all.log is still registered, and its file must be closed before
        // the folder goes.
        KIVO_CleanupGlobalInstances();
        // The answer is ignored. The call stands here so that no last error is carried over into
        // the next test.
        KIVO_ImageObject_IsValid(nullptr);
    }

    ScratchFolder folder;
};

} // namespace

// The test registers a log that catches all levels, makes valid partners, and then calls each row
// with up to four invalid handles. After each call it compares the answer and the last error with
// the row, and looks for new bytes in the log file. These checks use EXPECT, so one wrong export
// does not hide the others, while the set-up uses ASSERT because the table means nothing without
// it.
TEST_F(InvalidHandleExports, AnswerTheirFailureValueWithoutALastErrorOrALogLine) {
    // Every line any component logs reaches this log.
    const std::wstring logPath = folder.file(L"all.log");
    // The export takes a URI, so the native path is converted first. The temporary text lives
    // until the end of the whole statement, which keeps its c_str() valid during the call. The
    // count of 0 asks for no backups.
    Handle log(KIVO_createTextFileLog(takeText(KIVO_NativePathToUri(logPath.c_str())).c_str(), nullptr, L".", 0, 1));
    ASSERT_NE(nullptr, log.get()) << LastError().message.str();
    // The empty component name registers the log for all components, so lines the library writes
    // under its own component arrive here as well as lines from a host.
    ASSERT_EQ(1, KIVO_ILOGMANAGER_addLog(L"", log.get()));
    // A new log starts at minimum level 1 and would drop a DEBUG line, which has level 0. At -100
    // such a line is written and the test can see it.
    ASSERT_EQ(1, KIVO_ILOG_setMinLogLevel(log.get(), -100));
    Handle manager(KIVO_ILOGMANAGER_getInstance());
    // The manager tests the level before its logs do, so lowering the log alone is not enough:
    // with the manager still at 1, a DEBUG line would be stopped before it reached the file and a
    // noisy export would pass unnoticed.
    ASSERT_EQ(1, KIVO_ILOG_setMinLogLevel(manager.get(), -100));

    // The valid partners of the exports that take two handles.
    Handle uri(KIVO_IURI_CreateUri2(L"x://h/a/b.txt"));
    // Not asserted directly: an invalid watcher gives no listener, so the assertion on the
    // listener below covers both.
    Handle watcher(KIVO_FileWatcherCreateWin32());
    // The valid partner for the row that tests the watcher argument of
    // KIVO_FileWatcherRemoveListener. It is declared after the watcher and so is released before
    // it.
    Handle listener(KIVO_FileWatcherAddListener(watcher.get(), ignoreEvent, ignoreRename));
    ASSERT_NE(nullptr, uri.get());
    // A null partner would make the two-handle rows pass for the wrong reason, since the export
    // would then fail because of the partner and not because of the tested handle.
    ASSERT_NE(nullptr, listener.get());
    // Null on a machine without a sound device. That is no failure of the test, so neither this
    // handle nor the format is asserted.
    Handle device(KIVO_MEDIA_System_GetAudioInSystemDefault());
    Handle format(device.get() ? KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(device.get(), 44100, 2, 2)
                               : nullptr);
    // The sound calls above may have failed without being checked. This call, whose answer is
    // ignored, keeps their last error from being taken for that of a later call.
    KIVO_ImageObject_IsValid(nullptr);

    // The added backslash makes the URI that of a folder. It also lets the file URI below be
    // formed by simply appending "a.txt"; without it the name would run into the folder's own
    // name.
    const std::wstring folderUri = takeText(KIVO_NativePathToUri((folder.path() + L"\\").c_str()));
    // This pointer and fileText point into the two strings above them, and the rows use them
    // later, so neither string may be changed or go out of scope before the loop ends.
    const wchar_t* const folderText = folderUri.c_str();
    const std::wstring fileUri = folderUri + L"a.txt";
    const wchar_t* const fileText = fileUri.c_str();
    // The target for KIVO_MemoryBlock_getData. The memory-block rows never receive a valid block,
    // so no data is expected in it.
    char bytes[16] = {};

    // An export with two handles has a row for each, with the other handle valid. Default values
    // differ from the failure: KIVO_ValueStoreLoadInt is given 7 and must answer 0, so an export
    // that hands back the caller's default is caught. Lambdas with [&] refer to the locals above,
    // so the table must not outlive this scope. The text after the lambda is the failure value,
    // which differs between families, so a new export needs its own and not one copied from its
    // neighbour.
    std::vector<Row> rows = {
        // Core and images
        {"KIVO_EnumHasMore", [](KIVO_HANDLE h) { return numberOutcome(KIVO_EnumHasMore(h)); }, L"0"},
        {"KIVO_ImageObject_GetWidth", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ImageObject_GetWidth(h)); }, L"0"},
        {"KIVO_ImageObject_GetHeight", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ImageObject_GetHeight(h)); },
         L"0"},
        {"KIVO_ImageObject_GetStride", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ImageObject_GetStride(h)); },
         L"0"},
        {"KIVO_ImageObject_GetBuffer",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_ImageObject_GetBuffer(h) != nullptr); }, L"0"},
        // Memory blocks: their foreign handle is a URI's (below).
        {"KIVO_MemoryBlock_getData",
         [&](KIVO_HANDLE h) { return numberOutcome(KIVO_MemoryBlock_getData(h, bytes)); }, L"0"},
        {"KIVO_MemoryBlock_getRawData",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_MemoryBlock_getRawData(h) != nullptr); }, L"0"},
        {"KIVO_MemoryBlock_getSize", [](KIVO_HANDLE h) { return numberOutcome(KIVO_MemoryBlock_getSize(h)); }, L"0"},
        // String comparers
        {"KIVO_StringComparer_Compare",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_StringComparer_Compare(h, L"a", L"b")); }, L"0"},
        // URIs
        {"KIVO_IURI_CreateUri3 base",
         [&](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_CreateUri3(h, uri.get())); }, kNoHandle},
        {"KIVO_IURI_CreateUri3 relative",
         [&](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_CreateUri3(uri.get(), h)); }, kNoHandle},
        {"KIVO_IURI_getScheme", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getScheme(h)); }, kNoHandle},
        {"KIVO_IURI_getPath", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getPath(h)); }, kNoHandle},
        {"KIVO_IURI_getEscapedPath", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getEscapedPath(h)); },
         kNoHandle},
        {"KIVO_IURI_getFilename", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getFilename(h)); }, kNoHandle},
        {"KIVO_IURI_getEscapedFilename",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getEscapedFilename(h)); }, kNoHandle},
        {"KIVO_IURI_getItemname", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getItemname(h)); }, kNoHandle},
        {"KIVO_IURI_getFileExtension", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getFileExtension(h)); },
         kNoHandle},
        {"KIVO_IURI_getEscapedFileExtension",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getEscapedFileExtension(h)); }, kNoHandle},
        {"KIVO_IURI_getFragment", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getFragment(h)); }, kNoHandle},
        {"KIVO_IURI_getEscapedFragment",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getEscapedFragment(h)); }, kNoHandle},
        {"KIVO_IURI_toString", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_toString(h)); }, kNoHandle},
        {"KIVO_IURI_getFolderURI", [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getFolderURI(h)); },
         kNoHandle},
        {"KIVO_IURI_getParentFolderURI",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_IURI_getParentFolderURI(h)); }, kNoHandle},
        {"KIVO_IURI_hasScheme", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_hasScheme(h)); }, L"0"},
        {"KIVO_IURI_hasScheme2", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_hasScheme2(h, L"x")); }, L"0"},
        {"KIVO_IURI_hasFilename", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_hasFilename(h)); }, L"0"},
        {"KIVO_IURI_hasItemname", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_hasItemname(h)); }, L"0"},
        {"KIVO_IURI_hasFileExtension", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_hasFileExtension(h)); },
         L"0"},
        {"KIVO_IURI_hasFileExtension2",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_hasFileExtension2(h, L".txt")); }, L"0"},
        {"KIVO_IURI_hasParentFolder", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_hasParentFolder(h)); },
         L"0"},
        {"KIVO_IURI_isEmpty", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_isEmpty(h)); }, L"0"},
        {"KIVO_IURI_isRelative", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_isRelative(h)); }, L"0"},
        {"KIVO_IURI_isHierarchical", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_isHierarchical(h)); },
         L"0"},
        {"KIVO_IURI_isFolder", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_isFolder(h)); }, L"0"},
        {"KIVO_IURI_isRoot", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_isRoot(h)); }, L"0"},
        {"KIVO_IURI_isRootFolder", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IURI_isRootFolder(h)); }, L"0"},
        {"KIVO_IURI_makeAbsolute uri",
         [&](KIVO_HANDLE h) { KIVO_IURI_makeAbsolute(h, uri.get()); return nothingOutcome(); }, kNothing},
        {"KIVO_IURI_makeAbsolute base",
         [&](KIVO_HANDLE h) { KIVO_IURI_makeAbsolute(uri.get(), h); return nothingOutcome(); }, kNothing},
        {"KIVO_IURI_makeRelative uri",
         [&](KIVO_HANDLE h) { KIVO_IURI_makeRelative(h, uri.get()); return nothingOutcome(); }, kNothing},
        {"KIVO_IURI_makeRelative base",
         [&](KIVO_HANDLE h) { KIVO_IURI_makeRelative(uri.get(), h); return nothingOutcome(); }, kNothing},
        // Logs
        {"KIVO_ILOGMANAGER_addLog", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOGMANAGER_addLog(L"c", h)); },
         L"0"},
        {"KIVO_ILOGMANAGER_removeLog",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOGMANAGER_removeLog(L"c", h)); }, L"0"},
        {"KIVO_ILOG_getMinLogLevel", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOG_getMinLogLevel(h)); }, L"0"},
        {"KIVO_ILOG_setMinLogLevel", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOG_setMinLogLevel(h, 2)); },
         L"0"},
        {"KIVO_ILOG_log",
         [](KIVO_HANDLE h) {
             // Both halves of the time all ones mean the present time. The level, 3, is an
             // error's, so a call that wrongly reached a log would leave a visible line.
             return numberOutcome(KIVO_ILOG_log(h, 3, L"c", L"t", 0xFFFFFFFFu, 0xFFFFFFFFu));
         },
         L"0"},
        {"KIVO_ILOG_logDebug", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOG_logDebug(h, L"c", L"t")); }, L"0"},
        {"KIVO_ILOG_logInfo", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOG_logInfo(h, L"c", L"t")); }, L"0"},
        {"KIVO_ILOG_logWarning", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOG_logWarning(h, L"c", L"t")); },
         L"0"},
        {"KIVO_ILOG_logError", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOG_logError(h, L"c", L"t")); }, L"0"},
        {"KIVO_ILOG_logException",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_ILOG_logException(h, L"c", L"t")); }, L"0"},
        // Mail
        {"KIVO_IMAIL_clear", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_clear(h)); }, L"0"},
        {"KIVO_IMAIL_setSubject", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_setSubject(h, L"s")); }, L"0"},
        {"KIVO_IMAIL_setNote", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_setNote(h, L"n")); }, L"0"},
        {"KIVO_IMAIL_addAttachmentFile",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_addAttachmentFile(h, L"C:\\a.txt")); }, L"0"},
        {"KIVO_IMAIL_addAttachmentFileUri",
         [&](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_addAttachmentFileUri(h, fileText)); }, L"0"},
        {"KIVO_IMAIL_addTORecipient",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_addTORecipient(h, L"a@b.example")); }, L"0"},
        {"KIVO_IMAIL_addCCRecipient",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_addCCRecipient(h, L"a@b.example")); }, L"0"},
        {"KIVO_IMAIL_addBCCRecipient",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_addBCCRecipient(h, L"a@b.example")); }, L"0"},
        {"KIVO_IMAIL_send", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IMAIL_send(h)); }, L"0"},
        // Help
        {"KIVO_IHELP_ShowTopic", [](KIVO_HANDLE h) { return numberOutcome(KIVO_IHELP_ShowTopic(h, L"t")); }, L"0"},
        // File types
        {"KIVO_FileTypeGetDisplayName", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileTypeGetDisplayName(h)); },
         kNullText},
        {"KIVO_FileTypeGetIconURI", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileTypeGetIconURI(h)); }, kNullText},
        {"KIVO_FileTypeGetAssociatedApplicationName",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileTypeGetAssociatedApplicationName(h)); }, kNullText},
        {"KIVO_FileTypeGetAssociatedApplicationURI",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileTypeGetAssociatedApplicationURI(h)); }, kNullText},
        // File systems
        {"KIVO_FileSystemManagerRemoveVolumeListener",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileSystemManagerRemoveVolumeListener(h)); }, L"0"},
        {"KIVO_FileSystemCreateFileObject",
         [&](KIVO_HANDLE h) { return handleOutcome(KIVO_FileSystemCreateFileObject(h, fileText)); }, kNoHandle},
        {"KIVO_FileSystemCreateFolderContentsCursor",
         [&](KIVO_HANDLE h) { return handleOutcome(KIVO_FileSystemCreateFolderContentsCursor(h, folderText)); },
         kNoHandle},
        {"KIVO_FileSystemCreateVirtualFolderContentsCursor",
         [&](KIVO_HANDLE h) {
             // The folder URI is a valid one, which leaves the tested handle as the only reason to
             // fail.
             return handleOutcome(KIVO_FileSystemCreateVirtualFolderContentsCursor(h, folderText));
         },
         kNoHandle},
        {"KIVO_FileSystemCreateRootURIEnum",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_FileSystemCreateRootURIEnum(h)); }, kNoHandle},
        // Its first handle is not read.
        {"KIVO_FileSystemRootURIGetNext",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemRootURIGetNext(nullptr, h)); }, kNullText},
        {"KIVO_FileSystemGetNextRootUri", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemGetNextRootUri(h)); },
         kNullText},
        {"KIVO_FileSystemGetNextMountURI",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemGetNextMountURI(h)); }, kNullText},
        {"KIVO_FileSystemGetNextTraceFromRootUri",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemGetNextTraceFromRootUri(h)); }, kNullText},
        {"KIVO_FileSystemGetNextVolumeID",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemGetNextVolumeID(h)); }, kNullText},
        {"KIVO_FileSystemWin32toFileURI",
         [&](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemWin32toFileURI(h, fileText)); }, kNullText, true},
        // Settings
        {"KIVO_OpenSubValueStore",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_OpenSubValueStore(h, L"sub", 3)); }, kNoHandle},
        {"KIVO_ValueStoreLoadBool",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_ValueStoreLoadBool(h, L"n", 1)); }, L"0"},
        {"KIVO_ValueStoreLoadInt", [](KIVO_HANDLE h) { return numberOutcome(KIVO_ValueStoreLoadInt(h, L"n", 7)); },
         L"0"},
        {"KIVO_ValueStoreLoadDouble",
         [](KIVO_HANDLE h) { return doubleOutcome(KIVO_ValueStoreLoadDouble(h, L"n", 2.5)); }, std::to_wstring(0.0)},
        {"KIVO_ValueStoreLoadString",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_ValueStoreLoadString(h, L"n", L"d")); }, kNullText},
        {"KIVO_ValueStoreStoreBool",
         [](KIVO_HANDLE h) { KIVO_ValueStoreStoreBool(h, L"n", 1); return nothingOutcome(); }, kNothing},
        {"KIVO_ValueStoreStoreInt",
         [](KIVO_HANDLE h) { KIVO_ValueStoreStoreInt(h, L"n", 7); return nothingOutcome(); }, kNothing},
        {"KIVO_ValueStoreStoreDouble",
         [](KIVO_HANDLE h) { KIVO_ValueStoreStoreDouble(h, L"n", 2.5); return nothingOutcome(); }, kNothing},
        {"KIVO_ValueStoreStoreString",
         [](KIVO_HANDLE h) { KIVO_ValueStoreStoreString(h, L"n", L"v"); return nothingOutcome(); }, kNothing},
        // File objects and cursors
        {"KIVO_FileObjectGetType", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectGetType(h)); }, L"-1"},
        {"KIVO_FileObjectIsFile", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectIsFile(h)); }, L"0"},
        {"KIVO_FileObjectIsFolder", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectIsFolder(h)); }, L"0"},
        {"KIVO_FileObjectMightContainFolders",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectMightContainFolders(h)); }, L"0"},
        {"KIVO_FileObjectMightContainNonVirtualItems",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectMightContainNonVirtualItems(h)); }, L"0"},
        {"KIVO_FileObjectGetName", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileObjectGetName(h)); }, kNullText},
        {"KIVO_FileObjectGetURI", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileObjectGetURI(h)); }, kFileRoot},
        {"KIVO_FileObjectGetIconURI", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileObjectGetIconURI(h, 0)); },
         kFileRoot},
        {"KIVO_FileObjectGetModifiedTimeMicros",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectGetModifiedTimeMicros(h)); }, L"-1"},
        {"KIVO_FileObjectCursorNext", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectCursorNext(h)); },
         L"0"},
        {"KIVO_FileObjectCursorGetAttributes",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectCursorGetAttributes(h)); }, L"-1"},
        {"KIVO_FileObjectCursorCreateSubFolderCursor",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_FileObjectCursorCreateSubFolderCursor(h)); }, kNoHandle},
        // Volumes: an empty text, all bits set and an empty enumeration.
        {"KIVO_FileSystemVolumeGetId", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemVolumeGetId(h)); },
         L""},
        {"KIVO_FileSystemVolumeGetLabel",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemVolumeGetLabel(h)); }, L""},
        {"KIVO_FileSystemVolumeGetDeviceName",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemVolumeGetDeviceName(h)); }, L""},
        {"KIVO_FileSystemVolumeGetFreeSpace",
         [](KIVO_HANDLE h) {
             // The failure is a value with all bits set. Cast to a signed 64-bit number it becomes
             // -1 and matches L"-1"; left unsigned it would be 18446744073709551615.
             return numberOutcome(static_cast<long long>(KIVO_FileSystemVolumeGetFreeSpace(h)));
         },
         L"-1"},
        {"KIVO_FileSystemVolumeGetMountURIEnum",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_FileSystemVolumeGetMountURIEnum(h)); }, kHoldsNothing},
        {"KIVO_FileSystemVolumeGetPhysicalSerialNumber",
         [&](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemVolumeGetPhysicalSerialNumber(h, fileText)); },
         kNullText},
        // File watchers
        {"KIVO_FileWatcherAddUri",
         [&](KIVO_HANDLE h) { return numberOutcome(KIVO_FileWatcherAddUri(h, folderText, 0)); }, L"0"},
        {"KIVO_FileWatcherAddListener",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_FileWatcherAddListener(h, ignoreEvent, ignoreRename)); },
         kNoHandle},
        {"KIVO_FileWatcherRemoveListener watcher",
         [&](KIVO_HANDLE h) { return numberOutcome(KIVO_FileWatcherRemoveListener(h, listener.get())); }, L"0"},
        {"KIVO_FileWatcherRemoveListener listener",
         [&](KIVO_HANDLE h) { return numberOutcome(KIVO_FileWatcherRemoveListener(watcher.get(), h)); }, L"0"},
        {"KIVO_FileWatcherClear", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileWatcherClear(h)); }, L"0"},
        // Audio
        {"KIVO_MEDIA_AudioInDevice_GetName",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_MEDIA_AudioInDevice_GetName(h)); }, kNoHandle},
        {"KIVO_MEDIA_AudioInDevice_GetMediaAPI",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_MEDIA_AudioInDevice_GetMediaAPI(h)); }, L"-1"},
        {"KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat",
         [](KIVO_HANDLE h) {
             return handleOutcome(KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(h, 44100, 2, 2));
         },
         kNoHandle},
        {"KIVO_MEDIA_AudioInDevice_Open device",
         [&](KIVO_HANDLE h) { KIVO_MEDIA_AudioInDevice_Open(h, format.get()); return nothingOutcome(); }, kNothing},
        {"KIVO_MEDIA_AudioInDevice_Close",
         [](KIVO_HANDLE h) { KIVO_MEDIA_AudioInDevice_Close(h); return nothingOutcome(); }, kNothing},
        {"KIVO_MEDIA_AudioInDevice_IsOpened",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_MEDIA_AudioInDevice_IsOpened(h)); }, L"0"},
        {"KIVO_MEDIA_AudioInDevice_GetState",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_MEDIA_AudioInDevice_GetState(h)); }, L"-1"},
        {"KIVO_MEDIA_AudioInDevice_StartRecording",
         [](KIVO_HANDLE h) { KIVO_MEDIA_AudioInDevice_StartRecording(h); return nothingOutcome(); }, kNothing},
        {"KIVO_MEDIA_AudioInDevice_StopRecording",
         [](KIVO_HANDLE h) { KIVO_MEDIA_AudioInDevice_StopRecording(h); return nothingOutcome(); }, kNothing},
        {"KIVO_MEDIA_AudioInDevice_GetVolume",
         [](KIVO_HANDLE h) { return doubleOutcome(KIVO_MEDIA_AudioInDevice_GetVolume(h)); }, std::to_wstring(-1.0)},
        {"KIVO_MEDIA_AudioInDevice_SetVolume",
         [](KIVO_HANDLE h) { KIVO_MEDIA_AudioInDevice_SetVolume(h, 0.5); return nothingOutcome(); }, kNothing},
        {"KIVO_MEDIA_AudioFormat_GetSampleRate",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_MEDIA_AudioFormat_GetSampleRate(h)); }, L"-1"},
        {"KIVO_MEDIA_AudioFormat_GetBits",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_MEDIA_AudioFormat_GetBits(h)); }, L"-1"},
        {"KIVO_MEDIA_AudioFormat_GetChannels",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_MEDIA_AudioFormat_GetChannels(h)); }, L"-1"},
    };
    // The format of a device that is there; without a sound device no device handle is valid.
    if (device.get()) {
        // Added only with a real device: with a null one the export would already fail on its
        // first handle, and the row would say nothing about the format. The lambda refers to the
        // device in the enclosing scope, so it stays valid after this block ends.
        rows.push_back({"KIVO_MEDIA_AudioInDevice_Open format", [&](KIVO_HANDLE h) {
                            KIVO_MEDIA_AudioInDevice_Open(device.get(), h);
                            return nothingOutcome();
                        },
                        kNothing});
    }

    // The foreign object for all rows outside the memory-block family. Its two bytes give a known
    // size to check at the end.
    Handle block(KIVO_MemoryBlock_create1("ab", 2));
    // "b.txt" has no folder part, so its folder URI is a handle that holds no object. The inner
    // handle is a temporary that is released at the end of this statement, after the export has
    // used it.
    Handle noObject(KIVO_IURI_getFolderURI(Handle(KIVO_IURI_CreateUri2(L"b.txt")).get()));
    Handle text(KIVO_IURI_getScheme(uri.get()));
    ASSERT_NE(nullptr, block.get());
    // Confirms that the library itself sees no object in this handle; otherwise the "no object"
    // case would just be a second foreign object.
    ASSERT_EQ(0, KIVO_ImageObject_IsValid(noObject.get()));
    ASSERT_NE(nullptr, text.get());
    // The count of checked bytes starts at 0, so the log must still be empty here. A line written
    // during the set-up, for instance by a sound call, would otherwise be blamed on the first row.
    ASSERT_TRUE(ScratchFolder::read(logPath).empty());

    // The number of log bytes already checked. If one call wrote 40 bytes, the next check starts
    // at byte 40, so a stray line is reported once, for the call that wrote it. This relies on the
    // file only growing while the loop runs.
    size_t seen = 0;
    for (const Row& row : rows) {
        // True when the prefix stands at position 0, as in "KIVO_MemoryBlock_getSize". For these
        // rows the memory block would be a valid handle, so they get the URI as their foreign one.
        const bool readsBlocks = std::string(row.name).find("KIVO_MemoryBlock_") == 0;
        // Built anew for each row, because the last entry depends on the row's family.
        struct Invalid {
            const char* kind;
            // Borrowed from the Handle objects above, which release it; nothing in the loop may do
            // so.
            KIVO_HANDLE handle;
        } invalids[] = {
            {"null", nullptr},
            {"no object", noObject.get()},
            {"string", text.get()},
            {"foreign", readsBlocks ? uri.get() : block.get()},
        };
        for (const Invalid& invalid : invalids) {
            // A block is a proper argument for a row that takes any object, so that one call is
            // left out. The row is still tried with null, with the handle that holds no object and
            // with the string.
            if (row.takesAnyObject && invalid.handle == block.get())
                continue;
            // One comparison covers both the answer and the last error, where the empty text
            // stands for no error. The extra parentheses are needed because the macro would
            // otherwise split its arguments at the comma inside the braces.
            EXPECT_EQ((ExportOutcome{row.failure, L""}), row.call(invalid.handle)) << row.name << ", " << invalid.kind;
            // Read again after each call and not once at the end, so that a line can be traced to
            // the export and the kind of handle that caused it.
            std::vector<uint8_t> logged = ScratchFolder::read(logPath);
            EXPECT_EQ("", std::string(logged.begin() + seen, logged.end())) << row.name << ", " << invalid.kind;
            // Moves on even when the check above failed, so the same line does not fail all the
            // calls that follow.
            seen = logged.size();
        }
    }

    // The partners and the foreign object are unchanged.
    EXPECT_EQ(L"x://h/a/b.txt", Handle(KIVO_IURI_toString(uri.get())).text());
    // Still the two bytes of "ab", after the block has been handed to exports of the other
    // families.
    EXPECT_EQ(2, KIVO_MemoryBlock_getSize(block.get()));
    // The row for KIVO_ILOG_setMinLogLevel asks for level 2, so -100 shows that none of its calls
    // reached this log.
    EXPECT_EQ(-100, KIVO_ILOG_getMinLogLevel(log.get()));
    // Uses the empty component name the log was registered with; the rows above use "c". Removing
    // a log that is not registered also answers 1, so this is a step of the clean-up more than a
    // check of the registration.
    EXPECT_EQ(1, KIVO_ILOGMANAGER_removeLog(L"", log.get()));
}
