/*
 * Turns shell change notifications for watched folders into listener calls. addUri registers a
 * folder against a message window; onMessage queues each notification it recognises, and a worker
 * thread takes them one by one, builds URIs and calls the listeners. m_stateLock guards the
 * window, the registrations and the worker, m_queueLock the queue and the wake signal; the queue
 * lock may be taken inside the state lock, not the other way round. clear undoes all of it, and a
 * later addUri starts afresh.
 */
#include "kivo/win32/CFileWatcher.h"

#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/ILogManager.h"
#include "kivo/IPathes.h"
#include "kivo/ISignalFactory.h"
#include "kivo/IThreadManager.h"
#include "kivo/IURI.h"
#include "kivo/String.h"
#include "kivo/TMemberCallback.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CShellFileObject.h"
#include "kivo/win32/CShellFolder.h"
#include "kivo/win32/ShellChangeNotifyFunctions.h"
#include "kivo/win32/ShellIdURI.h"

#include <objbase.h>

namespace kivo {
namespace win32 {

namespace {

// Interrupt and shell level, without SHCNRF_NewDelivery: the message then
// carries the two item-id lists at wParam and the event in lParam.
constexpr int kSources = 0xFF;
// All 32 bits, so SHCNE_INTERRUPT is included; kindOfShellEvent later drops the events that have
// no kind here.
constexpr LONG kEvents = static_cast<LONG>(0xFFFFFFFF);
// Without events the worker still wakes now and then.
constexpr int64_t kIdleWakeMs = 10000;

// A failing event must neither end the worker nor unwind through the C
// runtime's thread start: it is logged and dropped.
void logDropped(const CException* failure) noexcept {
    // Fetching the log manager may itself throw, and an exception leaving a noexcept function
    // would end the process.
    try {
        P<ILogManager> logs = getGlobalInstance<ILogManager>();
        if (failure)
            logs->logException(String(L"kivo_shared"), *failure);
        else
            logs->logError(String(L"kivo_shared"), String(L"unknown exception"));
    } catch (...) {
    }
}

// The shell folders the worker binds are apartment objects.
class ComOnThisThread {
public:
    ComOnThisThread() : m_entered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComOnThisThread() {
        // Each successful CoInitializeEx, S_FALSE included, needs one CoUninitialize; a failed one
        // must have none. Copying is deleted for the same reason.
        if (m_entered)
            CoUninitialize();
    }
    ComOnThisThread(const ComOnThisThread&) = delete;
    ComOnThisThread& operator=(const ComOnThisThread&) = delete;

private:
    bool m_entered;
};

} // namespace

// Either list may be null and then stays a null pointer, which run and deliver test for.
CFileWatcher::WatcherEventData::WatcherEventData(LPCITEMIDLIST item, LPCITEMIDLIST newItem, int32_t kind)
    : item(item ? CItemIDList::create(item, true) : nullptr),
      newItem(newItem ? CItemIDList::create(newItem, true) : nullptr),
      kind(kind) {}

CFileWatcher::CFileWatcher() : m_stop(false) {}

CFileWatcher::~CFileWatcher() {
    try {
        clear();
    } catch (const CException& failure) {
        logDropped(&failure);
    } catch (...) {
        logDropped(nullptr);
    }
}

P<CFileWatcher> CFileWatcher::create() {
    return make<CFileWatcher>();
}

void CFileWatcher::addUri(const IURI* folder, bool recursive) {
    // Unsuitable URIs are ignored without an error, as are schemes other than file and shellid
    // below.
    if (!folder || folder->isEmpty() || !folder->isFolder() || folder->isRelative())
        return;
    P<CItemIDList> list;
    if (folder->hasScheme(String("file")))
        list = CFileSystem::itemIDListFromPath(uriToNativePath(folder, false));
    else if (folder->hasScheme(String("shellid")))
        list = parseShellIdURI(folder);
    else
        return;

    CLock lock(m_stateLock);
    if (!m_messageWindow) {
        P<CMessageWindow> window = CMessageWindow::create();
        window->addListener(this);
        m_messageWindow = window;
    }
    // Started before the folder is registered: onMessage drops notifications while there is no
    // wake signal, and startWorker creates it.
    if (!m_worker)
        startWorker();

    ShellChangeNotifyFunctions& shell = shellChangeNotifyFunctions();
    if (!shell.registerWindow)
        return;
    SHChangeNotifyEntry entry = {list->getIDList(), recursive ? TRUE : FALSE};
    ULONG id = shell.registerWindow(m_messageWindow->getWindow(), kSources, kEvents, kNotificationMessage, 1, &entry);
    // An id of 0 means the shell refused; the folder goes unwatched, while the window and worker
    // stay for other folders.
    if (id != 0)
        m_registrations.push_back(Registration{id, list});
}

void CFileWatcher::addListener(IFileWatcherListener* listener) {
    m_listeners.add(listener);
}

void CFileWatcher::addOwnedListener(IFileWatcherListener* listener) {
    m_listeners.addOwned(listener);
}

bool CFileWatcher::removeListener(IFileWatcherListener* listener) {
    return m_listeners.remove(listener);
}

// Cuts the flow from its source: registrations first, then the window, then the worker. The state
// lock is held throughout, so an addUri on another thread waits for the end.
void CFileWatcher::clear() {
    CLock lock(m_stateLock);
    ShellChangeNotifyFunctions& shell = shellChangeNotifyFunctions();
    for (const Registration& registration : m_registrations) {
        if (shell.deregister)
            shell.deregister(registration.id);
    }
    m_registrations.clear();
    if (m_messageWindow) {
        m_messageWindow->removeListener(this);
        m_messageWindow = nullptr;
    }
    stopWorker();
}

void CFileWatcher::startWorker() {
    // A previous stopWorker leaves this true; it must be false before the thread starts, or run
    // would return at once.
    m_stop = false;
    P<ISignal> signal = createSignal();
    signal->reset();
    {
        CLock queueLock(m_queueLock);
        m_wakeSignal = signal;
    }
    // The worker holds no reference: the watcher ends it before it goes.
    m_worker = createThread(TMemberCallback(this, &CFileWatcher::run, false));
}

void CFileWatcher::stopWorker() {
    P<ISignal> signal;
    {
        CLock queueLock(m_queueLock);
        // Copied out so that the queue lock is free during the join; the worker takes that lock
        // itself and could not finish otherwise.
        signal = m_wakeSignal;
    }
    if (m_worker) {
        // Set before the signal, so the woken worker sees it and leaves.
        m_stop = true;
        if (signal)
            signal->set();
        m_worker->join(0);
        m_worker = nullptr;
    }
    CLock queueLock(m_queueLock);
    // From here on onMessage finds no signal and drops what arrives; events still queued are
    // discarded undelivered.
    m_wakeSignal = nullptr;
    m_queue.clear();
}

void CFileWatcher::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNotificationMessage || !wParam)
        return;
    int32_t kind = kindOfShellEvent(lParam);
    if (kind == 0)
        return;
    // wParam points to two lists: the item, and for a rename the item under its new name.
    const LPCITEMIDLIST* lists = reinterpret_cast<const LPCITEMIDLIST*>(wParam);
    P<WatcherEventData> event = make<WatcherEventData>(lists[0], lists[1], kind);
    CLock queueLock(m_queueLock);
    // A notification still in the window's queue after clear() is dropped.
    if (!m_wakeSignal)
        return;
    m_queue.push_back(event);
    m_wakeSignal->set();
}

// Maps a shell event to a listener kind: SHCNE_INTERRUPT with SHCNE_CREATE, 0x80000002, is masked
// to 0x2 and gives kCreated.
int32_t CFileWatcher::kindOfShellEvent(LPARAM event) {
    // Changes the file system reports (the interrupt-level source) carry
    // SHCNE_INTERRUPT beside their event; they are the same events.
    switch (static_cast<LONG>(event) & ~static_cast<LONG>(SHCNE_INTERRUPT)) {
    case SHCNE_RENAMEITEM:
    case SHCNE_RENAMEFOLDER:
        return IFileWatcherListener::kRenamed;
    case SHCNE_CREATE:
    case SHCNE_MKDIR:
        return IFileWatcherListener::kCreated;
    case SHCNE_DELETE:
    case SHCNE_RMDIR:
        return IFileWatcherListener::kDeleted;
    case SHCNE_ATTRIBUTES:
        return IFileWatcherListener::kChanged;
    // Other events, SHCNE_UPDATEITEM among them, give 0 and are not queued.
    default:
        return 0;
    }
}

P<IURI> CFileWatcher::getItemURI(const CItemIDList* list) {
    // An empty list is the desktop itself, which has no parent to split off.
    if (!list || list->isNull() || list->isEmpty())
        return nullptr;
    P<CItemIDList> parent;
    P<CItemIDList> last;
    list->split(parent, last);
    P<CShellFolder> folder = CShellFolder::create(*parent);
    return CShellFileObject::create(folder.get(), last.get())->getURI();
}

HWND CFileWatcher::getMessageWindowHandle() const {
    CLock lock(m_stateLock);
    return m_messageWindow ? m_messageWindow->getWindow() : nullptr;
}

void CFileWatcher::run() {
    ComOnThisThread com;
    P<ISignal> signal;
    {
        CLock queueLock(m_queueLock);
        signal = m_wakeSignal;
    }
    while (!m_stop) {
        signal->wait(kIdleWakeMs);
        // Reset before the queue is read: an event queued after this sets the signal again, so its
        // wake-up is not lost.
        signal->reset();
        if (m_stop)
            break;
        P<WatcherEventData> event;
        {
            CLock queueLock(m_queueLock);
            if (!m_queue.empty()) {
                event = m_queue.front();
                m_queue.pop_front();
                // One event per turn; the rest without waiting.
                if (!m_queue.empty())
                    signal->set();
            }
        }
        // An idle wake-up finds the queue empty and ends here.
        if (!event || event->kind <= 0 || !event->item)
            continue;
        if (m_stop)
            break;
        try {
            deliver(*event);
        } catch (const CException& failure) {
            logDropped(&failure);
        } catch (...) {
            logDropped(nullptr);
        }
    }
}

// A rename reaches listeners twice: onFileEvent with the old URI, then onFileRenamed with both.
// Without a new item or its URI, the first call stands alone.
void CFileWatcher::deliver(const WatcherEventData& event) {
    P<IURI> uri = getItemURI(event.item.get());
    if (!uri || uri->isEmpty())
        return;
    m_listeners.callEachFromLast([&](IFileWatcherListener* listener) { listener->onFileEvent(uri.get(), event.kind); });
    if (event.kind != IFileWatcherListener::kRenamed || !event.newItem)
        return;
    P<IURI> newUri = getItemURI(event.newItem.get());
    if (!newUri)
        return;
    m_listeners.callEachFromLast(
        [&](IFileWatcherListener* listener) { listener->onFileRenamed(uri.get(), newUri.get()); });
}

} // namespace win32
} // namespace kivo
