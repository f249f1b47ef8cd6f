/*
 * Builds the error text from the object's description and the method name. The base starts with a
 * null message because the description needs the object it stores.
 */
#include "kivo/CMethodNotImplementedError.h"

namespace kivo {

CMethodNotImplementedError::CMethodNotImplementedError(const String& method, const IBase* object,
                                                       const std::type_info* objectType)
    : CObjectError(object, objectType, String(nullptr)), m_method(method) {
    String methodText = method->getLength() == 0 ? String("unspecified method.") : method + ".";
    setMessage(String("Method not implemented (") + getObjectDescription() + "): " + methodText);
}

} // namespace kivo
