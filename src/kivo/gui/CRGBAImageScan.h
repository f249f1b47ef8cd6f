// The rows of a rectangle of an RGBA image in the image's own format, read in
// place. The scan keeps its image alive; its rows follow the image's stride,
// so over a bottom-up image it walks towards lower addresses.
#pragma once

#include "kivo/CObject.h"
#include "kivo/gui/CRGBAPixelFormat.h"
#include "kivo/gui/IImageScan.h"
#include "kivo/gui/IRGBAImage.h"

namespace kivo {
namespace gui {

class CRGBAImageScan : public CObject, public virtual IImageScan {
public:
    // rect null means the whole image; a rectangle reaching outside the image
    // is cut to the image, so no row reads outside the pixels.
    CRGBAImageScan(IRGBAImage* image, const CRect* rect, bool reserved);

    static P<CRGBAImageScan> create(IRGBAImage* image, const CRect* rect);

    CRect getRect() override;
    P<IPixelFormat> getPixelFormat() override;
    uint8_t* getRowData(int plane) override;
    int32_t getRowSize(int plane) override;
    int32_t getRowIndex() override;
    bool nextRow() override;
    // A negative count moves nothing.
    int32_t skipRows(int32_t count) override;
    void reset() override;

private:
    P<IRGBAImage> m_image;
    CRect m_rect;
    P<CRGBAPixelFormat> m_format;
    int32_t m_bytesPerPixel;
    // The current row's part inside the rectangle, one stride before the
    // rectangle's first row at index -1.
    uint8_t* m_row;
    int32_t m_rowIndex;
    int32_t m_rowSize;
    int32_t m_stride;
};

// Raises CInvalidArgError for a plane other than 0, the one plane of every scan.
void checkScanPlane(int plane);

} // namespace gui
} // namespace kivo
