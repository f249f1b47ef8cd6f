/*
 * Holds a block of pixels and fills, fades, flips or scans it through a first-row pointer and a
 * signed stride. The constructor settles size, stride and buffer ownership; after that the pixel
 * loops reach their rows through rowAt, so they work alike for top-down and bottom-up storage.
 * Scans start as a plain view of the rows and are wrapped in a converter only when another format
 * is wanted. The opaque flag is stored apart from the pixels, so code that writes through the
 * buffer pointer has to bring it up to date.
 */
#include "kivo/gui/CRGBAImage.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/COutOfmemoryException.h"
#include "kivo/Cast.h"
#include "kivo/gui/CRGBAImageScan.h"
#include "kivo/gui/IImageScanConverterManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace kivo {
namespace gui {

namespace {

// The largest value of a channel: 5 bits give 31, 8 give 255. 64 bits are handled apart because
// shifting a 64-bit value by 64 is undefined.
uint64_t channelMax(int32_t bits) {
    return bits <= 0 ? 0 : bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

// Opacities outside 0..1 would carry alpha bits into the colour channels.
double clampedOpacity(double opacity) {
    // NaN fails both comparisons and so becomes 0.
    return opacity > 1.0 ? 1.0 : opacity >= 0.0 ? opacity : 0.0;
}

// A pixel of size bytes read as an unsigned little-endian integer; sizes
// other than 2, 3 and 4 read one byte.
uint32_t readPixel(const uint8_t* p, int32_t size) {
    switch (size) {
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    case 4: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    default: return p[0];
    }
}

// Swaps whole pixels from both ends inwards, keeping the byte order within each. The middle pixel
// of an odd width stays where it is.
template <int Size>
void mirrorRow(uint8_t* row, int32_t width) {
    uint8_t* left = row;
    uint8_t* right = row + ptrdiff_t(width - 1) * Size;
    for (int32_t x = 0; x < width / 2; ++x, left += Size, right -= Size)
        std::swap_ranges(left, left + Size, right);
}

} // namespace

// A buffer handed over is the image's from the call on: refused, it is freed
// by the handler at the end, since no destructor runs.
CRGBAImage::CRGBAImage(uint8_t* buffer, const CSize& size, const IRGBAPixelFormat* format, int32_t stride,
                       bool ownsBuffer) try
    : m_width(size.width),
      m_height(size.height),
      m_format(CRGBAPixelFormat::copyOf(format)),
      m_bytesPerPixel((m_format->getBitsPerPixel() + 7) >> 3),
      m_buffer(nullptr),
      m_bufferSize(0),
      m_ownsBuffer(false),
      m_firstRow(nullptr),
      m_stride(0),
      m_opaque(false),
      m_tracker(getGlobalInstance<IAllocationTracker>()) {
    if (m_width < 0 || m_height < 0)
        throw CInvalidArgError(String("size"), String("CRGBAImage"));
    // Computed in 64 bits because the product can exceed int32_t: 600000000 pixels of 4 bytes need
    // 2400000000.
    int64_t rowBytes = int64_t(m_width) * m_bytesPerPixel;
    if (rowBytes > std::numeric_limits<int32_t>::max())
        throw COutOfmemoryException(String("The image is too large for its buffer."));
    m_stride = stride != 0 ? stride : int32_t(rowBytes);
    // A shorter stride would put the last row past the buffer's end.
    if (std::llabs(int64_t(m_stride)) < rowBytes)
        throw CInvalidArgError(String("stride"), String("CRGBAImage"));
    // The stride counts by its magnitude and with its padding: height 10 and stride -400 need 4000
    // bytes.
    int64_t bufferSize = std::llabs(int64_t(m_height) * m_stride);
    if (bufferSize > std::numeric_limits<int32_t>::max())
        throw COutOfmemoryException(String("The image is too large for its buffer."));
    m_bufferSize = int32_t(bufferSize);

    // An image without bytes keeps a null buffer and owns nothing, so a buffer handed over is
    // deleted here and not in the destructor.
    if (m_bufferSize == 0) {
        m_buffer = nullptr;
        if (ownsBuffer)
            delete[] buffer;
    } else if (buffer) {
        m_buffer = buffer;
        m_ownsBuffer = ownsBuffer;
        // Only owned bytes are reported to the tracker, which matches the release in the
        // destructor.
        if (m_ownsBuffer)
            m_tracker->notifyAllocation(m_bufferSize);
    } else {
        m_tracker->notifyAllocation(m_bufferSize);
        m_buffer = new (std::nothrow) uint8_t[size_t(m_bufferSize)];
        if (!m_buffer) {
            // The destructor will not run: keep the tracker's count true.
            m_tracker->notifyRelease(m_bufferSize);
            throw COutOfmemoryException(String("Not enough memory for the image buffer."));
        }
        m_ownsBuffer = true;
    }
    m_firstRow = m_buffer;
    // In bottom-up storage the top row lies last in memory: height 3 and stride -16 start at byte
    // 32, and rowAt then gives 32, 16 and 0.
    if (m_stride < 0 && m_buffer)
        m_firstRow = m_buffer + ptrdiff_t(m_height - 1) * -ptrdiff_t(m_stride);
} catch (...) {
    // Only parameters are used, since the members are already destroyed here. The handler of a
    // constructor rethrows at its end, so the caller still gets the exception.
    if (ownsBuffer)
        delete[] buffer;
}

CRGBAImage::~CRGBAImage() {
    if (m_buffer && m_ownsBuffer) {
        m_tracker->notifyRelease(m_bufferSize);
        delete[] m_buffer;
    }
}

CSize CRGBAImage::getSize() const {
    return CSize{m_width, m_height};
}

bool CRGBAImage::isOpaque() const {
    return m_opaque;
}

P<IPixelFormat> CRGBAImage::getPixelFormat() const {
    return m_format;
}

P<IRGBAPixelFormat> CRGBAImage::getRGBAPixelFormat() const {
    return m_format;
}

P<IImageScan> CRGBAImage::tryCreateScan(IPixelFormat* format, const CRect* rect, bool,
                                        IImageScanConverterFactory* factory) {
    return scanIn(format, rect, factory, false);
}

P<IImageScan> CRGBAImage::createScan(IPixelFormat* format, const CRect* rect, bool,
                                     IImageScanConverterFactory* factory) {
    return scanIn(format, rect, factory, true);
}

// A factory passed in takes precedence over the global manager, and mustSucceed chooses between
// the create and the tryCreate call. An equal format returns the plain scan without asking either.
P<IImageScan> CRGBAImage::scanIn(IPixelFormat* format, const CRect* rect, IImageScanConverterFactory* factory,
                                 bool mustSucceed) {
    IRGBAImage* self = checkedCast<IRGBAImage>(static_cast<IRGBAImage*>(this));
    P<IImageScan> plain = CRGBAImageScan::create(self, rect);
    if (m_format->equals(format))
        return plain;
    if (factory)
        return mustSucceed ? factory->createConverter(plain, format) : factory->tryCreateConverter(plain, format);
    return mustSucceed ? createConverterWithGlobalManager(plain, format)
                       : tryCreateConverterWithGlobalManager(plain, format);
}

void CRGBAImage::setBufferOwner(IBase* owner) {
    m_bufferOwner = owner;
}

P<IBase> CRGBAImage::getBufferOwner() const {
    return m_bufferOwner;
}

void CRGBAImage::setUserObject(IBase* object) {
    m_userObject = object;
}

P<IBase> CRGBAImage::getUserObject() const {
    return m_userObject;
}

const uint8_t* CRGBAImage::getBuffer() const {
    return m_buffer;
}

uint8_t* CRGBAImage::getBuffer() {
    return m_buffer;
}

int32_t CRGBAImage::getBufferSize() const {
    return m_bufferSize;
}

const uint8_t* CRGBAImage::getFirstRow() const {
    return m_firstRow;
}

uint8_t* CRGBAImage::getFirstRow() {
    return m_firstRow;
}

int32_t CRGBAImage::getStride() const {
    return m_stride;
}

// Takes the caller's word without looking at a pixel, unlike updateOpaque, which reads them.
void CRGBAImage::setOpaque(bool opaque) {
    m_opaque = opaque;
}

// 8 alpha bits at shift 24 give 0xFF000000. Without alpha bits the mask is 0, which the callers
// test to leave the pixels alone.
uint64_t CRGBAImage::alphaMask() const {
    return channelMax(m_format->getAlphaBits()) << m_format->getAlphaShift();
}

uint64_t CRGBAImage::alphaValueFor(double opacity) const {
    // The product is truncated, not rounded: opacity 0.5 with 8 alpha bits gives 127 from 127.5.
    uint64_t alpha = uint64_t(double(channelMax(m_format->getAlphaBits())) * clampedOpacity(opacity));
    return alpha << m_format->getAlphaShift();
}

// Packs the colour into one pixel value and then copies its bytes over the image. The colour's
// lowest byte goes to channel 0 and the next two to channels 1 and 2; its top byte is ignored, as
// the alpha comes from opacity.
void CRGBAImage::fill(const uint32_t& colour, double opacity) {
    const uint32_t components[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    uint64_t value = 0;
    for (int channel = 0; channel < 3; ++channel) {
        int32_t bits = m_format->getChannelBits(channel);
        if (bits <= 0)
            continue;
        // The component's top bits, as many as the channel holds.
        uint64_t v = bits <= 8 ? components[channel] >> (8 - bits) : uint64_t(components[channel]) << (bits - 8);
        // A component of 200 in a 5-bit channel at shift 11 becomes 200 >> 3 = 25 and adds 25 <<
        // 11 = 51200.
        value |= v << m_format->getChannelShift(channel);
    }
    value |= alphaValueFor(opacity);

    uint8_t pixel[8] = {};
    // The packed value holds 8 bytes at most; in wider pixels the loop below clears the rest.
    const int32_t size = std::min<int32_t>(m_bytesPerPixel, 8);
    for (int32_t i = 0; i < size; ++i)
        pixel[i] = uint8_t(value >> (8 * i));
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* p = rowAt(y);
        if (m_bytesPerPixel == 4) {
            for (int32_t x = 0; x < m_width; ++x, p += 4)
                std::memcpy(p, pixel, 4);
        } else {
            for (int32_t x = 0; x < m_width; ++x, p += m_bytesPerPixel) {
                std::memcpy(p, pixel, size);
                std::memset(p + size, 0, size_t(m_bytesPerPixel - size));
            }
        }
    }
    m_opaque = clampedOpacity(opacity) == 1.0;
}

// Replaces the alpha bits and leaves the colour bits as they are. Without alpha bits no pixel is
// written and only the flag changes.
void CRGBAImage::setOpacity(double opacity) {
    const uint64_t mask = alphaMask();
    const uint64_t value = alphaValueFor(opacity);
    if (mask != 0) {
        if (m_bytesPerPixel == 4) {
            const uint32_t keep = ~uint32_t(mask);
            const uint32_t alpha = uint32_t(value);
            for (int32_t y = 0; y < m_height; ++y) {
                uint8_t* p = rowAt(y);
                for (int32_t x = 0; x < m_width; ++x, p += 4) {
                    uint32_t pixel;
                    // Copied with memcpy because neither a borrowed buffer nor the stride has to
                    // be aligned to 4 bytes.
                    std::memcpy(&pixel, p, 4);
                    pixel = (pixel & keep) | alpha;
                    std::memcpy(p, &pixel, 4);
                }
            }
        } else {
            const int32_t size = std::min<int32_t>(m_bytesPerPixel, 8);
            for (int32_t y = 0; y < m_height; ++y) {
                uint8_t* p = rowAt(y);
                for (int32_t x = 0; x < m_width; ++x, p += m_bytesPerPixel) {
                    // Byte i takes its own 8 bits of mask and value. With one alpha bit at shift
                    // 15, byte 0 has mask 0 and stays, while byte 1 changes only in 0x80.
                    for (int32_t i = 0; i < size; ++i)
                        p[i] = uint8_t((p[i] & ~uint8_t(mask >> (8 * i))) | uint8_t(value >> (8 * i)));
                }
            }
        }
    }
    m_opaque = clampedOpacity(opacity) == 1.0;
}

// Ends at the first pixel whose alpha bits are not all set. An image without pixels or a format
// without alpha counts as opaque.
void CRGBAImage::updateOpaque() {
    m_opaque = true;
    const uint32_t mask = uint32_t(alphaMask());
    if (mask == 0)
        return;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* p = rowAt(y);
        for (int32_t x = 0; x < m_width; ++x, p += m_bytesPerPixel) {
            if ((readPixel(p, m_bytesPerPixel) & mask) != mask) {
                m_opaque = false;
                return;
            }
        }
    }
}

void CRGBAImage::flipHorizontally() {
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* row = rowAt(y);
        switch (m_bytesPerPixel) {
        case 2: mirrorRow<2>(row, m_width); break;
        case 3: mirrorRow<3>(row, m_width); break;
        case 4: mirrorRow<4>(row, m_width); break;
        default: mirrorRow<1>(row, m_width); break;
        }
    }
}

// Moves no pixel, only the view of them: height 3 and stride 16 become first row 32 and stride
// -16, and a second flip restores both. rowAt has to run before the stride changes sign. Scans
// made earlier keep their old order, as they copied pointer and stride.
void CRGBAImage::flipVertically() {
    if (m_height > 0)
        m_firstRow = rowAt(m_height - 1);
    m_stride = -m_stride;
}

} // namespace gui
} // namespace kivo
