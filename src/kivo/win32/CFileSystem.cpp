#include "kivo/win32/CFileSystem.h"

namespace kivo {
namespace win32 {

CFileSystem::CFileSystem() {}

P<CFileSystem> CFileSystem::create() {
    return make<CFileSystem>();
}

} // namespace win32
} // namespace kivo
