/*
 * Copies or alpha-blends rows of 32-bit pixels from a scan into destination memory. blendScan
 * picks a plain copy or one of two blends, and each blend has a full-opacity and a scaled variant
 * made from one template. The loops step the scan themselves with nextRow, so a second call on the
 * same scan goes on where the first stopped. When the scan runs out, the rows already written
 * stay.
 */
#include "kivo/gui/ScanBlending.h"

#include "kivo/gui/COpacityFactorTable.h"

#include <cstring>

namespace kivo {
namespace gui {

namespace {

// The source alpha at an opacity; full opacity keeps it, no multiplication.
struct FullOpacity {
    uint32_t operator()(uint32_t alpha) const { return alpha; }
};

// The product is cut down to a whole number: alpha 255 at 0.5 gives 127. With opacity within 0 to
// 1 the result is at most 255, a valid table index.
struct ScaledOpacity {
    double opacity;
    uint32_t operator()(uint32_t alpha) const { return uint32_t(alpha * opacity); }
};

// An opacity outside 0..1 would index the factor table out of its bounds.
double clampedOpacity(double opacity) {
    // Both comparisons are false for a NaN, so it ends as 0.
    return opacity > 1.0 ? 1.0 : opacity >= 0.0 ? opacity : 0.0;
}

// Copying through memcpy allows any address; on a little-endian machine the fourth byte, alpha,
// lands in the top eight bits.
inline uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

template <class Opacity>
bool blendOntoOpaque(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                     int32_t height, Opacity opacityOf) {
    const uint32_t* const f = COpacityFactorTable::getGlobal().getFactors();
    for (int32_t y = 0; y < height; ++y, dst += dstStride) {
        if (!scan->nextRow())
            return false;
        const uint8_t* s = scan->getRowData(0) + ptrdiff_t(srcX) * 4;
        uint8_t* d = dst;
        for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
            const uint32_t sp = load(s);
            const uint32_t dp = load(d);
            const uint32_t a = opacityOf(sp >> 24);
            // The two weights are 16.16 fractions in which 65536 stands for 1, so the shift by 16
            // brings each sum back to a byte.
            const uint32_t fs = f[a];
            const uint32_t fd = f[255 - a];
            const uint32_t c0 = ((sp & 0xFF) * fs + (dp & 0xFF) * fd) >> 16;
            const uint32_t c1 = ((sp >> 8 & 0xFF) * fs + (dp >> 8 & 0xFF) * fd) >> 16;
            const uint32_t c2 = ((sp >> 16 & 0xFF) * fs + (dp >> 16 & 0xFF) * fd) >> 16;
            // The fourth byte is written as 255 whatever it held, which keeps the destination
            // opaque.
            store(d, c0 | c1 << 8 | c2 << 16 | 0xFF000000u);
        }
    }
    return true;
}

template <class Opacity>
bool blendOntoAlpha(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                    int32_t height, Opacity opacityOf) {
    const uint32_t* const f = COpacityFactorTable::getGlobal().getFactors();
    for (int32_t y = 0; y < height; ++y, dst += dstStride) {
        if (!scan->nextRow())
            return false;
        const uint8_t* s = scan->getRowData(0) + ptrdiff_t(srcX) * 4;
        uint8_t* d = dst;
        for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
            const uint32_t sp = load(s);
            const uint32_t dp = load(d);
            const uint32_t a = opacityOf(sp >> 24);
            const uint32_t ad = dp >> 24;
            const uint32_t fs = f[a];
            // (1 - a) * ad in 16.16, kept within 32 bits.
            const uint32_t w = ((f[255 - a] >> 2) * f[ad]) >> 14;
            const uint32_t c0 = ((sp & 0xFF) * fs + (dp & 0xFF) * w) >> 16;
            const uint32_t c1 = ((sp >> 8 & 0xFF) * fs + (dp >> 8 & 0xFF) * w) >> 16;
            const uint32_t c2 = ((sp >> 16 & 0xFF) * fs + (dp >> 16 & 0xFF) * w) >> 16;
            // One minus the product of both transparencies: 128 over 128 gives 127 * 127 >> 8 =
            // 63, so 192. If either alpha is 255, the product is 0 and the result 255.
            const uint32_t alpha = 255 - (((255 - a) * (255 - ad)) >> 8);
            store(d, c0 | c1 << 8 | c2 << 16 | alpha << 24);
        }
    }
    return true;
}

} // namespace

bool blendScan(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width, int32_t height,
               double opacity, bool destinationOpaque, bool sourceOpaque) {
    // sourceOpaque is the caller's word; no pixel is checked, and the copy takes the fourth byte
    // over as it is.
    if (sourceOpaque && opacity == 1.0)
        return copyScanRows(dst, dstStride, scan, srcX, width, height);
    if (destinationOpaque)
        return blendScanOntoOpaque(dst, dstStride, scan, srcX, width, height, opacity);
    return blendScanOntoAlpha(dst, dstStride, scan, srcX, width, height, opacity);
}

bool copyScanRows(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width, int32_t height) {
    // A negative width would turn into a huge size_t, so it counts as 0 bytes; the scan still
    // moves on row by row.
    const size_t bytes = width > 0 ? size_t(width) * 4 : 0;
    for (int32_t y = 0; y < height; ++y, dst += dstStride) {
        if (!scan->nextRow())
            return false;
        std::memcpy(dst, scan->getRowData(0) + ptrdiff_t(srcX) * 4, bytes);
    }
    return true;
}

bool blendScanOntoOpaque(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                         int32_t height, double opacity) {
    // An opacity above 1 takes the scaled loop, where clamping makes it 1 and each alpha keeps its
    // value.
    if (opacity == 1.0)
        return blendScanOntoOpaqueFull(dst, dstStride, scan, srcX, width, height);
    return blendOntoOpaque(dst, dstStride, scan, srcX, width, height, ScaledOpacity{clampedOpacity(opacity)});
}

bool blendScanOntoOpaqueFull(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                             int32_t height) {
    return blendOntoOpaque(dst, dstStride, scan, srcX, width, height, FullOpacity{});
}

bool blendScanOntoAlpha(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                        int32_t height, double opacity) {
    if (opacity == 1.0)
        return blendScanOntoAlphaFull(dst, dstStride, scan, srcX, width, height);
    return blendOntoAlpha(dst, dstStride, scan, srcX, width, height, ScaledOpacity{clampedOpacity(opacity)});
}

bool blendScanOntoAlphaFull(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                            int32_t height) {
    return blendOntoAlpha(dst, dstStride, scan, srcX, width, height, FullOpacity{});
}

} // namespace gui
} // namespace kivo
