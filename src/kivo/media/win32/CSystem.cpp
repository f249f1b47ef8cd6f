#include "kivo/media/win32/CSystem.h"

namespace kivo {
namespace media {
namespace win32 {

CSystem::CSystem() {}

} // namespace win32
} // namespace media
} // namespace kivo
