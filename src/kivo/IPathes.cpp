/*
 * Free-function shortcuts for path and URI conversion: each call fetches the global IPathes and
 * forwards its arguments unchanged.
 */
#include "kivo/IPathes.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IURI.h"

namespace kivo {

P<IURI> nativePathToUri(const String& path) {
    return getGlobalInstance<IPathes>()->nativePathToUri(path);
}

String uriToNativePath(const IURI* uri, bool nonFileAsText) {
    return getGlobalInstance<IPathes>()->uriToNativePath(uri, nonFileAsText);
}

} // namespace kivo
