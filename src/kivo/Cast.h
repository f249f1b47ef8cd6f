// The one way to move between the interfaces of an object.
#pragma once

#include "kivo/IBase.h"

#include <typeinfo>

namespace kivo {

// Raises CCastError for object and target (defined with the exceptions).
[[noreturn]] void throwCastError(const IBase* object, const std::type_info& target);

// The object's T part or null; a borrowed pointer, no reference is added.
// Callers pass follow = true; the candidate walk passes false.
template <class T>
T* cast(const IBase* object, bool follow = true) {
    if (!object)
        return nullptr;
    IBase* redirect = nullptr;
    CastCandidate* candidates = nullptr;
    if (!object->resolveCast(typeid(T), &redirect, &candidates))
        return nullptr;
    if (redirect && follow)
        return cast<T>(redirect, true);
    if (T* result = dynamic_cast<T*>(const_cast<IBase*>(object)))
        return result;
    for (CastCandidate* node = candidates; node; node = node->next) {
        if (T* result = cast<T>(node->object, false))
            return result;
    }
    return nullptr;
}

// As cast<T>, but a non-null object that does not yield a T raises CCastError.
template <class T>
T* checkedCast(const IBase* object) {
    T* result = cast<T>(object, true);
    if (!result && object)
        throwCastError(object, typeid(T));
    return result;
}

} // namespace kivo
