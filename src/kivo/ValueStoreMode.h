// The access flags with which a value store or sub-store is opened.
#pragma once

#include <cstdint>

namespace kivo {

struct ValueStoreMode {
    static constexpr uint32_t kRead = 1;
    static constexpr uint32_t kWrite = 2;
    static constexpr uint32_t kReadWrite = kRead | kWrite;
};

} // namespace kivo
