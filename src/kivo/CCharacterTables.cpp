#include "kivo/CCharacterTables.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace kivo {

// The compressed tables written into the build folder by
// tools/generate_case_tables.py.
namespace caseTableData {
extern const int kCodePointCount;
extern const int kDeltaBlockCount;
extern const unsigned char kLowerBlockIndex[];
extern const unsigned int kLowerBlockIndexSize;
extern const unsigned char kUpperBlockIndex[];
extern const unsigned int kUpperBlockIndexSize;
extern const unsigned char kDeltaBlocks[];
extern const unsigned int kDeltaBlocksSize;
} // namespace caseTableData

namespace {

// Expands a run-length-compressed array into exactly n entries of sizeof(T)
// bytes; null when the source is malformed, too short or too long.
template <class T>
std::unique_ptr<T[]> decode(const uint8_t* source, size_t size, size_t n) {
    const size_t width = sizeof(T);
    if (!source && size != 0)
        return nullptr;
    std::unique_ptr<T[]> out(new T[n + 1]());
    size_t filled = 0;
    size_t pos = 0;
    while (pos < size) {
        if (filled == n)
            return nullptr;
        const uint8_t header = source[pos];
        size_t run;
        size_t valueAt;
        if (header < 0x80) {
            // The header is the value's first byte.
            run = 1;
            valueAt = pos;
        } else if (header >= 0xC0) {
            run = (header & 0x3Fu) + 1;
            valueAt = pos + 1;
        } else {
            if (pos + 1 >= size)
                return nullptr;
            run = ((header & 0x3Fu) << 8 | source[pos + 1]) + 65;
            valueAt = pos + 2;
        }
        if (valueAt + width > size || run > n - filled)
            return nullptr;
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = value << 8 | source[valueAt + i];
        std::fill_n(out.get() + filled, run, static_cast<T>(value));
        filled += run;
        pos = valueAt + width;
    }
    if (filled != n)
        return nullptr;
    return out;
}

} // namespace

bool CCharacterTables::load(int32_t codePointCount,
                            const uint8_t* lowerIndex, size_t lowerIndexSize,
                            const uint8_t* upperIndex, size_t upperIndexSize,
                            const uint8_t* deltaBlocks, size_t deltaBlocksSize,
                            int32_t deltaBlockCount) {
    clear();
    if (codePointCount < 0 || deltaBlockCount < 0 ||
        static_cast<size_t>(deltaBlockCount) >
            std::numeric_limits<size_t>::max() / sizeof(int16_t) / kBlockSize - 1)
        return false;

    const size_t blockCount = (static_cast<size_t>(codePointCount) + kBlockSize - 1) / kBlockSize;
    std::unique_ptr<int16_t[]> deltas =
        decode<int16_t>(deltaBlocks, deltaBlocksSize, static_cast<size_t>(deltaBlockCount) * kBlockSize);
    std::unique_ptr<uint8_t[]> lowerBlockIndex = decode<uint8_t>(lowerIndex, lowerIndexSize, blockCount);
    std::unique_ptr<uint8_t[]> upperBlockIndex = decode<uint8_t>(upperIndex, upperIndexSize, blockCount);
    if (!deltas || !lowerBlockIndex || !upperBlockIndex)
        return false;
    // An index past the last delta block would point the lookups outside the tables.
    for (size_t b = 0; b < blockCount; ++b) {
        if (lowerBlockIndex[b] >= deltaBlockCount || upperBlockIndex[b] >= deltaBlockCount)
            return false;
    }

    // Deltas are stored in 15 bits; bit 14 is the sign.
    const size_t deltaCount = static_cast<size_t>(deltaBlockCount) * kBlockSize;
    for (size_t i = 0; i < deltaCount; ++i)
        deltas[i] = static_cast<int16_t>(static_cast<int16_t>(static_cast<uint16_t>(deltas[i]) << 1) >> 1);

    std::unique_ptr<const int16_t*[]> lowerBlocks(new const int16_t*[blockCount + 1]());
    std::unique_ptr<const int16_t*[]> upperBlocks(new const int16_t*[blockCount + 1]());
    for (size_t b = 0; b < blockCount; ++b) {
        lowerBlocks[b] = deltas.get() + static_cast<size_t>(lowerBlockIndex[b]) * kBlockSize;
        upperBlocks[b] = deltas.get() + static_cast<size_t>(upperBlockIndex[b]) * kBlockSize;
    }

    m_deltaBlocks = deltas.release();
    m_lowerBlocks = lowerBlocks.release();
    m_upperBlocks = upperBlocks.release();
    m_count = codePointCount;
    return true;
}

void CCharacterTables::clear() noexcept {
    m_count = 0;
    delete[] m_lowerBlocks;
    delete[] m_upperBlocks;
    delete[] m_deltaBlocks;
    m_lowerBlocks = nullptr;
    m_upperBlocks = nullptr;
    m_deltaBlocks = nullptr;
}

CCharacterTables CCharacterTables::s_global;

// Expands the built-in tables when the library is loaded; they are read-only
// from then until the library is unloaded.
class CCharacterTables::CLoader {
public:
    CLoader() {
        using namespace caseTableData;
        // Should the data not decode, every code point maps to itself.
        s_global.load(kCodePointCount,
                      kLowerBlockIndex, kLowerBlockIndexSize,
                      kUpperBlockIndex, kUpperBlockIndexSize,
                      kDeltaBlocks, kDeltaBlocksSize,
                      kDeltaBlockCount);
        std::atexit(&clearGlobal);
    }

private:
    static void clearGlobal() { s_global.clear(); }
    static CLoader s_instance;
};

CCharacterTables::CLoader CCharacterTables::CLoader::s_instance;

} // namespace kivo
