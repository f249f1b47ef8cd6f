// A signal over a manual-reset Windows event object.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISignal.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class CSignalImpl : public CObject, public virtual ISignal {
public:
    // Throws when the system refuses the event.
    CSignalImpl();
    ~CSignalImpl() override;

    CSignalImpl(const CSignalImpl&) = delete;
    CSignalImpl& operator=(const CSignalImpl&) = delete;

    void set() override;
    void reset() override;
    bool poll() override;
    // Waits the low 32 bits of the time-out, so -1 becomes INFINITE.
    bool wait(int64_t timeoutMs) override;

private:
    HANDLE m_event;
};

} // namespace win32
} // namespace kivo
