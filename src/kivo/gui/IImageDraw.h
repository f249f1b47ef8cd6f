// Drawing whose target is an image in memory.
#pragma once

#include "kivo/P.h"
#include "kivo/gui/IDraw.h"
#include "kivo/gui/IImage.h"

namespace kivo {
namespace gui {

class IImageDraw : public virtual IDraw {
public:
    // The image drawn on; it stays valid after the drawing object is gone.
    virtual P<IImage> getImage() = 0;
};

} // namespace gui
} // namespace kivo
