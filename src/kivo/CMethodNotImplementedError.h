// Raised by an operation that a class does not support, naming the class and
// the operation ("CXmlValueStore::assignTo").
#pragma once

#include "kivo/CObjectError.h"

namespace kivo {

class CMethodNotImplementedError : public CObjectError {
public:
    CMethodNotImplementedError(const String& method, const IBase* object = nullptr,
                               const std::type_info* objectType = nullptr);

private:
    String m_method;
};

} // namespace kivo
