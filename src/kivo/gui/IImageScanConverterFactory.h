// Makes scan converters between the pixel formats it knows.
#pragma once

#include "kivo/IBase.h"

namespace kivo {
namespace gui {

class IImageScanConverterFactory : public virtual IBase {
};

} // namespace gui
} // namespace kivo
