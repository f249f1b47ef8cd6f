/*
 * Presents a source scan as rows of another RGBA format, converting one row at a time into a
 * buffer it reuses. The constructor builds tables from source to target channel values and picks a
 * row loop by the two pixel sizes, plus a faster shuffle loop where the conversion only moves
 * bytes and sets constant ones. Moving between rows is left to the source and merely marks the
 * buffer as stale; getRowData converts on the first request for a row. The pointer it returns
 * stays the same, so its contents last only until a later row is converted.
 */
#include "kivo/gui/CRGBAImageScanConverter.h"

#include "kivo/COutOfmemoryException.h"
#include "kivo/Cast.h"
#include "kivo/gui/CRGBAImageScan.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <tmmintrin.h>

namespace kivo {
namespace gui {

namespace {

// Serves both as the mask of a channel and as its last table index: 6 bits give 63, an absent
// channel 0.
uint64_t channelMax(int32_t bits) {
    return bits <= 0 ? 0 : bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

// The entries are not initialised, so the constructor has to write each one before a row is
// converted.
uint32_t* newTable(uint64_t entries) {
    // A size that does not fit the address space is refused as the allocator would.
    if (entries > SIZE_MAX / sizeof(uint32_t))
        throw COutOfmemoryException(String("Not enough memory for a pixel conversion table."));
    uint32_t* table = new (std::nothrow) uint32_t[size_t(entries)];
    if (!table)
        throw COutOfmemoryException(String("Not enough memory for a pixel conversion table."));
    return table;
}

template <int Size>
inline uint32_t readPixel(const uint8_t* p) {
    if (Size == 2) {
        // memcpy lets a pixel start at any address, where a direct uint16_t load would need
        // alignment.
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    // Read byte by byte, since a 4-byte load would reach past the last pixel of a row.
    if (Size == 3)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    if (Size == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    return p[0];
}

template <int Size>
inline void writePixel(uint8_t* p, uint32_t value) {
    if (Size == 2) {
        uint16_t v = uint16_t(value);
        std::memcpy(p, &v, 2);
    } else if (Size == 3) {
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
    } else if (Size == 4) {
        std::memcpy(p, &value, 4);
    } else {
        p[0] = uint8_t(value);
    }
}

int32_t loopSize(int32_t bytesPerPixel) {
    return bytesPerPixel >= 2 && bytesPerPixel <= 4 ? bytesPerPixel : 1;
}

// True when a channel fills exactly one byte of the low 32 bits: 8 bits at shift 16 are byte 2,
// while at shift 4 they would straddle two bytes.
bool isWholeByte(int32_t bits, int32_t shift) {
    return bits == 8 && shift >= 0 && shift <= 24 && shift % 8 == 0;
}

bool processorShufflesBytes() {
    // Makes the query below valid even when it runs before the static constructors.
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

} // namespace

CRGBAImageScanConverter::CRGBAImageScanConverter(IImageScan* source, const IRGBAPixelFormat* target)
    : m_source(source),
      m_target(CRGBAPixelFormat::copyOf(target)),
      m_width(source->getRect().width),
      m_rowSize(0),
      m_rowBuffer(nullptr),
      m_rowConverted(false),
      m_sourceBytesPerPixel(0),
      m_targetBytesPerPixel(0),
      m_targetShift{},
      m_sourceShift{},
      m_sourceMask{},
      m_table{},
      m_ownedTable{},
      m_convertRow(nullptr),
      m_shuffleRow(nullptr),
      m_shuffle{},
      m_shuffleConstant{} {
    try {
        // Bits are rounded up to whole bytes and rows have no padding: 15 bits per pixel at width
        // 10 make 20 bytes. An empty row leaves the buffer null, which getRowData checks.
        m_rowSize = ((m_target->getBitsPerPixel() + 7) >> 3) * m_width;
        if (m_rowSize >= 1) {
            m_rowBuffer = new (std::nothrow) uint8_t[size_t(m_rowSize)];
            if (!m_rowBuffer)
                throw COutOfmemoryException(String("Not enough memory for a converted image row."));
        }
        P<IPixelFormat> sourceFormat = source->getPixelFormat();
        const IRGBAPixelFormat* from = checkedCast<IRGBAPixelFormat>(sourceFormat.get());
        CRGBAPixelFormat none;
        // Keeps from valid for the rest of the constructor when the cast gives null.
        if (!from)
            from = &none;
        const bool sourceHasAlpha = from->getAlphaBits() > 0;
        for (int c = 0; c < 4; ++c) {
            const int32_t sourceBits = from->getChannelBits(c);
            const int32_t targetBits = m_target->getChannelBits(c);
            m_sourceShift[c] = from->getChannelShift(c);
            m_sourceMask[c] = uint32_t(channelMax(sourceBits));
            if (c != 3 || sourceHasAlpha) {
                // Channels with the same bit counts on both sides share a table: from 5-6-5 to
                // 8-8-8, channel 2 reuses that of channel 0 and channel 1 gets its own. Alpha is
                // left out when the source has none, because its single entry must be opaque and
                // not a scaled 0.
                for (int j = c - 1; j >= 0 && !m_table[c]; --j) {
                    if (from->getChannelBits(j) == sourceBits && m_target->getChannelBits(j) == targetBits)
                        m_table[c] = m_table[j];
                }
            }
            if (!m_table[c]) {
                const uint64_t sourceMax = channelMax(sourceBits);
                const uint64_t targetMax = channelMax(targetBits);
                uint32_t* table = newTable(sourceMax + 1);
                // Recorded apart from m_table, which may hold one pointer several times, so that
                // each table is deleted once. It is stored at once because a later allocation may
                // raise.
                m_ownedTable[c] = table;
                m_table[c] = table;
                if (c == 3 && !sourceHasAlpha) {
                    // A source without alpha converts to fully opaque pixels.
                    table[0] = uint32_t(targetMax);
                } else {
                    const double factor = sourceMax == 0 ? 0.0 : double(targetMax) / double(sourceMax);
                    for (uint64_t v = 0; v <= sourceMax; ++v) {
                        // Scaled by the ratio of the maxima and truncated: 16 of 31 becomes 131 of
                        // 255, from 131.6. The cap below keeps a product rounded upwards inside
                        // the target channel.
                        uint64_t value = uint64_t(double(v) * factor);
                        table[v] = uint32_t(value > targetMax ? targetMax : value);
                    }
                }
            }
            m_targetShift[c] = m_target->getChannelShift(c);
        }
        m_sourceBytesPerPixel = (from->getBitsPerPixel() + 7) >> 3;
        m_targetBytesPerPixel = (m_target->getBitsPerPixel() + 7) >> 3;
        m_convertRow = rowFunctionFor(m_sourceBytesPerPixel, m_targetBytesPerPixel);
        // Needs the masks, shifts and tables filled in above. The table loop is set in either
        // case, because the shuffle loop passes its last pixels to it.
        if (buildByteShuffle(*from) && processorShufflesBytes())
            m_shuffleRow = shuffleFunctionFor(m_sourceBytesPerPixel, m_targetBytesPerPixel);
    } catch (...) {
        // The destructor does not run for a constructor that raises.
        for (uint32_t* table : m_ownedTable)
            delete[] table;
        delete[] m_rowBuffer;
        throw;
    }
}

CRGBAImageScanConverter::~CRGBAImageScanConverter() {
    for (uint32_t* table : m_ownedTable)
        delete[] table;
    delete[] m_rowBuffer;
}

P<CRGBAImageScanConverter> CRGBAImageScanConverter::create(IImageScan* source, const IRGBAPixelFormat* target) {
    return make<CRGBAImageScanConverter>(source, target);
}

template <int SourceSize, int TargetSize>
void CRGBAImageScanConverter::convertRow(const CRGBAImageScanConverter& converter, const uint8_t* source,
                                         uint8_t* target, int32_t count) {
    // Held in locals because a store through the byte pointer may alias the members, which would
    // then have to be loaded again for each pixel.
    const uint32_t* const r = converter.m_table[0];
    const uint32_t* const g = converter.m_table[1];
    const uint32_t* const b = converter.m_table[2];
    const uint32_t* const a = converter.m_table[3];
    const int32_t* const from = converter.m_sourceShift;
    const int32_t* const to = converter.m_targetShift;
    const uint32_t* const mask = converter.m_sourceMask;
    for (int32_t x = count; x > 0; --x, source += SourceSize, target += TargetSize) {
        // Each channel is shifted down, masked, looked up and shifted to its new place. In a 5-6-5
        // pixel 0xF800, shift 11 and mask 31 give index 31. A channel with mask 0 reads entry 0,
        // which is how a source without alpha comes out opaque.
        const uint32_t p = readPixel<SourceSize>(source);
        writePixel<TargetSize>(target, r[(p >> from[0]) & mask[0]] << to[0] | g[(p >> from[1]) & mask[1]] << to[1] |
                                           b[(p >> from[2]) & mask[2]] << to[2] |
                                           a[(p >> from[3]) & mask[3]] << to[3]);
    }
}

CRGBAImageScanConverter::RowFunction CRGBAImageScanConverter::rowFunctionFor(int32_t sourceSize,
                                                                             int32_t targetSize) {
    static const RowFunction loops[4][4] = {
        {&convertRow<1, 1>, &convertRow<1, 2>, &convertRow<1, 3>, &convertRow<1, 4>},
        {&convertRow<2, 1>, &convertRow<2, 2>, &convertRow<2, 3>, &convertRow<2, 4>},
        {&convertRow<3, 1>, &convertRow<3, 2>, &convertRow<3, 3>, &convertRow<3, 4>},
        {&convertRow<4, 1>, &convertRow<4, 2>, &convertRow<4, 3>, &convertRow<4, 4>},
    };
    return loops[loopSize(sourceSize) - 1][loopSize(targetSize) - 1];
}

// Tells whether the conversion is nothing but byte moves and constant bits, and then fills the two
// 16-byte patterns for a step of four pixels. On false the patterns stay untouched and the table
// loop does the work.
bool CRGBAImageScanConverter::buildByteShuffle(const IRGBAPixelFormat& from) {
    const int32_t sourceSize = m_sourceBytesPerPixel;
    const int32_t targetSize = m_targetBytesPerPixel;
    if ((sourceSize != 3 && sourceSize != 4) || (targetSize != 3 && targetSize != 4))
        return false;
    int32_t sourceByte[4] = {-1, -1, -1, -1};
    uint32_t constant = 0;
    for (int c = 0; c < 4; ++c) {
        const int32_t targetShift = m_targetShift[c];
        if (m_sourceMask[c] == 0) {
            // Every pixel gives the channel the value of entry 0.
            const uint32_t value = m_table[c][0];
            if (value == 0)
                continue;
            if (targetShift < 0 || targetShift > 31)
                return false;
            // For a source without alpha and 8 target bits at shift 24 this sets 0xFF000000.
            constant |= value << targetShift;
        } else if (m_target->getChannelBits(c) <= 0) {
            continue; // a table of zeros
        } else if (isWholeByte(from.getChannelBits(c), m_sourceShift[c]) &&
                   isWholeByte(m_target->getChannelBits(c), targetShift)) {
            // 8 bits to 8 bits is the identity: the channel's byte moves as it is.
            const int32_t read = m_sourceShift[c] / 8;
            const int32_t written = targetShift / 8;
            // A byte past the source pixel reads as 0, one past the target pixel is not written.
            if (read >= sourceSize || written >= targetSize)
                continue;
            if (sourceByte[written] >= 0)
                return false; // two channels ORed into one byte
            sourceByte[written] = read;
        } else {
            return false;
        }
    }
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t pixel = i / targetSize;
        const int32_t byte = i % targetSize;
        const bool inside = pixel < 4 && sourceByte[byte] >= 0;
        // From 3 to 4 bytes, entry 4 is byte 0 of pixel 1 and reads source byte 1 * 3 + 0 = 3 if
        // that channel keeps its place. An index of 0x80 makes the shuffle write 0. With 3-byte
        // targets entries 12 to 15 belong to no pixel of the step, and what they write is
        // overwritten by the pixels that follow.
        m_shuffle[i] = uint8_t(inside ? pixel * sourceSize + sourceByte[byte] : 0x80);
        m_shuffleConstant[i] = uint8_t(pixel < 4 ? constant >> (8 * byte) : 0);
    }
    return true;
}

// One shuffle moves four pixels; the stack of a 32-bit Windows caller may be
// aligned to 4 bytes only.
template <int SourceSize, int TargetSize>
__attribute__((target("ssse3"), force_align_arg_pointer)) void
CRGBAImageScanConverter::convertRowByShuffle(const CRGBAImageScanConverter& converter, const uint8_t* source,
                                             uint8_t* target) {
    // Each step reads and writes 16 bytes: with 3-byte pixels the last steps
    // would pass the row's end, so the final pixels go through the tables.
    constexpr int32_t margin = SourceSize == 3 || TargetSize == 3 ? 6 : 4;
    const int32_t width = converter.m_width;
    // With margin 6, width 10 gives (10 - 6) / 4 + 1 = 2 steps: the second starts at byte 12 of a
    // 3-byte row and ends at 28 of 30. Width 9 gives one step, as a second would end at 28 of 27.
    const int32_t steps = width >= margin ? (width - margin) / 4 + 1 : 0;
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(converter.m_shuffle));
    const __m128i constant = _mm_loadu_si128(reinterpret_cast<const __m128i*>(converter.m_shuffleConstant));
#pragma GCC unroll 4
    for (int32_t step = steps; step > 0; --step, source += 4 * SourceSize, target += 4 * TargetSize) {
        // Unaligned loads and stores, because rows may begin at any address.
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                         _mm_or_si128(_mm_shuffle_epi8(pixels, shuffle), constant));
    }
    // Both pointers already stand behind the shuffled pixels. A row narrower than the margin goes
    // through the tables whole.
    converter.m_convertRow(converter, source, target, width - 4 * steps);
}

CRGBAImageScanConverter::ShuffleFunction CRGBAImageScanConverter::shuffleFunctionFor(int32_t sourceSize,
                                                                                     int32_t targetSize) {
    static const ShuffleFunction loops[2][2] = {
        {&convertRowByShuffle<3, 3>, &convertRowByShuffle<3, 4>},
        {&convertRowByShuffle<4, 3>, &convertRowByShuffle<4, 4>},
    };
    // Valid for sizes 3 and 4 only, which buildByteShuffle has checked before this is called.
    return loops[sourceSize - 3][targetSize - 3];
}

void CRGBAImageScanConverter::convertRowThroughTables(const uint8_t* source, uint8_t* target) const {
    m_convertRow(*this, source, target, m_width);
}

CRect CRGBAImageScanConverter::getRect() {
    return m_source->getRect();
}

P<IPixelFormat> CRGBAImageScanConverter::getPixelFormat() {
    return m_target;
}

// Converts a row once, however often it is asked for. Before the first row the buffer is returned
// as it stands, so its contents mean nothing yet.
uint8_t* CRGBAImageScanConverter::getRowData(int plane) {
    checkScanPlane(plane);
    // Before the first row the source's data lies outside its image.
    if (!m_rowConverted && m_rowBuffer && m_source->getRowIndex() >= 0) {
        const uint8_t* source = m_source->getRowData(0);
        if (m_shuffleRow)
            m_shuffleRow(*this, source, m_rowBuffer);
        else
            convertRowThroughTables(source, m_rowBuffer);
        m_rowConverted = true;
    }
    return m_rowBuffer;
}

int32_t CRGBAImageScanConverter::getRowSize(int plane) {
    checkScanPlane(plane);
    return m_rowSize;
}

int32_t CRGBAImageScanConverter::getRowIndex() {
    return m_source->getRowIndex();
}

bool CRGBAImageScanConverter::nextRow() {
    bool moved = m_source->nextRow();
    // A failed move leaves the source on its last row, whose converted data is still good.
    if (moved)
        m_rowConverted = false;
    return moved;
}

int32_t CRGBAImageScanConverter::skipRows(int32_t count) {
    int32_t moved = m_source->skipRows(count);
    if (moved > 0)
        m_rowConverted = false;
    return moved;
}

void CRGBAImageScanConverter::reset() {
    m_source->reset();
    // Without this the next first row could be answered with the row converted before the reset.
    m_rowConverted = false;
}

} // namespace gui
} // namespace kivo
