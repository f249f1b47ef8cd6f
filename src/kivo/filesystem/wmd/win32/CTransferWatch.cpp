/*
 * Measures how long the operation's activity value has stayed the same, restarting the time at
 * each change, and cancels the operation at the limit.
 */
#include "kivo/filesystem/wmd/win32/CTransferWatch.h"

#include "kivo/filesystem/wmd/win32/TransferWait.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

CTransferWatch::CTransferWatch(CWMDStreamOperation* operation)
    : m_operation(operation), m_activity(operation->getActivity()), m_since(transferClock().now()) {}

bool CTransferWatch::step() {
    transferClock().step();
    DWORD now = transferClock().now();
    uint32_t activity = m_operation->getActivity();
    if (activity != m_activity) {
        m_activity = activity;
        m_since = now;
        return true;
    }
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x100 is 512 ms.
    if (now - m_since < kStallMilliseconds)
        return true;
    m_operation->cancel();
    return false;
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
