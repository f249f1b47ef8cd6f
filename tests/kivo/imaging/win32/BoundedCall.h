// Runs a call that must not hang on a thread of its own and tells whether it
// returned in time. A call that hangs is left running (the test has failed
// already), so a test asserts on the answer before it goes on.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

namespace kivo {
namespace test {

typedef std::shared_ptr<std::function<void()>> HeldCall;

inline DWORD WINAPI runHeldCall(LPVOID argument) {
    std::unique_ptr<HeldCall> call(static_cast<HeldCall*>(argument));
    (**call)();
    return 0;
}

inline bool finishesWithin(DWORD milliseconds, std::function<void()> call) {
    auto held = std::make_shared<std::function<void()>>(std::move(call));
    auto* parameter = new HeldCall(held);
    HANDLE thread = CreateThread(nullptr, 0, runHeldCall, parameter, 0, nullptr);
    if (!thread) {
        delete parameter;
        return false;
    }
    bool finished = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return finished;
}

} // namespace test
} // namespace kivo
