#include "kivo/win32/CPathes.h"

namespace kivo {
namespace win32 {

CPathes::CPathes() {}

} // namespace win32
} // namespace kivo
