/*
 * Lets callers pass a URI pointer without testing it for null first.
 */
#include "kivo/GetFragmentOf.h"

#include "kivo/IURI.h"

namespace kivo {

String getFragmentOf(const IURI* uri) {
    return uri ? uri->getFragment() : String(nullptr);
}

} // namespace kivo
