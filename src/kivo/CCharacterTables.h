// The simple lower- and upper-case maps of Unicode 4.0.0 through which every
// case conversion and case-insensitive operation on text folds its code points.
// One global instance is expanded from compressed data when the library loads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivo {

class CCharacterTables {
public:
    // Code points per delta block, and per entry of the block index arrays.
    static constexpr int kBlockSize = 512;

    // Empty: every code point maps to itself until load succeeds. constexpr,
    // so the global instance is usable before any static initialiser has run.
    constexpr CCharacterTables() noexcept
        : m_count(0), m_deltaBlocks(nullptr), m_lowerBlocks(nullptr), m_upperBlocks(nullptr) {}
    ~CCharacterTables() { clear(); }
    CCharacterTables(const CCharacterTables&) = delete;
    CCharacterTables& operator=(const CCharacterTables&) = delete;

    // Expands the compressed block index arrays of both maps (one byte per
    // started block of 512 code points) and deltaBlockCount blocks of 512
    // 15-bit deltas. False, with nothing loaded, when an array does not decode
    // to exactly its size or an index names a block that does not exist.
    bool load(int32_t codePointCount,
              const uint8_t* lowerIndex, size_t lowerIndexSize,
              const uint8_t* upperIndex, size_t upperIndexSize,
              const uint8_t* deltaBlocks, size_t deltaBlocksSize,
              int32_t deltaBlockCount);
    // Frees the tables; afterwards every code point maps to itself.
    void clear() noexcept;

    // Number of code points the maps cover; 0 while nothing is loaded.
    int32_t getCount() const { return m_count; }

    // Code points outside [0, count) map to themselves. A negative signed code
    // point reads as a value from 0x80000000 up, so the one unsigned comparison
    // against the count sends it back unchanged too.
    uint32_t lower(uint32_t cp) const {
        return cp < static_cast<uint32_t>(m_count) ? cp + delta(m_lowerBlocks, cp) : cp;
    }
    uint32_t upper(uint32_t cp) const {
        return cp < static_cast<uint32_t>(m_count) ? cp + delta(m_upperBlocks, cp) : cp;
    }
    int32_t lower(int32_t cp) const { return static_cast<int32_t>(lower(static_cast<uint32_t>(cp))); }
    int32_t upper(int32_t cp) const { return static_cast<int32_t>(upper(static_cast<uint32_t>(cp))); }

    // The tables the library loaded at start-up.
    static const CCharacterTables& global() { return s_global; }
    static uint32_t toLower(uint32_t cp) { return s_global.lower(cp); }
    static uint32_t toUpper(uint32_t cp) { return s_global.upper(cp); }
    static int32_t toLower(int32_t cp) { return s_global.lower(cp); }
    static int32_t toUpper(int32_t cp) { return s_global.upper(cp); }

private:
    static uint32_t delta(const int16_t* const* blocks, uint32_t cp) {
        return static_cast<uint32_t>(static_cast<int32_t>(blocks[cp >> 9][cp & 0x1FF]));
    }

    int32_t m_count;
    int16_t* m_deltaBlocks;
    const int16_t** m_lowerBlocks;
    const int16_t** m_upperBlocks;

    static CCharacterTables s_global;
    // The static initialiser that loads s_global and clears it at unload.
    class CLoader;
};

} // namespace kivo
