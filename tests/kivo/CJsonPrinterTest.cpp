/*
 * Checks the JSON printer in its pretty and compact forms against fixed texts, a model of its
 * escaping, the library's integer texts, the reader and a strict JSON check. escapedBySteps() is
 * the model and mixedTexts() supplies its inputs. randomTree() builds the same tree twice, from
 * the plain variant classes and from derived ones, for the tests of class matching and of output
 * in pieces. The random engines have fixed seeds, so a failing round comes up again on the next
 * run.
 */
#include "kivo/CJsonPrinter.h"

#include "kivo/CException.h"
#include "kivo/CJsonParser.h"
#include "kivo/CURI.h"
#include "kivo/CVariantArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt32.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantMap.h"
#include "kivo/CVariantNull.h"
#include "kivo/CVariantString.h"
#include "kivo/CVariantUInt64.h"
#include "kivo/CInt.h"
#include "kivo/CInt64.h"
#include "kivo/Cast.h"
#include "kivo/NativePath.h"

#include "kivo/JsonTestSuite.h"
#include "kivo/TestText.h"

#include "StrictJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::isStrictJson;
using kivo::test::jsonTestSuiteBytes;
using kivo::test::jsonTestSuiteFiles;
using kivo::test::jsonTestSuiteFolder;
using kivo::test::wideText;

namespace {

// A node class the printer does not know.
class COtherNode : public CObject, public virtual IVariant {
public:
    // No expected text holds "other", so a printer that fell back on asString() for unknown
    // classes would fail.
    String asString() const override { return String("other"); }
    P<IVariant> clone() const override { return P<IVariant>(make<COtherNode>()); }
};

String wide(const std::wstring& text) {
    return String::fromWChar(text.data(), static_cast<int>(text.size()));
}

std::wstring printed(const IVariant* node, bool pretty = false) {
    return wideText(make<CJsonPrinter>(pretty)->print(node));
}

// The root map of the example: a holding the array 1, 2 and b an empty map.
P<CVariantMap> exampleTree() {
    P<CVariantArray> numbers = make<CVariantArray>();
    numbers->add(make<CVariantInt64>(1).get());
    numbers->add(make<CVariantInt64>(2).get());
    P<CVariantMap> root = make<CVariantMap>();
    // b is set before a, yet the expected texts list a first: the order of the output is not that
    // of insertion.
    root->set(String("b"), make<CVariantMap>().get());
    root->set(String("a"), numbers.get());
    return root;
}

TEST(CJsonPrinterTest, PrettyAndCompactFormsOfANestedTree) {
    P<CVariantMap> tree = exampleTree();
    // An empty container in the pretty form still gets the line break after its opening bracket
    // and the one before its closing bracket, hence the blank line in b.
    EXPECT_EQ(printed(tree.get(), true), L"{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t],\n\t\"b\": {\n\n\t}\n}");
    EXPECT_EQ(printed(tree.get(), false), L"{\"a\":[1,2],\"b\":{}}");
}

TEST(CJsonPrinterTest, EmptyContainersAtTheRoot) {
    EXPECT_EQ(printed(make<CVariantMap>().get(), false), L"{}");
    EXPECT_EQ(printed(make<CVariantMap>().get(), true), L"{\n\n}");
    EXPECT_EQ(printed(make<CVariantArray>().get(), false), L"[]");
    EXPECT_EQ(printed(make<CVariantArray>().get(), true), L"[\n\n]");
}

// The short escapes JSON has, \u00XX for every other character below
// U+0020, and every other character as it is.
TEST(CJsonPrinterTest, EscapesEveryControlCharacterAndWritesTheRestAsTheyAre) {
    // Each pair is a raw text and its escaped form. The lone surrogate stays as it is, and so does
    // the slash, which JSON allows to be escaped but does not require.
    std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"\\", L"\\\\"}, {L"\"", L"\\\""}, {L"\b", L"\\b"}, {L"\f", L"\\f"}, {L"\n", L"\\n"},
        {L"\r", L"\\r"}, {L"\t", L"\\t"},   {L"/", L"/"},       {L" ", L" "},       {L"\x7f", L"\x7f"},
        {L"\u00e9", L"\u00e9"}, {L"\u2028", L"\u2028"}, {L"\xd83d\xde00", L"\xd83d\xde00"}, {L"\xd800", L"\xd800"},
    };
    const wchar_t hex[] = L"0123456789abcdef";
    for (wchar_t c = 0; c < 0x20; ++c) {
        if (c == L'\b' || c == L'\f' || c == L'\n' || c == L'\r' || c == L'\t')
            continue;
        cases.push_back({std::wstring(1, c), std::wstring(L"\\u00") + hex[c >> 4] + hex[c & 0xF]});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.first[0]));
        String text = wide(c.first);
        EXPECT_EQ(wideText(CJsonPrinter::escape(text)), c.second);
        EXPECT_EQ(printed(make<CVariantString>(text).get()), L"\"" + c.second + L"\"");
        P<CVariantMap> map = make<CVariantMap>();
        map->setInt64(wide(L"a" + c.first + L"b"), 1);
        EXPECT_EQ(printed(map.get()), L"{\"a" + c.second + L"b\":1}");
    }
}

TEST(CJsonPrinterTest, NumbersBooleansAndNull) {
    struct Case {
        P<IVariant> node;
        const wchar_t* text;
    };
    // Doubles carry six significant digits, so 3.14159265 loses its tail and 1234567 turns into
    // 1.23457e+006, with an exponent of three digits. JSON has no NaN or infinity, so null stands
    // in for them. The smallest int64 is written as a subtraction because 9223372036854775808 does
    // not fit a signed 64-bit literal.
    const Case cases[] = {
        {make<CVariantDouble>(100.0), L"100"},
        {make<CVariantDouble>(0.5), L"0.5"},
        {make<CVariantDouble>(3.14159265), L"3.14159"},
        {make<CVariantDouble>(1234567.0), L"1.23457e+006"},
        {make<CVariantDouble>(std::numeric_limits<double>::quiet_NaN()), L"null"},
        {make<CVariantDouble>(-std::numeric_limits<double>::infinity()), L"null"},
        {make<CVariantInt64>(-9223372036854775807LL - 1), L"-9223372036854775808"},
        {make<CVariantInt32>(-7), L"-7"},
        {make<CVariantUInt64>(42u), L"42"},
        {make<CVariantBoolean>(true), L"true"},
        {make<CVariantBoolean>(false), L"false"},
        {make<CVariantNull>(), L"null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(c.node.get()), c.text) << c.text;
}

TEST(CJsonPrinterTest, AnUnknownNodeOrNoNodeGivesTheNullString) {
    EXPECT_TRUE(make<CJsonPrinter>(true)->print(nullptr)->isNull());
    EXPECT_TRUE(make<CJsonPrinter>(true)->print(make<COtherNode>().get())->isNull());
    P<CVariantArray> list = make<CVariantArray>();
    list->add(make<COtherNode>().get());
    list->add(make<CVariantInt64>(1).get());
    EXPECT_EQ(printed(list.get()), L"[,1]");
}

TEST(CJsonPrinterTest, APrinterPrintsSeveralTreesInTurn) {
    P<CJsonPrinter> printer = make<CJsonPrinter>(true);
    P<CVariantMap> tree = exampleTree();
    String first = printer->print(tree.get());
    // Equal only if the indentation and text of the first run do not carry over into the second.
    EXPECT_EQ(wideText(printer->print(tree.get())), wideText(first));
}

TEST(CJsonPrinterTest, WholeDoublesReadBackAsIntegersAndOthersAsDoubles) {
    P<CVariantMap> map = make<CVariantMap>();
    // 100.0 prints as 100, without a point, so the reader makes it an integer.
    map->setDouble(String("whole"), 100.0);
    map->setDouble(String("half"), 0.5);
    map->setDouble(String("big"), 1234567.0);
    P<IVariant> back = make<CJsonParser>()->parse(make<CJsonPrinter>(true)->print(map.get()));
    P<CVariantMap> read(cast<CVariantMap>(back.get()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getInt64(String("whole"), 0), 100);
    EXPECT_EQ(read->getDouble(String("half"), 0.0), 0.5);
    // Only the printed digits come back: 1234567 went out as 1.23457e+006, which is 1234570.
    EXPECT_EQ(read->getDouble(String("big"), 0.0), 1234570.0);
}

// The escapes as the printer defines them: the seven replacements over the
// whole text in turn, the backslash first, then \u00XX for the controls left.
std::wstring escapedBySteps(std::wstring text) {
    // The backslash has to come first: a backslash step after the line feed step would double the
    // backslash just added and turn \n into \\n.
    const std::pair<std::wstring, std::wstring> steps[] = {
        {L"\\", L"\\\\"}, {L"\"", L"\\\""}, {L"\b", L"\\b"}, {L"\f", L"\\f"},
        {L"\n", L"\\n"},   {L"\r", L"\\r"},   {L"\t", L"\\t"},
    };
    for (const auto& step : steps) {
        // The search goes on behind the inserted text. Starting again at the same place would find
        // the backslash just written and never end.
        for (size_t at = text.find(step.first); at != std::wstring::npos;
             at = text.find(step.first, at + step.second.size()))
            text.replace(at, step.first.size(), step.second);
    }
    // Then every control character left, as \u00XX.
    std::wstring out;
    for (wchar_t c : text) {
        if (c < 0x20) {
            wchar_t escape[7];
            std::swprintf(escape, 7, L"\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// Texts of every class of character: each escaped one, the other controls
// (U+0000 among them), '/', U+007F, Latin-1, U+2028, the last BMP
// characters, surrogate pairs and lone surrogates of both halves, with runs
// of plain characters of every length from 0 to 70 between them.
std::vector<std::wstring> mixedTexts() {
    // U+0000 needs the counted constructor, as a literal would give an empty text. The last two
    // entries already look like escapes, and their backslash must still be doubled.
    const std::wstring specials[] = {
        L"\\", L"\"", L"\b", L"\f", L"\n", L"\r", L"\t", std::wstring(1, L'\0'), L"\x01", L"\x0b",
        L"\x1f", L"/", L"\x7f", L"\u00e9", L"\u2028", L"\u2029", L"\ufffe", L"\uffff",
        L"\xd83d\xde00", L"\xd800", L"\xdfff", L"\\\"", L"\\n",
    };
    std::mt19937 random(57);
    std::vector<std::wstring> texts = {L"", L"plain"};
    for (int length = 0; length <= 70; ++length) {
        std::wstring text;
        for (int part = 0; part < 4; ++part) {
            // Offsets 0 to 94 from the space give U+0020 to U+007E, so a run can hold a quote or a
            // backslash of its own.
            for (int i = 0; i < length; ++i)
                text += static_cast<wchar_t>(L' ' + random() % 95);
            text += specials[random() % (sizeof(specials) / sizeof(specials[0]))];
        }
        texts.push_back(text);
        // The cut at half length can end a text in a run, after a special or between the halves of
        // a surrogate pair.
        texts.push_back(text.substr(0, text.size() / 2));
    }
    return texts;
}

TEST(CJsonPrinterTest, ValuesAndKeysAreEscapedAsTheReplacementsInTurnWouldEscapeThem) {
    for (const std::wstring& text : mixedTexts()) {
        String value = String::fromWChar(text.data(), static_cast<int>(text.size()));
        const std::wstring escaped = escapedBySteps(text);
        EXPECT_EQ(wideText(CJsonPrinter::escape(value)), escaped);
        EXPECT_EQ(printed(make<CVariantString>(value).get()), L"\"" + escaped + L"\"");
        P<CVariantMap> map = make<CVariantMap>();
        map->setString(value, value);
        EXPECT_EQ(printed(map.get()), L"{\"" + escaped + L"\":\"" + escaped + L"\"}");
        EXPECT_EQ(printed(map.get(), true), L"{\n\t\"" + escaped + L"\": \"" + escaped + L"\"\n}");
    }
}

TEST(CJsonPrinterTest, IntegersPrintAsTheLibrarysDecimalTexts) {
    std::vector<int64_t> values = {0, 1, -1, 9, 10, -10, 99, 100, 2147483647, -2147483647 - 1, 4294967296LL,
                                   std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::min() + 1};
    for (int64_t power = 1; power <= 1000000000000000000LL; power *= 10) {
        values.push_back(power - 1);
        values.push_back(-power);
    }
    std::mt19937_64 random(57);
    // The shift by 0 to 63 bits mixes short and long numbers; unshifted 64-bit draws would nearly
    // all have 18 to 20 digits.
    for (int i = 0; i < 3000; ++i)
        values.push_back(static_cast<int64_t>(random() >> (random() % 64)) * (i % 2 ? -1 : 1));
    for (int64_t value : values) {
        const std::wstring text = wideText(CInt64::toString(value));
        EXPECT_EQ(printed(make<CVariantInt64>(value).get()), text);
        // The signed text is expected for the unsigned node too: -1 is stored as
        // 18446744073709551615 and has to print as -1.
        EXPECT_EQ(printed(make<CVariantUInt64>(static_cast<uint64_t>(value)).get()), text);
        // Keeps the low 32 bits: 4294967296 becomes 0.
        const int32_t low = static_cast<int32_t>(value);
        EXPECT_EQ(printed(make<CVariantInt32>(low).get()), wideText(CInt::toString(low))) << low;
    }
}

// Nodes of classes derived from the variant classes: the printer's class
// tests find them as the classes they derive from.
class CDerivedMap : public CVariantMap {};
// The derived classes add no behaviour, so a printer comparing exact classes would take them for
// unknown nodes and print nothing for them.
class CDerivedArray : public CVariantArray {};
class CDerivedString : public CVariantString {
public:
    explicit CDerivedString(const String& value) : CVariantString(value) {}
};
class CDerivedInt64 : public CVariantInt64 {
public:
    explicit CDerivedInt64(int64_t value) : CVariantInt64(value) {}
};
class CDerivedBoolean : public CVariantBoolean {
public:
    explicit CDerivedBoolean(bool value) : CVariantBoolean(value) {}
};

// A random tree of every node class, and the same tree built of the derived
// classes where there are some.
struct TreePair {
    // Doubles, 32-bit and unsigned integers and null have no derived class here; both fields then
    // share one node.
    P<IVariant> plain;
    P<IVariant> derived;
};

// Draws one node and, for a map or an array, its children by recursion with depth lowered by one.
// Both trees are built from the same draws in the same order, so they differ in class only.
TreePair randomTree(std::mt19937& random, int depth) {
    static const std::vector<std::wstring> texts = mixedTexts();
    const std::wstring& text = texts[random() % texts.size()];
    const String value = String::fromWChar(text.data(), static_cast<int>(text.size()));
    // At depth 0 the choice runs from 2 to 8, which leaves out maps and arrays and so ends the
    // recursion; 8 falls to default, the null node.
    switch (depth > 0 ? random() % 9 : 2 + random() % 7) {
    case 0: {
        P<CVariantMap> plain = make<CVariantMap>();
        P<CVariantMap> derived = make<CDerivedMap>();
        for (unsigned i = 0, n = random() % 5; i < n; ++i) {
            TreePair member = randomTree(random, depth - 1);
            const std::wstring& name = texts[random() % texts.size()];
            String key = String::fromWChar(name.data(), static_cast<int>(name.size()));
            plain->set(key, member.plain.get());
            derived->set(key, member.derived.get());
        }
        return {plain, derived};
    }
    case 1: {
        P<CVariantArray> plain = make<CVariantArray>();
        P<CVariantArray> derived = make<CDerivedArray>();
        for (unsigned i = 0, n = random() % 5; i < n; ++i) {
            TreePair element = randomTree(random, depth - 1);
            plain->add(element.plain.get());
            derived->add(element.derived.get());
        }
        return {plain, derived};
    }
    case 2:
        return {make<CVariantString>(value), make<CDerivedString>(value)};
    case 3: {
        const int64_t number = static_cast<int64_t>(random()) * static_cast<int64_t>(random()) - 1234567;
        return {make<CVariantInt64>(number), make<CDerivedInt64>(number)};
    }
    case 4: {
        const bool truth = random() % 2 != 0;
        return {make<CVariantBoolean>(truth), make<CDerivedBoolean>(truth)};
    }
    case 5: {
        P<IVariant> node = make<CVariantDouble>(static_cast<double>(random()) / 64.0);
        return {node, node};
    }
    case 6: {
        P<IVariant> node = make<CVariantInt32>(static_cast<int32_t>(random()));
        return {node, node};
    }
    case 7: {
        // Widened before the shift, so that the 32-bit draw moved up by 20 bits keeps its high
        // bits.
        P<IVariant> node = make<CVariantUInt64>(static_cast<uint64_t>(random()) << 20);
        return {node, node};
    }
    default: {
        P<IVariant> node = make<CVariantNull>();
        return {node, node};
    }
    }
}

TEST(CJsonPrinterTest, NodesOfDerivedClassesPrintAsTheClassesTheyDeriveFrom) {
    std::mt19937 random(57);
    for (int round = 0; round < 200; ++round) {
        TreePair tree = randomTree(random, 4);
        for (bool pretty : {false, true}) {
            const std::wstring text = printed(tree.plain.get(), pretty);
            // An unknown root gives the null String; without this line two trees that both printed
            // nothing would count as equal.
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(printed(tree.derived.get(), pretty), text) << round;
        }
    }
}

// Pieces join to the whole text, and each one ends after a whole element or
// member, so that a caller can encode them one by one.
TEST(CJsonPrinterTest, PiecesJoinToTheWholeTextAndEndAfterWholeItems) {
    std::mt19937 random(5757);
    for (int round = 0; round < 100; ++round) {
        TreePair tree = randomTree(random, 4);
        for (bool pretty : {false, true}) {
            const std::wstring whole = printed(tree.derived.get(), pretty);
            const std::wstring compact = printed(tree.derived.get(), false);
            for (size_t pieceUnits : {size_t(1), size_t(7), size_t(64), size_t(1) << 20}) {
                std::vector<std::wstring> pieces;
                make<CJsonPrinter>(pretty)->printInPieces(
                    tree.derived.get(), pieceUnits, [&pieces](const std::wstring& piece) { pieces.push_back(piece); });
                std::wstring joined;
                for (const std::wstring& piece : pieces) {
                    ASSERT_FALSE(piece.empty());
                    joined += piece;
                    // Not inside a string: an item ends at a bracket, a digit, a letter of a literal or a quote.
                    const wchar_t last = piece.back();
                    // The last piece is exempt and is told by its address; an earlier one must not
                    // end in a comma, a colon or white space. The e ends true and false, the l
                    // ends null.
                    if (&piece != &pieces.back())
                        EXPECT_NE(std::wstring(L"]}\"0123456789el").find(last), std::wstring::npos) << round;
                }
                EXPECT_EQ(joined, whole) << round << " " << pieceUnits;
                // A root with at least one item must be cut somewhere when the limit is one unit.
                // Emptiness is judged by the compact text, where {} and [] are two characters
                // long; the pretty form puts line breaks between the brackets.
                if (pieceUnits == 1 && compact.size() > 2 && (compact[0] == L'{' || compact[0] == L'['))
                    EXPECT_GT(pieces.size(), 1u);
            }
        }
    }
    std::vector<std::wstring> none;
    // Without a node the callback must not be called at all.
    make<CJsonPrinter>(true)->printInPieces(nullptr, 16, [&none](const std::wstring& piece) { none.push_back(piece); });
    EXPECT_TRUE(none.empty());
}

} // namespace

namespace {

std::string utf8Of(const String& text) {
    String bytes = String::toUTF8(text);
    return std::string(static_cast<const char*>(bytes->getData()), static_cast<size_t>(bytes->getByteLength()));
}

bool haveSuite() {
    return !jsonTestSuiteFiles(L"*.json").empty();
}

} // namespace

// The check the printed texts are held to, held itself to JSONTestSuite:
// every file that JSON must accept passes it, every file it must refuse fails.
TEST(CJsonPrinterTest, TheStrictCheckAcceptsWhatJsonAcceptsAndRefusesWhatItRefuses) {
    if (!haveSuite())
        GTEST_SKIP() << "no JSONTestSuite files in " << KIVO_JSON_TEST_SUITE_DIR;
    // By the suite's naming, y_ files must be accepted and n_ files refused; those with i_ are
    // left to the parser and not taken here.
    for (const wchar_t* pattern : {L"y_*.json", L"n_*.json"}) {
        const bool accepted = pattern[0] == L'y';
        for (const std::wstring& name : jsonTestSuiteFiles(pattern))
            EXPECT_EQ(isStrictJson(jsonTestSuiteBytes(name)), accepted) << utf8Of(wide(name));
    }
}

// Every document of JSONTestSuite that JSON accepts and the reader reads,
// printed in either form, is strict JSON (no raw control character, U+0000
// written as \u0000) and reads back to the same tree.
TEST(CJsonPrinterTest, EveryDocumentTheReaderReadsPrintsAsStrictJsonThatReadsBackTheSame) {
    if (!haveSuite())
        GTEST_SKIP() << "no JSONTestSuite files in " << KIVO_JSON_TEST_SUITE_DIR;
    int read = 0;
    for (const std::wstring& name : jsonTestSuiteFiles(L"y_*.json")) {
        CURI uri(toUri(String((jsonTestSuiteFolder() + L"\\" + name).c_str())).get());
        P<IVariant> tree;
        try {
            tree = make<CJsonParser>()->parse(uri);
        } catch (const CException&) {
            continue;
        }
        // The reader can also return no tree without raising, as it does for an empty text.
        if (!tree)
            continue;
        ++read;
        for (bool pretty : {true, false}) {
            SCOPED_TRACE(utf8Of(wide(name)) + (pretty ? " pretty" : " compact"));
            const String text = make<CJsonPrinter>(pretty)->print(tree.get());
            EXPECT_TRUE(isStrictJson(utf8Of(text))) << utf8Of(text);
            P<IVariant> back = make<CJsonParser>()->parse(text);
            // Sameness is judged by printing again, not node by node: 1.23456789 goes out as
            // 1.23457 and passes, as the second text equals the first.
            EXPECT_EQ(printed(back.get(), pretty), wideText(text));
        }
    }
    // Fails the test if every document was skipped above, when no check would have run.
    EXPECT_GT(read, 0);
}
