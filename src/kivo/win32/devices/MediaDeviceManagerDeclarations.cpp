// Defines the Media Device Manager GUIDs, here and nowhere else.
#include <initguid.h>

#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"
