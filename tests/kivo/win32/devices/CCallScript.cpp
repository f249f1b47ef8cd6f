/*
 * Counts calls by name and, under one mutex, answers each from the failure set for that name;
 * clearing the failures leaves the counts standing.
 */
#include "kivo/win32/devices/CCallScript.h"

namespace kivo {
namespace test {

void CCallScript::fail(const std::wstring& call, HRESULT result, int skip, int times) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures[call] = {result, skip, times};
}

void CCallScript::clearFailures() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.clear();
}

HRESULT CCallScript::enter(const std::wstring& call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[call];
    auto found = m_failures.find(call);
    if (found == m_failures.end())
        return S_OK;
    // With skip 1 and times 2, call 1 passes, calls 2 and 3 fail and later ones pass; a negative
    // times never counts down, so it fails for good.
    Failure& failure = found->second;
    if (failure.skip > 0) {
        --failure.skip;
        return S_OK;
    }
    if (failure.times == 0)
        return S_OK;
    if (failure.times > 0)
        --failure.times;
    return failure.result;
}

int CCallScript::count(const std::wstring& call) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_counts.find(call);
    return found == m_counts.end() ? 0 : found->second;
}

} // namespace test
} // namespace kivo
