// The row loops that draw the rows of a scan into 32-bit destination memory:
// pixels of four bytes, the fourth alpha (B, G, R, A in the DIB layout), in
// 16.16 fixed point through the opacity factor table. Each loop takes height
// rows from the scan (positioned before the first row to use), width pixels
// from pixel srcX of each, and advances the destination by dstStride per row;
// it answers false when the scan runs out of rows first. Opacities are taken
// within 0 to 1; only exactly 1.0 counts as full.
#pragma once

#include "kivo/gui/IImageScan.h"

#include <cstdint>

namespace kivo {
namespace gui {

// Copies when the source is opaque at full opacity, else blends onto an
// opaque destination or onto one with its own alpha.
bool blendScan(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width, int32_t height,
               double opacity, bool destinationOpaque, bool sourceOpaque);

bool copyScanRows(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width, int32_t height);

// The destination is taken as opaque and stays so.
bool blendScanOntoOpaque(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                         int32_t height, double opacity);
bool blendScanOntoOpaqueFull(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                             int32_t height);

// The colour is the source weighted by its alpha plus the destination weighted
// by (1 - source alpha) * destination alpha, without division by the new alpha.
bool blendScanOntoAlpha(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                        int32_t height, double opacity);
bool blendScanOntoAlphaFull(uint8_t* dst, int32_t dstStride, IImageScan* scan, int32_t srcX, int32_t width,
                            int32_t height);

} // namespace gui
} // namespace kivo
