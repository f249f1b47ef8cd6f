// The operating-system services of the system hub, which is also the
// library's work loop: a worker manager ticked by a window timer on the
// hidden window of the thread that owns it, with message loops, posted
// actions, idle callbacks, quit requests and sub-systems by type.
#pragma once

#include "kivo/COSVersionInfo.h"
#include "kivo/IWorkerManager.h"
#include "kivo/MemoryInfo.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

// The operations named after the exports keep the exports' names, which the
// Windows headers define as macros of their wide forms: the headers come
// first, so that no later include brings the macros back.
#ifdef _WIN32
#include <windows.h>
#endif
#undef CopyFile
#undef DeleteFile
#undef MoveFile
#undef MoveFileWithProgress

namespace kivo {

class CallbackList;
class IAction;
class ICopyFileProgressListener;
class IEnum;
class IFileInformation;
class IFileTimes;
class IArray;
class IProcessorInformation;
class ILocalCopyProgressListener;
class IURI;
class IWorkLoopListener;

class ISystem : public virtual IWorkerManager {
public:
    // The idle callbacks of the work loop; callers link their nodes in.
    virtual CallbackList& getWorkLoopCallbacks() = 0;

    // Objects registered by type; types compare without regard to case, and
    // the null string as a type means every type.
    virtual void addSubSystem(const String& type, IBase* object) = 0;
    virtual bool removeSubSystem(const String& type, IBase* object) = 0;
    // The first object of the type; CNoSuchObjectError when there is none.
    virtual P<IBase> getSubSystem(const String& type) = 0;
    // The first object of the type, or null.
    virtual P<IBase> findSubSystem(const String& type) = 0;
    virtual P<IEnum> getSubSystems(const String& type) = 0;

    virtual P<IURI> getMainExecutableFile() = 0;

    // The temporary folder as a "file" folder URI.
    virtual P<IURI> getTempFolder() = 0;
    // A new empty file of a unique name in the temporary folder, remembered
    // for DeleteAllCreatedTempFiles.
    virtual P<IURI> CreateTempFile(const String& prefix, const String& suffix) = 0;
    // Deletes the remembered files that still exist and forgets them all.
    virtual void DeleteAllCreatedTempFiles() = 0;
    // Named prefix, eight upper-case hexadecimal digits and suffix; the
    // folder is created first when it is missing. A prefix or suffix that
    // holds a separator or a character Windows refuses in a name, or is
    // "..", throws CInvalidArgError naming it, and nothing is created.
    virtual P<IURI> createFileWithUniqueName(const IURI* folder, const String& prefix, const String& suffix) = 0;
    // Not remembered.
    virtual P<IURI> CreateTempFolder(const String& prefix, const String& suffix) = 0;
    virtual P<IURI> createFolderWithUniqueName(const IURI* folder, const String& prefix, const String& suffix) = 0;

    // "\r\n".
    virtual String getLineSeparator() = 0;

    // "file" URIs are served by the hub itself, every other URI by the
    // global file-system manager.
    // A file that exists and opens; a folder is not a file.
    virtual bool FileExists(const IURI* uri) = 0;
    virtual bool FolderExists(const IURI* uri) = 0;
    // CFileNotFoundError for a missing file; a folder's own entry gives 0.
    virtual uint64_t getFileSize(const IURI* uri) = 0;
    virtual P<IFileInformation> getFileInformation(const IURI* uri) = 0;
    // The listener hears (0, size) before the move and (size, size) after
    // it. With overwrite an existing target is replaced, and kept when the
    // move fails.
    virtual void MoveFileWithProgress(const IURI* source, const IURI* target, bool overwrite,
                                      ICopyFileProgressListener* listener) = 0;
    virtual void MoveFile(const IURI* source, const IURI* target, bool overwrite) = 0;
    virtual void MoveFolder(const IURI* source, const IURI* target, bool overwrite) = 0;
    virtual void CopyFile(const IURI* source, const IURI* target, bool overwrite,
                          ICopyFileProgressListener* listener) = 0;
    virtual void CopyFile(const IURI* source, const IURI* target, bool overwrite) = 0;
    // A "file" item as it is; any other item copied into the local folder
    // under its own name, made unique. Null when the item has no file
    // object or the listener cancels; a cancelled or failed copy leaves no
    // partial file.
    virtual P<IURI> copyToLocalFolder(const IURI* localFolder, const IURI* item,
                                      ILocalCopyProgressListener* listener) = 0;
    // The bool answers of the file systems; an empty URI gives false.
    virtual bool DeleteFile(const IURI* uri) = 0;
    virtual bool DeleteFileToRecycleBin(const IURI* uri) = 0;
    virtual bool DeleteFolder(const IURI* uri) = 0;
    virtual bool DeleteNonEmptyFolder(const IURI* uri) = 0;
    virtual bool DeleteFolderToRecycleBin(const IURI* uri) = 0;
    // Creates the folder and its parents; an existing folder is success
    // unless failIfExists is set.
    virtual bool CreateFolder(const IURI* uri, bool failIfExists) = 0;

    // Pumps the calling thread's messages until a quit is requested.
    virtual void runMessageLoop() = 0;
    // Waits for one message and handles it.
    virtual void processNextMessage() = 0;
    // From any thread: the action runs in the next cycle, on the hub's thread.
    virtual void postAction(IAction* action) = 0;
    // From any thread: ends the message loop; the request stays for good.
    virtual void quitMessageLoop() = 0;
    virtual bool isQuitRequested() = 0;
    // Only stored and returned.
    virtual void setExitCode(int32_t code) = 0;
    virtual int32_t getExitCode() = 0;

    // The native path of a "file" URI or of a URI without scheme; for any
    // other scheme the URI text when nonFileAsText is true.
    virtual String uriToNativePath(const IURI* uri, bool nonFileAsText) = 0;
    virtual P<IURI> nativePathToUri(const String& path) = 0;

    // Each character Windows refuses in a name (controls, < > : " / \ | ? *)
    // replaced by replacement, or by its percent escape when replacement is
    // the null string; then spaces stripped at both ends.
    virtual String FixInvalidCharsInFilename(const String& name, const String& replacement) = 0;
    // The same for a path in URI form: "/" is kept, and with allowDriveColon
    // so is the colon of a drive (/C:/x or C:/x).
    virtual String FixInvalidCharsInPath(const String& path, const String& replacement, bool allowDriveColon) = 0;

    // Off: no window, no timer, no ticks. On: the calling thread takes over
    // the work loop.
    virtual void setWorkLoopTimerEnabled(bool enabled) = 0;
    virtual void addWorkLoopListener(IWorkLoopListener* listener) = 0;
    virtual void addOwnedWorkLoopListener(IWorkLoopListener* listener) = 0;
    virtual bool removeWorkLoopListener(IWorkLoopListener* listener) = 0;

    // Flags 2 (continuous), 4 (display required) and 8 (system required);
    // true when the system reported a previous state.
    virtual bool SetThreadExecutionState(int32_t flags) = 0;

    // The URI's place relative to sourceFolder, taken over to
    // destinationFolder; null when a folder is not an absolute folder URI,
    // the URI cannot be put relative to the source folder or its relative
    // path climbs above it (".." plain or escaped), or the result is no child
    // of destinationFolder. Onto a "file" folder from another scheme the path
    // is made safe for Windows.
    virtual P<IURI> convertUriFromSourceToDestinationFolder(const IURI* uri, const IURI* sourceFolder,
                                                           const IURI* destinationFolder) = 0;

    // The machine and the running process.
    virtual uint32_t getCurrentProcessId() = 0;
    // Release, edition, service pack, build and word size of Windows.
    virtual COSVersionInfo GetOSDescription() = 0;
    // A failed query leaves zeros.
    virtual void getMemoryInfo(MemoryInfo& info) = 0;
    virtual int32_t GetProcessorCount() = 0;
    // A fresh reading of the processor on each call.
    virtual P<IProcessorInformation> getProcessorInformation() = 0;
    // A digitizer that is ready and takes touch or several inputs.
    virtual bool isTouchInputAvailable() = 0;
    // The display devices attached to the desktop (IDisplayInformation), in
    // the order Windows lists them.
    virtual P<IArray> getDisplayInformation() = 0;
    // The wired and wireless adapters (INetworkAdapterInformation), in the
    // order Windows lists them; empty when the query fails.
    virtual P<IEnum> getNetworkAdapterInformation() = 0;
    // Creation, last-access and last-write time of a file; zeros when it
    // cannot be opened for reading.
    virtual P<IFileTimes> getFileTimes(const IURI* uri) = 0;
    // Asked once per process; later calls keep the first answer.
    virtual bool isDPIAware() = 0;

    // The user's folders and the shell. Folder results are folder URIs
    // ("file" ones end with "/"); a lookup that finds nothing gives null.
    // Kinds: 0 and 4 documents, 1 music, 2 videos, 3 pictures, 5 startup
    // programs, 6 shared pictures, 7 shared videos, 8 shared music, 9 the
    // profile, 10 network links, 11 the computer.
    // Opens the item with its associated program; reports nothing.
    virtual void shellOpen(const IURI* uri) = 0;
    // The executable that opens the file, or null.
    virtual P<IURI> getAssociatedApplication(const IURI* uri) = 0;
    virtual P<IURI> getLocalAppDataFolder() = 0;
    virtual P<IURI> getDesktopFolder() = 0;
    virtual P<IURI> getCurrentFolder() = 0;
    // DOMAIN\user where the system can tell, else the plain user name.
    virtual String getUserName() = 0;
    // A disk folder of the kind; the documents for other kinds.
    virtual P<IURI> getUserFilesFolder(int32_t kind) = 0;
    // The kind's folder in the shell namespace ("shellid"), shared music as
    // a disk folder; the documents for other kinds.
    virtual P<IURI> getSpecialFolder(int32_t kind) = 0;
    // The Windows folder.
    virtual P<IURI> getOSFolder() = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<ISystem> createGlobalInstance<ISystem>();

} // namespace kivo
