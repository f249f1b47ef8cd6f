// The type title and message of the library error a call raises, so that
// tests compare both texts at once.
#pragma once

#include "kivo/CException.h"
#include "kivo/TestText.h"

#include <functional>
#include <string>

namespace kivo {
namespace test {

struct Raised {
    std::wstring type;
    std::wstring message;
};

inline Raised raisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const CException& error) {
        return {wideText(error.getType()), wideText(error.getMessage())};
    }
    return {L"", L"(nothing raised)"};
}

} // namespace test
} // namespace kivo
