// Tells the host's two C callbacks what a file watcher sees: the item URI's
// text and the kind of each event, and the old and new URI texts of each
// rename. The texts are valid during the call only.
#pragma once

#include "kivo/kivo.h"

#include "kivo/CObject.h"
#include "kivo/IFileWatcherListener.h"
#include "kivo/P.h"
#include "kivo/win32/CListenerCalls.h"

namespace kivo {
namespace capi {

class CFileWatcherListener : public CObject, public virtual IFileWatcherListener {
public:
    static P<CFileWatcherListener> create(KIVO_FILE_EVENT_CALLBACK event, KIVO_FILE_RENAMED_CALLBACK renamed);

    void onFileEvent(const IURI* item, int32_t kind) override;
    void onFileRenamed(const IURI* oldItem, const IURI* newItem) override;

    // Events that still reach the listener afterwards, on any thread, call
    // nothing. On another thread than that of a call of the host under way,
    // returns only once that call has ended: the host may then free what
    // its callbacks use.
    void clearCallbacks();

private:
    CFileWatcherListener(KIVO_FILE_EVENT_CALLBACK event, KIVO_FILE_RENAMED_CALLBACK renamed);

    // Guards the callbacks, which each call reads as it begins.
    win32::CListenerCalls m_calls;
    KIVO_FILE_EVENT_CALLBACK m_event;
    KIVO_FILE_RENAMED_CALLBACK m_renamed;
};

} // namespace capi
} // namespace kivo
