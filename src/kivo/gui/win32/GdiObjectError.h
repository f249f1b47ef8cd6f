// The failure of a GDI object that could not be made.
#pragma once

#include "kivo/CError.h"

namespace kivo {
namespace gui {
namespace win32 {

// "Error creating a GDI object of type 'type'." under its localisation key.
CError gdiObjectError(const char* type);

} // namespace win32
} // namespace gui
} // namespace kivo
