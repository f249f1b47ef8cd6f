// What the host tests share: holders that free returned texts and release
// returned handles as a host must, and readers of the calling thread's last
// error.
#pragma once

#include "kivo/kivo.h"

#include <string>

namespace kivo {
namespace test {

// Stands for a null text, so that comparisons tell it from an empty one.
inline const wchar_t* const kNullText = L"(null)";
// Stands for a null handle where a string handle was expected.
inline const wchar_t* const kNoHandle = L"(no handle)";

// A text an export returned, freed when the holder goes.
class Text {
public:
    explicit Text(wchar_t* text) : m_text(text) {}
    ~Text() { KIVO_freeWideString(m_text); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    bool isNull() const { return m_text == nullptr; }
    // kNullText for a null text.
    std::wstring str() const { return m_text ? std::wstring(m_text) : std::wstring(kNullText); }

private:
    wchar_t* m_text;
};

// A handle an export returned, released when the holder goes.
class Handle {
public:
    explicit Handle(KIVO_HANDLE handle) : m_handle(handle) {}
    ~Handle() { KIVO_IBase_Release(m_handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    KIVO_HANDLE get() const { return m_handle; }
    // The text of a string handle: kNoHandle for a null handle, kNullText
    // when the handle gives none.
    std::wstring text() const {
        if (!m_handle)
            return kNoHandle;
        const wchar_t* text = KIVO_getString(m_handle);
        return text ? std::wstring(text) : std::wstring(kNullText);
    }

private:
    KIVO_HANDLE m_handle;
};

// The text an export returned, freed; kNullText for a null result.
inline std::wstring takeText(wchar_t* text) {
    return Text(text).str();
}

// The text of a string handle an export returned, released; see Handle::text.
inline std::wstring takeHandleText(KIVO_HANDLE stringHandle) {
    return Handle(stringHandle).text();
}

// The calling thread's last error as two texts.
struct LastError {
    LastError() : message(KIVO_GetLastErrorMessage()), type(KIVO_GetLastErrorType()) {}
    bool none() const { return message.isNull() && type.isNull(); }
    Text message;
    Text type;
};

// Null on both reads: the calling thread has no last error.
inline bool hasNoLastError() {
    return LastError().none();
}

} // namespace test
} // namespace kivo
