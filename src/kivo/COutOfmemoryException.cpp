/*
 * Passes the message and a fixed type title to the base exception.
 */
#include "kivo/COutOfmemoryException.h"

namespace kivo {

COutOfmemoryException::COutOfmemoryException(const String& message)
    : CException(message->isNull() ? String("Unspecified error") : message, String("OutOfMemory")) {}

} // namespace kivo
