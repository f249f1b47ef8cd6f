// A Windows service controlled through the service control manager. Every
// step is traced to the debugger output. No lock: Start and Stop keep their
// handles in the object, so one object must not run them on two threads at
// once; getState and the queries built on it use handles of their own.
#pragma once

#include "kivo/CObject.h"
#include "kivo/String.h"
#include "kivo/win32/IWin32Service.h"
#include "kivo/win32/ServiceControlFunctions.h"

#include <cstdint>

namespace kivo {
namespace win32 {

class CService : public CObject, public virtual IWin32Service {
public:
    // Opens nothing.
    explicit CService(const String& name);
    CService(const String& name, const ServiceControlFunctions& functions);

    CService(const CService&) = delete;
    CService& operator=(const CService&) = delete;

    bool Start() override;
    bool Stop() override;
    uint32_t getState(bool wait, uint32_t timeout) override;
    int isRunning() override;
    int isStopped() override;
    uint32_t getLastError() const override { return m_lastError; }

    // The state of the open service, waiting with wait up to timeout
    // milliseconds (at least 1,000) for a settled one; on a time-out the
    // state before the last reading. 0 on failure.
    uint32_t GetRealServiceState(SC_HANDLE service, bool noWait, uint32_t timeout);

private:
    // Opens the manager and the service with all rights into the members.
    bool openService();
    void closeHandles();
    // Stops the service's active dependants within one time limit.
    bool stopDependentServices();

    bool queryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status);
    void failWithSystemError();
    void trace(const wchar_t* text);
    void trace(const String& text);
    void traceCode(const char* format, uint32_t code);
    void traceName(const char* format);
    void traceNameNumber(const char* format, uint32_t number);

    String m_name;
    uint32_t m_lastError;
    SC_HANDLE m_manager;
    SC_HANDLE m_service;
    ServiceControlFunctions m_functions;
};

} // namespace win32
} // namespace kivo
