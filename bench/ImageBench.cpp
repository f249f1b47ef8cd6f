// The pixel code of images against what GDI does with the same pixels:
// scaling against StretchBlt in HALFTONE mode, conversion to 24 bits against
// a plain per-pixel loop, and blending at half opacity against AlphaBlend,
// all between 32-bit DIB sections.
#include "Bench.h"

#include "kivo/gui/CRGBAImage.h"
#include "kivo/gui/CRGBAPixelFormat.h"
#include "kivo/gui/CScalingImageScan.h"
#include "kivo/gui/ScanBlending.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

using namespace kivo;
using namespace kivo::gui;

namespace {

// 4096 x 4096 is 16,777,216 pixels, or 64 MB at four bytes each.
constexpr int kSourceSide = 4096;

// A top-down 32-bit DIB section selected into a memory DC of its own.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    int side = 0;

    // Ends the program when the bitmap cannot be made, because the workloads write straight
    // through bits. The surfaces are allocated with new and kept until the process ends, so there
    // is no destructor.
    explicit Surface(int size) : side(size) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = side;
        // A negative height puts the top row first in memory, so row y starts at bits + y *
        // stride().
        info.bmiHeader.biHeight = -side;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!bitmap) {
            std::fprintf(stderr, "no DIB section of %d x %d (error %lu)\n", side, side, GetLastError());
            std::exit(1);
        }
        bits = static_cast<uint8_t*>(pixels);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
    }
    // Rows of four-byte pixels already meet the four-byte alignment of DIB rows, so there is no
    // padding: side 2048 gives 8192.
    int stride() const { return side * 4; }
};

P<CRGBAPixelFormat> dibFormat() {
    // A 32-bit BI_RGB pixel holds blue in its lowest byte, then green, then red at bit 16; the
    // width and shift pairs follow that layout, with alpha at bit 24.
    return CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 8, 24);
}

Surface& source() {
    static Surface* surface = [] {
        Surface* s = new Surface(kSourceSide);
        // The fixed seed gives the same pixels in every run of the program, and the unsigned
        // arithmetic wraps modulo 2^32 by definition.
        uint32_t seed = 12345;
        uint32_t* p = reinterpret_cast<uint32_t*>(s->bits);
        for (size_t i = 0; i < size_t(kSourceSide) * kSourceSide; ++i) {
            seed = seed * 1664525u + 1013904223u;
            p[i] = seed;
        }
        return s;
    }();
    return *surface;
}

// The source pixels as an image, borrowed from the DIB section.
P<CRGBAImage> sourceImage() {
    // source() is never freed, so the borrowed pointer stays valid for as long as an image uses
    // it.
    return make<CRGBAImage>(source().bits, CSize{kSourceSide, kSourceSide}, dibFormat(), 0, false);
}

// One destination per side, made on first use and kept for the run.
Surface& target(int side) {
    static std::map<int, Surface*> surfaces;
    // A new side inserts a null pointer, and assigning through the reference stores the surface in
    // the map. Side 4096 gets a surface apart from source(), so blending leaves the source pixels
    // alone.
    Surface*& slot = surfaces[side];
    if (!slot)
        slot = new Surface(side);
    return *slot;
}

// Chains the image's scan into the scaling scan, from which copyScanRows fills the destination.
void scaleWithKivo(int side) {
    P<CRGBAImage> image = sourceImage();
    P<IImageScan> rows = image->createScan(image->getPixelFormat(), nullptr, false, nullptr);
    P<CScalingImageScan> scaled = CScalingImageScan::create(rows, CSize{side, side});
    Surface& out = target(side);
    copyScanRows(out.bits, out.stride(), scaled, 0, side, side);
    bench::keep(out.bits);
}

void scaleWithGdi(int side) {
    Surface& out = target(side);
    SetStretchBltMode(out.dc, HALFTONE);
    // Windows asks for the brush origin to be set again after HALFTONE is selected, or brushes may
    // be misaligned.
    SetBrushOrgEx(out.dc, 0, 0, nullptr);
    StretchBlt(out.dc, 0, 0, side, side, source().dc, 0, 0, kSourceSide, kSourceSide, SRCCOPY);
    // GDI may batch calls; flushing makes sure the pixels are written before the clock is read.
    GdiFlush();
    bench::keep(out.bits);
}

// Both conversions write to this one buffer of 50,331,648 bytes, so neither is charged for
// allocating it in the timed samples.
std::vector<uint8_t>& rgbOutput() {
    static std::vector<uint8_t> bytes(size_t(kSourceSide) * kSourceSide * 3);
    return bytes;
}

KIVO_BENCHMARK({"scale 4096x4096 RGBA to 2048x2048", "StretchBlt HALFTONE", [] { scaleWithKivo(2048); },
                [] { scaleWithGdi(2048); }});

KIVO_BENCHMARK({"scale 4096x4096 RGBA to 6144x6144", "StretchBlt HALFTONE", [] { scaleWithKivo(6144); },
                [] { scaleWithGdi(6144); }});

KIVO_BENCHMARK({"convert 4096x4096 RGBA to 24 bits", "plain per-pixel loop",
    [] {
        P<CRGBAImage> image = sourceImage();
        P<CRGBAPixelFormat> rgb = CRGBAPixelFormat::create(24, 8, 0, 8, 8, 8, 16, 0, 0);
        P<IImageScan> rows = image->createScan(rgb, nullptr, false, nullptr);
        uint8_t* out = rgbOutput().data();
        const size_t rowBytes = size_t(kSourceSide) * 3;
        while (rows->nextRow()) {
            // Copying each row out makes this side fill the whole output, as the baseline does.
            std::memcpy(out, rows->getRowData(0), rowBytes);
            out += rowBytes;
        }
        bench::keep(rgbOutput().data());
    },
    [] {
        const uint8_t* in = source().bits;
        uint8_t* out = rgbOutput().data();
        for (size_t i = 0; i < size_t(kSourceSide) * kSourceSide; ++i, in += 4, out += 3) {
            uint32_t p;
            // memcpy reads the four bytes without alignment or aliasing trouble. A pixel
            // 0x80102030 is written as 10 20 30: red first, alpha dropped.
            std::memcpy(&p, in, 4);
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
        }
        bench::keep(rgbOutput().data());
    },
    1.2});

// Neither side resets the destination, so each run blends over the result of the one before; the
// number of pixels handled stays the same.
KIVO_BENCHMARK({"blend 4096x4096 RGBA at opacity 0.5", "AlphaBlend",
    [] {
        P<CRGBAImage> image = sourceImage();
        P<IImageScan> rows = image->createScan(image->getPixelFormat(), nullptr, false, nullptr);
        Surface& out = target(kSourceSide);
        blendScan(out.bits, out.stride(), rows, 0, kSourceSide, kSourceSide, 0.5, true, false);
        bench::keep(out.bits);
    },
    [] {
        Surface& out = target(kSourceSide);
        // The constant alpha is in 255ths: 127 / 255 is about 0.498, just under the 0.5 given to
        // blendScan.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 127, AC_SRC_ALPHA};
        AlphaBlend(out.dc, 0, 0, kSourceSide, kSourceSide, source().dc, 0, 0, kSourceSide, kSourceSide, blend);
        GdiFlush();
        bench::keep(out.bits);
    }});

} // namespace
