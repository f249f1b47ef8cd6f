/*
 * Pairs one newWideString copy with one freeWideString call, as wrappers cannot be copied.
 */
#include "kivo/CStringInstanceWrapper.h"

#include "kivo/WideString.h"

namespace kivo {

CStringInstanceWrapper::CStringInstanceWrapper(const String& text) : m_text(newWideString(text)) {}

CStringInstanceWrapper::~CStringInstanceWrapper() {
    freeWideString(m_text);
}

} // namespace kivo
