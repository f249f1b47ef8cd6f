// Transfers against the simulated Media Device Manager with a wait step of
// a millisecond, and a transfer clock that moves 10 s per step once no
// simulated transfer runs any more: a transfer that stopped without ending
// then looks stalled after a few steps, while a running one never does.
#pragma once

#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/filesystem/wmd/win32/SimulatedWmdmTest.h"
#include "kivo/filesystem/wmd/win32/TransferWait.h"

#include <atomic>

namespace kivo {
namespace test {

class SimulatedTransferTest : public SimulatedWmdmTest {
protected:
    SimulatedTransferTest() {
        s_simulator = &m_wmdm;
        s_clock = 0;
        s_steps = 0;
        filesystem::wmd::win32::installTransferClock({&clockNow, &quickStep});
        m_wmdm.addDevice(kPlayer);
        m_wmdm.addFolder(kPlayer, L"/Music");
    }
    ~SimulatedTransferTest() override {
        m_wmdm.waitForTransfers(10000);
        CGlobalObjFactory::getFactory().cleanup();
        filesystem::wmd::win32::resetTransferClock();
        s_simulator = nullptr;
    }

    // The "wmd" URI of a path on the player.
    static P<IURI> wmdURI(const wchar_t* path, const wchar_t* device = kPlayer) {
        return filesystem::wmd::win32::makeDeviceURI(String(device), String(path), String(nullptr));
    }

    // Whether a wait that began at start gave up 30 s after the transfer
    // last moved. The clock stands still while a simulated transfer runs, so
    // a watch sees the last move at most one step after the clock starts
    // moving; a read that first waits for its begin with a watch of its own
    // may take a step more.
    static ::testing::AssertionResult gaveUpAfter30Seconds(DWORD start, DWORD steps = 1) {
        DWORD waited = s_clock - start;
        if (waited >= 30000 && waited <= 30000 + steps * kIdleStep)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "gave up after " << waited << " ms of the clock";
    }

    static DWORD WINAPI clockNow() { return s_clock; }
    static void quickStep() {
        ++s_steps;
        Sleep(1);
        if (s_simulator && s_simulator->runningTransfers() == 0)
            s_clock += kIdleStep;
    }

    static const DWORD kIdleStep = 10000;

    static CWmdmSimulator* s_simulator;
    static std::atomic<DWORD> s_clock;
    static std::atomic<int> s_steps;
};

inline CWmdmSimulator* SimulatedTransferTest::s_simulator = nullptr;
inline std::atomic<DWORD> SimulatedTransferTest::s_clock{0};
inline std::atomic<int> SimulatedTransferTest::s_steps{0};

} // namespace test
} // namespace kivo
