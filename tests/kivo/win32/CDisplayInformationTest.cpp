// Display devices and their modes, from records made up here and from the
// devices Windows lists.
#include "kivo/win32/CDisplayInformation.h"

#include "kivo/Cast.h"
#include "kivo/TestText.h"
#include "kivo/win32/CDisplaySetting.h"

#include <gtest/gtest.h>

#include <cwchar>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::wideText;

namespace {

// The record is zeroed first and at most 31 and 127 characters are copied, so the last elements of
// the 32 and 128 character arrays stay zero and both texts end, however long the arguments are.
DISPLAY_DEVICEW deviceRecord(const wchar_t* name, const wchar_t* description) {
    DISPLAY_DEVICEW device;
    ZeroMemory(&device, sizeof(device));
    device.cb = sizeof(device);
    wcsncpy(device.DeviceName, name, 31);
    wcsncpy(device.DeviceString, description, 127);
    return device;
}

// Checks a mode object against the Windows record it should mirror. The unsigned fields are cast
// to int to match the getters, while the position is signed in both. The setting must not be null.
void expectSetting(IDisplaySetting* setting, const DEVMODEW& mode) {
    EXPECT_EQ(int(mode.dmPelsWidth), setting->getSize().width);
    EXPECT_EQ(int(mode.dmPelsHeight), setting->getSize().height);
    EXPECT_EQ(mode.dmPosition.x, setting->getPosition().x);
    EXPECT_EQ(mode.dmPosition.y, setting->getPosition().y);
    EXPECT_EQ(int(mode.dmDisplayFrequency), setting->getFrequency());
    EXPECT_EQ(int(mode.dmBitsPerPel), setting->getBitsPerPixel());
    EXPECT_EQ(int(mode.dmLogPixels), setting->getLogPixels());
}

TEST(CDisplaySettingTest, CopiesTheFieldsWhateverTheMask) {
    DEVMODEW mode;
    ZeroMemory(&mode, sizeof(mode));
    // dmFields tells which members are valid. Zero claims none of them, yet the values below must
    // still come through.
    mode.dmFields = 0;
    mode.dmPelsWidth = 2560;
    mode.dmPelsHeight = 1440;
    // A position left of the primary display is negative, so the sign must survive.
    mode.dmPosition.x = -2560;
    mode.dmPosition.y = 120;
    mode.dmDisplayFrequency = 144;
    mode.dmBitsPerPel = 32;
    // dmLogPixels is an unsigned 16-bit field, so 0xFFFF must widen to 65535. Taken as a signed
    // word it would become -1.
    mode.dmLogPixels = 0xFFFF;
    P<CDisplaySetting> setting = make<CDisplaySetting>(mode);
    expectSetting(setting.get(), mode);
    EXPECT_EQ(65535, setting->getLogPixels());
}

TEST(CDisplayInformationTest, UnknownDeviceHasATrimmedNameAndAnAllZeroCurrentMode) {
    P<CDisplayInformation> display =
        make<CDisplayInformation>(deviceRecord(L"\\\\.\\NOSUCHDISPLAY9", L"  Office Panel 24  "));
    EXPECT_EQ(L"Office Panel 24", wideText(display->getName()));
    DisplayRect rect = display->getRect();
    EXPECT_EQ(0, rect.x);
    EXPECT_EQ(0, rect.y);
    EXPECT_EQ(0, rect.width);
    EXPECT_EQ(0, rect.height);
    // Windows knows no device of this name, yet the current mode is an object filled with zeros
    // and the mode list is an empty array. Neither is null.
    P<IDisplaySetting> current = display->getCurrentSetting();
    ASSERT_TRUE(current);
    DEVMODEW zero;
    ZeroMemory(&zero, sizeof(zero));
    expectSetting(current.get(), zero);
    ASSERT_TRUE(display->getSettings());
    EXPECT_EQ(0, display->getSettings()->getCount());
}

// The record's texts are read no further than their arrays.
TEST(CDisplayInformationTest, UnterminatedDescriptionIsReadToTheEndOfItsField) {
    DISPLAY_DEVICEW device = deviceRecord(L"\\\\.\\NOSUCHDISPLAY9", L"");
    // Filling all 128 elements overwrites the terminator, so the name must stop at the array's
    // length and come out as exactly 128 characters.
    for (wchar_t& c : device.DeviceString)
        c = L'x';
    for (wchar_t& c : device.DeviceName)
        c = L'y';
    P<CDisplayInformation> display = make<CDisplayInformation>(device);
    EXPECT_EQ(std::wstring(128, L'x'), wideText(display->getName()));
    EXPECT_EQ(0, display->getRect().width);
}

TEST(CDisplayInformationTest, RealDevicesReportTheirModes) {
    DISPLAY_DEVICEW device;
    ZeroMemory(&device, sizeof(device));
    device.cb = sizeof(device);
    int attached = 0;
    // Windows lists the devices by index and returns FALSE past the last one. The cb member has to
    // be set before the call.
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;
        ++attached;
        SCOPED_TRACE(testing::Message() << "device " << i);
        P<CDisplayInformation> display = make<CDisplayInformation>(device);

        DEVMODEW mode;
        ZeroMemory(&mode, sizeof(mode));
        mode.dmSize = sizeof(mode);
        ASSERT_TRUE(EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode));
        expectSetting(display->getCurrentSetting().get(), mode);
        DisplayRect rect = display->getRect();
        EXPECT_EQ(mode.dmPosition.x, rect.x);
        EXPECT_EQ(mode.dmPosition.y, rect.y);
        EXPECT_EQ(int(mode.dmPelsWidth), rect.width);
        EXPECT_EQ(int(mode.dmPelsHeight), rect.height);
        EXPECT_GT(rect.width, 0);

        P<IArray> settings = display->getSettings();
        ASSERT_GT(settings->getCount(), 0);
        for (int m = 0; m < settings->getCount(); ++m) {
            // The record is reused, so it is cleared to keep values of the previous mode from
            // passing for this one. dmSize must then be set again before Windows fills it.
            ZeroMemory(&mode, sizeof(mode));
            mode.dmSize = sizeof(mode);
            ASSERT_TRUE(EnumDisplaySettingsW(device.DeviceName, DWORD(m), &mode));
            expectSetting(checkedCast<IDisplaySetting>(settings->get(m)), mode);
        }
        // Asking for the index just past the list must fail, which shows that no mode was left
        // out. With 3 modes, 0 to 2 are compared above and 3 must not exist.
        EXPECT_FALSE(EnumDisplaySettingsW(device.DeviceName, DWORD(settings->getCount()), &mode));

        // The name comes back as new text each time, the mode objects as the same ones.
        EXPECT_EQ(wideText(display->getName()), wideText(display->getName()));
        EXPECT_EQ(display->getCurrentSetting().get(), display->getCurrentSetting().get());
    }
    // A machine without an attached display has checked nothing, so the test reports a skip
    // instead of a pass.
    if (attached == 0)
        GTEST_SKIP() << "no display device attached to the desktop";
}

} // namespace
