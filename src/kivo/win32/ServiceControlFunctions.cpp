/*
 * Fills a table with the Windows service, clock and debugger calls and returns it by value, so
 * changing one copy leaves the others alone.
 */
#include "kivo/win32/ServiceControlFunctions.h"

namespace kivo {
namespace win32 {

ServiceControlFunctions systemServiceControlFunctions() {
    // The members start uninitialised, so one added to the struct needs its assignment here.
    ServiceControlFunctions functions;
    functions.openSCManagerW = &::OpenSCManagerW;
    functions.openServiceW = &::OpenServiceW;
    functions.queryServiceStatusEx = &::QueryServiceStatusEx;
    functions.startServiceW = &::StartServiceW;
    functions.controlService = &::ControlService;
    functions.enumDependentServicesW = &::EnumDependentServicesW;
    functions.closeServiceHandle = &::CloseServiceHandle;
    functions.sleep = &::Sleep;
    functions.getTickCount = &::GetTickCount;
    functions.outputDebugStringW = &::OutputDebugStringW;
    return functions;
}

} // namespace win32
} // namespace kivo
