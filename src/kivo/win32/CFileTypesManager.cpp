#include "kivo/win32/CFileTypesManager.h"

namespace kivo {
namespace win32 {

CFileTypesManager::CFileTypesManager() {}

} // namespace win32
} // namespace kivo
