// Byte vectors in and out of memory blocks and memory streams, for the
// tests of the stream classes.
#pragma once

#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryIOStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kivo {
namespace test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes bytesOf(const IMemoryBlock& block) {
    return Bytes(block.getData(), block.getData() + block.getSize());
}

inline P<CMemoryBlock> blockOf(const Bytes& bytes) {
    return CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data());
}

// A memory stream over a copy of the bytes, read from the first.
inline P<CMemoryIOStream> memoryStreamOf(const Bytes& bytes) {
    return CMemoryIOStream::create(blockOf(bytes));
}

// Every byte written into the stream so far.
inline Bytes writtenTo(CMemoryIOStream& stream) {
    return bytesOf(*stream.getMemoryBlock());
}

} // namespace test
} // namespace kivo
