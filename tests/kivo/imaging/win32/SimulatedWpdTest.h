// Tests of the imaging classes against the simulated Portable Devices
// service, installed behind the device seam for the length of each test,
// with the ids of a few kinds of device.
#pragma once

#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/CSimulatedObject.h"
#include "kivo/win32/devices/CWpdSimulator.h"

#include <gtest/gtest.h>

namespace kivo {
namespace test {

const wchar_t* const kPhone = L"\\\\?\\usb#vid_0001&pid_0002#ABC 123#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";
const wchar_t* const kCamera = L"\\\\?\\usb#vid_04a9&pid_3218#CAM01#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";
// A USB stick: its id names a storage volume.
const wchar_t* const kStick =
    L"\\\\?\\storage#volume#_??_usbstor#disk&ven_maker&prod_stick#0001#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";

class SimulatedWpdTest : public ::testing::Test {
protected:
    SimulatedWpdTest() : m_services(&m_wpd, nullptr), m_liveBefore(CSimulatedObject::liveObjects()) {}

    // Every simulated object handed out has been released.
    bool allReleased() const { return CSimulatedObject::liveObjects() == m_liveBefore; }

    CWpdSimulator m_wpd;
    CSimulatedDeviceServices m_services;
    LONG m_liveBefore;
};

} // namespace test
} // namespace kivo
