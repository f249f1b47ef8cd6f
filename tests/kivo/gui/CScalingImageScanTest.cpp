/*
 * Checks a scan that resizes another scan's rows by interpolating between neighbouring pixels,
 * first along a row and then between rows. Small sources are built from byte rows, wrapped in a
 * guarded scan and pulled through the scaler row by row, and the bytes that come out are compared
 * with values worked out by hand. Other tests cover which pixel format the result has, when the
 * source is moved, and the case of equal sizes, where the source's own rows are handed on.
 */
#include "kivo/gui/CScalingImageScan.h"

#include "CGuardedRowScan.h"
#include "TestPixelFormats.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/gui/CImageConversionError.h"
#include "kivo/gui/CRGBAImage.h"
#include "kivo/gui/CRGBAImageScan.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kivo;
using namespace kivo::gui;
using kivo::test::CGuardedRowScan;

namespace {

using Bytes = std::vector<uint8_t>;

// A valid pixel format object that is not a CRGBAPixelFormat, so the scaler can't learn from it
// where the channels lie.
class COtherPixelFormat : public CObject, public virtual IPixelFormat {};

// Rows of 32-bit pixels whose four bytes all hold the given value.
std::vector<Bytes> greyRows(const std::vector<std::vector<uint8_t>>& values) {
    // With four equal bytes per pixel, one table of expected values serves for each byte position,
    // and a mix-up between channels can't be mistaken for an interpolation error.
    std::vector<Bytes> rows;
    for (const auto& line : values) {
        Bytes row;
        for (uint8_t v : line)
            row.insert(row.end(), 4, v);
        rows.push_back(row);
    }
    return rows;
}

P<CGuardedRowScan> greyScan(const std::vector<std::vector<uint8_t>>& values) {
    // The width in pixels comes from the first row, so there must be at least one row and the
    // others must be as long.
    return make<CGuardedRowScan>(greyRows(values), test::dibFormat(), int32_t(values.at(0).size()));
}

// Byte k of every pixel of every row of the scan, row by row.
std::vector<Bytes> channelOf(IImageScan& scan, int k, int bytesPerPixel) {
    // Starts at the scan's current position and runs it to its end; a caller that wants to read
    // the scan again has to reset it first.
    std::vector<Bytes> rows;
    int width = scan.getRect().width;
    while (scan.nextRow()) {
        const uint8_t* row = scan.getRowData(0);
        Bytes line;
        for (int x = 0; x < width; ++x)
            line.push_back(row[x * bytesPerPixel + k]);
        rows.push_back(line);
    }
    return rows;
}

} // namespace

TEST(CScalingImageScanTest, InterpolatesAcrossAndDownWithTruncation) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> source;
        CSize target;
        std::vector<Bytes> expected;
    };
    // The end pixels of source and target coincide, so the step is (source - 1) / (target - 1).
    // Shrinking 5 columns to 3 steps by 2 and takes 0, 100 and 200. In "both", the middle pixel is
    // first 127 across the top row and 255 across the bottom one, then (127 + 255) / 2 = 191. A
    // target size of 1 has no second end, so it stays on the first column or row.
    const Case cases[] = {
        {"across", {{0, 255}}, {3, 1}, {{0, 127, 255}}},
        {"down", {{0}, {255}}, {1, 3}, {{0}, {127}, {255}}},
        {"both", {{0, 255}, {255, 255}}, {3, 3}, {{0, 127, 255}, {127, 191, 255}, {255, 255, 255}}},
        {"shrink", {{0, 50, 100, 150, 200}}, {3, 1}, {{0, 100, 200}}},
        {"target width 1 takes column 0", {{40, 80, 120}}, {1, 2}, {{40}, {40}}},
        {"target height 1 takes row 0", {{40, 80}, {120, 160}}, {3, 1}, {{40, 60, 80}}},
        {"one pixel wide source", {{60}, {60}}, {4, 3}, {{60, 60, 60, 60}, {60, 60, 60, 60}, {60, 60, 60, 60}}},
    };
    for (const Case& c : cases) {
        P<CScalingImageScan> scan = CScalingImageScan::create(greyScan(c.source), c.target);
        EXPECT_EQ(scan->getRect(), (CRect{0, 0, c.target.width, c.target.height})) << c.what;
        EXPECT_EQ(scan->getRowSize(0), c.target.width * 4) << c.what;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(channelOf(*scan, k, 4), c.expected) << c.what << ", byte " << k;
            scan->reset();
        }
    }
}

TEST(CScalingImageScanTest, ReadsNoBytePastASourceRow) {
    // Each source row ends at a page the process may not read.
    const CSize targets[] = {{13, 7}, {3, 2}, {2, 9}, {5, 1}, {1, 5}};
    // The last column stands out, so the result shows whether the scan got there: with 13 columns
    // the step (4 << 20) / 12 truncates to 349525, and twelve steps end 4 units before column 4,
    // which can give 249 for 250.
    std::vector<std::vector<uint8_t>> values(4, std::vector<uint8_t>{10, 20, 30, 40, 250});
    for (const CSize& target : targets) {
        P<CScalingImageScan> scan = CScalingImageScan::create(greyScan(values), target);
        std::vector<Bytes> rows = channelOf(*scan, 0, 4);
        ASSERT_EQ(rows.size(), size_t(target.height));
        EXPECT_EQ(rows.front().front(), 10);
        // Truncated steps may stop the last column one unit short of the source's.
        EXPECT_NEAR(rows.back().back(), target.width > 1 ? 250 : 10, 1);
    }
    // Pixels of three bytes are the harder case: reading the last one as a 32-bit word would touch
    // one byte beyond the row.
    std::vector<Bytes> rgb(3, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9});
    P<CScalingImageScan> scan =
        CScalingImageScan::create(make<CGuardedRowScan>(rgb, test::rgb24Format(), 3), CSize{8, 5});
    std::vector<Bytes> blue = channelOf(*scan, 2, 3);
    EXPECT_NEAR(blue.back().back(), 9, 1);
}

TEST(CScalingImageScanTest, ALargeShrinkKeepsBothEndColumns) {
    // A step of more than 2^31 in 20-bit fixed point.
    std::vector<uint8_t> line(2100, 77);
    line.front() = 10;
    line.back() = 200;
    P<CScalingImageScan> scan = CScalingImageScan::create(greyScan({line}), CSize{2, 1});
    EXPECT_EQ(channelOf(*scan, 1, 4), (std::vector<Bytes>{{10, 200}}));
}

TEST(CScalingImageScanTest, EqualSizesPassThroughToTheSource) {
    P<CRGBAImage> image = make<CRGBAImage>(nullptr, CSize{4, 4}, test::dibFormat(), 0, false);
    // The target size equals that of the part, not of the 4x4 image. The result's rectangle still
    // starts at 0,0, and a row is 2 pixels of 4 bytes.
    CRect part{1, 1, 2, 3};
    P<CRGBAImageScan> source = CRGBAImageScan::create(image, &part);
    P<CScalingImageScan> scan = CScalingImageScan::create(source, CSize{2, 3});
    EXPECT_EQ(scan->getRect(), (CRect{0, 0, 2, 3}));
    EXPECT_EQ(scan->getPixelFormat().get(), source->getPixelFormat().get());
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(source->getRowIndex(), 0);
    EXPECT_EQ(scan->getRowData(0), source->getRowData(0));
    EXPECT_EQ(scan->getRowSize(0), 8);
    // Row 0 is current, so of the 9 rows asked for only rows 1 and 2 are left to skip.
    EXPECT_EQ(scan->skipRows(9), 2);
    EXPECT_EQ(scan->getRowIndex(), 2);
    scan->reset();
    EXPECT_EQ(source->getRowIndex(), -1);
    EXPECT_THROW(scan->getRowData(1), CInvalidArgError);
}

TEST(CScalingImageScanTest, OddFormatsAreScaledInAByteWorkingFormat) {
    // 16 bits without alpha: 24-bit R, G, B.
    uint16_t white = 0xFFFF, red = 31 << 11;
    Bytes row565 = {uint8_t(white), uint8_t(white >> 8), uint8_t(red), uint8_t(red >> 8)};
    P<CScalingImageScan> scan = CScalingImageScan::create(
        make<CGuardedRowScan>(std::vector<Bytes>{row565}, test::rgb565Format(), 2), CSize{3, 1});
    EXPECT_TRUE(test::rgb24Format()->equals(scan->getPixelFormat()));
    EXPECT_EQ(scan->getRowSize(0), 9);
    ASSERT_TRUE(scan->nextRow());
    const uint8_t* out = scan->getRowData(0);
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{255, 255, 255, 255, 127, 127, 255, 0, 0}));

    // 16 bits with alpha: 32-bit R, G, B, A.
    P<CScalingImageScan> withAlpha = CScalingImageScan::create(
        make<CGuardedRowScan>(std::vector<Bytes>{Bytes{0xFF, 0xF0}}, test::argb4444Format(), 1), CSize{2, 1});
    // The bytes FF F0 form the word 0xF0FF: alpha 15, red 0, green 15, blue 15, hence 0, 255, 255,
    // 255 in the order R, G, B, A.
    EXPECT_TRUE(CRGBAPixelFormat(32, 8, 0, 8, 8, 8, 16, 8, 24).equals(withAlpha->getPixelFormat()));
    ASSERT_TRUE(withAlpha->nextRow());
    out = withAlpha->getRowData(0);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{0, 255, 255, 255, 0, 255, 255, 255}));
}

TEST(CScalingImageScanTest, ItsWorkingFormatOutlivesTheScan) {
    P<CScalingImageScan> scan = CScalingImageScan::create(
        make<CGuardedRowScan>(std::vector<Bytes>{Bytes(4)}, test::rgb565Format(), 2), CSize{3, 1});
    P<IPixelFormat> format = scan->getPixelFormat();
    scan = nullptr;
    // A count of 1 shows that the scan gave up its own reference when it went, and that the
    // pointer held here is the only one left.
    EXPECT_EQ(dynamic_cast<CRGBAPixelFormat*>(format.get())->getReferenceCount(), 1);
    EXPECT_TRUE(test::rgb24Format()->equals(format));
}

TEST(CScalingImageScanTest, ByteFormatsAreScaledInTheirOwnOrder) {
    P<CGuardedRowScan> source =
        make<CGuardedRowScan>(std::vector<Bytes>{Bytes{10, 20, 30, 40}}, test::dibFormat(), 1);
    P<CScalingImageScan> scan = CScalingImageScan::create(source, CSize{2, 2});
    EXPECT_EQ(scan->getPixelFormat().get(), source->getPixelFormat().get());
    ASSERT_TRUE(scan->nextRow());
    const uint8_t* out = scan->getRowData(0);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{10, 20, 30, 40, 10, 20, 30, 40}));
}

TEST(CScalingImageScanTest, MovesItsOwnRowsAndTheSourceOnlyWhenARowIsComputed) {
    P<CGuardedRowScan> source = greyScan({{0, 10}, {20, 30}, {40, 50}});
    P<CScalingImageScan> scan = CScalingImageScan::create(source, CSize{3, 5});
    // Asking for the row buffer before the first row must not read the source, which has no
    // current row yet.
    uint8_t* before = scan->getRowData(0);
    EXPECT_EQ(source->rowDataCalls(), 0);
    EXPECT_EQ(scan->skipRows(-3), 0);
    EXPECT_EQ(scan->getRowIndex(), -1);
    // Skipping only moves the scaler's own index from -1 to 4; the source stays before its first
    // row until pixels are wanted.
    EXPECT_EQ(scan->skipRows(100), 5);
    EXPECT_EQ(scan->getRowIndex(), 4);
    EXPECT_EQ(source->getRowIndex(), -1);
    EXPECT_FALSE(scan->nextRow());
    EXPECT_EQ(scan->getRowData(0), before);
    // Row 4 of 5 lies at source row 4 * 2 / 4 = 2, whose first pixel is 40. The buffer is the one
    // returned earlier, refilled, so a kept pointer doesn't preserve an older row.
    EXPECT_EQ(scan->getRowData(0)[0], 40);
    scan->reset();
    // After the reset the source must be rewound too, since computing row 40 had moved it past row
    // 0.
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRowData(0)[0], 0);
    EXPECT_THROW(scan->getRowData(1), CInvalidArgError);
    EXPECT_THROW(scan->getRowSize(1), CInvalidArgError);
}

TEST(CScalingImageScanTest, EmptySizesGiveNoPixelsAndNoError) {
    P<CScalingImageScan> scan = CScalingImageScan::create(greyScan({{1, 2}}), CSize{0, 2});
    ASSERT_TRUE(scan->nextRow());
    scan->getRowData(0);
    EXPECT_EQ(scan->getRowSize(0), 0);
}

TEST(CScalingImageScanTest, ASourceInAnUnknownFormatCannotBeScaled) {
    P<COtherPixelFormat> other = make<COtherPixelFormat>();
    P<CGuardedRowScan> source = make<CGuardedRowScan>(std::vector<Bytes>{Bytes(4)}, other, 1);
    // Equal sizes need no knowledge of the channels, so only a real change of size is refused, and
    // that already at creation.
    EXPECT_THROW(CScalingImageScan::create(source, CSize{2, 2}), CImageConversionError);
    EXPECT_NO_THROW(CScalingImageScan::create(source, CSize{1, 1}));
}
