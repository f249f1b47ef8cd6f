// A single-threaded COM apartment for the length of a test, as the shell's
// folder objects expect of their callers.
#pragma once

#include <objbase.h>

namespace kivo {
namespace test {

class ComApartment {
public:
    ComApartment() : m_ready(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (m_ready)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_ready;
};

} // namespace test
} // namespace kivo
