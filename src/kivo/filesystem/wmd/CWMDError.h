// A refusal of Windows Media Device Manager or of a media player, or an
// argument the media-player classes cannot use. A failed call's HRESULT is
// spelt out after the message, with where it was raised; without one the
// message stands alone.
#pragma once

#include "kivo/CError.h"

#include <cstdint>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDError : public CError {
public:
    // An empty message or type reads as a missing one. A result other than 0
    // appends "\nLine: <line> (<file>)\nHRESULT = <text> (<signed value>)\n".
    CWMDError(const String& message, const String& type, int32_t result, int32_t line, const String& file);
    CWMDError(const CWMDError& other) = default;

private:
    int32_t m_result;
};

// The meaning of a Windows Media result; "An error occurred." for any other.
String getHResultText(int32_t result);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
