// The test build of the DLL: the same exports as kivo.dll, with the device
// simulators already behind the library's device seam when it has loaded.
#include "devsim/DeviceSimulatorExports.h"

#include <gtest/gtest.h>

namespace kivo {
namespace test {
namespace {

TEST(DeviceSimulatorDll, TheLibrarysSeamReachesTheSimulatedPortableDevices) {
    CWpdSimulator* wpd = kivoSimulatedWpd();
    ASSERT_NE(nullptr, wpd);
    wpd->addDevice(L"\\\\?\\usb#vid_1234&pid_5678#HOST1#{6ac27878-a6fa-4155-ba85-f98f491d4f33}");

    IPortableDeviceManager* manager = nullptr;
    ASSERT_EQ(S_OK, kivoCreateDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager,
                                                  reinterpret_cast<void**>(&manager)));
    DWORD count = 0;
    EXPECT_EQ(S_OK, manager->GetDevices(nullptr, &count));
    EXPECT_EQ(1u, count);
    manager->Release();
    EXPECT_EQ(1, wpd->callCount(L"IPortableDeviceManager::GetDevices"));
}

TEST(DeviceSimulatorDll, TheLibrarysSeamReachesTheSimulatedMediaDeviceManager) {
    CWmdmSimulator* wmdm = kivoSimulatedWmdm();
    ASSERT_NE(nullptr, wmdm);
    wmdm->addDevice(L"player#host");

    IWMDeviceManager2* manager = nullptr;
    ASSERT_EQ(S_OK, kivoCreateDeviceServiceObject(CLSID_MediaDevMgr, IID_IWMDeviceManager2,
                                                  reinterpret_cast<void**>(&manager)));
    DWORD count = 0;
    EXPECT_EQ(S_OK, manager->GetDeviceCount(&count));
    EXPECT_EQ(1u, count);
    manager->Release();
}

} // namespace
} // namespace test
} // namespace kivo
