// Puts the simulators behind the device seam for as long as it lives, then
// gives the seam back to the system. Classes neither simulator serves
// answer REGDB_E_CLASSNOTREG, as on a machine without the services; a null
// simulator leaves its service missing.
#pragma once

#include "kivo/win32/devices/CWmdmSimulator.h"
#include "kivo/win32/devices/CWpdSimulator.h"

namespace kivo {
namespace test {

class CSimulatedDeviceServices {
public:
    CSimulatedDeviceServices(CWpdSimulator* wpd, CWmdmSimulator* wmdm);
    ~CSimulatedDeviceServices();
    CSimulatedDeviceServices(const CSimulatedDeviceServices&) = delete;
    CSimulatedDeviceServices& operator=(const CSimulatedDeviceServices&) = delete;

    // The same for a process's whole life (the test build of the DLL).
    static void install(CWpdSimulator* wpd, CWmdmSimulator* wmdm);
    static void uninstall();
};

} // namespace test
} // namespace kivo
