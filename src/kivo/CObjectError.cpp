/*
 * Builds an error message around a description of the object or class concerned. The base starts
 * with a null message because the description reads members that are set only after it.
 */
#include "kivo/CObjectError.h"

namespace kivo {

CObjectError::CObjectError(const IBase* object, const std::type_info* objectType,
                           const String& message)
    : CError(String(nullptr), String("Object error")),
      m_object(object),
      m_objectType(objectType ? objectType : (object ? &typeid(*object) : nullptr)) {
    String description = getObjectDescription(String("unknown object"));
    if (message->isNull())
        setMessage(description);
    else
        setMessage(message.replace(String("%OBJECTDESC%"), description));
}

String CObjectError::getObjectDescription(const String& defaultText) const {
    // The object wins even when a type was given too; the type name serves only when the object is
    // null.
    if (m_object)
        return String("object: ") + m_object->toString();
    if (m_objectType)
        return String("object class: ") + typeName(*m_objectType);
    return defaultText;
}

String CObjectError::getObjectDescription() const {
    return getObjectDescription(String());
}

} // namespace kivo
