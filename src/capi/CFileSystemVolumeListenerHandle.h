// The handle of a host's volume listener. The global file-system manager
// keeps the listener as an owned entry, so an event never reaches a dead
// one; the handle's end withdraws it, so a handle released with
// KIVO_IBase_Release instead of the removal export stops the callbacks too.
#pragma once

#include "kivo/kivo.h"

#include "capi/CFileSystemVolumeListener.h"
#include "kivo/CInstanceWrapper.h"
#include "kivo/P.h"

namespace kivo {
namespace capi {

class CFileSystemVolumeListenerHandle : public CInstanceWrapper {
public:
    // A new listener of the two callbacks, added to the global manager.
    static CFileSystemVolumeListenerHandle* create(KIVO_VOLUME_CALLBACK added, KIVO_VOLUME_CALLBACK removed);
    // The listener handle behind handle, or null for any other kind.
    static CFileSystemVolumeListenerHandle* of(KIVO_HANDLE handle);

    // Takes the listener out of the global manager (the one of now: after a
    // cleanup it finds nothing) and clears its callbacks. A failure leaves
    // the handle as it was.
    void withdraw();
    // Withdraws the listener first when that has not been done; a listener
    // that cannot be withdrawn is silenced and kept alive for the manager.
    void destroy() override;

private:
    explicit CFileSystemVolumeListenerHandle(const P<CFileSystemVolumeListener>& listener);

    P<CFileSystemVolumeListener> m_listener;
    bool m_withdrawn;
};

} // namespace capi
} // namespace kivo
