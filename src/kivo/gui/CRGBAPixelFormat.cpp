/*
 * Keeps the size of a pixel and, for four channels, a bit width and a shift in two parallel arrays
 * indexed 0 red, 1 green, 2 blue, 3 alpha. Copying and comparing go through the IRGBAPixelFormat
 * interface, so they work with other implementations of it too. Values are stored as given.
 */
#include "kivo/gui/CRGBAPixelFormat.h"

#include "kivo/CInt.h"
#include "kivo/Cast.h"

namespace kivo {
namespace gui {

CRGBAPixelFormat::CRGBAPixelFormat() : m_bitsPerPixel(0), m_channelBits{0, 0, 0, 0}, m_channelShift{0, 0, 0, 0} {}

// The (bits, shift) pairs are regrouped by kind: (32, 8, 16, 8, 8, 8, 0, 8, 24) gives widths {8,
// 8, 8, 8} and shifts {16, 8, 0, 24}.
CRGBAPixelFormat::CRGBAPixelFormat(int bitsPerPixel, int redBits, int redShift, int greenBits, int greenShift,
                                   int blueBits, int blueShift, int alphaBits, int alphaShift)
    : m_bitsPerPixel(bitsPerPixel),
      m_channelBits{redBits, greenBits, blueBits, alphaBits},
      m_channelShift{redShift, greenShift, blueShift, alphaShift} {}

CRGBAPixelFormat::CRGBAPixelFormat(const IRGBAPixelFormat* other) : CRGBAPixelFormat() {
    assign(other);
}

P<CRGBAPixelFormat> CRGBAPixelFormat::create(int bitsPerPixel, int redBits, int redShift, int greenBits,
                                             int greenShift, int blueBits, int blueShift, int alphaBits,
                                             int alphaShift) {
    return make<CRGBAPixelFormat>(bitsPerPixel, redBits, redShift, greenBits, greenShift, blueBits, blueShift,
                                  alphaBits, alphaShift);
}

P<CRGBAPixelFormat> CRGBAPixelFormat::copyOf(const IRGBAPixelFormat* other) {
    return make<CRGBAPixelFormat>(other);
}

// Overwrites all nine values; other is dereferenced at once and must not be null.
void CRGBAPixelFormat::assign(const IRGBAPixelFormat* other) {
    m_bitsPerPixel = other->getBitsPerPixel();
    for (int channel = 0; channel < 4; ++channel) {
        m_channelBits[channel] = other->getChannelBits(channel);
        m_channelShift[channel] = other->getChannelShift(channel);
    }
}

bool CRGBAPixelFormat::equals(const IPixelFormat* other) const {
    const IRGBAPixelFormat* rgba = cast<IRGBAPixelFormat>(other);
    if (!rgba || rgba->getBitsPerPixel() != m_bitsPerPixel)
        return false;
    for (int channel = 0; channel < 4; ++channel) {
        // The shift counts even for a channel of 0 bits, so formats without alpha that differ in
        // their alpha shift are unequal.
        if (rgba->getChannelBits(channel) != m_channelBits[channel] ||
            rgba->getChannelShift(channel) != m_channelShift[channel])
            return false;
    }
    return true;
}

// The inserted numbers hold no percent sign, so a later replace cannot hit text put in by an
// earlier one.
String CRGBAPixelFormat::toString() const {
    return String("RGBA pixel format (bpp: %BPP%, r: %RB% bits at %RO%, g:%GB% bits at %GO%, b:%BB% bits at "
                  "%BO%, a:%AB% bits at %AO%)")
        .replace(String("%BPP%"), CInt::toString(m_bitsPerPixel))
        .replace(String("%RB%"), CInt::toString(m_channelBits[0]))
        .replace(String("%RO%"), CInt::toString(m_channelShift[0]))
        .replace(String("%GB%"), CInt::toString(m_channelBits[1]))
        .replace(String("%GO%"), CInt::toString(m_channelShift[1]))
        .replace(String("%BB%"), CInt::toString(m_channelBits[2]))
        .replace(String("%BO%"), CInt::toString(m_channelShift[2]))
        .replace(String("%AB%"), CInt::toString(m_channelBits[3]))
        .replace(String("%AO%"), CInt::toString(m_channelShift[3]));
}

} // namespace gui
} // namespace kivo
