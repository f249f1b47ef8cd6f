// Delivers the rows of a scan in one RGBA pixel format in another. Each
// channel goes through a lookup table from source to target values, built
// once per converter and shared between channels of the same widths; each
// pair of pixel sizes (1 to 4 bytes) has its own row loop. Where every target
// byte is a copy of a source byte or a constant (8-bit channels at byte
// positions, 3 or 4 bytes a pixel) and the processor can shuffle bytes, four
// pixels at a time are moved in one shuffle instead. A row is converted at
// the first getRowData after the source moved, and only once.
#pragma once

#include "kivo/CObject.h"
#include "kivo/gui/CRGBAPixelFormat.h"
#include "kivo/gui/IImageScan.h"

#include <cstdint>

namespace kivo {
namespace gui {

class CRGBAImageScanConverter : public CObject, public virtual IImageScan {
public:
    // Raises CCastError when the source's format is not RGBA and
    // COutOfmemoryException when a table or the row cannot be had.
    CRGBAImageScanConverter(IImageScan* source, const IRGBAPixelFormat* target);
    ~CRGBAImageScanConverter() override;

    CRGBAImageScanConverter(const CRGBAImageScanConverter&) = delete;
    CRGBAImageScanConverter& operator=(const CRGBAImageScanConverter&) = delete;

    static P<CRGBAImageScanConverter> create(IImageScan* source, const IRGBAPixelFormat* target);

    CRect getRect() override;
    P<IPixelFormat> getPixelFormat() override;
    // Before the source's first row nothing is converted.
    uint8_t* getRowData(int plane) override;
    int32_t getRowSize(int plane) override;
    int32_t getRowIndex() override;
    bool nextRow() override;
    int32_t skipRows(int32_t count) override;
    void reset() override;

    // The table of a channel 0-3, indexed by the source channel's value.
    const uint32_t* getTable(int channel) const { return m_table[channel]; }

    // True when rows are converted by byte shuffles rather than tables.
    bool usesByteShuffle() const { return m_shuffleRow != nullptr; }
    // Converts one row of width source pixels through the tables, whatever
    // the row loop in use: the general path that a fast path must agree with.
    void convertRowThroughTables(const uint8_t* source, uint8_t* target) const;

private:
    using RowFunction = void (*)(const CRGBAImageScanConverter& converter, const uint8_t* source,
                                 uint8_t* target, int32_t count);
    template <int SourceSize, int TargetSize>
    static void convertRow(const CRGBAImageScanConverter& converter, const uint8_t* source, uint8_t* target,
                           int32_t count);
    static RowFunction rowFunctionFor(int32_t sourceSize, int32_t targetSize);
    using ShuffleFunction = void (*)(const CRGBAImageScanConverter& converter, const uint8_t* source,
                                     uint8_t* target);
    template <int SourceSize, int TargetSize>
    static void convertRowByShuffle(const CRGBAImageScanConverter& converter, const uint8_t* source,
                                    uint8_t* target);
    static ShuffleFunction shuffleFunctionFor(int32_t sourceSize, int32_t targetSize);
    bool buildByteShuffle(const IRGBAPixelFormat& from);

    P<IImageScan> m_source;
    P<CRGBAPixelFormat> m_target;
    int32_t m_width;
    int32_t m_rowSize;
    uint8_t* m_rowBuffer;
    bool m_rowConverted;
    int32_t m_sourceBytesPerPixel;
    int32_t m_targetBytesPerPixel;
    int32_t m_targetShift[4];
    int32_t m_sourceShift[4];
    uint32_t m_sourceMask[4];
    const uint32_t* m_table[4];
    uint32_t* m_ownedTable[4];
    RowFunction m_convertRow;
    // Null unless rows are converted by byte shuffles.
    ShuffleFunction m_shuffleRow;
    // For four pixels: the source byte of each target byte (0x80: none) and
    // the constant bits ORed into it.
    uint8_t m_shuffle[16];
    uint8_t m_shuffleConstant[16];
};

} // namespace gui
} // namespace kivo
