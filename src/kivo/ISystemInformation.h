// Facts about the machine: the monitors and the running processes.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

// The owner window of the size check's message box, without the Windows
// headers; the same type they declare.
struct HWND__;
typedef HWND__* HWND;

namespace kivo {

class IArray;

class ISystemInformation : public virtual IBase {
public:
    // Every monitor query asks Windows afresh, so monitors plugged in or
    // removed since an earlier call are seen at once. Index 0 is the first
    // monitor Windows enumerates; an index outside 0 to count - 1 raises
    // CInvalidArgError.
    virtual int getMonitorCount() = 0;
    // The monitor's rectangle on the virtual desktop.
    virtual void getMonitorRect(int index, int& x, int& y, int& width, int& height) = 0;
    // The desktop's work area (without the task bar).
    virtual void getWorkArea(int& x, int& y, int& width, int& height) = 0;
    // The colour depth and DPI are the screen's, the same for every monitor.
    virtual int getMonitorBitsPerPixel(int index) = 0;
    virtual int GetMontiorDPI(int index) = 0;
    // IProcessInformation of a fresh process snapshot, in snapshot order.
    virtual P<IArray> getProcesses() = 0;
    // The elements of a fresh getProcesses list whose parent is not in it;
    // the process with id 0 always.
    virtual P<IArray> getTopLevelProcesses() = 0;
    // Whether the first monitor holds the minimum size (pixels at 96 DPI,
    // scaled to the screen's DPI); a minimum below 1 asks nothing of its
    // axis. On failure, with showMessage, tells the user in a message box.
    virtual bool CheckAvailableDisplaySize(int minimumWidth, int minimumHeight, const String& applicationName,
                                           bool showMessage, HWND ownerWindow) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<ISystemInformation> createGlobalInstance<ISystemInformation>();

} // namespace kivo
