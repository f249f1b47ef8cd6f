// Raised by a method that received an argument it cannot work with.
#pragma once

#include "kivo/CObjectError.h"

namespace kivo {

class CInvalidArgError : public CObjectError {
public:
    // Empty or null method and argument texts read "unspecified method" and
    // "unspecified argument".
    CInvalidArgError(const String& argument, const String& method,
                     const IBase* object = nullptr, const std::type_info* objectType = nullptr);

private:
    String m_method;
    String m_argument;
};

} // namespace kivo
