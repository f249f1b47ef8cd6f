/*
 * Checks that a MAC address survives the trip from text or raw bytes into CMacAddress and back out
 * through toString. Accepted text is compared twice, once as bytes through bytesOf and once as
 * printed text, so an ordering mistake made in both directions would still show. Refused text must
 * raise a CException whose message quotes the input in full.
 */
#include "kivo/CMacAddress.h"

#include "kivo/CException.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

const uint8_t kSample[CMacAddress::kByteCount] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

std::vector<uint8_t> bytesOf(const CMacAddress& address) {
    return std::vector<uint8_t>(address.getBytes(), address.getBytes() + CMacAddress::kByteCount);
}

TEST(CMacAddressTest, ParsesEveryWrittenFormToTheSameBytes) {
    const std::vector<uint8_t> expected(kSample, kSample + CMacAddress::kByteCount);
    for (const char* text : {"00-1A-2B-3C-4D-5E", "00:1a:2b:3c:4d:5e", "001A2B3C4D5E", "00-1a-2B-3c-4D-5e"}) {
        SCOPED_TRACE(text);
        P<CMacAddress> address = CMacAddress::create(text);
        EXPECT_EQ(bytesOf(*address), expected);
        EXPECT_EQ(wideText(address->toString()), L"00-1A-2B-3C-4D-5E");
    }
}

TEST(CMacAddressTest, RefusesMalformedTextNamingItWhole) {
    const char* const malformed[] = {
        "00-1A-2B:3C-4D-5E",   // "-" separates, so one group is "2B:3C"
        "00.1A.2B.3C.4D.5E",   // neither "-" nor ":"
        "00-1A-2B-3C-4D-5",    // 16 characters
        "00-1A-2B-3C-4D-5E-",  // 18 characters
        "0G-1A-2B-3C-4D-5E",   // no hexadecimal digit
        "001A2B3C4D5G",
        "0-01A-2B-3C-4D-5E",   // groups of 1 and 3 characters
        "00--1A2B-3C-4D-5E",
        "00:1A:2B-3C:4D:5E",   // one "-" makes "-" the separator
        "",
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        try {
            CMacAddress::create(text);
            ADD_FAILURE() << "parsed";
        } catch (const CException& e) {
            // The samples are plain ASCII, so widening them char by char gives the expected text;
            // the empty entry must still produce a message, ending in two adjacent quotes.
            EXPECT_EQ(wideText(e.getMessage()), L"Could not parse mac address '" + std::wstring(text, text + strlen(text)) + L"'");
            EXPECT_TRUE(e.getType()->isNull());
        }
    }
}

TEST(CMacAddressTest, DefaultAndByteFormsPrintTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(wideText(CMacAddress().toString()), L"00-00-00-00-00-00");
    EXPECT_EQ(bytesOf(CMacAddress()), std::vector<uint8_t>(CMacAddress::kByteCount, 0));

    // Four of these bytes have a zero half, so a lost leading zero would show: 0x0A must print as
    // "0A", not "A". The last check reaches the same output from lower-case text without
    // separators.
    const uint8_t high[CMacAddress::kByteCount] = {0xFF, 0x0A, 0xA0, 0x01, 0x10, 0xC3};
    EXPECT_EQ(wideText(CMacAddress::create(high)->toString()), L"FF-0A-A0-01-10-C3");
    EXPECT_EQ(wideText(CMacAddress(String(L"ff0aa00110c3")).toString()), L"FF-0A-A0-01-10-C3");
}

} // namespace
