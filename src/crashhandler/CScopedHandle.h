// Closes a Windows handle when it goes; null and INVALID_HANDLE_VALUE hold
// nothing.
#pragma once

#include <windows.h>

namespace crashhandler {

class CScopedHandle {
public:
    explicit CScopedHandle(HANDLE handle) : m_handle(handle) {}
    ~CScopedHandle() {
        if (isValid())
            CloseHandle(m_handle);
    }
    CScopedHandle(const CScopedHandle&) = delete;
    CScopedHandle& operator=(const CScopedHandle&) = delete;

    bool isValid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace crashhandler
