// CService against a fake service control manager and clock put in its
// function table, so that pending states, time-outs and dependants run at
// once; and against Wine's own manager, for queries only: no test starts or
// stops a real service.
#include "kivo/win32/CService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::win32;

namespace {

// Compared with the count of readings, which no test brings this high, so a service with this
// value has no failing reading.
constexpr DWORD kNever = DWORD(-1);

// One scripted service. The script is a list of states that advances by one with each reading, not
// with time; a successful start or stop puts another list in its place.
struct FakeService {
    std::wstring name;
    // Each reading (a query, or the status ControlService reports) takes
    // the next state; the last one then stays.
    std::vector<DWORD> states;
    DWORD waitHint = 0;
    // Takes the place of states once StartServiceW succeeds. With this default the first query
    // after the start sees it pending and the second sees it running.
    std::vector<DWORD> afterStart = {SERVICE_START_PENDING, SERVICE_RUNNING};
    std::vector<DWORD> afterStop = {SERVICE_STOP_PENDING, SERVICE_STOPPED};
    // When not 0, StartServiceW fails with this error and the script stays as it was, so the
    // service goes on reporting its old state.
    DWORD startError = 0;
    DWORD controlError = 0;
    // Zero-based index of the reading that fails with queryError, counted since the script last
    // began: 0 fails the first reading, 1 lets one through and fails the second.
    DWORD failingReading = kNever;
    // Becomes failingReading when a stop is accepted. It is a field of its own because the change
    // of script resets failingReading.
    DWORD failingReadingAfterStop = kNever;
    DWORD queryError = 0;
    std::vector<std::wstring> dependants;
    // Readings taken from the current script, failed ones included. Tests set it back to 0 to
    // replay the script from its first state.
    size_t readings = 0;
};

// The whole state behind the fake functions. They log to calls in the order they are made, and an
// entry that begins with "(" marks a misuse, which TearDown turns into a failure.
struct FakeManager {
    std::vector<FakeService> services;
    std::vector<std::string> calls;
    // Debug output is kept apart from calls, so that the expected call sequences need not mention
    // it.
    std::vector<std::wstring> traces;
    // Closing a handle removes its entry, so whatever is left at the end of a test is a leak.
    std::map<SC_HANDLE, int> open;  // handle -> service index, -1 for a manager
    // Counts up and is not reused, so a handle that was closed stays unknown and a late use or
    // second close of it is noticed.
    uintptr_t nextHandle = 0x1000;
    // Starts just short of the counter's wrap-around.
    DWORD clock = 0xFFFFF000;
    // When not 0, every opening of the manager fails with it, whatever rights are asked for; it
    // also takes precedence over denyManagerAllAccess.
    DWORD managerError = 0;
    // Full rights refused by the manager, or by the service.
    bool denyManagerAllAccess = false;
    // Opening with fewer rights still works, so the first look at the state succeeds and the
    // refusal comes at the later opening for control.
    bool denyServiceAllAccess = false;
    DWORD enumError = 0;

    // Answers the first service of that name. The reference points into the vector and must not be
    // kept across an addition to services; the tests look the service up again each time.
    FakeService& service(const std::wstring& name) {
        for (FakeService& s : services)
            if (s.name == name)
                return s;
        throw std::runtime_error("no such fake service");
    }
};

// The system's functions carry no context argument, so the fakes can reach the current test's
// manager only through a global. The fixture sets it before a test and clears it afterwards.
FakeManager* g_fake = nullptr;

// Cuts each character down to one byte, which keeps the text intact for the plain ASCII names used
// here.
std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Takes the index of the service the handle stands for, or -1 for a manager. That value is how
// serviceOf and fakeOpenService tell the two kinds of handle apart.
SC_HANDLE newHandle(int service) {
    SC_HANDLE handle = reinterpret_cast<SC_HANDLE>(g_fake->nextHandle++);
    g_fake->open[handle] = service;
    return handle;
}

// Null for a handle that is unknown, closed or a manager's. The caller then just fails, and the
// logged entry is what makes the test fail in TearDown.
FakeService* serviceOf(SC_HANDLE handle) {
    auto found = g_fake->open.find(handle);
    if (found == g_fake->open.end() || found->second < 0) {
        g_fake->calls.push_back("(call on a handle that is no open service)");
        return nullptr;
    }
    return &g_fake->services[static_cast<size_t>(found->second)];
}

// Fills status with the service's next reading; false with the error set when that reading fails.
bool read(FakeService& service, SERVICE_STATUS& status) {
    // The old count is compared and then raised even when the reading fails, so one failure uses
    // up one place: with failingReading 0 the next reading succeeds and takes states[1].
    if (service.readings++ == service.failingReading) {
        SetLastError(service.queryError);
        return false;
    }
    // The count is already raised, hence the - 1. With two states the third reading gives min(2,
    // 1) = 1, the last state again. The list must not be empty here, since size() - 1 would wrap
    // around.
    size_t index = std::min(service.readings - 1, service.states.size() - 1);
    // The remaining fields read as zero, so the check point does not advance and a waiting caller
    // sees progress only through the state.
    std::memset(&status, 0, sizeof(status));
    status.dwCurrentState = service.states[index];
    status.dwWaitHint = service.waitHint;
    return true;
}

// Begins a new script at its first state. The failing reading is dropped too, because its index
// was counted on the old list.
void switchTo(FakeService& service, const std::vector<DWORD>& states) {
    service.states = states;
    service.readings = 0;
    service.failingReading = kNever;
}

SC_HANDLE WINAPI fakeOpenSCManager(LPCWSTR machine, LPCWSTR database, DWORD access) {
    g_fake->calls.push_back(access == SC_MANAGER_ALL_ACCESS ? "OpenSCManagerW(all)"
                            : access == SC_MANAGER_CONNECT  ? "OpenSCManagerW(connect)"
                                                            : "OpenSCManagerW(?)");
    // Null for both means the default database of the local machine, the one CService is expected
    // to open.
    if (machine || database)
        g_fake->calls.push_back("(not the local default database)");
    if (g_fake->managerError || (access == SC_MANAGER_ALL_ACCESS && g_fake->denyManagerAllAccess)) {
        SetLastError(g_fake->managerError ? g_fake->managerError : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return newHandle(-1);
}

// The rights are compared exactly and written into the log, so an expected call sequence also
// fixes which rights were asked for; any other combination shows as "?".
SC_HANDLE WINAPI fakeOpenService(SC_HANDLE manager, LPCWSTR name, DWORD access) {
    std::string rights = access == SERVICE_ALL_ACCESS                          ? "all"
                         : access == SERVICE_QUERY_STATUS                      ? "query"
                         : access == (SERVICE_STOP | SERVICE_QUERY_STATUS) ? "stop+query"
                                                                               : "?";
    g_fake->calls.push_back("OpenServiceW(" + narrow(name) + "," + rights + ")");
    // The opening goes on after this entry, so the test runs to its end and the misuse is reported
    // by TearDown.
    auto found = g_fake->open.find(manager);
    if (found == g_fake->open.end() || found->second != -1)
        g_fake->calls.push_back("(not an open manager)");
    for (size_t i = 0; i < g_fake->services.size(); ++i)
        if (g_fake->services[i].name == name) {
            // Checked after the name has matched, so a missing service answers 1060 even while
            // full rights are being refused.
            if (access == SERVICE_ALL_ACCESS && g_fake->denyServiceAllAccess) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            return newHandle(static_cast<int>(i));
        }
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
}

BOOL WINAPI fakeQueryServiceStatusEx(SC_HANDLE handle, SC_STATUS_TYPE level, LPBYTE buffer, DWORD size,
                                     LPDWORD needed) {
    FakeService* service = serviceOf(handle);
    if (!service)
        return FALSE;
    g_fake->calls.push_back("QueryServiceStatusEx(" + narrow(service->name) + ")");
    *needed = sizeof(SERVICE_STATUS_PROCESS);
    if (level != SC_STATUS_PROCESS_INFO || size < sizeof(SERVICE_STATUS_PROCESS)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    SERVICE_STATUS status;
    if (!read(*service, status))
        return FALSE;
    SERVICE_STATUS_PROCESS process = {};
    // SERVICE_STATUS_PROCESS begins with the same seven members in the same order as
    // SERVICE_STATUS, so copying the shorter structure fills the front and leaves the process id
    // to be set.
    std::memcpy(&process, &status, sizeof(status));
    process.dwProcessId = 42;
    std::memcpy(buffer, &process, sizeof(process));
    return TRUE;
}

// The argument count goes into the log, so "StartServiceW(Svc,0)" also states that the service was
// started without arguments.
BOOL WINAPI fakeStartService(SC_HANDLE handle, DWORD argumentCount, LPCWSTR*) {
    FakeService* service = serviceOf(handle);
    if (!service)
        return FALSE;
    g_fake->calls.push_back("StartServiceW(" + narrow(service->name) + "," + std::to_string(argumentCount) + ")");
    if (service->startError) {
        SetLastError(service->startError);
        return FALSE;
    }
    // No reading is taken here, so the first query after the start sees afterStart[0].
    // ControlService differs: it uses up the first state itself.
    switchTo(*service, service->afterStart);
    return TRUE;
}

BOOL WINAPI fakeControlService(SC_HANDLE handle, DWORD control, LPSERVICE_STATUS status) {
    FakeService* service = serviceOf(handle);
    if (!service)
        return FALSE;
    g_fake->calls.push_back("ControlService(" + narrow(service->name) + "," + std::to_string(control) + ")");
    if (service->controlError) {
        SetLastError(service->controlError);
        return FALSE;
    }
    switchTo(*service, service->afterStop);
    // Has to come after switchTo, which sets failingReading to kNever.
    service->failingReading = service->failingReadingAfterStop;
    // The reported status counts as reading 0 of afterStop. With {STOP_PENDING, STOPPED} the
    // caller gets pending from here and stopped from its first query; with {STOPPED} alone it need
    // not query at all.
    return read(*service, *status);
}

// Follows the two-step use of the real function: a call with no buffer or too small a one fails
// with ERROR_MORE_DATA and tells the size, and a second call fills it. Without dependants the
// first call already succeeds, so the log then shows one call instead of two.
BOOL WINAPI fakeEnumDependentServices(SC_HANDLE handle, DWORD state, LPENUM_SERVICE_STATUSW buffer, DWORD size,
                                      LPDWORD needed, LPDWORD count) {
    FakeService* service = serviceOf(handle);
    if (!service)
        return FALSE;
    g_fake->calls.push_back(std::string("EnumDependentServicesW(") + narrow(service->name) +
                            (state == SERVICE_ACTIVE ? ",active)" : ",?)"));
    if (g_fake->enumError) {
        SetLastError(g_fake->enumError);
        return FALSE;
    }
    // Room for the structures and, behind them, the names with their terminators. First and Second
    // need 6 + 7 = 13 characters, 26 bytes with Windows' two-byte wchar_t, on top of two
    // structures.
    DWORD total = 0;
    for (const std::wstring& name : service->dependants)
        total += sizeof(ENUM_SERVICE_STATUSW) + (name.size() + 1) * sizeof(wchar_t);
    *needed = total;
    *count = 0;
    if (service->dependants.empty())
        return TRUE;
    if (!buffer || size < total) {
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    // The pointer arithmetic is in whole structures, so the text begins right behind the last
    // entry. The name pointers lead into the caller's own buffer and are good only as long as that
    // buffer lives.
    wchar_t* names = reinterpret_cast<wchar_t*>(buffer + service->dependants.size());
    for (const std::wstring& name : service->dependants) {
        std::memcpy(names, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        buffer[*count].lpServiceName = names;
        buffer[*count].lpDisplayName = names;
        // A fixed value: the listed state does not follow the dependant's own script, which moves
        // on only through readings of the dependant.
        buffer[*count].ServiceStatus.dwCurrentState = SERVICE_RUNNING;
        names += name.size() + 1;
        ++*count;
    }
    return TRUE;
}

BOOL WINAPI fakeCloseServiceHandle(SC_HANDLE handle) {
    // erase answers the number of entries removed, so 0 means the handle was closed before or was
    // never given out.
    if (!g_fake->open.erase(handle)) {
        g_fake->calls.push_back("(closed a handle that is not open)");
        return FALSE;
    }
    return TRUE;
}

VOID WINAPI fakeSleep(DWORD milliseconds) {
    g_fake->calls.push_back("Sleep(" + std::to_string(milliseconds) + ")");
    // This is the only thing that moves the clock, so a 30 s time-out passes at once. The sum
    // wraps like the real counter: 0xFFFFF000 is 4096 ms short of the end, so five sleeps of 1000
    // ms leave it at 904.
    g_fake->clock += milliseconds;
}

DWORD WINAPI fakeGetTickCount() {
    return g_fake->clock;
}

VOID WINAPI fakeOutputDebugString(LPCWSTR text) {
    g_fake->traces.push_back(text);
}

// The functions are given by position, so their order here must be the order in which
// ServiceControlFunctions expects them.
ServiceControlFunctions fakeFunctions() {
    return ServiceControlFunctions{&fakeOpenSCManager,     &fakeOpenService,           &fakeQueryServiceStatusEx,
                                   &fakeStartService,      &fakeControlService,        &fakeEnumDependentServices,
                                   &fakeCloseServiceHandle, &fakeSleep,                &fakeGetTickCount,
                                   &fakeOutputDebugString};
}

std::vector<std::string> sleepsOf(const std::vector<std::string>& calls) {
    std::vector<std::string> sleeps;
    for (const std::string& call : calls)
        if (call.compare(0, 6, "Sleep(") == 0)
            sleeps.push_back(call);
    return sleeps;
}

// Drops the calls that begin with prefix: "Open" removes the openings of both managers and
// services, and "Sleep(1000)" just the sleeps of that length.
std::vector<std::string> without(const std::vector<std::string>& calls, const char* prefix) {
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        if (call.compare(0, std::strlen(prefix), prefix) != 0)
            kept.push_back(call);
    return kept;
}

std::vector<std::string> repeated(const std::string& call, size_t count) {
    return std::vector<std::string>(count, call);
}

// googletest builds a new fixture for each test, so log, clock and handles start fresh there.
// Cases looped over inside one test share them, and those tests clear what they compare.
class CServiceFake : public ::testing::Test {
protected:
    void SetUp() override { g_fake = &fake; }
    void TearDown() override {
        // Every operation closes what it opened, on every way out.
        EXPECT_TRUE(fake.open.empty()) << fake.open.size() << " handles left open";
        // Entries of proper calls begin with the function's name; the misuse entries begin with a
        // parenthesis.
        for (const std::string& call : fake.calls)
            EXPECT_NE('(', call[0]) << call;
        g_fake = nullptr;
    }

    // Adds a fake service and returns a CService of the same name that works on it. The returned
    // reference survives further additions, because objects holds pointers, and ends when objects
    // is cleared; references from fake.service() do not survive an addition.
    CService& serviceNamed(const std::wstring& name, std::vector<DWORD> states, DWORD waitHint = 0) {
        FakeService service;
        service.name = name;
        service.states = std::move(states);
        service.waitHint = waitHint;
        fake.services.push_back(service);
        objects.push_back(std::unique_ptr<CService>(new CService(String::fromWChar(name.c_str()), fakeFunctions())));
        return *objects.back();
    }

    FakeManager fake;
    // Destroyed with the fixture, after TearDown has run, so the check for open handles there does
    // not rely on the destructors of these objects.
    std::vector<std::unique_ptr<CService>> objects;
};

TEST_F(CServiceFake, QueriesReadTheStateWithoutWaitingAndMapIt) {
    struct Case {
        DWORD state;
        int running;
        int stopped;
    };
    const Case cases[] = {
        {SERVICE_STOPPED, 2, 1},          {SERVICE_START_PENDING, 1, 2}, {SERVICE_STOP_PENDING, 1, 2},
        {SERVICE_RUNNING, 1, 2},          {SERVICE_CONTINUE_PENDING, 1, 2}, {SERVICE_PAUSE_PENDING, 1, 2},
        {SERVICE_PAUSED, 1, 2},
    };
    for (const Case& c : cases) {
        std::wstring name = L"Svc" + std::to_wstring(c.state);
        // The later states would betray an extra reading: for a stopped service a second one would
        // find it running and turn the answer from 2 to 1.
        CService& service = serviceNamed(name, {c.state, SERVICE_RUNNING, SERVICE_STOPPED});
        EXPECT_EQ(c.running, service.isRunning()) << c.state;
        // isRunning has used up the first state; without going back, isStopped would read
        // SERVICE_RUNNING instead of the state under test.
        fake.service(name).readings = 0;
        EXPECT_EQ(c.stopped, service.isStopped()) << c.state;
        EXPECT_EQ(0u, service.getLastError());
    }
    EXPECT_TRUE(sleepsOf(fake.calls).empty());
    // The first case is SERVICE_STOPPED, whose value 1 gives the name Svc1. A query asks for no
    // more than the rights to connect and to read the status.
    EXPECT_EQ((std::vector<std::string>{"OpenSCManagerW(connect)", "OpenServiceW(Svc1,query)",
                                        "QueryServiceStatusEx(Svc1)"}),
              std::vector<std::string>(fake.calls.begin(), fake.calls.begin() + 3));
    EXPECT_EQ(L"CService::getState (Svc1) -> Returned: 1\n", fake.traces.front());
}

// Fails the three steps of a query in turn: opening the manager, opening the service and reading
// its status. Neither question can then be answered, so isRunning and isStopped both give 0 rather
// than 2.
TEST_F(CServiceFake, StateThatCannotBeReadIsZeroWithTheSystemsError) {
    struct Case {
        const char* what;
        DWORD managerError;
        const wchar_t* name;
        DWORD failingReading;
        DWORD expectedError;
        const wchar_t* expectedTrace;
    };
    const Case cases[] = {
        {"manager", ERROR_ACCESS_DENIED, L"Svc", kNever, 5, L"CService::getState -> OpenSCManager failed (5)\n"},
        {"service", 0, L"Missing", kNever, 1060, L"CService::getState -> OpenService failed (1060)\n"},
        {"query", 0, L"Svc", 0, ERROR_INVALID_HANDLE_STATE,
         L"CService::GetRealServiceState -> QueryServiceStatusEx failed (1609)\n"},
    };
    for (const Case& c : cases) {
        fake.services.clear();
        objects.clear();
        fake.traces.clear();
        fake.managerError = c.managerError;
        serviceNamed(L"Svc", {SERVICE_RUNNING});
        fake.service(L"Svc").failingReading = c.failingReading;
        fake.service(L"Svc").queryError = ERROR_INVALID_HANDLE_STATE;
        // Built here rather than taken from serviceNamed, because the "service" case asks for a
        // name the fake manager does not have.
        CService service(String(c.name), fakeFunctions());
        for (bool wait : {false, true}) {
            EXPECT_EQ(0u, service.getState(wait, 30000)) << c.what;
            EXPECT_EQ(c.expectedError, service.getLastError()) << c.what;
            ASSERT_FALSE(fake.traces.empty());
            EXPECT_EQ(c.expectedTrace, fake.traces.front()) << c.what;
            // Lets reading 0 come round again, so the query case also fails in the pass that
            // waits.
            fake.service(L"Svc").readings = 0;
        }
        EXPECT_EQ(0, service.isRunning()) << c.what;
        fake.service(L"Svc").readings = 0;
        EXPECT_EQ(0, service.isStopped()) << c.what;
    }
}

TEST_F(CServiceFake, PendingServiceIsPolledEveryTenthOfItsWaitHintWithinOneToTenSeconds) {
    struct Case {
        DWORD waitHint;
        const char* sleep;
    };
    // A tenth of 25000 is 2500 and is used as it is; 9999 gives 999 and is raised to 1000; 200000
    // gives 20000 and is cut to 10000. The largest hint a DWORD holds is cut the same way.
    const Case cases[] = {
        {0, "Sleep(1000)"},     {5000, "Sleep(1000)"},     {9999, "Sleep(1000)"},   {10000, "Sleep(1000)"},
        {25000, "Sleep(2500)"}, {99990, "Sleep(9999)"},    {200000, "Sleep(10000)"}, {DWORD(-1), "Sleep(10000)"},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        std::wstring name = L"Svc" + std::to_wstring(c.waitHint);
        CService& service = serviceNamed(name, {SERVICE_START_PENDING, SERVICE_START_PENDING, SERVICE_RUNNING},
                                         c.waitHint);
        EXPECT_EQ(DWORD(SERVICE_RUNNING), service.getState(true, 30000)) << c.waitHint;
        // Two pending readings cost one sleep each, and the third reading ends the wait. Even at
        // 10 s a sleep that is 20 s, within the time-out of 30 s.
        EXPECT_EQ(repeated(c.sleep, 2), sleepsOf(fake.calls)) << c.waitHint;
    }
}

TEST_F(CServiceFake, WaitThatRunsOutAnswersTheStateBeforeTheLastReading) {
    struct Case {
        uint32_t timeout;
        size_t sleeps;
    };
    // Readings every second; the one that comes too late is taken but not answered.
    const Case cases[] = {{5000, 6}, {1000, 2}, {10, 2}, {0, 2}};
    for (const Case& c : cases) {
        fake.calls.clear();
        fake.traces.clear();
        // One reading comes before the first sleep and one after each, so with 6 sleeps the
        // seventh reading finds START_PENDING. It must not be the answer, and RUNNING behind it
        // would show one reading too many.
        std::vector<DWORD> states(c.sleeps, SERVICE_STOP_PENDING);
        states.push_back(SERVICE_START_PENDING);
        states.push_back(SERVICE_RUNNING);
        CService& service = serviceNamed(L"Svc" + std::to_wstring(c.timeout), states);
        EXPECT_EQ(DWORD(SERVICE_STOP_PENDING), service.getState(true, c.timeout)) << c.timeout;
        EXPECT_EQ(1053u, service.getLastError()) << c.timeout;
        EXPECT_EQ(repeated("Sleep(1000)", c.sleeps), sleepsOf(fake.calls)) << c.timeout;
        ASSERT_EQ(2u, fake.traces.size());
        EXPECT_EQ(L"CService::GetRealServiceState -> QueryServiceStatusEx timed out (1053)\n", fake.traces[0]);
        EXPECT_EQ(L"CService::getState (Svc" + std::to_wstring(c.timeout) + L") -> Returned: 3\n", fake.traces[1]);
    }
}

// Null and INVALID_HANDLE_VALUE are both turned away with error 6, ERROR_INVALID_HANDLE, before a
// system function is called, as the empty log shows.
TEST_F(CServiceFake, ServiceHandleThatIsNoHandleHasNoState) {
    CService service(String(L"Svc"), fakeFunctions());
    for (SC_HANDLE handle : {SC_HANDLE(nullptr), reinterpret_cast<SC_HANDLE>(INVALID_HANDLE_VALUE)}) {
        fake.traces.clear();
        EXPECT_EQ(0u, service.GetRealServiceState(handle, false, 30000));
        EXPECT_EQ(6u, service.getLastError());
        EXPECT_EQ(std::vector<std::wstring>{L"CService::GetRealServiceState -> invalid service handle\n"},
                  fake.traces);
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CServiceFake, StartOfARunningServiceOpensNothingForControl) {
    CService& service = serviceNamed(L"Svc", {SERVICE_RUNNING});
    EXPECT_TRUE(service.Start());
    EXPECT_EQ((std::vector<std::string>{"OpenSCManagerW(connect)", "OpenServiceW(Svc,query)",
                                        "QueryServiceStatusEx(Svc)"}),
              fake.calls);
    EXPECT_EQ(0u, service.getLastError());
}

TEST_F(CServiceFake, StartOfAStoppedServiceWaitsUntilItRuns) {
    CService& service = serviceNamed(L"Svc", {SERVICE_STOPPED}, 3000);
    fake.service(L"Svc").afterStart = {SERVICE_START_PENDING, SERVICE_START_PENDING, SERVICE_RUNNING};
    EXPECT_TRUE(service.Start());
    // The state is looked at with query rights first, then once more through the handle with full
    // rights just before the start. The two pending readings afterwards account for the two
    // sleeps; a tenth of the hint of 3000 is raised to 1000 ms.
    EXPECT_EQ((std::vector<std::string>{"OpenSCManagerW(connect)", "OpenServiceW(Svc,query)",
                                        "QueryServiceStatusEx(Svc)", "OpenSCManagerW(all)", "OpenServiceW(Svc,all)",
                                        "QueryServiceStatusEx(Svc)", "StartServiceW(Svc,0)",
                                        "QueryServiceStatusEx(Svc)", "Sleep(1000)", "QueryServiceStatusEx(Svc)",
                                        "Sleep(1000)", "QueryServiceStatusEx(Svc)"}),
              fake.calls);
    EXPECT_EQ(L"CService::Start (Svc) -> success\n", fake.traces.back());
    EXPECT_EQ(0u, service.getLastError());
}

TEST_F(CServiceFake, StartThatDoesNotEndRunningFails) {
    struct Case {
        const char* what;
        std::vector<DWORD> states;
        std::vector<DWORD> afterStart;
        DWORD startError;
        bool denyAllAccess;
        uint32_t expectedError;
        const wchar_t* expectedTrace;
    };
    // At one reading a second, 40 states last longer than the 30 s wait, so the service is pending
    // throughout.
    const std::vector<DWORD> pending(40, SERVICE_START_PENDING);
    // An empty afterStart stands where the start is refused or not reached, so it is never read. A
    // service that falls back to stopped gives the same 1053 as one that stays pending.
    const Case cases[] = {
        {"still starting 30 s after the request", {SERVICE_STOPPED}, pending, 0, false, 1053,
         L"CService::Start (Svc) -> start wait timeout\n"},
        {"stops again", {SERVICE_STOPPED}, {SERVICE_START_PENDING, SERVICE_STOPPED}, 0, false, 1053,
         L"CService::Start (Svc) -> start wait timeout\n"},
        {"pending before the start and after the first wait", pending, {}, 0, false, 1056,
         L"CService::Start (Svc) -> service already running\n"},
        {"disabled", {SERVICE_STOPPED}, {}, ERROR_SERVICE_DISABLED, false, 1058,
         L"CService::Start (Svc) -> can not start (1058)\n"},
        {"without the rights", {SERVICE_STOPPED}, {}, 0, true, 5, L"CService::Start -> OpenService failed (5)\n"},
    };
    for (const Case& c : cases) {
        // Every case uses the name Svc and a lookup takes the first match, so the service of the
        // case before has to go.
        fake.services.clear();
        objects.clear();
        fake.calls.clear();
        fake.traces.clear();
        fake.denyServiceAllAccess = c.denyAllAccess;
        CService& service = serviceNamed(L"Svc", c.states);
        fake.service(L"Svc").afterStart = c.afterStart;
        fake.service(L"Svc").startError = c.startError;
        EXPECT_FALSE(service.Start()) << c.what;
        EXPECT_EQ(c.expectedError, service.getLastError()) << c.what;
        ASSERT_FALSE(fake.traces.empty()) << c.what;
        EXPECT_EQ(c.expectedTrace, fake.traces.back()) << c.what;
    }
}

TEST_F(CServiceFake, StartWithoutTheManagersRightsFails) {
    CService& service = serviceNamed(L"Svc", {SERVICE_STOPPED});
    fake.denyManagerAllAccess = true;
    EXPECT_FALSE(service.Start());
    EXPECT_EQ(5u, service.getLastError());
    EXPECT_EQ(L"CService::Start -> OpenSCManager failed (5)\n", fake.traces.back());
    // After the manager refuses full rights, the service must not be opened for control.
    EXPECT_EQ(0, std::count(fake.calls.begin(), fake.calls.end(), "OpenServiceW(Svc,all)"));
}

TEST_F(CServiceFake, StartOfAPausedServiceStopsItFirst) {
    CService& service = serviceNamed(L"Svc", {SERVICE_PAUSED});
    // ControlService itself reports STOP_PENDING and the next query finds STOPPED, so the stop
    // needs no sleep. The single Sleep(1000) in the log belongs to the start.
    fake.service(L"Svc").afterStop = {SERVICE_STOP_PENDING, SERVICE_STOPPED};
    EXPECT_TRUE(service.Start());
    std::vector<std::string> control = without(without(fake.calls, "Open"), "Query");
    EXPECT_EQ((std::vector<std::string>{"EnumDependentServicesW(Svc,active)", "ControlService(Svc,1)",
                                        "StartServiceW(Svc,0)", "Sleep(1000)"}),
              control);
    // State 7, SERVICE_PAUSED, is traced twice because Start looks at the state and then Stop
    // looks again for itself.
    EXPECT_EQ((std::vector<std::wstring>{L"CService::getState (Svc) -> Returned: 7\n",
                                         L"CService::getState (Svc) -> Returned: 7\n",
                                         L"CService::Stop (Svc) -> success\n", L"CService::Start (Svc) -> success\n"}),
              fake.traces);
    EXPECT_EQ(L"CService::Start (Svc) -> success\n", fake.traces.back());
}

// Start leaves the error and the trace of the failed stop in place, so the caller learns why the
// service could not be stopped.
TEST_F(CServiceFake, PausedServiceThatDoesNotStopIsNotStarted) {
    CService& service = serviceNamed(L"Svc", {SERVICE_PAUSED});
    fake.service(L"Svc").controlError = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    EXPECT_FALSE(service.Start());
    EXPECT_EQ(uint32_t(ERROR_SERVICE_CANNOT_ACCEPT_CTRL), service.getLastError());
    EXPECT_EQ(L"CService::Stop (Svc) -> can not stop (1061)\n", fake.traces.back());
    EXPECT_EQ(0, std::count(fake.calls.begin(), fake.calls.end(), "StartServiceW(Svc,0)"));
}

TEST_F(CServiceFake, StopOfAStoppedServiceAnswersAtOnce) {
    CService& service = serviceNamed(L"Svc", {SERVICE_STOPPED});
    EXPECT_TRUE(service.Stop());
    // Opening the manager, opening the service and one query: nothing is opened for control.
    EXPECT_EQ(3u, fake.calls.size());
    EXPECT_EQ(std::vector<std::wstring>{L"CService::getState (Svc) -> Returned: 1\n"}, fake.traces);
}

TEST_F(CServiceFake, StopStopsTheActiveDependantsInOrderThenTheService) {
    CService& service = serviceNamed(L"Svc", {SERVICE_RUNNING}, 4000);
    fake.service(L"Svc").dependants = {L"First", L"Second"};
    serviceNamed(L"First", {SERVICE_RUNNING}, 700);
    // The stop reports the first state and two queries read the others, with a sleep before each.
    // Those sleeps last the dependant's full hint of 700 ms, not a tenth raised to a second as for
    // the service itself.
    fake.service(L"First").afterStop = {SERVICE_STOP_PENDING, SERVICE_STOP_PENDING, SERVICE_STOPPED};
    serviceNamed(L"Second", {SERVICE_RUNNING}, 300);
    // Already stopped in the status that ControlService returns, so Second is neither slept for
    // nor queried.
    fake.service(L"Second").afterStop = {SERVICE_STOPPED};
    EXPECT_TRUE(service.Stop());
    EXPECT_EQ((std::vector<std::string>{"OpenSCManagerW(connect)", "OpenServiceW(Svc,query)",
                                        "QueryServiceStatusEx(Svc)", "OpenSCManagerW(all)", "OpenServiceW(Svc,all)",
                                        "EnumDependentServicesW(Svc,active)", "EnumDependentServicesW(Svc,active)",
                                        "OpenServiceW(First,stop+query)", "ControlService(First,1)",
                                        "Sleep(700)", "QueryServiceStatusEx(First)", "Sleep(700)",
                                        "QueryServiceStatusEx(First)", "OpenServiceW(Second,stop+query)",
                                        "ControlService(Second,1)", "ControlService(Svc,1)",
                                        "QueryServiceStatusEx(Svc)"}),
              fake.calls);
    EXPECT_EQ(L"CService::Stop (Svc) -> success\n", fake.traces.back());
}

// Stopping the dependants is an attempt: whatever goes wrong there, the service still gets its own
// stop, and the failure shows neither in the result nor in getLastError.
TEST_F(CServiceFake, DependantsThatDoNotStopDoNotKeepTheServiceFromStopping) {
    struct Case {
        const char* what;
        DWORD enumError;
        const wchar_t* dependant;  // null: no such service
        DWORD controlError;
        DWORD failingReading;      // after its stop: 0 the control's status, then the queries
        size_t sleeps;             // of the dependant's full wait hint
    };
    // For the failing query, reading 0 is the status of the stop and reading 1 the first query,
    // which comes after one sleep. For the endless stop, four sleeps make 28 s and the fifth 35 s,
    // past the limit.
    const Case cases[] = {
        {"enumeration fails", ERROR_ACCESS_DENIED, L"Dep", 0, kNever, 0},
        {"dependant does not open", 0, nullptr, 0, kNever, 0},
        {"dependant refuses the stop", 0, L"Dep", ERROR_DEPENDENT_SERVICES_RUNNING, kNever, 0},
        {"dependant cannot be queried", 0, L"Dep", 0, 1, 1},
        // 7 s a poll: the fifth ends past the 30 s that all dependants share.
        {"dependant never stops", 0, L"Dep", 0, kNever, 5},
    };
    for (const Case& c : cases) {
        fake.services.clear();
        objects.clear();
        fake.calls.clear();
        fake.traces.clear();
        fake.enumError = c.enumError;
        CService& service = serviceNamed(L"Svc", {SERVICE_RUNNING});
        fake.service(L"Svc").dependants = {L"Dep"};
        // With no name given, Svc still lists Dep as its dependant but no such service exists, so
        // opening it fails.
        if (c.dependant) {
            serviceNamed(c.dependant, {SERVICE_RUNNING}, 7000);
            fake.service(L"Dep").afterStop = {SERVICE_STOP_PENDING};
            fake.service(L"Dep").controlError = c.controlError;
            fake.service(L"Dep").failingReadingAfterStop = c.failingReading;
            fake.service(L"Dep").queryError = ERROR_INVALID_HANDLE_STATE;
        }
        fake.service(L"Svc").afterStop = {SERVICE_STOPPED};
        EXPECT_TRUE(service.Stop()) << c.what;
        EXPECT_EQ(0u, service.getLastError()) << c.what;
        // Leaves out sleeps of the service's own polling, so that just the waits for the dependant
        // are counted.
        EXPECT_EQ(repeated("Sleep(7000)", c.sleeps), without(sleepsOf(fake.calls), "Sleep(1000)")) << c.what;
        EXPECT_EQ(1, std::count(fake.calls.begin(), fake.calls.end(), "ControlService(Svc,1)")) << c.what;
        EXPECT_EQ(L"CService::Stop (Svc) -> success\n", fake.traces.back()) << c.what;
    }
}

TEST_F(CServiceFake, StopThatDoesNotEndStoppedFails) {
    struct Case {
        const char* what;
        std::vector<DWORD> afterStop;
        DWORD controlError;
        uint32_t expectedError;
        const wchar_t* expectedTrace;
    };
    // In the last case the stop itself takes the first pending state, so the wait sees one pending
    // reading and then RUNNING. That gives the same 1053 as running out of time.
    const Case cases[] = {
        {"refused", {}, ERROR_DEPENDENT_SERVICES_RUNNING, 1051, L"CService::Stop (Svc) -> can not stop (1051)\n"},
        {"still stopping after 30 s", std::vector<DWORD>(40, SERVICE_STOP_PENDING), 0, 1053,
         L"CService::Stop (Svc) -> stop wait timeout\n"},
        {"running again", {SERVICE_STOP_PENDING, SERVICE_STOP_PENDING, SERVICE_RUNNING}, 0, 1053,
         L"CService::Stop (Svc) -> stop wait timeout\n"},
    };
    for (const Case& c : cases) {
        fake.services.clear();
        objects.clear();
        fake.traces.clear();
        CService& service = serviceNamed(L"Svc", {SERVICE_RUNNING});
        fake.service(L"Svc").afterStop = c.afterStop;
        fake.service(L"Svc").controlError = c.controlError;
        EXPECT_FALSE(service.Stop()) << c.what;
        EXPECT_EQ(c.expectedError, service.getLastError()) << c.what;
        EXPECT_EQ(c.expectedTrace, fake.traces.back()) << c.what;
    }
}

// Success does not reset the error: after the refused start, both a query and a stop succeed and
// 1058 remains. A caller should therefore read it only after a failure.
TEST_F(CServiceFake, LastErrorStaysUntilTheNextFailure) {
    CService& service = serviceNamed(L"Svc", {SERVICE_STOPPED});
    fake.service(L"Svc").startError = ERROR_SERVICE_DISABLED;
    EXPECT_FALSE(service.Start());
    EXPECT_EQ(1058u, service.getLastError());
    EXPECT_EQ(2, service.isRunning());
    EXPECT_TRUE(service.Stop());
    EXPECT_EQ(1058u, service.getLastError());
}

// Runs without the fixture and without a function table, so the calls reach the real manager. It
// relies on PlugPlay running there, and uses queries alone.
TEST(CService, WinesServicesAreReadWithoutBeingTouched) {
    CService plugAndPlay(String(L"PlugPlay"));
    EXPECT_EQ(DWORD(SERVICE_RUNNING), plugAndPlay.getState(false, 30000));
    EXPECT_EQ(1, plugAndPlay.isRunning());
    EXPECT_EQ(2, plugAndPlay.isStopped());
    EXPECT_EQ(0u, plugAndPlay.getLastError());

    CService missing(String(L"kivo-no-such-service"));
    EXPECT_EQ(0, missing.isRunning());
    EXPECT_EQ(uint32_t(ERROR_SERVICE_DOES_NOT_EXIST), missing.getLastError());
    // A service that does not exist does not count as stopped: the answer is 0, unknown, and not
    // 1.
    EXPECT_EQ(0, missing.isStopped());
    EXPECT_EQ(0u, missing.getState(true, 0));
}

} // namespace
