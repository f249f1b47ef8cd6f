/*
 * Serves as the process's hub for Windows: a timer-driven work loop with message pumping, file and
 * folder operations, temporary files, system facts and shell item-id lists. The timer calls
 * work(), which runs workers, window messages, posted actions and idle callbacks in that order,
 * while runMessageLoop() pumps messages until quitMessageLoop() is called. File operations handle
 * "file" URIs through Win32 or m_fileSystem and pass other schemes to the global
 * IFileSystemManager. m_mutex guards the loop's state and is released around workers, messages and
 * actions; m_createdTempFilesMutex guards only the list of temporary files.
 */
#include "kivo/win32/CSystem.h"

#include "kivo/CArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMutexHolder.h"
#include "kivo/CNoSuchObjectError.h"
#include "kivo/COutOfmemoryException.h"
#include "kivo/CUnlock.h"
#include "kivo/Cast.h"
#include "kivo/IAction.h"
#include "kivo/IArray.h"
#include "kivo/IEnum.h"
#include "kivo/IPathes.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/ITimeManager.h"
#include "kivo/IURI.h"
#include "kivo/IWorkLoopListener.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/ShellIdURI.h"
#include "kivo/CError.h"
#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMersenneTwisterRandomNumberGenerator.h"
#include "kivo/CURI.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IInStream.h"
#include "kivo/ILocalCopyProgressListener.h"
#include "kivo/ILogManager.h"
#include "kivo/IOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CDisplayInformation.h"
#include "kivo/win32/CFileTimes.h"
#include "kivo/win32/CRegistryValueStore.h"
#include "kivo/win32/CNetworkAdapterInformation.h"
#include "kivo/win32/AdaptersAddressesFunction.h"
#include "kivo/win32/CProcessorInformation.h"
#include "kivo/win32/OSDescription.h"
#include "kivo/win32/OsUtilities.h"
#include "kivo/win32/ProcedureAddress.h"
#include "kivo/win32/Win32Error.h"

#include <shlobj.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <cwchar>
#include <string>

#include <algorithm>
#include <new>
#include <vector>

namespace kivo {
namespace win32 {

// The order of the steps matters: m_mutex must exist before startWorkLoop(), whose ticks end in
// work() and lock it, and m_pathes before findMainExecutable(), which converts through it. A DLL
// version of -1 means not asked yet, see cachedDllVersion().
CSystem::CSystem()
    : m_workLoopTimerEnabled(true), m_quitRequested(false), m_exitCode(0), m_postedActions(CArray::create()),
      m_shell32Version(-1), m_shlwapiVersion(-1), m_comctl32Version(-1), m_getUserNameEx(nullptr) {
    m_pathes = getGlobalInstance<IPathes>();
    // Holds for the whole process: a drive without a medium or a file that cannot be opened then
    // fails the call instead of bringing up a system dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    m_fileSystem = CFileSystem::create();
    m_mutex = createMutex();
    m_lineSeparator = String(L"\r\n");
    startWorkLoop();
    m_mainExecutable = findMainExecutable(m_pathes);
    m_createdTempFiles = CArray::create();
    m_createdTempFilesMutex = createMutex();
    // The library stays loaded for the life of the process.
    if (isWindowsVersionAtLeast(5, 0, 0xFFFFFFFFu, 0xFFFFFFFFu)) {
        // While this pointer is null, getUserName() takes the GetUserNameA way.
        m_getUserNameEx = procedureOf<GetUserNameExFunction>(LoadLibraryA("secur32.dll"), "GetUserNameExW");
    }
}

// The work loop stops first, so that no tick reaches the hub while its lists are being emptied.
// Both loops take out the first entry until none is left, which stays correct when a removal
// changes the list further.
CSystem::~CSystem() {
    CLock lock(m_mutex);
    stopWorkLoop();
    // Each held while it is taken out, unless it is on its way out already.
    while (m_workers.getCount() > 0) {
        PFrail<IWorker> held = m_workers.get(0);
        CWorkerManager::removeWorker(m_workers.at(0));
    }
    while (m_workLoopListeners.getCount() > 0) {
        PFrail<IWorkLoopListener> held = m_workLoopListeners.get(0);
        m_workLoopListeners.remove(m_workLoopListeners.at(0));
    }
}

CSystem* CSystem::cast(IBase* object, bool followRedirect) {
    return kivo::cast<CSystem>(object, followRedirect);
}

// The timer period for the interval the workers ask for. 0 means that none is asked for and gives
// 100; other values are raised to at least 20, so 5 becomes 20 and 250 stays 250.
int32_t CSystem::workLoopPeriodOf(int32_t interval) {
    return interval == 0 ? 100 : std::max(interval, 20);
}

// The window comes first because the timer is created on its handle. The interval in force is read
// here, so a change made while the loop was stopped takes effect now.
void CSystem::startWorkLoop() {
    m_messageWindow = CMessageWindow::create();
    m_timer = CWindowTimer::create(m_messageWindow->getWindow());
    m_timer->addListener(static_cast<CWindowTimer::ITimerListener*>(this));
    m_timer->setInterval(workLoopPeriodOf(m_interval));
    m_timer->start();
}

// Undoes startWorkLoop() in reverse: the timer is stopped and detached before the window it runs
// on goes away. May be called when nothing is running, as the destructor does after the timer was
// disabled. The null m_timer it leaves is what workerChanged() tests for.
void CSystem::stopWorkLoop() {
    if (m_timer) {
        m_timer->stop();
        m_timer->removeListener(static_cast<CWindowTimer::ITimerListener*>(this));
        m_timer = nullptr;
    }
    m_messageWindow = nullptr;
}

// The name may be cut at any buffer size: ask again with twice the room
// until it fits.
P<IURI> CSystem::findMainExecutable(IPathes* pathes) {
    std::vector<wchar_t> buffer(1000);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A cut name reports the full buffer size. With 1000 units, a length of 999 is a whole
        // name, while 1000 means another try with 2000.
        if (length < buffer.size())
            return pathes->nativePathToUri(String::fromWChar(buffer.data(), static_cast<int>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

// ---- the work loop

void CSystem::work() {
    // One cycle of the loop. The lock protects the lists and the action queue, but it is given up
    // for each worker, for the message pass and for each action, so that these can call back into
    // the hub and other threads can post or quit meanwhile.
    CLock lock(m_mutex);
    P<ITimeManager> clock = getGlobalInstance<ITimeManager>();
    m_lastWorkTime = clock->getTimeMillis();
    m_workers.visitFromLast([this](IWorker* worker) {
        CUnlock unlock(m_mutex);
        worker->work();
    });

    // Counts messages and queue entries together; the idle callbacks below run only when this
    // cycle handled at least one.
    int32_t handled = 0;
    {
        CUnlock unlock(m_mutex);
        while (processPendingMessage())
            ++handled;
    }
    m_lastWorkTime = clock->getTimeMillis();

    // Actions posted while these run join the queue and run in this cycle.
    while (m_postedActions->getCount() > 0) {
        // The action is held and taken off the queue before it runs. An action that throws, or
        // that leads to another work() call, is therefore not run a second time, and it stays
        // alive though the queue has let go of it.
        P<IAction> action(kivo::cast<IAction>(m_postedActions->get(0)));
        m_postedActions->removeAt(0);
        if (action) {
            CUnlock unlock(m_mutex);
            action->execute();
        }
        ++handled;
    }
    // These callbacks run with m_mutex held, unlike the workers and actions above.
    if (handled > 0)
        m_idleCallbacks.run();
}

void CSystem::onTimer(CWindowTimer*) {
    work();
}

// The hub has two roles. CWorkerManager keeps the workers it drives, while m_workerIdentity
// answers for the hub where it is itself a worker of other managers; this method and the next
// three belong to the second role.
int64_t CSystem::getLastWorkTime() {
    return m_workerIdentity.getLastWorkTime();
}

int32_t CSystem::getInterval() {
    return m_workerIdentity.getInterval();
}

void CSystem::addManager(IWorkerManager* manager) {
    m_workerIdentity.addManager(manager);
}

bool CSystem::removeManager(IWorkerManager* manager) {
    return m_workerIdentity.removeManager(manager);
}

// This method and the next two only put m_mutex around the base class's versions, because work()
// and the destructor go through the same list.
void CSystem::addWorker(IWorker* worker) {
    CLock lock(m_mutex);
    CWorkerManager::addWorker(worker);
}

void CSystem::addOwnedWorker(IWorker* worker) {
    CLock lock(m_mutex);
    CWorkerManager::addOwnedWorker(worker);
}

void CSystem::removeWorker(IWorker* worker) {
    CLock lock(m_mutex);
    CWorkerManager::removeWorker(worker);
}

// The shortest way for a worker's new interval to reach a running timer. Without a timer only
// m_interval is brought up to date, and startWorkLoop() reads it later.
void CSystem::workerChanged(IWorker*) {
    CLock lock(m_mutex);
    updateInterval();
    if (m_timer)
        m_timer->setInterval(workLoopPeriodOf(m_interval));
}

// ---- message loops

bool CSystem::dispatchToMessageHandlers(MSG* message) {
    return m_messageHandlers.anyFromLast(
        [message](IWin32SystemMessageHandler* handler) { return handler->handleMessage(message); });
}

namespace {

// Offers the message to the global hub's handlers; true when one consumed it.
bool consumedByHandlers(ISystem* hub, MSG* message) {
    // The global hub need not be this object, and the cast may follow a redirect to it. A hub that
    // is no CSystem has no handlers to ask, so the message goes on to its window.
    CSystem* system = CSystem::cast(hub, true);
    return system && system->dispatchToMessageHandlers(message);
}

} // namespace

// Takes at most one message and never waits. True means that a message was taken from the queue,
// whether a handler consumed it or its window got it, so callers can loop until false to empty the
// queue.
bool CSystem::processPendingMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    P<ISystem> hub = getGlobalInstance<ISystem>();
    // Quitting is requested before the handlers are asked, so a handler that consumes WM_QUIT
    // cannot hold it back here.
    if (message.message == WM_QUIT)
        hub->quitMessageLoop();
    if (!consumedByHandlers(hub, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// Blocks until a message arrives, so callers release m_mutex first. GetMessageW answers -1 on
// failure, when the structure holds no message to handle, and 0 for WM_QUIT.
void CSystem::waitAndProcessMessage() {
    MSG message;
    BOOL answer = GetMessageW(&message, nullptr, 0, 0);
    if (answer == -1)
        return;
    P<ISystem> hub = getGlobalInstance<ISystem>();
    if (consumedByHandlers(hub, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (answer == 0)
        hub->quitMessageLoop();
}

// Keeps m_mutex for the whole call, handlers and window procedures included, whereas work() and
// runMessageLoop() release it before they process a message.
bool CSystem::processPendingMessageLocked() {
    CLock lock(m_mutex);
    return processPendingMessage();
}

// Has two ways to run. With no idle callbacks and no listeners it simply sleeps in
// waitAndProcessMessage(). Otherwise it handles pending messages one by one, and once none is left
// it runs the callbacks and listeners a single time and then sleeps until the next message. The
// quit flag is tested before each turn.
void CSystem::runMessageLoop() {
    CLock lock(m_mutex);
    while (!m_quitRequested) {
        if (m_idleCallbacks.isEmpty() && m_workLoopListeners.getCount() == 0) {
            CUnlock unlock(m_mutex);
            waitAndProcessMessage();
            continue;
        }
        bool handled;
        {
            CUnlock unlock(m_mutex);
            handled = processPendingMessage();
        }
        if (handled)
            continue;
        m_idleCallbacks.run();
        // The count is read again on each pass, since onIdle() may add or remove listeners. The
        // held pointer is null for a listener that is already being destroyed, and that one is
        // skipped.
        for (int32_t i = 0; i < m_workLoopListeners.getCount(); ++i) {
            PFrail<IWorkLoopListener> listener = m_workLoopListeners.get(i);
            if (listener.get())
                listener->onIdle();
        }
        CUnlock unlock(m_mutex);
        waitAndProcessMessage();
    }
}

// The wait happens without the mutex: other threads must be able to post
// actions and ask to quit meanwhile, and their wake-up must reach the loop.
void CSystem::processNextMessage() {
    CLock lock(m_mutex);
    CUnlock unlock(m_mutex);
    waitAndProcessMessage();
}

// Only queues the action. It runs on whichever thread next calls work(), after the actions posted
// before it, because the queue is emptied from the front.
void CSystem::postAction(IAction* action) {
    CLock lock(m_mutex);
    m_postedActions->add(action);
}

// Callable from any thread. The flag is set before the message is posted: a loop asleep in
// GetMessageW wakes up for the message and then finds the flag already set. Without the message it
// would sleep on until something else arrived.
void CSystem::quitMessageLoop() {
    CLock lock(m_mutex);
    m_quitRequested = true;
    if (m_messageWindow)
        m_messageWindow->postMessage(kWakeUpMessage, 0, 0);
}

bool CSystem::isQuitRequested() {
    CLock lock(m_mutex);
    return m_quitRequested;
}

void CSystem::setExitCode(int32_t code) {
    CLock lock(m_mutex);
    m_exitCode = code;
}

int32_t CSystem::getExitCode() {
    CLock lock(m_mutex);
    return m_exitCode;
}

// Stops before it starts, so enabling twice replaces the window and timer instead of adding a
// second pair. New intervals reach the fresh timer through startWorkLoop().
void CSystem::setWorkLoopTimerEnabled(bool enabled) {
    CLock lock(m_mutex);
    stopWorkLoop();
    m_workLoopTimerEnabled = enabled;
    if (enabled)
        startWorkLoop();
}

void CSystem::addWorkLoopListener(IWorkLoopListener* listener) {
    m_workLoopListeners.add(listener);
}

void CSystem::addOwnedWorkLoopListener(IWorkLoopListener* listener) {
    m_workLoopListeners.addOwned(listener);
}

bool CSystem::removeWorkLoopListener(IWorkLoopListener* listener) {
    return m_workLoopListeners.remove(listener);
}

// Null while the work loop is stopped. Disabling and enabling the timer creates a new object, so a
// pointer kept from before no longer drives the loop.
P<CWindowTimer> CSystem::getWorkLoopTimer() {
    CLock lock(m_mutex);
    return m_timer;
}

CallbackList& CSystem::getWorkLoopCallbacks() {
    return m_idleCallbacks;
}

// ---- sub-systems

void CSystem::addSubSystem(const String& type, IBase* object) {
    CLock lock(m_mutex);
    m_subSystems.add(type, object);
}

bool CSystem::removeSubSystem(const String& type, IBase* object) {
    CLock lock(m_mutex);
    return m_subSystems.remove(type, object);
}

P<IEnum> CSystem::getSubSystems(const String& type) {
    CLock lock(m_mutex);
    return m_subSystems.getEnum(type);
}

// The first object of the type, or null when there is none. getSubSystem() calls this with m_mutex
// already locked, so the mutex has to allow the same thread to lock it again.
P<IBase> CSystem::findSubSystem(const String& type) {
    CLock lock(m_mutex);
    P<IEnum> objects = m_subSystems.getEnum(type);
    return objects->hasMore() ? objects->nextMutable() : P<IBase>();
}

P<IBase> CSystem::getSubSystem(const String& type) {
    CLock lock(m_mutex);
    P<IBase> found = findSubSystem(type);
    if (!found)
        throw CNoSuchObjectError(
            localize(String("kivo.win32.CSystem.NoSuchSubSystem"), String("No sub system of type %TYPE% was found."))
                .replace(String("%TYPE%"), type->isNull() ? String() : type));
    return found;
}

// ---- files and folders

namespace {

// False for null too, so a null URI takes the same way as a foreign scheme wherever the caller
// does not test for it.
bool isFileScheme(const IURI* uri) {
    return uri && uri->hasScheme(String("file"));
}

bool isEmptyURI(const IURI* uri) {
    return !uri || uri->isEmpty();
}

// The characters Windows refuses in names; a path keeps its "/".
bool isInvalidNameChar(wchar_t c, bool inPath) {
    if (c <= 0x1F || c == 0x7F)
        return true;
    switch (c) {
    case L'<': case L'>': case L':': case L'"': case L'\\': case L'|': case L'?': case L'*':
        return true;
    case L'/':
        return !inPath;
    default:
        return false;
    }
}

// Works on single UTF-16 units, which is enough because the refused characters are all ASCII and
// no half of a surrogate pair matches. With "_" as replacement "a:b" becomes "a_b"; a null
// replacement puts in the character's URI escape instead, while an empty one drops the character.
String fixInvalidChars(const String& text, const String& replacement, bool inPath, bool allowDriveColon) {
    std::wstring units = wideOf(text);
    std::wstring substitute = wideOf(replacement);
    // The one position where a colon may stay: index 1 in "C:/x" and index 2 in "/C:/x". A colon
    // elsewhere is replaced even when drive colons are allowed.
    size_t driveColon = !units.empty() && units[0] == L'/' ? 2 : 1;
    std::wstring fixed;
    fixed.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        wchar_t c = units[i];
        if (!isInvalidNameChar(c, inPath) || (inPath && allowDriveColon && c == L':' && i == driveColon)) {
            fixed += c;
            continue;
        }
        fixed += replacement->isNull() ? wideOf(CURI::escapeCodePoint(c)) : substitute;
    }
    // Spaces at both ends are cut after the replacing, so spaces brought in by the replacement go
    // as well. A text of nothing but spaces gives an empty string, not the null string.
    size_t first = fixed.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return String(L"");
    size_t last = fixed.find_last_not_of(L' ');
    return stringOf(fixed.substr(first, last - first + 1));
}

// A name that would not name an item of the folder it is put in.
bool namesNoItem(const String& name) {
    // True for "", "." and "..", and also for mixtures such as ". .": Windows drops dots and
    // spaces at the end of a name, which would leave the folder itself or its parent.
    std::wstring units = wideOf(name);
    return units.find_first_not_of(L". ") == std::wstring::npos;
}

// A prefix or suffix of a unique name must keep the name one item of its
// folder: no separator, no ".." and no character Windows refuses in a name
// (the eight digits between them never make a name of dots alone).
void requireNamePart(const String& part, const char* argument, const char* method, const IBase* system) {
    std::wstring units = wideOf(part);
    bool refused = units == L"..";
    for (wchar_t c : units)
        refused = refused || isInvalidNameChar(c, false);
    if (refused)
        throw CInvalidArgError(String(argument), String(method), system);
}

// A relative reference whose path, read as Windows reads it (a backslash
// separates as "/" does, escapes decoded), climbs above its starting folder.
bool climbsOut(const IURI* relative) {
    // Counts the depth segment by segment. For "a/../../b" it goes 1, 0, -1 and answers true at
    // the second ".."; "a/../b" never drops below 0. Empty segments and "." change nothing, so
    // doubled separators do not hide a climb.
    std::wstring path = wideOf(relative->getPath());
    int depth = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring segment = path.substr(start, end - start);
        if (segment == L"..") {
            if (--depth < 0)
                return true;
        } else if (!segment.empty() && segment != L".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

// The name as the one path segment of a relative URI, resolved against folder.
P<IURI> itemInFolder(const IURI* folder, const String& name) {
    P<IURI> item = CURI::createFromParts(nullptr, name);
    item->makeAbsolute(folder);
    return item;
}

// Keeps three units at least, because "C:\" must not become "C:", which names the drive's current
// folder. "C:\dir\" becomes "C:\dir".
String withoutTrailingSeparators(const String& path) {
    std::wstring units = wideOf(path);
    while (units.size() > 3 && (units.back() == L'\\' || units.back() == L'/'))
        units.pop_back();
    return stringOf(units);
}

// The argument must come from String::toWChar(), since its data is handed to Windows as wide text.
// The pointer is good only while that String lives, so callers keep the String in a local
// variable.
const wchar_t* pathText(const String& terminated) {
    return static_cast<const wchar_t*>(terminated->getData());
}

CFileError moveError(const char* key, const char* defaultText, const IURI* source, const IURI* target) {
    return CFileError(localize(String(key), String(defaultText))
                          .replace(String("%SRC%"), source->toString())
                          .replace(String("%DEST%"), target->toString()),
                      nullptr);
}

} // namespace

// Picks by scheme: the hub's own CFileSystem for "file", the global manager for the rest, a null
// URI included.
P<IFileSystem> CSystem::fileSystemOf(const IURI* uri) {
    if (isFileScheme(uri))
        return m_fileSystem;
    return P<IFileSystem>(getGlobalInstance<IFileSystemManager>());
}

bool CSystem::FileExists(const IURI* uri) {
    if (!uri)
        return false;
    if (isFileScheme(uri))
        return m_pathes->fileExists(uri);
    return getGlobalInstance<IFileSystemManager>()->fileExists(uri);
}

bool CSystem::FolderExists(const IURI* uri) {
    if (!uri)
        return false;
    if (!isFileScheme(uri))
        return getGlobalInstance<IFileSystemManager>()->folderExists(uri);
    std::wstring path = wideOf(uriToNativePath(uri, false));
    if (path.empty())
        return false;
    // Tested with a final "." so that a folder answers as itself, and a
    // prefixed long path, which takes no ".", without its final backslash.
    if (path.compare(0, 4, L"\\\\?\\") == 0) {
        // A prefixed path is taken literally by Windows, so its last backslash has to go:
        // "\\?\C:\dir\" becomes "\\?\C:\dir". "\\?\C:\" keeps it, because without it the path
        // would name the volume and not its root folder. An ordinary "C:\dir" is tested as
        // "C:\dir\.".
        if (path.back() == L'\\' && !(path.size() >= 2 && path[path.size() - 2] == L':'))
            path.pop_back();
    } else if (path.back() == L'\\' || path.back() == L'/') {
        path += L'.';
    } else {
        path += L"\\.";
    }
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

uint64_t CSystem::getFileSize(const IURI* uri) {
    if (!isFileScheme(uri))
        return getGlobalInstance<IFileSystemManager>()->getFileSize(uri);
    // The entry of exactly this name: a search would take "*" and "?" as
    // wildcards and answer for another file.
    String path = String::toWChar(uriToNativePath(uri, false));
    WIN32_FILE_ATTRIBUTE_DATA entry;
    if (path->isEmpty() || !GetFileAttributesExW(pathText(path), GetFileExInfoStandard, &entry))
        throw CFileNotFoundError(uri);
    // Windows gives the size in two halves. A high part of 1 and a low part of 5 make 4294967301;
    // the cast has to come before the shift, which would otherwise be done in 32 bits.
    return (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

P<IFileInformation> CSystem::getFileInformation(const IURI* uri) {
    return fileSystemOf(uri)->getFileInformation(uri);
}

void CSystem::MoveFileWithProgress(const IURI* source, const IURI* target, bool overwrite,
                                   ICopyFileProgressListener* listener) {
    if (!isFileScheme(source) || !isFileScheme(target)) {
        getGlobalInstance<IFileSystemManager>()->moveFileWithProgress(source, target, overwrite, listener);
        return;
    }
    // Holds the listener over both of its calls, in case the first one makes its owner let go of
    // it.
    P<ICopyFileProgressListener> keep(listener);
    // Read before the move, as the source is gone afterwards. This also raises CFileNotFoundError
    // for a missing source before the listener hears anything. The listener gets just two reports,
    // 0 and the total, because MoveFileExW is called without a progress routine.
    uint64_t total = getFileSize(source);
    String sourcePath = String::toWChar(uriToNativePath(source, false));
    String targetPath = String::toWChar(uriToNativePath(target, false));
    if (sourcePath->isNull() || targetPath->isNull())
        throw CInvalidArgError(String(), String());
    if (listener)
        listener->onProgress(0, static_cast<int64_t>(total));
    // Replacing in one step keeps the old target until the new one stands.
    DWORD flags = MOVEFILE_COPY_ALLOWED | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(pathText(sourcePath), pathText(targetPath), flags))
        throw moveError("kivo.CSystem.MoveFileFailed", "Error moving file '%SRC%' to '%DEST%'.", source, target);
    if (listener)
        listener->onProgress(static_cast<int64_t>(total), static_cast<int64_t>(total));
}

void CSystem::MoveFile(const IURI* source, const IURI* target, bool overwrite) {
    static_cast<ISystem*>(this)->MoveFileWithProgress(source, target, overwrite, nullptr);
}

void CSystem::MoveFolder(const IURI* source, const IURI* target, bool overwrite) {
    if (!isFileScheme(source) || !isFileScheme(target)) {
        getGlobalInstance<IFileSystemManager>()->moveFolder(source, target, overwrite);
        return;
    }
    String sourcePath = uriToNativePath(source, false);
    String targetPath = uriToNativePath(target, false);
    if (sourcePath->isNull() || targetPath->isNull())
        throw CInvalidArgError(String(), String());
    // MoveFileW gets both names without a final separator, and replaceFolder() depends on that
    // too: it appends its suffix directly to the target's name.
    sourcePath = String::toWChar(withoutTrailingSeparators(sourcePath));
    targetPath = String::toWChar(withoutTrailingSeparators(targetPath));
    if (MoveFileW(pathText(sourcePath), pathText(targetPath)))
        return;
    // Read at once, before another call can change it. Only an existing target leads to
    // replaceFolder(), and only with overwrite; other failures, such as a move of a folder to
    // another volume, are raised.
    DWORD code = GetLastError();
    bool targetExists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    if (!(targetExists && overwrite && replaceFolder(sourcePath, targetPath)))
        throw moveError("kivo.CSystem.MoveFolderFailed", "Error moving folder '%SRC%' to '%DEST%'.", source, target);
}

// Swaps the folders by renaming: the old target goes aside, the source takes its place, and only
// then is the old tree deleted. "C:\out" is parked under a name such as
// "C:\out.replaced-0012AB34", next to the target and so on the same volume, where a rename is
// enough. False means that the source was not moved.
bool CSystem::replaceFolder(const String& sourcePath, const String& targetPath) {
    P<CMersenneTwisterRandomNumberGenerator> random = getGlobalInstance<CMersenneTwisterRandomNumberGenerator>();
    std::wstring target = wideOf(targetPath);
    std::wstring aside;
    for (int attempt = 0;; ++attempt) {
        wchar_t digits[9];
        swprintf(digits, 9, L"%08X", random->nextUInt32());
        aside = target + L".replaced-" + digits;
        if (MoveFileW(target.c_str(), aside.c_str()))
            break;
        // A new number is tried only when the name was taken. Other errors would come back with
        // any name, so they end the search at once; taken names end it after 101 tries.
        if (attempt == 100 || (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS))
            return false;
    }
    // When the source cannot take the place, the old target is renamed back, so the caller's error
    // meets the folders as they were before.
    if (!MoveFileW(pathText(sourcePath), target.c_str())) {
        MoveFileW(aside.c_str(), target.c_str());
        return false;
    }
    // The move stands; an old tree that will not go only costs space.
    try {
        DeleteNonEmptyFolder(m_pathes->nativePathToUri(stringOf(aside + L"\\")));
    } catch (const CError& error) {
        getGlobalInstance<ILogManager>()->logWarning(String("kivo_shared"), error.getMessage());
    }
    return true;
}

void CSystem::CopyFile(const IURI* source, const IURI* target, bool overwrite, ICopyFileProgressListener* listener) {
    if (isFileScheme(source) && isFileScheme(target))
        m_fileSystem->copyFile(source, target, overwrite, listener);
    else
        getGlobalInstance<IFileSystemManager>()->copyFile(source, target, overwrite, listener);
}

void CSystem::CopyFile(const IURI* source, const IURI* target, bool overwrite) {
    static_cast<ISystem*>(this)->CopyFile(source, target, overwrite, nullptr);
}

P<IURI> CSystem::copyToLocalFolder(const IURI* localFolder, const IURI* item, ILocalCopyProgressListener* listener) {
    // An item that is local already is not copied: the caller gets a URI of the original, outside
    // localFolder, and must not treat it as a temporary copy.
    if (item->getScheme()->equals(L"file"))
        return P<IURI>(CURI::create(item));
    P<CMersenneTwisterRandomNumberGenerator> random = CMersenneTwisterRandomNumberGenerator::create();
    P<ISystem> system = getGlobalInstance<ISystem>();
    system->CreateFolder(localFolder, false);
    P<IFileObject> object = getGlobalInstance<IFileSystemManager>()->createFileObject(item);
    if (!object)
        return nullptr;
    // The name comes from a device or another file system: it becomes one
    // path segment of the folder, never a reference that could leave it.
    String fileName = FixInvalidCharsInFilename(object->getName(), String("_"));
    if (namesNoItem(fileName))
        throw CInvalidArgError(String("item"), String("kivo::win32::CSystem::copyToLocalFolder"), this);
    P<IURI> target = itemInFolder(localFolder, fileName);
    std::wstring name = wideOf(fileName);
    // The number goes between the part before the first dot and the part from the last dot on:
    // "photo.jpg" may become "photo-4711.jpg". A name without a dot is all stem and gets no
    // extension.
    size_t firstDot = name.find(L'.');
    size_t lastDot = name.rfind(L'.');
    std::wstring stem = name.substr(0, firstDot);
    std::wstring extension = lastDot == std::wstring::npos ? std::wstring() : name.substr(lastDot);
    while (system->FileExists(target)) {
        // The shift and the remainder give 0 to 99999. Each new name starts from the original
        // stem, so numbers do not pile up over several tries.
        uint32_t number = (random->nextUInt32() >> 1) % 100000;
        target = itemInFolder(localFolder, stringOf(stem + L"-" + std::to_wstring(number) + extension));
    }
    bool completed = false;
    // A partial copy does not stay behind, whether the copy throws or is cancelled.
    // copyItemBytes() keeps its streams in local variables, so they are let go before the target
    // is deleted here.
    try {
        completed = copyItemBytes(item, target, fileName, listener);
    } catch (...) {
        // The copy's own error is the one to report.
        try {
            DeleteFile(target);
        } catch (...) {
        }
        throw;
    }
    // The listener stopped the copy. The caller sees the same null as for an item without a file
    // object.
    if (!completed) {
        DeleteFile(target);
        return nullptr;
    }
    return target;
}

// True when the whole item was copied, false when the listener asked to stop; failures to open
// either stream raise CError. The target is then left as it is, and copyToLocalFolder() removes
// it.
bool CSystem::copyItemBytes(const IURI* item, const IURI* target, const String& fileName,
                            ILocalCopyProgressListener* listener) {
    P<IInStream> source = openInStream(*item, 1);
    if (!source)
        throw CError(String("could not open in stream for local filecopy: uri: ") + item->toASCIIString(),
                     String("Error"));
    P<IOutStream> output = openOutStream(*target, 0, 2, false);
    if (!output)
        throw CError(String("could not open target out stream for local filecopy: uri: ") + target->toASCIIString(),
                     String("Error"));
    const int32_t kBufferSize = 65535;
    std::vector<uint8_t> buffer(kBufferSize);
    while (!source->isEndOfStream()) {
        int32_t n = source->read(buffer.data(), kBufferSize);
        if (n <= 0) {
            // A device still delivering has nothing yet.
            Sleep(250);
            continue;
        }
        // Asked after the block is read and before it is written, so the position already counts
        // this block. When the listener answers false, the block is dropped.
        if (listener && !listener->onFileCopyProgress(fileName, source->getPosition(), source->getSize()))
            return false;
        output->write(buffer.data(), n);
    }
    return true;
}

// The second argument passed on tells a final delete (false) from a move to the recycle bin
// (true). Null and empty URIs answer false here without reaching a file system.
bool CSystem::DeleteFile(const IURI* uri) {
    return !isEmptyURI(uri) && fileSystemOf(uri)->deleteFile(uri, false);
}

bool CSystem::DeleteFileToRecycleBin(const IURI* uri) {
    return uri && fileSystemOf(uri)->deleteFile(uri, true);
}

bool CSystem::DeleteFolder(const IURI* uri) {
    return !isEmptyURI(uri) && fileSystemOf(uri)->deleteFolder(uri, false);
}

bool CSystem::DeleteNonEmptyFolder(const IURI* uri) {
    return !isEmptyURI(uri) && fileSystemOf(uri)->deleteNonEmptyFolder(uri, false);
}

bool CSystem::DeleteFolderToRecycleBin(const IURI* uri) {
    return uri && fileSystemOf(uri)->deleteFolder(uri, true);
}

bool CSystem::CreateFolder(const IURI* uri, bool failIfExists) {
    return fileSystemOf(uri)->createFolder(uri, failIfExists);
}

String CSystem::FixInvalidCharsInFilename(const String& name, const String& replacement) {
    return fixInvalidChars(name, replacement, false, false);
}

String CSystem::FixInvalidCharsInPath(const String& path, const String& replacement, bool allowDriveColon) {
    return fixInvalidChars(path, replacement, true, allowDriveColon);
}

P<IURI> CSystem::convertUriFromSourceToDestinationFolder(const IURI* uri, const IURI* sourceFolder,
                                                        const IURI* destinationFolder) {
    auto isAbsoluteFolder = [](const IURI* folder) {
        return folder && !folder->isEmpty() && folder->isFolder() && !folder->isRelative();
    };
    if (isEmptyURI(uri))
        return nullptr;
    if (!uri->isRelative() && !isAbsoluteFolder(sourceFolder))
        return nullptr;
    if (!isAbsoluteFolder(destinationFolder))
        return nullptr;
    P<IURI> moved = uri->clone();
    if (!moved->isRelative()) {
        moved->makeRelative(sourceFolder);
        if (!moved->isRelative())
            return nullptr;
    }
    // Resolving would clamp such a path at the destination's root.
    if (climbsOut(moved))
        return nullptr;
    // A path with a leading "/" would replace the destination's path when it is resolved, instead
    // of being added to it.
    auto withoutLeadingSlash = [](const String& path) {
        std::wstring units = wideOf(path);
        if (!units.empty() && units[0] == L'/')
            units.erase(0, 1);
        return units;
    };
    // False as well when no source folder was given, so a relative uri bound for a "file" folder
    // always has its characters fixed below.
    bool sameScheme = sourceFolder && sourceFolder->getScheme()->equals(*destinationFolder->getScheme());
    if (destinationFolder->hasScheme(String("file")) && !sameScheme) {
        // With the null replacement, refused characters first become URI escapes; the next step
        // then turns each "%" into "_", whether it came from an escape or stood in the name.
        // "100%.txt" becomes "100_.txt".
        std::wstring path = wideOf(getGlobalInstance<ISystem>()->FixInvalidCharsInPath(
            stringOf(withoutLeadingSlash(moved->getPath())), String(nullptr), false));
        std::replace(path.begin(), path.end(), L'%', L'_');
        moved = CURI::createFromParts(nullptr, stringOf(path));
    } else if ((destinationFolder->hasScheme(String("wpd")) || destinationFolder->hasScheme(String("wmd"))) &&
               destinationFolder->hasFragment()) {
        // Resolving takes the fragment from the relative reference and not from the base, so the
        // destination's fragment has to be put into the reference or it would be lost.
        moved = CURI::createFromParts(nullptr, stringOf(withoutLeadingSlash(moved->getPath())),
                                      destinationFolder->getFragment());
    }
    moved->makeAbsolute(destinationFolder);
    // The last word on the result, tested on the resolved URI and not on its parts.
    if (!m_pathes->isChildOf(moved, destinationFolder))
        return nullptr;
    return moved;
}

bool CSystem::isRecycleBin(const IURI* uri) {
    String path = String::toWChar(kivo::uriToNativePath(uri, false));
    if (path->isEmpty())
        return false;
    PIDLIST_ABSOLUTE list = nullptr;
    if (FAILED(SHParseDisplayName(pathText(path), nullptr, &list, 0, nullptr)) || !list)
        return false;
    bool recycleBin = false;
    IShellFolder* parent = nullptr;
    PCUITEMID_CHILD last = nullptr;
    // last points into list and is not a copy, so list is freed only after the description has
    // been read; parent is a reference of its own and is released here.
    if (SUCCEEDED(SHBindToParent(list, IID_IShellFolder, reinterpret_cast<void**>(&parent), &last)) && parent) {
        SHDESCRIPTIONID description = {};
        if (SUCCEEDED(SHGetDataFromIDListW(parent, last, SHGDFIL_DESCRIPTIONID, &description, sizeof description)))
            recycleBin = IsEqualCLSID(description.clsid, CLSID_RecycleBin) != FALSE;
        parent->Release();
    }
    CoTaskMemFree(list);
    return recycleBin;
}

// ---- temporary files and unique names

P<IURI> CSystem::getTempFolder() {
    std::vector<wchar_t> buffer;
    DWORD capacity = 200;
    DWORD length = 0;
    for (;;) {
        buffer.assign(capacity + 2, L'\0');
        length = GetTempPathW(capacity, buffer.data());
        // GetTempPathW returns the length when the path fits and the size it needs when it does
        // not. 30 with a capacity of 200 is accepted; 260 fails the test and leads to a try with
        // 400.
        if (length + 1 < capacity)
            break;
        capacity *= 2;
    }
    std::wstring path(buffer.data(), length);
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\')
        path += L'/';
    return nativePathToUri(stringOf(path));
}

P<IURI> CSystem::CreateTempFile(const String& prefix, const String& suffix) {
    ISystem* self = this;
    P<IURI> file = self->createFileWithUniqueName(self->getTempFolder(), prefix, suffix);
    // Locked only after the file exists, so creating it does not hold up other threads. Entering
    // the file here is what lets DeleteAllCreatedTempFiles() find it.
    CLock lock(m_createdTempFilesMutex);
    m_createdTempFiles->add(file);
    return file;
}

// Files that are gone already are passed over, and the list is cleared whatever DeleteFile()
// answers, so a file that could not be deleted is not tried again by a later call.
void CSystem::DeleteAllCreatedTempFiles() {
    CLock lock(m_createdTempFilesMutex);
    for (P<IEnum> files = enumerateArray(m_createdTempFiles); files->hasMore();) {
        P<IBase> element = files->nextMutable();
        IURI* file = kivo::cast<IURI>(element.get());
        if (FileExists(file))
            DeleteFile(file);
    }
    m_createdTempFiles->clear();
}

P<IURI> CSystem::createFileWithUniqueName(const IURI* folder, const String& prefix, const String& suffix) {
    const char* method = "kivo::win32::CSystem::createFileWithUniqueName";
    requireNamePart(prefix, "prefix", method, this);
    requireNamePart(suffix, "suffix", method, this);
    // A missing folder is created for a file. createFolderWithUniqueName() has no such step, and
    // CreateDirectoryW makes one level only, so there the parent must exist already.
    if (!FolderExists(folder))
        CreateFolder(folder, false);
    return createUniquelyNamed(folder, prefix, suffix, false);
}

// The new folder is not entered in m_createdTempFiles; DeleteAllCreatedTempFiles() leaves it
// alone, and the caller has to remove it.
P<IURI> CSystem::CreateTempFolder(const String& prefix, const String& suffix) {
    ISystem* self = this;
    return self->createFolderWithUniqueName(self->getTempFolder(), prefix, suffix);
}

P<IURI> CSystem::createFolderWithUniqueName(const IURI* folder, const String& prefix, const String& suffix) {
    const char* method = "kivo::win32::CSystem::createFolderWithUniqueName";
    requireNamePart(prefix, "prefix", method, this);
    requireNamePart(suffix, "suffix", method, this);
    return createUniquelyNamed(folder, prefix, suffix, true);
}

// Creates the item instead of first asking whether the name is free. CREATE_NEW and
// CreateDirectoryW both fail for an existing name, so two processes cannot end up with the same
// item. "log" and ".txt" give names such as "log0000BEEF.txt".
P<IURI> CSystem::createUniquelyNamed(const IURI* folder, const String& prefix, const String& suffix,
                                     bool folderItem) {
    const int kAttempts = 10000;
    P<CMersenneTwisterRandomNumberGenerator> random = getGlobalInstance<CMersenneTwisterRandomNumberGenerator>();
    std::wstring before = wideOf(prefix);
    // The final "/" makes the returned URI that of a folder, so names can later be resolved below
    // it.
    std::wstring after = wideOf(suffix) + (folderItem ? L"/" : L"");
    DWORD lastError = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        wchar_t digits[9];
        swprintf(digits, 9, L"%08X", random->nextUInt32());
        P<IURI> item = itemInFolder(folder, stringOf(before + digits + after));
        String path = String::toWChar(uriToNativePath(item, false));
        if (folderItem) {
            if (CreateDirectoryW(pathText(path), nullptr))
                return item;
        } else {
            HANDLE file = CreateFileW(pathText(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                // The empty file stays and reserves the name; the handle was opened without
                // sharing and would keep the caller from opening the file.
                CloseHandle(file);
                return item;
            }
        }
        // A try that fails for any reason is followed by another with a new number. Only the error
        // of the last one is kept, and it fills %ERRORDESC% when all 10000 have failed.
        lastError = GetLastError();
    }
    String message = folderItem ? localize(String("kivo.CSystem.CreateUniqueFolderFailed"),
                                           String("Error creating unique folder name."))
                                : localize(String("kivo.CSystem.CreateUniqueFileFailed"),
                                           String("Error creating unique file name."));
    throwWin32Error(lastError, message + " %ERRORDESC%");
}

// ---- members and conversions

P<IURI> CSystem::getMainExecutableFile() {
    return m_mainExecutable;
}

String CSystem::getLineSeparator() {
    return m_lineSeparator;
}

String CSystem::uriToNativePath(const IURI* uri, bool nonFileAsText) {
    if (!uri)
        return String(nullptr);
    return m_pathes->uriToNativePath(uri, nonFileAsText);
}

P<IURI> CSystem::nativePathToUri(const String& path) {
    return m_pathes->nativePathToUri(path);
}

// Translates the caller's bits into Windows flags: 10, which is 2 and 8, becomes ES_CONTINUOUS
// with ES_SYSTEM_REQUIRED. Without the continuous bit Windows only restarts its idle timers once.
// The state belongs to the calling thread, so the thread that set it has to clear it. Windows
// answers with the previous state, or 0 on failure.
bool CSystem::SetThreadExecutionState(int32_t flags) {
    EXECUTION_STATE state = 0;
    if (flags & 2)
        state |= ES_CONTINUOUS;
    if (flags & 4)
        state |= ES_DISPLAY_REQUIRED;
    if (flags & 8)
        state |= ES_SYSTEM_REQUIRED;
    // The leading "::" picks the Windows function; without it the method would call itself.
    return ::SetThreadExecutionState(state) != 0;
}

// Machine and process information.

uint32_t CSystem::getCurrentProcessId() {
    return GetCurrentProcessId();
}

COSVersionInfo CSystem::GetOSDescription() {
    return describeOperatingSystem(readOSVersionFacts());
}

void CSystem::getMemoryInfo(MemoryInfo& info) {
    MEMORYSTATUSEX status;
    // Zeroed first so that a failed call reports zeros and not stack contents. dwLength must hold
    // the structure's size, or Windows refuses the call.
    ZeroMemory(&status, sizeof(status));
    status.dwLength = sizeof(status);
    GlobalMemoryStatusEx(&status);
    info.totalVirtual = status.ullTotalVirtual;
    info.availableVirtual = status.ullAvailVirtual;
    info.totalPhysical = status.ullTotalPhys;
    info.availablePhysical = status.ullAvailPhys;
}

int32_t CSystem::GetProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<int32_t>(info.dwNumberOfProcessors);
}

P<IProcessorInformation> CSystem::getProcessorInformation() {
    return make<CProcessorInformation>();
}

P<IArray> CSystem::getDisplayInformation() {
    P<IArray> displays = CArray::create();
    DISPLAY_DEVICEW device;
    ZeroMemory(&device, sizeof(device));
    // Windows checks this size before it fills the structure, so it has to be set before the first
    // call. The loop ends at the first index that has no device; adapters that are not part of the
    // desktop are left out.
    device.cb = sizeof(device);
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, EDD_GET_DEVICE_INTERFACE_NAME); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
            displays->add(make<CDisplayInformation>(device).get());
    }
    return displays;
}

P<IEnum> CSystem::getNetworkAdapterInformation() {
    P<IArray> adapters = CArray::create();
    // A first guess that usually spares a second call. On overflow Windows writes the size it
    // needs into this variable, and the next pass allocates that much.
    ULONG size = 15000;
    int retries = 3;
    for (;;) {
        std::vector<unsigned char> buffer;
        try {
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            throw COutOfmemoryException(String(L"Not enought memory for 'IP_ADAPTER_ADDRESSES'"));
        }
        PIP_ADAPTER_ADDRESSES first = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data());
        ULONG result = adaptersAddressesFunction()(AF_UNSPEC, GAA_FLAG_INCLUDE_PREFIX, nullptr, first, &size);
        // The adapters may grow between two calls, so an overflow is retried up to three times,
        // four calls in all. A fourth overflow counts as an error like any other and ends the loop
        // with an empty list.
        if (result == ERROR_BUFFER_OVERFLOW && retries-- > 0)
            continue;
        if (result != ERROR_SUCCESS)
            break;
        // The entries are linked inside buffer, so they are read before this pass ends and the
        // buffer goes. Only Ethernet and wireless adapters are kept; loopback and tunnel entries
        // are passed over.
        for (PIP_ADAPTER_ADDRESSES adapter = first; adapter; adapter = adapter->Next) {
            if (adapter->IfType == IF_TYPE_ETHERNET_CSMACD || adapter->IfType == IF_TYPE_IEEE80211)
                adapters->add(make<CNetworkAdapterInformation>(*adapter).get());
        }
        break;
    }
    return enumerateArray(adapters);
}

bool CSystem::isTouchInputAvailable() {
    if (isWinXP())
        return false;
    const int digitizer = GetSystemMetrics(SM_DIGITIZER) & 0xFF;
    // The digitizer must be ready and also take touch or several inputs. 0x81, ready with
    // integrated touch, gives true; 0x84, ready with only an integrated pen, gives false.
    return (digitizer & NID_READY) != 0 && (digitizer & (NID_MULTI_INPUT | NID_INTEGRATED_TOUCH)) != 0;
}

P<IFileTimes> CSystem::getFileTimes(const IURI* uri) {
    return make<CFileTimes>(uri);
}

namespace {

// One answer for every hub of the process: -1 until asked, then 0 or 1.
int32_t g_dpiAwareness = -1;

// Both functions are looked up by name at run time, because older Windows versions lack them and a
// direct import would keep the program from loading there.
typedef HRESULT(WINAPI* GetProcessDpiAwarenessFunction)(HANDLE, int*);
typedef BOOL(WINAPI* IsProcessDPIAwareFunction)();

} // namespace

bool CSystem::isDPIAware() {
    // The answer is worked out once and kept, so a change of the process's awareness after the
    // first call is not seen.
    if (g_dpiAwareness != -1)
        return g_dpiAwareness > 0;
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        if (auto query = procedureOf<GetProcessDpiAwarenessFunction>(shcore, "GetProcessDpiAwareness")) {
            int awareness = 0;
            // Windows reports 0 for unaware and higher values for system and per-monitor
            // awareness; both of these count as aware. When the query fails the cache stays -1,
            // which sends the code on to User32.dll.
            if (query(nullptr, &awareness) == S_OK)
                g_dpiAwareness = awareness != 0 ? 1 : 0;
        }
        FreeLibrary(shcore);
    }
    if (g_dpiAwareness == -1) {
        if (HMODULE user32 = LoadLibraryW(L"User32.dll")) {
            if (auto query = procedureOf<IsProcessDPIAwareFunction>(user32, "IsProcessDPIAware"))
                g_dpiAwareness = query() == 1 ? 1 : 0;
            FreeLibrary(user32);
        }
    }
    // Neither function was there to answer, so the process counts as unaware. Storing 0 also
    // spares later calls the search.
    if (g_dpiAwareness == -1)
        g_dpiAwareness = 0;
    return g_dpiAwareness > 0;
}

// Packs major and minor into one number: 6.10 gives 0x0006000A, which compares correctly as a
// whole. The answer is 0 when the library cannot be loaded, has no DllGetVersion or fails in it.
int32_t CSystem::getDllVersion(const String& library) {
    std::wstring name = wideOf(library);
    HMODULE module = LoadLibraryW(name.c_str());
    if (!module)
        return 0;
    int32_t version = 0;
    if (auto dllGetVersion = procedureOf<DLLGETVERSIONPROC>(module, "DllGetVersion")) {
        DLLVERSIONINFO info;
        ZeroMemory(&info, sizeof(info));
        info.cbSize = sizeof(info);
        if (dllGetVersion(&info) == S_OK)
            version = static_cast<int32_t>((info.dwMajorVersion << 16) | info.dwMinorVersion);
    }
    FreeLibrary(module);
    return version;
}

// -1 in the cache means not asked yet. An unknown version, 0, is stored as 0x40000, which reads as
// 4.0: tests for 4.0 then pass, tests for anything newer fail, and the library is not loaded again
// for each question.
int32_t CSystem::cachedDllVersion(int32_t& cache, const wchar_t* library) {
    if (cache == -1) {
        int32_t version = getDllVersion(String(library));
        cache = version == 0 ? 0x40000 : version;
    }
    return cache;
}

int32_t CSystem::getShell32Version() {
    return cachedDllVersion(m_shell32Version, L"shell32.dll");
}

int32_t CSystem::getShlwapiVersion() {
    return cachedDllVersion(m_shlwapiVersion, L"shlwapi.dll");
}

int32_t CSystem::getComctl32Version() {
    return cachedDllVersion(m_comctl32Version, L"comctl32.dll");
}

namespace {

bool versionAtLeast(int32_t version, int32_t major, int32_t minor) {
    // Compares major and minor in one step: 6.10 is 0x0006000A and 5.82 is 0x00050052, so 6.10 is
    // the later one although its minor part is smaller. minor must fit in 16 bits, or it would run
    // into the major part.
    return static_cast<uint32_t>(version) >= ((static_cast<uint32_t>(major) << 16) | static_cast<uint32_t>(minor));
}

} // namespace

bool CSystem::isShell32VersionAtLeast(int32_t major, int32_t minor) {
    return versionAtLeast(getShell32Version(), major, minor);
}

bool CSystem::isShlwapiVersionAtLeast(int32_t major, int32_t minor) {
    return versionAtLeast(getShlwapiVersion(), major, minor);
}

bool CSystem::isComctl32VersionAtLeast(int32_t major, int32_t minor) {
    return versionAtLeast(getComctl32Version(), major, minor);
}

namespace {

// The other (Windows 9x) line has no such release.
const uint32_t kNever = 0xFFFFFFFFu;

} // namespace

bool CSystem::isWinNT() {
    return isWindowsNT();
}

bool CSystem::isWin98OrLater() {
    // The first pair is the lowest version on the NT line, the second the lowest on the 9x line.
    // NT 4.0 therefore answers false here, as its own line is tested against 5.0.
    return isWindowsVersionAtLeast(5, 0, 4, 10);
}

bool CSystem::isWinMeOrLater() {
    return isWindowsVersionAtLeast(5, 0, 4, 90);
}

bool CSystem::isWin2000OrLater() {
    return isWindowsVersionAtLeast(5, 0, kNever, kNever);
}

bool CSystem::isWinXP() {
    // Exactly 5.1: version 5.2 is not XP here but does count in isWinXPOrLater().
    return isWindowsVersion(5, 1);
}

bool CSystem::isWinXPOrLater() {
    return isWindowsVersionAtLeast(5, 1, kNever, kNever);
}

bool CSystem::isWinVistaOrLater() {
    return isWindowsVersionAtLeast(6, 0, kNever, kNever);
}

bool CSystem::isWin7OrLater() {
    return isWindowsVersionAtLeast(6, 1, kNever, kNever);
}

bool CSystem::isWin8OrLater() {
    return isWindowsVersionAtLeast(6, 2, kNever, kNever);
}


// ---- shell item-id lists

namespace {

// Read in place of a list the caller did not pass: the desktop.
const USHORT kEmptyIDList[1] = {0};

LPCITEMIDLIST orEmpty(LPCITEMIDLIST list) {
    return list ? list : reinterpret_cast<LPCITEMIDLIST>(kEmptyIDList);
}

// size bytes of items in new shell memory, with three bytes more of which the
// first two terminate the list; null when the memory cannot be had.
LPITEMIDLIST terminatedCopy(IWin32System* hub, const void* items, uint32_t size) {
    uint8_t* copy = static_cast<uint8_t*>(hub->allocShellMemory(size + 3));
    if (!copy)
        return nullptr;
    CopyMemory(copy, items, size);
    copy[size] = 0;
    copy[size + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(copy);
}

// SHGetPathFromIDListW; false also for the "::{CLSID}" parsing names that
// some shells give virtual folders such as the printers, which name no file.
bool fileSystemPathOf(LPCITEMIDLIST list, wchar_t* buffer) {
    return SHGetPathFromIDListW(list, buffer) && !(buffer[0] == L':' && buffer[1] == L':');
}

bool endsWithSeparator(const std::wstring& path) {
    return !path.empty() && (path.back() == L'/' || path.back() == L'\\');
}

} // namespace

// Cuts the list before its last item and returns new copies of both parts, which the caller frees
// with freeShellMemory(). With items of 20 and 30 bytes the parent part is 20 bytes and the last
// part 30, each with a terminator added. A list of one item leaves an empty parent, the desktop.
// Either part is null when memory runs out.
LPITEMIDLIST CSystem::splitIDList(LPCITEMIDLIST list, LPITEMIDLIST* last) {
    list = orEmpty(list);
    // The list itself when it is empty, so that both parts come out empty.
    LPCITEMIDLIST lastItem = ILFindLastID(list);
    uint32_t parentSize = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(lastItem) -
                                                reinterpret_cast<const uint8_t*>(list));
    if (last)
        *last = terminatedCopy(this, lastItem, lastItem->mkid.cb);
    return terminatedCopy(this, list, parentSize);
}

// Binds the folder that holds the list's last item. On success the caller owns the interface and,
// when asked for, the item in *last; on failure *last is null, so there is nothing to free.
void* CSystem::bindToParent(LPCITEMIDLIST list, REFIID iid, LPITEMIDLIST* last) {
    if (last)
        *last = nullptr;
    LPITEMIDLIST parent = splitIDList(list, last);
    void* object = parent ? bindToObject(parent, iid) : nullptr;
    freeShellMemory(parent);
    if (!object && last && *last) {
        freeShellMemory(*last);
        *last = nullptr;
    }
    return object;
}

// The caller owns the returned reference and must cast it to the interface that iid names, since
// void* carries no type. Null stands for every kind of failure.
void* CSystem::bindToObject(LPCITEMIDLIST list, REFIID iid) {
    IShellFolder* desktop = getDesktopShellFolder();
    if (!desktop)
        return nullptr;
    list = orEmpty(list);
    void* object = nullptr;
    // The desktop does not bind to itself; it is asked for the interface.
    HRESULT result = list->mkid.cb == 0 ? desktop->QueryInterface(iid, &object)
                                        : desktop->BindToObject(list, nullptr, iid, &object);
    desktop->Release();
    return SUCCEEDED(result) ? object : nullptr;
}

void* CSystem::getUIObjectOf(LPCITEMIDLIST list, REFIID iid, HWND owner) {
    LPITEMIDLIST last = nullptr;
    IShellFolder* parent = static_cast<IShellFolder*>(bindToParent(list, IID_IShellFolder, &last));
    if (!parent)
        return nullptr;
    void* object = nullptr;
    // The parent folder takes items relative to itself, which is why the last item is passed and
    // not the full list.
    LPCITEMIDLIST items[1] = {last};
    if (!last || FAILED(parent->GetUIObjectOf(owner, 1, items, iid, nullptr, &object)))
        object = nullptr;
    parent->Release();
    freeShellMemory(last);
    return object;
}

// An item counts as a link when its folder can supply an IShellLinkW for it. The target is read as
// it is stored; the link is not asked to search for a target that has moved. With copyWhenNoLink
// false, null tells the caller that there is no target.
LPITEMIDLIST CSystem::resolveShellLink(LPCITEMIDLIST list, bool copyWhenNoLink) {
    LPITEMIDLIST target = nullptr;
    IShellLinkW* link = static_cast<IShellLinkW*>(getUIObjectOf(list, IID_IShellLinkW, nullptr));
    if (link) {
        if (FAILED(link->GetIDList(&target)))
            target = nullptr;
        link->Release();
    }
    // The caller owns what it receives, also for an item that is no link.
    if (!target && copyWhenNoLink)
        target = cloneIDList(list);
    return target;
}

IShellFolder* CSystem::getDesktopShellFolder() {
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)))
        return nullptr;
    return desktop;
}

String CSystem::getPathFromIDList(LPCITEMIDLIST list, bool resolveLinks) {
    list = orEmpty(list);
    LPITEMIDLIST resolved = nullptr;
    if (resolveLinks) {
        resolved = resolveShellLink(list, true);
        if (!resolved)
            return String(nullptr);
        list = resolved;
    }
    // Binding succeeds only for items that act as folders. The object itself is not needed and is
    // released at once; the answer decides about the final backslash further down.
    IShellFolder* folder = static_cast<IShellFolder*>(bindToObject(list, IID_IShellFolder));
    bool isFolder = folder != nullptr;
    if (folder)
        folder->Release();
    wchar_t buffer[521] = {};
    bool hasPath = fileSystemPathOf(list, buffer) && buffer[0] != 0;
    // list may point into resolved, so this has to wait until the path has been read. With
    // resolveLinks false, resolved is null and there is nothing to free.
    freeShellMemory(resolved);
    if (!hasPath)
        return String(nullptr);
    std::wstring path(buffer);
    // The final backslash marks a folder for the conversion to a URI: "C:\Users" becomes
    // "C:\Users\", while "C:\" has its separator already.
    if (isFolder && !endsWithSeparator(path))
        path += L'\\';
    return stringOf(path);
}

P<IURI> CSystem::getURIFromIDList(LPCITEMIDLIST list, bool resolveLinks) {
    String path = getPathFromIDList(list, resolveLinks);
    if (path->isNull())
        return nullptr;
    return nativePathToUri(path);
}

// A null list gives a newly allocated empty list and not null, so a null result can only mean that
// memory ran out.
LPITEMIDLIST CSystem::cloneIDList(LPCITEMIDLIST list) {
    list = orEmpty(list);
    return terminatedCopy(this, list, CItemIDList::contentSizeOf(list));
}

// Uses the shell's own allocator, the counterpart of allocShellMemory(). Lists received from the
// shell must go back the same way and never through delete or free.
void CSystem::freeShellMemory(void* memory) {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return;
    allocator->Free(memory);
    allocator->Release();
}

void* CSystem::allocShellMemory(size_t byteCount) {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return nullptr;
    void* memory = allocator->Alloc(byteCount);
    allocator->Release();
    return memory;
}

P<IURI> CSystem::getSpecialFolderURI(int32_t csidl) {
    LPITEMIDLIST location = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &location)) || !location)
        return nullptr;
    // Owned from here on, so that every way out frees the shell's list.
    P<CItemIDList> folder = CItemIDList::create(location, false);
    wchar_t buffer[1040] = {};
    // Virtual folders such as Computer have no path and are named by a shellid URI instead.
    // location may still be read here because folder keeps the list alive.
    if (!fileSystemPathOf(location, buffer))
        return createShellIdURI(folder.get(), true);
    std::wstring path(buffer);
    if (path.empty())
        return nullptr;
    if (!endsWithSeparator(path))
        path += L'/';
    return nativePathToUri(stringOf(path));
}

// Folders, user and shell.

namespace {

// A value of the user's Shell Folders key; the null string when it is
// missing or cannot be read.
String shellFolderValue(const wchar_t* name) {
    // Callers use the registry only as a fallback, so a missing key or a failed read must not
    // raise an error but let them go on to their next choice.
    try {
        CRegistryValueStore store(HKEY_CURRENT_USER,
                                  String(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"), 1);
        return store.loadString(String(name), String(nullptr), nullptr);
    } catch (...) {
        return String(nullptr);
    }
}

// The CSIDL of a folder kind, or -1 for a kind outside the list.
int csidlOfKind(int32_t kind) {
    // The position in the table is the kind, so reordering it would change what callers get. Kinds
    // 0 and 4 are both the documents folder, which isDocumentsKind() has to match.
    static const int kCsidls[] = {CSIDL_PERSONAL,        CSIDL_MYMUSIC,      CSIDL_MYVIDEO,
                                  CSIDL_MYPICTURES,      CSIDL_PERSONAL,     CSIDL_STARTUP,
                                  CSIDL_COMMON_PICTURES, CSIDL_COMMON_VIDEO, CSIDL_COMMON_MUSIC,
                                  CSIDL_PROFILE,         CSIDL_NETHOOD,      CSIDL_DRIVES};
    if (kind < 0 || kind >= static_cast<int32_t>(sizeof(kCsidls) / sizeof(kCsidls[0])))
        return -1;
    return kCsidls[kind];
}

// EXTENDED_NAME_FORMAT's DOMAIN\user form.
const int kNameSamCompatible = 2;

bool isDocumentsKind(int32_t kind) {
    return kind == 0 || kind == 4;
}

// Calls fill with a buffer of 520 units and then, when the answer does not
// fit, with one of the size asked for; a result of 0 raises the Windows error.
template <class Fill> std::wstring filledPath(Fill fill) {
    // A path of 600 units: the first call answers 601, the size with the terminator, and the
    // second gets a buffer of 602 and answers 600. An answer that still does not fit, as when the
    // path has grown meanwhile, is raised as an error.
    std::vector<wchar_t> buffer(521, 0);
    DWORD length = fill(buffer.data(), 520);
    if (length >= 520) {
        buffer.assign(length + 1, 0);
        length = fill(buffer.data(), length);
    }
    if (length == 0 || length >= buffer.size())
        throwWin32Error(GetLastError(), String(nullptr));
    return std::wstring(buffer.data(), length);
}

} // namespace

P<IURI> CSystem::folderUriOf(const String& path) {
    std::wstring text = wideOf(path);
    if (text.empty() || (text.back() != L'/' && text.back() != L'\\'))
        text += L'\\';
    return nativePathToUri(stringOf(text));
}

P<IURI> CSystem::firstFixedDrive() {
    // Bit 0 stands for A, so C is tested with 1 << 2. The search starts at C to leave out the
    // letters of floppy drives; null when no fixed drive is found.
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (!(drives & (1u << (letter - 'A'))))
            continue;
        char root[] = {letter, ':', '\\', 0};
        if (GetDriveTypeA(root) == DRIVE_FIXED)
            return folderUriOf(String::fromCodePage(root));
    }
    return nullptr;
}

void CSystem::shellOpen(const IURI* uri) {
    // A URI that is no file is passed on as its text, so that the shell can open it with the
    // program registered for its scheme.
    std::wstring target = wideOf(uriToNativePath(uri, true));
    ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

P<IURI> CSystem::getAssociatedApplication(const IURI* uri) {
    std::wstring path = wideOf(kivo::uriToNativePath(uri, false));
    wchar_t executable[260] = {0};
    DWORD size = 260;
    // A type without an association of its own falls back to the one for "*", the entry for all
    // files.
    if (AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE, path.c_str(), L"open", executable, &size) < 0)
        return nullptr;
    return kivo::nativePathToUri(String::fromWChar(executable));
}

P<IURI> CSystem::getLocalAppDataFolder() {
    // Tries the shell first, then the registry's "Local AppData", then "AppData". When none has a
    // value, NT systems answer null and the 9x line its first fixed drive.
    if (P<IURI> folder = getSpecialFolderURI(CSIDL_LOCAL_APPDATA))
        return folder;
    String path = shellFolderValue(L"Local AppData");
    if (path->isNull())
        path = shellFolderValue(L"AppData");
    if (path->isEmpty())
        return isWinNT() ? nullptr : firstFixedDrive();
    return folderUriOf(path);
}

P<IURI> CSystem::getDesktopFolder() {
    if (P<IURI> folder = getSpecialFolderURI(CSIDL_DESKTOPDIRECTORY))
        return folder;
    String path = shellFolderValue(L"Desktop");
    if (path->isNull())
        return nullptr;
    return folderUriOf(path);
}

// Falls back step by step: the folder of the kind, the documents folder, the registry's "Personal"
// value, and last null on NT or the first fixed drive on the 9x line. For the documents kinds the
// second step is skipped, because it would repeat the query that has just failed.
P<IURI> CSystem::getUserFilesFolder(int32_t kind) {
    const int csidl = csidlOfKind(kind);
    if (csidl != -1) {
        if (P<IURI> folder = getSpecialFolderURI(csidl))
            return folder;
    }
    if (!isDocumentsKind(kind)) {
        if (P<IURI> documents = getSpecialFolderURI(CSIDL_PERSONAL))
            return documents;
    }
    String path = shellFolderValue(L"Personal");
    if (!path->isNull()) {
        if (P<IURI> folder = folderUriOf(path))
            return folder;
    }
    return isWinNT() ? nullptr : firstFixedDrive();
}

// Answers with shellid URIs, except for kind 8, which goes through getSpecialFolderURI() and gives
// a file URI when the folder has a path. Kinds outside 0 to 9 are not looked up and get the
// documents folder, as do kinds whose own folder is missing.
P<IURI> CSystem::getSpecialFolder(int32_t kind) {
    P<IURI> folder;
    if (kind == 8)
        folder = getSpecialFolderURI(CSIDL_COMMON_MUSIC);
    else if (kind >= 0 && kind <= 9)
        folder = CFileSystem::getSpecialFolderShellIdURI(csidlOfKind(kind));
    if (!folder && !isDocumentsKind(kind))
        folder = CFileSystem::getSpecialFolderShellIdURI(CSIDL_PERSONAL);
    return folder;
}

P<IURI> CSystem::getCurrentFolder() {
    std::wstring current = filledPath([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
    std::wstring full = filledPath([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(current.c_str(), size, buffer, nullptr);
    });
    return folderUriOf(stringOf(full));
}

P<IURI> CSystem::getOSFolder() {
    std::wstring folder = filledPath([](wchar_t* buffer, DWORD size) { return GetWindowsDirectoryW(buffer, size); });
    return folderUriOf(stringOf(folder));
}

String CSystem::getUserName() {
    if (m_getUserNameEx) {
        ULONG size = 0;
        // Called without a buffer to learn the size, so the expected outcome is a failure with
        // ERROR_MORE_DATA. Should the call succeed all the same, 1000 is taken as the size.
        if (m_getUserNameEx(kNameSamCompatible, nullptr, &size)) {
            size = 1000;
        } else {
            DWORD error = GetLastError();
            if (error != ERROR_MORE_DATA)
                throwWin32Error(error, String(nullptr));
        }
        // Some room to spare, in case the name is longer by the second call: a size of 12 is
        // raised to 22, and the buffer has 23 units, the last of them a zero that Windows is not
        // told about.
        size += 10;
        std::vector<wchar_t> name(size + 1, 0);
        if (!m_getUserNameEx(kNameSamCompatible, name.data(), &size))
            throwWin32Error(GetLastError(), String(nullptr));
        return String::fromWChar(name.data());
    }
    // The older way, with the same two calls but code-page text. It gives the user's name alone,
    // without the domain that the first way puts in front.
    DWORD size = 0;
    if (!GetUserNameA(nullptr, &size)) {
        DWORD error = GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER)
            throwWin32Error(error, String(nullptr));
    }
    size += 10;
    std::vector<char> name(size + 1, 0);
    if (!GetUserNameA(name.data(), &size))
        throwWin32Error(GetLastError(), String(nullptr));
    return String::fromCodePage(name.data());
}

} // namespace win32
} // namespace kivo
