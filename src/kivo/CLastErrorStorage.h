// One thread's last error as the exported interface reports it: the failure's
// message and type title. The frame of the exported functions keeps it in the
// process-wide last-error store, one value per thread.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/OsUtilities.h"

#include <cstdint>

namespace kivo {
class CThreadLocalStorageThreadId;
}

class CLastErrorStorage : public kivo::CObject {
public:
    // Shares the texts, no deep copy.
    CLastErrorStorage(const kivo::String& message, const kivo::String& type);

    static kivo::P<CLastErrorStorage> create(const kivo::String& message, const kivo::String& type);
    static kivo::P<CLastErrorStorage> create(const wchar_t* message, const wchar_t* type);

    kivo::String getMessage() const { return m_message; }
    kivo::String getType() const { return m_type; }

private:
    kivo::String m_message;
    kivo::String m_type;
};

namespace kivo {

// The process-wide last-error store, built when the library is loaded. It
// holds CLastErrorStorage values and null only.
CThreadLocalStorageThreadId& getLastErrorStore();

// Replaces the calling thread's last error; null clears it.
void setLastError(CLastErrorStorage* error);

namespace detail {
// The native slot of the per-thread flag "this thread stored an error", plus
// one; 0 before the library has loaded or when Windows had no slot left.
extern uint32_t g_ownErrorSlotPlusOne;
} // namespace detail

// setLastError(nullptr), inline for every guarded call: a thread that never
// stored an error has nothing to clear, which one slot read tells.
inline void clearLastError() {
    const uint32_t slotPlusOne = detail::g_ownErrorSlotPlusOne;
    if (slotPlusOne != 0 && !win32::getThreadSlotValue(slotPlusOne - 1))
        return;
    setLastError(nullptr);
}

// The calling thread's last error, borrowed; null when it has none, and null
// on a thread that never set one even when an ended thread with the same id
// left an error in the store.
CLastErrorStorage* getLastError();

} // namespace kivo
