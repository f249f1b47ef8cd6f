// A drawing state saved by IDraw::saveState, for IDraw::restoreState of the
// same drawing object; opaque to everyone else.
#pragma once

#include "kivo/IBase.h"

namespace kivo {
namespace gui {

class IDrawState : public virtual IBase {};

} // namespace gui
} // namespace kivo
