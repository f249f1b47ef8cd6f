#include "kivo/NativePath.h"

#include "kivo/IURI.h"

namespace kivo {

// Until the system hub answers, every URI is named by its text.
String toNativePath(const IURI* uri, bool) {
    if (!uri)
        return String(nullptr);
    return uri->toString();
}

} // namespace kivo
