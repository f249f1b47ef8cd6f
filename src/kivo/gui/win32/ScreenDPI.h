// Sizes given for a screen of 96 pixels per inch, in pixels of the screen the
// process draws on. The screen's DPI is read once, at the first call, and kept
// for the life of the process.
#pragma once

#include "kivo/IArray.h"
#include "kivo/P.h"

namespace kivo {
namespace gui {
namespace win32 {

// value / 96 * dpi, rounded half up. A process that is not DPI aware draws at
// 96 DPI, and so does one whose first display reports no DPI.
int scaleByScreenDPI(int value);

// What the display scale asks the system. Wine is never DPI aware and reports
// 96 DPI, so tests put a scaled screen here.
struct ScreenDPIFunctions {
    bool (*isDPIAware)();
    // IDisplayInformation of every display, the one the process draws on first.
    P<IArray> (*getDisplayInformation)();
};

// The global system's own unless a test has put others here.
ScreenDPIFunctions& screenDPIFunctions();

// Makes the next scaleByScreenDPI read the screen's DPI again.
void forgetScreenDPI();

} // namespace win32
} // namespace gui
} // namespace kivo
