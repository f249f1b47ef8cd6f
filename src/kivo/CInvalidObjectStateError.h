// Raised when an object is asked for something its current state does not allow.
#pragma once

#include "kivo/CObjectError.h"

namespace kivo {

class CInvalidObjectStateError : public CObjectError {
public:
    CInvalidObjectStateError(const String& detail, const IBase* object = nullptr,
                             const std::type_info* objectType = nullptr);

private:
    String m_detail;
};

} // namespace kivo
