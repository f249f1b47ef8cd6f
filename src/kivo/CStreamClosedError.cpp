/*
 * Supplies a fixed message and a null URI to the stream error.
 */
#include "kivo/CStreamClosedError.h"

namespace kivo {

CStreamClosedError::CStreamClosedError()
    : CStreamError(String("The stream has been closed."), nullptr) {}

} // namespace kivo
