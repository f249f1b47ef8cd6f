// The handle of a host's file-watcher listener. The watcher keeps the
// listener as an owned entry, so its worker never calls a dead one; the
// handle's end silences the listener, so a handle released with
// KIVO_IBase_Release before KIVO_FileWatcherRemoveListener calls the host
// no more once the release has returned. A silenced listener stays in its
// watcher, calling nothing, until the watcher goes.
#pragma once

#include "kivo/kivo.h"

#include "capi/CFileWatcherListener.h"
#include "kivo/CInstanceWrapper.h"
#include "kivo/P.h"

namespace kivo {

class IFileWatcher;

namespace capi {

class CFileWatcherListenerHandle : public CInstanceWrapper {
public:
    // A new listener of the two callbacks, added to the watcher.
    static CFileWatcherListenerHandle* create(IFileWatcher* watcher, KIVO_FILE_EVENT_CALLBACK event,
                                              KIVO_FILE_RENAMED_CALLBACK renamed);

    void destroy() override;

private:
    explicit CFileWatcherListenerHandle(const P<CFileWatcherListener>& listener);

    P<CFileWatcherListener> m_listener;
};

} // namespace capi
} // namespace kivo
