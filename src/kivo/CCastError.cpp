/*
 * Builds the message from the object's dynamic class and the target's type; throwCastError lets
 * callers raise it without naming the error class.
 */
#include "kivo/CCastError.h"

#include "kivo/Cast.h"

namespace kivo {

CCastError::CCastError(const IBase* object, const std::type_info& target)
    : CObjectError(object, nullptr, String(nullptr)) {
    setType(String("Cast error"));
    setMessage(String("Error casting a '") + typeName(typeid(*object)) + "' object to '" +
               typeName(target) + "'.");
}

void throwCastError(const IBase* object, const std::type_info& target) {
    throw CCastError(object, target);
}

} // namespace kivo
