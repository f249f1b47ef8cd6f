/*
 * Builds the access-denied error from a URI, with a localised text naming its native path, or from
 * a caller's message that the base classes turn into text.
 */
#include "kivo/CFileAccessDeniedError.h"

#include "kivo/IStringLocalizer.h"
#include "kivo/NativePath.h"

namespace kivo {

CFileAccessDeniedError::CFileAccessDeniedError(const IURI* uri)
    : CFileError(String(nullptr), nullptr) {
    // Replaces the title that the base constructor has set.
    setType(String("FileAccessDeniedError"));
    setMessage(localize(String("kivo.CFileAccessDeniedError.Desc"),
                        String("The access of the file '%FILE%' was denied."))
                   .replace(String("%FILE%"), toNativePath(uri, true)));
    keepCopyOf(uri);
}

CFileAccessDeniedError::CFileAccessDeniedError(const String& message, const IURI* uri)
    : CFileError(message, uri) {
    setType(String("FileAccessDeniedError"));
}

} // namespace kivo
