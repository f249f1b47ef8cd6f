#include "kivo/gui/win32/ScreenDPI.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/Cast.h"
#include "kivo/IDisplayInformation.h"
#include "kivo/IDisplaySetting.h"
#include "kivo/ISystem.h"

#include <atomic>

namespace kivo {
namespace gui {
namespace win32 {

namespace {

const int kUnscaledDPI = 96;

// -1 until the first call reads it. Two first calls at once store the same value.
std::atomic<int> g_screenDPI(-1);

bool systemIsDPIAware() {
    return getGlobalInstance<ISystem>()->isDPIAware();
}

P<IArray> systemDisplayInformation() {
    return getGlobalInstance<ISystem>()->getDisplayInformation();
}

int readScreenDPI() {
    const ScreenDPIFunctions& system = screenDPIFunctions();
    if (!system.isDPIAware())
        return kUnscaledDPI;
    P<IArray> displays = system.getDisplayInformation();
    if (!displays || displays->getCount() < 1)
        return kUnscaledDPI;
    IDisplayInformation* display = checkedCast<IDisplayInformation>(displays->get(0));
    P<IDisplaySetting> setting = display ? display->getCurrentSetting() : nullptr;
    // A mode Windows could not read reports 0, which would scale every size to nothing.
    int logPixels = setting ? setting->getLogPixels() : 0;
    return logPixels > 0 ? logPixels : kUnscaledDPI;
}

} // namespace

ScreenDPIFunctions& screenDPIFunctions() {
    static ScreenDPIFunctions functions = {&systemIsDPIAware, &systemDisplayInformation};
    return functions;
}

void forgetScreenDPI() {
    g_screenDPI = -1;
}

int scaleByScreenDPI(int value) {
    int dpi = g_screenDPI;
    if (dpi < 0) {
        dpi = readScreenDPI();
        g_screenDPI = dpi;
    }
    return int(double(value) / 96.0 * double(dpi) + 0.5);
}

} // namespace win32
} // namespace gui
} // namespace kivo
