/*
 * Ties a listener's place in the global file-system manager to the life of a host handle. The
 * handle and the manager are both given the same listener. Withdrawing ends the registration, and
 * destroying does so first if it is still needed.
 */
#include "capi/CFileSystemVolumeListenerHandle.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IFileSystemManager.h"

#include <memory>

namespace kivo {
namespace capi {

CFileSystemVolumeListenerHandle::CFileSystemVolumeListenerHandle(const P<CFileSystemVolumeListener>& listener)
    : CInstanceWrapper(listener.get()), m_listener(listener), m_withdrawn(false) {}

CFileSystemVolumeListenerHandle* CFileSystemVolumeListenerHandle::create(KIVO_VOLUME_CALLBACK added,
                                                                         KIVO_VOLUME_CALLBACK removed) {
    P<CFileSystemVolumeListener> listener = CFileSystemVolumeListener::create(added, removed);
    // Owns the handle until the manager has taken the listener; if adding throws, the handle is
    // deleted and the host gets none.
    std::unique_ptr<CFileSystemVolumeListenerHandle> handle(new CFileSystemVolumeListenerHandle(listener));
    getGlobalInstance<IFileSystemManager>()->addOwnedVolumeListener(listener.get());
    return handle.release();
}

CFileSystemVolumeListenerHandle* CFileSystemVolumeListenerHandle::of(KIVO_HANDLE handle) {
    if (!handle)
        return nullptr;
    return dynamic_cast<CFileSystemVolumeListenerHandle*>(reinterpret_cast<IInstanceWrapper*>(handle));
}

void CFileSystemVolumeListenerHandle::withdraw() {
    if (m_withdrawn)
        return;
    getGlobalInstance<IFileSystemManager>()->removeVolumeListener(m_listener.get());
    m_listener->clearCallbacks();
    // Set last: when the removal throws, the flag stays false and a later call tries again.
    m_withdrawn = true;
}

void CFileSystemVolumeListenerHandle::destroy() {
    try {
        withdraw();
    } catch (...) {
        // The removal threw before withdraw reached its own clearing, so the callbacks are cleared
        // here.
        m_listener->clearCallbacks();
    }
    delete this;
}

} // namespace capi
} // namespace kivo
