// The private bytes of the benchmark process, for the memory reports.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace bench {

// The commit charge: Wine leaves PrivateUsage at 0, and PagefileUsage is the
// same figure there.
inline SIZE_T privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// The highest commit charge while it lives, read by a thread of its own
// thousands of times a second: Wine's PeakPagefileUsage never sees memory
// that was freed again before it was asked.
class PeakSampler {
public:
    PeakSampler() : m_peak(privateBytes()), m_thread([this] {
        while (!m_stop)
            m_peak = std::max(m_peak.load(), privateBytes());
    }) {}
    ~PeakSampler() { stop(); }
    PeakSampler(const PeakSampler&) = delete;
    PeakSampler& operator=(const PeakSampler&) = delete;

    SIZE_T stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peak;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<SIZE_T> m_peak;
    std::thread m_thread;
};

} // namespace bench
