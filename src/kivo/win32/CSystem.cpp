#include "kivo/win32/CSystem.h"

#include "kivo/IURI.h"

namespace kivo {
namespace win32 {

CSystem::CSystem() {}

String CSystem::uriToNativePath(const IURI* uri, bool nonFileAsText) {
    if (!uri)
        return String(nullptr);
    if (nonFileAsText)
        return uri->toString();
    return String();
}

} // namespace win32
} // namespace kivo
