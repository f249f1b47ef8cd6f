// The children of a WPD object, read one id at a time as the device hands
// them out, so that a caller who has found what it looks for stops early.
#pragma once

#include "kivo/String.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <functional>
#include <string>

namespace kivo {
namespace imaging {
namespace win32 {

// visit answers whether to go on. An enumeration that cannot be made raises
// with message; a read that does not answer S_OK with an id ends it quietly
// (S_FALSE is the normal end).
void forEachChildObject(IPortableDeviceContent* content, const std::wstring& parentId, const String& message,
                        const std::function<bool(const std::wstring& childId)>& visit);

} // namespace win32
} // namespace imaging
} // namespace kivo
