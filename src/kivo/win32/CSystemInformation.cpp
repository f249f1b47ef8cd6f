/*
 * Reads monitors, the work area and running processes from Windows, and decides whether the first
 * monitor is large enough for an application. The per-monitor getters go through monitor() to
 * monitors() and on to the virtual enumerateMonitors(), whose callback addMonitor appends one
 * record per display to the caller's list. An index therefore refers to a fresh enumeration on
 * each call and can go stale when displays change between two calls. Process lists come from a
 * Toolhelp snapshot, and the top-level list is filtered from the full one.
 */
#include "kivo/win32/CSystemInformation.h"

#include "kivo/CArray.h"
#include "kivo/Cast.h"
#include "kivo/CError.h"
#include "kivo/CInt.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/IProcessInformation.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/win32/CProcessInformation.h"

#include <tlhelp32.h>

namespace kivo {
namespace win32 {

namespace {

// The nominal DPI the minimum sizes are given at.
constexpr double kBaseDpi = 96.0;

// Releases the screen's device context however the reading ends.
class ScreenDC {
public:
    ScreenDC() : m_dc(GetDC(nullptr)) {}
    ~ScreenDC() {
        // GetDC may return null, and then there is nothing to release.
        if (m_dc)
            ReleaseDC(nullptr, m_dc);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// Closes the snapshot at the end of the scope, including the early return in getProcesses.
// CreateToolhelp32Snapshot reports failure as INVALID_HANDLE_VALUE, not null, so the destructor
// tests for that value.
class SnapshotHandle {
public:
    explicit SnapshotHandle(HANDLE handle) : m_handle(handle) {}
    ~SnapshotHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    SnapshotHandle(const SnapshotHandle&) = delete;
    SnapshotHandle& operator=(const SnapshotHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Every monitor gets the whole screen's depth and DPI: Windows gives a
// process that is not per-monitor aware the system DPI anyway.
BOOL CALLBACK addMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
    ScreenDC screen;
    // The rectangle is in virtual screen coordinates, so left and top can be negative. A monitor
    // to the left of the primary one with left -1920 and right 0 gets x -1920 and width 1920.
    CSystemInformation::MonitorInfo monitor = {rect->left,
                                               rect->top,
                                               rect->right - rect->left,
                                               rect->bottom - rect->top,
                                               GetDeviceCaps(screen.get(), BITSPIXEL),
                                               GetDeviceCaps(screen.get(), LOGPIXELSX)};
    // No exception may unwind through the system's enumeration.
    try {
        reinterpret_cast<std::vector<CSystemInformation::MonitorInfo>*>(list)->push_back(monitor);
    } catch (...) {
        // FALSE stops the enumeration and makes EnumDisplayMonitors fail, so monitors() throws a
        // CError instead of returning a partial list.
        return FALSE;
    }
    return TRUE;
}

// The minimum divided by the base DPI before the multiplication, then
// truncated: 1544 at 120 DPI needs 1929 pixels, not 1930. Each step is
// rounded to double: kept in the x87 unit's wider registers, the product
// would come out as 1930.
int scaled(int minimum, int dpi) {
    if (minimum < 1)
        return 0;
    // volatile forces both intermediate results into 64-bit doubles; merging the two lines into
    // one expression would lose that. An exact case: 960 at 120 DPI gives 10.0, then 1200.
    volatile double ratio = minimum / kBaseDpi;
    volatile double product = dpi * ratio;
    return int(product);
}

} // namespace

CSystemInformation::CSystemInformation() {}

bool CSystemInformation::enumerateMonitors(std::vector<MonitorInfo>& monitors) {
    // The callback runs before EnumDisplayMonitors returns, so passing the address of the caller's
    // vector through LPARAM is enough.
    return EnumDisplayMonitors(nullptr, nullptr, &addMonitor, reinterpret_cast<LPARAM>(&monitors)) != FALSE;
}

void CSystemInformation::showMessageBox(HWND ownerWindow, const String& message, const String& caption) {
    String text = String::toWChar(message);
    String title = String::toWChar(caption);
    MessageBoxW(ownerWindow, static_cast<const wchar_t*>(text->getData()), static_cast<const wchar_t*>(title->getData()),
                MB_ICONINFORMATION);
}

std::vector<CSystemInformation::MonitorInfo> CSystemInformation::monitors() {
    std::vector<MonitorInfo> list;
    if (!enumerateMonitors(list))
        throw CError(localize("kivo.CSystemInformation.ErrorFetchingMonitorInfo", "Error while fetching monitor information"));
    return list;
}

CSystemInformation::MonitorInfo CSystemInformation::monitor(int index, const char* method) {
    std::vector<MonitorInfo> list = monitors();
    // With two monitors, 0 and 1 pass and 2 throws. With an empty list no index passes, and the
    // upper bound in the message becomes -1.
    if (index < 0 || size_t(index) >= list.size())
        throw CInvalidArgError(String("monitor index ") + CInt::toString(index) + " outside 0 to " +
                                   CInt::toString(int32_t(list.size()) - 1),
                               String(method), this);
    return list[size_t(index)];
}

int CSystemInformation::getMonitorCount() {
    return int(monitors().size());
}

void CSystemInformation::getMonitorRect(int index, int& x, int& y, int& width, int& height) {
    MonitorInfo record = monitor(index, "CSystemInformation::getMonitorRect");
    x = record.x;
    y = record.y;
    width = record.width;
    height = record.height;
}

void CSystemInformation::getWorkArea(int& x, int& y, int& width, int& height) {
    // Starts at zero so that a failed call yields an empty area at the origin. The work area is
    // that of the primary monitor without the taskbar.
    RECT area = {0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    x = area.left;
    y = area.top;
    width = area.right - area.left;
    height = area.bottom - area.top;
}

int CSystemInformation::getMonitorBitsPerPixel(int index) {
    return monitor(index, "CSystemInformation::getMonitorBitsPerPixel").bitsPerPixel;
}

int CSystemInformation::GetMontiorDPI(int index) {
    return monitor(index, "CSystemInformation::GetMontiorDPI").dpi;
}

P<IArray> CSystemInformation::getProcesses() {
    P<IArray> processes = createArray();
    SnapshotHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry;
    ZeroMemory(&entry, sizeof(entry));
    // Process32FirstW fails unless the structure's size is filled in first.
    entry.dwSize = sizeof(entry);
    // Both failures give an empty array, not an exception, so getTopLevelProcesses then returns an
    // empty array too.
    if (snapshot.get() == INVALID_HANDLE_VALUE || !Process32FirstW(snapshot.get(), &entry))
        return processes;
    do {
        // fromWChar gets no length, so the name must end inside the buffer.
        entry.szExeFile[MAX_PATH - 1] = L'\0';
        processes->add(make<CProcessInformation>(entry.th32ProcessID, entry.th32ParentProcessID,
                                                 String::fromWChar(entry.szExeFile))
                           .get());
    } while (Process32NextW(snapshot.get(), &entry));
    return processes;
}

// Keeps the processes whose parent is not in the same snapshot, for instance because it has
// exited. Given process 100 with parent 4, process 4 listed, and process 200 with parent 900 not
// listed, 200 is kept and 100 is not. The search compares each process with the list, so its cost
// grows with the square of the count.
P<IArray> CSystemInformation::getTopLevelProcesses() {
    P<IArray> all = getProcesses();
    P<IArray> topLevel = createArray();
    int count = all->getCount();
    for (int i = 0; i < count; ++i) {
        IProcessInformation* process = cast<IProcessInformation>(all->get(i));
        if (!process)
            continue;
        bool parentListed = false;
        // Process 0 is kept without a search: with a parent id of 0 it would find itself as its
        // own parent.
        if (process->getProcessId() != 0) {
            int parent = process->getParentProcessId();
            for (int j = 0; j < count && !parentListed; ++j) {
                IProcessInformation* candidate = cast<IProcessInformation>(all->get(j));
                parentListed = candidate && candidate->getProcessId() == parent;
            }
        }
        if (!parentListed)
            topLevel->add(process);
    }
    return topLevel;
}

// Only the first enumerated monitor is measured, and a minimum below 1 leaves that dimension
// unchecked. A minimum of 960 x 600 at 120 DPI becomes 1200 x 750 pixels, so a 1280 x 720 monitor
// passes on width and fails on height. showMessage affects only the message box, not the result.
bool CSystemInformation::CheckAvailableDisplaySize(int minimumWidth, int minimumHeight, const String& applicationName,
                                                   bool showMessage, HWND ownerWindow) {
    bool needsWidth = minimumWidth >= 1;
    bool needsHeight = minimumHeight >= 1;
    if (!needsWidth && !needsHeight)
        return true;

    // One reading serves the whole check, so the message names the DPI the
    // sizes were scaled with. Without any monitor nothing is large enough;
    // the message then names the sizes at the base DPI.
    std::vector<MonitorInfo> list = monitors();
    int dpi = list.empty() ? int(kBaseDpi) : list[0].dpi;
    int width = scaled(minimumWidth, dpi);
    int height = scaled(minimumHeight, dpi);
    bool fits = !list.empty();
    if (fits && needsWidth)
        fits = list[0].width >= width;
    if (fits && needsHeight)
        fits = list[0].height >= height;
    if (fits || !showMessage)
        return fits;

    String message;
    // The text depends on which minimums were requested, not on which one failed: if both were
    // given, both are named even when only the height falls short.
    if (!needsWidth)
        message = localize("kivo.CDisplayInformation.MonitorHeight.Message",
                           "%APPNAME% is designed for a minimum vertical screen resolution of %YRES% pixels at a "
                           "scaling of %DPISCALE% DPI. To avoid graphical problems please switch to a higher "
                           "resolution.");
    else if (!needsHeight)
        message = localize("kivo.CDisplayInformation.MonitorWidth.Message",
                           "%APPNAME% is designed for a minimum horizontal screen resolution of %XRES% pixels at a "
                           "scaling of %DPISCALE% DPI. To avoid graphical problems please switch to a higher "
                           "resolution.");
    else
        message = localize("kivo.CDisplayInformation.MonitorSize.Message",
                           "%APPNAME% is designed for a minimum screen resolution of %XRES% x %YRES% at a scaling of "
                           "%DPISCALE% DPI. To avoid graphical problems please switch to a higher resolution.");
    // The message shows the scaled sizes, so a minimum of 960 x 600 at 120 DPI reads 1200 x 750.
    message = message.replace(String("%APPNAME%"), applicationName)
                  .replace(String("%XRES%"), CInt::toString(width))
                  .replace(String("%YRES%"), CInt::toString(height))
                  .replace(String("%DPISCALE%"), CInt::toString(dpi));
    showMessageBox(ownerWindow, message,
                   localize("kivo.CDisplayInformation.MonitorSize.Caption", "Screen resolution not supported"));
    return false;
}

} // namespace win32
} // namespace kivo
