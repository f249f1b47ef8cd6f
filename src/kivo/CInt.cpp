#include "kivo/CInt.h"

#include "kivo/CParseError.h"
#include "kivo/IntegerText.h"
#include "kivo/RuntimePrint.h"

namespace kivo {

namespace integertext {

void throwParseError() {
    // Not localised: the message is part of the parsers' contract.
    throw CParseError(String("Error parsing integer."));
}

} // namespace integertext

int32_t CInt::parse(const String& text, int32_t base) {
    return static_cast<int32_t>(integertext::parseWholeSigned<uint32_t>(text, base));
}

uint32_t CInt::parseUnsigned(const String& text, int32_t base) {
    return integertext::parseWholeUnsigned<uint32_t>(text, base);
}

String CInt::toString(int32_t value) {
    wchar_t buffer[16];
    runtimePrint(buffer, 16, L"%d", value);
    return String::fromWChar(buffer);
}

} // namespace kivo
