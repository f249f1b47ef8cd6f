/*
 * Drives CXmlValueStore through the IValueStore interface and compares the exact bytes it leaves
 * on disk. Values are attributes of an element and sub-stores are its child elements; a store made
 * without a URI lives in memory only. Most tests open a file in the fixture's scratch folder,
 * change it through the store and read it back with fileOf, while others plant a file with
 * writeFile first to see how it is parsed. Tests also cover name escaping, number formats, failed
 * writes, reloads, and the factory that picks this store by URI.
 */
#include "kivo/CXmlValueStore.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CParseError.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CXmlValueStoreFactory.h"
#include "kivo/IPathes.h"
#include "kivo/IValueStoreManager.h"
#include "kivo/ValueStoreMode.h"

#include "kivo/EnumeratedTexts.h"
#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::enumeratedTexts;
using kivo::test::wideText;

namespace {

// The UTF-8 byte order mark. The store writes it at the start of a file, but reads files without
// it as well.
const std::string kBom = "\xEF\xBB\xBF";

String text(const wchar_t* wide) {
    return String::fromWChar(wide);
}

class CXmlValueStoreTest : public ::testing::Test {
protected:
    // Clears the global factory after each test, so global objects made by one test aren't there
    // for the next. The scratch folder still exists at this point, as members are destroyed after
    // TearDown.
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    CURI uriOf(const std::wstring& name) {
        return CURI(nativePathToUri(String::fromWChar(folder.file(name).c_str())).get());
    }
    P<IValueStore> open(const std::wstring& name, uint32_t mode = ValueStoreMode::kReadWrite) {
        return make<CXmlValueStore>(uriOf(name), mode);
    }
    // The file's bytes; "(none)" when there is no file.
    std::string fileOf(const std::wstring& name) {
        // The bytes come back raw, so comparisons also cover the byte order mark, tabs and line
        // ends.
        if (!ScratchFolder::exists(folder.file(name)))
            return "(none)";
        std::vector<uint8_t> bytes = ScratchFolder::read(folder.file(name));
        return std::string(bytes.begin(), bytes.end());
    }
    void writeFile(const std::wstring& name, const std::string& bytes) {
        // Writes just the given bytes; a caller that wants a byte order mark has to put it in.
        folder.write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    ScratchFolder folder;
};

TEST_F(CXmlValueStoreTest, EveryChangeRewritesTheWholeFile) {
    P<IValueStore> store = open(L"s.xml");
    // Opening a store for a missing file succeeds and creates nothing; the file appears with the
    // first change.
    EXPECT_EQ(fileOf(L"s.xml"), "(none)");

    store->storeInt(String("width"), 800);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore width=\"800\" />\n");
    store->storeString(String("title"), String("Main"));
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore width=\"800\" title=\"Main\" />\n");

    // Asking for a missing sub-store with write access is itself a change: the empty element is on
    // disk before it holds any value.
    P<IValueStore> window = store->openSubValueStore(String("window"), ValueStoreMode::kReadWrite);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore width=\"800\" title=\"Main\">\n\t<window />\n</valuestore>\n");
    // A change made through the sub-store rewrites the whole file of its root.
    window->storeInt(String("x"), 10);
    EXPECT_EQ(fileOf(L"s.xml"),
              kBom + "<valuestore width=\"800\" title=\"Main\">\n\t<window x=\"10\" />\n</valuestore>\n");

    // A new value keeps the place of the one it replaces.
    store->storeInt(String("width"), 1024);
    EXPECT_EQ(fileOf(L"s.xml"),
              kBom + "<valuestore width=\"1024\" title=\"Main\">\n\t<window x=\"10\" />\n</valuestore>\n");
}

TEST_F(CXmlValueStoreTest, ValuesAndSubStoresReadBackAfterReopening) {
    {
        // This store goes out of scope before the next open, so the second half can only see what
        // reached the file.
        P<IValueStore> store = open(L"s.xml");
        store->storeString(text(L"title"), text(L"Gr\u00fc\u00dfe \"quoted\" <&>"));
        // Too large for 32 bits, so it shows that the 64-bit path doesn't cut the value down.
        store->storeInt64(String("big"), -9000000000LL);
        store->storeBool(String("on"), true);
        // The store for the middle level is a temporary; the inner one has to stay usable after it
        // is released.
        P<IValueStore> deep = store->openSubValueStore(String("a"), 3)->openSubValueStore(String("b"), 3);
        deep->storeInt(String("n"), -7);
    }
    P<IValueStore> store = open(L"s.xml", ValueStoreMode::kRead);
    EXPECT_EQ(wideText(store->loadString(String("title"), String())), L"Gr\u00fc\u00dfe \"quoted\" <&>");
    EXPECT_EQ(store->loadInt64(String("big"), 0), -9000000000LL);
    EXPECT_TRUE(store->loadBool(String("on"), false));
    P<IValueStore> deep = store->openSubValueStore(String("a"), 1)->openSubValueStore(String("b"), 1);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->loadInt(String("n"), 0), -7);
    // Names are listed in the order in which they were first stored, not sorted.
    EXPECT_EQ(enumeratedTexts(store->getValueNames()), (std::vector<std::wstring>{L"title", L"big", L"on"}));
    EXPECT_EQ(enumeratedTexts(store->getSubValueStoreNames()), (std::vector<std::wstring>{L"a"}));
}

TEST_F(CXmlValueStoreTest, NamesAreEscapedIntoXmlNamesAndBack) {
    struct Case {
        const wchar_t* name;
        const char* attribute;
        // The name as it reads back, which differs from the stored one when that already looks
        // escaped: a__32__b is written unchanged and then listed as "a b".
        const wchar_t* listed;
    } cases[] = {
        {L"1st value", "__L__1st__32__value", L"1st value"},
        {L"-x", "__L__-x", L"-x"},
        {L"9", "__L__9", L"9"},
        {L"two words here", "two__32__words__32__here", L"two words here"},
        {L"a__32__b", "a__32__b", L"a b"},
        {L"_under.dot-dash:colon", "_under.dot-dash:colon", L"_under.dot-dash:colon"},
        {L"\u00e4rger", "\xC3\xA4rger", L"\u00e4rger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attribute);
        // Each case gets its own file, numbered by its place in the table, so the expected content
        // holds a single attribute.
        std::wstring file = std::wstring(L"n") + std::to_wstring(&c - cases) + L".xml";
        open(file)->storeString(text(c.name), String("v"));
        EXPECT_EQ(fileOf(file), kBom + "<valuestore " + c.attribute + "=\"v\" />\n");
        P<IValueStore> reopened = open(file);
        EXPECT_EQ(enumeratedTexts(reopened->getValueNames()), std::vector<std::wstring>{c.listed});
        // Loading goes by the listed name, so "a b" has to find the attribute written as a__32__b.
        EXPECT_EQ(wideText(reopened->loadString(text(c.listed), String("missing"))), L"v");
    }
}

TEST_F(CXmlValueStoreTest, NamesThatStayNoXmlNameAreRefusedBeforeAnythingChanges) {
    // Only some characters have an escape. An empty name, a leading dot, a slash, a tab, quotes
    // and markup characters are refused instead.
    const wchar_t* refused[] = {L"", L".hidden", L"a/b", L"<", L"a=b", L"say \"x\"", L"tab\there", L"a>b", L"&"};
    P<IValueStore> store = open(L"s.xml");
    P<IValueStore> memory = make<CXmlValueStore>();
    for (const wchar_t* name : refused) {
        SCOPED_TRACE(testing::Message() << "name #" << (&name - refused));
        EXPECT_THROW(store->storeString(text(name), String("v")), CInvalidArgError);
        EXPECT_THROW(store->storeInt(text(name), 1), CInvalidArgError);
        EXPECT_THROW(store->openSubValueStore(text(name), ValueStoreMode::kReadWrite), CInvalidArgError);
        EXPECT_THROW(memory->storeString(text(name), String("v")), CInvalidArgError);
        // Queries take the same names without throwing and just answer no.
        EXPECT_FALSE(store->hasValue(text(name)));
        EXPECT_FALSE(store->hasSubValueStore(text(name)));
    }
    // The names were checked before any change or write, so after all the refused calls there is
    // still no file.
    EXPECT_EQ(fileOf(L"s.xml"), "(none)");
    try {
        store->storeString(text(L"a/b"), String("v"));
        FAIL();
    } catch (const CInvalidArgError& e) {
        // The message carries the method that was called and the refused name in single quotes, so
        // a caller can trace the bad name.
        EXPECT_NE(wideText(e.getMessage()).find(L"CXmlValueStore::storeString"), std::wstring::npos);
        EXPECT_NE(wideText(e.getMessage()).find(L"'a/b'"), std::wstring::npos);
    }
}

// Doubles are stored as text with six significant digits, so precision is lost on the way:
// 3.14159265 comes back as 3.14159. 1000000 has seven digits and switches to exponent form,
// written with three exponent digits.
TEST_F(CXmlValueStoreTest, DoublesKeepSixSignificantDigits) {
    P<IValueStore> store = open(L"s.xml");
    struct Case {
        double value;
        const wchar_t* text;
        double readBack;
    } cases[] = {
        {0.1234567, L"0.123457", 0.123457},
        {1000000.0, L"1e+006", 1000000.0},
        {3.14159265, L"3.14159", 3.14159},
        {-2.5, L"-2.5", -2.5},
        {0.0, L"0", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        store->storeDouble(String("d"), c.value);
        EXPECT_EQ(wideText(store->loadString(String("d"), String())), c.text);
        // The default of 9.0 matches no case, so a value that wasn't found can't pass for one that
        // was.
        EXPECT_DOUBLE_EQ(store->loadDouble(String("d"), 9.0), c.readBack);
    }
    // A missing value reads back its default through the same text.
    bool found = true;
    EXPECT_DOUBLE_EQ(store->loadDouble(String("missing"), 0.1234567, &found), 0.123457);
    EXPECT_FALSE(found);
}

TEST_F(CXmlValueStoreTest, TypedLoadsConvertTheText) {
    writeFile(L"s.xml", kBom + "<valuestore t=\"true\" T=\"TRUE\" t2=\"True\" one=\"1\" empty=\"\" n=\"42\" "
                               "neg=\"-17\" bad=\"12abc\" sp=\" 5\" f=\"2.5\" nf=\"2,5\" />");
    P<IValueStore> store = open(L"s.xml");
    struct BoolCase {
        const char* name;
        bool defaultValue;
        bool expected;
    } bools[] = {{"t", false, true},  {"T", true, false},  {"t2", true, false},
                 {"one", true, false}, {"empty", true, false}, {"missing", true, true},
                 {"missing", false, false}};
    // Only the exact text "true" counts as true. "TRUE", "True", "1" and empty text are false even
    // where the default is true, because the default applies to missing values only.
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->loadBool(String(c.name), c.defaultValue), c.expected);
    }

    bool found = false;
    EXPECT_EQ(store->loadInt(String("n"), 0, &found), 42);
    EXPECT_TRUE(found);
    EXPECT_EQ(store->loadInt(String("neg"), 0), -17);
    // Empty text is a value that exists: it reads as 0 and is reported as found, while a missing
    // name gives the default 5.
    EXPECT_EQ(store->loadInt(String("empty"), 5, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(store->loadInt(String("missing"), 5, &found), 5);
    EXPECT_FALSE(found);
    EXPECT_EQ(store->loadInt64(String("missing"), -5000000000LL), -5000000000LL);
    EXPECT_DOUBLE_EQ(store->loadDouble(String("f"), 0.0), 2.5);

    // The whole text has to be an integer: trailing letters in "12abc", the leading space in " 5"
    // and the point in "2.5" each make the load fail.
    const char* badInts[] = {"bad", "sp", "f"};
    for (const char* name : badInts) {
        SCOPED_TRACE(name);
        try {
            store->loadInt(String(name), 0);
            // ADD_FAILURE lets the loop go on to the other names, where FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const CParseError& e) {
            EXPECT_EQ(wideText(e.getMessage()), L"Error parsing integer.");
            EXPECT_EQ(wideText(e.getType()), L"Parse error");
        }
        EXPECT_THROW(store->loadInt64(String(name), 0), CParseError);
    }
    try {
        // The decimal separator is a point; the comma in "2,5" isn't read as one and the load
        // fails.
        store->loadDouble(String("nf"), 0.0);
        ADD_FAILURE() << "no error";
    } catch (const CParseError& e) {
        EXPECT_EQ(wideText(e.getMessage()), L"Error parsing floating point value.");
    }
}

TEST_F(CXmlValueStoreTest, ByteBlocksAreBase64Text) {
    P<IValueStore> store = open(L"s.xml");
    const uint8_t bytes[] = {0, 1, 2, 0xFE, 0xFF};
    store->storeBinary(String("b"), bytes, sizeof bytes);
    // Base64 takes three bytes at a time: 00 01 02 gives AAEC, and the remaining FE FF gives /v8
    // with one = as padding.
    EXPECT_EQ(wideText(store->loadString(String("b"), String())), L"AAEC/v8=");
    P<IMemoryBlock> read = store->loadBinary(String("b"), nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getSize(), sizeof bytes);
    EXPECT_EQ(std::memcmp(read->getData(), bytes, sizeof bytes), 0);

    P<IMemoryBlock> fallback = CMemoryBlock::create(3);
    bool found = true;
    // The default block is handed back as the same object, not as a copy.
    EXPECT_EQ(store->loadBinary(String("missing"), fallback, &found).get(), fallback.get());
    EXPECT_FALSE(found);
    // The overload that takes a memory block isn't implemented and throws, unlike the one above
    // that takes a pointer and a size.
    EXPECT_THROW(store->storeBinary(String("b"), *fallback), CMethodNotImplementedError);
}

TEST_F(CXmlValueStoreTest, FilesThatDoNotParseNameTheFileAndLine) {
    struct Case {
        const char* bytes;
        const wchar_t* message;
    } cases[] = {
        {"", L"XML Parse Error in file 'broken.xml', line ?."},
        {"   \n ", L"XML Parse Error in file 'broken.xml', line ?."},
        {"\xEF\xBB\xBF<valuestore a=\"1\">\n\t<window>\n</valuestore>\n", L"XML Parse Error in file 'broken.xml', line 3."},
        {"<valuestore a=\"1\" a=\"2\" />", L"XML Parse Error in file 'broken.xml', line 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes);
        writeFile(L"broken.xml", c.bytes);
        try {
            // The file is parsed while the store is being made, so the error comes from opening
            // and not from the first load.
            open(L"broken.xml");
            ADD_FAILURE() << "opened";
        } catch (const CParseError& e) {
            EXPECT_EQ(wideText(e.getMessage()), c.message);
            EXPECT_EQ(wideText(e.getType()), L"Parse error");
        }
        // Through the manager the open fails the same way.
        EXPECT_THROW(openValueStore(uriOf(L"broken.xml"), 3), CParseError);
    }
}

TEST_F(CXmlValueStoreTest, ARootOfAnotherNameIsKeptAndWhatSurroundsItDropped) {
    writeFile(L"s.xml", "<?xml version=\"1.0\"?>\n<!-- note -->\n<settings a=\"1\">\n  <inner/>\n</settings>\n");
    P<IValueStore> store = open(L"s.xml");
    EXPECT_EQ(store->loadInt(String("a"), 0), 1);
    EXPECT_TRUE(store->hasSubValueStore(String("inner")));
    // The first change writes the file in the store's own layout: the declaration and the comment
    // are gone, the two-space indent is now a tab, and a byte order mark is added. The root keeps
    // the name settings.
    store->storeInt(String("b"), 2);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<settings a=\"1\" b=\"2\">\n\t<inner />\n</settings>\n");
}

TEST_F(CXmlValueStoreTest, SubStoresAreMadeOnlyWithWriteAccess) {
    P<IValueStore> store = open(L"s.xml");
    // Without write access a missing sub-store gives null, and the file isn't touched.
    EXPECT_EQ(store->openSubValueStore(String("w"), ValueStoreMode::kRead), nullptr);
    EXPECT_EQ(fileOf(L"s.xml"), "(none)");

    P<IValueStore> first = store->openSubValueStore(String("w"), ValueStoreMode::kWrite);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getMode(), ValueStoreMode::kWrite);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore>\n\t<w />\n</valuestore>\n");
    // A second object over the same element sees the first one's changes.
    P<IValueStore> second = store->openSubValueStore(String("w"), ValueStoreMode::kRead);
    first->storeInt(String("x"), 1);
    EXPECT_EQ(second->loadInt(String("x"), 0), 1);

    // The sub-store keeps its root alive.
    store = nullptr;
    second->storeInt(String("y"), 2);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore>\n\t<w x=\"1\" y=\"2\" />\n</valuestore>\n");
}

TEST_F(CXmlValueStoreTest, RemovalsRewriteTheFileExceptForAMissingSubStore) {
    P<IValueStore> store = open(L"s.xml");
    store->storeInt(String("a"), 1);
    store->openSubValueStore(String("sub"), 3)->storeInt(String("x"), 1);
    store->removeValue(String("a"));
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore>\n\t<sub x=\"1\" />\n</valuestore>\n");
    store->removeSubValueStore(String("sub"));
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore />\n");

    // With the file deleted, its return tells whether a call wrote: a content comparison couldn't,
    // since the content would be the same.
    DeleteFileW(folder.file(L"s.xml").c_str());
    store->removeSubValueStore(String("none"));
    EXPECT_EQ(fileOf(L"s.xml"), "(none)");
    // Removing a value writes even if there was none, so the file is back, with just the empty
    // root.
    store->removeValue(String("none"));
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore />\n");
}

TEST_F(CXmlValueStoreTest, TheModeIsRecordedButNotEnforced) {
    P<IValueStore> store = open(L"s.xml", ValueStoreMode::kRead);
    EXPECT_EQ(store->getMode(), ValueStoreMode::kRead);
    // The store was opened for reading only, yet the change is taken and written. Callers who need
    // read-only behaviour must check getMode themselves.
    store->storeInt(String("a"), 1);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore a=\"1\" />\n");
}

TEST_F(CXmlValueStoreTest, AFailedWriteKeepsTheChangeAndTheNextChangeWritesAgain) {
    P<IValueStore> store = open(L"s.xml");
    store->storeInt(String("a"), 1);
    // A share mode of 0 bars every other open of the file while this handle lives, which makes the
    // store's write fail.
    HANDLE lock = CreateFileW(folder.file(L"s.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_THROW(store->storeInt(String("b"), 2), CException);
    // Must come before fileOf below, since the handle blocks reading as well as writing.
    CloseHandle(lock);
    // The change was made in memory before the write was tried, and a failed write doesn't undo
    // it. The file keeps its old content until the next write.
    EXPECT_EQ(store->loadInt(String("b"), 0), 2);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore a=\"1\" />\n");
    // Writes the complete content, so the value left over from the failed attempt gets to disk
    // without being stored again.
    store->save();
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore a=\"1\" b=\"2\" />\n");
}

TEST_F(CXmlValueStoreTest, ReloadReadsTheFileAgainAndRetiresOlderSubStores) {
    P<IValueStore> store = open(L"s.xml");
    P<IValueStore> sub = store->openSubValueStore(String("sub"), 3);
    sub->storeInt(String("x"), 1);
    // Changes the file behind the store's back. The store doesn't notice until reload is called.
    writeFile(L"s.xml", "<valuestore a=\"5\"><sub x=\"2\"/></valuestore>");
    store->reload();
    EXPECT_EQ(store->loadInt(String("a"), 0), 5);
    // A sub-store opened after the reload sees the new value 2.
    EXPECT_EQ(store->openSubValueStore(String("sub"), 1)->loadInt(String("x"), 0), 2);
    // The old sub-store belongs to the content that was replaced. It throws on loads and stores
    // alike instead of working on stale data.
    EXPECT_THROW(sub->loadInt(String("x"), 0), CInvalidObjectStateError);
    EXPECT_THROW(sub->storeInt(String("x"), 3), CInvalidObjectStateError);
}

// TinyXML reads elements by recursion: a reload must refuse a file nested
// too deep as the open does, and keep what the store held.
TEST_F(CXmlValueStoreTest, AReloadRefusesAFileNestedTooDeepAndKeepsTheContent) {
    P<IValueStore> store = open(L"s.xml");
    store->storeInt(String("a"), 1);
    std::string deep;
    // The tags are never closed, and 100000 levels go far beyond the limit of 512. The error must
    // name the depth, so the check has to act before the recursion gets that deep.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    writeFile(L"s.xml", deep);
    try {
        store->reload();
        ADD_FAILURE() << "reloaded";
    } catch (const CParseError& e) {
        EXPECT_EQ(wideText(e.getMessage()), L"XML Parse Error in file 's.xml', line 1: elements nested deeper than 512.");
    }
    // The failed reload left the earlier content in place, so the value stored before is still
    // there.
    EXPECT_EQ(store->loadInt(String("a"), 0), 1);
}

TEST_F(CXmlValueStoreTest, TheInMemoryStoreKeepsOneElementPerValue) {
    P<IValueStore> store = make<CXmlValueStore>();
    EXPECT_EQ(store->getMode(), ValueStoreMode::kReadWrite);
    store->storeString(String("a"), String("first"));
    // Storing under an existing name replaces the value, so the name is listed once further down.
    store->storeString(String("a"), String("second"));
    store->storeInt(String("1st value"), 7);
    store->storeString(String("empty"), String());
    EXPECT_EQ(wideText(store->loadString(String("a"), String())), L"second");
    EXPECT_EQ(store->loadInt(String("1st value"), 0), 7);
    bool found = false;
    // An empty string is a stored value: it is found and returned, and the default "d" isn't used.
    EXPECT_EQ(wideText(store->loadString(String("empty"), String("d"), &found)), L"");
    EXPECT_TRUE(found);
    EXPECT_TRUE(store->hasValue(String("a")));
    EXPECT_EQ(enumeratedTexts(store->getValueNames()), (std::vector<std::wstring>{L"a", L"1st value", L"empty"}));

    P<IValueStore> sub = store->openSubValueStore(String("sub"), 3);
    sub->storeBool(String("on"), true);
    // Values and sub-stores are told apart: a sub-store's name doesn't count as a value.
    EXPECT_FALSE(store->hasValue(String("sub")));
    EXPECT_TRUE(store->openSubValueStore(String("sub"), 1)->loadBool(String("on"), false));

    store->removeValue(String("a"));
    EXPECT_FALSE(store->hasValue(String("a")));
    EXPECT_EQ(wideText(store->loadString(String("a"), String("gone"))), L"gone");
    EXPECT_EQ(enumeratedTexts(store->getValueNames()), (std::vector<std::wstring>{L"1st value", L"empty"}));
    // Nothing to save or reload.
    store->save();
    // There is no file behind this store, so the reload must leave the content alone and not empty
    // it.
    store->reload();
    EXPECT_EQ(store->loadInt(String("1st value"), 0), 7);
}

TEST_F(CXmlValueStoreTest, WholeDocumentOperationsAreNotImplemented) {
    P<IValueStore> store = open(L"s.xml");
    P<IValueStore> target = make<CXmlValueStore>();
    try {
        store->assignTo(*target);
        FAIL();
    } catch (const CMethodNotImplementedError& e) {
        EXPECT_NE(wideText(e.getMessage()).find(L"CXmlValueStore::assignTo"), std::wstring::npos);
    }
}

TEST_F(CXmlValueStoreTest, TheFactoryServesXmlFileURIsOnly) {
    struct Case {
        const wchar_t* uri;
        bool served;
    } cases[] = {
        {L"file:///C:/dir/Settings.XML", true},
        {L"FILE:///C:/dir/s.xml", true},
        {L"file:///C:/dir/s.json", false},
        {L"file:///C:/dir/s.ini", false},
        {L"file:///C:/dir/xml", false},
        {L"file:///C:/dir/s.xml.bak", false},
        {L"http://host/s.xml", false},
        {L"s.xml", false},
    };
    // Scheme and extension are compared without regard to case, and only the last extension
    // counts, so s.xml.bak isn't served. A file called plain xml has no extension, and s.xml alone
    // has no file scheme.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uri);
        CURI uri(text(c.uri));
        P<IValueStore> store = CXmlValueStoreFactory().open(uri, ValueStoreMode::kRead);
        EXPECT_EQ(store != nullptr, c.served);
        // The cast also takes the null of an unserved URI and gives null back, so one check covers
        // both outcomes.
        EXPECT_EQ(cast<CXmlValueStore>(store.get()) != nullptr, c.served);
    }
    // The global manager hands .xml files to it.
    P<IValueStore> store = openValueStore(uriOf(L"g.xml"), 3);
    ASSERT_NE(cast<CXmlValueStore>(store.get()), nullptr);
    store->storeInt(String("a"), 1);
    EXPECT_EQ(fileOf(L"g.xml"), kBom + "<valuestore a=\"1\" />\n");
}

} // namespace
