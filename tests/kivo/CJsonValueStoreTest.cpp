/*
 * Exercises a store of named, nested values kept as JSON, mostly through the general value store
 * interface. Typed store calls change a tree in memory, save() writes that tree as indented UTF-8,
 * and a second store opened on the same file, or reload(), brings it back. The tests compare the
 * file byte for byte, so name order, tabs and escapes are all part of what they hold fixed.
 * Sub-stores are views into their root's tree, and saving through one writes the whole root.
 * Access bits given at opening decide which calls are refused: 1 reads, 2 writes, 3 does both.
 */
#include "kivo/CJsonValueStore.h"

#include "kivo/CFileAccessDeniedError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInt.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CJsonPrinter.h"
#include "kivo/CJsonValueStoreFactory.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CStringInStream.h"
#include "kivo/CURI.h"
#include "kivo/CVariantMap.h"
#include "kivo/CXmlValueStore.h"
#include "kivo/Cast.h"
#include "kivo/IPathes.h"
#include "kivo/IValueStoreManager.h"
#include "kivo/ValueStoreMode.h"

#include "kivo/RaisedBy.h"
#include "kivo/EnumeratedTexts.h"
#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include "StrictJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using kivo::test::Raised;
using kivo::test::raisedBy;
using kivo::test::ScratchFolder;
using kivo::test::enumeratedTexts;
using kivo::test::wideText;

namespace {

class CJsonValueStoreTest : public ::testing::Test {
protected:
    // Global objects made during a test are dropped here so that the next test starts without
    // them. This runs before the fixture's members are destroyed, so the scratch folder object
    // still exists.
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    P<IURI> uriOf(const std::wstring& name) {
        return nativePathToUri(String::fromWChar(folder.file(name).c_str()));
    }
    // Builds the store directly instead of asking the factory, so that the choice by scheme and
    // extension plays no part in the other tests. The file need not exist: a store on an absent
    // name starts empty.
    P<IValueStore> open(const std::wstring& name, uint32_t mode = ValueStoreMode::kReadWrite) {
        return P<IValueStore>(make<CJsonValueStore>(*uriOf(name), mode));
    }
    // The file's bytes; "(none)" when there is no file.
    std::string fileOf(const std::wstring& name) {
        // Answering with a text of its own keeps "never written" apart from "written but empty",
        // which would give an empty string.
        if (!ScratchFolder::exists(folder.file(name)))
            return "(none)";
        std::vector<uint8_t> bytes = ScratchFolder::read(folder.file(name));
        return std::string(bytes.begin(), bytes.end());
    }
    void writeFile(const std::wstring& name, const std::string& bytes) {
        folder.write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    // gtest builds a new fixture for each test, which is why the tests can all use the name s.json
    // without meeting each other's files.
    ScratchFolder folder;
};

TEST_F(CJsonValueStoreTest, OnlyASaveWritesTheFilePrettyAndInUTF8) {
    P<IValueStore> store = open(L"s.json");
    store->storeString(String("name"), String::fromWChar(L"Gr\u00fc\u00dfe"));
    store->storeInt(String("width"), -800);
    store->storeBool(String("on"), true);
    store->storeDouble(String("ratio"), 0.25);
    // Opened before the root is saved and changed afterwards; its x still has to show up in the
    // root's file, so both work on one tree.
    P<IValueStore> window = store->openSubValueStore(String("window"), ValueStoreMode::kReadWrite);
    window->storeInt64(String("x"), 10);
    EXPECT_EQ(fileOf(L"s.json"), "(none)");

    store->save();
    // The names come out sorted, not in the order they were stored: "on" and "ratio" stand before
    // "width", which was stored second. The literal is split after \x9F because the "e" that
    // follows is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(fileOf(L"s.json"),
              "{\n\t\"name\": \"Gr\xC3\xBC\xC3\x9F" "e\",\n\t\"on\": true,\n\t\"ratio\": 0.25,\n"
              "\t\"width\": -800,\n\t\"window\": {\n\t\t\"x\": 10\n\t}\n}");

    // A second store has only the file to go by, so these values cannot come from the first
    // store's memory.
    P<IValueStore> again = open(L"s.json", ValueStoreMode::kRead);
    EXPECT_EQ(wideText(again->loadString(String("name"), String())), L"Gr\u00fc\u00dfe");
    EXPECT_EQ(again->loadInt(String("width"), 0), -800);
    EXPECT_EQ(again->openSubValueStore(String("window"), ValueStoreMode::kRead)->loadInt64(String("x"), 0), 10);
}

// The file and the stream get the printed tree as String::toUTF8 encodes
// it, for text of every kind: non-BMP characters, lone surrogates (which
// UTF-8 cannot hold), U+2028, controls and escaped characters.
TEST_F(CJsonValueStoreTest, SaveAndStoreWriteThePrintedTreeAsToUTF8EncodesIt) {
    // Pieces are joined at random, so neighbours can combine: a lone \xd800 followed by a lone
    // \xdc00 becomes a valid pair. The encoder therefore has to judge the joined text and not each
    // piece.
    const std::wstring pieces[] = {L"plain", L"\u00e9", L"\u20ac", L"\u2028", L"\xd83d\xde00", L"\xd800",
                                   L"\xdc00", L"\xdbff\xdfff", L"\ufffd", L"\"\\\n\t", L"\x01\x1f", L"/"};
    // The seed is fixed, so a failing round fails again in the next run with the same texts.
    std::mt19937 random(57);
    for (int round = 0; round < 20; ++round) {
        const std::wstring file = L"s" + std::to_wstring(round) + L".json";
        P<IValueStore> store = open(file);
        P<CVariantMap> expected = make<CVariantMap>();
        for (int i = 0; i < 30; ++i) {
            std::wstring text;
            // Takes 0 to 5 pieces. With none the text is empty and the name is just "k", so names
            // repeat within a round; a later value then replaces an earlier one, perhaps of
            // another type, in the store and in the expected map alike.
            for (unsigned n = random() % 6; n > 0; --n)
                text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
            String name = String::fromWChar((L"k" + text).c_str());
            String value = String::fromWChar(text.c_str());
            if (i % 3 == 2) {
                // The cast turns large random numbers into negative ones. The expected map takes
                // the number read back from the store, since a second call of random() would give
                // a different one.
                store->storeInt(name, static_cast<int32_t>(random()));
                expected->setInt64(name, store->loadInt64(name, 0));
            } else {
                store->storeString(name, value);
                expected->setString(name, value);
            }
        }
        // The expected bytes come from printing a separate map, so the store's own tree has no
        // part in them.
        String bytes = String::toUTF8(make<CJsonPrinter>(true)->print(expected.get()));
        const std::string encoded(static_cast<const char*>(bytes->getData()), static_cast<size_t>(bytes->getByteLength()));

        store->save();
        EXPECT_EQ(fileOf(file), encoded) << round;
        P<CMemoryIOStream> output = CMemoryIOStream::create();
        store->store(*output);
        std::string written(static_cast<size_t>(output->getSize()), '\0');
        // Storing leaves the stream positioned behind the last byte, so it must go back to the
        // start before the bytes can be read.
        output->seek(0);
        output->readFully(&written[0], static_cast<int32_t>(written.size()));
        EXPECT_EQ(written, encoded) << round;
    }
}

// The handles of the root and of the middle store are released before the innermost one is used,
// so that one must keep the tree and the file's identity alive by itself. Its save writes the path
// from the root down, not just {"x": 3}.
TEST_F(CJsonValueStoreTest, ASubStoreSavesItsRootsFile) {
    P<IValueStore> store = open(L"s.json");
    P<IValueStore> window = store->openSubValueStore(String("window"), ValueStoreMode::kReadWrite);
    P<IValueStore> frame = window->openSubValueStore(String("frame"), ValueStoreMode::kReadWrite);
    store = nullptr;
    window = nullptr;
    frame->storeInt(String("x"), 3);
    frame->save();
    EXPECT_EQ(fileOf(L"s.json"), "{\n\t\"window\": {\n\t\t\"frame\": {\n\t\t\t\"x\": 3\n\t\t}\n\t}\n}");
}

TEST_F(CJsonValueStoreTest, TheModeIsEnforced) {
    // Each value is picked for a load below: big is one above the largest 32-bit integer, s is a
    // text that reads as a boolean, and n is a number that does not.
    writeFile(L"s.json", "{\"big\":2147483648,\"s\":\"true\",\"n\":5,\"sub\":{}}");
    struct Case {
        const char* what;
        std::function<void(IValueStore&)> call;
        uint32_t refusedWith;  // the mode that lacks what the call needs
        const wchar_t* message;
    };
    const P<IMemoryBlock> noBlock;
    // A binary call that has the access it needs raises "Not implemented" instead, so these rows
    // also show that access is tested first. Opening a sub-store that does not exist counts as
    // writing, because it would have to be created.
    const Case cases[] = {
        {"storeString", [](IValueStore& s) { s.storeString(String("a"), String("b")); }, 1, L"No write access"},
        {"storeInt", [](IValueStore& s) { s.storeInt(String("a"), 1); }, 1, L"No write access"},
        {"storeDouble", [](IValueStore& s) { s.storeDouble(String("a"), 1.0); }, 1, L"No write access"},
        {"storeBinary", [](IValueStore& s) { s.storeBinary(String("a"), "x", 1); }, 1, L"No write access"},
        {"removeValue", [](IValueStore& s) { s.removeValue(String("n")); }, 1, L"No write access"},
        {"removeSubValueStore", [](IValueStore& s) { s.removeSubValueStore(String("sub")); }, 1, L"No write access"},
        {"save", [](IValueStore& s) { s.save(); }, 1, L"No write access"},
        {"new sub-store", [](IValueStore& s) { s.openSubValueStore(String("new"), 3); }, 1, L"No write access"},
        {"loadBool", [](IValueStore& s) { s.loadBool(String("s"), false); }, 2, L"No read access"},
        {"loadInt", [](IValueStore& s) { s.loadInt(String("n"), 0); }, 2, L"No read access"},
        {"loadInt64", [](IValueStore& s) { s.loadInt64(String("n"), 0); }, 2, L"No read access"},
        {"loadDouble", [](IValueStore& s) { s.loadDouble(String("n"), 0); }, 2, L"No read access"},
        {"loadBinary", [&](IValueStore& s) { s.loadBinary(String("n"), noBlock); }, 2, L"No read access"},
    };
    for (const Case& c : cases) {
        // Each case gets a store of its own, so no call can change what the next one finds.
        P<IValueStore> store = open(L"s.json", c.refusedWith);
        Raised raised = raisedBy([&] { c.call(*store); });
        EXPECT_EQ(raised.type, L"FileAccessDeniedError") << c.what;
        EXPECT_EQ(raised.message, c.message) << c.what;
    }
    // Reading the names and texts needs no access.
    P<IValueStore> writeOnly = open(L"s.json", ValueStoreMode::kWrite);
    EXPECT_EQ(wideText(writeOnly->loadString(String("s"), String())), L"true");
    EXPECT_TRUE(writeOnly->hasValue(String("big")));
    EXPECT_EQ(enumeratedTexts(writeOnly->getSubValueStoreNames()), std::vector<std::wstring>{L"sub"});
    P<IValueStore> readOnly = open(L"s.json", ValueStoreMode::kRead);
    // The number is there but does not fit 32 bits, so the caller's default 9 comes back instead
    // of a cut-off value.
    EXPECT_EQ(readOnly->loadInt(String("big"), 9), 9);
    EXPECT_TRUE(readOnly->loadBool(String("s"), false));
    EXPECT_FALSE(readOnly->loadBool(String("n"), false));
    // With read access alone a missing sub-store is answered with null; it is neither created nor
    // reported as an error.
    EXPECT_EQ(readOnly->openSubValueStore(String("missing"), ValueStoreMode::kRead), nullptr);
    EXPECT_EQ(raisedBy([&] { readOnly->openSubValueStore(String("sub"), ValueStoreMode::kWrite); }).message,
              L"No read access");
    // The text is still in its compact form. A save would have indented it, so this also shows
    // that nothing was written at all.
    EXPECT_EQ(fileOf(L"s.json"), "{\"big\":2147483648,\"s\":\"true\",\"n\":5,\"sub\":{}}");
}

// Opening without read access still has to load the file. Otherwise save(), which writes the whole
// tree, would leave only "added" and lose "kept".
TEST_F(CJsonValueStoreTest, AWriteOnlyStoreKeepsWhatItsFileHeld) {
    writeFile(L"s.json", "{\"kept\":1}");
    P<IValueStore> store = open(L"s.json", ValueStoreMode::kWrite);
    store->storeInt(String("added"), 2);
    store->save();
    EXPECT_EQ(fileOf(L"s.json"), "{\n\t\"added\": 2,\n\t\"kept\": 1\n}");
}

TEST_F(CJsonValueStoreTest, TypedLoadsAndWhatTheyReport) {
    // max and min are the limits of a 32-bit integer, and over and under lie one step beyond them.
    // The remaining values each have a type that some load below must accept or turn down.
    writeFile(L"s.json",
              "{\"max\":2147483647,\"min\":-2147483648,\"over\":2147483648,\"under\":-2147483649,"
              "\"minus\":-1,\"t\":\"true\",\"T\":\"TRUE\",\"one\":1,\"yes\":true,\"d\":2.5,\"whole\":3,"
              "\"list\":[1],\"nothing\":null}");
    P<IValueStore> store = open(L"s.json", ValueStoreMode::kRead);
    struct IntCase {
        const char* name;
        int32_t value;
        bool found;
    };
    // The smallest integer is written as -2147483647 - 1 because 2147483648 alone does not fit an
    // int. The rows with 7 expect the default: a number out of range, a fraction, a text or a list
    // is not converted.
    for (const IntCase& c : {IntCase{"max", 2147483647, true}, IntCase{"min", -2147483647 - 1, true},
                             IntCase{"over", 7, false}, IntCase{"under", 7, false}, IntCase{"minus", -1, true},
                             IntCase{"d", 7, false}, IntCase{"t", 7, false}, IntCase{"list", 7, false}}) {
        // Starts as the opposite of the expected answer, so a load that never sets the flag fails
        // the test.
        bool found = !c.found;
        EXPECT_EQ(store->loadInt(String(c.name), 7, &found), c.value) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
    bool found = false;
    EXPECT_EQ(store->loadInt64(String("over"), 0, &found), 2147483648LL);
    EXPECT_TRUE(found);
    EXPECT_TRUE(store->loadBool(String("t"), false, &found));
    // Only lower-case "true" means true. "TRUE" still counts as a found boolean, with the value
    // false, and so beats the default true.
    EXPECT_FALSE(store->loadBool(String("T"), true, &found));
    EXPECT_TRUE(found);
    // The number 1 is no boolean: the default is returned and the flag is cleared.
    EXPECT_TRUE(store->loadBool(String("one"), true, &found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(store->loadBool(String("yes"), false));
    EXPECT_EQ(store->loadDouble(String("d"), 0.0), 2.5);
    // Whole numbers widen to double, while the text "true" two lines further on gives the default
    // -1.
    EXPECT_EQ(store->loadDouble(String("whole"), 0.0, &found), 3.0);
    EXPECT_TRUE(found);
    EXPECT_EQ(store->loadDouble(String("t"), -1.0, &found), -1.0);
    EXPECT_FALSE(found);
    // Numbers are not turned into text, so loading "one" as a string gives the default.
    EXPECT_EQ(wideText(store->loadString(String("one"), String("d"), &found)), L"d");
    EXPECT_FALSE(found);
    // A JSON null counts as a value that is present.
    EXPECT_TRUE(store->hasValue(String("nothing")));
}

// JSON has no notation for NaN or infinity, so they are refused when stored, not later when the
// tree is saved.
TEST_F(CJsonValueStoreTest, ValuesTheFileCouldNotHoldAreRefused) {
    writeFile(L"s.json", "{\"a\":1}");
    P<IValueStore> store = open(L"s.json");
    const std::function<void()> calls[] = {
        [&] { store->storeDouble(String("x"), std::numeric_limits<double>::quiet_NaN()); },
        [&] { store->storeDouble(String("x"), std::numeric_limits<double>::infinity()); },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), CInvalidArgError);
    // Saving afterwards shows that a refused call leaves no "x" behind, not even an empty one.
    store->save();
    EXPECT_EQ(fileOf(L"s.json"), "{\n\t\"a\": 1\n}");
}

// Each character below U+0020, U+0000 among them, in names of values and
// sub-stores and in texts: the file holds it escaped, so that it is strict
// JSON, and gives every name and text back whole.
TEST_F(CJsonValueStoreTest, NamesAndTextsKeepEveryControlCharacterThroughTheFile) {
    // The length is passed along because a text holding U+0000 would end there if it were taken as
    // a terminated string.
    auto wide = [](const std::wstring& text) { return String::fromWChar(text.data(), static_cast<int>(text.size())); };
    {
        P<IValueStore> store = open(L"s.json");
        for (wchar_t c = 0; c < 0x20; ++c) {
            const std::wstring alone(1, c);
            // Each character makes three different names: between two letters, alone, and at the
            // end of a sub-store's name. With 32 characters that is 96 names, the count tested at
            // the end.
            store->storeString(wide(L"k" + alone + L"x"), wide(L"a" + alone + L"b"));
            store->storeString(wide(alone), wide(alone));
            store->openSubValueStore(wide(L"sub" + alone), ValueStoreMode::kReadWrite)->storeInt(wide(alone), c);
        }
        store->save();
    }
    const std::string file = fileOf(L"s.json");
    EXPECT_TRUE(kivo::test::isStrictJson(file)) << file;
    EXPECT_NE(file.find("\"k\\u0000x\": \"a\\u0000b\""), std::string::npos);
    EXPECT_NE(file.find("\"k\\u001fx\": \"a\\u001fb\""), std::string::npos);

    P<IValueStore> again = open(L"s.json", ValueStoreMode::kRead);
    for (wchar_t c = 0; c < 0x20; ++c) {
        // The character is traced as a number, since it would not be visible in a failure message.
        SCOPED_TRACE(static_cast<int>(c));
        const std::wstring alone(1, c);
        EXPECT_EQ(wideText(again->loadString(wide(L"k" + alone + L"x"), String("none"))), L"a" + alone + L"b");
        EXPECT_EQ(wideText(again->loadString(wide(alone), String("none"))), alone);
        P<IValueStore> sub = again->openSubValueStore(wide(L"sub" + alone), ValueStoreMode::kRead);
        // Ends the test here, because the next line would go through a null pointer.
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->loadInt(wide(alone), -1), c);
    }
    EXPECT_EQ(enumeratedTexts(again->getValueNames()).size(), 3u * 0x20);
}

TEST_F(CJsonValueStoreTest, AFileThatDoesNotReadKeepsItsStoreOrMakesNone) {
    writeFile(L"s.json", "{\"a\":1}");
    P<IValueStore> store = open(L"s.json");
    // The colon is missing, so parsing fails. The message is compared to the letter, including its
    // position and its spelling.
    writeFile(L"s.json", "{\"a\" 1}");
    Raised raised = raisedBy([&] { store->reload(); });
    EXPECT_EQ(raised.message, L"Expected char ':' not found at postion 12 - found '1'");
    // The failed reload has left the old tree whole, which means the new text must be parsed
    // before the old tree is given up.
    EXPECT_EQ(store->loadInt(String("a"), 0), 1);
    // On a new store the same failure comes out of the constructor, so the caller gets no
    // half-made store.
    EXPECT_EQ(raisedBy([&] { open(L"s.json"); }).type, L"Parse error");

    writeFile(L"s.json", "[1,2]");
    // An array is valid JSON but has no names. This reload therefore succeeds and empties the
    // store, unlike the one before it, which kept "a".
    store->reload();
    EXPECT_EQ(enumeratedTexts(store->getValueNames()), std::vector<std::wstring>{});
}

TEST_F(CJsonValueStoreTest, NamesSubStoresAndRemoval) {
    P<IValueStore> store = open(L"s.json");
    store->storeInt(String("b"), 1);
    store->storeInt(String("a"), 2);
    // Opening with write access is enough to create the sub-store, although nothing is stored in
    // it and the result is dropped.
    store->openSubValueStore(String("c"), 3);
    store->storeInt(String("n"), 5);
    EXPECT_EQ(enumeratedTexts(store->getValueNames()), (std::vector<std::wstring>{L"a", L"b", L"c", L"n"}));
    EXPECT_EQ(enumeratedTexts(store->getSubValueStoreNames()), std::vector<std::wstring>{L"c"});
    EXPECT_TRUE(store->hasValue(String("c")));
    EXPECT_TRUE(store->hasSubValueStore(String("c")));
    EXPECT_FALSE(store->hasSubValueStore(String("a")));

    // Opening a sub-store where a number is replaces it by an empty object;
    // removing a value removes a sub-store too.
    store->openSubValueStore(String("n"), 3);
    EXPECT_TRUE(store->hasSubValueStore(String("n")));
    store->removeValue(String("c"));
    // "a" holds the number 2, not a sub-store, and is removed all the same; the name after it does
    // not exist and is passed over without an error.
    store->removeSubValueStore(String("a"));
    store->removeValue(String("absent"));
    EXPECT_EQ(enumeratedTexts(store->getValueNames()), (std::vector<std::wstring>{L"b", L"n"}));
}

TEST_F(CJsonValueStoreTest, BinaryValuesAreNotKept) {
    // Opened for reading and writing, so the access tests pass and the calls get as far as the
    // refusal of binary values.
    P<IValueStore> store = open(L"s.json");
    Raised raised = raisedBy([&] { store->storeBinary(String("a"), "x", 1); });
    EXPECT_EQ(raised.message, L"Not implemented");
    EXPECT_EQ(raised.type, L"");
    EXPECT_THROW(store->loadBinary(String("a"), nullptr), CMethodNotImplementedError);
}

TEST_F(CJsonValueStoreTest, AStoreLoadedFromAStreamHasNoFile) {
    writeFile(L"s.json", "{\"a\":1}");
    P<IValueStore> store = open(L"s.json");
    P<IInStream> input(make<CStringInStream>("\xEF\xBB\xBF{\"b\": \"\xC3\xA9\"}"));
    store->load(*input);
    EXPECT_EQ(wideText(store->loadString(String("b"), String())), L"\u00e9");
    // Loading replaces the tree and does not merge into it, so "a" from the file is gone.
    EXPECT_FALSE(store->hasValue(String("a")));
    store->storeInt(String("c"), 3);
    // Loading from a stream has cut the tie to s.json. Saving then writes nothing and reloading
    // reads nothing, both without an error, so "c" survives and the file keeps its old bytes.
    store->save();
    store->reload();
    EXPECT_EQ(fileOf(L"s.json"), "{\"a\":1}");
    EXPECT_EQ(store->loadInt(String("c"), 0), 3);

    P<CMemoryIOStream> output = CMemoryIOStream::create();
    store->store(*output);
    output->seek(0);
    std::string bytes(static_cast<size_t>(output->getSize()), '\0');
    output->readFully(&bytes[0], static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(bytes, "{\n\t\"b\": \"\xC3\xA9\",\n\t\"c\": 3\n}");
}

// Without a mark a document is UTF-8 when it is well-formed UTF-8, else it
// is in the code page; in neither is a byte dropped.
TEST_F(CJsonValueStoreTest, AStreamWithoutAMarkIsReadAsUTF8OrInTheCodePage) {
    P<IValueStore> store = open(L"s.json");
    store->load(*P<IInStream>(make<CStringInStream>("{\"b\": \"\xC3\xA9\"}")));
    EXPECT_EQ(wideText(store->loadString(String("b"), String())), L"\u00e9");
    // E9 would start a three-byte sequence in UTF-8, but a quote follows, so the document is not
    // well-formed and falls back to the code page. The expected text is converted the same way
    // because the result depends on the machine's code page.
    store->load(*P<IInStream>(make<CStringInStream>("{\"b\": \"\xE9\"}")));
    EXPECT_EQ(wideText(store->loadString(String("b"), String())), wideText(String::fromCodePage("\xE9", 1)));
}

TEST_F(CJsonValueStoreTest, AssignedValuesKeepTheirTypesAndNesting) {
    writeFile(L"s.json", "{\"i\":5,\"s\":\"t\",\"d\":0.5,\"b\":true,\"list\":[1],\"sub\":{\"x\":1}}");
    P<IValueStore> store = open(L"s.json", ValueStoreMode::kRead);
    // The target is another kind of store, so the copy can only go through the shared interface.
    P<IValueStore> target = make<CXmlValueStore>();
    store->assignTo(*target);
    EXPECT_EQ(target->loadInt64(String("i"), 0), 5);
    EXPECT_EQ(wideText(target->loadString(String("s"), String())), L"t");
    EXPECT_EQ(target->loadDouble(String("d"), 0.0), 0.5);
    EXPECT_TRUE(target->loadBool(String("b"), false));
    // The array is left out of the copy without an error, while the nested object below is copied
    // with its contents.
    EXPECT_FALSE(target->hasValue(String("list")));
    EXPECT_EQ(target->openSubValueStore(String("sub"), 1)->loadInt(String("x"), 0), 1);
}

// Each store holds its lock only for its own part: two roots copied into
// each other from two threads at once both finish, and each ends up with
// the other's values beside its own.
TEST_F(CJsonValueStoreTest, RootsAssignedToEachOtherFromTwoThreadsBothFinish) {
    P<IValueStore> first = open(L"a.json");
    P<IValueStore> second = open(L"b.json");
    for (int i = 0; i < 20; ++i) {
        first->storeInt(String("a") + CInt::toString(i), i);
        second->storeInt(String("b") + CInt::toString(i), i);
    }
    // Both roots have a "sub", each with a different value. Finding x and y on both sides
    // afterwards shows that sub-stores are merged, not replaced.
    first->openSubValueStore(String("sub"), 3)->storeInt(String("x"), 1);
    second->openSubValueStore(String("sub"), 3)->storeInt(String("y"), 2);
    std::thread forth([&] {
        for (int round = 0; round < 500; ++round)
            first->assignTo(*second);
    });
    std::thread back([&] {
        for (int round = 0; round < 500; ++round)
            second->assignTo(*first);
    });
    // If one copy kept its source locked while it waited for its target, the two threads could
    // block each other and these joins would never return. The 500 rounds make it likely that the
    // copies overlap.
    forth.join();
    back.join();
    for (IValueStore* store : {first.get(), second.get()}) {
        EXPECT_EQ(store->loadInt(String("a19"), 0), 19);
        EXPECT_EQ(store->loadInt(String("b19"), 0), 19);
        P<IValueStore> sub = store->openSubValueStore(String("sub"), 1);
        EXPECT_EQ(sub->loadInt(String("x"), 0), 1);
        EXPECT_EQ(sub->loadInt(String("y"), 0), 2);
    }
}

TEST_F(CJsonValueStoreTest, TheFactoryServesJsonFileURIsOnly) {
    struct Case {
        const wchar_t* uri;
        // Case is ignored in the scheme and in the extension. A name ending in "json" without a
        // dot is not served, nor is a plain file name without a scheme.
        bool served;
    } cases[] = {
        {L"file:///C:/dir/settings.Json", true},
        {L"FILE:///C:/dir/s.JSON", true},
        {L"file:///C:/dir/s.xml", false},
        {L"file:///C:/dir/json", false},
        {L"http://host/s.json", false},
        {L"s.json", false},
    };
    for (const Case& c : cases) {
        CURI uri(String::fromWChar(c.uri));
        P<IValueStore> store = make<CJsonValueStoreFactory>()->open(uri, ValueStoreMode::kRead);
        // The cast gives null for a store of another kind as well as for no store, so the test
        // does not say which of the two the factory returned.
        EXPECT_EQ(cast<CJsonValueStore>(store.get()) != nullptr, c.served) << c.uri;
    }
    // Goes through the general way of opening a store, which shows that a JSON file's URI leads to
    // this class without naming it.
    P<IValueStore> store = openValueStore(*uriOf(L"g.json"), 3);
    ASSERT_NE(cast<CJsonValueStore>(store.get()), nullptr);
}

} // namespace
