// File-watcher exports: watchers of folders by URI text, and the host's pair
// of callbacks as their listeners.
#include "kivo/kivo.h"

#include "capi/CFileWatcherListener.h"
#include "capi/CFileWatcherListenerHandle.h"
#include "capi/GuardedFrame.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IFileWatcher.h"
#include "kivo/IFileWatcherFactory.h"
#include "kivo/IFileWatcherListener.h"
#include "kivo/IURI.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// The flag is the low byte of the host's value.
bool recursiveOf(int recursive) {
    // The bits above the low byte are masked off: 0x100 gives false, 0x101 and -1 give true.
    return (recursive & 0xFF) != 0;
}

// The caller tests uri for null first, as both exports do; here null would go on as the null
// string. The watcher is borrowed for the call only.
void addFolder(IFileWatcher* watcher, const wchar_t* uri, int recursive) {
    P<IURI> folder = CURI::create(textOf(uri));
    watcher->addUri(folder.get(), recursiveOf(recursive));
}

} // namespace

extern "C" {

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileWatcherCreateWin32(void) {
    return guarded<KIVO_HANDLE>(nullptr, [&] { return toHandle(createFileWatcher().get()); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileWatcherCreateWithUriWin32(const wchar_t* uri, int recursive) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!uri)
            return nullptr;
        P<IFileWatcher> watcher = createFileWatcher();
        // The folder is added before a handle exists, so if this throws, the local reference lets
        // go of the watcher and the host gets null, not a watcher without its folder.
        addFolder(watcher.get(), uri, recursive);
        return toHandle(watcher.get());
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileWatcherAddUri(KIVO_HANDLE watcher, const wchar_t* uri, int recursive) {
    return guarded<KIVO_BOOL>(0, [&] {
        if (!uri)
            return 0;
        // The temporary reference from objectOf lasts to the end of this statement, which keeps
        // the watcher alive while addFolder uses the bare pointer.
        addFolder(objectOf<IFileWatcher>(watcher).get(), uri, recursive);
        return 1;
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileWatcherAddListener(KIVO_HANDLE watcher, KIVO_FILE_EVENT_CALLBACK event,
                                                           KIVO_FILE_RENAMED_CALLBACK renamed) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        // Both callbacks are required; a host interested in only one kind of event must still pass
        // the other. This is tested before the watcher handle.
        if (!event || !renamed)
            return nullptr;
        P<IFileWatcher> target = objectOf<IFileWatcher>(watcher);
        // The pointer goes through IInstanceWrapper because wrapperOf will read the handle back as
        // that type.
        return reinterpret_cast<KIVO_HANDLE>(
            static_cast<IInstanceWrapper*>(CFileWatcherListenerHandle::create(target.get(), event, renamed)));
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileWatcherRemoveListener(KIVO_HANDLE watcher, KIVO_HANDLE listener) {
    return guarded<KIVO_BOOL>(0, [&] {
        P<IFileWatcher> target = objectOf<IFileWatcher>(watcher);
        // Both handles are resolved before anything changes, so an invalid one gives 0 and the
        // watcher keeps its listeners. The reference held here also keeps the listener alive after
        // the watcher has dropped it, for clearCallbacks below.
        P<IFileWatcherListener> removed = objectOf<IFileWatcherListener>(listener);
        // Silenced too, for a watcher that may still call what it was given.
        if (target->removeListener(removed.get())) {
            // The cast gives null for a listener of another class, which has no callbacks of the
            // host's to clear.
            if (CFileWatcherListener* adaptor = cast<CFileWatcherListener>(removed.get(), true))
                adaptor->clearCallbacks();
        }
        // The result is 1 even when removeListener reports false; in that case the callbacks stay
        // in place.
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileWatcherClear(KIVO_HANDLE watcher) {
    return guarded<KIVO_BOOL>(0, [&] {
        objectOf<IFileWatcher>(watcher)->clear();
        return 1;
    });
}

} // extern "C"
