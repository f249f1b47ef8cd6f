#include "kivo/win32/CIconFactory.h"

namespace kivo {
namespace win32 {

CIconFactory::CIconFactory() {}

} // namespace win32
} // namespace kivo
