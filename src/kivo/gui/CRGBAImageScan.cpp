/*
 * Walks a pointer down the rows of a rectangle without copying pixels. A scan starts one row
 * before the rectangle, so nextRow or skipRows has to move it before the row data may be read.
 * Index and pointer change together, which lets reset compute the way back.
 */
#include "kivo/gui/CRGBAImageScan.h"

#include "kivo/CInvalidArgError.h"

namespace kivo {
namespace gui {

void checkScanPlane(int plane) {
    if (plane != 0)
        throw CInvalidArgError(String(nullptr), String(nullptr));
}

CRGBAImageScan::CRGBAImageScan(IRGBAImage* image, const CRect* rect, bool)
    : m_image(image),
      m_format(CRGBAPixelFormat::copyOf(image->getRGBAPixelFormat())),
      m_bytesPerPixel((m_format->getBitsPerPixel() + 7) >> 3),
      m_row(nullptr),
      m_rowIndex(-1),
      m_rowSize(0),
      m_stride(image->getStride()) {
    CSize size = image->getSize();
    CRect whole{0, 0, size.width, size.height};
    m_rect = rect ? rect->intersect(whole) : whole;
    m_rowSize = m_rect.width * m_bytesPerPixel;
    m_row = image->getFirstRow() + ptrdiff_t(m_rect.y - 1) * m_stride + ptrdiff_t(m_rect.x) * m_bytesPerPixel;
}

P<CRGBAImageScan> CRGBAImageScan::create(IRGBAImage* image, const CRect* rect) {
    return make<CRGBAImageScan>(image, rect, false);
}

CRect CRGBAImageScan::getRect() {
    return m_rect;
}

P<IPixelFormat> CRGBAImageScan::getPixelFormat() {
    return m_format;
}

uint8_t* CRGBAImageScan::getRowData(int plane) {
    checkScanPlane(plane);
    return m_row;
}

int32_t CRGBAImageScan::getRowSize(int plane) {
    checkScanPlane(plane);
    return m_rowSize;
}

int32_t CRGBAImageScan::getRowIndex() {
    return m_rowIndex;
}

bool CRGBAImageScan::nextRow() {
    if (m_rowIndex + 1 >= m_rect.height)
        return false;
    ++m_rowIndex;
    m_row += m_stride;
    return true;
}

int32_t CRGBAImageScan::skipRows(int32_t count) {
    if (count <= 0)
        return 0;
    // Stops at the last row: at index 2 of 10, a count of 20 becomes 10 - 2 - 1 = 7 and leads to
    // index 9.
    if (count >= m_rect.height - m_rowIndex)
        count = m_rect.height - m_rowIndex - 1;
    m_row += ptrdiff_t(m_stride) * count;
    m_rowIndex += count;
    return count;
}

void CRGBAImageScan::reset() {
    // The pointer is index + 1 strides past its start, which is none at index -1.
    m_row -= ptrdiff_t(m_stride) * (m_rowIndex + 1);
    m_rowIndex = -1;
}

} // namespace gui
} // namespace kivo
