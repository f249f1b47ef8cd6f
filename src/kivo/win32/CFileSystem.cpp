#include "kivo/win32/CFileSystem.h"

namespace kivo {
namespace win32 {

CFileSystem::CFileSystem() {}

} // namespace win32
} // namespace kivo
