/*
 * kivo.dll: the exported functions.
 *
 * Every function is stdcall with an undecorated name. Texts are NUL-terminated
 * UTF-16 (wchar_t). Objects are reached through opaque handles, each released
 * with KIVO_IBase_Release; every returned text is released with
 * KIVO_freeWideString. A function that fails returns 0, NULL or false and
 * leaves the message and type of the failure as the calling thread's last
 * error (KIVO_GetLastErrorMessage, KIVO_GetLastErrorType).
 *
 * The library's periodic work (its work loop: timers, posted actions, device
 * and change notifications) runs on the thread that first uses a service that
 * needs the system hub, through a hidden window of that thread. It runs only
 * while that thread pumps window messages, so call the library first from the
 * host's user-interface thread, or another thread that runs a message loop.
 */
#ifndef KIVO_KIVO_H
#define KIVO_KIVO_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  define KIVO_CALL __stdcall
#  ifdef KIVO_BUILDING_DLL
#    define KIVO_API __declspec(dllexport)
#  else
#    define KIVO_API __declspec(dllimport)
#  endif
#else
#  define KIVO_CALL
#  define KIVO_API
#endif

/* An opaque handle to a counted object or a text held by the library. */
typedef struct KIVO_Handle_* KIVO_HANDLE;
/* Boolean results are the 32-bit values 1 and 0. */
typedef int KIVO_BOOL;
/* Sizes are unsigned, times signed 64-bit integers. */
typedef long long KIVO_INT64;
typedef unsigned long long KIVO_UINT64;

/* ---- Core ---------------------------------------------------------------- */
/* Not guarded (they leave the last error alone): Release, getString,
   freeWideString, GetLastError*, CleanupGlobalInstances. */

/* Destroys the handle and releases its object; NULL is ignored. */
KIVO_API void KIVO_CALL KIVO_IBase_Release(KIVO_HANDLE handle);
/* The string handle's text until it is released; NULL for NULL or an object handle. */
KIVO_API const wchar_t* KIVO_CALL KIVO_getString(KIVO_HANDLE stringHandle);
/* Frees a text that an export returned; NULL is ignored. */
KIVO_API void KIVO_CALL KIVO_freeWideString(wchar_t* text);
/* New text: the message of this thread's last failure; NULL when it has none. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetLastErrorMessage(void);
/* New text: the type title of this thread's last failure; NULL when it has none. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetLastErrorType(void);
/* 1 when the enumeration has another element; 0 when not, on failure or for an invalid handle. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_EnumHasMore(KIVO_HANDLE enumeration);
/* Destroys every global service, the last created first; cannot fail. */
KIVO_API void KIVO_CALL KIVO_CleanupGlobalInstances(void);
/* 1 when the object handle is not NULL and holds an object, else 0; clears the last error. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ImageObject_IsValid(KIVO_HANDLE object);

/* ---- Image objects ------------------------------------------------------- */
/* Images are 32-bit pixels (bytes blue, green, red, alpha), rows top-down; release with KIVO_IBase_Release. */

/* New image handle of the icon the URI names, at the icon's own size (width and height pick among its sizes);
   NULL when there is no such icon (no last error) or painting fails (last error set). */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_ImageObject_LoadIcon(const wchar_t* iconURI, int width, int height);
/* Width in pixels; 0 for an invalid or foreign handle. */
KIVO_API int KIVO_CALL KIVO_ImageObject_GetWidth(KIVO_HANDLE image);
/* Height in pixels; 0 for an invalid or foreign handle. */
KIVO_API int KIVO_CALL KIVO_ImageObject_GetHeight(KIVO_HANDLE image);
/* Bytes from one row to the next (negative for bottom-up images); 0 for an invalid or foreign handle. */
KIVO_API int KIVO_CALL KIVO_ImageObject_GetStride(KIVO_HANDLE image);
/* The pixel bytes, valid as long as the handle; NULL for an invalid or foreign handle. */
KIVO_API void* KIVO_CALL KIVO_ImageObject_GetBuffer(KIVO_HANDLE image);

/* ---- Memory blocks ------------------------------------------------------- */

/* New block handle holding a copy of size bytes of data (unwritten bytes when data is NULL); NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MemoryBlock_create1(const void* data, int size);
/* New handle of an empty block; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MemoryBlock_create(void);
/* 1 after copying the block's bytes to destination (room for getSize bytes); 0 on failure or for an invalid handle. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_MemoryBlock_getData(KIVO_HANDLE block, void* destination);
/* The block's own bytes, valid while the handle is held; NULL on failure or for an invalid handle. */
KIVO_API void* KIVO_CALL KIVO_MemoryBlock_getRawData(KIVO_HANDLE block);
/* The block's size in bytes; 0 on failure or for an invalid handle. */
KIVO_API int KIVO_CALL KIVO_MemoryBlock_getSize(KIVO_HANDLE block);

/* ---- Allocation tracker ---------------------------------------------------- */

/* Told the byte count of each large block (an image's pixels) that the library
   allocates or releases, with the host's user value; never two at a time. */
typedef void (KIVO_CALL *KIVO_ALLOCATION_CALLBACK)(int bytes, unsigned int userValue);

/* Replaces the host's callbacks (a NULL callback removes them); 1, or 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_AllocationTracker_Init(KIVO_ALLOCATION_CALLBACK allocationCallback,
                                                         KIVO_ALLOCATION_CALLBACK releaseCallback,
                                                         unsigned int userValue);

/* ---- String comparers ------------------------------------------------------ */
/* Kinds: 0 plain order, 1 plain ignoring case, 2 natural order (file9 before
   file10), 3 natural ignoring case. Release the comparer with KIVO_IBase_Release. */

/* New comparer handle; NULL for any other kind (no last error) or on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_StringComparer_CreateComparer(int kind);
/* Negative, 0 or positive as first orders before, with or after second; 0 on failure, an invalid handle or a NULL text. */
KIVO_API int KIVO_CALL KIVO_StringComparer_Compare(KIVO_HANDLE comparer, const wchar_t* first,
                                                   const wchar_t* second);

/* ---- Paths --------------------------------------------------------------- */
/* Each text result is new and freed with KIVO_freeWideString. A copy of the
   input or an empty text is no failure by itself: the last error tells. */

/* New text: the file extension with its "." (copy of uri without one); NULL for NULL; copy of uri on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetFileExtension(const wchar_t* uri);
/* New text: the file name (copy of uri without one); NULL for NULL; copy of uri on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetFilename(const wchar_t* uri);
/* New text: the native path of the parent folder (copy of uri without one); NULL for NULL; copy of uri on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetParentFolder(const wchar_t* uri);
/* New text: the parent folder's URI (copy of uri without one); NULL for NULL; copy of uri on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetParentFolderUri(const wchar_t* uri);
/* New text: the scheme, empty for a relative URI or NULL; empty text on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetScheme(const wchar_t* uri);
/* 1 when the URI has a file extension; 0 when not, for NULL or on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_HasFileExtension(const wchar_t* uri);
/* 1 when the URI has a file name; 0 when not, for NULL or on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_HasFilename(const wchar_t* uri);
/* 1 when the URI has a parent folder; 0 when not, for NULL or on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_HasParentFolder(const wchar_t* uri);
/* 1 when child is parent or lies inside the folder URI parent; 0 when not or on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IPATHES_IsChildOf(const wchar_t* child, const wchar_t* parent);
/* New text: the URI of a native path; NULL for NULL or an empty path and on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_NativePathToUri(const wchar_t* path);
/* New text: the native path of a "file" or relative URI, empty for others; NULL for NULL and on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_UriToNativePath(const wchar_t* uri);

/* ---- URIs ---------------------------------------------------------------- */
/* Every text result is a new string handle (read with KIVO_getString, released
   with KIVO_IBase_Release); an absent part gives a handle with an empty text.
   Invalid handles and the NULL texts named below fail without a last error. */

/* New handle of an empty URI; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_CreateUri(void);
/* New handle of the parsed text; NULL on failure (a port that is no number from 0 to 65535). */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_CreateUri2(const wchar_t* text);
/* New handle of a copy of relative resolved against base; both stay unchanged; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_CreateUri3(KIVO_HANDLE base, KIVO_HANDLE relative);
/* New handle composed from unescaped parts; scheme and path must not be NULL, a NULL
   for another part leaves it out; NULL on failure (a port that is no number from 0 to 65535). */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_CreateUri4(const wchar_t* scheme, const wchar_t* path,
                                                    const wchar_t* host, const wchar_t* port,
                                                    const wchar_t* userInfo, const wchar_t* query,
                                                    const wchar_t* fragment);
/* String handles of the URI's parts; NULL on failure or for an invalid handle. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getScheme(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getPath(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getEscapedPath(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getFilename(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getEscapedFilename(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getItemname(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getFileExtension(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getEscapedFileExtension(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getFragment(KIVO_HANDLE uri);
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getEscapedFragment(KIVO_HANDLE uri);
/* String handle of the URI text; NULL on failure or for an invalid handle. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_toString(KIVO_HANDLE uri);
/* New handle of the URI itself when it is a folder, else of its parent folder; the
   handle holds no object (KIVO_ImageObject_IsValid 0) when there is neither; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getFolderURI(KIVO_HANDLE uri);
/* New handle of the parent folder's URI, holding no object when there is none; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getParentFolderURI(KIVO_HANDLE uri);
/* Tests of the URI: 1 or 0; 0 on failure, for an invalid handle and for a NULL text. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasScheme(KIVO_HANDLE uri);
/* Compared without regard to case. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasScheme2(KIVO_HANDLE uri, const wchar_t* scheme);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasFilename(KIVO_HANDLE uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasItemname(KIVO_HANDLE uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasFileExtension(KIVO_HANDLE uri);
/* The extension with its dot (".xml"), without regard to case. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasFileExtension2(KIVO_HANDLE uri, const wchar_t* extension);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasParentFolder(KIVO_HANDLE uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isEmpty(KIVO_HANDLE uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isRelative(KIVO_HANDLE uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isHierarchical(KIVO_HANDLE uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isFolder(KIVO_HANDLE uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isRoot(KIVO_HANDLE uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isRootFolder(KIVO_HANDLE uri);
/* Resolves the URI against base, in place; base stays unchanged. */
KIVO_API void KIVO_CALL KIVO_IURI_makeAbsolute(KIVO_HANDLE uri, KIVO_HANDLE base);
/* Rewrites the URI relative to base, in place, when it can be. */
KIVO_API void KIVO_CALL KIVO_IURI_makeRelative(KIVO_HANDLE uri, KIVO_HANDLE base);

/* ---- Logs ---------------------------------------------------------------- */
/* Log levels: 0 DEBUG, 1 INFO, 2 WARNING, 3 ERROR; any other number is taken as
   it is. A log writes the lines at or above its minimum level (INFO at first).
   A log handle is the manager's or a text-file log's; NULL or any other handle
   gives 0 with an empty last error and reaches no log. A NULL text counts as
   empty. Failures of every guarded export reach the manager as ERROR lines of
   the component "kivo_shared". */

/* New handle of the global log manager, which passes each line it accepts to the logs
   registered for the line's component and then to those for all components. Not
   guarded: the last error stays as it is. NULL when no handle can be made. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_ILOGMANAGER_getInstance(void);
/* Registers the log with the manager for the component (case-sensitive), or for all
   components when it is empty or NULL; a log added twice gets each line twice. 1, or 0
   on failure (the manager's own handle is refused). */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addLog(const wchar_t* component, KIVO_HANDLE log);
/* Removes one registration of the log for the component; none is no failure. 1, or 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_removeLog(const wchar_t* component, KIVO_HANDLE log);
/* The log's minimum level; 0 on failure too, which the last error tells from DEBUG.
   The manager's own level applies before its logs apply theirs. */
KIVO_API int KIVO_CALL KIVO_ILOG_getMinLogLevel(KIVO_HANDLE log);
/* 1 after setting the log's minimum level, or 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_setMinLogLevel(KIVO_HANDLE log, int level);
/* Writes a line of the level at a time in milliseconds since 1900-01-01 UTC, given as
   its low and high 32 bits; both 0xFFFFFFFF (-1) mean now. 1, or 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_log(KIVO_HANDLE log, int level, const wchar_t* component,
                                           const wchar_t* text, unsigned int timeLow, unsigned int timeHigh);
/* A line of the named level, now; 1, or 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logDebug(KIVO_HANDLE log, const wchar_t* component, const wchar_t* text);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logInfo(KIVO_HANDLE log, const wchar_t* component, const wchar_t* text);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logWarning(KIVO_HANDLE log, const wchar_t* component, const wchar_t* text);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logError(KIVO_HANDLE log, const wchar_t* component, const wchar_t* text);
/* The message as an ERROR line, now; 1, or 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOG_logException(KIVO_HANDLE log, const wchar_t* component,
                                                    const wchar_t* message);
/* New handle of a log writing UTF-8 lines "hh:mm:ss [LEVEL] component: text" and "\r\n" to
   the file of a URI (such as file:///C:/logs/app.log, not a native path). First the
   previous file and its backups move one place: with backupSuffix "." and backupCount 3,
   app.log.1 to app.log.2, app.log.0 to app.log.1, app.log to app.log.0 (none for a
   count of 0 or less); then the file starts empty and stays open, readable by others,
   until the log's last reference goes. Only the backups that exist are moved, however
   large the count. A flush of exactly 1 flushes every line. The unused text is ignored.
   NULL on failure (no stream for the URI, a file that cannot be made, a backup that
   cannot be copied); a file that cannot be opened, because another program holds it,
   leaves the previous file and every backup as they were. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_createTextFileLog(const wchar_t* logFileUri, const wchar_t* unused,
                                                      const wchar_t* backupSuffix, int backupCount, int flush);

/* ---- Diagnostic information ----------------------------------------------- */
/* Each writes a block of INFO lines (WARNING for what is missing) through the global
   log manager under the component (NULL counts as empty), so the manager's minimum level
   and its logs apply. 1 when the block is written; 0 on failure, with the lines logged
   before the failure kept. */

/* The main executable, displays, system, processor and process-list blocks in this
   order; a failing block ends the call. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addAllInfos(const wchar_t* component);
/* Name, size, position, colour depth and dpi of each display attached to the desktop. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addDisplayInfo(const wchar_t* component);
/* URI, product name and version, working folder and file version of the main executable. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addMainExecutableInfos(const wchar_t* component);
/* Product name and version, URI, working folder and file version of a module file given
   by its native path; a relative path names a file beside the main executable. A missing
   file gives one WARNING line naming its path and still 1; an empty path fails. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addModuleInfo(const wchar_t* component, const wchar_t* nativePath);
/* The same for a module given by a URI text. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addModuleInfoUri(const wchar_t* component, const wchar_t* moduleUri);
/* The running processes as a tree, "pid name" a line, two spaces more per level. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addProcessList(const wchar_t* component);
/* Brand, vendor, stepping, family, model and logical processor count of the processor. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addProcessorInfo(const wchar_t* component);
/* The operating system and the physical and virtual memory in whole megabytes. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ILOGMANAGER_addSystemInfo(const wchar_t* component);

/* ---- Debugger output ------------------------------------------------------- */

/* 1 after writing the text to the debugger output; 0 for NULL (nothing written, no last error). */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_DEBUG_OutputDebugString(const wchar_t* text);
/* The same, followed by a line feed "\n". */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_DEBUG_WriteLine(const wchar_t* text);

/* ---- Crash reports --------------------------------------------------------- */

struct _EXCEPTION_POINTERS;
/* An unhandled-exception filter, as SetUnhandledExceptionFilter takes and returns it. */
typedef long (KIVO_CALL *KIVO_CRASH_FILTER)(struct _EXCEPTION_POINTERS* exceptionPointers);

/* Installs the library's unhandled-exception filter for the whole process. A structured
   exception that no handler takes (an access violation, a division by zero ...) then writes a
   text report, headed "header1 header2", of the exception, the processor context, the loaded
   modules and the raw stack to the debugger output and to the file reportPath, and the
   system's own handling follows. A later call replaces the path and headers. Returns the filter
   installed before (NULL when there was none); NULL for a NULL reportPath (nothing installed)
   and on failure. */
KIVO_API KIVO_CRASH_FILTER KIVO_CALL KIVO_initializeCrashhandler(const wchar_t* reportPath, const wchar_t* header1,
                                                                 const wchar_t* header2);

/* ---- System ---------------------------------------------------------------- */
/* Files and folders are named by URI text: file:///C:/data/a.txt for a file on disk,
   file:///C:/data/ for a folder; URIs of other schemes go to the file systems that
   serve them. Returned URIs are texts to free with KIVO_freeWideString. A NULL text
   where one is required returns the failure result at once with an empty last error. */

/* Progress of a copy or move: bytes done and bytes in total. For a copy, return nonzero
   to go on, 0 to stop (the copy then ends without an error and leaves no target). A move
   reads the answer only where it copies; see KIVO_ISYSTEM_MoveFileWithProgress. Called on
   the thread that called the export, from inside the copy or move; it gets no context
   value. */
typedef unsigned char (KIVO_CALL *KIVO_COPY_PROGRESS_CALLBACK)(KIVO_UINT64 bytesDone, KIVO_UINT64 bytesTotal);

/* Copies a file; with overwrite 1 an existing target is replaced. progress may be NULL.
   A failure shows only in the last error. */
KIVO_API void KIVO_CALL KIVO_ISYSTEM_CopyFile(const wchar_t* sourceUri, const wchar_t* targetUri, int overwrite,
                                              KIVO_COPY_PROGRESS_CALLBACK progress);
/* Moves a file, as KIVO_ISYSTEM_MoveFileWithProgress without progress. */
KIVO_API void KIVO_CALL KIVO_ISYSTEM_MoveFile(const wchar_t* sourceUri, const wchar_t* targetUri, int overwrite);
/* Moves a file; with overwrite 1 an existing target is replaced. Between two "file" URIs
   the move is one step that cannot be stopped: progress (may be NULL) is called twice,
   with (0, size) before the move and (size, size) after it succeeded, and its answers
   are ignored. Where either URI has another scheme the file is copied, with progress
   reporting the copy and 0 stopping it as for KIVO_ISYSTEM_CopyFile, and the source
   then goes to the recycle bin once the target exists; a stopped copy leaves the source
   where it was. A failure shows only in the last error. */
KIVO_API void KIVO_CALL KIVO_ISYSTEM_MoveFileWithProgress(const wchar_t* sourceUri, const wchar_t* targetUri,
                                                          int overwrite, KIVO_COPY_PROGRESS_CALLBACK progress);
/* Creates the folder and its parents; an existing folder is a failure only with failIfExists 1. */
KIVO_API void KIVO_CALL KIVO_ISYSTEM_CreateFolder(const wchar_t* folderUri, int failIfExists);
/* A new empty file (or folder) of a unique name "prefix" + 8 hex digits + "suffix" in the
   temporary folder; NULL or empty texts are left out. The files are remembered for
   KIVO_ISYSTEM_DeleteAllCreatedTempFiles, the folders are not. A prefix or suffix that
   holds "\" or "/" or a character Windows refuses in a name (< > : " | ? * and control
   characters), or is "..", gives NULL with an invalid-argument error naming it and
   creates nothing; so does one of KIVO_ISYSTEM_createFolderWithUniqueName. */
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_CreateTempFile(const wchar_t* prefix, const wchar_t* suffix);
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_CreateTempFolder(const wchar_t* prefix, const wchar_t* suffix);
KIVO_API void KIVO_CALL KIVO_ISYSTEM_DeleteAllCreatedTempFiles(void);
/* A new folder of a unique name in the folder (created when missing); all three texts required. */
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_createFolderWithUniqueName(const wchar_t* folderUri, const wchar_t* prefix,
                                                                     const wchar_t* suffix);
/* 1 or 0. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_DeleteFile(const wchar_t* uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_DeleteFileToRecycleBin(const wchar_t* uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_DeleteNonEmptyFolder(const wchar_t* uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_FileExists(const wchar_t* uri);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_FolderExists(const wchar_t* uri);
/* The size of a file in bytes; 0 on failure (a missing file sets the last error). */
KIVO_API KIVO_UINT64 KIVO_CALL KIVO_ISYSTEM_getFileSize(const wchar_t* uri);
/* Every character Windows refuses in a name replaced by replacement (an empty one
   removes it), then spaces cut at both ends. The path form keeps "/" and, with
   allowDriveColon 1, the colon of a drive. */
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_FixInvalidCharsInFilename(const wchar_t* name, const wchar_t* replacement);
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_FixInvalidCharsInPath(const wchar_t* path, const wchar_t* replacement,
                                                                int allowDriveColon);
/* The URI's place below the source folder, taken over below the destination folder;
   NULL when it lies outside the source folder (also through ".." segments, plain or
   escaped as %2E%2E) or the result would not lie inside the destination folder. */
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(const wchar_t* uri,
                                                                                  const wchar_t* sourceFolderUri,
                                                                                  const wchar_t* destinationFolderUri);
/* The program's executable, every character above U+007F escaped as %XX of its UTF-8 bytes. */
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_getMainExecutableFile(void);
/* The Windows folder. */
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_getOSFolder(void);
/* A folder of the user: 0 documents, 1 music, 2 videos, 3 pictures, 4 documents, 5 startup
   programs, 6 shared pictures, 7 shared videos, 8 shared music, 9 the profile, 10 network
   links, 11 the computer; other kinds and missing folders fall back to the documents.
   NULL when there is none. */
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_getUserFilesFolder(int kind);
/* Such as "Microsoft Windows 10 Professional (build 19045), 64-bit". */
KIVO_API wchar_t* KIVO_CALL KIVO_ISYSTEM_GetOSDescription(void);
KIVO_API int KIVO_CALL KIVO_ISYSTEM_GetProcessorCount(void);
/* 1 on Windows XP and Windows Server 2003, else 0. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_isWinXP(void);
/* Keeps the system (8) or the display (4) from sleeping, with 2 until the next call;
   1 when the system reported a previous state. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEM_SetThreadExecutionState(int flags);

/* ---- System information ---------------------------------------------------- */

/* 1 when the first monitor has at least the given size at the current DPI (the sizes are
   for 96 DPI and scale with it); a size below 1 is no requirement. Shows no message. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEMINFORMATION_CheckAvailableDisplaySize(int minimumWidth, int minimumHeight);
/* The DPI of the monitor of that index (the system DPI, the same for every monitor);
   0 with a last error for an index that names no monitor. */
KIVO_API int KIVO_CALL KIVO_ISYSTEMINFORMATION_GetMontiorDPI(int monitorIndex);

/* ---- Mail ------------------------------------------------------------------ */
/* A mail is collected here and handed to the user's mail program (Simple MAPI,
   with the program's compose dialog); nothing is sent without the user. A NULL
   text counts as an empty one. Functions taking a mail handle return 1, or 0 on
   failure; an invalid handle gives 0 with an empty last error. */

/* New handle of an empty mail; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_CreateMail(void);
/* Empties subject, note, recipients and attachments. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_clear(KIVO_HANDLE mail);
/* Only the first 255 characters are kept. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_setSubject(KIVO_HANDLE mail, const wchar_t* subject);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_setNote(KIVO_HANDLE mail, const wchar_t* note);
/* Attaches a file by native path, or by URI (a URI that is no "file" URI attaches an
   empty path); the file is not checked. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addAttachmentFile(KIVO_HANDLE mail, const wchar_t* nativePath);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addAttachmentFileUri(KIVO_HANDLE mail, const wchar_t* uri);
/* A recipient's address or a name the mail program resolves, passed on unchecked. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addTORecipient(KIVO_HANDLE mail, const wchar_t* recipient);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addCCRecipient(KIVO_HANDLE mail, const wchar_t* recipient);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addBCCRecipient(KIVO_HANDLE mail, const wchar_t* recipient);
/* Opens the mail program's compose dialog with the mail and returns when it closes:
   1 when the program accepted the mail; 0 when the user cancelled, the program refused
   it or there is no Simple MAPI (all with an empty last error), and on failure. The
   mail keeps its contents. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_send(KIVO_HANDLE mail);
/* 1 when a program is registered for "mailto" links, else 0. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IsMailerAvailable(void);

/* ---- Time -------------------------------------------------------------------- */
/* The clock counts from 1900-01-01 00:00 UTC. Subtract the matching getTime1970 value for
   Unix time. */

KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTimeMicros(void);
KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTimeMillis(void);
/* The local zone's standard offset, local minus UTC. */
KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTimeZoneDeltaMicros(void);
/* 2208988800000000, 2208988800000 and 2208988800: 1970-01-01 on the library's scale. */
KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTime1970Micros(void);
KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTime1970Millis(void);
KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTime1970Seconds(void);

/* ---- Help -------------------------------------------------------------------- */
/* A help object for a compiled help file (".chm", any case), released with KIVO_IBase_Release;
   NULL for another kind of file with no last error, NULL with a last error for a bad URI.
   The file need not exist. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IHELPMANAGER_CreateHelp(const wchar_t* helpFileUri);
/* Opens a topic in the HTML Help viewer: "ch1/setup#step2" shows the page ch1_setup.htm at
   its anchor step2; a NULL topic opens the file at its default page. 1, also when the file,
   the page or the viewer is missing; 0 for a handle that holds no help object. */
KIVO_API int KIVO_CALL KIVO_IHELP_ShowTopic(KIVO_HANDLE help, const wchar_t* topic);

/* ---- File types -------------------------------------------------------------- */
/* The shell's type of an extension or a file: its friendly name, icon and associated
   application. Answers are kept for the process's life (until KIVO_CleanupGlobalInstances),
   so later changes to the system's associations are not seen. Functions taking a type
   handle return NULL with an empty last error for a handle that holds no file type. */

/* New type handle for an extension given with its dot (".txt", any case); NULL when the
   shell knows no name or icon for it, and for a NULL text. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileTypeGetFileTypeFromExtension(const wchar_t* extension);
/* New type handle for a URI: programs (".exe"), shortcuts (".lnk") and folders have a type
   of their own, other files that of their extension; NULL when there is none, and for a
   NULL text. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileTypeGetFileTypeFromURI(const wchar_t* uri);
/* New text: the type's friendly name ("Text Document"). */
KIVO_API wchar_t* KIVO_CALL KIVO_FileTypeGetDisplayName(KIVO_HANDLE fileType);
/* New text: the icon's URI ("winsysicon:3", or "winresicon:" with the icon's module and
   number); NULL when the type has no icon. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileTypeGetIconURI(KIVO_HANDLE fileType);
/* New text: the associated application's friendly name; empty when there is none. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileTypeGetAssociatedApplicationName(KIVO_HANDLE fileType);
/* New text: the "file" URI of the associated program; NULL when there is none. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileTypeGetAssociatedApplicationURI(KIVO_HANDLE fileType);

/* ---- File systems ------------------------------------------------------------ */
/* Files, folders and volumes by URI ("file" and "shellid" URIs, "wpd" and "wmd" ones
   once the device file systems have joined) through the global file-system manager
   or a file-system handle. A NULL text or a handle that holds no object of the kind
   needed gives the failure result and leaves the last error clear; texts are tested
   before handles. File objects, cursors, volumes and enumerations are handles
   released with KIVO_IBase_Release. */

/* Called with the root URI of a volume that arrived or went away, valid during the
   call; no context value. Calls come on the thread that delivers the file system's
   event: for disks, the thread that added the first volume listener, for imaging
   devices the thread that first made the imaging file system, while it pumps window
   messages. */
typedef void (KIVO_CALL *KIVO_VOLUME_CALLBACK)(const wchar_t* volumeRootUri);

/* New volume-listener handle; either callback may be NULL. Remove it with
   KIVO_FileSystemManagerRemoveVolumeListener; releasing it with KIVO_IBase_Release
   withdraws it too. NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerAddVolumeListener(KIVO_VOLUME_CALLBACK added,
                                                                       KIVO_VOLUME_CALLBACK removed);
/* 1 after withdrawing and destroying the listener handle, which must not be used
   again; 0 for NULL or another kind of handle, which stays as it was. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemManagerRemoveVolumeListener(KIVO_HANDLE listener);
/* New cursor handle over the folder's items whose names match pattern (NULL or ""
   matches all); NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerCreateFolderContentsCursor(const wchar_t* folderUri,
                                                                                const wchar_t* pattern);
/* New cursor handle over the folder's items, virtual ones (shell items) included. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerCreateVirtualFolderContentsCursor(const wchar_t* folderUri);
/* 1 when a file exists at the URI; 0 for a folder URI (ending in "/"), a folder,
   nothing there, or on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemManagerFileExists(const wchar_t* uri);
/* 1 when a folder exists at the folder URI (it must end in "/"), else 0. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemManagerFolderExists(const wchar_t* uri);
/* Free bytes for the caller in the folder, or in the folder of a file URI; all bits
   set on failure. */
KIVO_API KIVO_UINT64 KIVO_CALL KIVO_FileSystemManagerGetAvailableSpaceInFolder(const wchar_t* uri);
/* New file-object handle of the item; NULL on failure (a missing item among them). */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetFileObject(const wchar_t* uri);
/* New enumeration handle of every file system's root URIs ("shellid:/" first). */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetRootURIEnum(void);
/* New volume handle of a volume id ("osfs:..."); NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetVolume(const wchar_t* volumeId);
/* New volume handle of the volume holding the item of the URI; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetVolumeFromURI(const wchar_t* uri);
/* New enumeration handle of the ids of the volumes present whose URIs have the scheme
   (exactly: "file" lists the disks); NULL or "" lists every volume. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerGetVolumeIDEnum(const wchar_t* scheme);
/* 1 when the text is a volume id of a registered file system, else 0. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemManagerIsVolumeID(const wchar_t* text);
/* New enumeration handle of the folder URIs from a root down to the item, root first;
   it holds nothing when the item's file system has no such trace. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemManagerTraceFromRootEnum(const wchar_t* uri);

/* New file-system handle: a Windows file system of the host's own, not the manager's. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateWin32(void);
/* New handle of the global imaging-device ("wpd") file system, which joins the manager
   when first made; NULL where the Portable Devices manager cannot be created. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateImagingWin32(void);
/* New handle of the global media-player ("wmd") file system, which joins the manager
   when first made; NULL where the Media Device Manager cannot be created. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateWmdWin32(void);
/* 1 when the Windows Portable Devices manager can be created. The first answer is kept
   for the process, unless the calling thread had not initialised COM. Not guarded: the
   last error is left alone. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemIsImagingWin32Available(void);
/* 1 once the imaging file system is in the manager; a nonzero flag also sets its
   registration flag. 0, creating nothing, where Portable Devices is unavailable. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(int flag);
/* 1 once the media-player file system is in the manager; 0 on failure, such as a
   missing Media Device Manager (the last error names it). */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(void);
/* New text: a "wpd" URI with device object ids in place of display names (or the
   reverse); a URI that is not converted comes back unchanged when keepUnconverted is
   nonzero, else NULL without a last error. An empty URI has no human-readable form. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemImagingWin32convertToHumanReadableURI(const wchar_t* uri,
                                                                                 int keepUnconverted);
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemImagingWin32convertToSystemURI(const wchar_t* uri,
                                                                          int keepUnconverted);
/* New file-object handle of the item, through the file system of the handle. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateFileObject(KIVO_HANDLE fileSystem, const wchar_t* uri);
/* New cursor handle over all the folder's items, through the file system of the handle. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateFolderContentsCursor(KIVO_HANDLE fileSystem,
                                                                         const wchar_t* folderUri);
/* The same as KIVO_FileSystemCreateFolderContentsCursor: no virtual items. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateVirtualFolderContentsCursor(KIVO_HANDLE fileSystem,
                                                                                const wchar_t* folderUri);
/* New enumeration handle of the root URIs of the file system of the handle. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemCreateRootURIEnum(KIVO_HANDLE fileSystem);
/* New text: the next URI of a URI enumeration, which moves on by one; NULL past the
   end (last error "end of enumeration already reached") or for an element that is no
   URI. The three GetNext functions are one; RootURIGetNext ignores its first argument. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemRootURIGetNext(KIVO_HANDLE unused, KIVO_HANDLE uriEnumeration);
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemGetNextRootUri(KIVO_HANDLE uriEnumeration);
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemGetNextMountURI(KIVO_HANDLE uriEnumeration);
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemGetNextTraceFromRootUri(KIVO_HANDLE uriEnumeration);
/* New text: the next id of a volume-id enumeration; NULL as above. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemGetNextVolumeID(KIVO_HANDLE volumeIdEnumeration);
/* New text: the "file" URI of a "file" or "shellid" URI in ASCII form (characters
   above 0x7F as escapes of their UTF-8 bytes); NULL for other schemes. Any valid
   object handle will do as the first argument. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemWin32toFileURI(KIVO_HANDLE fileSystem, const wchar_t* uri);
/* Always true (a one-byte boolean); not guarded. */
KIVO_API unsigned char KIVO_CALL KIVO_FileSystemIsFilesystemWin32(void* unused);

/* ---- Settings ---------------------------------------------------------------- */
/* Value stores: named values and named sub-stores, opened by URI ("file" URIs of
   ".xml" files, "registry:" URIs). Mode: 1 read, 2 write, 3 both. An XML file store
   writes its file on every change. A save writes the whole file anew beside it and
   only then puts it in the file's place, so a failed save leaves the file as it was;
   the file's other names (hard links) keep what they held. Where the file cannot be
   replaced (its folder refuses new files, its rights refuse its removal, or a handle
   that neither reads nor writes it holds it longer than a moment), it is written in
   place. A file that another handle reads or writes refuses the save.
   Threads may share a store handle and the handles of its sub-stores. A store handle
   that holds no store, or a NULL name, gives 0, NULL or nothing and leaves the last
   error clear. */

/* New store handle; NULL on failure, and NULL with no last error when no kind of store
   serves the URI. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_OpenValueStore(const wchar_t* uri, unsigned int mode);
/* New handle, which holds nothing when the sub-store is missing and mode lacks write
   access (with it the sub-store is created); NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_OpenSubValueStore(KIVO_HANDLE store, const wchar_t* name, unsigned int mode);
/* New handle of an empty XML store in memory only, mode 3; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_OpenEmptyXmlValueStore(void);
/* The value, or defaultValue when it is missing or on failure (an XML text that is no
   number, say); 0 for an invalid handle. LoadBool answers 1 or 0. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ValueStoreLoadBool(KIVO_HANDLE store, const wchar_t* name, KIVO_BOOL defaultValue);
KIVO_API int KIVO_CALL KIVO_ValueStoreLoadInt(KIVO_HANDLE store, const wchar_t* name, int defaultValue);
KIVO_API double KIVO_CALL KIVO_ValueStoreLoadDouble(KIVO_HANDLE store, const wchar_t* name, double defaultValue);
/* New text: the value, or a copy of defaultValue (an empty text for NULL) when it is
   missing; a copy of defaultValue on failure; NULL for an invalid handle. */
KIVO_API wchar_t* KIVO_CALL KIVO_ValueStoreLoadString(KIVO_HANDLE store, const wchar_t* name,
                                                      const wchar_t* defaultValue);
/* Store the value under the name, replacing one of that name, and save the store; a
   failure is left as the last error only. A NULL text stores an empty one. */
KIVO_API void KIVO_CALL KIVO_ValueStoreStoreBool(KIVO_HANDLE store, const wchar_t* name, KIVO_BOOL value);
KIVO_API void KIVO_CALL KIVO_ValueStoreStoreInt(KIVO_HANDLE store, const wchar_t* name, int value);
KIVO_API void KIVO_CALL KIVO_ValueStoreStoreDouble(KIVO_HANDLE store, const wchar_t* name, double value);
KIVO_API void KIVO_CALL KIVO_ValueStoreStoreString(KIVO_HANDLE store, const wchar_t* name, const wchar_t* value);

/* ---- File objects, cursors and volumes ---------------------------------------- */
/* File-object handles and cursor handles come from the file-system functions; a cursor
   handle is also the file object of the item it stands on, so every KIVO_FileObject
   function takes either. Times are microseconds since 1900-01-01 00:00 UTC, sizes and
   free space byte counts. A NULL or invalid handle, or one of another kind, gives the
   failure value with an empty last error; a failure inside gives it with the last error
   set. */

/* 0 file, 1 folder; -1 on failure. */
KIVO_API int KIVO_CALL KIVO_FileObjectGetType(KIVO_HANDLE object);
/* 1 or 0; 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectIsFile(KIVO_HANDLE object);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectIsFolder(KIVO_HANDLE object);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectMightContainFolders(KIVO_HANDLE object);
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectMightContainNonVirtualItems(KIVO_HANDLE object);
/* New text: the item's display name; NULL on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileObjectGetName(KIVO_HANDLE object);
/* New text: the item's URI, a folder's ending with "/"; "file:///" on failure, never NULL. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileObjectGetURI(KIVO_HANDLE object);
/* New text: the URI of the item's icon, of its open state for iconChoice 1; "file:///" on
   failure and when there is no icon, never NULL. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileObjectGetIconURI(KIVO_HANDLE object, int iconChoice);
/* The item's last-write time; -1 on failure. */
KIVO_API KIVO_INT64 KIVO_CALL KIVO_FileObjectGetModifiedTimeMicros(KIVO_HANDLE object);

/* A new cursor stands before its first item: call Next before the first read. 1 when the
   cursor moved to an item, 0 at the end and on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectCursorNext(KIVO_HANDLE cursor);
/* The current item's attribute bits: 1 hidden, 2 read-only; -1 on failure. */
KIVO_API int KIVO_CALL KIVO_FileObjectCursorGetAttributes(KIVO_HANDLE cursor);
/* New cursor handle over the current item, which must be a folder; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileObjectCursorCreateSubFolderCursor(KIVO_HANDLE cursor);

/* New text: the volume's id ("osfs:..." for a disk), label or device name; an empty
   text for an invalid handle, NULL on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemVolumeGetId(KIVO_HANDLE volume);
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemVolumeGetLabel(KIVO_HANDLE volume);
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemVolumeGetDeviceName(KIVO_HANDLE volume);
/* Free bytes on the volume in total; all bits set on failure and for an invalid handle. */
KIVO_API KIVO_UINT64 KIVO_CALL KIVO_FileSystemVolumeGetFreeSpace(KIVO_HANDLE volume);
/* New enumeration handle of the folder URIs where the volume is mounted; for an invalid
   handle one that holds nothing (KIVO_EnumHasMore gives 0); NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemVolumeGetMountURIEnum(KIVO_HANDLE volume);
/* New text: the serial number of the disk holding the drive of uri; NULL for a NULL uri,
   an invalid handle and on failure. */
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemVolumeGetPhysicalSerialNumber(KIVO_HANDLE volume, const wchar_t* uri);

/* ---- File watchers ------------------------------------------------------------ */
/* A watcher tells its listeners of items created (kind 1), deleted (2), changed in
   their attributes (3) and renamed (4) below the folders added to it, by "file" or
   "shellid" URI text ending in "/". It rests on the shell's change notifications,
   which arrive at a hidden window of the watcher on the thread that added its first
   folder: that thread must pump window messages. Watcher and listener handles are
   released with KIVO_IBase_Release; releasing the last watcher handle clears the
   watcher. An invalid handle or a NULL text gives 0 and leaves the last error clear. */

/* Called with the item's URI text (a folder's ends with "/") and the kind; a rename
   comes as kind 4 with the old name's URI, followed by the rename callback. */
typedef void (KIVO_CALL *KIVO_FILE_EVENT_CALLBACK)(const wchar_t* itemUri, int kind);
/* Called with the old and the new URI text of a renamed item. */
typedef void (KIVO_CALL *KIVO_FILE_RENAMED_CALLBACK)(const wchar_t* oldUri, const wchar_t* newUri);

/* Callbacks come on the watcher's worker thread, one call at a time, the listener
   added last first; their texts are valid during the call only. A callback must not
   call KIVO_FileWatcherClear for its own watcher nor release its last watcher handle
   (both wait for that thread), nor call KIVO_FileWatcherAddUri for its own watcher
   while another thread clears it. */

/* New watcher handle watching nothing; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileWatcherCreateWin32(void);
/* New watcher handle already watching the folder, and below it when the low byte of
   recursive is nonzero; NULL on failure (a "file" path the shell cannot parse among
   them). */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileWatcherCreateWithUriWin32(const wchar_t* uri, int recursive);
/* 1 after adding the folder; also 1 for a URI that is ignored (empty, relative, not
   ending in "/", another scheme). A folder added twice reports each event twice.
   0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileWatcherAddUri(KIVO_HANDLE watcher, const wchar_t* uri, int recursive);
/* New listener handle of the two callbacks; NULL with no last error when either is
   NULL, NULL on failure. Releasing the handle stops its callbacks too. Once the removal
   or the release has returned, its callbacks are not called again: on another thread
   both wait for a call under way, which must not wait for that thread; inside the
   listener's own call they return at once. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileWatcherAddListener(KIVO_HANDLE watcher, KIVO_FILE_EVENT_CALLBACK event,
                                                           KIVO_FILE_RENAMED_CALLBACK renamed);
/* 1, whether or not the listener was the watcher's; the listener handle stays to be
   released. 0 for a handle that holds no file-watcher listener and on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileWatcherRemoveListener(KIVO_HANDLE watcher, KIVO_HANDLE listener);
/* 1 after the watcher stops watching every folder; its listeners stay, and a later
   KIVO_FileWatcherAddUri watches again. 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileWatcherClear(KIVO_HANDLE watcher);

/* ---- Audio ------------------------------------------------------------------- */
/* The audio input devices of PortAudio's MME, DirectSound and WASAPI interfaces. Device
   and format handles are new each time and released with KIVO_IBase_Release; two handles
   of one device share its object. A NULL or wrong handle gives the failure value with no
   last error; a void function then does nothing. Recorded buffers and levels reach only
   listeners registered inside the library. */

/* The number of input devices (0 without a sound device); -1 on failure. */
KIVO_API int KIVO_CALL KIVO_MEDIA_System_GetAudioInDeviceCount(void);
/* New device handle of the input device at index; NULL outside 0 to count - 1 and on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MEDIA_System_GetAudioIn(int index);
/* New device handle of the system's default input device; NULL when there is none and on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MEDIA_System_GetAudioInSystemDefault(void);
/* New string handle of the device's name; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MEDIA_AudioInDevice_GetName(KIVO_HANDLE device);
/* The host interface: 0 MME, 1 DirectSound, 2 WASAPI; -1 on failure. */
KIVO_API int KIVO_CALL KIVO_MEDIA_AudioInDevice_GetMediaAPI(KIVO_HANDLE device);
/* New format handle of the supported format closest to the wish (bytesPerSample is 1 to 4,
   not bits); NULL when the device supports none and on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(KIVO_HANDLE device, int sampleRate,
                                                                                 int bytesPerSample, int channels);
/* Opens and starts the device's stream in the format; nothing while it is open. */
KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_Open(KIVO_HANDLE device, KIVO_HANDLE format);
/* Stops recording and closes the stream. */
KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_Close(KIVO_HANDLE device);
/* 1 while the device's stream is active, else 0; 0 on failure. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_MEDIA_AudioInDevice_IsOpened(KIVO_HANDLE device);
/* 1 recording, 0 not; -1 on failure. */
KIVO_API int KIVO_CALL KIVO_MEDIA_AudioInDevice_GetState(KIVO_HANDLE device);
KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_StartRecording(KIVO_HANDLE device);
KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_StopRecording(KIVO_HANDLE device);
/* The gain factor applied while recording (1.0 at first); -1.0 on failure. */
KIVO_API double KIVO_CALL KIVO_MEDIA_AudioInDevice_GetVolume(KIVO_HANDLE device);
/* Stored unchanged; samples saturate at the limits of their width. */
KIVO_API void KIVO_CALL KIVO_MEDIA_AudioInDevice_SetVolume(KIVO_HANDLE device, double volume);
/* The format's sample rate in Hz, bits per sample and channel count; -1 on failure. */
KIVO_API int KIVO_CALL KIVO_MEDIA_AudioFormat_GetSampleRate(KIVO_HANDLE format);
KIVO_API int KIVO_CALL KIVO_MEDIA_AudioFormat_GetBits(KIVO_HANDLE format);
KIVO_API int KIVO_CALL KIVO_MEDIA_AudioFormat_GetChannels(KIVO_HANDLE format);

#ifdef __cplusplus
}
#endif

#endif /* KIVO_KIVO_H */
