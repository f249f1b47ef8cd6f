/*
 * Takes a snapshot of one display device: its trimmed name, its list of modes and its current
 * mode. The constructor does all the system queries; the getters only return what it stored, so
 * later mode changes don't show.
 */
#include "kivo/win32/CDisplayInformation.h"

#include "kivo/CArray.h"
#include "kivo/win32/CDisplaySetting.h"

#include <cwchar>
#include <string>

namespace kivo {
namespace win32 {

namespace {

// The record's fixed-size texts, read no further than their arrays even
// when a caller left them unterminated.
template <size_t N>
std::wstring textOf(const WCHAR (&field)[N]) {
    return std::wstring(field, wcsnlen(field, N));
}

DEVMODEW emptyMode() {
    DEVMODEW mode;
    ZeroMemory(&mode, sizeof(mode));
    // The system requires the structure's size to be set before the call.
    mode.dmSize = sizeof(mode);
    return mode;
}

} // namespace

CDisplayInformation::CDisplayInformation(DISPLAY_DEVICEW device)
    : m_name(String::fromWChar(textOf(device.DeviceString).c_str()).trim(' ')), m_settings(createArray()) {
    std::wstring deviceName = textOf(device.DeviceName);
    DEVMODEW mode = emptyMode();
    for (DWORD i = 0; EnumDisplaySettingsW(deviceName.c_str(), i, &mode) == 1; ++i)
        m_settings->add(make<CDisplaySetting>(mode).get());

    // Cleared so that nothing of the last listed mode remains; if the query fails, the current
    // setting is built from an all-zero mode.
    mode = emptyMode();
    if (EnumDisplaySettingsW(deviceName.c_str(), ENUM_CURRENT_SETTINGS, &mode) != 1)
        mode = emptyMode();
    m_currentSetting = make<CDisplaySetting>(mode);
}

String CDisplayInformation::getName() {
    return m_name;
}

DisplayRect CDisplayInformation::getRect() {
    DisplayPosition position = m_currentSetting->getPosition();
    DisplaySize size = m_currentSetting->getSize();
    // Holds position and extent, not two corners: 1280x1024 at (1920, 0) gives {1920, 0, 1280,
    // 1024}.
    return DisplayRect{position.x, position.y, size.width, size.height};
}

P<IDisplaySetting> CDisplayInformation::getCurrentSetting() {
    return m_currentSetting;
}

P<IArray> CDisplayInformation::getSettings() {
    return m_settings;
}

} // namespace win32
} // namespace kivo
