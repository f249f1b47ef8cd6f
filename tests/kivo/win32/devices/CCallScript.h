// The calls a simulated service has seen and the failures a test asked for.
// Calls are named "Interface::Method" (for example
// "IPortableDevice::Open"); object creation is "CoCreateInstance:" followed
// by the class name without CLSID_ (for example
// "CoCreateInstance:PortableDeviceManager").
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

namespace kivo {
namespace test {

class CCallScript {
public:
    // Makes the call answer result, after skip calls that go through, for
    // times calls (-1: for good).
    void fail(const std::wstring& call, HRESULT result, int skip = 0, int times = -1);
    void clearFailures();

    // Counts the call and answers the failure due now, or S_OK.
    HRESULT enter(const std::wstring& call);

    int count(const std::wstring& call) const;

private:
    struct Failure {
        HRESULT result;
        int skip;
        int times;
    };

    mutable std::mutex m_mutex;
    std::map<std::wstring, int> m_counts;
    std::map<std::wstring, Failure> m_failures;
};

} // namespace test
} // namespace kivo
