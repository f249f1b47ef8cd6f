// A pixel format: how a pixel is laid out in memory. It has no operations of
// its own; a format is told apart by casting it to a more specific interface
// and described by its text.
#pragma once

#include "kivo/IBase.h"

namespace kivo {
namespace gui {

class IPixelFormat : public virtual IBase {
};

} // namespace gui
} // namespace kivo
