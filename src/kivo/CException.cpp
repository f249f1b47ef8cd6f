#include "kivo/CException.h"

#include "kivo/ICharEncoding.h"

#include <string>

namespace kivo {

namespace {

// One buffer per thread, reused by every conversion on that thread.
std::string& conversionBuffer() {
    static thread_local std::string buffer;
    return buffer;
}

const char* asChars(const void* data) {
    return static_cast<const char*>(data);
}

} // namespace

CException::CException(const String& message, const String& type)
    : m_type(type), m_message(message) {}

CException::~CException() {}

const char* CException::what() const noexcept {
    if (m_message->hasEncoding(ICharEncoding::kCodePageId) && m_message->isTerminated()) {
        if (const char* own = asChars(m_message->getData()))
            return own;
    }
    String narrow = String::toCodePage(m_message);
    std::string& buffer = conversionBuffer();
    const char* data = asChars(narrow->getData());
    int length = narrow->getByteLength();
    if (data && length > 0)
        buffer.assign(data, static_cast<size_t>(length));
    else
        buffer.clear();
    return buffer.c_str();
}

String CException::getType() const {
    return m_type;
}

String CException::getMessage() const {
    return m_message;
}

P<CException> CException::clone() const {
    return make<CException>(m_message, m_type);
}

} // namespace kivo
