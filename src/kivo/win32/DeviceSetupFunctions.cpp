/*
 * Fills a table of function pointers from two system libraries and reports whether the table is
 * whole. Binding starts from null entries and raises nothing for a library that does not load, so
 * a caller learns of gaps from isComplete before calling through the table.
 */
#include "kivo/win32/DeviceSetupFunctions.h"

#include "kivo/win32/ProcedureAddress.h"

namespace kivo {
namespace win32 {

namespace {

// F is deduced from the table field passed as entry, so the address takes exactly the signature
// declared there.
template <class F>
void bind(HMODULE module, const char* name, F& entry) {
    entry = procedureOf<F>(module, name);
}

} // namespace

bool DeviceSetupFunctions::isComplete() const {
    return setupDiGetClassDevsW && setupDiDestroyDeviceInfoList && setupDiEnumDeviceInterfaces &&
           setupDiGetDeviceInterfaceDetailW && setupDiOpenDeviceInfoW && setupDiGetDeviceRegistryPropertyW &&
           cmGetParent && cmGetDeviceIDSize && cmGetDeviceIDW && cmGetChild && cmGetSibling;
}

DeviceSetupFunctions bindSystemDeviceSetupFunctions() {
    // Zeroes every pointer first: if a library below fails to load, its entries stay null and
    // isComplete returns false.
    DeviceSetupFunctions functions = {};
    // The handle is not released, since the bound pointers lead into the loaded module.
    if (HMODULE setup = LoadLibraryA("setupapi.dll")) {
        bind(setup, "SetupDiGetClassDevsW", functions.setupDiGetClassDevsW);
        bind(setup, "SetupDiDestroyDeviceInfoList", functions.setupDiDestroyDeviceInfoList);
        bind(setup, "SetupDiEnumDeviceInterfaces", functions.setupDiEnumDeviceInterfaces);
        bind(setup, "SetupDiGetDeviceInterfaceDetailW", functions.setupDiGetDeviceInterfaceDetailW);
        bind(setup, "SetupDiOpenDeviceInfoW", functions.setupDiOpenDeviceInfoW);
        bind(setup, "SetupDiGetDeviceRegistryPropertyW", functions.setupDiGetDeviceRegistryPropertyW);
    }
    if (HMODULE configuration = LoadLibraryA("cfgmgr32.dll")) {
        bind(configuration, "CM_Get_Parent", functions.cmGetParent);
        bind(configuration, "CM_Get_Device_ID_Size", functions.cmGetDeviceIDSize);
        bind(configuration, "CM_Get_Device_IDW", functions.cmGetDeviceIDW);
        bind(configuration, "CM_Get_Child", functions.cmGetChild);
        bind(configuration, "CM_Get_Sibling", functions.cmGetSibling);
    }
    return functions;
}

} // namespace win32
} // namespace kivo
