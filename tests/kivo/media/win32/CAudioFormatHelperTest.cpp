/*
 * Checks how a PortAudio device is probed for formats, how the best fit is picked from a list, and
 * how PortAudio errors become exception text. The probing tests add devices to a FakePortAudio,
 * decide through its accepts callback what is supported, and count the queries it received. The
 * best-fit tests need no device and work on lists built by hand. Formats are compared by their
 * text, so a failure shows rate, channels and bits at once.
 */
#include "kivo/media/win32/CAudioFormatHelper.h"

#include "kivo/media/win32/FakePortAudio.h"
#include "kivo/TestText.h"
#include "kivo/CArray.h"
#include "kivo/media/CMediaException.h"
#include "kivo/media/win32/CPortaudioException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::media;
using namespace kivo::media::win32;

namespace {

std::vector<std::wstring> describe(const P<IArray>& formats) {
    std::vector<std::wstring> texts;
    for (int32_t i = 0; i < formats->getCount(); ++i)
        texts.push_back(test::wideText(formats->get(i)->toString()));
    return texts;
}

// Each format arrives with the reference from its creation. The list holds its own after add, so
// this one is given up; releasing before add would destroy the format too early.
P<IArray> listOf(std::initializer_list<CAudioFormat*> formats) {
    P<IArray> list = createArray();
    for (CAudioFormat* format : formats) {
        list->add(format);
        format->release();
    }
    return list;
}

P<CAudioFormat> bestOf(const P<IArray>& list, int32_t rate, int32_t bytes, int32_t channels) {
    return CAudioFormatHelper::findBestFittingAudioFormat(list->createConstEnum(), rate, bytes, channels);
}

} // namespace

TEST(CAudioFormatHelperTest, ProbesChannelsThenWidthsThenRates) {
    test::FakePortAudio fake;
    PaDeviceIndex device = fake.addDevice("stereo", fake.addHostApi(paMME, 0, 0), 2, 0);
    P<IArray> formats = CAudioFormatHelper::getSupportedInputFormats(&fake.devices[0], device);
    // 2 channel counts times 4 widths times 13 rates make 104. The rate changes fastest, so index
    // 13 is the first rate of the second width, and index 52 is the first stereo format.
    ASSERT_EQ(104, formats->getCount());
    EXPECT_EQ(104, fake.formatQueries);
    const std::vector<std::wstring> texts = describe(formats);
    EXPECT_EQ(L"Sample Rate: 8000 Channel: 1 Bits: 8", texts[0]);
    EXPECT_EQ(L"Sample Rate: 9600 Channel: 1 Bits: 8", texts[1]);
    EXPECT_EQ(L"Sample Rate: 192000 Channel: 1 Bits: 8", texts[12]);
    EXPECT_EQ(L"Sample Rate: 8000 Channel: 1 Bits: 16", texts[13]);
    EXPECT_EQ(L"Sample Rate: 192000 Channel: 1 Bits: 32", texts[51]);
    EXPECT_EQ(L"Sample Rate: 8000 Channel: 2 Bits: 8", texts[52]);
    EXPECT_EQ(L"Sample Rate: 192000 Channel: 2 Bits: 32", texts[103]);
}

TEST(CAudioFormatHelperTest, ProbesEachDirectionWithItsOwnParametersAndKeepsOnlyAcceptedFormats) {
    test::FakePortAudio fake;
    fake.addDevice("both", fake.addHostApi(paMME, 0, 0), 1, 1);
    std::vector<std::string> asked;
    fake.accepts = [&](const PaStreamParameters* input, const PaStreamParameters* output, double rate) {
        const PaStreamParameters* p = input ? input : output;
        // Exactly one of the two pointers may be set; a query for both directions at once would be
        // recorded as "both" and fail the comparison below.
        asked.push_back(input && output ? "both" : input ? "in" : "out");
        EXPECT_EQ(0, p->device);
        EXPECT_EQ(0.0, p->suggestedLatency);
        EXPECT_EQ(nullptr, p->hostApiSpecificStreamInfo);
        return p->sampleFormat == paInt16 && rate == 44100.0;
    };
    EXPECT_EQ((std::vector<std::wstring>{L"Sample Rate: 44100 Channel: 1 Bits: 16"}),
              describe(CAudioFormatHelper::getSupportedInputFormats(&fake.devices[0], 0)));
    // 1 channel times 4 widths times 13 rates make 52 queries, all of them made although only one
    // format is accepted.
    EXPECT_EQ(std::vector<std::string>(52, "in"), asked);
    asked.clear();
    EXPECT_EQ(1, CAudioFormatHelper::getSupportedOutputFormats(&fake.devices[0], 0)->getCount());
    EXPECT_EQ(std::vector<std::string>(52, "out"), asked);
}

TEST(CAudioFormatHelperTest, DeviceWithoutChannelsHasNoFormatsAndNoBestFit) {
    test::FakePortAudio fake;
    fake.addDevice("output only", fake.addHostApi(paMME, 0, 0), 0, 2);
    P<IArray> formats = CAudioFormatHelper::getSupportedInputFormats(&fake.devices[0], 0);
    EXPECT_EQ(0, formats->getCount());
    // With no channel count to try, PortAudio is not asked at all. The best fit of the empty list
    // is null, so callers have to check for it.
    EXPECT_EQ(0, fake.formatQueries);
    EXPECT_FALSE(bestOf(formats, 44100, 2, 2));
}

// A later format replaces the current one only if its distances in rate, bytes and channels are
// all no greater. Formats that are each better in one respect do not replace each other, so the
// result depends on the order of the list.
TEST(CAudioFormatHelperTest, BestFitReplacesOnlyByAFormatNoWorseInEveryDistance) {
    struct Case {
        const char* name;
        P<IArray> list;
        int32_t wishedBytes;
        std::wstring expected;
    };
    // In the second row the first format is off by 3900 Hz, 0 bytes and 1 channel, the next by 0,
    // 2 and 0; the larger size distance keeps the first. In the last row a wish of 16 bytes is 14
    // away from 2 bytes but 12 away from 4, so 32 bits win.
    const Case cases[] = {
        {"exact match wins, a later worse rate does not",
         listOf({new CAudioFormat(8000, 8, 1), new CAudioFormat(44100, 16, 2), new CAudioFormat(48000, 16, 2)}), 2,
         L"Sample Rate: 44100 Channel: 2 Bits: 16"},
        {"better rate but worse size keeps the first",
         listOf({new CAudioFormat(48000, 16, 1), new CAudioFormat(44100, 32, 2)}), 2,
         L"Sample Rate: 48000 Channel: 1 Bits: 16"},
        {"equal distances: the later one",
         listOf({new CAudioFormat(44100, 16, 1), new CAudioFormat(44100, 16, 3)}), 2,
         L"Sample Rate: 44100 Channel: 3 Bits: 16"},
        {"bits given as bytes favour the widest",
         listOf({new CAudioFormat(44100, 16, 2), new CAudioFormat(44100, 32, 2)}), 16,
         L"Sample Rate: 44100 Channel: 2 Bits: 32"},
    };
    for (const Case& c : cases) {
        P<CAudioFormat> best = bestOf(c.list, 44100, c.wishedBytes, 2);
        ASSERT_TRUE(best) << c.name;
        EXPECT_EQ(c.expected, test::wideText(best->toString())) << c.name;
    }
}

TEST(CAudioFormatHelperTest, BestFitMeasuresWishesAtTheEndsOfTheRangeWithoutOverflow) {
    P<IArray> list =
        listOf({new CAudioFormat(48000, 16, 2), new CAudioFormat(8000, 8, 1), new CAudioFormat(44100, 16, 2)});
    // The distance from INT32_MIN to 8000 is 2147491648, which no longer fits into 32 bits. A
    // wrapped difference could make the farthest format look like the nearest.
    P<CAudioFormat> lowest = bestOf(list, INT32_MIN, INT32_MIN, INT32_MIN);
    ASSERT_TRUE(lowest);
    EXPECT_EQ(L"Sample Rate: 8000 Channel: 1 Bits: 8", test::wideText(lowest->toString()));
    P<CAudioFormat> highest = bestOf(list, INT32_MAX, INT32_MAX, INT32_MAX);
    ASSERT_TRUE(highest);
    EXPECT_EQ(L"Sample Rate: 48000 Channel: 2 Bits: 16", test::wideText(highest->toString()));
}

TEST(CAudioFormatHelperTest, RefusesWidthsPortAudioHasNoIntegerFormatFor) {
    EXPECT_EQ(paInt8, CAudioFormatHelper::sampleFormatOf(8));
    EXPECT_EQ(paInt16, CAudioFormatHelper::sampleFormatOf(16));
    EXPECT_EQ(paInt24, CAudioFormatHelper::sampleFormatOf(24));
    EXPECT_EQ(paInt32, CAudioFormatHelper::sampleFormatOf(32));
    // Written out because EXPECT_THROW would check only the type, not the message.
    try {
        CAudioFormatHelper::sampleFormatOf(12);
        FAIL() << "no exception";
    } catch (const CMediaException& e) {
        EXPECT_EQ(L"12 Bits are not supported", test::wideText(e.getMessage()));
    }
}

// For these codes the message ends after the number in brackets, with no host error section.
TEST(CPortaudioExceptionTest, CarriesPortAudiosTextAndCode) {
    CPortaudioException error(paInvalidDevice);
    EXPECT_EQ(L"Invalid device (-9996)", test::wideText(error.getMessage()));
    EXPECT_EQ(paInvalidDevice, error.getCode());
    EXPECT_EQ(L"Insufficient memory (-9992)", test::wideText(CPortaudioException(paInsufficientMemory).getMessage()));
}

TEST(CPortaudioExceptionTest, AddsTheHostErrorToAnUnanticipatedHostError) {
    test::FakePortAudio fake;
    // The two bytes C3 BC are the UTF-8 form of U+00FC, so this also checks the decoding. The
    // literal is split because the "b" and "e" that follow are hex digits and would be read as
    // part of the escape.
    fake.hostError = {paWASAPI, -2147024809, "Falsch \xC3\xBC" "bergeben"};
    CPortaudioException error(paUnanticipatedHostError);
    EXPECT_EQ(L"Unanticipated host error (-9999)\nHostErrorInfo:\nApiType: 13\nErrorCode: -2147024809\n"
              L"ErrorText: Falsch \u00FCbergeben",
              test::wideText(error.getMessage()));
    EXPECT_EQ(paUnanticipatedHostError, error.getCode());

    // A host error without a text keeps the ErrorText line and leaves it empty.
    fake.hostError = {paMME, 5, nullptr};
    CPortaudioException textless(paUnanticipatedHostError);
    EXPECT_EQ(L"Unanticipated host error (-9999)\nHostErrorInfo:\nApiType: 2\nErrorCode: 5\nErrorText: ",
              test::wideText(textless.getMessage()));
}
