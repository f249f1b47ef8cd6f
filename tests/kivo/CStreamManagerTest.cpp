/*
 * Exercises the manager that opens streams by asking its registered factories one after another.
 * Each stream kind has a try form, which answers null when no factory serves the URI, and an open
 * form, which throws in that case. The fake factories write every request into one list owned by
 * the fixture, so a test can see who was asked and in what order. Most tests build a manager of
 * their own; the last two go through the global one, which the fixture resets around each test.
 */
#include "kivo/CStreamManager.h"

#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IIOStream.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/ISeekableIOStream.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableOutStream.h"
#include "kivo/NativePath.h"
#include "kivo/win32/CDiskIOStream.h"

#include "kivo/CFakeStreamFactory.h"
#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;
using kivotest::CFakeStreamFactory;

namespace {

// One stream kind as a caller reaches it: its try form and its open form.
struct Kind {
    // Appended to "tryOpen", this must spell the name of the factory method exactly, as the
    // recorded calls are compared with it.
    const char* name;
    // Both forms return the common base interface, so that one loop can run over kinds whose
    // stream types differ.
    std::function<P<IBase>(IStreamFactory&, const IURI&)> tryOpen;
    std::function<P<IBase>(IStreamFactory&, const IURI&)> open;
};

const std::vector<Kind>& kinds() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<Kind> all = {
        {"InStream", [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenInStream(u, 1)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openInStream(u, 1)); }},
        {"ResetableInStream",
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenResetableInStream(u, 1)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openResetableInStream(u, 1)); }},
        {"SeekableInStream",
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenSeekableInStream(u, 1)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openSeekableInStream(u, 1)); }},
        {"OutStream", [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenOutStream(u, 0, 2, false)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openOutStream(u, 0, 2, false)); }},
        {"ResetableOutStream",
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenResetableOutStream(u, 0, 2, false)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openResetableOutStream(u, 0, 2, false)); }},
        {"SeekableOutStream",
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenSeekableOutStream(u, 0, 2, false)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openSeekableOutStream(u, 0, 2, false)); }},
        {"IOStream", [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenIOStream(u, 0, 3, false)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openIOStream(u, 0, 3, false)); }},
        {"ResetableIOStream",
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenResetableIOStream(u, 0, 3, false)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openResetableIOStream(u, 0, 3, false)); }},
        {"SeekableIOStream",
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.tryOpenSeekableIOStream(u, 0, 3, false)); },
         [](IStreamFactory& f, const IURI& u) { return P<IBase>(f.openSeekableIOStream(u, 0, 3, false)); }},
    };
    return all;
}

class CStreamManagerTest : public ::testing::Test {
protected:
    // The global manager outlives a single test, so factories added to it earlier would otherwise
    // still be asked here.
    void SetUp() override { CGlobalObjFactory::getFactory().cleanup(); }
    // Runs before the fixture's members are destroyed, so a fake factory left in the global
    // manager is dropped while the list it writes to still exists.
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    // All factories of a test share one list, which is what makes the order between them visible.
    P<CFakeStreamFactory> factory(const char* name) { return make<CFakeStreamFactory>(name, &calls); }

    // A stream that serves as every kind: a disk stream over a scratch file.
    P<IBase> anyStream() {
        P<IURI> file = toUri(String(folder.write(L"any.bin", {}).c_str()));
        return P<IBase>(make<win32::CDiskIOStream>(*file, 2, 1, 3, false));
    }

    test::ScratchFolder folder;
    std::vector<std::string> calls;
    // The disk factory does not serve this URI, so a stream opened for it must come from a fake
    // factory.
    P<IURI> wpd = CURI::create(String(L"wpd:///DCIM/a.jpg"));
};

} // namespace

TEST_F(CStreamManagerTest, WithoutFactoriesTryFormsAnswerNullAndOpenFormsNameTheFile) {
    // A manager made directly has no factories at all, unlike the global one, which can open disk
    // files.
    P<CStreamManager> manager = make<CStreamManager>();
    P<IURI> file = CURI::create(String(L"file:///C:/data/a.bin"));
    for (const Kind& kind : kinds()) {
        EXPECT_EQ(kind.tryOpen(*manager, *file).get(), nullptr) << kind.name;
        try {
            kind.open(*manager, *file);
            // Reached only when the open form returned instead of throwing. It records the failure
            // without ending the loop, so the remaining kinds are still checked.
            ADD_FAILURE() << kind.name << " opened a stream without factories";
        } catch (const CFileNotFoundError& error) {
            EXPECT_EQ(wideText(error.getMessage()), L"The file 'C:\\data\\a.bin' was not found.") << kind.name;
            EXPECT_EQ(wideText(error.getType()), L"FileNotFoundError");
        }
    }
}

TEST_F(CStreamManagerTest, EachKindAsksTheFactoriesInRegistrationOrderUntilOneAnswers) {
    P<CStreamManager> manager = make<CStreamManager>();
    P<CFakeStreamFactory> refusing = factory("a");
    P<CFakeStreamFactory> serving = factory("b");
    P<CFakeStreamFactory> later = factory("c");
    P<IBase> stream = anyStream();
    // The factories b and c answer with the same stream, so the result alone cannot tell which one
    // served. The recorded calls do, as no entry of c may appear.
    serving->answerWith(stream.get());
    later->answerWith(stream.get());
    manager->addStreamFactory(refusing.get());
    manager->addStreamFactory(serving.get());
    manager->addStreamFactory(later.get());

    for (const Kind& kind : kinds()) {
        calls.clear();
        P<IBase> opened = kind.open(*manager, *wpd);
        // Interface pointers to one object can have different addresses, so both sides are brought
        // to IStreamBase before they are compared.
        EXPECT_EQ(cast<IStreamBase>(opened.get()), cast<IStreamBase>(stream.get())) << kind.name;
        // The open form, too, asks the factories through their try methods, so a refusal by a
        // moves the search on to b instead of raising an error.
        std::string asked = std::string("tryOpen") + kind.name;
        EXPECT_EQ(calls, (std::vector<std::string>{"a: " + asked, "b: " + asked})) << kind.name;
    }
}

TEST_F(CStreamManagerTest, FactoryAddedTwiceIsAskedTwiceUntilOneRemovalTakesItsFirstEntry) {
    P<CStreamManager> manager = make<CStreamManager>();
    P<CFakeStreamFactory> twice = factory("twice");
    manager->addStreamFactory(twice.get());
    manager->addStreamFactory(twice.get());
    manager->tryOpenInStream(*wpd, 1);
    // The factory refuses each time, so the search goes on to its second entry and asks it again.
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    manager->removeStreamFactory(twice.get());
    // Removing a factory that was never added must neither throw nor take out another entry; the
    // single call recorded below confirms it.
    manager->removeStreamFactory(factory("unknown").get());
    manager->tryOpenInStream(*wpd, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"twice: tryOpenInStream"}));

    calls.clear();
    // Takes the remaining entry, so the manager has no one to ask and answers null.
    manager->removeStreamFactory(twice.get());
    EXPECT_EQ(manager->tryOpenInStream(*wpd, 1).get(), nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CStreamManagerTest, FactoryFailureEndsTheSearchAndReachesTheCaller) {
    P<CStreamManager> manager = make<CStreamManager>();
    P<CFakeStreamFactory> failing = factory("failing");
    P<CFakeStreamFactory> serving = factory("serving");
    failing->failWith("Access denied");
    serving->answerWith(anyStream().get());
    manager->addStreamFactory(failing.get());
    manager->addStreamFactory(serving.get());

    // Even the try form lets the error through; null is kept for the case that no factory serves
    // the URI.
    EXPECT_THROW(manager->tryOpenInStream(*wpd, 1), CError);
    EXPECT_THROW(manager->openOutStream(*wpd, 0, 2, false), CError);
    // No entry of the second factory appears for either call, although it had a stream ready, so
    // the error ended the search both times.
    EXPECT_EQ(calls, (std::vector<std::string>{"failing: tryOpenInStream", "failing: tryOpenOutStream"}));
}

namespace {

// Unregisters itself and its successor while it is asked, as a factory
// that shuts down on first use might.
class CWithdrawingFactory : public CFakeStreamFactory {
public:
    CWithdrawingFactory(IStreamManager* manager, IStreamFactory* next, std::vector<std::string>* calls)
        : CFakeStreamFactory("withdrawing", calls), m_manager(manager), m_next(next) {}
    P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) override {
        // Both removals happen while the manager is in the middle of its search, so the list it
        // works through changes under it.
        m_manager->removeStreamFactory(this);
        m_manager->removeStreamFactory(m_next);
        // Records the request after the removals. The test gives this factory no stream, so it
        // refuses and the manager looks for a next one.
        return CFakeStreamFactory::tryOpenInStream(uri, shareMode);
    }

private:
    // Plain pointers keep nothing alive: the manager and the next factory must exist whenever this
    // one is asked. The test holds both in variables declared before it.
    IStreamManager* m_manager;
    IStreamFactory* m_next;
};

} // namespace

TEST_F(CStreamManagerTest, FactoryMayCallBackIntoTheManagerWhileItIsAsked) {
    P<CStreamManager> manager = make<CStreamManager>();
    P<CFakeStreamFactory> next = factory("next");
    P<CWithdrawingFactory> withdrawing = make<CWithdrawingFactory>(manager.get(), next.get(), &calls);
    manager->addStreamFactory(withdrawing.get());
    manager->addStreamFactory(next.get());

    EXPECT_EQ(manager->tryOpenInStream(*wpd, 1).get(), nullptr);
    // The next factory was removed before its turn, so the running search must not ask it any
    // more.
    EXPECT_EQ(calls, (std::vector<std::string>{"withdrawing: tryOpenInStream"}));
    calls.clear();
    // Both entries are gone now, so a second search asks no one.
    EXPECT_EQ(manager->tryOpenInStream(*wpd, 1).get(), nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CStreamManagerTest, GlobalOpenFunctionsReachDiskFilesThroughTheGlobalManager) {
    P<IURI> file = toUri(String(folder.file(L"global.bin").c_str()));
    P<IOutStream> out = openOutStream(*file, 0, 2, false);
    out->write("abc", 3);
    // Closed before the file is opened again for reading, so the two streams do not hold it at the
    // same time.
    out->close();
    P<IInStream> in = openInStream(*file, 1);
    char bytes[4] = {};
    // Four bytes are asked and three arrive. The fourth stays 0 from the initialisation and ends
    // the text for the comparison below.
    EXPECT_EQ(in->read(bytes, 4), 3);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_THROW(openInStream(*wpd, 1), CFileNotFoundError);
}

TEST_F(CStreamManagerTest, CleanupDropsAddedFactoriesAndTheNextManagerHasTheDiskFactoryAlone) {
    P<CFakeStreamFactory> added = factory("added");
    added->answerWith(anyStream().get());
    getGlobalInstance<IStreamManager>()->addStreamFactory(added.get());
    // Shows first that the added factory does serve this URI, so that the null after the cleanup
    // proves it is gone.
    EXPECT_NE(getGlobalInstance<IStreamManager>()->tryOpenInStream(*wpd, 1).get(), nullptr);

    CGlobalObjFactory::getFactory().cleanup();
    // The request above has already been recorded, so the list must be emptied for the last check
    // to mean anything.
    calls.clear();
    // The instance is fetched again because the cleanup dropped the former manager together with
    // the factories added to it.
    EXPECT_EQ(getGlobalInstance<IStreamManager>()->tryOpenInStream(*wpd, 1).get(), nullptr);
    EXPECT_TRUE(calls.empty());
}
