// Opens and closes a device round after round on a thread of its own while
// other threads use it, then tells those to stop and joins them; what the
// rounds raised is raised again. Rounds that never end (threads waiting for
// each other) end the test program, as its threads could not be joined.
#pragma once

#include "kivo/media/CAudioFormat.h"
#include "kivo/media/IAudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace kivo {
namespace test {

inline void openAndCloseWhileOthersRun(media::IAudioDevice& device, media::CAudioFormat* format, int rounds,
                                       std::atomic<bool>& done, std::vector<std::thread>& others) {
    std::future<void> cycles = std::async(std::launch::async, [&] {
        for (int round = 0; round < rounds; ++round) {
            device.open(format);
            device.close();
        }
    });
    if (cycles.wait_for(std::chrono::seconds(100)) != std::future_status::ready) {
        ADD_FAILURE() << "opening and closing wait for the other threads";
        std::fflush(stdout);
        std::_Exit(1);
    }
    done = true;
    for (std::thread& other : others)
        other.join();
    cycles.get();
}

} // namespace test
} // namespace kivo
