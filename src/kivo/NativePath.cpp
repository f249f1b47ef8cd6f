#include "kivo/NativePath.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/ISystem.h"

namespace kivo {

// The system hub owns the conversion; its answer passes through unchanged.
String toNativePath(const IURI* uri, bool nonFileAsText) {
    return getGlobalInstance<ISystem>()->uriToNativePath(uri, nonFileAsText);
}

} // namespace kivo
