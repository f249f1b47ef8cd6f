// The Windows system hub: the operating-system services behind ISystem, and
// the library's work loop. A window timer on the hub's hidden window ticks
// the registered workers, then the thread's message queue is pumped, then
// the posted actions run, then (when anything ran) the idle callbacks. All of
// it happens on the thread that owns the window, while that thread pumps.
#pragma once

#include "kivo/CPartitionedBucket.h"
#include "kivo/CWorkerManager.h"
#include "kivo/CallbackList.h"
#include "kivo/IMutex.h"
#include "kivo/TFrailArray.h"
#include "kivo/win32/CWindowTimer.h"
#include "kivo/win32/IWin32System.h"
#include "kivo/win32/IWin32SystemMessageHandler.h"

namespace kivo {

class IArray;
class IFileSystem;
class IPathes;

namespace win32 {

class CSystem : public CWorkerManager, public virtual IWin32System, public CWindowTimer::ITimerListener {
public:
    // The message the hub posts to its window to wake a waiting loop.
    static const UINT kWakeUpMessage = WM_USER + 0x14D;

    // On the thread that will own the work loop; raises CError "Error
    // creating window." when the hidden window cannot be made.
    CSystem();
    ~CSystem() override;

    // The CSystem part of an object, or null.
    static CSystem* cast(IBase* object, bool followRedirect);

    // One cycle of the work loop.
    void work() override;
    // The hub as a worker reports no period and no last work time of its own.
    int64_t getLastWorkTime() override;
    int32_t getInterval() override;
    void addManager(IWorkerManager* manager) override;
    bool removeManager(IWorkerManager* manager) override;

    void addWorker(IWorker* worker) override;
    void addOwnedWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    // Recomputes the workers' interval and retimes the work loop.
    void workerChanged(IWorker* worker) override;

    void onTimer(CWindowTimer* timer) override;

    CallbackList& getWorkLoopCallbacks() override;
    void addSubSystem(const String& type, IBase* object) override;
    bool removeSubSystem(const String& type, IBase* object) override;
    P<IBase> getSubSystem(const String& type) override;
    P<IBase> findSubSystem(const String& type) override;
    P<IEnum> getSubSystems(const String& type) override;
    P<IURI> getMainExecutableFile() override;
    P<IURI> getTempFolder() override;
    P<IURI> CreateTempFile(const String& prefix, const String& suffix) override;
    void DeleteAllCreatedTempFiles() override;
    P<IURI> createFileWithUniqueName(const IURI* folder, const String& prefix, const String& suffix) override;
    P<IURI> CreateTempFolder(const String& prefix, const String& suffix) override;
    P<IURI> createFolderWithUniqueName(const IURI* folder, const String& prefix, const String& suffix) override;
    String getLineSeparator() override;
    bool FileExists(const IURI* uri) override;
    bool FolderExists(const IURI* uri) override;
    uint64_t getFileSize(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    void MoveFileWithProgress(const IURI* source, const IURI* target, bool overwrite,
                              ICopyFileProgressListener* listener) override;
    void MoveFile(const IURI* source, const IURI* target, bool overwrite) override;
    void MoveFolder(const IURI* source, const IURI* target, bool overwrite) override;
    void CopyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyFileProgressListener* listener) override;
    void CopyFile(const IURI* source, const IURI* target, bool overwrite) override;
    P<IURI> copyToLocalFolder(const IURI* localFolder, const IURI* item,
                              ILocalCopyProgressListener* listener) override;
    bool DeleteFile(const IURI* uri) override;
    bool DeleteFileToRecycleBin(const IURI* uri) override;
    bool DeleteFolder(const IURI* uri) override;
    bool DeleteNonEmptyFolder(const IURI* uri) override;
    bool DeleteFolderToRecycleBin(const IURI* uri) override;
    bool CreateFolder(const IURI* uri, bool failIfExists) override;
    String FixInvalidCharsInFilename(const String& name, const String& replacement) override;
    String FixInvalidCharsInPath(const String& path, const String& replacement, bool allowDriveColon) override;
    P<IURI> convertUriFromSourceToDestinationFolder(const IURI* uri, const IURI* sourceFolder,
                                                   const IURI* destinationFolder) override;
    bool isRecycleBin(const IURI* uri) override;
    LPITEMIDLIST splitIDList(LPCITEMIDLIST list, LPITEMIDLIST* last) override;
    void* bindToParent(LPCITEMIDLIST list, REFIID iid, LPITEMIDLIST* last) override;
    void* bindToObject(LPCITEMIDLIST list, REFIID iid) override;
    void* getUIObjectOf(LPCITEMIDLIST list, REFIID iid, HWND owner) override;
    LPITEMIDLIST resolveShellLink(LPCITEMIDLIST list, bool copyWhenNoLink) override;
    IShellFolder* getDesktopShellFolder() override;
    String getPathFromIDList(LPCITEMIDLIST list, bool resolveLinks) override;
    P<IURI> getURIFromIDList(LPCITEMIDLIST list, bool resolveLinks) override;
    LPITEMIDLIST cloneIDList(LPCITEMIDLIST list) override;
    void freeShellMemory(void* memory) override;
    void* allocShellMemory(size_t byteCount) override;
    P<IURI> getSpecialFolderURI(int32_t csidl) override;
    void runMessageLoop() override;
    void processNextMessage() override;
    void postAction(IAction* action) override;
    void quitMessageLoop() override;
    bool isQuitRequested() override;
    void setExitCode(int32_t code) override;
    int32_t getExitCode() override;
    // A null URI gives the null string.
    String uriToNativePath(const IURI* uri, bool nonFileAsText) override;
    P<IURI> nativePathToUri(const String& path) override;
    void setWorkLoopTimerEnabled(bool enabled) override;
    void addWorkLoopListener(IWorkLoopListener* listener) override;
    void addOwnedWorkLoopListener(IWorkLoopListener* listener) override;
    bool removeWorkLoopListener(IWorkLoopListener* listener) override;
    bool SetThreadExecutionState(int32_t flags) override;

    uint32_t getCurrentProcessId() override;
    COSVersionInfo GetOSDescription() override;
    void getMemoryInfo(MemoryInfo& info) override;
    int32_t GetProcessorCount() override;
    P<IProcessorInformation> getProcessorInformation() override;
    bool isTouchInputAvailable() override;
    P<IArray> getDisplayInformation() override;
    P<IEnum> getNetworkAdapterInformation() override;
    P<IFileTimes> getFileTimes(const IURI* uri) override;
    bool isDPIAware() override;
    int32_t getDllVersion(const String& library) override;
    int32_t getShell32Version() override;
    int32_t getShlwapiVersion() override;
    int32_t getComctl32Version() override;
    bool isShell32VersionAtLeast(int32_t major, int32_t minor) override;
    bool isShlwapiVersionAtLeast(int32_t major, int32_t minor) override;
    bool isComctl32VersionAtLeast(int32_t major, int32_t minor) override;
    bool isWinNT() override;
    bool isWin98OrLater() override;
    bool isWinMeOrLater() override;
    bool isWin2000OrLater() override;
    bool isWinXP() override;
    bool isWinXPOrLater() override;
    bool isWinVistaOrLater() override;
    bool isWin7OrLater() override;
    bool isWin8OrLater() override;

    void shellOpen(const IURI* uri) override;
    P<IURI> getAssociatedApplication(const IURI* uri) override;
    P<IURI> getLocalAppDataFolder() override;
    P<IURI> getDesktopFolder() override;
    P<IURI> getCurrentFolder() override;
    String getUserName() override;
    P<IURI> getUserFilesFolder(int32_t kind) override;
    P<IURI> getSpecialFolder(int32_t kind) override;
    P<IURI> getOSFolder() override;

    // Offers a message to the handlers, last added first; true when one consumed it.
    virtual bool dispatchToMessageHandlers(MSG* message);

    // The message pump of the calling thread, reaching the global hub.
    // Handles one waiting message; false when none was waiting.
    static bool processPendingMessage();
    // Waits for one message and handles it.
    static void waitAndProcessMessage();
    // Under the hub's mutex, handles at most one waiting message.
    bool processPendingMessageLocked();

    // The timer that drives the work loop; null while the loop is disabled.
    P<CWindowTimer> getWorkLoopTimer();

    // The timer period of a workers' interval: 100 ms without one, never
    // below 20 ms.
    static int32_t workLoopPeriodOf(int32_t interval);

private:
    // Makes the window and the timer on the calling thread and starts ticking.
    void startWorkLoop();
    void stopWorkLoop();
    static P<IURI> findMainExecutable(IPathes* pathes);
    // The file system of a URI: the hub's own for "file" URIs, else the manager.
    P<IFileSystem> fileSystemOf(const IURI* uri);
    // Makes a new file (or folder) of a unique name in folder; CreateFileW
    // or CreateDirectoryW decides whether a name is free.
    P<IURI> createUniquelyNamed(const IURI* folder, const String& prefix, const String& suffix, bool folderItem);
    // Moves a folder over an existing one: the old one aside first, back in
    // place when the move fails, deleted once it succeeded.
    bool replaceFolder(const String& sourcePath, const String& targetPath);
    // Copies the item's bytes into target; false when the listener cancels.
    // A native folder path as a folder URI: a backslash added when the path
    // ends with no separator.
    P<IURI> folderUriOf(const String& path);
    // The root of the first fixed drive from C: on, or null.
    P<IURI> firstFixedDrive();
    // The cached version of a library: asked once, 0 kept as 4.0.
    int32_t cachedDllVersion(int32_t& cache, const wchar_t* library);
    static bool copyItemBytes(const IURI* item, const IURI* target, const String& fileName,
                              ILocalCopyProgressListener* listener);

    P<IPathes> m_pathes;
    bool m_workLoopTimerEnabled;
    P<CWindowTimer> m_timer;
    CWorkerManager m_workerIdentity;
    TFrailArray<IWin32SystemMessageHandler> m_messageHandlers;
    TFrailArray<IWorkLoopListener> m_workLoopListeners;
    P<CMessageWindow> m_messageWindow;
    P<IMutex> m_mutex;
    CPartitionedBucket m_subSystems;
    bool m_quitRequested;
    int32_t m_exitCode;
    P<IArray> m_postedActions;
    P<IURI> m_mainExecutable;
    String m_lineSeparator;
    CallbackList m_idleCallbacks;
    P<IFileSystem> m_fileSystem;
    // The files CreateTempFile made, in order, under their own lock.
    P<IArray> m_createdTempFiles;
    P<IMutex> m_createdTempFilesMutex;
    // The first answers of the library versions, -1 until asked; written
    // without a lock, since two threads asking at once compute the same.
    int32_t m_shell32Version;
    int32_t m_shlwapiVersion;
    int32_t m_comctl32Version;
    // GetUserNameExW of secur32, bound from Windows 2000 on; else null.
    typedef BOOLEAN(WINAPI* GetUserNameExFunction)(int, LPWSTR, PULONG);
    GetUserNameExFunction m_getUserNameEx;
};

} // namespace win32
} // namespace kivo
