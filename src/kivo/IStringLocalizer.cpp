#include "kivo/IStringLocalizer.h"

namespace kivo {

// No texts are stored yet, so every lookup answers the English default.
String localize(const String&, const String& defaultText) {
    return defaultText;
}

} // namespace kivo
