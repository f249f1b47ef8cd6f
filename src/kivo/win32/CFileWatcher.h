// A file watcher over the shell's change notifications. The shell posts
// them to a hidden window made on the thread of the first folder added,
// which must pump messages; the window only queues them, and a worker
// thread of the watcher turns each into the URI of its item and calls the
// listeners, last added first, one call at a time. A removal on another
// thread returns only once a call of that listener under way has ended; the
// listener itself may remove itself or another during its call.
//
// clear() and the destructor wait for the worker with the watcher's state
// lock held: a listener must not clear its own watcher or drop its last
// reference, nor add a folder to it while another thread clears it.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileWatcher.h"
#include "kivo/IFileWatcherListener.h"
#include "kivo/ISignal.h"
#include "kivo/IThread.h"
#include "kivo/P.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/CMessageWindow.h"
#include "kivo/win32/TGuardedListenerList.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

namespace kivo {

class IURI;

namespace win32 {

class CFileWatcher : public CObject, public virtual IFileWatcher, public CMessageWindow::IMessageListener {
public:
    // The window message the shell's notifications arrive with.
    static constexpr UINT kNotificationMessage = 0x1402;

    // One queued notification: copies of its two item-id lists (for a
    // rename the old and the new name), each null when absent, and its kind.
    class WatcherEventData : public CObject {
    public:
        WatcherEventData(LPCITEMIDLIST item, LPCITEMIDLIST newItem, int32_t kind);

        P<CItemIDList> item;
        P<CItemIDList> newItem;
        int32_t kind;
    };

    CFileWatcher();
    ~CFileWatcher() override;
    static P<CFileWatcher> create();

    // Raises the shell's error for a "file" path it cannot parse and the
    // errors of a bad "shellid" URI, of the window and of the thread.
    void addUri(const IURI* folder, bool recursive) override;
    void addListener(IFileWatcherListener* listener) override;
    void addOwnedListener(IFileWatcherListener* listener) override;
    bool removeListener(IFileWatcherListener* listener) override;
    void clear() override;

    // Queues the shell's notifications; on the window's thread.
    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The listener kind of a shell event; 0 for the events the watcher ignores.
    static int32_t kindOfShellEvent(LPARAM event);
    // The "file" URI of an item that has a path (a folder's ending with "/"),
    // else its "shellid" URI; null for a null or empty list (the root).
    static P<IURI> getItemURI(const CItemIDList* list);

    // The window's handle; null while the watcher watches nothing.
    HWND getMessageWindowHandle() const;

private:
    struct Registration {
        ULONG id;
        // Held for as long as the shell may read it.
        P<CItemIDList> list;
    };

    void startWorker();
    void stopWorker();
    // The worker thread's loop, until the stop flag is set.
    void run();
    void deliver(const WatcherEventData& event);

    // With a lock of its own: the worker takes its snapshots while clear()
    // holds the state lock waiting for the worker.
    TGuardedListenerList<IFileWatcherListener> m_listeners;
    // Serialises addUri and clear; guards the window, the registrations and
    // the worker thread.
    CMutexHolder m_stateLock;
    P<CMessageWindow> m_messageWindow;
    std::vector<Registration> m_registrations;
    // Guards the queue and the wake signal, between the window's thread and
    // the worker.
    CMutexHolder m_queueLock;
    P<ISignal> m_wakeSignal;
    std::deque<P<WatcherEventData>> m_queue;
    P<IThread> m_worker;
    std::atomic<bool> m_stop;
};

} // namespace win32
} // namespace kivo
