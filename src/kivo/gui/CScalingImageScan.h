// The rows of a source scan resampled to another width and height by linear
// interpolation across and down, in fixed point (11-bit weights, 20-bit
// column positions), byte by byte. A source whose channels are not whole
// bytes is first converted to a working format with 8-bit channels. With
// equal sizes every operation passes through to the source.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CSize.h"
#include "kivo/gui/IImageScan.h"
#include "kivo/gui/IRGBAPixelFormat.h"

#include <cstdint>

namespace kivo {
namespace gui {

class CScalingImageScan : public CObject, public virtual IImageScan {
public:
    // Raises CImageConversionError when the source cannot be converted to a
    // working format.
    CScalingImageScan(IImageScan* source, const CSize& targetSize);
    ~CScalingImageScan() override;

    CScalingImageScan(const CScalingImageScan&) = delete;
    CScalingImageScan& operator=(const CScalingImageScan&) = delete;

    static P<CScalingImageScan> create(IImageScan* source, const CSize& targetSize);

    // {0, 0, target width, target height}, also when passing through.
    CRect getRect() override;
    P<IPixelFormat> getPixelFormat() override;
    // Computes the current row on first use; before the first row the row is
    // returned as it stands.
    uint8_t* getRowData(int plane) override;
    int32_t getRowSize(int plane) override;
    int32_t getRowIndex() override;
    bool nextRow() override;
    int32_t skipRows(int32_t count) override;
    void reset() override;

private:
    void computeRow();
    void moveSourceTo(int32_t row);

    P<IImageScan> m_source;
    int32_t m_targetWidth;
    int32_t m_targetHeight;
    int32_t m_sourceWidth;
    int32_t m_sourceHeight;
    P<IRGBAPixelFormat> m_format;
    int32_t m_bytesPerPixel;
    int32_t m_rowIndex;
    int32_t m_cachedSourceRow;
    uint8_t* m_upperRow;
    int32_t m_upperRowSize;
    uint8_t* m_outputRow;
    bool m_rowComputed;
    bool m_scaling;
};

} // namespace gui
} // namespace kivo
