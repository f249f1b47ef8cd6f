// Deletes a GDI object (bitmap, brush, font ...) when it goes.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

class CScopedGdiObject {
public:
    explicit CScopedGdiObject(HGDIOBJ object) : m_object(object) {}
    ~CScopedGdiObject() {
        if (m_object)
            DeleteObject(m_object);
    }
    CScopedGdiObject(const CScopedGdiObject&) = delete;
    CScopedGdiObject& operator=(const CScopedGdiObject&) = delete;

    HGDIOBJ get() const { return m_object; }

private:
    HGDIOBJ m_object;
};

} // namespace win32
} // namespace kivo
