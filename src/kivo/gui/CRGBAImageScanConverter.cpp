#include "kivo/gui/CRGBAImageScanConverter.h"

#include "kivo/COutOfmemoryException.h"
#include "kivo/Cast.h"
#include "kivo/gui/CRGBAImageScan.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace kivo {
namespace gui {

namespace {

uint64_t channelMax(int32_t bits) {
    return bits <= 0 ? 0 : bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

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
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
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
      m_convertRow(nullptr) {
    try {
        m_rowSize = ((m_target->getBitsPerPixel() + 7) >> 3) * m_width;
        if (m_rowSize >= 1) {
            m_rowBuffer = new (std::nothrow) uint8_t[size_t(m_rowSize)];
            if (!m_rowBuffer)
                throw COutOfmemoryException(String("Not enough memory for a converted image row."));
        }
        P<IPixelFormat> sourceFormat = source->getPixelFormat();
        const IRGBAPixelFormat* from = checkedCast<IRGBAPixelFormat>(sourceFormat.get());
        CRGBAPixelFormat none;
        if (!from)
            from = &none;
        const bool sourceHasAlpha = from->getAlphaBits() > 0;
        for (int c = 0; c < 4; ++c) {
            const int32_t sourceBits = from->getChannelBits(c);
            const int32_t targetBits = m_target->getChannelBits(c);
            m_sourceShift[c] = from->getChannelShift(c);
            m_sourceMask[c] = uint32_t(channelMax(sourceBits));
            if (c != 3 || sourceHasAlpha) {
                for (int j = c - 1; j >= 0 && !m_table[c]; --j) {
                    if (from->getChannelBits(j) == sourceBits && m_target->getChannelBits(j) == targetBits)
                        m_table[c] = m_table[j];
                }
            }
            if (!m_table[c]) {
                const uint64_t sourceMax = channelMax(sourceBits);
                const uint64_t targetMax = channelMax(targetBits);
                uint32_t* table = newTable(sourceMax + 1);
                m_ownedTable[c] = table;
                m_table[c] = table;
                if (c == 3 && !sourceHasAlpha) {
                    // A source without alpha converts to fully opaque pixels.
                    table[0] = uint32_t(targetMax);
                } else {
                    const double factor = sourceMax == 0 ? 0.0 : double(targetMax) / double(sourceMax);
                    for (uint64_t v = 0; v <= sourceMax; ++v) {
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
                                         uint8_t* target) {
    const uint32_t* const r = converter.m_table[0];
    const uint32_t* const g = converter.m_table[1];
    const uint32_t* const b = converter.m_table[2];
    const uint32_t* const a = converter.m_table[3];
    const int32_t* const from = converter.m_sourceShift;
    const int32_t* const to = converter.m_targetShift;
    const uint32_t* const mask = converter.m_sourceMask;
    for (int32_t x = converter.m_width; x > 0; --x, source += SourceSize, target += TargetSize) {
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

CRect CRGBAImageScanConverter::getRect() {
    return m_source->getRect();
}

P<IPixelFormat> CRGBAImageScanConverter::getPixelFormat() {
    return m_target;
}

uint8_t* CRGBAImageScanConverter::getRowData(int plane) {
    checkScanPlane(plane);
    // Before the first row the source's data lies outside its image.
    if (!m_rowConverted && m_rowBuffer && m_source->getRowIndex() >= 0) {
        m_convertRow(*this, m_source->getRowData(0), m_rowBuffer);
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
    m_rowConverted = false;
}

} // namespace gui
} // namespace kivo
