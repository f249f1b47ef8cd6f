// Raised by the JSON reader for text it cannot read as a document; its type
// title is "JSONParser Error".
#pragma once

#include "kivo/CError.h"

namespace kivo {

class CJsonParserError : public CError {
public:
    explicit CJsonParserError(const String& message);
};

} // namespace kivo
