/*
 * Turns volume events into calls of the host. Both events end in tell, which picks up the
 * callback, makes a wide text of the root URI and passes it on. The callbacks are atomics because
 * clearCallbacks may null them while an event runs.
 */
#include "capi/CFileSystemVolumeListener.h"

#include "kivo/IString.h"
#include "kivo/IURI.h"
#include "kivo/String.h"

namespace kivo {
namespace capi {

CFileSystemVolumeListener::CFileSystemVolumeListener(KIVO_VOLUME_CALLBACK added, KIVO_VOLUME_CALLBACK removed)
    : m_added(added), m_removed(removed) {}

P<CFileSystemVolumeListener> CFileSystemVolumeListener::create(KIVO_VOLUME_CALLBACK added,
                                                               KIVO_VOLUME_CALLBACK removed) {
    return P<CFileSystemVolumeListener>::takeOver(new CFileSystemVolumeListener(added, removed));
}

void CFileSystemVolumeListener::onVolumeAdded(IFileSystem*, const IURI* volumeRoot) {
    tell(m_added, volumeRoot);
}

void CFileSystemVolumeListener::onVolumeRemoved(IFileSystem*, const IURI* volumeRoot) {
    tell(m_removed, volumeRoot);
}

void CFileSystemVolumeListener::clearCallbacks() {
    m_added = nullptr;
    m_removed = nullptr;
}

void CFileSystemVolumeListener::tell(const std::atomic<KIVO_VOLUME_CALLBACK>& callback, const IURI* volumeRoot) {
    // Test and call share this one copy, so a clear in between cannot make the call go through
    // null. No lock is held: a call past this line still goes out.
    KIVO_VOLUME_CALLBACK call = callback.load();
    if (!call || !volumeRoot)
        return;
    // A listener raises nothing into the file system that tells it.
    try {
        String text = String::toWChar(volumeRoot->toString());
        call(static_cast<const wchar_t*>(text->getData()));
    } catch (...) {
    }
}

} // namespace capi
} // namespace kivo
