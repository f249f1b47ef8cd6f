// One Windows service, named when the object is made: its state, starting
// and stopping it, and the Windows error code of the object's last failure.
// States are the SERVICE_STATUS dwCurrentState values (1 stopped ... 7
// paused); 0 means that no state could be read.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {
namespace win32 {

class IWin32Service : public virtual IBase {
public:
    // Waits until the service runs; true when it does.
    virtual bool Start() = 0;
    // Stops the service's active dependants, then the service; true once it is stopped.
    virtual bool Stop() = 0;
    // With wait, up to timeout milliseconds (at least 1,000) for a settled state.
    virtual uint32_t getState(bool wait, uint32_t timeout) = 0;
    // Without waiting: 0 when no state was read, 1 when the service is in
    // any state but stopped, 2 when it is stopped.
    virtual int isRunning() = 0;
    // Without waiting: 0 when no state was read, 1 when stopped, 2 otherwise.
    virtual int isStopped() = 0;
    // 0 until a failure; a success does not clear it.
    virtual uint32_t getLastError() const = 0;
};

} // namespace win32
} // namespace kivo
