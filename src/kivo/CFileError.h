// A failure about a file addressed by URI.
#pragma once

#include "kivo/CURIError.h"

namespace kivo {

class CFileError : public CURIError {
public:
    CFileError(const String& message, const IURI* uri);
};

} // namespace kivo
