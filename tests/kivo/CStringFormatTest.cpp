/*
 * Exercises printf-style formatting in which arguments are pushed one at a time instead of being
 * passed as varargs. The constructor already advances to the first field, a push fills the waiting
 * field and advances again, and toString answers the text once no field is waiting. A star width
 * or precision takes an integer push of its own ahead of the value. Most tests run tables of a
 * format, a callable that does the pushes and the expected text or message. The failure tests also
 * check what state the formatter is left in after an exception.
 */
#include "kivo/CStringFormat.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/ICharEncoding.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using kivo::CStringFormat;
using kivo::String;
using kivo::test::wideText;

namespace {

using Pushes = std::function<void(CStringFormat&)>;

std::wstring formatted(const wchar_t* format, const Pushes& pushes) {
    CStringFormat formatter{String(format)};
    pushes(formatter);
    return wideText(formatter.toString());
}

// Takes the common exception base, so the same helper serves both argument errors and state
// errors.
std::wstring messageOf(const kivo::CException& e) {
    return wideText(e.getMessage());
}

// The pushes are a callable and not a value because rows differ in the number, order and type of
// their arguments; a row without fields pushes nothing.
struct Case {
    const wchar_t* format;
    Pushes pushes;
    const wchar_t* expected;
};

// Pushes the values in list order, as signed. Order matters for star fields: {4, 7} on "%*d"
// supplies the width 4 first and then the value 7, which gives three spaces and "7".
void signedInts(CStringFormat& f, std::initializer_list<int64_t> values) {
    for (int64_t v : values)
        f.doInt(v, true);
}

} // namespace

// The rows follow printf in most respects, but several pin results that differ from standard C.
// "%#x" of 0 gives "0x0", where C drops the prefix for zero. A star width of -4 gives a bare "7",
// where C would left-justify in four columns. Exponents have at least three digits, as in
// "1e+006". Replacing the formatter with a plain call to the C library could therefore break these
// rows.
TEST(CStringFormatTest, FormatsFieldsLikePrintf) {
    // Signedness comes from the second argument of doInt and not from the conversion letter: "%u"
    // with a signed -1 prints "-1", while "%d" with an unsigned 4294967295 prints that number
    // unchanged. Width counts sign and prefix, so "%#06x" of 255 is "0x" plus four digits,
    // "0x00ff". Precision cuts a string before width pads it: "%5.2s" turns "abc" into "ab" and
    // then puts three spaces in front.
    const Case cases[] = {
        {L"%d.%d.%d.%d", [](CStringFormat& f) { signedInts(f, {6, 1, 7601, 0}); }, L"6.1.7601.0"},
        {L"'%s'", [](CStringFormat& f) { f.doString(String("abc")); }, L"'abc'"},
        {L"%-5s|", [](CStringFormat& f) { f.doString(String("abc")); }, L"abc  |"},
        {L"%5s|", [](CStringFormat& f) { f.doString(String("abc")); }, L"  abc|"},
        {L"%.2s", [](CStringFormat& f) { f.doString(String("abc")); }, L"ab"},
        {L"%5.2s|", [](CStringFormat& f) { f.doString(String("abc")); }, L"   ab|"},
        {L"%05s", [](CStringFormat& f) { f.doString(String("ab")); }, L"000ab"},
        {L"%05d", [](CStringFormat& f) { f.doInt(-42, true); }, L"-0042"},
        {L"%5d", [](CStringFormat& f) { f.doInt(-42, true); }, L"  -42"},
        {L"%-5d|", [](CStringFormat& f) { f.doInt(-42, true); }, L"-42  |"},
        {L"%+d", [](CStringFormat& f) { f.doInt(7, true); }, L"+7"},
        {L"% d", [](CStringFormat& f) { f.doInt(7, true); }, L" 7"},
        {L"%+u", [](CStringFormat& f) { f.doInt(7, false); }, L"7"},
        {L"%x", [](CStringFormat& f) { f.doInt(255, false); }, L"ff"},
        {L"%X", [](CStringFormat& f) { f.doInt(255, false); }, L"FF"},
        {L"%o", [](CStringFormat& f) { f.doInt(8, false); }, L"10"},
        {L"%#o", [](CStringFormat& f) { f.doInt(8, false); }, L"010"},
        {L"%#06x", [](CStringFormat& f) { f.doInt(255, false); }, L"0x00ff"},
        {L"%#X", [](CStringFormat& f) { f.doInt(255, false); }, L"0XFF"},
        {L"%#x", [](CStringFormat& f) { f.doInt(0, false); }, L"0x0"},
        {L"%.3d", [](CStringFormat& f) { f.doInt(7, true); }, L"007"},
        {L"[%.0d]", [](CStringFormat& f) { f.doInt(0, true); }, L"[]"},
        {L"%d", [](CStringFormat& f) { f.doInt(4294967295LL, false); }, L"4294967295"},
        {L"%u", [](CStringFormat& f) { f.doInt(-1, true); }, L"-1"},
        {L"%lld", [](CStringFormat& f) { f.doInt(INT64_MIN, true); }, L"-9223372036854775808"},
        {L"%I64u", [](CStringFormat& f) { f.doInt(-1, false); }, L"18446744073709551615"},
        {L"%ld %hd %hhd %zd", [](CStringFormat& f) { signedInts(f, {1, 2, 3, 4}); }, L"1 2 3 4"},
        {L"%*d", [](CStringFormat& f) { signedInts(f, {4, 7}); }, L"   7"},
        {L"%*d", [](CStringFormat& f) { signedInts(f, {-4, 7}); }, L"7"},
        {L"%.*d", [](CStringFormat& f) { signedInts(f, {3, 7}); }, L"007"},
        {L"%*.*s|", [](CStringFormat& f) { signedInts(f, {4, 2}); f.doString(String("abc")); }, L"  ab|"},
        {L"100%%", [](CStringFormat&) {}, L"100%"},
        {L"%%%d%%", [](CStringFormat& f) { f.doInt(5, true); }, L"%5%"},
        {L"no fields", [](CStringFormat&) {}, L"no fields"},
        {L"", [](CStringFormat&) {}, L""},
        {L"%c", [](CStringFormat& f) { f.doChar(0x41); }, L"A"},
        {L"%3c|", [](CStringFormat& f) { f.doChar(0x41); }, L"  A|"},
        {L"%c", [](CStringFormat& f) { f.doChar(0x20AC); }, L"\u20AC"},
        {L"%3C|", [](CStringFormat& f) { f.doChar(0x20AC); }, L"  \u20AC|"},
        {L"%d", [](CStringFormat& f) { f.doChar(0x41); }, L"65"},
        {L"%c", [](CStringFormat& f) { f.doInt(0x42, true); }, L"B"},
        {L"%s", [](CStringFormat& f) { f.doString(String(L"\u00e9\U0001F600")); }, L"\u00e9\U0001F600"},
        {L"%.2f", [](CStringFormat& f) { f.doDouble(3.14159); }, L"3.14"},
        {L"%08.3f", [](CStringFormat& f) { f.doDouble(-3.14159); }, L"-003.142"},
        {L"%g", [](CStringFormat& f) { f.doDouble(0.5); }, L"0.5"},
        {L"%g", [](CStringFormat& f) { f.doInt(1000000, true); }, L"1e+006"},
        {L"%e", [](CStringFormat& f) { f.doDouble(1.5); }, L"1.500000e+000"},
        {L"%10.2E|", [](CStringFormat& f) { f.doDouble(12345.0); }, L" 1.23E+004|"},
    };
    // The format is streamed into the failure text because the rows share one assertion and could
    // not be told apart otherwise.
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.expected), formatted(c.format, c.pushes)) << c.format;
}

// Fixed-point output grows with the magnitude of the value, so a buffer sized for ordinary numbers
// would be too short here.
TEST(CStringFormatTest, ScratchHoldsTheWidestFixedPointText) {
    std::wstring huge = formatted(L"%f", [](CStringFormat& f) { f.doDouble(1e300); });
    // 1e300 has 301 digits before the point; the point and the six default decimals add 7, which
    // makes 308 characters.
    ASSERT_EQ(301u + 7u, huge.size());
    // The check stops after 16 digits because a double holds just the nearest binary value to
    // 1e300, so later digits of the exact expansion are not zeros.
    EXPECT_EQ(L"1000000000000000", huge.substr(0, 16));
    EXPECT_EQ(L".000000", huge.substr(301));
}

// The format is narrow here, yet the result is UTF-16: the encoding of the output does not follow
// that of the format.
TEST(CStringFormatTest, ResultIsWideText) {
    CStringFormat formatter{String("%d")};
    formatter.doInt(3, true);
    EXPECT_TRUE(formatter.toString()->hasEncoding(kivo::ICharEncoding::kUTF16Id));
}

// doString returns something the next push and toString can be called on, so fields can be filled
// in one expression, left to right.
TEST(CStringFormatTest, StringPushesChain) {
    CStringFormat formatter{String("%s=%s")};
    EXPECT_EQ(L"a=b", wideText(formatter.doString(String("a")).doString(String("b")).toString()));
}

// A bad first field is reported by the constructor, before a push is made. That is why the try
// block holds nothing but the construction, and why the message names goToNextFormatField, the
// step that parses fields.
TEST(CStringFormatTest, InvalidFormatsFailNamingTheFormat) {
    struct Bad {
        const wchar_t* format;
        const wchar_t* problem;
    };
    // "100%" and "%5" end before a conversion letter. "%I32d" is refused although the table of
    // good formats accepts "%I64u". The last row has six flags, - + 0 space # -, which is one more
    // than the limit; the repeated minus counts again.
    const Bad cases[] = {
        {L"100%", L"invalid format string in '"},
        {L"%n", L"invalid format string in '"},
        {L"%p", L"invalid format string in '"},
        {L"%I32d", L"invalid format string in '"},
        {L"%5", L"invalid format string in '"},
        {L"%-+0 #-d", L"too many field flags specified in '"},
    };
    for (const Bad& c : cases) {
        try {
            CStringFormat formatter{String(c.format)};
            ADD_FAILURE() << "no failure for " << c.format;
        } catch (const kivo::CInvalidArgError& e) {
            std::wstring message = messageOf(e);
            // Problem text, format and closing quote are searched as one string, so the message
            // must quote the complete format directly after the problem.
            EXPECT_NE(std::wstring::npos, message.find(std::wstring(c.problem) + c.format + L"'"))
                << message;
            EXPECT_NE(std::wstring::npos, message.find(L"CStringFormat::goToNextFormatField"));
        }
    }
}

// Five flags is the largest accepted number. The row also shows which flag wins: plus beats space,
// and minus beats zero, so 42 in width 6 becomes "+42" followed by three spaces.
TEST(CStringFormatTest, FiveFlagsAreAllowed) {
    CStringFormat formatter{String("%+0 #-6d|")};
    formatter.doInt(42, true);
    EXPECT_EQ(L"+42   |", wideText(formatter.toString()));
}

// A refused push must leave the formatter as it was, with the same field still waiting. The method
// name in the message tells the caller which push was wrong.
TEST(CStringFormatTest, MismatchedPushFailsAndChangesNothing) {
    struct Mismatch {
        const wchar_t* format;
        std::function<void(CStringFormat&)> push;
        const wchar_t* method;
        const wchar_t* problem;
    };
    // Conversion between kinds is one-sided: the table of good formats lets doInt fill "%g" and
    // doChar fill "%d", but here doDouble is refused for "%d" and doChar for "%f". With a star,
    // the waiting item is the width or precision, so even a push that fits the conversion letter
    // fails until the integer has arrived. In the last row there is no field to fill.
    const Mismatch cases[] = {
        {L"a%s", [](CStringFormat& f) { f.doInt(1, true); }, L"CStringFormat::doInt",
         L"argument does not match the field's format specification for '"},
        {L"a%d", [](CStringFormat& f) { f.doDouble(1.0); }, L"CStringFormat::doDouble",
         L"argument does not match the field's format specification for '"},
        {L"a%d", [](CStringFormat& f) { f.doString(String("x")); }, L"CStringFormat::doString",
         L"argument does not match the field's format specification for '"},
        {L"a%f", [](CStringFormat& f) { f.doChar('x'); }, L"CStringFormat::doChar",
         L"argument does not match the field's format specification for '"},
        {L"a%*f", [](CStringFormat& f) { f.doDouble(1.0); }, L"CStringFormat::doDouble",
         L"expected integer value (field width) in '"},
        {L"a%.*f", [](CStringFormat& f) { f.doDouble(1.0); }, L"CStringFormat::doDouble",
         L"expected integer value (field precision) in '"},
        {L"a%*s", [](CStringFormat& f) { f.doString(String("x")); }, L"CStringFormat::doString",
         L"expected integer value (field width) in '"},
        {L"a", [](CStringFormat& f) { f.doInt(1, true); }, L"CStringFormat::doInt",
         L"argument does not match the field's format specification for '"},
    };
    for (const Mismatch& c : cases) {
        CStringFormat formatter{String(c.format)};
        try {
            c.push(formatter);
            ADD_FAILURE() << "no failure for " << c.format;
        } catch (const kivo::CInvalidArgError& e) {
            std::wstring message = messageOf(e);
            EXPECT_NE(std::wstring::npos, message.find(c.method)) << message;
            EXPECT_NE(std::wstring::npos, message.find(std::wstring(c.problem) + c.format + L"'"))
                << message;
        }
        // A zero second character singles out the format "a". It has no field, so nothing is
        // waiting and toString still answers its text. For the other rows toString must throw,
        // which proves that the refused push did not use up the field.
        if (c.format[1] == 0) {
            EXPECT_EQ(L"a", wideText(formatter.toString()));
        } else {
            EXPECT_THROW(formatter.toString(), kivo::CInvalidObjectStateError) << c.format;
        }
    }
}

// The push writes its value first and then looks for the next field, so an error further along in
// the format is thrown by a push whose own argument was fine. The value and the literal text
// before "%n" stay in the result, and since no field is waiting afterwards, toString succeeds.
TEST(CStringFormatTest, FormatErrorAfterAPushKeepsThePushedValue) {
    CStringFormat formatter{String("%d and %n")};
    EXPECT_THROW(formatter.doInt(5, true), kivo::CInvalidArgError);
    EXPECT_EQ(L"5 and ", wideText(formatter.toString()));
}

TEST(CStringFormatTest, PendingFieldMessageNamesTheFormatter) {
    CStringFormat formatter{String("%d")};
    try {
        formatter.toString();
        ADD_FAILURE() << "no failure";
    } catch (const kivo::CInvalidObjectStateError& e) {
        EXPECT_NE(std::wstring::npos,
                  messageOf(e).find(L"CStringFormat: not all parameters have been pushed in yet."));
    }
}

TEST(CStringFormatTest, ToStringBeforeAllPushesIsAnInvalidState) {
    CStringFormat formatter{String("%d %s")};
    formatter.doInt(1, true);
    EXPECT_THROW(formatter.toString(), kivo::CInvalidObjectStateError);
    formatter.doString(String("x"));
    EXPECT_EQ(L"1 x", wideText(formatter.toString()));
    EXPECT_EQ(L"1 x", wideText(formatter.toString()));
}

// The format waits for a width before it waits for the value, and that first wait must count as
// unfinished too.
TEST(CStringFormatTest, PendingStarWidthIsAnInvalidState) {
    CStringFormat formatter{String("%*d")};
    EXPECT_THROW(formatter.toString(), kivo::CInvalidObjectStateError);
}
