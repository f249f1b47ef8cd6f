#include "kivo/win32/CSystemInformation.h"

namespace kivo {
namespace win32 {

CSystemInformation::CSystemInformation() {}

} // namespace win32
} // namespace kivo
