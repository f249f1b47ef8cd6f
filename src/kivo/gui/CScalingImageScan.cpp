/*
 * Blends two neighbouring source rows and, within them, two neighbouring pixels into each output
 * row. The constructor decides between passing through and scaling, and wraps the source in a
 * converter where its channels are not whole bytes. nextRow and skipRows then just move
 * m_rowIndex; getRowData starts computeRow, which positions the source, keeps a copy of the upper
 * row and lets scaleRow fill m_outputRow. Since the source is moved on demand, its position does
 * not match this scan's row index.
 */
#include "kivo/gui/CScalingImageScan.h"

#include "kivo/COutOfmemoryException.h"
#include "kivo/Cast.h"
#include "kivo/gui/CRGBAImageScan.h"
#include "kivo/gui/CRGBAPixelFormat.h"
#include "kivo/gui/IImageScanConverterManager.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kivo {
namespace gui {

namespace {

// The order of the channels is left open, because the blending treats the bytes of a pixel alike
// and so keeps any order.
bool hasByteChannels(const IRGBAPixelFormat& format) {
    return format.getRedBits() == 8 && format.getGreenBits() == 8 && format.getBlueBits() == 8 &&
           (format.getAlphaBits() == 8 || format.getAlphaBits() == 0) &&
           (format.getBitsPerPixel() == 32 || format.getBitsPerPixel() == 24);
}

// Returns null for an empty row; otherwise the caller owns the array and frees it with delete[].
uint8_t* newRow(int64_t bytes) {
    if (bytes < 1)
        return nullptr;
    uint8_t* row = new (std::nothrow) uint8_t[size_t(bytes)];
    if (!row)
        throw COutOfmemoryException(String("Not enough memory for a scaled image row."));
    return row;
}

// One output row from the upper row u and the lower row l, weighted down by
// wUpper and wLower (which add up to 2048). Pos is the type of the column
// fraction: 32 bits unless a large shrink makes the step too wide for it.
template <int N, class Pos>
void interpolateRow(const uint8_t* u, const uint8_t* l, uint8_t* out, int32_t sourceWidth, int32_t targetWidth,
                    uint32_t wUpper, uint32_t wLower, uint64_t step) {
    int32_t x = 0;
    Pos pos = 0;
    uint32_t h = 0;
    const Pos pitch = Pos(step);
    // The last column is left out because this loop reads the pixel at x + 1. For the columns
    // before it the position stays below sourceWidth - 1, so that pixel exists.
    for (int32_t i = 0; i < targetWidth - 1; ++i, out += N) {
        const uint8_t* u0 = u + ptrdiff_t(x) * N;
        const uint8_t* l0 = l + ptrdiff_t(x) * N;
        const uint32_t left = 2048 - h;
        // The vertical and horizontal weights each add up to 2048, together 2^22, hence the shift
        // by 22. The largest sum, 255 * 2^22 = 1069547520, fits in 32 bits.
        for (int k = 0; k < N; ++k)
            out[k] = uint8_t(((u0[k] * wUpper + l0[k] * wLower) * left +
                              (u0[N + k] * wUpper + l0[N + k] * wLower) * h) >> 22);
        pos += pitch;
        if (pos >= (Pos(1) << 20)) {
            x += int32_t(pos >> 20);
            pos &= 0xFFFFF;
        }
        // Cuts the 20-bit fraction to an 11-bit weight from 0 to 2047: half a pixel, 524288,
        // becomes 1024.
        h = uint32_t(pos >> 9);
    }
    // The last column pairs with the source's last column, so nothing past the
    // source row is read.
    x = std::min(x, sourceWidth - 1);
    const uint8_t* u0 = u + ptrdiff_t(x) * N;
    const uint8_t* l0 = l + ptrdiff_t(x) * N;
    const uint8_t* u1 = u + ptrdiff_t(sourceWidth - 1) * N;
    const uint8_t* l1 = l + ptrdiff_t(sourceWidth - 1) * N;
    // As step is rounded down, the position can end just short of the last pixel. From 3 to 4
    // columns step is 699050, and the last column has x = 1 and h = 2047, almost wholly the
    // source's last pixel.
    for (int k = 0; k < N; ++k)
        out[k] = uint8_t(((u0[k] * wUpper + l0[k] * wLower) * (2048 - h) + (u1[k] * wUpper + l1[k] * wLower) * h) >>
                         22);
}

template <int N>
void scaleRow(const uint8_t* u, const uint8_t* l, uint8_t* out, int32_t sourceWidth, int32_t targetWidth,
              uint32_t wUpper, uint32_t wLower) {
    // A single source column has no right neighbour to read, so it is blended vertically once and
    // repeated across the row. With one set of weights the shift is 11.
    if (sourceWidth == 1) {
        uint8_t pixel[N];
        for (int k = 0; k < N; ++k)
            pixel[k] = uint8_t((u[k] * wUpper + l[k] * wLower) >> 11);
        for (int32_t i = 0; i < targetWidth; ++i, out += N)
            std::memcpy(out, pixel, N);
        return;
    }
    // Maps the first column to the first and the last to the last: from 5 to 9 columns step is (4
    // << 20) / 8 = 524288, half a source pixel.
    const uint64_t step = targetWidth < 2 ? 0 : (uint64_t(sourceWidth - 1) << 20) / uint64_t(targetWidth - 1);
    // Below 2^31, the step plus a leftover fraction under 2^20 still fits in 32 bits.
    if (step < (uint64_t(1) << 31))
        interpolateRow<N, uint32_t>(u, l, out, sourceWidth, targetWidth, wUpper, wLower, step);
    else
        interpolateRow<N, uint64_t>(u, l, out, sourceWidth, targetWidth, wUpper, wLower, step);
}

} // namespace

CScalingImageScan::CScalingImageScan(IImageScan* source, const CSize& targetSize)
    : m_source(source),
      m_targetWidth(targetSize.width),
      m_targetHeight(targetSize.height),
      m_sourceWidth(0),
      m_sourceHeight(0),
      m_bytesPerPixel(0),
      m_rowIndex(-1),
      m_cachedSourceRow(-1),
      m_upperRow(nullptr),
      m_upperRowSize(0),
      m_outputRow(nullptr),
      m_rowComputed(false),
      m_scaling(false) {
    CRect rect = source->getRect();
    m_sourceWidth = rect.width;
    m_sourceHeight = rect.height;
    // Leaves m_format and both row buffers null, so each method has to test m_scaling before it
    // uses them.
    if (m_sourceWidth == m_targetWidth && m_sourceHeight == m_targetHeight)
        return;
    m_scaling = true;
    P<IPixelFormat> sourceFormat = source->getPixelFormat();
    IRGBAPixelFormat* rgba = cast<IRGBAPixelFormat>(sourceFormat.get());
    if (rgba && hasByteChannels(*rgba)) {
        m_format = rgba;
    } else {
        // A source that is not RGBA gets the 32-bit format as well, so that alpha it may carry has
        // a place.
        if (!rgba || rgba->getAlphaBits() > 0)
            m_format = CRGBAPixelFormat::create(32, 8, 0, 8, 8, 8, 16, 8, 24);
        else
            m_format = CRGBAPixelFormat::create(24, 8, 0, 8, 8, 8, 16, 0, 0);
        m_source = createConverterWithGlobalManager(source, m_format);
    }
    m_bytesPerPixel = m_format->getBitsPerPixel() / 8;
    m_outputRow = newRow(int64_t(std::max(m_targetWidth, 0)) * m_bytesPerPixel);
    // The destructor does not run when a constructor throws, so the first buffer is freed here if
    // the second cannot be had.
    try {
        m_upperRowSize = std::max(m_sourceWidth, 0) * m_bytesPerPixel;
        m_upperRow = newRow(m_upperRowSize);
    } catch (...) {
        delete[] m_outputRow;
        throw;
    }
}

CScalingImageScan::~CScalingImageScan() {
    delete[] m_outputRow;
    delete[] m_upperRow;
}

P<CScalingImageScan> CScalingImageScan::create(IImageScan* source, const CSize& targetSize) {
    return make<CScalingImageScan>(source, targetSize);
}

CRect CScalingImageScan::getRect() {
    return CRect{0, 0, m_targetWidth, m_targetHeight};
}

P<IPixelFormat> CScalingImageScan::getPixelFormat() {
    if (!m_scaling)
        return m_source->getPixelFormat();
    return P<IPixelFormat>(m_format);
}

uint8_t* CScalingImageScan::getRowData(int plane) {
    if (!m_scaling)
        return m_source->getRowData(plane);
    checkScanPlane(plane);
    if (!m_rowComputed)
        computeRow();
    return m_outputRow;
}

int32_t CScalingImageScan::getRowSize(int plane) {
    if (!m_scaling)
        return m_source->getRowSize(plane);
    checkScanPlane(plane);
    return m_targetWidth * m_format->getBitsPerPixel() / 8;
}

int32_t CScalingImageScan::getRowIndex() {
    return m_scaling ? m_rowIndex : m_source->getRowIndex();
}

bool CScalingImageScan::nextRow() {
    if (!m_scaling)
        return m_source->nextRow();
    if (m_rowIndex + 1 >= m_targetHeight)
        return false;
    ++m_rowIndex;
    m_rowComputed = false;
    return true;
}

int32_t CScalingImageScan::skipRows(int32_t count) {
    if (!m_scaling)
        return m_source->skipRows(count);
    // Limits the move to the rows left: at row 7 of 10 a count of 5 becomes 2, and a negative
    // count becomes 0.
    count = std::max(0, std::min(count, m_targetHeight - 1 - m_rowIndex));
    m_rowIndex += count;
    m_rowComputed = false;
    return count;
}

void CScalingImageScan::reset() {
    if (!m_scaling) {
        m_source->reset();
        return;
    }
    m_rowIndex = -1;
    m_rowComputed = false;
    // The source itself is not reset here; moveSourceTo does that when an earlier row is next
    // needed.
    m_cachedSourceRow = -1;
}

// Scans run forward, so reaching an earlier row means a reset and skipping down again from the
// start.
void CScalingImageScan::moveSourceTo(int32_t row) {
    if (row < m_source->getRowIndex())
        m_source->reset();
    int32_t current = m_source->getRowIndex();
    if (current < row)
        m_source->skipRows(row - current);
}

void CScalingImageScan::computeRow() {
    if (m_rowIndex < 0)
        return;
    if (m_targetWidth <= 0 || m_targetHeight <= 0 || m_sourceWidth <= 0 || m_sourceHeight <= 0) {
        m_rowComputed = true;
        return;
    }
    // Spreads the target rows from the first source row to the last: from 3 to 5 rows, target row
    // 1 lies at 1 / 4 * 2 = 0.5.
    const double vpos =
        m_targetHeight < 2 ? 0.0 : double(m_rowIndex) / double(m_targetHeight - 1) * double(m_sourceHeight - 1);
    const int32_t upper = int32_t(vpos);
    // The upper row is copied because fetching the lower one moves the source on. When the next
    // target row needs that lower row as its upper, the source already stands there and no reset
    // is needed.
    if (m_cachedSourceRow != upper) {
        moveSourceTo(upper);
        const int32_t bytes = std::min(m_source->getRowSize(0), m_upperRowSize);
        std::memcpy(m_upperRow, m_source->getRowData(0), size_t(std::max(bytes, 0)));
        m_cachedSourceRow = upper;
    }
    const double frac = vpos - upper;
    const uint8_t* lower = m_upperRow;
    // At the last source row, or almost exactly on a row, lower stays the upper row, and blending
    // the row with itself leaves it unchanged.
    if (frac > 0.001 && upper + 1 < m_sourceHeight) {
        moveSourceTo(upper + 1);
        lower = m_source->getRowData(0);
    }
    // frac is below 1, so wLower is at most 2047; a frac of 0.5 gives 1024 for both weights.
    const uint32_t wLower = uint32_t(frac * 2048);
    const uint32_t wUpper = 2048 - wLower;
    if (m_bytesPerPixel == 4)
        scaleRow<4>(m_upperRow, lower, m_outputRow, m_sourceWidth, m_targetWidth, wUpper, wLower);
    else
        scaleRow<3>(m_upperRow, lower, m_outputRow, m_sourceWidth, m_targetWidth, wUpper, wLower);
    m_rowComputed = true;
}

} // namespace gui
} // namespace kivo
