// Delivers the rows of a scan in one RGBA pixel format in another. Each
// channel goes through a lookup table from source to target values, built
// once per converter and shared between channels of the same widths; each
// pair of pixel sizes (1 to 4 bytes) has its own row loop. A row is converted
// at the first getRowData after the source moved, and only once.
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

private:
    using RowFunction = void (*)(const CRGBAImageScanConverter& converter, const uint8_t* source,
                                 uint8_t* target);
    template <int SourceSize, int TargetSize>
    static void convertRow(const CRGBAImageScanConverter& converter, const uint8_t* source, uint8_t* target);
    static RowFunction rowFunctionFor(int32_t sourceSize, int32_t targetSize);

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
};

} // namespace gui
} // namespace kivo
