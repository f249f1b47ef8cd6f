/*
 * Checks the converter that presents the rows of an RGBA scan in another pixel format. A converter
 * is created over a source scan and a target format, is moved with nextRow, skipRows and reset,
 * and hands out the converted row through getRowData(0). Its output is held against two
 * references: referenceRow, an independent loop over pixels and channels, and
 * convertRowThroughTables, the converter's own table path, which the byte shuffle has to match.
 * Source rows come mostly from CGuardedRowScan, and from scans over real images where parts and
 * strides matter. Random data uses fixed seeds, so a failure can be repeated.
 */
#include "kivo/gui/CRGBAImageScanConverter.h"

#include "CGuardedRowScan.h"
#include "TestPixelFormats.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/TestText.h"
#include "kivo/gui/CRGBAImage.h"
#include "kivo/gui/CRGBAImageScan.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace kivo;
using namespace kivo::gui;
using kivo::test::CGuardedRowScan;

namespace {

using Bytes = std::vector<uint8_t>;

// Rounds up to whole bytes, so a 17-bit pixel takes (17 + 7) / 8 = 3 bytes. The row widths and
// offsets computed in these tests rest on this.
int bytesOf(const IRGBAPixelFormat& format) {
    return (format.getBitsPerPixel() + 7) / 8;
}

// The conversion written out pixel by pixel, channel by channel.
Bytes referenceRow(const Bytes& source, const IRGBAPixelFormat& from, const IRGBAPixelFormat& to, int width) {
    const int sourceBytes = bytesOf(from);
    const int targetBytes = bytesOf(to);
    Bytes target(size_t(width * targetBytes));
    for (int x = 0; x < width; ++x) {
        // The pixel is put together with its lowest byte first, whatever the byte order of the
        // machine, because channel shifts count from that byte.
        uint32_t p = 0;
        for (int i = 0; i < sourceBytes; ++i)
            p |= uint32_t(source[size_t(x * sourceBytes + i)]) << (8 * i);
        uint32_t value = 0;
        for (int c = 0; c < 4; ++c) {
            // A channel of no bits gets a maximum of 0. It serves as the mask below and must not
            // be divided by, which is why the scaling asks for sourceMax != 0.
            const uint32_t sourceMax = (1u << from.getChannelBits(c)) - 1;
            const uint32_t targetMax = (1u << to.getChannelBits(c)) - 1;
            const uint32_t v = (p >> from.getChannelShift(c)) & sourceMax;
            // Scaling rounds down: 16 in a 5-bit channel becomes 16 * 255 / 31 = 131 in 8 bits. A
            // missing source colour stays 0, while missing source alpha means opaque and takes the
            // target's maximum.
            uint32_t t = 0;
            if (c == 3 && from.getAlphaBits() == 0)
                t = targetMax;
            else if (sourceMax != 0)
                t = v * targetMax / sourceMax;
            // Channels are joined with OR, so where target channels overlap, as in a grey format,
            // their bits merge instead of the last one winning.
            value |= t << to.getChannelShift(c);
        }
        for (int i = 0; i < targetBytes; ++i)
            target[size_t(x * targetBytes + i)] = uint8_t(value >> (8 * i));
    }
    return target;
}

// The rows of a converter over a guarded scan of the given rows.
std::vector<Bytes> convertedRows(const std::vector<Bytes>& rows, IRGBAPixelFormat* from, IRGBAPixelFormat* to,
                                 int width) {
    P<CGuardedRowScan> source = make<CGuardedRowScan>(rows, from, width);
    // The converter drives the source: nextRow is called on the converter alone, and the guarded
    // scan moves along with it.
    P<CRGBAImageScanConverter> converter = CRGBAImageScanConverter::create(source, to);
    std::vector<Bytes> result;
    while (converter->nextRow()) {
        const uint8_t* row = converter->getRowData(0);
        // The row is copied out before the converter moves on, so the result does not depend on
        // how long the row pointer stays valid.
        result.emplace_back(row, row + converter->getRowSize(0));
    }
    return result;
}

// Treats the bytes as a single row and takes the width from their number, so 8 bytes of a 4-byte
// format are two pixels. The length should be a multiple of the pixel size, since a remainder is
// dropped from the width.
Bytes convertPixels(const Bytes& pixels, IRGBAPixelFormat* from, IRGBAPixelFormat* to) {
    int width = int(pixels.size()) / bytesOf(*from);
    return convertedRows({pixels}, from, to, width).at(0);
}

} // namespace

// Four source formats against the same four as targets give the sixteen combinations, the pairs of
// a format with itself included.
TEST(CRGBAImageScanConverterTest, EachOfTheSixteenRowLoopsAgreesWithAPlainPixelLoop) {
    const P<CRGBAPixelFormat> formats[] = {test::rgb332Format(), test::argb4444Format(), test::bgr24Format(),
                                           test::dibFormat()};
    std::mt19937 random(20240611);
    // An odd width leaves pixels over after blocks of 2, 4, 8 or 16, so the end of a row is tested
    // as well as its body.
    const int width = 37;
    for (const P<CRGBAPixelFormat>& from : formats) {
        for (const P<CRGBAPixelFormat>& to : formats) {
            std::vector<Bytes> rows(3, Bytes(size_t(width * bytesOf(*from))));
            for (Bytes& row : rows) {
                for (uint8_t& byte : row)
                    byte = uint8_t(random());
            }
            std::vector<Bytes> converted = convertedRows(rows, from, to, width);
            // Stops the test here on a wrong row count, since the loop below indexes converted by
            // the source's rows.
            ASSERT_EQ(converted.size(), rows.size());
            for (size_t y = 0; y < rows.size(); ++y)
                EXPECT_EQ(converted[y], referenceRow(rows[y], *from, *to, width))
                    << from->getBitsPerPixel() << " to " << to->getBitsPerPixel() << " bits, row " << y;
        }
    }
}

// Compares table addresses, not just contents: channels with the same source and target widths are
// expected to use the very same table. No row is read, so the zero bytes of the sources do not
// matter.
TEST(CRGBAImageScanConverterTest, EqualChannelWidthsShareOneTable) {
    P<CGuardedRowScan> dib = make<CGuardedRowScan>(std::vector<Bytes>{Bytes(8)}, test::dibFormat(), 2);
    P<CRGBAImageScanConverter> same = CRGBAImageScanConverter::create(dib, test::dibFormat());
    for (int channel = 1; channel < 4; ++channel)
        EXPECT_EQ(same->getTable(channel), same->getTable(0)) << channel;
    // Going from 8 bits to 8 bits must change nothing, since v * 255 / 255 = v.
    for (uint32_t v = 0; v < 256; ++v)
        ASSERT_EQ(same->getTable(0)[v], v);

    // Red and blue have 5 bits and green has 6, so channels 0 and 2 can share a table while
    // channel 1 needs one of its own.
    P<CGuardedRowScan> wide = make<CGuardedRowScan>(std::vector<Bytes>{Bytes(4)}, test::rgb565Format(), 2);
    P<CRGBAImageScanConverter> narrow = CRGBAImageScanConverter::create(wide, test::dibFormat());
    EXPECT_EQ(narrow->getTable(2), narrow->getTable(0));
    EXPECT_NE(narrow->getTable(1), narrow->getTable(0));
    // Without source alpha the alpha table is its own, all opaque.
    EXPECT_NE(narrow->getTable(3), narrow->getTable(0));
    // A channel of no bits can only read as 0, so entry 0 is the one that a pixel without alpha
    // looks up.
    EXPECT_EQ(narrow->getTable(3)[0], 255u);
}

TEST(CRGBAImageScanConverterTest, ConvertsTheFormatsTheDrawingCodeUses) {
    struct Case {
        const char* what;
        P<CRGBAPixelFormat> from, to;
        Bytes source, expected;
    };
    // Packs a pixel as two bytes, low byte first: rgb565(16, 0, 0) is 0x8000 and becomes {0x00,
    // 0x80}.
    auto rgb565 = [](uint32_t r, uint32_t g, uint32_t b) {
        uint32_t v = r << 11 | g << 5 | b;
        return Bytes{uint8_t(v), uint8_t(v >> 8)};
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // DIB pixels lie in memory as blue, green, red, alpha, so DIB to RGB turns {1, 2, 3} into {3,
    // 2, 1}. The opaque DIB has a fourth byte but no alpha: it is written as 0, and when read its
    // content is ignored and the target alpha becomes 255.
    const Case cases[] = {
        {"DIB to itself", test::dibFormat(), test::dibFormat(), {1, 2, 3, 4, 250, 0, 128, 7},
         {1, 2, 3, 4, 250, 0, 128, 7}},
        {"DIB to opaque DIB", test::dibFormat(), test::opaqueDibFormat(), {1, 2, 3, 4}, {1, 2, 3, 0}},
        {"opaque DIB to DIB", test::opaqueDibFormat(), test::dibFormat(), {1, 2, 3, 4}, {1, 2, 3, 255}},
        {"DIB to RGB", test::dibFormat(), test::rgb24Format(), {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 7, 6, 5}},
        {"565 to DIB", test::rgb565Format(), test::dibFormat(),
         join({rgb565(31, 63, 31), rgb565(16, 0, 0), rgb565(0, 0, 0)}),
         {255, 255, 255, 255, 0, 0, 131, 255, 0, 0, 0, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertPixels(c.source, c.from, c.to), c.expected) << c.what;
}

// Counts how often the source row is fetched, to show that conversion waits for getRowData and
// that the converted row is kept until the position changes. The first output byte is the third
// source byte, so rows 0, 1 and 2 show as 3, 7 and 11.
TEST(CRGBAImageScanConverterTest, FollowsItsSourceAndConvertsEachRowOnce) {
    std::vector<Bytes> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    P<CGuardedRowScan> source = make<CGuardedRowScan>(rows, test::dibFormat(), 1);
    P<CRGBAImageScanConverter> converter = CRGBAImageScanConverter::create(source, test::rgb24Format());
    EXPECT_EQ(converter->getRect(), (CRect{0, 0, 1, 3}));
    EXPECT_EQ(converter->getRowSize(0), 3);
    EXPECT_EQ(converter->getRowIndex(), -1);
    // Before the first nextRow there is no current row. The call must be harmless and must not
    // reach through to the source.
    converter->getRowData(0);
    EXPECT_EQ(source->rowDataCalls(), 0);

    ASSERT_TRUE(converter->nextRow());
    EXPECT_EQ(converter->getRowData(0)[0], 3);
    EXPECT_EQ(converter->getRowData(0)[0], 3);
    // Two calls on the same row, one fetch: the second is served from the row already converted.
    EXPECT_EQ(source->rowDataCalls(), 1);
    ASSERT_TRUE(converter->nextRow());
    EXPECT_EQ(converter->getRowData(0)[0], 7);
    EXPECT_EQ(source->rowDataCalls(), 2);
    // The converter stands on row 1 of 0 to 2, so only one of the five rows asked for can be
    // skipped, and the result is 1.
    EXPECT_EQ(converter->skipRows(5), 1);
    EXPECT_EQ(converter->getRowIndex(), 2);
    EXPECT_EQ(converter->getRowData(0)[0], 11);
    EXPECT_EQ(converter->skipRows(1), 0);
    // Running off the end leaves the position on the last row. Its data stays readable and needs
    // no further fetch, so the count remains 3.
    EXPECT_FALSE(converter->nextRow());
    EXPECT_EQ(converter->getRowData(0)[0], 11);
    EXPECT_EQ(source->rowDataCalls(), 3);
    // Reset has to drop the kept row too. Otherwise row 0 would show the 11 of the last row
    // instead of 3.
    converter->reset();
    ASSERT_TRUE(converter->nextRow());
    EXPECT_EQ(converter->getRowData(0)[0], 3);
}

TEST(CRGBAImageScanConverterTest, WorksOverAnImagePart) {
    P<CRGBAImage> image = make<CRGBAImage>(nullptr, CSize{3, 2}, test::dibFormat(), 0, false);
    // The colour has red in its lowest byte: red 1, green 2, blue 3, stored by the DIB format as
    // the bytes 3, 2, 1, 255.
    image->fill(0x00030201, 1.0);
    // One stride plus 4 bytes is the blue byte of pixel (1, 1), the first pixel of the part. In
    // RGB order it comes out third, and the unchanged neighbour follows as {1, 2, 3}.
    image->getFirstRow()[image->getStride() + 4] = 0x33;
    CRect part{1, 1, 2, 1};
    // The scan is passed as a temporary, so the converter needs a reference of its own to keep it
    // alive.
    P<CRGBAImageScanConverter> converter =
        CRGBAImageScanConverter::create(CRGBAImageScan::create(image, &part), test::rgb24Format());
    ASSERT_TRUE(converter->nextRow());
    const uint8_t* row = converter->getRowData(0);
    EXPECT_EQ(Bytes(row, row + 6), (Bytes{1, 2, 0x33, 1, 2, 3}));
}

TEST(CRGBAImageScanConverterTest, OnlyPlaneZeroExistsAndTheTargetFormatIsItsOwn) {
    P<CGuardedRowScan> source = make<CGuardedRowScan>(std::vector<Bytes>{Bytes(4)}, test::dibFormat(), 1);
    P<CRGBAPixelFormat> target = test::rgb24Format();
    P<CRGBAImageScanConverter> converter = CRGBAImageScanConverter::create(source, target);
    EXPECT_THROW(converter->getRowData(2), CInvalidArgError);
    EXPECT_THROW(converter->getRowSize(1), CInvalidArgError);
    // The format handed out equals the target but is another object. Once the converter is gone
    // the count of 1 shows that this handle is the last one, so nothing else keeps or shares it.
    P<IPixelFormat> format = converter->getPixelFormat();
    // Both pointers are brought to IBase first, because interface pointers of different types
    // cannot be compared for identity directly.
    EXPECT_NE(static_cast<IBase*>(format.get()), static_cast<IBase*>(target.get()));
    converter = nullptr;
    EXPECT_EQ(dynamic_cast<CRGBAPixelFormat*>(format.get())->getReferenceCount(), 1);
    EXPECT_TRUE(target->equals(format));
}

namespace {

// Tells whether the processor has SSSE3, on which the expectations about the byte shuffle depend.
// The init call prepares the data that the query reads and may be repeated.
bool processorShufflesBytes() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

// Formats whose channels are whole bytes, in every arrangement the byte
// shuffle has to get right, and a few whose channels are not.
std::vector<P<CRGBAPixelFormat>> namedFormats() {
    // The arguments of create are the bits per pixel, then a width and a shift for red, green,
    // blue and alpha in that order.
    return {
        test::dibFormat(),
        test::opaqueDibFormat(),
        CRGBAPixelFormat::create(32, 8, 0, 8, 8, 8, 16, 8, 24),  // RGBA
        CRGBAPixelFormat::create(32, 8, 8, 8, 16, 8, 24, 8, 0),  // alpha first
        CRGBAPixelFormat::create(32, 8, 24, 8, 16, 8, 8, 0, 0),  // lowest byte padding
        CRGBAPixelFormat::create(32, 8, 0, 8, 0, 8, 0, 8, 24),   // grey: three channels in one byte
        CRGBAPixelFormat::create(32, 8, 0, 8, 8, 8, 16, 8, 16),  // alpha shares the blue byte
        CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 16, 16), // wide alpha over red and the top byte
        test::rgb24Format(),
        test::bgr24Format(),
        CRGBAPixelFormat::create(24, 8, 0, 8, 8, 8, 16, 8, 24),  // alpha past the pixel
        CRGBAPixelFormat::create(24, 8, 8, 8, 16, 0, 0, 8, 0),   // no blue
        CRGBAPixelFormat::create(32, 8, 20, 8, 12, 8, 4, 4, 28), // channels off the byte borders
        CRGBAPixelFormat::create(32, 10, 20, 10, 10, 10, 0, 2, 30),
        test::rgb565Format(),
        test::argb4444Format(),
        test::rgb332Format(),
    };
}

// A format of 1 to 4 bytes a pixel; about half of its channels are whole
// bytes, some of them past the pixel's bytes.
P<CRGBAPixelFormat> randomFormat(std::mt19937& random) {
    const int bytes = 1 + int(random() % 4);
    int bits[4];
    int shifts[4];
    for (int c = 0; c < 4; ++c) {
        if (random() % 2) {
            // Four times in five the channel is a full byte, otherwise it is absent. The shift
            // goes up to 24 whatever the pixel size, so the channel can lie past the pixel.
            bits[c] = random() % 5 ? 8 : 0;
            shifts[c] = 8 * int(random() % 4);
        } else {
            bits[c] = int(random() % 11);
            // Keeps the channel within 32 bits: a width of 10 allows shifts from 0 to 22. A width
            // of 0 is counted as 1, so the shift stays at 31 or below, as shifting a 32-bit value
            // by 32 is undefined.
            shifts[c] = int(random() % uint32_t(33 - (bits[c] > 0 ? bits[c] : 1)));
        }
    }
    // Taking off up to 7 bits leaves the byte count as drawn: 3 bytes give 17 to 24 bits, which
    // round up to 3 again.
    return CRGBAPixelFormat::create(8 * bytes - int(random() % 8), bits[0], shifts[0], bits[1], shifts[1], bits[2],
                                    shifts[2], bits[3], shifts[3]);
}

Bytes randomBytes(std::mt19937& random, size_t size) {
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

std::wstring describe(const IRGBAPixelFormat* from, const IRGBAPixelFormat* to) {
    return test::wideText(from->toString()) + L" to " + test::wideText(to->toString());
}

// Converts rows of many widths through a guarded scan and compares each
// converted row with the same source row through the tables; shuffled tells
// whether the converter shuffled bytes.
void expectRowsAgreeWithTables(IRGBAPixelFormat* from, IRGBAPixelFormat* to, std::mt19937& random,
                               bool& shuffled) {
    // Widths 1 to 11 cover rows shorter than a block and many leftover lengths, and the larger
    // ones cover long runs that end in a remainder.
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 37, 1001}) {
        std::vector<Bytes> rows;
        for (int y = 0; y < 2; ++y)
            rows.push_back(randomBytes(random, size_t(width * bytesOf(*from))));
        P<CGuardedRowScan> source = make<CGuardedRowScan>(rows, from, width);
        P<CRGBAImageScanConverter> converter = CRGBAImageScanConverter::create(source, to);
        // Written anew for each width, so the caller sees the answer for the last one.
        shuffled = converter->usesByteShuffle();
        Bytes expected(size_t(converter->getRowSize(0)));
        while (converter->nextRow()) {
            const uint8_t* row = converter->getRowData(0);
            // The converter has moved the source to the same row, so the source's current data is
            // the input of the row just converted. This holds only while both are read before the
            // next nextRow.
            converter->convertRowThroughTables(source->getRowData(0), expected.data());
            // ASSERT_EQ returns without a value, so this function has to be void and hands
            // shuffled back by reference. A failure ends this pair of formats only, and the caller
            // goes on with the next.
            ASSERT_EQ(Bytes(row, row + expected.size()), expected) << describe(from, to) << L", width " << width;
        }
    }
}

} // namespace

TEST(CRGBAImageScanConverterTest, EveryRowLoopGivesTheBytesOfTheTables) {
    std::mt19937 random(5701);
    const std::vector<P<CRGBAPixelFormat>> named = namedFormats();
    // Each pair of 3- and 4-byte pixel sizes has a shuffle loop of its own.
    std::set<std::pair<int, int>> shuffledSizes;
    // Notes the pixel sizes of pairs that were shuffled, so that the end of the test can tell
    // whether the shuffle loops were reached at all.
    auto check = [&](IRGBAPixelFormat* from, IRGBAPixelFormat* to) {
        bool shuffled = false;
        expectRowsAgreeWithTables(from, to, random, shuffled);
        if (shuffled)
            shuffledSizes.insert({bytesOf(*from), bytesOf(*to)});
    };
    // The 17 named formats give 289 ordered pairs, and the random ones below add 300 more.
    for (const P<CRGBAPixelFormat>& from : named) {
        for (const P<CRGBAPixelFormat>& to : named)
            check(from, to);
    }
    for (int pair = 0; pair < 300; ++pair)
        check(randomFormat(random), randomFormat(random));
    // Without SSSE3 no shuffle is expected, and only the comparison of bytes above counts.
    if (processorShufflesBytes())
        EXPECT_EQ(shuffledSizes, (std::set<std::pair<int, int>>{{3, 3}, {3, 4}, {4, 3}, {4, 4}}));
}

TEST(CRGBAImageScanConverterTest, ShufflesOnlyWhereEachTargetByteIsOneSourceByteOrAConstant) {
    struct Case {
        const char* what;
        P<CRGBAPixelFormat> from, to;
        bool shuffles;
    };
    // One source byte may go to several target bytes, so grey to DIB can be shuffled. DIB to grey
    // cannot, because three source bytes would have to merge into one. Channels that are scaled or
    // lie across byte borders need more than moving bytes.
    const Case cases[] = {
        {"DIB to RGB", test::dibFormat(), test::rgb24Format(), true},
        {"DIB to itself", test::dibFormat(), test::dibFormat(), true},
        {"opaque DIB to DIB", test::opaqueDibFormat(), test::dibFormat(), true},
        {"RGB to DIB", test::rgb24Format(), test::dibFormat(), true},
        {"grey to DIB", CRGBAPixelFormat::create(32, 8, 0, 8, 0, 8, 0, 8, 24), test::dibFormat(), true},
        {"DIB to grey", test::dibFormat(), CRGBAPixelFormat::create(32, 8, 0, 8, 0, 8, 0, 8, 24), false},
        {"DIB to channels off the byte borders", test::dibFormat(),
         CRGBAPixelFormat::create(32, 8, 20, 8, 12, 8, 4, 4, 28), false},
        {"565 to DIB", test::rgb565Format(), test::dibFormat(), false},
        {"DIB to 16 bits", test::dibFormat(), test::argb4444Format(), false},
    };
    const bool processor = processorShufflesBytes();
    for (const Case& c : cases) {
        P<CGuardedRowScan> source = make<CGuardedRowScan>(std::vector<Bytes>{Bytes(4 * 8)}, c.from, 8);
        // The choice is asked for straight after create, before any row is read. On a processor
        // without SSSE3 each case is expected to answer false.
        EXPECT_EQ(CRGBAImageScanConverter::create(source, c.to)->usesByteShuffle(), c.shuffles && processor)
            << c.what;
    }
}

// Runs the converter over real image scans whose rows start at odd addresses and end in padding,
// which rows held one by one do not show.
TEST(CRGBAImageScanConverterTest, ShuffledRowsOfImagePartsWithPaddedStridesMatchTheTables) {
    std::mt19937 random(5702);
    const P<CRGBAPixelFormat> formats[] = {test::dibFormat(), test::opaqueDibFormat(), test::rgb24Format(),
                                           test::bgr24Format()};
    for (int round = 0; round < 40; ++round) {
        const P<CRGBAPixelFormat>& from = formats[random() % 4];
        const P<CRGBAPixelFormat>& to = formats[random() % 4];
        const int width = 1 + int(random() % 70);
        const int left = int(random() % 5);
        const int height = 3;
        // The stride is the packed row plus 0 to 8 bytes. With left 2, width 5 and 3-byte pixels
        // it lies between 21 and 29, so rows often start unaligned.
        const int stride = (left + width) * bytesOf(*from) + int(random() % 9);
        Bytes buffer = randomBytes(random, size_t(stride * height));
        // The image only borrows the buffer, as the last argument is false. The buffer is declared
        // first and so outlives the image and the scan.
        P<CRGBAImage> image = make<CRGBAImage>(buffer.data(), CSize{left + width, height}, from, stride, false);
        const CRect part{left, 0, width, height};
        P<CRGBAImageScanConverter> converter =
            CRGBAImageScanConverter::create(CRGBAImageScan::create(image, &part), to);
        Bytes expected(size_t(converter->getRowSize(0)));
        for (int y = 0; converter->nextRow(); ++y) {
            const uint8_t* row = converter->getRowData(0);
            // The source address is worked out from the buffer itself instead of being asked of
            // the scan, so a scan that starts at the wrong column or row shows up as well.
            converter->convertRowThroughTables(&buffer[size_t(y * stride + left * bytesOf(*from))],
                                               expected.data());
            ASSERT_EQ(Bytes(row, row + expected.size()), expected)
                << describe(from, to) << L", width " << width << L", left " << left << L", stride " << stride;
        }
    }
}
