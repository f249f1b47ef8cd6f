#include "kivo/win32/CFileWatcherFactory.h"

namespace kivo {
namespace win32 {

CFileWatcherFactory::CFileWatcherFactory() {}

} // namespace win32
} // namespace kivo
