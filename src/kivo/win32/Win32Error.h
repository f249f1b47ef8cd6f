// Turns failed Windows calls into library exceptions.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {
namespace win32 {

// The system's text for a Windows error code without its trailing line
// break; empty (not null) when the system has none.
String getWin32ErrorText(uint32_t code);

// Codes 2 and 3 (file or path not found) throw CFileNotFoundError, naming the
// object when it is a URI; every other code throws CError whose message is
// the system text (null message). A given message has each "%ERRORDESC%"
// replaced by the system text, whatever the code.
[[noreturn]] void throwWin32Error(uint32_t code, const String& message,
                                  const IBase* object = nullptr);

} // namespace win32
} // namespace kivo
