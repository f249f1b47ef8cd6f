/*
 * Hands message and type to CError, each replaced by a null string when empty, so that CError sees
 * one form of "missing".
 */
#include "kivo/imaging/CImagingError.h"

#include "kivo/IString.h"

namespace kivo {
namespace imaging {

namespace {

String nullWhenEmpty(const String& text) {
    return text->isEmpty() ? String(nullptr) : text;
}

} // namespace

CImagingError::CImagingError(const String& message, const String& type)
    : CError(nullWhenEmpty(message), nullWhenEmpty(type)) {}

} // namespace imaging
} // namespace kivo
