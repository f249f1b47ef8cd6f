#include "kivo/gui/CRGBAImageScanConverterFactory.h"

namespace kivo {
namespace gui {

CRGBAImageScanConverterFactory::CRGBAImageScanConverterFactory() {}

} // namespace gui
} // namespace kivo
