// A failure about one object or class; the message may embed the object's
// description through "%OBJECTDESC%".
#pragma once

#include "kivo/CError.h"
#include "kivo/IBase.h"

#include <typeinfo>

namespace kivo {

class CObjectError : public CError {
public:
    // Without objectType the dynamic type of object is taken. A null message
    // makes the description the whole message.
    CObjectError(const IBase* object, const std::type_info* objectType, const String& message);

    // "object: " + the object's text, else "object class: " + the class
    // name, else defaultText.
    String getObjectDescription(const String& defaultText) const;
    String getObjectDescription() const;

private:
    PC<IBase> m_object;
    const std::type_info* m_objectType;
};

} // namespace kivo
