// The Windows thread services behind IThreadManager: threads started with the
// C runtime, SleepEx, and the main thread found by the earliest creation time.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IThreadManager.h"

#include <atomic>
#include <cstdint>

namespace kivo {
namespace win32 {

class CThreadManager : public CObject, public virtual IThreadManager {
public:
    CThreadManager();

    P<IThread> createThread(const TMemberCallback& procedure) override;
    void yield(bool more) override;
    void sleep(uint32_t milliseconds) override;
    uint64_t getCurrentThreadId() override;
    // Never throws; false when no thread of the process could be examined.
    bool isMainThread() override;

private:
    // 0 until found. Concurrent first calls may each search; all find the same id.
    std::atomic<uint32_t> m_mainThreadId;
};

} // namespace win32
} // namespace kivo
