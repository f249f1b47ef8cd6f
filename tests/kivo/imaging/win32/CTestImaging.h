// The imaging file system with a clock the test sets and its debugger
// output kept, and with its arrival timer in reach.
#pragma once

#include "kivo/TestText.h"
#include "kivo/imaging/win32/CImaging.h"

#include <string>
#include <vector>

namespace kivo {
namespace test {

class CTestImaging : public imaging::win32::CImaging {
public:
    using CImaging::getArrivalTimer;

    // Microseconds since 1900; the global time manager's while negative.
    int64_t now = 1000000;
    std::vector<std::wstring> debugOutput;

    // One tick of the arrival timer, as its window would deliver it.
    void tick() { onTimer(getArrivalTimer().get()); }

protected:
    int64_t getTimeMicros() override { return now < 0 ? CImaging::getTimeMicros() : now; }
    void writeDebugOutput(const String& text) override { debugOutput.push_back(wideText(text)); }
};

} // namespace test
} // namespace kivo
