/*
 * Builds the message of an invalid-state error: the object's description in parentheses, then the
 * detail and a full stop.
 */
#include "kivo/CInvalidObjectStateError.h"

namespace kivo {

CInvalidObjectStateError::CInvalidObjectStateError(const String& detail, const IBase* object,
                                                   const std::type_info* objectType)
    : CObjectError(object, objectType, String(nullptr)), m_detail(detail) {
    setMessage(String("The object is in an invalid state (") + getObjectDescription() + "): " +
               detail + ".");
}

} // namespace kivo
