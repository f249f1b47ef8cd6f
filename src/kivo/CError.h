// The general library failure: an exception whose missing (null) type title
// and message read "Error" and "Unspecified error".
#pragma once

#include "kivo/CException.h"

namespace kivo {

class CError : public CException {
public:
    // Only null texts are defaulted; empty texts stay empty.
    explicit CError(const String& message, const String& type = String(nullptr));
};

} // namespace kivo
