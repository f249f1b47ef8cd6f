// Tells the host's two C callbacks of volumes that arrive and go away, with
// the text of the volume's root URI and nothing else.
#pragma once

#include "kivo/kivo.h"

#include "kivo/CObject.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/P.h"

#include <atomic>

namespace kivo {
namespace capi {

class CFileSystemVolumeListener : public CObject, public virtual IFileSystemVolumeListener {
public:
    // Either callback may be null: its events are then dropped.
    static P<CFileSystemVolumeListener> create(KIVO_VOLUME_CALLBACK added, KIVO_VOLUME_CALLBACK removed);

    void onVolumeAdded(IFileSystem* source, const IURI* volumeRoot) override;
    void onVolumeRemoved(IFileSystem* source, const IURI* volumeRoot) override;

    // Events that still reach the listener afterwards, on any thread, call nothing.
    void clearCallbacks();

private:
    CFileSystemVolumeListener(KIVO_VOLUME_CALLBACK added, KIVO_VOLUME_CALLBACK removed);

    static void tell(const std::atomic<KIVO_VOLUME_CALLBACK>& callback, const IURI* volumeRoot);

    // Cleared by one thread while another tells an event; each event reads
    // its callback once.
    std::atomic<KIVO_VOLUME_CALLBACK> m_added;
    std::atomic<KIVO_VOLUME_CALLBACK> m_removed;
};

} // namespace capi
} // namespace kivo
