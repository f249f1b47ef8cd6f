/*
 * Builds the not-found error in four forms under one title; the forms naming a path share one text
 * builder and keep a copy of the URI.
 */
#include "kivo/CFileNotFoundError.h"

#include "kivo/IStringLocalizer.h"
#include "kivo/NativePath.h"

namespace kivo {

namespace {

String messageForURI(const IURI* uri) {
    return localize(String("kivo.CFileNotFoundError.Desc"), String("The file '%FILE%' was not found."))
        .replace(String("%FILE%"), toNativePath(uri, true));
}

} // namespace

CFileNotFoundError::CFileNotFoundError() : CFileError(String(nullptr), nullptr) {
    setType(String("FileNotFoundError"));
    setMessage(localize(String("kivo.CFileNotFoundError.GeneralDesc"), String("The file was not found.")));
}

// The base gets nulls because the text is composed here and set afterwards.
CFileNotFoundError::CFileNotFoundError(const IURI* uri) : CFileError(String(nullptr), nullptr) {
    setType(String("FileNotFoundError"));
    setMessage(messageForURI(uri));
    keepCopyOf(uri);
}

CFileNotFoundError::CFileNotFoundError(const String& extraText, const IURI* uri)
    : CFileError(String(nullptr), nullptr) {
    setType(String("FileNotFoundError"));
    // With the default text and extraText "Retry.", the message ends "was not found. Retry."; an
    // empty extraText still leaves the space.
    setMessage(messageForURI(uri) + " " + extraText);
    keepCopyOf(uri);
}

CFileNotFoundError::CFileNotFoundError(const String& message) : CFileError(message, nullptr) {
    setType(String("FileNotFoundError"));
}

} // namespace kivo
