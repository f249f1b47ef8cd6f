/*
 * Pins what the JSON reader makes of a text: the class and value of its nodes, the leniencies it
 * allows, and the exact type and message of its errors. parsed() turns a text into a tree,
 * element() takes the value out of a one-element array, and describe() turns that node into a
 * short text, so that tables of cases compare as strings. The last test drives the scanner
 * directly, and its steps depend on their order, since consuming calls move the position.
 */
#include "kivo/CJsonParser.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CJsonParserError.h"
#include "kivo/CStringInStream.h"
#include "kivo/CVariantArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantMap.h"
#include "kivo/CVariantNull.h"
#include "kivo/CVariantString.h"
#include "kivo/Cast.h"

#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace kivo;
using kivo::test::Raised;
using kivo::test::raisedBy;
using kivo::test::wideText;

namespace {

// The length is passed along, so a NUL inside the std::wstring reaches fromWChar; a wide literal
// given as the argument is already cut at its first NUL by the conversion.
P<IVariant> parsed(const std::wstring& text) {
    return make<CJsonParser>()->parse(String::fromWChar(text.c_str(), static_cast<int>(text.size())));
}

// The only element of a one-element array text.
P<IVariant> element(const std::wstring& value) {
    // The reader looks for the first bracket, so a bare value such as 12 would be skipped as junk;
    // the brackets make it readable.
    P<IVariant> root = parsed(L"[" + value + L"]");
    CVariantArray* array = cast<CVariantArray>(root.get());
    if (!array || array->getCount() != 1)
        return nullptr;
    return array->get(0);
}

// std::to_wstring writes a double with six decimals, so 12.5 becomes "double 12.500000" and
// differences beyond the sixth decimal do not show. "other" stands for a node of a class not
// tested here, "nothing" for a null pointer.
std::wstring describe(const P<IVariant>& node) {
    if (CVariantInt64* number = cast<CVariantInt64>(node.get()))
        return L"int " + std::to_wstring(number->getValue());
    if (CVariantDouble* number = cast<CVariantDouble>(node.get()))
        return L"double " + std::to_wstring(number->getValue());
    if (CVariantBoolean* boolean = cast<CVariantBoolean>(node.get()))
        return boolean->getValue() ? L"true" : L"false";
    if (cast<CVariantNull>(node.get()))
        return L"null";
    if (CVariantString* text = cast<CVariantString>(node.get()))
        return L"string " + wideText(text->getValue());
    return node ? L"other" : L"nothing";
}

TEST(CJsonParserTest, NumberKindsAndValues) {
    struct Case {
        const wchar_t* text;
        const wchar_t* read;
    };
    // Some forms go beyond strict JSON: "1." and "-.5" are read, a lone "-" gives 0, and null is
    // matched in any case. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it would
    // come back changed if integers were read through one.
    const Case cases[] = {
        {L"12", L"int 12"},
        {L"12.5", L"double 12.500000"},
        {L"1.00001", L"double 1.000010"},
        {L"5e1", L"int 50"},
        {L"1e2", L"double 100.000000"},
        {L"1E-2", L"double 0.010000"},
        {L"-0", L"int 0"},
        {L"1.", L"int 1"},
        {L"1.0", L"int 1"},
        {L"-.5", L"double -0.500000"},
        {L"-", L"int 0"},
        {L"2e+1", L"int 20"},
        {L"0.5e1", L"double 5.000000"},
        // A value that is not whole is a double, however small its fraction.
        {L"1.000001", L"double 1.000001"},
        {L"5e-1", L"double 0.500000"},
        // Integers without a fraction or an exponent stay exact.
        {L"9007199254740993", L"int 9007199254740993"},
        {L"-9223372036854775808", L"int -9223372036854775808"},
        {L"9223372036854775807", L"int 9223372036854775807"},
        {L"true", L"true"},
        {L"false", L"false"},
        {L"null", L"null"},
        {L"NULL", L"null"},
        {L"nUlL", L"null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(element(c.text)), c.read) << c.text;
}

TEST(CJsonParserTest, StringsAndTheirEscapes) {
    struct Case {
        const wchar_t* text;
        std::wstring read;
    };
    // The text is JSON source with its quotes, read the value after decoding. An upper-case U
    // works like a lower-case one in the escape, and raw line breaks and tabs inside a string are
    // kept although strict JSON forbids them.
    const Case cases[] = {
        {L"\"\"", L""},
        {L"\"a\\\"b\"", L"a\"b"},
        {L"\"\\\\\"", L"\\"},
        {L"\"\\/\\b\\f\\n\\r\\t\"", L"/\b\f\n\r\t"},
        {L"\"\\u00e9\\U00E9\"", L"\u00e9\u00e9"},
        {L"\"\\ud83d\\ude00\"", L"\U0001F600"},
        {L"\"raw\nline\tbreak\"", L"raw\nline\tbreak"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(element(c.text)), L"string " + c.read) << c.text;
}

TEST(CJsonParserTest, TheDocumentIsTheFirstBracketAndWhatFollowsItIsIgnored) {
    // An empty text gives no tree and no error, unlike one of only spaces, which raises
    // "unexpected end of stream" in the error table below.
    EXPECT_EQ(parsed(L""), nullptr);
    for (const wchar_t* text : {L"{}", L"{ \n }", L"junk 12 \"q\" {} trailing ]]", L"\ufeff{}"}) {
        P<IVariant> root = parsed(text);
        CVariantMap* map = cast<CVariantMap>(root.get());
        ASSERT_NE(map, nullptr) << text;
        EXPECT_EQ(map->getKeys()->getCount(), 0) << text;
    }
    for (const wchar_t* text : {L"[]", L"[ \t ]"}) {
        P<IVariant> root = parsed(text);
        CVariantArray* array = cast<CVariantArray>(root.get());
        ASSERT_NE(array, nullptr) << text;
        EXPECT_EQ(array->getCount(), 0) << text;
    }
}

TEST(CJsonParserTest, AKeyGivenTwiceKeepsItsLastValue) {
    P<IVariant> root = parsed(L"{\"a\": 1, \"b\": [true, null], \"a\": \"x\"}");
    CVariantMap* map = cast<CVariantMap>(root.get());
    ASSERT_NE(map, nullptr);
    // The default "d" would come back if the key were missing, so x shows that the second value
    // replaced the first.
    EXPECT_EQ(wideText(map->getString(String("a"), String("d"))), L"x");
    CVariantArray* list = cast<CVariantArray>(map->get(String("b")).get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCount(), 2);
}

TEST(CJsonParserTest, TextsThatAreNoDocumentRaiseTheirErrors) {
    const std::wstring json = L"JSONParser Error";
    const std::wstring parse = L"Parse error";
    struct Case {
        const wchar_t* text;
        std::wstring type;
        std::wstring message;
    };
    // Positions count bytes, two for a character, up to and including the one found: in {"a" 1}
    // the 1 is the sixth character, so the message says 12. Messages are compared letter for
    // letter, spelling included. Where the input ends inside a string decides the error: right
    // after a backslash it is a JSONParser Error, after plain characters a Parse error.
    const Case cases[] = {
        {L"{\"a\" 1}", parse, L"Expected char ':' not found at postion 12 - found '1'"},
        {L"  ", parse, L"unexpected end of stream"},
        {L"[01]", parse, L"Expected char ']' not found at postion 6 - found '1'"},
        {L"[1 2]", parse, L"Expected char ']' not found at postion 8 - found '2'"},
        {L"{\"a\":1,}", parse, L"Expected char '\"' not found at postion 16 - found '}'"},
        {L"[1,]", json, L"unknown object for parse value"},
        {L"[x]", json, L"unknown object for parse value"},
        {L"[True]", json, L"could not parse boolean value"},
        {L"[FALSE]", json, L"could not parse boolean value"},
        {L"[tRUE]", json, L"could not parse boolean value"},
        {L"[nulx]", parse, L"Expected char 'l' not found at postion 10 - found 'x'"},
        {L"[\"\\x\"]", json, L"unknown char in excaped string: x"},
        {L"[\"\\u12", json, L"stream size to small for reading unicode char"},
        {L"[\"\\u12\"]  ", json, L"could not parse unicode escaped string"},
        {L"[\"abc\\", json, L"unexspected end of stream"},
        {L"[\"abc", parse, L"unexpected end of stream"},
        {L"[1", parse, L"end of stream found while advancing ignored chars"},
        {L"[1,   ", parse, L"end of stream found while advancing ignored chars"},
        {L"[9223372036854775808]", json, L"number out of range"},
        {L"[-9223372036854775809]", json, L"number out of range"},
        {L"[9223372036854775807e1]", json, L"number out of range"},
        {L"[1e400]", json, L"number out of range"},
        {L"[1e99999999999]", json, L"number out of range"},
    };
    for (const Case& c : cases) {
        Raised raised = raisedBy([&] { parsed(c.text); });
        EXPECT_EQ(raised.type, c.type) << c.text;
        EXPECT_EQ(raised.message, c.message) << c.text;
    }
}

TEST(CJsonParserTest, TrueOrFalseCutShortRaiseTheStreamsError) {
    EXPECT_THROW(parsed(L"[tru"), CEndOfStreamError);
}

TEST(CJsonParserTest, DeepNestingIsRefusedBeforeItExhaustsTheStack) {
    std::wstring deepest(CJsonParser::kMaxDepth, L'[');
    deepest += std::wstring(CJsonParser::kMaxDepth, L']');
    EXPECT_NE(cast<CVariantArray>(parsed(deepest).get()), nullptr);

    for (size_t depth : {size_t(CJsonParser::kMaxDepth + 1), size_t(100000)}) {
        // The brackets are never closed, so getting the nesting message rather than an
        // end-of-stream one shows that the depth is checked on the way in, before the recursion
        // goes on.
        std::wstring text(depth, L'[');
        Raised raised = raisedBy([&] { parsed(text); });
        EXPECT_EQ(raised.type, L"JSONParser Error") << depth;
        EXPECT_EQ(raised.message, L"objects and arrays nested too deep") << depth;
    }
    std::wstring objects;
    // The <= opens kMaxDepth + 1 objects, one more than allowed.
    for (int i = 0; i <= CJsonParser::kMaxDepth; ++i)
        objects += L"{\"a\":";
    EXPECT_EQ(raisedBy([&] { parsed(objects); }).message, L"objects and arrays nested too deep");
}

TEST(CJsonParserTest, TheTextEndsAtItsFirstNul) {
    const wchar_t text[] = L"[1]\0[";
    // The 5 counts the NUL and the bracket after it. parse is called directly, as parsed(text)
    // would drop that tail while building its std::wstring.
    P<IVariant> root = make<CJsonParser>()->parse(String::fromWChar(text, 5));
    EXPECT_NE(cast<CVariantArray>(root.get()), nullptr);
    const wchar_t cut[] = L"[\0 1]";
    EXPECT_EQ(raisedBy([&] { make<CJsonParser>()->parse(String::fromWChar(cut, 5)); }).message,
              L"end of stream found while advancing ignored chars");
}

TEST(CJsonParserTest, OneReaderReadsSeveralDocumentsInTurn) {
    P<CJsonParser> reader = make<CJsonParser>();
    P<IInStream> first(make<CStringInStream>(L"{\"a\":1}"));
    P<IInStream> second(make<CStringInStream>(L"[2]"));
    EXPECT_NE(cast<CVariantMap>(reader->parseStream(first).get()), nullptr);
    // Succeeds only if nothing of the first document, such as its input or position, is left in
    // the reader.
    EXPECT_NE(cast<CVariantArray>(reader->parseStream(second).get()), nullptr);
}

TEST(CParserBaseTest, PeeksAreRepeatableAndPositionsCountBytes) {
    P<CParserBase> scanner = make<CParserBase>();
    P<IInStream> input(make<CStringInStream>(L" \t\r\nab1"));
    scanner->setInput(input.get());
    scanner->skipIgnoredChars();
    EXPECT_EQ(scanner->peekChar(), L'a');
    EXPECT_EQ(scanner->peekChar(), L'a');
    scanner->expectChar(L'a');
    // The input holds a lower-case b, which an upper-case B must match.
    scanner->expectCharAnyCase(L'B');
    EXPECT_TRUE(scanner->isDigitNext());
    EXPECT_TRUE(scanner->isNonZeroDigitNext());
    EXPECT_FALSE(scanner->isZeroNext());
    scanner->advance(1);
    EXPECT_FALSE(scanner->hasMore());
    // At the end of the input this question is answered with false, while peekChar raises.
    EXPECT_FALSE(scanner->isDigitNext());
    EXPECT_EQ(raisedBy([&] { scanner->peekChar(); }).message, L"unexpected end of stream");
    EXPECT_EQ(CParserBase::digitValue(L'7'), 7);
    EXPECT_EQ(CParserBase::digitValue(L'x'), -1);
}

} // namespace
