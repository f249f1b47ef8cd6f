// Declares a device-service interface type with its IID_ constant and its
// __uuidof, from one copy of the interface id.
#pragma once

#include <guiddef.h>

#define KIVO_DEVICE_INTERFACE_ID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    struct name;                                                                \
    DEFINE_GUID(IID_##name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8);         \
    __CRT_UUID_DECL(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
