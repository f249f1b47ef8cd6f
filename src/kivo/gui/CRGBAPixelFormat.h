// The RGBA pixel format. Images, scans and converters each hold their format
// as a counted object of this class, so a format handed out stays valid for
// as long as its receiver keeps it.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/gui/IRGBAPixelFormat.h"

namespace kivo {
namespace gui {

class CRGBAPixelFormat : public CObject, public virtual IRGBAPixelFormat {
public:
    // All values 0.
    CRGBAPixelFormat();
    // Arguments in (bits, shift) pairs per channel.
    CRGBAPixelFormat(int bitsPerPixel, int redBits, int redShift, int greenBits, int greenShift, int blueBits,
                     int blueShift, int alphaBits, int alphaShift);
    explicit CRGBAPixelFormat(const IRGBAPixelFormat* other);

    static P<CRGBAPixelFormat> create(int bitsPerPixel, int redBits, int redShift, int greenBits, int greenShift,
                                      int blueBits, int blueShift, int alphaBits, int alphaShift);
    // A new format with the values of other.
    static P<CRGBAPixelFormat> copyOf(const IRGBAPixelFormat* other);

    void assign(const IRGBAPixelFormat* other);

    // False for null and for formats that are not RGBA.
    bool equals(const IPixelFormat* other) const;

    int32_t getBitsPerPixel() const override { return m_bitsPerPixel; }
    int32_t getRedBits() const override { return m_channelBits[0]; }
    int32_t getGreenBits() const override { return m_channelBits[1]; }
    int32_t getBlueBits() const override { return m_channelBits[2]; }
    int32_t getAlphaBits() const override { return m_channelBits[3]; }
    int32_t getRedShift() const override { return m_channelShift[0]; }
    int32_t getGreenShift() const override { return m_channelShift[1]; }
    int32_t getBlueShift() const override { return m_channelShift[2]; }
    int32_t getAlphaShift() const override { return m_channelShift[3]; }
    int32_t getChannelBits(int channel) const override { return m_channelBits[channel]; }
    int32_t getChannelShift(int channel) const override { return m_channelShift[channel]; }

    // "RGBA pixel format (bpp: 32, r: 8 bits at 16, g:8 bits at 8, ...)": the
    // text conversion errors show for their formats.
    String toString() const override;

private:
    int32_t m_bitsPerPixel;
    int32_t m_channelBits[4];
    int32_t m_channelShift[4];
};

} // namespace gui
} // namespace kivo
