// Tests of the media-player classes against the simulated Media Device
// Manager, installed behind the device seam for the length of each test,
// with a readiness clock that moves only when the device object sleeps.
#pragma once

#include "kivo/CGlobalObjFactory.h"
#include "kivo/filesystem/wmd/win32/ReadinessClock.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/CSimulatedObject.h"
#include "kivo/win32/devices/CWmdmSimulator.h"

#include <gtest/gtest.h>

namespace kivo {
namespace test {

// Canonical names of the kinds of device the file system tells apart.
const wchar_t* const kPlayer = L"\\\\?\\usb#vid_0001&pid_0002#0000ABC123#{f33fdc04-d1ac-4e8e-9a30-19bbd4b108ae}";
const wchar_t* const kOtherPlayer = L"\\\\?\\usb#vid_0003&pid_0004#12&34#{f33fdc04-d1ac-4e8e-9a30-19bbd4b108ae}";
const wchar_t* const kStick = L"\\\\?\\STORAGE#Volume#_??_USBSTOR#Disk&Ven_Maker#0001#{53f5630d-b6bf-11d0-94f2}";

class SimulatedWmdmTest : public ::testing::Test {
protected:
    SimulatedWmdmTest() : m_services(nullptr, &m_wmdm), m_liveBefore(CSimulatedObject::liveObjects()) {
        s_now = 0;
        s_sleeps = 0;
        filesystem::wmd::win32::installReadinessClock({&fakeNow, &fakeSleep});
        CGlobalObjFactory::getFactory().cleanup();
    }
    ~SimulatedWmdmTest() override {
        CGlobalObjFactory::getFactory().cleanup();
        filesystem::wmd::win32::resetReadinessClock();
    }

    // Every simulated object handed out has been released.
    bool allReleased() const { return CSimulatedObject::liveObjects() == m_liveBefore; }

    // The simulated device of that name, through a device manager of its own.
    win32::TComPointer<IWMDMDevice2> deviceOf(const wchar_t* canonicalName) {
        win32::TComPointer<IWMDeviceManager2> manager;
        win32::TComPointer<IWMDMDevice> device;
        win32::TComPointer<IWMDMDevice2> device2;
        if (SUCCEEDED(m_wmdm.createObject(CLSID_MediaDevMgr, IID_IWMDeviceManager2, manager.receiveVoid())) &&
            SUCCEEDED(manager->GetDeviceFromCanonicalName(canonicalName, device.receive())))
            device->QueryInterface(IID_IWMDMDevice2, device2.receiveVoid());
        return device2;
    }

    static DWORD WINAPI fakeNow() { return s_now; }
    static void fakeSleep(uint32_t milliseconds) {
        s_now += milliseconds;
        ++s_sleeps;
    }

    static DWORD s_now;
    static int s_sleeps;

    CWmdmSimulator m_wmdm;
    CSimulatedDeviceServices m_services;
    LONG m_liveBefore;
};

inline DWORD SimulatedWmdmTest::s_now = 0;
inline int SimulatedWmdmTest::s_sleeps = 0;

} // namespace test
} // namespace kivo
