// Defines the Portable Devices GUIDs and property keys, here and nowhere else.
#include <initguid.h>

#include "kivo/win32/devices/PortableDeviceDeclarations.h"
