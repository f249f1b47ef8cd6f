// The shell's notifications of media put into or taken out of a drive,
// delivered to a window as kShellMediaNotificationMessage: wParam points at
// the two item-id lists of the notification (the first names the medium),
// lParam is SHCNE_MEDIAINSERTED or SHCNE_MEDIAREMOVED.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

constexpr UINT kShellMediaNotificationMessage = 0x1401;

// Registers window for the whole namespace; the shell's id, 0 on failure.
ULONG registerShellMediaNotifications(HWND window);
void deregisterShellMediaNotifications(ULONG id);

} // namespace win32
} // namespace kivo
