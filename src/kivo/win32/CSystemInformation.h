// The monitors and processes of the machine, read from Windows afresh on
// every query. Holds no state and no lock: each monitor query builds its
// own list, so concurrent callers of the global instance never share one.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISystemInformation.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kivo {
namespace win32 {

class CSystemInformation : public CObject, public virtual ISystemInformation {
public:
    struct MonitorInfo {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
        int32_t bitsPerPixel;
        int32_t dpi;
    };

    CSystemInformation();

    int getMonitorCount() override;
    void getMonitorRect(int index, int& x, int& y, int& width, int& height) override;
    void getWorkArea(int& x, int& y, int& width, int& height) override;
    int getMonitorBitsPerPixel(int index) override;
    int GetMontiorDPI(int index) override;
    P<IArray> getProcesses() override;
    P<IArray> getTopLevelProcesses() override;
    bool CheckAvailableDisplaySize(int minimumWidth, int minimumHeight, const String& applicationName,
                                   bool showMessage, HWND ownerWindow) override;

protected:
    // The monitors in the order Windows enumerates them, each with the
    // screen's colour depth and DPI; false when the enumeration fails.
    virtual bool enumerateMonitors(std::vector<MonitorInfo>& monitors);
    // Modal on the calling thread; the button pressed does not matter.
    virtual void showMessageBox(HWND ownerWindow, const String& message, const String& caption);

private:
    // CError when the monitors cannot be enumerated.
    std::vector<MonitorInfo> monitors();
    MonitorInfo monitor(int index, const char* method);
};

} // namespace win32
} // namespace kivo
