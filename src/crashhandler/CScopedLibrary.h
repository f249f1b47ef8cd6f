// Frees a loaded module when it goes.
#pragma once

#include "kivo/win32/ProcedureAddress.h"

#include <windows.h>

namespace crashhandler {

class CScopedLibrary {
public:
    explicit CScopedLibrary(HMODULE module) : m_module(module) {}
    ~CScopedLibrary() {
        if (m_module)
            FreeLibrary(m_module);
    }
    CScopedLibrary(const CScopedLibrary&) = delete;
    CScopedLibrary& operator=(const CScopedLibrary&) = delete;

    HMODULE get() const { return m_module; }
    // The named entry point as a function pointer of type F; null when missing.
    template <class F>
    F entry(const char* name) const {
        return kivo::win32::procedureOf<F>(m_module, name);
    }

private:
    HMODULE m_module;
};

} // namespace crashhandler
