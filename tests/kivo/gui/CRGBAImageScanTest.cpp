/*
 * Checks the scan that walks the rows of an RGBA image, or of a rectangle of it, without
 * converting them. A scan starts before the first row at index -1, moves with nextRow and
 * skipRows, and stays on the last row when it runs out. Numbered pixels make the position readable
 * from the data itself. The other tests cover clipping, bottom-up images, plane numbers and what
 * the scan keeps alive.
 */
#include "kivo/gui/CRGBAImageScan.h"

#include "TestPixelFormats.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/gui/CRGBAImage.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::gui;
using kivo::test::dibFormat;

namespace {

// A 32-bit image whose pixel (x, y) starts with the byte 16 * y + x.
P<CRGBAImage> numberedImage(int width, int height, int stride = 0) {
    P<CRGBAImage> image = make<CRGBAImage>(nullptr, CSize{width, height}, dibFormat(), stride, false);
    // The marks are distinct for up to 16 columns and 16 rows. Beyond that the sum runs into the
    // next row's numbers or wraps in the byte.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image->getFirstRow()[y * image->getStride() + x * 4] = uint8_t(16 * y + x);
    }
    return image;
}

} // namespace

TEST(CRGBAImageScanTest, WalksEveryRowOfTheWholeImage) {
    P<CRGBAImage> image = numberedImage(4, 3);
    P<CRGBAImageScan> scan = CRGBAImageScan::create(image, nullptr);
    EXPECT_EQ(scan->getRect(), (CRect{0, 0, 4, 3}));
    EXPECT_EQ(scan->getRowIndex(), -1);
    EXPECT_EQ(scan->getRowSize(0), 16);
    for (int y = 0; y < 3; ++y) {
        ASSERT_TRUE(scan->nextRow());
        EXPECT_EQ(scan->getRowIndex(), y);
        EXPECT_EQ(scan->getRowData(0)[0], uint8_t(16 * y));
    }
    // A failed nextRow does not move: the index stays 2 and the data is still that of row 2,
    // marked 16 * 2 = 32.
    EXPECT_FALSE(scan->nextRow());
    EXPECT_EQ(scan->getRowIndex(), 2);
    EXPECT_EQ(scan->getRowData(0)[0], 32);
}

TEST(CRGBAImageScanTest, SkipRowsStopsAtTheLastRowAndNegativeCountsMoveNothing) {
    // The image is passed as a temporary, so from here on it lives through the scan's reference.
    P<CRGBAImageScan> scan = CRGBAImageScan::create(numberedImage(4, 3), nullptr);
    EXPECT_EQ(scan->skipRows(-2), 0);
    EXPECT_EQ(scan->getRowIndex(), -1);
    // Starting from -1, only three of the ten steps exist. The result counts rows really moved and
    // the scan ends on index 2.
    EXPECT_EQ(scan->skipRows(10), 3);
    EXPECT_EQ(scan->getRowIndex(), 2);
    EXPECT_EQ(scan->getRowData(0)[0], 32);
    EXPECT_EQ(scan->skipRows(1), 0);
    EXPECT_EQ(scan->skipRows(-1), 0);
    EXPECT_EQ(scan->getRowIndex(), 2);
    EXPECT_EQ(scan->getRowData(0)[0], 32);
}

TEST(CRGBAImageScanTest, ResetGoesBackToBeforeTheFirstRow) {
    P<CRGBAImageScan> scan = CRGBAImageScan::create(numberedImage(4, 3), nullptr);
    scan->nextRow();
    scan->nextRow();
    scan->reset();
    EXPECT_EQ(scan->getRowIndex(), -1);
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRowData(0)[0], 0);
    // The second reset starts from the last row, where the scan had run out of rows, and must work
    // just the same.
    scan->skipRows(5);
    scan->reset();
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRowData(0)[0], 0);
}

TEST(CRGBAImageScanTest, ARectangleLimitsRowsToItsColumnsAndRows) {
    P<CRGBAImage> image = numberedImage(4, 4);
    // The rectangle is x, y, width, height. Its first row starts at pixel (1, 1), marked 0x11, and
    // the next pixel lies 4 bytes on, marked 0x12.
    CRect part{1, 1, 2, 2};
    P<CRGBAImageScan> scan = CRGBAImageScan::create(image, &part);
    EXPECT_EQ(scan->getRect(), part);
    EXPECT_EQ(scan->getRowSize(0), 8);
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRowData(0)[0], 0x11);
    EXPECT_EQ(scan->getRowData(0)[4], 0x12);
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRowData(0)[0], 0x21);
    EXPECT_FALSE(scan->nextRow());
}

TEST(CRGBAImageScanTest, ARectangleReachingOutsideIsCutToTheImage) {
    P<CRGBAImage> image = numberedImage(4, 4);
    // Columns 2 to 6 are cut to 2 and 3, and rows -1 to 1 are cut to 0 and 1, which leaves {2, 0,
    // 2, 2}.
    CRect beyond{2, -1, 5, 3};
    P<CRGBAImageScan> scan = CRGBAImageScan::create(image, &beyond);
    EXPECT_EQ(scan->getRect(), (CRect{2, 0, 2, 2}));
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRowData(0)[0], 0x02);
    CRect outside{10, 10, 2, 2};
    P<CRGBAImageScan> empty = CRGBAImageScan::create(image, &outside);
    // With nothing left after the cut, the rectangle is all zero and does not keep the position
    // asked for.
    EXPECT_EQ(empty->getRect(), (CRect{0, 0, 0, 0}));
    EXPECT_FALSE(empty->nextRow());
}

TEST(CRGBAImageScanTest, ABottomUpImageIsWalkedFromRowZero) {
    uint8_t bytes[2 * 3 * 4] = {};
    // With a stride of -8 the buffer's last 8 bytes are row 0, so the walk starts at offset 16 and
    // goes down to offset 0.
    P<CRGBAImage> image = make<CRGBAImage>(bytes, CSize{2, 3}, dibFormat(), -8, false);
    P<CRGBAImageScan> scan = CRGBAImageScan::create(image, nullptr);
    ASSERT_TRUE(scan->nextRow());
    EXPECT_EQ(scan->getRowData(0), bytes + 16);
    scan->skipRows(5);
    EXPECT_EQ(scan->getRowData(0), bytes);
}

TEST(CRGBAImageScanTest, OnlyPlaneZeroExists) {
    P<CRGBAImageScan> scan = CRGBAImageScan::create(numberedImage(2, 2), nullptr);
    EXPECT_THROW(scan->getRowData(1), CInvalidArgError);
    EXPECT_THROW(scan->getRowSize(-1), CInvalidArgError);
}

TEST(CRGBAImageScanTest, KeepsItsImageAndAFormatOfItsOwnAlive) {
    P<CRGBAImage> image = numberedImage(2, 2);
    P<CRGBAImageScan> scan = CRGBAImageScan::create(image, nullptr);
    EXPECT_EQ(image->getReferenceCount(), 2);
    P<IPixelFormat> format = scan->getPixelFormat();
    image = nullptr;
    scan = nullptr;
    // After image and scan are gone this handle holds the only reference, so the scan gave out a
    // format that it does not share with the image.
    EXPECT_EQ(dynamic_cast<CRGBAPixelFormat*>(format.get())->getReferenceCount(), 1);
    EXPECT_TRUE(dibFormat()->equals(format));
}
