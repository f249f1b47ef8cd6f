#include "kivo/NativePath.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/ISystem.h"
#include "kivo/IURI.h"

namespace kivo {

// The system hub owns the conversions; its answers pass through unchanged.
String toNativePath(const IURI* uri, bool nonFileAsText) {
    return getGlobalInstance<ISystem>()->uriToNativePath(uri, nonFileAsText);
}

P<IURI> toUri(const String& nativePath) {
    return getGlobalInstance<ISystem>()->nativePathToUri(nativePath);
}

} // namespace kivo
