// Tells the host's two C callbacks what a file watcher sees: the item URI's
// text and the kind of each event, and the old and new URI texts of each
// rename. The texts are valid during the call only.
#pragma once

#include "kivo/kivo.h"

#include "kivo/CObject.h"
#include "kivo/IFileWatcherListener.h"
#include "kivo/P.h"

#include <atomic>

namespace kivo {
namespace capi {

class CFileWatcherListener : public CObject, public virtual IFileWatcherListener {
public:
    static P<CFileWatcherListener> create(KIVO_FILE_EVENT_CALLBACK event, KIVO_FILE_RENAMED_CALLBACK renamed);

    void onFileEvent(const IURI* item, int32_t kind) override;
    void onFileRenamed(const IURI* oldItem, const IURI* newItem) override;

    // Events that still reach the listener afterwards, on any thread, call nothing.
    void clearCallbacks();

private:
    CFileWatcherListener(KIVO_FILE_EVENT_CALLBACK event, KIVO_FILE_RENAMED_CALLBACK renamed);

    // Cleared by one thread while the watcher's worker tells an event; each
    // event reads its callback once.
    std::atomic<KIVO_FILE_EVENT_CALLBACK> m_event;
    std::atomic<KIVO_FILE_RENAMED_CALLBACK> m_renamed;
};

} // namespace capi
} // namespace kivo
