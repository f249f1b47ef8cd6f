// What the test build of the DLL (kivo_devsim.dll) adds to kivo.dll's
// exports: the simulators it installed behind the device seam when it
// loaded, for host tests to script, and the seam itself, so that a host
// test sees what the library's own code gets from it.
#pragma once

#include "kivo/win32/devices/CWmdmSimulator.h"
#include "kivo/win32/devices/CWpdSimulator.h"

extern "C" {

kivo::test::CWpdSimulator* __stdcall kivoSimulatedWpd();
kivo::test::CWmdmSimulator* __stdcall kivoSimulatedWmdm();
HRESULT __stdcall kivoCreateDeviceServiceObject(REFCLSID classId, REFIID interfaceId, void** object);
// What the global imaging file system answers for getDeviceCount and
// getRegistrationFlag; -1 when it cannot be made.
int __stdcall kivoImagingDeviceCount();
int __stdcall kivoImagingRegistrationFlag();

}
