#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

CWMDFileSystem::CWMDFileSystem() {}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
