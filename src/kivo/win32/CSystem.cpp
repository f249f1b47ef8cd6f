#include "kivo/win32/CSystem.h"

#include "kivo/IPathes.h"
#include "kivo/IURI.h"

namespace kivo {
namespace win32 {

CSystem::CSystem() {}

String CSystem::uriToNativePath(const IURI* uri, bool nonFileAsText) {
    if (!uri)
        return String(nullptr);
    return kivo::uriToNativePath(uri, nonFileAsText);
}

} // namespace win32
} // namespace kivo
