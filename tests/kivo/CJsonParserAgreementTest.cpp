// A text is read from its own buffer; a stream through the peekable stream.
// Both must give the same tree, or the same error, for every input.
#include "kivo/CJsonParser.h"

#include "kivo/CParserBase.h"

#include "kivo/CException.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CStringInStream.h"
#include "kivo/CTextFileReader.h"
#include "kivo/CURI.h"
#include "kivo/CVariantArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantMap.h"
#include "kivo/CVariantNull.h"
#include "kivo/CVariantString.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"
#include "kivo/IInStream.h"
#include "kivo/NativePath.h"

#include "kivo/JsonTestSuite.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::jsonTestSuiteFiles;
using kivo::test::jsonTestSuiteFolder;
using kivo::test::wideText;

namespace {

// The whole tree as text: every node's class and exact value, keys in the
// map's order, lengths before texts so that no two trees print alike.
std::wstring dump(IVariant* node) {
    if (!node)
        return L"none";
    if (CVariantMap* map = cast<CVariantMap>(node)) {
        std::wstring text = L"{";
        P<IArray> keys = map->getKeys();
        for (int32_t i = 0; i < keys->getCount(); ++i) {
            String key(cast<IString>(keys->get(i)));
            std::wstring name = wideText(key);
            text += std::to_wstring(name.size()) + L":" + name + L"=" + dump(map->get(key).get()) + L";";
        }
        return text + L"}";
    }
    if (CVariantArray* array = cast<CVariantArray>(node)) {
        std::wstring text = L"[";
        for (int32_t i = 0; i < array->getCount(); ++i)
            text += dump(array->get(i).get()) + L",";
        return text + L"]";
    }
    if (CVariantString* string = cast<CVariantString>(node)) {
        std::wstring value = wideText(string->getValue());
        return L"s" + std::to_wstring(value.size()) + L":" + value;
    }
    if (CVariantInt64* number = cast<CVariantInt64>(node))
        return L"i" + std::to_wstring(number->getValue());
    if (CVariantDouble* number = cast<CVariantDouble>(node)) {
        double value = number->getValue();
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return L"d" + std::to_wstring(bits);
    }
    if (CVariantBoolean* boolean = cast<CVariantBoolean>(node))
        return boolean->getValue() ? L"true" : L"false";
    if (cast<CVariantNull>(node))
        return L"null";
    return L"unknown node";
}

// The tree, or the class, type title and message of the error raised.
template <class Read>
std::wstring outcome(Read read) {
    try {
        P<IVariant> root = read();
        return dump(root.get());
    } catch (const CException& error) {
        return L"error " + wideText(String(typeName(typeid(error)))) + L" " + wideText(error.getType()) + L": " +
               wideText(error.getMessage());
    }
}

std::wstring fromText(const String& text) {
    return outcome([&] { return make<CJsonParser>()->parse(text); });
}

// What a text read as a stream gives: the units up to the first U+0000.
std::wstring fromStream(const String& text) {
    if (text->getLength() == 0)
        return L"none";
    String units = String::toWChar(text);
    return outcome([&] {
        P<IInStream> stream(make<CStringInStream>(static_cast<const wchar_t*>(units->getData())));
        return make<CJsonParser>()->parseStream(stream);
    });
}

String wide(const std::wstring& text) {
    return String::fromWChar(text.data(), static_cast<int>(text.size()));
}

std::string printable(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out;
}

// Our own cases, each read whole and cut short at every length, so that
// every error also comes at the very end of the input.
const std::wstring kCases[] = {
    // strings: runs of plain characters broken by every escape
    L"[\"plain run\", \"\"]",
    L"[\"a\\\"b\\\\c\\/d\\be\\ff\\ng\\rh\\ti\"]",
    L"[\"\\u00e9\\U00E9\\u0041bc\\uFFFF\\u0000end\"]",
    L"[\"\\ud83d\\ude00 pair, lone \\ud800 and \\udc00\"]",
    L"[\"raw pair \U0001F600 and raw lone \xD800 x \xDC00\"]",
    L"[\"raw\nline\tbreak\r\x01\x1F\"]",
    L"[\"\\x\"]",
    L"[\"\\u12\"]  ",
    L"[\"\\u12G4\"]",
    L"[\"abc\\",
    L"{\"k\\u0065y\": 1, \"key\": 2, \"\\\"\": 3}",
    // numbers of every form and range
    L"[0, -0, 12, -12, 1.5, -.5, 1., 1.0, 1.000001, 1.00001, 5e1, 5e-1, 1e2, 1E-2, 2e+1, 2e-+1, 0.5e1, -]",
    L"[9007199254740993, 9223372036854775807, -9223372036854775808]",
    L"[9223372036854775808]",
    L"[-9223372036854775809]",
    L"[9223372036854775807e1]",
    L"[1e400]",
    L"[1e-400]",
    L"[1e99999999999]",
    L"[1e2147483647]",
    L"[01]",
    L"[1 2]",
    L"[.]",
    L"[-x]",
    // words
    L"[true, false, null, NULL, Null, nUlL]",
    L"[True]",
    L"[FALSE]",
    L"[tRUE]",
    L"[fals]",
    L"[falsy]",
    L"[nulx]",
    L"[tru",
    // structure
    L"junk 12 \"q\" {\"a\": {\"b\": [1, {\"c\": []}]}, \"d\": {}} trailing ]]",
    L"\xFEFF[ \t\r\n1 \t\r\n, \t\r\n2 \t\r\n]",
    L"{\"a\": 1, \"b\": [true, null], \"a\": \"x\"}",
    L"{\"a\" 1}",
    L"{\"a\":1,}",
    L"{a: 1}",
    L"{\"a\": 1 \"b\": 2}",
    L"[1,]",
    L"[x]",
    L"  ",
    L"no document at all",
    std::wstring(L"[1]\0[", 5),
    std::wstring(L"[\0 1]", 5),
};

TEST(CJsonParserAgreementTest, TextAndStreamAgreeOnOurOwnCasesAndEveryCutOfThem) {
    for (const std::wstring& text : kCases) {
        for (size_t length = 0; length <= text.size(); ++length) {
            String cut = wide(text.substr(0, length));
            EXPECT_EQ(fromText(cut), fromStream(cut)) << printable(text.substr(0, length));
        }
    }
}

// A byte stream of UTF-16 units whose last byte stands alone: that byte adds
// no character, wherever the cut falls. A whole document reads as the same
// tree, one cut short fails as well (the stream still holds a byte, so the
// message may tell of a character missing rather than of the end).
TEST(CJsonParserAgreementTest, AStrayLastByteOfAStreamAddsNoCharacter) {
    auto outcomeOf = [](const std::vector<uint8_t>& bytes) {
        std::wstring read = outcome([&] {
            P<IInStream> stream(CMemoryIOStream::create(
                CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data()).get()));
            return make<CJsonParser>()->parseStream(stream);
        });
        return read.compare(0, 5, L"error") == 0 ? std::wstring(L"error") : read;
    };
    for (const std::wstring& text : kCases) {
        for (size_t length = 0; length <= text.size(); ++length) {
            std::vector<uint8_t> units;
            for (size_t i = 0; i < length; ++i) {
                units.push_back(static_cast<uint8_t>(text[i] & 0xFF));
                units.push_back(static_cast<uint8_t>(text[i] >> 8));
            }
            std::vector<uint8_t> odd = units;
            odd.push_back(static_cast<uint8_t>('"'));
            EXPECT_EQ(outcomeOf(odd), outcomeOf(units)) << printable(text.substr(0, length));
        }
    }
}

TEST(CJsonParserAgreementTest, TextAndStreamAgreeOnNestingUpToAndPastTheLimit) {
    for (int depth : {CJsonParser::kMaxDepth - 1, CJsonParser::kMaxDepth, CJsonParser::kMaxDepth + 1}) {
        std::wstring arrays(static_cast<size_t>(depth), L'[');
        arrays += std::wstring(static_cast<size_t>(depth), L']');
        std::wstring objects;
        for (int i = 0; i < depth; ++i)
            objects += L"{\"a\":";
        objects += L"1" + std::wstring(static_cast<size_t>(depth), L'}');
        for (const std::wstring& text : {arrays, objects}) {
            std::wstring read = fromText(wide(text));
            EXPECT_EQ(read, fromStream(wide(text))) << depth;
            EXPECT_EQ(read.compare(0, 5, L"error") == 0, depth > CJsonParser::kMaxDepth) << depth;
        }
    }
}

// Objects that repeat their keys, many keys of one hash slot among them, and
// keys written with escapes beside the same keys without.
TEST(CJsonParserAgreementTest, TextAndStreamAgreeOnManyRepeatedAndDistinctKeys) {
    std::wstring text = L"[";
    for (int entry = 0; entry < 300; ++entry) {
        text += entry ? L",{" : L"{";
        for (int key = 0; key < 12; ++key) {
            int name = (entry * 7 + key * 13) % (entry % 3 ? 20 : 2000);
            text += key ? L"," : L"";
            text += L"\"name" + std::to_wstring(name) + L"\": " + std::to_wstring(entry * key);
        }
        text += L",\"n\\u0061me1\": \"escaped\", \"\": 0, \"\\u00e9\": 1, \"\xE9\": 2}";
    }
    text += L"]";
    std::wstring read = fromText(wide(text));
    EXPECT_EQ(read, fromStream(wide(text)));
    EXPECT_EQ(read.compare(0, 2, L"[{"), 0);
}

TEST(CJsonParserAgreementTest, TextsOfOtherEncodingsAreReadAsTheirCharacters) {
    const char utf8[] = "{\"caf\xC3\xA9\": [\"\xF0\x9F\x98\x80\", 1.5, true]}";
    String text = String::fromUTF8(utf8);
    EXPECT_EQ(fromText(text), fromStream(text));
    EXPECT_EQ(fromText(text), fromText(String(L"{\"caf\u00e9\": [\"\U0001F600\", 1.5, true]}")));
}

// Every operation of the scanner in turn, each answer or error logged, over
// the text as a stream and as a text.
std::wstring scannerLog(CParserBase& scanner) {
    std::wstring log;
    auto step = [&](const wchar_t* name, const std::function<std::wstring()>& operation) {
        log += name;
        log += L" ";
        try {
            log += operation();
        } catch (const CException& error) {
            log += L"error " + wideText(error.getType()) + L": " + wideText(error.getMessage());
        }
        log += L"\n";
    };
    auto flag = [](bool value) { return std::wstring(value ? L"yes" : L"no"); };
    for (int round = 0; round < 4; ++round) {
        step(L"skip", [&] { scanner.skipIgnoredChars(); return std::wstring(); });
        step(L"peek", [&] { return std::wstring(1, scanner.peekChar()); });
        step(L"zero", [&] { return flag(scanner.isZeroNext()); });
        step(L"digit", [&] { return flag(scanner.isDigitNext()); });
        step(L"nonzero", [&] { return flag(scanner.isNonZeroDigitNext()); });
        step(L"expect a", [&] { scanner.expectChar(L'a'); return std::wstring(); });
        step(L"any case B", [&] { scanner.expectCharAnyCase(L'B'); return std::wstring(); });
        step(L"more", [&] { return flag(scanner.hasMore()); });
        step(L"advance 2", [&] { scanner.advance(2); return std::wstring(); });
    }
    step(L"advance past the end", [&] { scanner.advance(100); return std::wstring(); });
    step(L"more", [&] { return flag(scanner.hasMore()); });
    return log;
}

TEST(CJsonParserAgreementTest, TheScannerAnswersAlikeForATextAndAStream) {
    for (const wchar_t* text : {L" \t\r\nab1 0 x Ab 9", L"a", L"", L"  ", L"aB01bBb aaaa"}) {
        P<CParserBase> fromText = make<CParserBase>();
        fromText->setTextInput(String(text));
        P<CParserBase> fromStream = make<CParserBase>();
        P<IInStream> stream(make<CStringInStream>(text));
        fromStream->setInput(stream.get());
        EXPECT_EQ(scannerLog(*fromText), scannerLog(*fromStream)) << printable(text);
    }
}

TEST(CJsonParserAgreementTest, TextAndStreamAgreeOnEveryFileOfJSONTestSuite) {
    const std::wstring folder = jsonTestSuiteFolder();
    const std::vector<std::wstring> names = jsonTestSuiteFiles(L"*.json");
    if (names.empty())
        GTEST_SKIP() << "no JSONTestSuite files in " << KIVO_JSON_TEST_SUITE_DIR
                     << " (set KIVO_JSON_TEST_SUITE_DIR to its test_parsing folder)";

    for (const std::wstring& name : names) {
        CURI uri(toUri(String((folder + L"\\" + name).c_str())).get());
        // The file as the store reads it: decoded by the text reader, then parsed.
        std::wstring read = outcome([&] { return make<CJsonParser>()->parse(uri); });
        String text = make<CTextFileReader>(uri, CTextFileReader::kHintUTF8OrCodePage)->getText();
        EXPECT_EQ(read, fromStream(text)) << printable(name);
    }
}

} // namespace
