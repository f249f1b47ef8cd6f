/*
 * Builds a URI by passing null strings for every part but scheme and path.
 */
#include "kivo/MakeURI.h"

#include "kivo/CURI.h"

namespace kivo {

P<IURI> makeURI(const char* scheme, String path) {
    String none(nullptr);
    return CURI::createFromParts(String(scheme), path, none, none, none, none, none);
}

} // namespace kivo
