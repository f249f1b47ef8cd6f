#include "kivo/imaging/win32/CImaging.h"

namespace kivo {
namespace imaging {
namespace win32 {

CImaging::CImaging() {}

} // namespace win32
} // namespace imaging
} // namespace kivo
