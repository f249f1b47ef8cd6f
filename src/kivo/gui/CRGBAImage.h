// An RGBA image in memory: its own buffer or one borrowed from the caller,
// rows of width pixels at a stride that may be padded or negative (bottom-up
// storage). The format is a counted object the image shares with whoever
// asks for it, so it outlives the image where a holder keeps it.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IAllocationTracker.h"
#include "kivo/gui/CRGBAPixelFormat.h"
#include "kivo/gui/IRGBAImage.h"

#include <cstdint>

namespace kivo {
namespace gui {

class CRGBAImage : public CObject, public virtual IRGBAImage {
public:
    // A null buffer makes the image allocate one (not cleared); a given buffer
    // stays the caller's unless ownsBuffer, in which case it must come from
    // new[] and the image deletes it. stride 0 means width * bytes per pixel.
    // Raises CInvalidArgError for a negative size and for a stride shorter
    // than a row, COutOfmemoryException when the buffer cannot be had.
    CRGBAImage(uint8_t* buffer, const CSize& size, const IRGBAPixelFormat* format, int32_t stride,
               bool ownsBuffer);
    ~CRGBAImage() override;

    CRGBAImage(const CRGBAImage&) = delete;
    CRGBAImage& operator=(const CRGBAImage&) = delete;

    CSize getSize() const override;
    bool isOpaque() const override;
    P<IPixelFormat> getPixelFormat() const override;
    P<IImageScan> tryCreateScan(IPixelFormat* format, const CRect* rect, bool reserved,
                                IImageScanConverterFactory* factory) override;
    P<IImageScan> createScan(IPixelFormat* format, const CRect* rect, bool reserved,
                             IImageScanConverterFactory* factory) override;
    void setBufferOwner(IBase* owner) override;
    P<IBase> getBufferOwner() const override;
    void setUserObject(IBase* object) override;
    P<IBase> getUserObject() const override;

    P<IRGBAPixelFormat> getRGBAPixelFormat() const override;
    const uint8_t* getBuffer() const override;
    uint8_t* getBuffer() override;
    int32_t getBufferSize() const override;
    void fill(const uint32_t& colour, double opacity) override;
    void setOpacity(double opacity) override;
    const uint8_t* getFirstRow() const override;
    uint8_t* getFirstRow() override;
    void setOpaque(bool opaque) override;
    void updateOpaque() override;
    int32_t getStride() const override;
    void flipHorizontally() override;
    void flipVertically() override;

private:
    P<IImageScan> scanIn(IPixelFormat* format, const CRect* rect, IImageScanConverterFactory* factory,
                         bool mustSucceed);
    uint8_t* rowAt(int32_t y) const { return m_firstRow + ptrdiff_t(y) * m_stride; }
    // The format's alpha bits for opacity, placed at the alpha shift.
    uint64_t alphaValueFor(double opacity) const;
    uint64_t alphaMask() const;

    int32_t m_width;
    int32_t m_height;
    P<CRGBAPixelFormat> m_format;
    int32_t m_bytesPerPixel;
    uint8_t* m_buffer;
    int32_t m_bufferSize;
    bool m_ownsBuffer;
    uint8_t* m_firstRow;
    int32_t m_stride;
    bool m_opaque;
    P<IBase> m_bufferOwner;
    P<IBase> m_userObject;
    P<IAllocationTracker> m_tracker;
};

} // namespace gui
} // namespace kivo
