/*
 * Substitutes the default texts before CException is constructed, so the base stores the final
 * message and type.
 */
#include "kivo/CError.h"

namespace kivo {

namespace {

String orDefault(const String& text, const char* fallback) {
    return text->isNull() ? String(fallback) : text;
}

} // namespace

CError::CError(const String& message, const String& type)
    : CException(orDefault(message, "Unspecified error"), orDefault(type, "Error")) {}

} // namespace kivo
