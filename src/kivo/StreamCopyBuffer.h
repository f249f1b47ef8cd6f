// The buffer of one stream copy: the caller's, or one of its own for the
// length of the copy. A size of 0 would never move a byte and a size above
// the largest single read cannot be passed on, so both are refused.
#pragma once

#include "kivo/CInvalidArgError.h"

#include <cstdint>
#include <memory>

namespace kivo {

class StreamCopyBuffer {
public:
    StreamCopyBuffer(uint8_t* buffer, uint32_t size, const char* method) : m_data(buffer) {
        if (size == 0 || size > static_cast<uint32_t>(INT32_MAX))
            throw CInvalidArgError(String("bufferSize"), String(method));
        m_size = static_cast<int32_t>(size);
        if (!m_data) {
            m_owned.reset(new uint8_t[size]);
            m_data = m_owned.get();
        }
    }

    uint8_t* data() const { return m_data; }
    int32_t size() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_owned;
    uint8_t* m_data;
    int32_t m_size;
};

} // namespace kivo
