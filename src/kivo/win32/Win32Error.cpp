/*
 * Fetches the system's message for an error code and throws it as a library exception. The code
 * picks the exception type, and the text replaces the placeholder in the caller's message.
 */
#include "kivo/win32/Win32Error.h"

#include "kivo/CError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/Cast.h"
#include "kivo/IURI.h"

#include <windows.h>

namespace kivo {
namespace win32 {

namespace {

// Frees a buffer that FormatMessageW allocated, also when copying it throws.
class LocalBuffer {
public:
    LocalBuffer() : m_text(nullptr) {}
    ~LocalBuffer() { if (m_text) LocalFree(m_text); }
    // A copy would free the same buffer a second time.
    LocalBuffer(const LocalBuffer&) = delete;
    LocalBuffer& operator=(const LocalBuffer&) = delete;

    // FormatMessageW stores the address of its new buffer here, so the slot must still be null or
    // the old buffer would leak.
    wchar_t** place() { return &m_text; }
    const wchar_t* get() const { return m_text; }

private:
    wchar_t* m_text;
};

} // namespace

String getWin32ErrorText(uint32_t code) {
    LocalBuffer buffer;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM,
                                  nullptr, code, 0, reinterpret_cast<LPWSTR>(buffer.place()), 0,
                                  nullptr);
    if (length == 0 || !buffer.get())
        return String();
    const wchar_t* text = buffer.get();
    // Takes off one line break at most: "Denied.\r\n" goes from length 9 to 7.
    if (length >= 2 && text[length - 2] == L'\r' && text[length - 1] == L'\n')
        length -= 2;
    else if (text[length - 1] == L'\n')
        length -= 1;
    if (length == 0)
        return String();
    return String::fromWChar(text, static_cast<int>(length));
}

void throwWin32Error(uint32_t code, const String& message, const IBase* object) {
    String text = getWin32ErrorText(code);
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        const IURI* uri = cast<IURI>(object);
        // Without a message the exception is built from the URI alone, and the fetched text is not
        // used.
        if (message->isEmpty()) {
            if (uri)
                throw CFileNotFoundError(uri);
            throw CFileNotFoundError();
        }
        String filled = message.replace(String("%ERRORDESC%"), text);
        if (uri)
            throw CFileNotFoundError(filled, uri);
        throw CFileNotFoundError(filled);
    }
    // Only a null message gives way to the system text; an empty one stays empty.
    if (message->isNull())
        throw CError(text, String("Error"));
    throw CError(message.replace(String("%ERRORDESC%"), text), String("Error"));
}

} // namespace win32
} // namespace kivo
