/*
 * Passes message and URI to CURIError, then sets its own title.
 */
#include "kivo/CFileError.h"

namespace kivo {

CFileError::CFileError(const String& message, const IURI* uri) : CURIError(message, uri) {
    setType(String("FileError"));
}

} // namespace kivo
