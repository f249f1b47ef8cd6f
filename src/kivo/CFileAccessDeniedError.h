// Raised when Windows refuses access to a file addressed by URI.
#pragma once

#include "kivo/CFileError.h"

namespace kivo {

class CFileAccessDeniedError : public CFileError {
public:
    // Names the native path of the URI.
    explicit CFileAccessDeniedError(const IURI* uri);
    // As a URI error: "%URI%" becomes the URI text or "<uri unknown>".
    CFileAccessDeniedError(const String& message, const IURI* uri);
};

} // namespace kivo
