// The entry of kivo_devsim.dll: installs the device simulators behind the
// device seam before any export runs. They live as long as the process (no
// threads are joined under the loader lock).
#include "devsim/DeviceSimulatorExports.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/DeviceServices.h"

namespace {

kivo::test::CWpdSimulator* g_wpd = nullptr;
kivo::test::CWmdmSimulator* g_wmdm = nullptr;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_wpd = new kivo::test::CWpdSimulator();
        g_wmdm = new kivo::test::CWmdmSimulator();
        kivo::test::CSimulatedDeviceServices::install(g_wpd, g_wmdm);
    }
    return TRUE;
}

kivo::test::CWpdSimulator* __stdcall kivoSimulatedWpd() {
    return g_wpd;
}

kivo::test::CWmdmSimulator* __stdcall kivoSimulatedWmdm() {
    return g_wmdm;
}

HRESULT __stdcall kivoCreateDeviceServiceObject(REFCLSID classId, REFIID interfaceId, void** object) {
    return kivo::win32::createDeviceServiceObject(classId, interfaceId, object);
}

namespace {

template <class Answer>
int askImaging(Answer answer) {
    try {
        return answer(*kivo::getGlobalInstance<kivo::imaging::IImaging>());
    } catch (...) {
        return -1;
    }
}

} // namespace

int __stdcall kivoImagingDeviceCount() {
    return askImaging([](kivo::imaging::IImaging& imaging) { return imaging.getDeviceCount(); });
}

int __stdcall kivoImagingRegistrationFlag() {
    return askImaging([](kivo::imaging::IImaging& imaging) { return imaging.getRegistrationFlag() ? 1 : 0; });
}
