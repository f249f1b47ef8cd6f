/*
 * Checks the loops that write the rows of an image scan into a 32-bit destination: a plain copy,
 * blending onto an opaque destination, blending onto one with alpha, and the function that chooses
 * among them. Most tests wrap a loop in a common function type, run it over tiny guarded scans and
 * compare whole pixels. Colours are written as 0xAARRGGBB words, and the expected values include
 * the rounding of the integer arithmetic.
 */
#include "kivo/gui/ScanBlending.h"

#include "CGuardedRowScan.h"
#include "TestPixelFormats.h"
#include "kivo/gui/COpacityFactorTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace kivo;
using namespace kivo::gui;
using kivo::test::CGuardedRowScan;

namespace {

using Bytes = std::vector<uint8_t>;

// Copying the words as they lie in memory puts blue first on a little-endian machine, which is the
// byte order of the format scanOf declares.
Bytes bytesOf(const std::vector<uint32_t>& words) {
    Bytes bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

P<CGuardedRowScan> scanOf(const std::vector<std::vector<uint32_t>>& rows) {
    std::vector<Bytes> data;
    for (const auto& row : rows)
        data.push_back(bytesOf(row));
    return make<CGuardedRowScan>(data, test::dibFormat(), int32_t(rows.at(0).size()));
}

using Loop = std::function<bool(uint8_t* dst, int32_t stride, IImageScan* scan, int32_t width, int32_t height)>;

// The one pixel a loop makes of source over destination.
uint32_t blendOne(const Loop& loop, uint32_t source, uint32_t destination) {
    // The destination is a by-value parameter, so the loop writes into this function's own copy:
    // one pixel, with a stride of its 4 bytes.
    P<CGuardedRowScan> scan = scanOf({{source}});
    EXPECT_TRUE(loop(reinterpret_cast<uint8_t*>(&destination), 4, scan, 1, 1));
    return destination;
}

// Binds the opacity, so that loops with and without one can be called through the same signature.
Loop ontoOpaque(double opacity) {
    return [opacity](uint8_t* d, int32_t s, IImageScan* scan, int32_t w, int32_t h) {
        return blendScanOntoOpaque(d, s, scan, 0, w, h, opacity);
    };
}

Loop ontoAlpha(double opacity) {
    return [opacity](uint8_t* d, int32_t s, IImageScan* scan, int32_t w, int32_t h) {
        return blendScanOntoAlpha(d, s, scan, 0, w, h, opacity);
    };
}

} // namespace

TEST(ScanBlendingTest, BlendsTheWorkedPixelsExactly) {
    const uint32_t* f = COpacityFactorTable::getGlobal().getFactors();
    // Opacity 0.5 becomes alpha 127, and colours are scaled by a factor with 16 fraction bits;
    // taking it from the same table keeps the expectation exact to the last bit.
    const uint32_t half127 = (0x10 * f[127]) >> 16;
    struct Case {
        const char* what;
        Loop loop;
        uint32_t source, destination, expected;
    };
    // Onto a destination with alpha the result's alpha is 255 - ((255 - source) * (255 -
    // destination) >> 8). Two transparent pixels give 255 - (65025 >> 8) = 1, not 0, hence
    // 0x01000000. The opaque source at half opacity gives 255 - (128 * 255 >> 8) = 128, the 0x80
    // of the last case.
    const Case cases[] = {
        {"opaque source onto opaque", ontoOpaque(1.0), 0xFF102030, 0xFF405060, 0xFF102030},
        {"transparent source onto opaque", ontoOpaque(1.0), 0x00102030, 0xFF405060, 0xFF405060},
        {"transparent source onto opaque, half", ontoOpaque(0.5), 0x00102030, 0xFF405060, 0xFF405060},
        {"byte 255 at half onto 0", ontoOpaque(0.5), 0xFF0000FF, 0xFF000000, 0xFF00007F},
        {"opaque source onto alpha", ontoAlpha(1.0), 0xFF102030, 0x80405060, 0xFF102030},
        {"nothing onto nothing", ontoAlpha(1.0), 0x00000000, 0x00000000, 0x01000000},
        {"opaque source onto nothing", ontoAlpha(1.0), 0xFF102030, 0x00405060, 0xFF102030},
        {"opaque source at half onto nothing", ontoAlpha(0.5), 0xFF101010, 0x00405060,
         0x80000000 | half127 << 16 | half127 << 8 | half127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blendOne(c.loop, c.source, c.destination), c.expected) << c.what << std::hex;
}

TEST(ScanBlendingTest, ATransparentSourceDimsADestinationWithAlphaByItsAlpha) {
    // Colour about d * ad / 255, alpha 255 - (255 * (255 - ad) >> 8).
    uint32_t result = blendOne(ontoAlpha(1.0), 0x00000000, 0x80FF8000);
    // 255 * 127 >> 8 is 126, so the alpha comes out as 129, one more than the destination's 128.
    EXPECT_EQ(result >> 24, 255u - ((255u * 127u) >> 8));
    EXPECT_NEAR(int(result >> 16 & 0xFF), 0xFF * 0x80 / 255, 1);
    EXPECT_NEAR(int(result >> 8 & 0xFF), 0x80 * 0x80 / 255, 1);
    EXPECT_EQ(result & 0xFF, 0u);
}

TEST(ScanBlendingTest, OpacitiesOutsideZeroToOneAreTakenAsTheNearestEnd) {
    EXPECT_EQ(blendOne(ontoOpaque(7.0), 0xFF102030, 0xFF405060), blendOne(ontoOpaque(1.0), 0xFF102030, 0xFF405060));
    // Compared with the result at opacity 0 and not with the destination itself, so rounding
    // inside the loop doesn't matter here.
    EXPECT_EQ(blendOne(ontoAlpha(-3.0), 0xFF102030, 0xFF405060), blendOne(ontoAlpha(0.0), 0xFF102030, 0xFF405060));
    EXPECT_EQ(blendOne(ontoOpaque(-3.0), 0xFF102030, 0xFF405060), 0xFF405060u);
}

TEST(ScanBlendingTest, EveryLoopStopsWithFalseWhenTheScanRunsOutOfRows) {
    const Loop loops[] = {
        [](uint8_t* d, int32_t s, IImageScan* scan, int32_t w, int32_t h) { return copyScanRows(d, s, scan, 0, w, h); },
        ontoOpaque(1.0), ontoOpaque(0.5), ontoAlpha(1.0), ontoAlpha(0.5),
    };
    for (const Loop& loop : loops) {
        std::vector<uint32_t> destination(5, 0xFF000000);
        // Three rows for a height of five: the loop must keep the three it wrote, leave the last
        // two pixels alone and report the shortfall.
        P<CGuardedRowScan> scan = scanOf({{0xFF0000AA}, {0xFF0000BB}, {0xFF0000CC}});
        EXPECT_FALSE(loop(reinterpret_cast<uint8_t*>(destination.data()), 4, scan, 1, 5));
        const std::vector<uint32_t> expected = {blendOne(loop, 0xFF0000AA, 0xFF000000),
                                                blendOne(loop, 0xFF0000BB, 0xFF000000),
                                                blendOne(loop, 0xFF0000CC, 0xFF000000), 0xFF000000, 0xFF000000};
        EXPECT_EQ(destination, expected);
        // With a height of 0 nothing is owed, so the loop reports success.
        P<CGuardedRowScan> none = scanOf({{0}});
        EXPECT_TRUE(loop(reinterpret_cast<uint8_t*>(destination.data()), 4, none, 1, 0));
    }
}

TEST(ScanBlendingTest, RowsStartAtSourcePixelXAndAdvanceByTheDestinationStride) {
    // The first pixel of each row has alpha 0 and would leave the white destination as it is, so
    // starting at column 0 would show. The stride of 12 bytes spans three pixels while two are
    // written, so the third must stay 0xFFFFFFFF.
    P<CGuardedRowScan> scan = scanOf({{1, 0xFF000002, 0xFF000003}, {4, 0xFF000005, 0xFF000006}});
    std::vector<uint32_t> destination(6, 0xFFFFFFFF);
    EXPECT_TRUE(blendScanOntoOpaqueFull(reinterpret_cast<uint8_t*>(destination.data()), 12, scan, 1, 2, 2));
    EXPECT_EQ(destination, (std::vector<uint32_t>{0xFF000002, 0xFF000003, 0xFFFFFFFF, 0xFF000005, 0xFF000006,
                                                  0xFFFFFFFF}));
}

TEST(ScanBlendingTest, BlendScanCopiesOpaqueSourcesAtFullOpacityAndBlendsOtherwise) {
    // The pixels contradict the flags on purpose: the source has alpha 0x80 even where it is
    // declared opaque. This shows that blendScan goes by the flags and the opacity and doesn't
    // inspect pixels; a copy keeps the 0x80.
    const uint32_t source = 0x80102030, destination = 0x00405060;
    struct Case {
        double opacity;
        bool destinationOpaque, sourceOpaque;
        uint32_t expected;
    };
    const uint32_t copied = source;
    const uint32_t ontoOpaqueFull = blendOne(ontoOpaque(1.0), source, destination);
    const uint32_t ontoAlphaHalf = blendOne(ontoAlpha(0.5), source, destination);
    const Case cases[] = {
        {1.0, false, true, copied},
        {1.0, true, true, copied},
        {1.0, true, false, ontoOpaqueFull},
        {0.5, false, true, ontoAlphaHalf},
        {0.5, false, false, ontoAlphaHalf},
    };
    for (const Case& c : cases) {
        uint32_t d = destination;
        P<CGuardedRowScan> scan = scanOf({{source}});
        EXPECT_TRUE(blendScan(reinterpret_cast<uint8_t*>(&d), 4, scan, 0, 1, 1, c.opacity, c.destinationOpaque,
                              c.sourceOpaque));
        EXPECT_EQ(d, c.expected) << c.opacity << " " << c.destinationOpaque << " " << c.sourceOpaque;
    }
    // If blending gave the same pixel as copying, the cases above couldn't tell the two paths
    // apart.
    EXPECT_NE(ontoOpaqueFull, copied);
}
