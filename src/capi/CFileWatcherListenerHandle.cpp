/*
 * Adds a new listener to a watcher and gives the host a handle that controls it. The handle does
 * not keep the watcher, so its end only silences the listener.
 */
#include "capi/CFileWatcherListenerHandle.h"

#include "kivo/IFileWatcher.h"

#include <memory>

namespace kivo {
namespace capi {

CFileWatcherListenerHandle::CFileWatcherListenerHandle(const P<CFileWatcherListener>& listener)
    : CInstanceWrapper(listener.get()), m_listener(listener) {}

CFileWatcherListenerHandle* CFileWatcherListenerHandle::create(IFileWatcher* watcher,
                                                               KIVO_FILE_EVENT_CALLBACK event,
                                                               KIVO_FILE_RENAMED_CALLBACK renamed) {
    P<CFileWatcherListener> listener = CFileWatcherListener::create(event, renamed);
    // Deletes the handle if adding the listener throws; only a registered one is released to the
    // host.
    std::unique_ptr<CFileWatcherListenerHandle> handle(new CFileWatcherListenerHandle(listener));
    watcher->addOwnedListener(listener.get());
    return handle.release();
}

void CFileWatcherListenerHandle::destroy() {
    m_listener->clearCallbacks();
    delete this;
}

} // namespace capi
} // namespace kivo
