// Raised when a file or folder does not exist; Windows' file-not-found and
// path-not-found codes become this error.
#pragma once

#include "kivo/CFileError.h"

namespace kivo {

class CFileNotFoundError : public CFileError {
public:
    // "The file was not found."
    CFileNotFoundError();
    // Names the native path of the URI.
    explicit CFileNotFoundError(const IURI* uri);
    // The URI form's text, one space, then extraText.
    CFileNotFoundError(const String& extraText, const IURI* uri);
    // The given message, as a URI error without a URI.
    explicit CFileNotFoundError(const String& message);
};

} // namespace kivo
