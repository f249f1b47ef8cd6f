// The settings exports as a host sees them through kivo.dll: XML files in a
// scratch folder, the in-memory store, and what each export answers for
// invalid handles and caught failures.
#include "capi/HostTestSupport.h"
#include "capi/ProcessMemory.h"
#include "kivo/win32/ScratchFolder.h"
#include "kivo/win32/ScratchRegistryKey.h"

#include "StrictJson.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace kivo::test;

namespace {

// The UTF-8 byte order mark. Saved XML files begin with it; the JSON files expected below do not.
const std::string kBom = "\xEF\xBB\xBF";

// Googletest builds a new fixture object for each test, so each one has its own scratch folder and
// names such as s.xml can be reused without one test seeing another's file.
class ValueStoreExports : public ::testing::Test {
protected:
    // Runs once the handles local to the test body are gone, and before the folder member is
    // destroyed.
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    std::wstring uriOf(const std::wstring& name) { return takeText(KIVO_NativePathToUri(folder.file(name).c_str())); }
    // Mode 3 is used where a test stores and mode 1 where it just loads. With mode 3 a missing
    // sub-store is created; with mode 1 it gives a handle holding no object.
    KIVO_HANDLE open(const std::wstring& name, unsigned mode = 3) { return KIVO_OpenValueStore(uriOf(name).c_str(), mode); }
    // Gives the raw bytes, so that comparisons cover the byte order mark, the tabs and the line
    // ends as well.
    std::string fileOf(const std::wstring& name) {
        std::vector<uint8_t> bytes = ScratchFolder::read(folder.file(name));
        return std::string(bytes.begin(), bytes.end());
    }
    void writeFile(const std::wstring& name, const std::string& bytes) {
        folder.write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    ScratchFolder folder;
};

TEST_F(ValueStoreExports, StoresWriteTheSettingsFileOnEveryChange) {
    Handle store(open(L"s.xml"));
    ASSERT_NE(store.get(), nullptr);
    // Opening a missing file succeeds but creates nothing; the first store does that.
    EXPECT_FALSE(ScratchFolder::exists(folder.file(L"s.xml")));

    KIVO_ValueStoreStoreInt(store.get(), L"width", 800);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore width=\"800\" />\n");
    KIVO_ValueStoreStoreString(store.get(), L"title", L"Main");
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore width=\"800\" title=\"Main\" />\n");
    // Opening a missing sub-store with mode 3 is a change in itself: the empty element is saved
    // before it holds a value.
    Handle window(KIVO_OpenSubValueStore(store.get(), L"window", 3));
    ASSERT_EQ(KIVO_ImageObject_IsValid(window.get()), 1);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore width=\"800\" title=\"Main\">\n\t<window />\n</valuestore>\n");
    // A store through the sub-store's handle saves the whole document, attributes of the root
    // included.
    KIVO_ValueStoreStoreInt(window.get(), L"x", 10);
    // The stream was opened without delete-on-close: the file outlives it.
    EXPECT_EQ(fileOf(L"s.xml"),
              kBom + "<valuestore width=\"800\" title=\"Main\">\n\t<window x=\"10\" />\n</valuestore>\n");
}

TEST_F(ValueStoreExports, ValuesOfEachTypeReadBackFromTheFile) {
    {
        // The block releases the first store, so that the loads below go through a store opened
        // anew from the file.
        Handle store(open(L"s.xml"));
        KIVO_ValueStoreStoreBool(store.get(), L"on", 1);
        KIVO_ValueStoreStoreBool(store.get(), L"off", 0x100);  // only the lowest byte counts
        KIVO_ValueStoreStoreInt(store.get(), L"1st value", -5);
        // Doubles are kept with six significant digits: 0.1234567 reads back as 0.123457.
        KIVO_ValueStoreStoreDouble(store.get(), L"ratio", 0.1234567);
        KIVO_ValueStoreStoreDouble(store.get(), L"million", 1e6);
        KIVO_ValueStoreStoreString(store.get(), L"name", L"Gr\u00fc\u00dfe & <mehr>");
        KIVO_ValueStoreStoreString(store.get(), L"none", nullptr);
        EXPECT_TRUE(hasNoLastError());
    }
    Handle store(open(L"s.xml", 1));
    EXPECT_EQ(KIVO_ValueStoreLoadBool(store.get(), L"on", 0), 1);
    // The default of 7 would come back as 1, so the 0 proves that the stored value was found.
    EXPECT_EQ(KIVO_ValueStoreLoadBool(store.get(), L"off", 7), 0);
    EXPECT_EQ(KIVO_ValueStoreLoadInt(store.get(), L"1st value", 0), -5);
    EXPECT_DOUBLE_EQ(KIVO_ValueStoreLoadDouble(store.get(), L"ratio", 0.0), 0.123457);
    EXPECT_DOUBLE_EQ(KIVO_ValueStoreLoadDouble(store.get(), L"million", 0.0), 1e6);
    // Read as a string, the number shows its text form, with an exponent of three digits.
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"million", nullptr)), L"1e+006");
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"name", nullptr)), L"Gr\u00fc\u00dfe & <mehr>");
    // Storing null wrote an empty text. The value therefore exists, and the default "d" is not
    // used.
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"none", L"d")), L"");
    // An XML attribute name can neither begin with a digit nor hold a space. "1st value" is
    // written with __L__ before the digit and the space as __32__, its character code in decimal.
    EXPECT_NE(fileOf(L"s.xml").find("__L__1st__32__value=\"-5\""), std::string::npos);
}

TEST_F(ValueStoreExports, MissingValuesGiveTheirDefaults) {
    Handle store(open(L"s.xml"));
    EXPECT_EQ(KIVO_ValueStoreLoadInt(store.get(), L"x", 5), 5);
    EXPECT_EQ(KIVO_ValueStoreLoadBool(store.get(), L"x", 1), 1);
    // A bool default is judged by its lowest byte, like a stored bool: 0x7 gives 1, and 0x100,
    // whose lowest byte is 0, gives 0.
    EXPECT_EQ(KIVO_ValueStoreLoadBool(store.get(), L"x", 0x7), 1);
    EXPECT_EQ(KIVO_ValueStoreLoadBool(store.get(), L"x", 0x100), 0);
    // The default is rounded to six significant digits too, so a caller may not get back exactly
    // the number passed in.
    EXPECT_DOUBLE_EQ(KIVO_ValueStoreLoadDouble(store.get(), L"x", 0.1234567), 0.123457);
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"x", L"fallback")), L"fallback");
    // A NULL default gives a new empty text, not NULL.
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"x", nullptr)), L"");
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(ValueStoreExports, InvalidHandlesAndNullTextsAnswerZeroWithoutError) {
    Handle store(open(L"s.xml"));
    KIVO_ValueStoreStoreInt(store.get(), L"x", 9);
    // Mode 1 does not create the missing sub-store, which makes this the way to get a handle that
    // is not null but holds no object.
    Handle none(KIVO_OpenSubValueStore(store.get(), L"nope", 1));
    ASSERT_NE(none.get(), nullptr);
    EXPECT_EQ(KIVO_ImageObject_IsValid(none.get()), 0);
    EXPECT_TRUE(hasNoLastError());

    KIVO_HANDLE invalid[] = {nullptr, none.get()};
    for (KIVO_HANDLE handle : invalid) {
        SCOPED_TRACE(handle ? "empty handle" : "NULL handle");
        // An invalid handle gives 0 and not the caller's default of 5; the default is for a value
        // missing from a valid store.
        EXPECT_EQ(KIVO_ValueStoreLoadInt(handle, L"x", 5), 0);
        EXPECT_EQ(KIVO_ValueStoreLoadBool(handle, L"x", 1), 0);
        EXPECT_EQ(KIVO_ValueStoreLoadDouble(handle, L"x", 2.5), 0.0);
        EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(handle, L"x", L"d")), kNullText);
        EXPECT_EQ(KIVO_OpenSubValueStore(handle, L"window", 3), nullptr);
        KIVO_ValueStoreStoreInt(handle, L"x", 1);
        KIVO_ValueStoreStoreString(handle, L"x", L"v");
        EXPECT_TRUE(hasNoLastError());
    }
    // A NULL name is as good as an invalid handle.
    EXPECT_EQ(KIVO_ValueStoreLoadInt(store.get(), nullptr, 5), 0);
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), nullptr, L"d")), kNullText);
    EXPECT_EQ(KIVO_OpenSubValueStore(store.get(), nullptr, 3), nullptr);
    KIVO_ValueStoreStoreInt(store.get(), nullptr, 1);
    EXPECT_EQ(KIVO_OpenValueStore(nullptr, 3), nullptr);
    EXPECT_TRUE(hasNoLastError());
    // The stores with a null handle, an empty handle or a null name left the file as the very
    // first store wrote it.
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore x=\"9\" />\n");
}

TEST_F(ValueStoreExports, URIsNoStoreServesGiveNullWithoutError) {
    // The end of the name decides: "s.xml.bak" contains .xml but ends in .bak, so no store takes
    // it. That is a null result without an error, unlike a file that fails to parse.
    const wchar_t* names[] = {L"s.ini", L"s", L"s.xml.bak"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::Message() << name);
        EXPECT_EQ(open(name), nullptr);
        EXPECT_TRUE(hasNoLastError());
    }
    EXPECT_EQ(KIVO_OpenValueStore(L"http://host/s.xml", 3), nullptr);
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(ValueStoreExports, FilesThatDoNotParseFailTheOpen) {
    struct Case {
        const char* bytes;
        const wchar_t* message;
    } cases[] = {
        {"", L"XML Parse Error in file 'broken.xml', line ?."},
        {"<valuestore>\n\t<a b=\"1\" b=\"2\" />\n</valuestore>\n", L"XML Parse Error in file 'broken.xml', line 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile(L"broken.xml", c.bytes);
        EXPECT_EQ(open(L"broken.xml"), nullptr);
        // Has to be read before the next export is called, since a call that succeeds clears the
        // error.
        LastError error;
        EXPECT_EQ(error.message.str(), c.message);
        EXPECT_EQ(error.type.str(), L"Parse error");
    }
}

TEST_F(ValueStoreExports, CaughtLoadFailuresGiveTheDefaultAndTheLastError) {
    // Neither text is a whole number of its kind: "12abc" is not cut down to 12, and a comma is
    // not taken as the decimal point.
    writeFile(L"s.xml", "<valuestore n=\"12abc\" d=\"1,5\" />");
    Handle store(open(L"s.xml"));
    ASSERT_NE(store.get(), nullptr);
    // The result looks the same as for a missing value; the last error is what tells the two
    // apart.
    EXPECT_EQ(KIVO_ValueStoreLoadInt(store.get(), L"n", 5), 5);
    {
        LastError error;
        EXPECT_EQ(error.message.str(), L"Error parsing integer.");
        EXPECT_EQ(error.type.str(), L"Parse error");
    }
    EXPECT_DOUBLE_EQ(KIVO_ValueStoreLoadDouble(store.get(), L"d", 2.5), 2.5);
    EXPECT_EQ(LastError().message.str(), L"Error parsing floating point value.");
    // The next call clears it.
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"n", L"d")), L"12abc");
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(ValueStoreExports, FailedStoresLeaveTheLastErrorAndKeepTheChange) {
    Handle store(open(L"s.xml"));
    KIVO_ValueStoreStoreInt(store.get(), L"a", 1);

    // The slash makes the name invalid. The error quotes it, and no such attribute appears in the
    // files checked below.
    KIVO_ValueStoreStoreInt(store.get(), L"a/b", 1);
    EXPECT_NE(LastError().message.str().find(L"'a/b'"), std::wstring::npos);

    // A share mode of 0 keeps others from opening the file while this handle is open, so the save
    // fails.
    HANDLE lock = CreateFileW(folder.file(L"s.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    KIVO_ValueStoreStoreInt(store.get(), L"b", 2);
    EXPECT_FALSE(hasNoLastError());
    CloseHandle(lock);
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore a=\"1\" />\n");
    // The failed save did not undo the change in memory. The file still lacks b at this point, but
    // the store answers 2.
    EXPECT_EQ(KIVO_ValueStoreLoadInt(store.get(), L"b", 0), 2);
    // A save writes the whole document, so storing c also brings the earlier b into the file.
    KIVO_ValueStoreStoreInt(store.get(), L"c", 3);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(fileOf(L"s.xml"), kBom + "<valuestore a=\"1\" b=\"2\" c=\"3\" />\n");
}

TEST_F(ValueStoreExports, SubStoreHandlesAreNewEachTimeAndSeeEachOther) {
    Handle store(open(L"s.xml"));
    Handle first(KIVO_OpenSubValueStore(store.get(), L"w", 3));
    // This handle is opened before x is stored and still sees it, so both handles must work on the
    // same data and not on copies.
    Handle second(KIVO_OpenSubValueStore(store.get(), L"w", 1));
    ASSERT_EQ(KIVO_ImageObject_IsValid(second.get()), 1);
    EXPECT_NE(first.get(), second.get());
    KIVO_ValueStoreStoreInt(first.get(), L"x", 4);
    EXPECT_EQ(KIVO_ValueStoreLoadInt(second.get(), L"x", 0), 4);
}

TEST_F(ValueStoreExports, TheEmptyXmlStoreLivesInMemoryOnly) {
    // There is no URI and hence no file to save to, yet storing, replacing and sub-stores work as
    // in a store with a file.
    Handle store(KIVO_OpenEmptyXmlValueStore());
    ASSERT_EQ(KIVO_ImageObject_IsValid(store.get()), 1);
    KIVO_ValueStoreStoreString(store.get(), L"a", L"first");
    KIVO_ValueStoreStoreString(store.get(), L"a", L"second");
    KIVO_ValueStoreStoreDouble(store.get(), L"d", 0.5);
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"a", nullptr)), L"second");
    EXPECT_DOUBLE_EQ(KIVO_ValueStoreLoadDouble(store.get(), L"d", 0.0), 0.5);
    Handle sub(KIVO_OpenSubValueStore(store.get(), L"sub", 3));
    KIVO_ValueStoreStoreBool(sub.get(), L"on", 1);
    EXPECT_EQ(KIVO_ValueStoreLoadBool(sub.get(), L"on", 0), 1);
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(ValueStoreExports, JsonSettingsFilesReachTheFileOnEveryStore) {
    Handle store(open(L"s.json"));
    ASSERT_NE(store.get(), nullptr);
    KIVO_ValueStoreStoreString(store.get(), L"name", L"caf\u00e9");
    KIVO_ValueStoreStoreDouble(store.get(), L"zoom", 1.5);
    Handle window(KIVO_OpenSubValueStore(store.get(), L"window", 3));
    KIVO_ValueStoreStoreInt(window.get(), L"x", 10);
    KIVO_ValueStoreStoreBool(window.get(), L"max", 1);
    EXPECT_TRUE(hasNoLastError());
    // Members come out sorted by name, not in the order of storing: window stands before zoom, and
    // max before x. There is no byte order mark and no line end after the last brace, and é is
    // written as the two bytes C3 A9.
    EXPECT_EQ(fileOf(L"s.json"), "{\n\t\"name\": \"caf\xC3\xA9\",\n\t\"window\": {\n\t\t\"max\": true,\n"
                                 "\t\t\"x\": 10\n\t},\n\t\"zoom\": 1.5\n}");

    Handle again(open(L"s.json", 1));
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(again.get(), L"name", nullptr)), L"caf\u00e9");
    Handle sub(KIVO_OpenSubValueStore(again.get(), L"window", 1));
    EXPECT_EQ(KIVO_ValueStoreLoadInt(sub.get(), L"x", 0), 10);
    EXPECT_EQ(KIVO_ValueStoreLoadBool(sub.get(), L"max", 0), 1);
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(ValueStoreExports, AReadOnlyJsonStoreAnswersLoadsAndRefusesStores) {
    // 2147483648 is one more than the largest 32-bit int, so loading it as an int gives the
    // default of 9, with no error. The text "true" is accepted as a bool, while the number 5 reads
    // as 0.
    const std::string content = "{\"big\":2147483648,\"s\":\"true\",\"n\":5}";
    writeFile(L"s.json", content);
    Handle store(open(L"s.json", 1));
    ASSERT_NE(store.get(), nullptr);
    EXPECT_EQ(KIVO_ValueStoreLoadInt(store.get(), L"big", 9), 9);
    EXPECT_EQ(KIVO_ValueStoreLoadBool(store.get(), L"s", 0), 1);
    EXPECT_EQ(KIVO_ValueStoreLoadBool(store.get(), L"n", 0), 0);
    EXPECT_TRUE(hasNoLastError());

    // The store was opened with mode 1, so the change is refused with an error and the file keeps
    // its bytes.
    KIVO_ValueStoreStoreInt(store.get(), L"n", 6);
    LastError error;
    EXPECT_EQ(error.message.str(), L"No write access");
    EXPECT_EQ(error.type.str(), L"FileAccessDeniedError");
    EXPECT_EQ(fileOf(L"s.json"), content);
}

TEST_F(ValueStoreExports, AJsonFileThatDoesNotParseFailsTheOpen) {
    const struct {
        const char* bytes;
        const wchar_t* message;
        const wchar_t* type;
    } cases[] = {
        {"{\"a\" 1}", L"Expected char ':' not found at postion 12 - found '1'", L"Parse error"},
        // Once read as an empty array: the byte that is no UTF-8 was dropped.
        {"[\xFF]", L"unknown object for parse value", L"JSONParser Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile(L"s.json", c.bytes);
        EXPECT_EQ(open(L"s.json"), nullptr);
        LastError error;
        EXPECT_EQ(error.message.str(), c.message);
        EXPECT_EQ(error.type.str(), c.type);
    }
}

namespace {

// The UTF-16 bytes of text after the mark of the given order.
std::string utf16File(const std::wstring& text, bool bigEndian) {
    // The mark is U+FEFF in the chosen order: FE FF for big-endian and FF FE for little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t unit : text) {
        // Each unit is split into two bytes: é, U+00E9, becomes E9 00 in little-endian order and
        // 00 E9 in big-endian order.
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// What an open of the file gives: the value of k, or the failure.
std::wstring openOutcome(KIVO_HANDLE store) {
    // Takes over the handle, so callers can pass the result of open directly and need not release
    // it.
    Handle held(store);
    if (!held.get()) {
        // Type and message become part of the outcome, so two opens count as equal only if they
        // also fail for the same reason.
        LastError error;
        return L"no store: " + error.type.str() + L": " + error.message.str();
    }
    // The default "(none)" keeps a missing k apart from a k that holds an empty text.
    return L"k = " + takeText(KIVO_ValueStoreLoadString(held.get(), L"k", L"(none)"));
}

} // namespace

// A UTF-16 settings file whose last byte is cut off opens as the file of
// its whole units does: a document cut short fails alike, a whole one gives
// its values, at every length and in both byte orders.
TEST_F(ValueStoreExports, AUtf16JsonFileOfAnOddByteCountOpensAsItsWholeUnits) {
    // The odd counts from 1 to 63 cut the short document at each of its positions; the three added
    // below cover longer files, with odd counts as well.
    std::vector<size_t> counts;
    for (size_t n = 1; n < 64; n += 2)
        counts.push_back(n);
    for (size_t n : {4095, 26 * 1024 + 1, 65535})
        counts.push_back(n);
    for (bool bigEndian : {false, true}) {
        for (size_t n : counts) {
            SCOPED_TRACE(std::to_string(n) + " bytes after the mark, " + (bigEndian ? "big" : "little") + "-endian");
            // {"k": "..."} of n / 2 units where that is room enough, else cut short.
            const size_t units = n / 2;
            const std::wstring frame = L"{\"k\": \"\"}";
            std::wstring value;
            // Every eleventh character is é, which takes two bytes in UTF-8 where the letters take
            // one, so the converted length differs from the number of units.
            for (size_t i = 0; frame.size() + value.size() < units; ++i)
                value += i % 11 == 10 ? L'\u00e9' : static_cast<wchar_t>(L'a' + i % 26);
            const std::wstring text = (L"{\"k\": \"" + value + L"\"}").substr(0, units);
            const std::string whole = utf16File(text, bigEndian);
            // The stray byte: the first of one more unit, never 0.
            writeFile(L"odd.json", whole + (bigEndian ? "\x6F" : "\x22"));
            writeFile(L"even.json", whole);
            // The outcomes of two differently named files are compared as text, which needs
            // failure messages that do not name the file.
            const std::wstring outcome = openOutcome(open(L"odd.json", 1));
            EXPECT_EQ(outcome, openOutcome(open(L"even.json", 1)));
            // From 9 units on the document is whole. Checking the value itself keeps the test from
            // passing when both files fail alike.
            if (units >= frame.size())
                EXPECT_EQ(outcome, L"k = " + value);
        }
    }
}

// The characters below U+0020 in names and texts: U+0000 from a file the
// host wrote (a host's texts cannot hold it), the others through the
// exports. Each store saves the file, which stays strict JSON and opens
// again with every value.
TEST_F(ValueStoreExports, ControlCharactersInNamesAndTextsKeepTheStoresFileReadable) {
    writeFile(L"s.json", "{\"k\": \"a\\u0000b\", \"i\": 1, \"n\\u0000m\": \"x\"}");
    {
        Handle store(open(L"s.json"));
        ASSERT_NE(store.get(), nullptr);
        // Starts at 1 because names and texts are passed as C strings, which a U+0000 would end.
        // Names such as k with U+0001 after it must stay distinct from the plain k already in the
        // file.
        for (wchar_t c = 1; c < 0x20; ++c) {
            const std::wstring alone(1, c);
            KIVO_ValueStoreStoreString(store.get(), (L"k" + alone).c_str(), (L"a" + alone + L"b").c_str());
        }
        KIVO_ValueStoreStoreInt(store.get(), L"j", 2);
        EXPECT_TRUE(hasNoLastError());
    }
    // Read after the block has released the store, so it is the result of the last save.
    const std::string file = fileOf(L"s.json");
    EXPECT_TRUE(isStrictJson(file)) << file;
    // The U+0000 was in the file before the first store and must survive each rewrite, in a value
    // here and in a name on the next line.
    EXPECT_NE(file.find("\"k\": \"a\\u0000b\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"n\\u0000m\": \"x\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"k\\u0001\": \"a\\u0001b\""), std::string::npos) << file;

    Handle again(open(L"s.json", 1));
    ASSERT_NE(again.get(), nullptr) << LastError().message.str();
    EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"i", 0), 1);
    EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"j", 0), 2);
    for (wchar_t c = 1; c < 0x20; ++c) {
        const std::wstring alone(1, c);
        EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(again.get(), (L"k" + alone).c_str(), nullptr)),
                  L"a" + alone + L"b")
            << static_cast<int>(c);
    }
    // A text holding U+0000 reaches the host up to that character.
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(again.get(), L"k", nullptr)), L"a");
    EXPECT_TRUE(hasNoLastError());
}

// ---- whole-file saves

const wchar_t* const kSettingsFiles[] = {L"s.xml", L"s.json"};

// A small document of the file's kind holding a = 1.
std::string documentFor(const std::wstring& name) {
    // The XML text has exactly the form in which a store saves it, byte order mark included.
    return name == L"s.xml" ? kBom + "<valuestore a=\"1\" />\n" : "{\"a\": 1}";
}

TEST_F(ValueStoreExports, SavesKeepTheAttributesOfTheSettingsFile) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        writeFile(name, documentFor(name));
        const std::wstring path = folder.file(name);
        // Hidden is a demanding case: CreateFileW with CREATE_ALWAYS is denied on a hidden file
        // unless the same attribute is passed, and a new file put in its place would not be hidden
        // by itself.
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
        // Read back from the system, so the comparison after the save is with what the file really
        // had.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        {
            Handle store(open(name));
            KIVO_ValueStoreStoreInt(store.get(), L"b", 2);
            EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
        }
        EXPECT_EQ(GetFileAttributesW(path.c_str()), attributes);
        Handle again(open(name, 1));
        EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"a", 0), 1);
        EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"b", 0), 2);
    }
}

// A save that cannot begin fails as writing the settings file directly
// did, with an error that names the file, and leaves nothing behind.
TEST_F(ValueStoreExports, SavesThatCannotBeginFailAsWritingTheFileDid) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        writeFile(name, documentFor(name));
        const std::wstring path = folder.file(name);
        {
            Handle store(open(name));
            // Opened after the store has read the file and with no sharing, so it is the save that
            // meets the denial.
            HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            KIVO_ValueStoreStoreInt(store.get(), L"b", 2);
            // Closed before the checks, as fileOf below has to open the file. CloseHandle is a
            // Windows call and leaves the last error of the exports alone.
            CloseHandle(held);
            LastError error;
            EXPECT_EQ(error.message.str(), L"The access of the file '" + path + L"' was denied.");
            EXPECT_EQ(error.type.str(), L"FileAccessDeniedError");
        }
        EXPECT_EQ(fileOf(name), documentFor(name));

        // The folder "gone" does not exist. Opening a store there works, as for a missing file,
        // and the problem shows up when the first store tries to save.
        const std::wstring gone = folder.file(std::wstring(L"gone\\") + name);
        Handle store(KIVO_OpenValueStore(takeText(KIVO_NativePathToUri(gone.c_str())).c_str(), 3));
        KIVO_ValueStoreStoreInt(store.get(), L"b", 2);
        LastError error;
        EXPECT_EQ(error.message.str(), L"The file '" + gone + L"' was not found.");
        EXPECT_EQ(error.type.str(), L"FileNotFoundError");
        // The settings file is the one name left in the folder: neither failure left a temporary
        // file, and the folder "gone" was not created.
        EXPECT_EQ(folder.names(), std::vector<std::wstring>{name});
        // The next round expects its own file to be alone in the folder, so this one has to go.
        DeleteFileW(path.c_str());
    }
}

// ---- nesting

// depth elements "a" inside one another, each start tag on a line of its own.
std::string nestedElements(int depth) {
    std::string text;
    // Start tag number k stands on line k, so the line in an error message tells the depth at
    // which reading stopped.
    for (int i = 0; i < depth; ++i)
        text += "<a>\n";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// TinyXML reads elements by recursion; so deep a file would end the process.
TEST_F(ValueStoreExports, XmlNestedHundredThousandDeepIsRefusedWithAParseError) {
    writeFile(L"deep.xml", nestedElements(100000));
    EXPECT_EQ(open(L"deep.xml"), nullptr);
    LastError error;
    // Reading stops at the first element beyond the limit, number 513, and does not go on through
    // the remaining ones.
    EXPECT_EQ(error.message.str(), L"XML Parse Error in file 'deep.xml', line 513: elements nested deeper than 512.");
    EXPECT_EQ(error.type.str(), L"Parse error");
}

TEST_F(ValueStoreExports, XmlNestedAsDeepAsJsonMayBeStillOpensAndSaves) {
    writeFile(L"limit.xml", nestedElements(512));
    {
        Handle store(open(L"limit.xml"));
        ASSERT_NE(store.get(), nullptr) << LastError().message.str();
        // The outermost "a" is the root, so this opens the second of the 512 elements.
        Handle sub(KIVO_OpenSubValueStore(store.get(), L"a", 3));
        KIVO_ValueStoreStoreInt(sub.get(), L"x", 1);
        EXPECT_TRUE(hasNoLastError());
    }
    // The save rewrote all 512 levels; opening the file again shows that the written form still
    // keeps within the limit.
    Handle again(open(L"limit.xml", 1));
    ASSERT_NE(again.get(), nullptr) << LastError().message.str();
    // The temporary Handle lives until the whole statement is done, so the sub-store is still held
    // while x is loaded.
    EXPECT_EQ(KIVO_ValueStoreLoadInt(Handle(KIVO_OpenSubValueStore(again.get(), L"a", 1)).get(), L"x", 0), 1);

    // One level more than above, and the open is refused.
    writeFile(L"over.xml", nestedElements(513));
    EXPECT_EQ(open(L"over.xml"), nullptr);
    EXPECT_EQ(LastError().message.str(), L"XML Parse Error in file 'over.xml', line 513: elements nested deeper than 512.");
}

// ---- text encodings of JSON files

// The text the system code page makes of the bytes.
std::wstring inCodePage(const std::string& bytes) {
    // One unit for each byte is room enough, since a code page gives no more UTF-16 units than it
    // has bytes; resize then cuts the text to the count really written.
    std::wstring text(bytes.size(), L'\0');
    int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                                    static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(units));
    return text;
}

TEST_F(ValueStoreExports, JsonFilesThatAreNoUtf8AreReadInTheSystemCodePage) {
    // E9 would begin a sequence of three bytes in UTF-8, but a quote follows it, so the file
    // cannot be UTF-8.
    writeFile(L"s.json", "{\"name\": \"Caf\xE9\"}");
    // Worked out on the machine running the test, because what E9 stands for depends on its code
    // page.
    const std::wstring name = inCodePage("Caf\xE9");
    EXPECT_EQ(name.size(), 4u);
    {
        Handle store(open(L"s.json"));
        EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"name", nullptr)), name);
        // Saved again, as UTF-8, with every character.
        KIVO_ValueStoreStoreString(store.get(), L"face", L"\U0001F600");
        EXPECT_TRUE(hasNoLastError());
    }
    EXPECT_NE(fileOf(L"s.json").find("\xF0\x9F\x98\x80"), std::string::npos);
    Handle again(open(L"s.json", 1));
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(again.get(), L"name", nullptr)), name);
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(again.get(), L"face", nullptr)), L"\U0001F600");
}

TEST_F(ValueStoreExports, JsonFilesThatAreUtf8AreReadAsUtf8) {
    // C3 and A9 must become the single character é; read in a single-byte code page they would
    // give two characters.
    writeFile(L"s.json", "{\"name\": \"Caf\xC3\xA9\"}");
    Handle store(open(L"s.json", 1));
    EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(store.get(), L"name", nullptr)), L"Caf\u00e9");
}

// ---- threads

// Eight threads load and store through one store handle, a sub-store handle
// they share and one of their own each; 2 operations in 250 are stores, so
// that the file, written by every store, is written some 640 times.
// Every value a thread stores is its own, so each thread knows what its
// loads must give, and the file must give the last of them afterwards.
TEST_F(ValueStoreExports, EightThreadsShareAStoreHandleAndItsSubStores) {
    const int threads = 8;
    const int rounds = 10000;
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        // What one thread stored last. The starting values, -1 and an empty text, equal the
        // defaults passed to the loads, so a value not stored yet passes the same checks.
        struct Last {
            int own[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
            int top = -1;
            std::wstring shared;
            std::wstring failure;
        };
        // Sized before the threads start and not changed in size afterwards. Each thread writes
        // its own element, and the main thread reads them after the joins, so no lock is needed.
        std::vector<Last> last(threads);
        {
            // The workers use these handles by reference, which is why the joins take place inside
            // this block, before the handles are released.
            Handle store(open(name));
            Handle shared(KIVO_OpenSubValueStore(store.get(), L"shared", 3));
            ASSERT_EQ(KIVO_ImageObject_IsValid(shared.get()), 1);
            std::atomic<bool> go(false);
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t) {
                // t is captured by value because the loop goes on changing it; the remaining
                // captures are references to objects that outlive the threads.
                workers.emplace_back([&, t] {
                    Last& mine = last[t];
                    const std::wstring tag = L"t" + std::to_wstring(t);
                    const std::wstring other = L"t" + std::to_wstring((t + 1) % threads);
                    const std::wstring top = tag + L"v";
                    const std::wstring sharedName = L"s" + std::to_wstring(t);
                    // Holds the threads back until all of them exist, so that their work overlaps.
                    while (!go.load())
                        std::this_thread::yield();
                    // Creates the thread's own sub-store, so right after the start eight threads
                    // change the same document at once.
                    Handle own(KIVO_OpenSubValueStore(store.get(), tag.c_str(), 3));
                    // Keeps the first failure, which also ends the loop of rounds. It is kept as
                    // text and checked by the main thread after the joins.
                    auto fail = [&](const std::wstring& what) {
                        if (mine.failure.empty())
                            mine.failure = what + L": " + LastError().message.str();
                    };
                    int stores = 0;
                    for (int i = 0; i < rounds && mine.failure.empty(); ++i) {
                        // 37 and 250 have no common factor, so pick takes each value from 0 to 249
                        // once in 250 rounds. In 10,000 rounds that makes 40 zeros and 40 ones for
                        // each thread, 640 stores over eight threads. The term t * 11 shifts the
                        // threads against one another.
                        const int pick = (i * 37 + t * 11) % 250;
                        const std::wstring key = L"v" + std::to_wstring(i % 8);
                        if (pick == 0) {
                            const int k = stores++ % 8;
                            KIVO_ValueStoreStoreInt(own.get(), (L"v" + std::to_wstring(k)).c_str(), i);
                            // Records the round number as the value expected from the loads below
                            // and from the file at the end.
                            mine.own[k] = i;
                            if (!hasNoLastError())
                                fail(L"store in own sub-store");
                        } else if (pick == 1) {
                            if (stores++ % 2) {
                                KIVO_ValueStoreStoreInt(store.get(), top.c_str(), i);
                                mine.top = i;
                            } else {
                                mine.shared = L"text " + std::to_wstring(i);
                                KIVO_ValueStoreStoreString(shared.get(), sharedName.c_str(), mine.shared.c_str());
                            }
                            if (!hasNoLastError())
                                fail(L"store");
                        } else if (pick < 25) {
                            // The neighbour may be storing at this moment, so the loaded numbers
                            // are ignored and just the absence of an error is checked. If its
                            // sub-store does not exist yet, the handle holds no object, which
                            // gives 0 without an error.
                            Handle next(KIVO_OpenSubValueStore(store.get(), other.c_str(), 1));
                            KIVO_ValueStoreLoadInt(next.get(), key.c_str(), 0);
                            KIVO_ValueStoreLoadInt(store.get(), (other + L"v").c_str(), 0);
                            if (!hasNoLastError())
                                fail(L"load of another thread's values");
                        } else if (KIVO_ValueStoreLoadInt(own.get(), key.c_str(), -1) != mine.own[i % 8] ||
                                   KIVO_ValueStoreLoadInt(store.get(), top.c_str(), -1) != mine.top ||
                                   takeText(KIVO_ValueStoreLoadString(shared.get(), sharedName.c_str(), L"")) !=
                                       mine.shared) {
                            fail(L"load of its own values at round " + std::to_wstring(i));
                        }
                    }
                });
            }
            go = true;
            for (std::thread& worker : workers)
                worker.join();
        }
        // Opened anew after the block has released the first store, so the file is what answers
        // here: a save that overwrote a newer state with an older one would show up.
        Handle again(open(name, 1));
        ASSERT_NE(again.get(), nullptr) << LastError().message.str();
        Handle shared(KIVO_OpenSubValueStore(again.get(), L"shared", 1));
        for (int t = 0; t < threads; ++t) {
            SCOPED_TRACE(testing::Message() << "thread " << t);
            // Checked first for each thread, since a thread that failed stopped early and its text
            // says where.
            EXPECT_EQ(last[t].failure, L"");
            const std::wstring tag = L"t" + std::to_wstring(t);
            Handle own(KIVO_OpenSubValueStore(again.get(), tag.c_str(), 1));
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(KIVO_ValueStoreLoadInt(own.get(), (L"v" + std::to_wstring(k)).c_str(), -1), last[t].own[k]);
            EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), (tag + L"v").c_str(), -1), last[t].top);
            EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(shared.get(), (L"s" + std::to_wstring(t)).c_str(), L"")),
                      last[t].shared);
        }
    }
}

// A host reading one setting of a sub-store, 100,000 times: open the store for
// reading, open its sub-store "sub", load x from it and y from the store,
// release both. Whatever a round leaves behind adds up to megabytes.
class ValueStoreMemory : public ValueStoreExports {
protected:
    void expectFlatOverRounds(const std::wstring& uri) {
        // Counted instead of checked in each round, because a failing expectation records a result
        // and those records would themselves add to the memory being measured.
        int wrong = 0;
        // The global services and the caches of the first rounds stay.
        expectPrivateBytesFlatOverHundredThousandRounds([&] {
            Handle store(KIVO_OpenValueStore(uri.c_str(), 1));
            Handle sub(KIVO_OpenSubValueStore(store.get(), L"sub", 1));
            // The expected 1 and 2 differ from the default of 0, so a round in which an open
            // failed counts as wrong. Without this, memory could stay flat simply because nothing
            // was loaded.
            if (KIVO_ValueStoreLoadInt(sub.get(), L"x", 0) != 1 || KIVO_ValueStoreLoadInt(store.get(), L"y", 0) != 2)
                ++wrong;
        });
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(ValueStoreMemory, JsonSubStoresLeaveNothingBehindOverHundredThousandRounds) {
    // The same x = 1 in "sub" and y = 2 beside it are set up in each of the three tests, so that
    // one helper serves JSON, XML and the registry.
    writeFile(L"s.json", "{\"sub\":{\"x\":1},\"y\":2}");
    expectFlatOverRounds(uriOf(L"s.json"));
}

TEST_F(ValueStoreMemory, XmlSubStoresLeaveNothingBehindOverHundredThousandRounds) {
    writeFile(L"s.xml", kBom + "<valuestore y=\"2\">\n\t<sub x=\"1\" />\n</valuestore>\n");
    expectFlatOverRounds(uriOf(L"s.xml"));
}

TEST_F(ValueStoreMemory, RegistrySubStoresLeaveNothingBehindOverHundredThousandRounds) {
    ScratchRegistryKey key;
    ScratchRegistryKey::setDword(key.key(), L"y", 2);
    ScratchRegistryKey::setDword(key.createSubKey(L"sub"), L"x", 1);
    // The key gives a URI that the same open export takes, so the rounds run just as they do for
    // files.
    expectFlatOverRounds(key.uri());
}

} // namespace
