/*
 * Builds the message of an invalid-argument error; the members keep the texts as passed, and
 * substitutes for empty ones appear only in the message.
 */
#include "kivo/CInvalidArgError.h"

namespace kivo {

CInvalidArgError::CInvalidArgError(const String& argument, const String& method,
                                   const IBase* object, const std::type_info* objectType)
    : CObjectError(object, objectType, String(nullptr)), m_method(method), m_argument(argument) {
    String methodText = method->getLength() == 0 ? String("unspecified method") : method;
    String argumentText = argument->getLength() == 0 ? String("unspecified argument") : argument;
    // Set in the body because getObjectDescription needs the base already constructed.
    setMessage(String("An invalid argument was passed to method '") + methodText + "' of '" +
               getObjectDescription() + "': " + argumentText);
}

} // namespace kivo
