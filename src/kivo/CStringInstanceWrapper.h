// The string handle: an owned UTF-16 copy of a text, up to its first NUL,
// readable unchanged until the handle is destroyed.
#pragma once

#include "kivo/IInstanceWrapper.h"
#include "kivo/String.h"

namespace kivo {

class CStringInstanceWrapper : public IInstanceWrapper {
public:
    explicit CStringInstanceWrapper(const String& text);
    ~CStringInstanceWrapper() override;

    CStringInstanceWrapper(const CStringInstanceWrapper&) = delete;
    CStringInstanceWrapper& operator=(const CStringInstanceWrapper&) = delete;

    // Terminated; empty (never null) for an empty or null string.
    const wchar_t* getText() const { return m_text; }

private:
    wchar_t* m_text;
};

} // namespace kivo
