// What an export answered, as one text, together with the last error it
// left: so that tables of exports, whatever their result types, compare
// their answers and their errors alike. Each maker reads the last error
// before it touches the result.
#pragma once

#include "kivo/kivo.h"

#include "capi/HostTestSupport.h"

#include <ostream>
#include <string>

namespace kivo {
namespace test {

struct ExportOutcome {
    std::wstring value;
    // "type: message", empty when the export left no last error.
    std::wstring error;

    bool operator==(const ExportOutcome& other) const { return value == other.value && error == other.error; }
};

inline std::ostream& operator<<(std::ostream& out, const ExportOutcome& outcome) {
    std::string value(outcome.value.begin(), outcome.value.end());
    std::string error(outcome.error.begin(), outcome.error.end());
    return out << "{" << value << " | " << error << "}";
}

inline std::wstring lastErrorText() {
    LastError error;
    return error.none() ? std::wstring() : error.type.str() + L": " + error.message.str();
}

inline ExportOutcome numberOutcome(long long value) {
    std::wstring error = lastErrorText();
    return {std::to_wstring(value), error};
}

// The text is freed.
inline ExportOutcome textOutcome(wchar_t* text) {
    std::wstring error = lastErrorText();
    return {takeText(text), error};
}

inline const wchar_t* const kHoldsObject = L"(handle of an object)";
inline const wchar_t* const kHoldsNothing = L"(handle of nothing)";

// kNoHandle, kHoldsObject or kHoldsNothing; the handle is released.
inline ExportOutcome handleOutcome(KIVO_HANDLE handle) {
    std::wstring error = lastErrorText();
    if (!handle)
        return {kNoHandle, error};
    Handle held(handle);
    return {KIVO_ImageObject_IsValid(handle) ? kHoldsObject : kHoldsNothing, error};
}

} // namespace test
} // namespace kivo
