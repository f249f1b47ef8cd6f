// Readable pages followed by one the process may not touch: bytes placed to
// end right at the boundary make any read past their end fault at once.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kivo {
namespace test {

class CGuardedPage {
public:
    // Room for at least readable bytes before the inaccessible page.
    explicit CGuardedPage(size_t readable = 1) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        m_readable = std::max<size_t>(1, (readable + page - 1) / page) * page;
        m_base = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, m_readable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        m_guarded = m_base && VirtualProtect(m_base + m_readable, page, PAGE_NOACCESS, &old);
    }
    ~CGuardedPage() {
        if (m_base)
            VirtualFree(m_base, 0, MEM_RELEASE);
    }
    CGuardedPage(const CGuardedPage&) = delete;
    CGuardedPage& operator=(const CGuardedPage&) = delete;

    bool isReady() const { return m_guarded; }
    // The bytes copied to end gap bytes before the inaccessible page.
    const unsigned char* place(const std::vector<unsigned char>& bytes, size_t gap = 0) {
        unsigned char* at = m_base + m_readable - gap - bytes.size();
        std::copy(bytes.begin(), bytes.end(), at);
        return at;
    }

private:
    unsigned char* m_base = nullptr;
    size_t m_readable = 0;
    bool m_guarded = false;
};

} // namespace test
} // namespace kivo
