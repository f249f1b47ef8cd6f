#include "kivo/CException.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CThreadLocalStorage.h"
#include "kivo/Cast.h"
#include "kivo/ICharEncoding.h"

namespace kivo {

namespace {

// One block per thread in the library's thread-local slot, reused by every
// conversion on that thread and released when a library thread ends.
IMemoryBlock* conversionBuffer(int32_t size) {
    P<CThreadLocalStorage> storage = getGlobalInstance<CThreadLocalStorage>();
    if (IMemoryBlock* block = checkedCast<IMemoryBlock>(storage->get()))
        return block;
    P<CMemoryBlock> block = CMemoryBlock::create(size);
    storage->set(block.get());
    return block.get();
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
    try {
        String narrow = String::toCodePage(m_message);
        const char* data = asChars(narrow->getData());
        int32_t length = data ? narrow->getByteLength() : 0;
        // The text and one code-page terminator byte.
        IMemoryBlock* block = conversionBuffer(length + 1);
        block->assign(data ? data : "", length);
        block->append("", 1);
        return asChars(block->getData());
    } catch (...) {
        // Only running out of memory gets here; never answer null.
        return "";
    }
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
