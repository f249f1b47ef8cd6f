// The code page is whatever the machine reports: the expectations come from
// the same Windows and C runtime conversions, asked directly.
#include "kivo/CCPCharEncoding.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/String.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <clocale>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kivo;

namespace {

const ICharEncoding& codePage() { return *getGlobalInstance<CCPCharEncoding>(); }

// The expected unit for one byte, or 0 when Windows cannot convert it; the decoder must then yield
// 0 too and still consume the byte.
uint32_t ansiUnit(unsigned char byte) {
    wchar_t unit = 0;
    char in = static_cast<char>(byte);
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &in, 1, &unit, 1) < 1)
        return 0;
    return unit;
}

// Switches the C runtime's character locale for one test.
class ScopedCtypeLocale {
public:
    // The first call only queries. Its result is copied because a later setlocale may overwrite
    // that storage, and a name the runtime lacks leaves the locale unchanged and active() false.
    explicit ScopedCtypeLocale(const char* name) {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        m_saved = current ? current : "C";
        m_active = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    // Runs on a skip or a failed assertion as well, so later tests get their locale back.
    ~ScopedCtypeLocale() { std::setlocale(LC_CTYPE, m_saved.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active;
};

} // namespace

TEST(CodePageTest, DecodesEveryByteWithTheAnsiCodePage) {
    SCOPED_TRACE(::testing::Message() << "ANSI code page " << GetACP());
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char data = static_cast<unsigned char>(byte);
        uint32_t codePoint = 0xFFFFFFFF;
        EXPECT_EQ(1, codePage().decodeChar(codePoint, &data, 1, 0));
        EXPECT_EQ(ansiUnit(data), codePoint) << byte;
    }
}

TEST(CodePageTest, StringFromCharTextReadsTheCodePage) {
    const char text[] = "a\xE9\x80";
    String s(text);
    ASSERT_EQ(3, s->getLength());
    EXPECT_EQ(ansiUnit(0xE9), s->charAt(1));
    EXPECT_EQ(ansiUnit(0x80), s->charAt(2));
    // The same bytes as an IString argument are Latin-1.
    EXPECT_EQ(ansiUnit(0xE9) == 0xE9 && ansiUnit(0x80) == 0x80, s->equals(text));
}

TEST(CodePageTest, EncodesThroughTheCRuntime) {
    SCOPED_TRACE(::testing::Message() << "MB_CUR_MAX " << MB_CUR_MAX);
    // Encoding follows the C runtime's current locale, not the ANSI code page that decoding uses.
    EXPECT_EQ(static_cast<int32_t>(MB_CUR_MAX), codePage().getMaxBytesPerChar());
    const uint32_t codePoints[] = {0x41, 0xE9, 0x20AC, 0x3042, 0xFFFF};
    for (uint32_t codePoint : codePoints) {
        char expected[MB_LEN_MAX];
        int size = std::wctomb(expected, static_cast<wchar_t>(codePoint));
        unsigned char buffer[MB_LEN_MAX + 1] = {0};
        // Writing starts at offset 1, so a two-byte character ends at 3, while an unchanged 1
        // means that nothing could be encoded. The extra buffer byte makes room for that offset.
        int32_t end = codePage().encodeChar(codePoint, buffer, sizeof(buffer), 1);
        if (size < 0) {
            EXPECT_EQ(0, codePage().getEncodedSize(codePoint)) << codePoint;
            EXPECT_EQ(1, end);
        } else {
            EXPECT_EQ(size, codePage().getEncodedSize(codePoint)) << codePoint;
            EXPECT_EQ(1 + size, end);
            EXPECT_EQ(0, std::memcmp(buffer + 1, expected, size));
        }
    }
    unsigned char buffer[4];
    // Above 0xFFFF a code point does not fit one Windows wchar_t: its size is 0 and the offset
    // stays at 2.
    EXPECT_EQ(0, codePage().getEncodedSize(0x10000));
    EXPECT_EQ(2, codePage().encodeChar(0x10000, buffer, 4, 2));
}

TEST(CodePageTest, TwoByteCharacterDoesNotFitInOneByte) {
    // Must come before MB_CUR_MAX is read, which depends on the locale in force.
    ScopedCtypeLocale locale(".932");
    if (!locale.active() || MB_CUR_MAX < 2)
        GTEST_SKIP() << "no double-byte C runtime locale on this machine";
    ASSERT_EQ(2, codePage().getEncodedSize(0x3042));
    unsigned char buffer[4] = {0};
    // One byte is left from offset 3 and the character needs two, so no half of it is written.
    // From offset 2 it fits exactly and ends at 4.
    EXPECT_EQ(3, codePage().encodeChar(0x3042, buffer, 4, 3));
    EXPECT_EQ(0, buffer[3]);
    EXPECT_EQ(4, codePage().encodeChar(0x3042, buffer, 4, 2));
}

TEST(CodePageTest, CannotDecodeBackwards) {
    const unsigned char data[] = {'a', 'b'};
    uint32_t codePoint = 0;
    // In a double-byte code page a trail byte can have the value of a whole character, so a byte
    // alone does not show where a character starts.
    EXPECT_FALSE(codePage().canDecodeBackwards());
    EXPECT_THROW(codePage().getPreviousCharStart(data, 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(codePage().decodeCharBefore(codePoint, data, 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(codePage().decodePreviousChar(codePoint, data, 2, 2), CMethodNotImplementedError);
    int32_t count = 0;
    EXPECT_THROW(codePage().decodeCharsBackwards(&codePoint, 1, count, data, 2, 2, nullptr), CMethodNotImplementedError);
}

TEST(CodePageTest, CopiesAreTerminatedByAZeroByte) {
    // Only two of the three bytes are copied, so the zero byte checked below cannot come from the
    // source's own end.
    String s = String::fromCodePage("ab\xE9", 2);
    EXPECT_TRUE(s->isTerminated());
    EXPECT_EQ(2, s->getByteLength());
    EXPECT_STREQ("ab", static_cast<const char*>(s->getData()));
    String converted = String::toCodePage(String(L"xy"));
    EXPECT_STREQ("xy", static_cast<const char*>(converted->getData()));
}
