/*
 * Starts, stops and queries one Windows service through a table of service control functions held
 * in the object. Queries open handles of their own with few rights, while Start and Stop open the
 * manager and the service with all rights into shared members and must close them on each way out.
 * Both lean on GetRealServiceState, which polls until the service leaves its pending states.
 * Failures return 0 or false. A zero state therefore means that the query failed, not that the
 * service is stopped.
 */
#include "kivo/win32/CService.h"

#include "kivo/CStringFormat.h"
#include "kivo/StdWString.h"

#include <algorithm>

namespace kivo {
namespace win32 {

namespace {

// Milliseconds. Start and Stop allow this long for each of their waits, so a call that waits
// several times can take longer in all.
constexpr uint32_t kSettleTimeout = 30000;
constexpr uint32_t kShortestTimeout = 1000;
// Bounds for the pause between two readings: a wait hint of 30,000 ms gives a pause of 3,000, a
// hint of 2,000 is raised from 200 to 1,000, and a hint of 200,000 is cut from 20,000 to 10,000.
constexpr DWORD kShortestPoll = 1000;
constexpr DWORD kLongestPoll = 10000;

// The states left out are the pending ones, which the service leaves on its own, so only those are
// worth polling.
bool isSettled(DWORD state) {
    return state == SERVICE_STOPPED || state == SERVICE_RUNNING || state == SERVICE_PAUSED;
}

} // namespace

CService::CService(const String& name) : CService(name, systemServiceControlFunctions()) {}

CService::CService(const String& name, const ServiceControlFunctions& functions)
    : m_name(name), m_lastError(0), m_manager(nullptr), m_service(nullptr), m_functions(functions) {}

// Asks for connect and query rights only, so a caller that may not control the service can still
// read its state. The handles stay local and m_manager and m_service are untouched, which lets
// Start and Stop call this before openService.
uint32_t CService::getState(bool wait, uint32_t timeout) {
    timeout = std::max(timeout, kShortestTimeout);
    SC_HANDLE manager = m_functions.openSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) {
        failWithSystemError();
        traceCode("CService::getState -> OpenSCManager failed (%d)\n", m_lastError);
        return 0;
    }
    SC_HANDLE service = m_functions.openServiceW(manager, wideOf(m_name).c_str(), SERVICE_QUERY_STATUS);
    if (!service) {
        failWithSystemError();
        traceCode("CService::getState -> OpenService failed (%d)\n", m_lastError);
        m_functions.closeServiceHandle(manager);
        return 0;
    }
    uint32_t state = GetRealServiceState(service, !wait, timeout);
    m_functions.closeServiceHandle(service);
    m_functions.closeServiceHandle(manager);
    traceNameNumber("CService::getState (%s) -> Returned: %d\n", state);
    return state;
}

// Gives 0 when the query fails, 1 for every state but stopped and 2 for stopped. A paused or still
// starting service thus counts as 1. Nothing is waited for, so the timeout passed has no effect on
// the answer.
int CService::isRunning() {
    uint32_t state = getState(false, kSettleTimeout);
    return state == 0 ? 0 : state != SERVICE_STOPPED ? 1 : 2;
}

// Here 1 means stopped and 2 any other state, with 0 again for a failed query. The result must be
// compared with 1, as 2 is true in a plain test.
int CService::isStopped() {
    uint32_t state = getState(false, kSettleTimeout);
    return state == 0 ? 0 : state == SERVICE_STOPPED ? 1 : 2;
}

// Only borrows the handle; the caller closes it. The lower limit on the timeout is applied here
// too because Start and Stop come in without passing through getState.
uint32_t CService::GetRealServiceState(SC_HANDLE service, bool noWait, uint32_t timeout) {
    const DWORD start = m_functions.getTickCount();
    timeout = std::max(timeout, kShortestTimeout);
    if (!service || service == INVALID_HANDLE_VALUE) {
        m_lastError = ERROR_INVALID_HANDLE;
        trace(L"CService::GetRealServiceState -> invalid service handle\n");
        return 0;
    }
    SERVICE_STATUS_PROCESS status;
    if (!queryStatus(service, status)) {
        failWithSystemError();
        traceCode("CService::GetRealServiceState -> QueryServiceStatusEx failed (%d)\n", m_lastError);
        return 0;
    }
    DWORD state = status.dwCurrentState;
    if (noWait || isSettled(state))
        return state;
    for (;;) {
        // A tenth of the wait hint, as the service control manager advises.
        m_functions.sleep(std::min(std::max(status.dwWaitHint / 10, kShortestPoll), kLongestPoll));
        if (!queryStatus(service, status)) {
            failWithSystemError();
            traceCode("CService::GetRealServiceState -> QueryServiceStatusEx failed (%d)\n", m_lastError);
            return 0;
        }
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 gives 0x200, or 512 ms. The check stands before state is updated, so a
        // reading that arrives past the limit is not used, even a settled one.
        if (m_functions.getTickCount() - start > timeout) {
            m_lastError = ERROR_SERVICE_REQUEST_TIMEOUT;
            traceCode("CService::GetRealServiceState -> QueryServiceStatusEx timed out (%d)\n", m_lastError);
            return state;
        }
        state = status.dwCurrentState;
        if (isSettled(state))
            return state;
    }
}

// On failure nothing is left open, so callers can return at once. After true the caller owes a
// closeHandles.
bool CService::openService() {
    m_manager = m_functions.openSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!m_manager) {
        failWithSystemError();
        traceCode("CService::Start -> OpenSCManager failed (%d)\n", m_lastError);
        return false;
    }
    m_service = m_functions.openServiceW(m_manager, wideOf(m_name).c_str(), SERVICE_ALL_ACCESS);
    if (!m_service) {
        failWithSystemError();
        traceCode("CService::Start -> OpenService failed (%d)\n", m_lastError);
        closeHandles();
        return false;
    }
    return true;
}

// Clearing the members makes a second call harmless and lets openService use this after only the
// manager was opened.
void CService::closeHandles() {
    if (m_service)
        m_functions.closeServiceHandle(m_service);
    if (m_manager)
        m_functions.closeServiceHandle(m_manager);
    m_service = nullptr;
    m_manager = nullptr;
}

// Waits out a pending state first, so a service that is just stopping can be started again. A
// failed first query does not end the call; openService then meets the trouble itself and records
// the error.
bool CService::Start() {
    uint32_t state = getState(true, kSettleTimeout);
    if (state == SERVICE_RUNNING)
        return true;
    // A paused service starts again only from stopped.
    if (state == SERVICE_PAUSED && !Stop())
        return false;
    if (!openService())
        return false;
    // Read anew on the controlling handle without waiting, because the state may have changed
    // since the first query or since Stop. Only a stopped service goes on to the start request.
    state = GetRealServiceState(m_service, true, kSettleTimeout);
    if (state == 0) {
        closeHandles();
        return false;
    }
    if (state != SERVICE_STOPPED) {
        m_lastError = ERROR_SERVICE_ALREADY_RUNNING;
        traceName("CService::Start (%s) -> service already running\n");
        closeHandles();
        return false;
    }
    if (!m_functions.startServiceW(m_service, 0, nullptr)) {
        failWithSystemError();
        traceNameNumber("CService::Start (%s) -> can not start (%d)\n", m_lastError);
        closeHandles();
        return false;
    }
    state = GetRealServiceState(m_service, false, kSettleTimeout);
    closeHandles();
    if (state != SERVICE_RUNNING) {
        m_lastError = ERROR_SERVICE_REQUEST_TIMEOUT;
        traceName("CService::Start (%s) -> start wait timeout\n");
        return false;
    }
    traceName("CService::Start (%s) -> success\n");
    return true;
}

// A service that is already stopped counts as success, and then no handle with full rights is
// opened.
bool CService::Stop() {
    if (getState(true, kSettleTimeout) == SERVICE_STOPPED)
        return true;
    if (!openService())
        return false;
    // The result is not looked at: while an active dependant remains, the control manager refuses
    // the stop request below, and that refusal supplies the error.
    stopDependentServices();
    SERVICE_STATUS status;
    if (!m_functions.controlService(m_service, SERVICE_CONTROL_STOP, &status)) {
        failWithSystemError();
        traceNameNumber("CService::Stop (%s) -> can not stop (%d)\n", m_lastError);
        closeHandles();
        return false;
    }
    uint32_t state = GetRealServiceState(m_service, false, kSettleTimeout);
    closeHandles();
    if (state != SERVICE_STOPPED) {
        m_lastError = ERROR_SERVICE_REQUEST_TIMEOUT;
        traceName("CService::Stop (%s) -> stop wait timeout\n");
        return false;
    }
    traceName("CService::Stop (%s) -> success\n");
    return true;
}

// Needs both member handles open. One start tick covers all dependants, so they share a single
// time limit, and the first failure ends the loop. Failures here leave m_lastError alone.
bool CService::stopDependentServices() {
    const DWORD start = m_functions.getTickCount();
    DWORD needed = 0;
    DWORD count = 0;
    // With no buffer, the call succeeds only when there is no active dependant. Otherwise
    // ERROR_MORE_DATA comes with the size in bytes to allocate, which covers the name strings as
    // well as the array.
    if (m_functions.enumDependentServicesW(m_service, SERVICE_ACTIVE, nullptr, 0, &needed, &count))
        return true;
    if (GetLastError() != ERROR_MORE_DATA)
        return false;
    HANDLE heap = GetProcessHeap();
    auto* dependants = static_cast<ENUM_SERVICE_STATUSW*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, needed));
    if (!dependants)
        return false;
    bool stopped =
        m_functions.enumDependentServicesW(m_service, SERVICE_ACTIVE, dependants, needed, &needed, &count) != FALSE;
    for (DWORD i = 0; stopped && i < count; ++i) {
        SC_HANDLE dependant =
            m_functions.openServiceW(m_manager, dependants[i].lpServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS);
        if (!dependant) {
            stopped = false;
            break;
        }
        // SERVICE_STATUS_PROCESS begins with the same fields as SERVICE_STATUS, so controlService
        // can fill its front part and queryStatus can later refresh the same variable.
        SERVICE_STATUS_PROCESS status = {};
        stopped = m_functions.controlService(dependant, SERVICE_CONTROL_STOP,
                                             reinterpret_cast<SERVICE_STATUS*>(&status)) != FALSE;
        while (stopped && status.dwCurrentState != SERVICE_STOPPED) {
            m_functions.sleep(status.dwWaitHint);
            if (!queryStatus(dependant, status))
                stopped = false;
            else if (status.dwCurrentState != SERVICE_STOPPED && m_functions.getTickCount() - start > kSettleTimeout)
                stopped = false;
        }
        m_functions.closeServiceHandle(dependant);
    }
    HeapFree(heap, 0, dependants);
    return stopped;
}

bool CService::queryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status) {
    DWORD needed = 0;
    return m_functions.queryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status),
                                            sizeof(status), &needed) != FALSE;
}

// Must run straight after the failing call, before tracing or closing handles, since those may
// change the thread's error code. A later success does not reset m_lastError.
void CService::failWithSystemError() {
    m_lastError = GetLastError();
}

void CService::trace(const wchar_t* text) {
    m_functions.outputDebugStringW(text);
}

void CService::trace(const String& text) {
    trace(wideOf(text).c_str());
}

void CService::traceCode(const char* format, uint32_t code) {
    CStringFormat line{String(format)};
    line.doInt(static_cast<int32_t>(code), true);
    trace(line.toString());
}

void CService::traceName(const char* format) {
    CStringFormat line{String(format)};
    line.doString(m_name);
    trace(line.toString());
}

// The name is filled in before the number, so the format must have its %s ahead of its %d.
void CService::traceNameNumber(const char* format, uint32_t number) {
    CStringFormat line{String(format)};
    line.doString(m_name);
    line.doInt(static_cast<int32_t>(number), true);
    trace(line.toString());
}

} // namespace win32
} // namespace kivo
