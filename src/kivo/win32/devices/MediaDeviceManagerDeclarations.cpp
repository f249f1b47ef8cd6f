// Defines the Media Device Manager GUIDs, here and nowhere else.
#include <initguid.h>

#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <cstddef>

// The device manager fills these structures itself; their layout is fixed.
static_assert(sizeof(WMDMID) == 140, "WMDMID layout");
static_assert(offsetof(WMDMID, SerialNumberLength) == 136, "WMDMID layout");
static_assert(sizeof(WMDMDATETIME) == 12, "WMDMDATETIME layout");
static_assert(sizeof(OPAQUECOMMAND) == 32, "OPAQUECOMMAND layout");
