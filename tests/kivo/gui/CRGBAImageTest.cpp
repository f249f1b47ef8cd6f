/*
 * Checks the RGBA image: how stride and buffer follow from size and format, how fill, opacity and
 * flips change pixels or only the view of them, and who owns the buffer. Pixels are read back
 * through getFirstRow plus y times the stride, so the helpers work for negative strides too. The
 * opaque flag is kept apart from the pixels, set by fill and setOpacity and worked out anew by
 * updateOpaque. Buffer tests listen to the global allocation tracker, so each adds its listener
 * before making images and removes it afterwards. The last tests cover references and the scans an
 * image creates.
 */
#include "kivo/gui/CRGBAImage.h"

#include "TestPixelFormats.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/COutOfmemoryException.h"
#include "kivo/IAllocationTracker.h"
#include "kivo/gui/CImageConversionError.h"
#include "kivo/gui/CRGBAImageScan.h"
#include "kivo/gui/CRGBAImageScanConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::gui;
using kivo::test::dibFormat;
using kivo::test::opaqueDibFormat;

namespace {

// Has no RGBA description, which makes it a format that the image cannot convert to.
class COtherPixelFormat : public CObject, public virtual IPixelFormat {};

// Writes each notice down as text in the order it came, so one comparison checks amounts, order
// and the absence of other notices.
class CRecordingTrackerListener : public CObject, public virtual IAllocationTrackerListener {
public:
    void onAllocation(int32_t bytes) override { notices.push_back("alloc " + std::to_string(bytes)); }
    void onRelease(int32_t bytes) override { notices.push_back("release " + std::to_string(bytes)); }
    std::vector<std::string> notices;
};

// Without a buffer the image has to get its own, and a stride of 0 asks for packed rows.
P<CRGBAImage> imageOf(int width, int height, IRGBAPixelFormat* format, int stride = 0) {
    return make<CRGBAImage>(nullptr, CSize{width, height}, format, stride, false);
}

// Copies one pixel's bytes in memory order, rounding the pixel size up to whole bytes. There is no
// range check, so x and y must lie within the image.
std::vector<uint8_t> pixelBytes(const IRGBAImage& image, int x, int y) {
    int bytes = (image.getRGBAPixelFormat()->getBitsPerPixel() + 7) / 8;
    const uint8_t* p = image.getFirstRow() + y * image.getStride() + x * bytes;
    return std::vector<uint8_t>(p, p + bytes);
}

// A 4 x 1 row of distinct 32-bit pixels A B C D, one byte each to tell them apart.
void writeRow(IRGBAImage& image, int y, const std::vector<uint8_t>& marks) {
    uint8_t* row = image.getFirstRow() + y * image.getStride();
    int bytes = (image.getRGBAPixelFormat()->getBitsPerPixel() + 7) / 8;
    // Fills the whole pixel with its mark, so rowMarks can tell pixels apart by their first byte
    // at any pixel size.
    for (size_t x = 0; x < marks.size(); ++x)
        std::memset(row + x * bytes, marks[x], bytes);
}

std::vector<uint8_t> rowMarks(const IRGBAImage& image, int y) {
    std::vector<uint8_t> marks;
    for (int x = 0; x < image.getSize().width; ++x)
        marks.push_back(pixelBytes(image, x, y)[0]);
    return marks;
}

} // namespace

TEST(CRGBAImageTest, StrideAndBufferSizeFollowSizeAndFormat) {
    struct Case {
        int width, height, bitsPerPixel, stride;
        int expectedStride, expectedSize;
        bool hasBuffer;
    };
    // Packed rows are not padded to 4 bytes: five 24-bit pixels make a stride of 15. A negative
    // stride counts by its magnitude, 20 * 2 = 40 bytes. An image without pixels has no buffer,
    // yet its stride is still worked out, 16 for width 4 and height 0.
    const Case cases[] = {
        {4, 3, 32, 0, 16, 48, true},
        {5, 2, 24, 0, 15, 30, true},
        {5, 2, 24, 20, 20, 40, true},
        {5, 2, 24, -20, -20, 40, true},
        {3, 3, 16, 0, 6, 18, true},
        {0, 3, 32, 0, 0, 0, false},
        {4, 0, 32, 0, 16, 0, false},
    };
    for (const Case& c : cases) {
        P<CRGBAPixelFormat> format = CRGBAPixelFormat::create(c.bitsPerPixel, 8, 0, 8, 8, 0, 0, 0, 0);
        P<CRGBAImage> image = imageOf(c.width, c.height, format, c.stride);
        EXPECT_EQ(image->getStride(), c.expectedStride) << c.width << "x" << c.height;
        EXPECT_EQ(image->getBufferSize(), c.expectedSize) << c.width << "x" << c.height;
        EXPECT_EQ(image->getBuffer() != nullptr, c.hasBuffer) << c.width << "x" << c.height;
        EXPECT_EQ(image->getSize(), (CSize{c.width, c.height}));
        // A new image does not claim to be opaque, not even here where the format has no alpha
        // channel.
        EXPECT_FALSE(image->isOpaque());
    }
}

TEST(CRGBAImageTest, AGivenBufferIsUnusedWhenTheImageHasNoPixels) {
    uint8_t bytes[16] = {};
    P<CRGBAImage> image = make<CRGBAImage>(bytes, CSize{0, 4}, dibFormat(), 0, false);
    EXPECT_EQ(image->getBuffer(), nullptr);
    EXPECT_EQ(image->getBufferSize(), 0);
}

TEST(CRGBAImageTest, RefusesSizesAndStridesThatWouldReachPastTheBuffer) {
    EXPECT_THROW(imageOf(-1, 2, dibFormat()), CInvalidArgError);
    EXPECT_THROW(imageOf(2, -1, dibFormat()), CInvalidArgError);
    // Four pixels of 4 bytes need 16 bytes a row, so 12 is too short, whichever way the rows run.
    EXPECT_THROW(imageOf(4, 2, dibFormat(), 12), CInvalidArgError);
    EXPECT_THROW(imageOf(4, 2, dibFormat(), -12), CInvalidArgError);
}

TEST(CRGBAImageTest, FillWritesTheColourInTheFormatsLayout) {
    P<CRGBAImage> image = imageOf(3, 2, dibFormat());
    // The colour has red in its lowest byte: red 0x40, green 0x80, blue 0xFF. The DIB layout puts
    // blue first, and opacity 1.0 becomes alpha 255.
    image->fill(0x00FF8040, 1.0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixelBytes(*image, x, y), (std::vector<uint8_t>{0xFF, 0x80, 0x40, 0xFF}));
    }
    EXPECT_TRUE(image->isOpaque());

    image->fill(0x00FF8040, 0.5);
    // Alpha is rounded down: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(pixelBytes(*image, 2, 1), (std::vector<uint8_t>{0xFF, 0x80, 0x40, 127}));
    EXPECT_FALSE(image->isOpaque());

    P<CRGBAImage> narrow = imageOf(2, 1, test::rgb565Format());
    narrow->fill(0x00FF8040, 1.0);
    // Red 0x40 >> 3 = 8 at 11, green 0x80 >> 2 = 32 at 5, blue 0xFF >> 3 = 31 at 0.
    EXPECT_EQ(pixelBytes(*narrow, 1, 0), (std::vector<uint8_t>{0x1F, 0x44}));
    EXPECT_TRUE(narrow->isOpaque());
}

TEST(CRGBAImageTest, FillAndOpacityKeepAlphaWithinItsChannel) {
    P<CRGBAImage> image = imageOf(1, 1, dibFormat());
    // Opacity outside 0 to 1 is limited to that range. Unlimited, 2.0 would give 510, which does
    // not fit the 8 bits of the channel.
    image->fill(0x00000000, 2.0);
    EXPECT_EQ(pixelBytes(*image, 0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
    // Every alpha is full, so the image says so.
    EXPECT_TRUE(image->isOpaque());
    image->setOpacity(-1.0);
    EXPECT_EQ(pixelBytes(*image, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_FALSE(image->isOpaque());
    image->setOpacity(3.0);
    EXPECT_TRUE(image->isOpaque());
}

TEST(CRGBAImageTest, SetOpacityReplacesAlphaAndKeepsColour) {
    P<CRGBAImage> image = imageOf(2, 2, dibFormat());
    image->fill(0x00302010, 1.0);
    image->setOpacity(0.0);
    EXPECT_EQ(pixelBytes(*image, 1, 1), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0}));
    EXPECT_FALSE(image->isOpaque());
    image->setOpacity(1.0);
    EXPECT_EQ(pixelBytes(*image, 0, 1), (std::vector<uint8_t>{0x30, 0x20, 0x10, 255}));
    EXPECT_TRUE(image->isOpaque());

    // Without an alpha channel setOpacity leaves the pixels as they are, but the flag still
    // follows the opacity asked for: 0.25 makes the image count as not opaque.
    P<CRGBAImage> opaque = imageOf(1, 1, opaqueDibFormat());
    opaque->fill(0x00302010, 1.0);
    std::vector<uint8_t> before = pixelBytes(*opaque, 0, 0);
    opaque->setOpacity(0.25);
    EXPECT_EQ(pixelBytes(*opaque, 0, 0), before);
    EXPECT_FALSE(opaque->isOpaque());
}

TEST(CRGBAImageTest, UpdateOpaqueLooksForAPixelBelowFullAlpha) {
    P<CRGBAImage> image = imageOf(3, 2, dibFormat());
    image->fill(0, 1.0);
    // Sets the flag against what the pixels say, so that only a real look at them can turn it back
    // to true.
    image->setOpaque(false);
    image->updateOpaque();
    EXPECT_TRUE(image->isOpaque());
    // Offset 12 + 8 + 3 = 23 is the alpha of the very last pixel, so the search has to reach the
    // end of the last row. One step below 255 is enough.
    image->getFirstRow()[image->getStride() + 2 * 4 + 3] = 254;
    image->updateOpaque();
    EXPECT_FALSE(image->isOpaque());

    P<CRGBAImage> noAlpha = imageOf(2, 2, opaqueDibFormat());
    // Filling with opacity 0 cannot leave a trace in a format without alpha, so updateOpaque finds
    // the image opaque.
    noAlpha->fill(0, 0.0);
    noAlpha->updateOpaque();
    EXPECT_TRUE(noAlpha->isOpaque());
}

TEST(CRGBAImageTest, FlipHorizontallyMirrorsEveryRowForEachPixelSize) {
    struct Case {
        int bitsPerPixel;
        std::vector<uint8_t> row, mirrored;
    };
    // Odd widths have a middle pixel that must stay where it is, and even widths have none.
    const Case cases[] = {
        {32, {1, 2, 3, 4}, {4, 3, 2, 1}}, {32, {1, 2, 3}, {3, 2, 1}}, {24, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {16, {1, 2, 3}, {3, 2, 1}},       {8, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        P<CRGBAPixelFormat> format = CRGBAPixelFormat::create(c.bitsPerPixel, 8, 0, 0, 0, 0, 0, 0, 0);
        P<CRGBAImage> image = imageOf(int(c.row.size()), 2, format);
        writeRow(*image, 0, c.row);
        // The second row starts out as the mirror of the first, so after the flip the two have
        // traded contents. A row left alone or flipped twice would show.
        writeRow(*image, 1, c.mirrored);
        image->flipHorizontally();
        EXPECT_EQ(rowMarks(*image, 0), c.mirrored) << c.bitsPerPixel;
        EXPECT_EQ(rowMarks(*image, 1), c.row) << c.bitsPerPixel;
    }
}

TEST(CRGBAImageTest, NegativeStrideReadsTheRowsThatFlipVerticallyShows) {
    uint8_t bytes[3 * 8];
    for (int i = 0; i < 24; ++i)
        bytes[i] = uint8_t(i);
    // Both images borrow the same bytes, so moving the bytes to flip one of them would also change
    // what the other reads.
    P<CRGBAImage> bottomUp = make<CRGBAImage>(bytes, CSize{2, 3}, dibFormat(), -8, false);
    P<CRGBAImage> flipped = make<CRGBAImage>(bytes, CSize{2, 3}, dibFormat(), 8, false);
    // The flip changes only the view: the first row becomes the last one in memory and the stride
    // changes sign. A second flip restores both.
    flipped->flipVertically();
    EXPECT_EQ(bottomUp->getFirstRow(), bytes + 16);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(pixelBytes(*bottomUp, 1, y), pixelBytes(*flipped, 1, y));
        // Row 0 of the bottom-up image starts at byte (2 - 0) * 8 = 16, and the bytes hold their
        // own offsets.
        EXPECT_EQ(pixelBytes(*bottomUp, 0, y)[0], uint8_t((2 - y) * 8));
    }
    EXPECT_EQ(flipped->getStride(), -8);
    flipped->flipVertically();
    EXPECT_EQ(flipped->getFirstRow(), bytes);
    EXPECT_EQ(flipped->getStride(), 8);
}

TEST(CRGBAImageTest, OwnedBuffersAreToldToTheTrackerBorrowedOnesAreNot) {
    P<CRecordingTrackerListener> listener = make<CRecordingTrackerListener>();
    getGlobalInstance<IAllocationTracker>()->addListener(listener);
    uint8_t borrowed[32];
    // The images here are temporaries destroyed at the end of their statements, so a release
    // directly follows its allocation. Each has 2 * 4 pixels of 4 bytes, 32 in all.
    make<CRGBAImage>(borrowed, CSize{2, 4}, dibFormat(), 0, false);
    imageOf(2, 4, dibFormat());
    // The last argument hands the buffer over. The image then frees it, and reports both its
    // taking and its release as for a buffer of its own making.
    make<CRGBAImage>(new uint8_t[32], CSize{2, 4}, dibFormat(), 0, true);
    getGlobalInstance<IAllocationTracker>()->removeListener(listener);
    EXPECT_EQ(listener->notices,
              (std::vector<std::string>{"alloc 32", "release 32", "alloc 32", "release 32"}));
}

// 64 leaked buffers of 64 MB would exhaust a 32-bit process long before the
// loop ends.
TEST(CRGBAImageTest, ABufferHandedOverIsFreedWhenTheImageRefusesOrNeedsNone) {
    constexpr size_t kBytes = size_t(64) << 20;
    for (int i = 0; i < 64; ++i) {
        // The stride of 12 is refused, but the buffer already belongs to the image, so the failing
        // constructor has to free it. The caller has no pointer left to do so.
        EXPECT_THROW(make<CRGBAImage>(new uint8_t[kBytes], CSize{4, 2}, dibFormat(), 12, true),
                     CInvalidArgError);
        // An image of width 0 keeps no buffer, so the one handed over must be freed although it is
        // not used.
        make<CRGBAImage>(new uint8_t[kBytes], CSize{0, 3}, dibFormat(), 0, true);
    }
}

// A size that fits the 32-bit count is announced before the memory is asked for and taken back
// when that fails. Sizes that do not fit are refused before the tracker hears of them.
TEST(CRGBAImageTest, ABufferThatCannotBeHadRaisesAndLeavesTheTrackerEven) {
    P<CRecordingTrackerListener> listener = make<CRecordingTrackerListener>();
    getGlobalInstance<IAllocationTracker>()->addListener(listener);
    // Just below 2 GiB: more than a 32-bit process can have in one piece.
    EXPECT_THROW(imageOf(16384, 32767, dibFormat()), COutOfmemoryException);
    // Beyond what the 32-bit size can count.
    EXPECT_THROW(imageOf(65536, 65536, dibFormat()), COutOfmemoryException);
    // One row would take 0x40000000 * 4 = 2^32 bytes, which wraps to 0 in 32 bits, so the stride
    // itself must be worked out in a wider type or checked.
    EXPECT_THROW(imageOf(0x40000000, 1, dibFormat()), COutOfmemoryException);
    getGlobalInstance<IAllocationTracker>()->removeListener(listener);
    // Only the first image gets as far as the tracker: 16384 * 4 * 32767 = 2147418112 bytes, just
    // within a signed 32-bit number.
    EXPECT_EQ(listener->notices, (std::vector<std::string>{"alloc 2147418112", "release 2147418112"}));
}

TEST(CRGBAImageTest, BufferOwnerAndUserObjectAreKeptWithAReference) {
    P<CRGBAImage> image = imageOf(1, 1, dibFormat());
    P<CRGBAPixelFormat> owner = dibFormat();
    P<CRGBAPixelFormat> user = dibFormat();
    image->setBufferOwner(owner);
    image->setUserObject(user);
    // One reference is the local handle and the other is the image's.
    EXPECT_EQ(owner->getReferenceCount(), 2);
    EXPECT_EQ(image->getBufferOwner().get(), static_cast<IBase*>(owner.get()));
    EXPECT_EQ(image->getUserObject().get(), static_cast<IBase*>(user.get()));
    // Setting null gives up the reference to the former object, which leaves only the local one.
    image->setUserObject(nullptr);
    EXPECT_EQ(user->getReferenceCount(), 1);
    EXPECT_EQ(image->getUserObject().get(), nullptr);
    // Destroying the image must release the buffer owner as well, so that whoever holds the memory
    // can let it go.
    image = nullptr;
    EXPECT_EQ(owner->getReferenceCount(), 1);
}

TEST(CRGBAImageTest, AFormatHandedOutOutlivesItsImage) {
    P<CRGBAImage> image = imageOf(2, 2, dibFormat());
    P<IRGBAPixelFormat> format = image->getRGBAPixelFormat();
    P<IPixelFormat> plain = image->getPixelFormat();
    // Both getters give the same object, seen through two interfaces.
    EXPECT_EQ(static_cast<IBase*>(format.get()), static_cast<IBase*>(plain.get()));
    image = nullptr;
    // The two references left are the local handles format and plain. The image's own went with
    // it.
    EXPECT_EQ(dynamic_cast<CRGBAPixelFormat*>(format.get())->getReferenceCount(), 2);
    EXPECT_TRUE(dibFormat()->equals(format));
}

TEST(CRGBAImageTest, ScansInTheImagesFormatArePlainOthersConvertOrFail) {
    P<CRGBAImage> image = imageOf(4, 3, dibFormat());
    // The format passed is a different object from the image's, so equal content is enough to get
    // a plain scan without conversion.
    P<IImageScan> plain = image->tryCreateScan(dibFormat(), nullptr, false, nullptr);
    EXPECT_NE(dynamic_cast<CRGBAImageScan*>(plain.get()), nullptr);
    EXPECT_EQ(plain->getRect(), (CRect{0, 0, 4, 3}));

    CRect part{1, 1, 2, 2};
    // The converter is put over a scan of the part, so it reports the part's rectangle and not
    // that of the whole image.
    P<IImageScan> converted = image->createScan(test::rgb24Format(), &part, false, nullptr);
    EXPECT_NE(dynamic_cast<CRGBAImageScanConverter*>(converted.get()), nullptr);
    EXPECT_EQ(converted->getRect(), part);
    EXPECT_TRUE(test::rgb24Format()->equals(converted->getPixelFormat()));

    // The same impossible request ends in two ways: tryCreateScan returns null, and createScan
    // throws.
    P<COtherPixelFormat> other = make<COtherPixelFormat>();
    EXPECT_EQ(image->tryCreateScan(other, nullptr, false, nullptr).get(), nullptr);
    EXPECT_THROW(image->createScan(other, nullptr, false, nullptr), CImageConversionError);
}
