/*
 * Checks a table from keys to translated texts whose lookups take a default to answer when nothing
 * is stored. A lookup tries the localizer's own texts, then its fallback localizer, then the
 * default. The first group of tests builds private localizers. The GlobalLocalizerTest group goes
 * through the process-wide instance, from which exception messages also take their texts, and
 * therefore cleans the registry around each test.
 */
#include "kivo/CStringLocalizer.h"

#include "kivo/CDouble.h"
#include "kivo/CEndOfEnumError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CParseError.h"
#include "kivo/Cast.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using kivo::CStringLocalizer;
using kivo::IStringLocalizer;
using kivo::P;
using kivo::String;
using kivo::make;
using kivo::test::wideText;

namespace {

// Starts and ends with a registry without instances, so that texts stored
// in the global localizer do not reach other tests.
class GlobalLocalizerTest : public ::testing::Test {
protected:
    void SetUp() override { kivo::CGlobalObjFactory::getFactory().cleanup(); }
    void TearDown() override { kivo::CGlobalObjFactory::getFactory().cleanup(); }
};

} // namespace

TEST(CStringLocalizerTest, EmptyLocalizerAnswersTheDefaultObjectItself) {
    P<CStringLocalizer> localizer = make<CStringLocalizer>();
    String fallbackText("The default");
    // Object pointers are compared, not contents: the caller gets back the very default object it
    // passed in.
    EXPECT_EQ(fallbackText.get(), localizer->localize(String("kivo.Any.key"), fallbackText).get());
}

// Setting a key again replaces its text. An empty stored text is a valid translation and must not
// be mistaken for a missing key, so it wins over "dflt".
TEST(CStringLocalizerTest, StoredTextsWinAndAnEmptyTextCounts) {
    P<CStringLocalizer> localizer = make<CStringLocalizer>();
    String stored("Stored");
    localizer->setText(String("kivo.A.b"), stored);
    localizer->setText(String("kivo.A.empty"), String::fromLatin1(""));
    // The stored object itself is handed out, as the equal pointers show.
    EXPECT_EQ(stored.get(), localizer->localize(String("kivo.A.b"), String("dflt")).get());
    EXPECT_EQ(L"", wideText(localizer->localize(String("kivo.A.empty"), String("dflt"))));
    localizer->setText(String("kivo.A.b"), String("Replaced"));
    EXPECT_EQ(L"Replaced", wideText(localizer->localize(String("kivo.A.b"), String("dflt"))));
}

// A difference in case or a trailing space makes another key. Narrow or wide spelling does not:
// the key was stored from a narrow literal and is found with a wide one.
TEST(CStringLocalizerTest, KeysCompareExactly) {
    P<CStringLocalizer> localizer = make<CStringLocalizer>();
    localizer->setText(String("kivo.A.b"), String("Stored"));
    EXPECT_EQ(L"dflt", wideText(localizer->localize(String("kivo.a.b"), String("dflt"))));
    EXPECT_EQ(L"dflt", wideText(localizer->localize(String("kivo.A.b "), String("dflt"))));
    EXPECT_EQ(L"Stored", wideText(localizer->localize(String(L"kivo.A.b"), String("dflt"))));
}

// The shared key has a text in both localizers, which shows the precedence; the other keys exist
// in the fallback alone or nowhere.
TEST(CStringLocalizerTest, FallbackAnswersOnlyForMissingKeys) {
    P<CStringLocalizer> fallback = make<CStringLocalizer>();
    fallback->setText(String("kivo.A.shared"), String("from fallback"));
    fallback->setText(String("kivo.A.fallbackOnly"), String("only in fallback"));
    P<CStringLocalizer> localizer = make<CStringLocalizer>();
    localizer->setText(String("kivo.A.shared"), String("own"));
    localizer->setFallback(fallback);
    // The count is 2 because the localizer holds a reference beside the local variable, so the
    // fallback stays alive as long as it is linked.
    EXPECT_EQ(2, fallback->getReferenceCount());

    EXPECT_EQ(L"own", wideText(localizer->localize(String("kivo.A.shared"), String("dflt"))));
    EXPECT_EQ(L"only in fallback",
              wideText(localizer->localize(String("kivo.A.fallbackOnly"), String("dflt"))));
    EXPECT_EQ(L"dflt", wideText(localizer->localize(String("kivo.A.none"), String("dflt"))));

    // clear removes the localizer's own texts but leaves the link in place, so the shared key is
    // now answered by the fallback.
    localizer->clear();
    EXPECT_EQ(L"from fallback", wideText(localizer->localize(String("kivo.A.shared"), String("dflt"))));
    // Passing null removes the link and releases the reference, which brings the count back to 1.
    localizer->setFallback(nullptr);
    EXPECT_EQ(1, fallback->getReferenceCount());
    EXPECT_EQ(L"dflt", wideText(localizer->localize(String("kivo.A.shared"), String("dflt"))));
}

// Four threads mix lookups of one common key with writes to the same localizer. Each thread writes
// a key of its own, kivo.T.k0 to kivo.T.k3, so the common text must stay "text" in each of the 500
// rounds however the threads interleave.
TEST(CStringLocalizerTest, LookupsMayRunOnManyThreads) {
    P<CStringLocalizer> localizer = make<CStringLocalizer>();
    localizer->setText(String("kivo.A.b"), String("text"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&localizer, t] {
            for (int i = 0; i < 500; ++i) {
                // A failed ASSERT leaves just this lambda, ending one thread's work; the others
                // run on.
                ASSERT_EQ(L"text", wideText(localizer->localize(String("kivo.A.b"), String("d"))));
                localizer->setText(String::fromLatin1(("kivo.T.k" + std::to_string(t)).c_str()),
                                   String("x"));
            }
        });
    }
    // The threads hold a reference to the local localizer, so they must be joined before it goes
    // out of scope.
    for (std::thread& thread : threads)
        thread.join();
}

// With nothing stored, the global lookup returns the default object itself, and the registered
// implementation is a CStringLocalizer.
TEST_F(GlobalLocalizerTest, GlobalLocalizerStartsEmpty) {
    String fallbackText("end of enumeration already reached");
    EXPECT_EQ(fallbackText.get(),
              kivo::localize(String("kivo.CEndOfEnumError.desc"), fallbackText).get());
    EXPECT_NE(nullptr, kivo::cast<CStringLocalizer>(kivo::getGlobalInstance<IStringLocalizer>()));
}

TEST_F(GlobalLocalizerTest, ExceptionMessagesComeThroughTheGlobalLocalizer) {
    // The texts are stored before the exceptions are raised, so that the messages below can pick
    // them up.
    kivo::getGlobalInstance<IStringLocalizer>()->setText(String("kivo.CDouble.parseError"),
                                                           String("Keine Zahl."));
    kivo::getGlobalInstance<IStringLocalizer>()->setText(String("kivo.CEndOfEnumError.desc"),
                                                           String("am Ende"));
    try {
        kivo::CDouble::parse(String("x"));
        ADD_FAILURE() << "no failure";
    } catch (const kivo::CParseError& e) {
        EXPECT_EQ(L"Keine Zahl.", wideText(e.getMessage()));
    }
    // Here the stored text replaces just the description; the sentence around it, with its empty
    // parentheses, stays in English.
    EXPECT_EQ(L"The object is in an invalid state (): am Ende.",
              wideText(kivo::CEndOfEnumError().getMessage()));
}

TEST_F(GlobalLocalizerTest, CleanupForgetsTheStoredTexts) {
    kivo::getGlobalInstance<IStringLocalizer>()->setText(String("kivo.CDouble.parseError"),
                                                           String("Keine Zahl."));
    // Cleanup drops the global localizer along with its texts. The next lookup works with an empty
    // one and falls back to the default text.
    kivo::CGlobalObjFactory::getFactory().cleanup();
    EXPECT_EQ(L"Error parsing floating point value.",
              wideText(kivo::localize(String("kivo.CDouble.parseError"),
                                  String("Error parsing floating point value."))));
    try {
        kivo::CDouble::parse(String("x"));
    } catch (const kivo::CParseError& e) {
        EXPECT_EQ(L"Error parsing floating point value.", wideText(e.getMessage()));
    }
}
