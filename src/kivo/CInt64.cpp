/*
 * Converts 64-bit integers to and from text, leaving parsing to the shared integertext templates
 * and printing to CStringFormat.
 */
#include "kivo/CInt64.h"

#include "kivo/CStringFormat.h"
#include "kivo/IntegerText.h"

namespace kivo {

int64_t CInt64::parse(const String& text, int32_t base) {
    // Computed in uint64_t, so overflow wraps; the cast then gives the sign.
    return static_cast<int64_t>(integertext::parseWholeSigned<uint64_t>(text, base));
}

uint64_t CInt64::parseUnsigned(const String& text, int32_t base) {
    return integertext::parseWholeUnsigned<uint64_t>(text, base);
}

String CInt64::toString(int64_t value) {
    CStringFormat format{String("%d")};
    format.doInt(value, true);
    return format.toString();
}

} // namespace kivo
