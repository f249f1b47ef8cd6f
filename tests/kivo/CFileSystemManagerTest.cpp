// The file-system manager over file systems of the test's making: which file
// system each operation asks and in which order, the existence and time
// queries, the volume listeners, and the copies and moves with their
// stream fallback.
#include "kivo/CFileSystemManager.h"

#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidVolumeIDError.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/COutOfmemoryException.h"
#include "kivo/CURI.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/CopyStreamWithProgress.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/IFileTimes.h"
#include "kivo/IStreamManager.h"
#include "kivo/IString.h"

#include "kivo/CFakeFileSystem.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace kivo;
using kivo::test::wideText;
using kivotest::CFakeFileSystem;

namespace {

using Journal = std::vector<std::wstring>;

// Builds a new URI on each call. Tests mostly pass the temporary straight into a manager call,
// where it lives until the end of the full expression.
P<IURI> parse(const wchar_t* text) {
    return P<IURI>(CURI::create(String::fromWChar(text)));
}

// The elements' texts: strings as they are, other objects by toString.
std::wstring textOf(const P<IConstEnum>& elements) {
    // Walks the enumeration to its end, so it can be used for one look only. An empty enumeration
    // gives an empty text.
    std::wstring all;
    while (elements->hasMore()) {
        PC<IBase> element = elements->next();
        // The cast gives null for an element that is not a string, and that picks toString below.
        // The const_cast is there because the String constructor is given a non-const IString
        // pointer.
        const IString* text = dynamic_cast<const IString*>(element.get());
        String shown = text ? String(const_cast<IString*>(text)) : element->toString();
        // The space goes before every element but the first, so "a:1" and "b:1" become "a:1 b:1"
        // with nothing trailing.
        all += (all.empty() ? L"" : L" ") + wideText(shown);
    }
    return all;
}

// Keeps every report as a pair of done and total, and can ask the copy to stop at a chosen report.
struct Progress : CObject, virtual ICopyFileProgressListener {
    explicit Progress(int stopAt = 0) : stopAt(stopAt) {}
    bool onProgress(int64_t done, int64_t total) override {
        reports.emplace_back(done, total);
        // The current report is already counted. With stopAt 2 the first call compares 1 < 2 and
        // goes on, the second compares 2 < 2 and stops; 0 never stops.
        return stopAt == 0 || static_cast<int>(reports.size()) < stopAt;
    }
    int stopAt;
    std::vector<std::pair<int64_t, int64_t>> reports;
};

// Notes each event as "name added|removed uri" and whether the manager was
// the source.
struct VolumeListener : CObject, virtual IFileSystemVolumeListener {
    // The journal and the flag belong to the caller and must outlive the listener: the destructor
    // still writes to the flag.
    VolumeListener(std::wstring name, Journal& journal, bool* destroyed = nullptr)
        : name(std::move(name)), journal(journal), destroyed(destroyed) {}
    ~VolumeListener() override {
        if (destroyed)
            *destroyed = true;
    }
    void onVolumeAdded(IFileSystem* source, const IURI* root) override { note(L"added", source, root); }
    void onVolumeRemoved(IFileSystem* source, const IURI* root) override { note(L"removed", source, root); }
    void note(const wchar_t* event, IFileSystem* source, const IURI* root) {
        if (during) {
            // The callback is moved to a local and the member cleared before it runs, so an event
            // that arrives meanwhile doesn't run it again. The explicit null is needed because a
            // moved-from std::function is not guaranteed to be empty.
            std::function<void()> once = std::move(during);
            during = nullptr;
            once();
        }
        // The source shows in the entry only when it is wrong, so expected journals stay short
        // while a wrong source still breaks the comparison.
        journal.push_back(name + L" " + event + L" " + wideText(root->toString()) +
                          (source == expectedSource ? L"" : L" from another source"));
        // Thrown after the entry is written, so the journal shows that the event arrived even when
        // the listener raises.
        if (raises)
            throw CError(String("listener broke"));
    }
    std::wstring name;
    Journal& journal;
    bool* destroyed;
    // Must be set before the first event. Left null, any real source is noted as "from another
    // source".
    IFileSystem* expectedSource = nullptr;
    bool raises = false;
    // Runs once, at the start of the first event.
    std::function<void()> during;
};

// The manager with two fakes: A, registered first, serves "a" and "x" URIs;
// B, registered last, serves "b" and "x" URIs. Both note into one journal
// and are stream factories of the global stream manager.
class CFileSystemManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the fakes are made, because fake() adds each of them to the global stream
        // manager and that registration must land in this test's instance.
        CGlobalObjFactory::getFactory().cleanup();
        manager = make<CFileSystemManager>();
        a = fake(L"a", L"A");
        b = fake(L"b", L"B");
        // The order of these two calls is what the expected journals rest on: A is first, B is
        // last.
        manager->addFileSystem(a);
        manager->addFileSystem(b);
    }
    // Runs while the manager and the fakes are still held by the fixture, as members are destroyed
    // only after TearDown.
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    // Registers the fake as a stream factory only. Adding it to the file-system manager is left to
    // the caller, so the two roles can be tested apart.
    P<CFakeFileSystem> fake(const wchar_t* scheme, const wchar_t* name) {
        P<CFakeFileSystem> fileSystem = make<CFakeFileSystem>(scheme, name);
        fileSystem->serveAlso(L"x");
        fileSystem->journal = &journal;
        getGlobalInstance<IStreamManager>()->addStreamFactory(fileSystem.get());
        return fileSystem;
    }

    // The type title of what call raises, "returned" when it returns.
    static std::wstring outcomeOf(const std::function<void()>& call) {
        // Handlers are tried in the order written, so the two specific types stand before the
        // general CException. Those two give their bare name, other CExceptions give "type:
        // message", such as "FileError: copy failed". Anything that is not a CException passes
        // through to the test.
        try {
            call();
        } catch (const CURITypeNotSupportedError&) {
            return L"CURITypeNotSupportedError";
        } catch (const CInvalidVolumeIDError&) {
            return L"CInvalidVolumeIDError";
        } catch (const CException& error) {
            return wideText(error.getType()) + L": " + wideText(error.getMessage());
        }
        return L"returned";
    }

    // Declared first and so destroyed last: the fakes keep a pointer to it and may still be called
    // while the manager is being destroyed.
    Journal journal;
    P<CFileSystemManager> manager;
    P<CFakeFileSystem> a;
    P<CFakeFileSystem> b;
};

} // namespace

// ---- dispatch

TEST_F(CFileSystemManagerTest, EachOperationAsksTheFileSystemsInItsOwnOrder) {
    // LastFirst and FirstFirst refer to the order of registration. NoneAsked is for operations
    // that the manager answers without asking any file system.
    enum Order { LastFirst, FirstFirst, NoneAsked };
    struct Row {
        const wchar_t* operation;
        Order order;
        // Asks isVolumeID instead of supportsURI, with "<scheme>:1" as id.
        bool byVolumeID;
        // Calls the operation with the URI "<scheme>:///item/", or its id,
        // and describes what it answered.
        std::function<std::wstring(CFileSystemManager&, const IURI*, const String&)> call;
        // The answer when no file system takes the request.
        std::wstring noTaker;
    };
    // These two turn answers into comparable text. The rows capture them by reference, so they
    // must stay in scope as long as the table.
    auto boolText = [](bool value) { return std::wstring(value ? L"true" : L"false"); };
    auto nullText = [](const void* value) { return std::wstring(value ? L"object" : L"null"); };
    const Row rows[] = {
        {L"supportsURI", LastFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return boolText(m.supportsURI(u)); }, L"false"},
        {L"isVolumeID", LastFirst, true,
         [&](CFileSystemManager& m, const IURI*, const String& id) { return boolText(m.isVolumeID(id)); }, L"false"},
        {L"getVolumeFromURI", LastFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return nullText(m.getVolumeFromURI(u).get()); },
         L"CURITypeNotSupportedError"},
        {L"getVolume", LastFirst, true,
         [&](CFileSystemManager& m, const IURI*, const String& id) { return nullText(m.getVolume(id).get()); },
         L"CInvalidVolumeIDError"},
        {L"getAvailableSpaceInFolder", LastFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) {
             return std::to_wstring(m.getAvailableSpaceInFolder(u));
         },
         L"CURITypeNotSupportedError"},
        {L"createTraceFromRootEnum", LastFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) {
             return nullText(m.createTraceFromRootEnum(u).get());
         },
         L"CURITypeNotSupportedError"},
        {L"createFolderContentsCursor", LastFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) {
             return nullText(m.createFolderContentsCursor(u, String("*.jpg")).get());
         },
         L"CURITypeNotSupportedError"},
        {L"createVirtualFolderContentsCursor", LastFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) {
             return nullText(m.createVirtualFolderContentsCursor(u).get());
         },
         L"CURITypeNotSupportedError"},
        {L"isVirtualURI", FirstFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return boolText(m.isVirtualURI(u)); },
         L"CURITypeNotSupportedError"},
        {L"createFileObject", LastFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return nullText(m.createFileObject(u).get()); },
         L"CURITypeNotSupportedError"},
        {L"getIconURI", NoneAsked, false,
         [&](CFileSystemManager& m, const IURI*, const String&) { return nullText(m.getIconURI().get()); }, L"null"},
        {L"createStreamFactory", NoneAsked, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return nullText(m.createStreamFactory(u).get()); },
         L"null"},
        {L"getFileInformation", FirstFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return nullText(m.getFileInformation(u).get()); },
         L"CURITypeNotSupportedError"},
        {L"deleteFile to recycle bin", FirstFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return boolText(m.deleteFile(u, true)); },
         L"false"},
        {L"deleteFolder", FirstFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return boolText(m.deleteFolder(u, false)); },
         L"false"},
        {L"deleteNonEmptyFolder to recycle bin", FirstFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) {
             return boolText(m.deleteNonEmptyFolder(u, true));
         },
         L"false"},
        {L"createFolder failing if it exists", FirstFirst, false,
         [&](CFileSystemManager& m, const IURI* u, const String&) { return boolText(m.createFolder(u, true)); },
         L"CURITypeNotSupportedError"},
    };
    // The path that the rows' URI names. Rows that delete it can change what later rows find, but
    // for a, b and x only the journal is compared, not the answer.
    a->addFolder(L"/item/");
    b->addFolder(L"/item/");

    for (const Row& row : rows) {
        // The call by which the manager finds the file system in charge; it comes before the
        // operation in the journal.
        const std::wstring question = row.byVolumeID ? L"isVolumeID" : L"supportsURI";
        const std::wstring operation = row.operation;
        struct Case {
            const wchar_t* scheme;
            Journal expected;
        };
        // The chosen file system's call, unless the question is the
        // operation; getVolume notes the id it was given.
        auto chosen = [&](const wchar_t* name, Journal asked, const wchar_t* scheme) {
            // Builds the full expected journal from the questions asked. For getVolume on "a" it
            // appends "A getVolume a:1". For supportsURI and isVolumeID nothing is appended, since
            // the question is the operation itself.
            if (operation == L"getVolume")
                asked.push_back(name + (L" getVolume " + std::wstring(scheme) + L":1"));
            else if (operation != question)
                asked.push_back(name + (L" " + operation));
            return asked;
        };
        std::vector<Case> cases;
        switch (row.order) {
        case LastFirst:
            // For "a", B is asked first and declines, then A accepts and gets the call. "x" is
            // served by both, so B wins and A is never asked. "z" is served by neither, so both
            // are asked and no operation follows.
            cases = {{L"a", chosen(L"A", {L"B " + question, L"A " + question}, L"a")},
                     {L"b", chosen(L"B", {L"B " + question}, L"b")},
                     {L"x", chosen(L"B", {L"B " + question}, L"x")},
                     {L"z", {L"B " + question, L"A " + question}}};
            break;
        case FirstFirst:
            // The mirror image: A is asked first, so "x" now goes to A, and "b" costs two
            // questions instead of one.
            cases = {{L"a", chosen(L"A", {L"A " + question}, L"a")},
                     {L"b", chosen(L"B", {L"A " + question, L"B " + question}, L"b")},
                     {L"x", chosen(L"A", {L"A " + question}, L"x")},
                     {L"z", {L"A " + question, L"B " + question}}};
            break;
        case NoneAsked:
            // The journal must stay empty even for "a", which a file system does serve.
            cases = {{L"a", {}}, {L"z", {}}};
            break;
        }

        for (const Case& c : cases) {
            // Drops the entries of the setup and of the case before.
            journal.clear();
            P<IURI> uri = parse((std::wstring(c.scheme) + L":///item/").c_str());
            String id = String::fromWChar((std::wstring(c.scheme) + L":1").c_str());
            std::wstring answer;
            // When the call throws, answer stays empty and outcome holds the error's name.
            std::wstring outcome = outcomeOf([&] { answer = row.call(*manager, uri, id); });
            EXPECT_EQ(journal, c.expected) << row.operation << " " << c.scheme;
            // A row's noTaker can be a returned value or an error name, so the answer is compared
            // if the call returned and the outcome otherwise: "false" for supportsURI,
            // "CInvalidVolumeIDError" for getVolume.
            if (std::wstring(c.scheme) == L"z")
                EXPECT_EQ(outcome == L"returned" ? answer : outcome, row.noTaker) << row.operation;
        }
    }
}

TEST_F(CFileSystemManagerTest, ChosenFileSystemsAnswerIsReturnedUnchanged) {
    // Different values tell the two apart on "x" URIs, which both serve. The space comes from B,
    // asked last-registered first, while isVirtualURI is answered by A, asked first-registered
    // first.
    a->availableSpace = 11;
    b->availableSpace = 22;
    a->virtualURIs = true;
    EXPECT_EQ(manager->getAvailableSpaceInFolder(parse(L"x:///f/")), 22u);
    EXPECT_EQ(manager->getAvailableSpaceInFolder(parse(L"a:///f/")), 11u);
    EXPECT_TRUE(manager->isVirtualURI(parse(L"x:///f")));
    EXPECT_FALSE(manager->isVirtualURI(parse(L"b:///f")));
    // Errors of the chosen file system pass through as they are.
    EXPECT_THROW(manager->getFileInformation(parse(L"b:///f")), CMethodNotImplementedError);
}

TEST_F(CFileSystemManagerTest, MergedEnumerationsAskEveryFileSystemFirstRegisteredFirst) {
    // Different counts and names make the origin of each merged element visible.
    a->volumeIDs = {L"a:1"};
    b->volumeIDs = {L"b:1", L"b:2"};
    a->rootURIs = {L"a:///"};
    b->rootURIs = {L"b:///"};
    // Registered twice, it answers twice.
    manager->addFileSystem(a);

    // The registrations are now A, B, A, and the merged result follows them without removing
    // duplicates: a:1, then b:1 and b:2, then a:1 again.
    EXPECT_EQ(textOf(manager->getVolumeIDEnum(String("wmd"))), L"a:1 b:1 b:2 a:1");
    EXPECT_EQ(journal, (Journal{L"A getVolumeIDEnum wmd", L"B getVolumeIDEnum wmd", L"A getVolumeIDEnum wmd"}));
    journal.clear();
    // A null String is handed on to the file systems as null rather than as an empty text, which
    // the "(null)" entry shows.
    EXPECT_EQ(textOf(manager->getVolumeIDEnum(String(nullptr))), L"a:1 b:1 b:2 a:1");
    EXPECT_EQ(journal.front(), L"A getVolumeIDEnum (null)");
    EXPECT_EQ(textOf(manager->createRootURIEnum()), L"a:/// b:/// a:///");

    // With no file systems the result is still an enumeration object, one without elements, so
    // callers need no null check.
    P<CFileSystemManager> empty = make<CFileSystemManager>();
    EXPECT_FALSE(empty->getVolumeIDEnum(String(nullptr))->hasMore());
    EXPECT_FALSE(empty->createRootURIEnum()->hasMore());
}

TEST_F(CFileSystemManagerTest, URIsWithoutAScheme) {
    // Without a scheme neither fake takes the URI. What follows depends on the operation: creating
    // a file object throws, while the existence test and the delete answer false.
    P<IURI> relative = parse(L"folder/a.jpg");
    EXPECT_THROW(manager->createFileObject(relative), CURITypeNotSupportedError);
    EXPECT_FALSE(manager->fileExists(relative));
    EXPECT_FALSE(manager->deleteFile(relative, false));
}

TEST_F(CFileSystemManagerTest, RemovingAFileSystemTakesOutItsFirstRegistrationOnly) {
    // The list becomes A, B, A. Removing A once takes out the front entry and leaves B, A, so A's
    // place in the asking order changes.
    manager->addFileSystem(a);
    manager->removeFileSystem(a);
    // Removing a file system that was never registered changes nothing and raises nothing.
    manager->removeFileSystem(make<CFakeFileSystem>(L"q"));
    std::vector<P<IFileSystem>> left = manager->getFileSystems();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].get(), static_cast<IFileSystem*>(b.get()));
    EXPECT_EQ(left[1].get(), static_cast<IFileSystem*>(a.get()));
}

// ---- existence, size and times

TEST_F(CFileSystemManagerTest, ExistenceFollowsTheFormOfTheURI) {
    // One file and one folder are enough, because the table varies the form of the URI around
    // them.
    b->addItem(L"/a.jpg", L"a.jpg", {1, 2, 3});
    b->addFolder(L"/dir/");
    struct Case {
        const wchar_t* uri;
        bool file;
        bool folder;
    } cases[] = {
        {L"b:///a.jpg", true, false},  {L"b:///a.jpg/", false, false}, {L"b:///dir/", false, true},
        {L"b:///dir", false, false},   {L"b:///none", false, false},   {L"b:///none/", false, false},
        {L"z:///a.jpg", false, false}, {L"z:///dir/", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager->fileExists(parse(c.uri)), c.file) << c.uri;
        EXPECT_EQ(manager->folderExists(parse(c.uri)), c.folder) << c.uri;
    }
    // An empty URI is answered with false, not with an error.
    P<IURI> empty = P<IURI>(CURI::create());
    EXPECT_FALSE(manager->fileExists(empty));
    EXPECT_FALSE(manager->folderExists(empty));

    EXPECT_EQ(manager->getFileSize(parse(L"b:///a.jpg")), 3u);
    // Where fileExists answers false, getFileSize has no value to return and throws. A URI that no
    // file system serves gives the same error as a missing file.
    for (const wchar_t* missing : {L"b:///a.jpg/", L"b:///none", L"b:///dir", L"z:///a.jpg"})
        EXPECT_THROW(manager->getFileSize(parse(missing)), CFileNotFoundError) << missing;
    EXPECT_THROW(manager->getFileSize(empty), CFileNotFoundError);
}

TEST_F(CFileSystemManagerTest, ExistenceTestsLetOnlyErrorsOutsideTheErrorFamilyThrough) {
    // Serves only "m", which A and B decline, so the requests below reach this override.
    struct Exhausted : CFakeFileSystem {
        Exhausted() : CFakeFileSystem(L"m") {}
        P<IFileObject> createFileObject(const IURI*) override { throw COutOfmemoryException(String("exhausted")); }
    };
    manager->addFileSystem(make<Exhausted>());
    // Compare the relative URI above: there createFileObject throws CURITypeNotSupportedError and
    // fileExists turns it into false. Running out of memory says nothing about the file, so it
    // must not be reported as a missing one.
    EXPECT_THROW(manager->fileExists(parse(L"m:///a")), COutOfmemoryException);
    EXPECT_THROW(manager->folderExists(parse(L"m:///a/")), COutOfmemoryException);
}

TEST_F(CFileSystemManagerTest, FileTimesAreItemTimesInMillisecondsTruncatedTowardZero) {
    CFakeFileSystem::Item item;
    // In the order creation, last access, modified. Dividing by 1000 toward zero gives -1, 1 and
    // -2000; rounding down would give -2 and -2001 for the negative ones, so the signs matter
    // here.
    item.times = {-1500, 1500, -2000999};
    b->put(L"/a.jpg", item);
    P<IFileTimes> times = manager->getFileTimes(parse(L"b:///a.jpg"));
    EXPECT_EQ(times->getCreationTime(), -1);
    EXPECT_EQ(times->getLastAccessTime(), 1);
    EXPECT_EQ(times->getModifiedTime(), -2000);

    // A folder named without its final "/" is not refused here.
    CFakeFileSystem::Item folder;
    folder.folder = true;
    folder.times = {7000, 8000, 9000};
    b->put(L"/dir/", folder);
    // Accepted although fileExists would answer false for this URI; the time is 9000 / 1000 = 9.
    EXPECT_EQ(manager->getFileTimes(parse(L"b:///dir"))->getModifiedTime(), 9);
    // With its final "/" the same folder is refused, and so are a missing item and an unserved
    // scheme.
    for (const wchar_t* refused : {L"b:///dir/", L"b:///none", L"z:///a.jpg"})
        EXPECT_THROW(manager->getFileTimes(parse(refused)), CFileNotFoundError) << refused;
    EXPECT_THROW(manager->getFileTimes(P<IURI>(CURI::create())), CFileNotFoundError);
}

// ---- volume listeners

TEST_F(CFileSystemManagerTest, ManagerListensToItsFileSystemsExactlyWhileItHasListeners) {
    // The manager itself is the listener that the file systems know, and entriesOf counts how
    // often it is entered. Without listeners of its own it is not entered at all.
    IFileSystemVolumeListener* self = manager.get();
    P<VolumeListener> first = make<VolumeListener>(L"first", journal);
    P<VolumeListener> second = make<VolumeListener>(L"second", journal);
    EXPECT_EQ(a->entriesOf(self), 0);

    manager->addVolumeListener(first);
    manager->addOwnedVolumeListener(second);
    // Two listeners, added in two different ways, still make a single entry in each file system.
    EXPECT_EQ(a->entriesOf(self), 1);
    EXPECT_EQ(b->entriesOf(self), 1);

    // Registered at once while listeners exist, and once per registration.
    P<CFakeFileSystem> later = make<CFakeFileSystem>(L"c");
    manager->addFileSystem(later);
    manager->addFileSystem(later);
    // Registered twice, the file system holds the manager twice, so both entries have to be taken
    // out again later.
    EXPECT_EQ(later->entriesOf(self), 2);

    manager->removeVolumeListener(first);
    // The second listener remains, so the manager must go on listening.
    EXPECT_EQ(a->entriesOf(self), 1);
    // Removing the same listener again must have no effect. If it were counted as a removal, the
    // manager would stop listening while second is still there.
    manager->removeVolumeListener(first);
    EXPECT_EQ(a->entriesOf(self), 1);
    manager->removeVolumeListener(second);
    // With the last listener gone the manager withdraws everywhere, including both entries in
    // later.
    EXPECT_EQ(a->entriesOf(self), 0);
    EXPECT_EQ(b->entriesOf(self), 0);
    EXPECT_EQ(later->entriesOf(self), 0);

    // A file system taken out forgets the manager, listeners or not.
    manager->addVolumeListener(first);
    manager->removeFileSystem(a);
    // Only the file system taken out loses its entry; B keeps its own because a listener still
    // exists.
    EXPECT_EQ(a->entriesOf(self), 0);
    EXPECT_EQ(b->entriesOf(self), 1);
    // The manager outlives the local references of this test, so the listener is taken out before
    // they go.
    manager->removeVolumeListener(first);
}

TEST_F(CFileSystemManagerTest, OwnedListenersAreKeptAliveUntilRemoved) {
    bool destroyed = false;
    P<VolumeListener> owned = make<VolumeListener>(L"owned", journal, &destroyed);
    // The listener is removed by address, which is needed because the reference is given up next.
    // After the removal below the pointer no longer leads to a live object.
    VolumeListener* raw = owned.get();
    manager->addOwnedVolumeListener(owned);
    // From here on the manager holds the only reference, so the flag tells whether it keeps the
    // listener alive.
    owned = nullptr;
    EXPECT_FALSE(destroyed);
    manager->removeVolumeListener(raw);
    EXPECT_TRUE(destroyed);
}

TEST_F(CFileSystemManagerTest, EventsReachListenersLastAddedFirstWithTheManagerAsSource) {
    P<VolumeListener> first = make<VolumeListener>(L"first", journal);
    P<VolumeListener> second = make<VolumeListener>(L"second", journal);
    // The file systems tell the manager and the manager tells its listeners with itself as source.
    // If it passed on the file system instead, the entries would end in "from another source".
    first->expectedSource = second->expectedSource = manager.get();
    manager->addVolumeListener(first);
    manager->addVolumeListener(second);
    journal.clear();

    // Both file systems reach both listeners. The root's scheme plays no part in this: A reports a
    // file: URI that it doesn't serve.
    b->tellVolumeAdded(parse(L"b:///card/"));
    a->tellVolumeRemoved(parse(L"file:///E:/"));
    EXPECT_EQ(journal, (Journal{L"second added b:///card/", L"first added b:///card/", L"second removed file:///E:/",
                                L"first removed file:///E:/"}));

    // A listener that raises stops the fan-out; the error reaches the file
    // system that told.
    journal.clear();
    second->raises = true;
    // second was added last and is told first. It notes the event and raises, so first never hears
    // of it.
    EXPECT_THROW(b->tellVolumeAdded(parse(L"b:///card/")), CError);
    EXPECT_EQ(journal, (Journal{L"second added b:///card/"}));
    manager->removeVolumeListener(first);
    manager->removeVolumeListener(second);
}

// Listeners a, b and c, all owned and held by nothing else, told c, b, a.
// During its first call one of them removes some; the event in progress
// reaches everyone it found at its start, the next one only who is left.
TEST_F(CFileSystemManagerTest, ListenersThatRemoveListenersMeanwhileLeaveTheEventInProgressAsItStarted) {
    // Listeners are given by index, 0 for a, 1 for b, 2 for c. The last field is the journal
    // expected from the next event.
    struct Case {
        const wchar_t* what;
        int remover;
        std::vector<int> removed;
        Journal second;
    } cases[] = {
        {L"c removes itself and b", 2, {2, 1}, {L"a added b:///card/"}},
        {L"c removes b", 2, {1}, {L"c added b:///card/", L"a added b:///card/"}},
        {L"b removes c, told before it", 1, {2}, {L"b added b:///card/", L"a added b:///card/"}},
        {L"a removes everyone", 0, {0, 1, 2}, {}},
    };
    // The same for all cases: a removal never shortens the event during which it happens.
    const Journal whole = {L"c added b:///card/", L"b added b:///card/", L"a added b:///card/"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wchar_t* names[] = {L"a", L"b", L"c"};
        // The fakes note into the fixture's journal; the listeners here.
        Journal told;
        // Set by the listeners' destructors, so they show when the last reference has gone.
        bool destroyed[3] = {false, false, false};
        // Plain addresses for removing listeners later. They must not hold references, or nothing
        // would be destroyed.
        IFileSystemVolumeListener* entries[3] = {};
        P<VolumeListener> remover;
        for (int i = 0; i < 3; ++i) {
            P<VolumeListener> made = make<VolumeListener>(names[i], told, &destroyed[i]);
            made->expectedSource = manager.get();
            entries[i] = made.get();
            manager->addOwnedVolumeListener(made);
            if (i == c.remover)
                remover = made;
        }
        std::vector<int> removed = c.removed;
        // Runs inside the first event that the chosen listener gets. The indices are copied in;
        // the manager and the entries are captured by reference and outlive the call.
        remover->during = [&, removed] {
            for (int i : removed)
                manager->removeVolumeListener(entries[i]);
        };
        // Gives up the last reference outside the manager, so a listener that removes itself would
        // die in the middle of its own call if the fan-out did not hold it.
        remover = nullptr;

        b->tellVolumeAdded(parse(L"b:///card/"));
        EXPECT_EQ(told, whole);
        // What keeps the removed listeners alive during the event must let go at its end, so they
        // are gone by now.
        for (int i : c.removed)
            EXPECT_TRUE(destroyed[i]) << names[i];

        told.clear();
        b->tellVolumeAdded(parse(L"b:///card/"));
        EXPECT_EQ(told, c.second);
        // Leaves the manager without listeners for the next case; survivors would also go on
        // writing to a journal that ends with this pass. Destroyed ones are skipped, as their
        // addresses are no longer valid.
        for (int i = 0; i < 3; ++i)
            if (!destroyed[i])
                manager->removeVolumeListener(entries[i]);
    }
}

TEST_F(CFileSystemManagerTest, DestroyedManagerLeavesNoTraceInTheFileSystems) {
    // Taken before the manager goes and afterwards used only as a key to look up entries.
    IFileSystemVolumeListener* self = manager.get();
    P<VolumeListener> listener = make<VolumeListener>(L"listener", journal);
    manager->addVolumeListener(listener);
    ASSERT_EQ(b->entriesOf(self), 1);
    // Drops the fixture's reference, which destroys the manager while a listener is still
    // registered. It has to withdraw from the file systems itself, or they would keep a dangling
    // pointer.
    manager = nullptr;
    EXPECT_EQ(a->entriesOf(self), 0);
    EXPECT_EQ(b->entriesOf(self), 0);
}

// ---- copies

TEST_F(CFileSystemManagerTest, CopyGoesToTheFileSystemOfTheTargetFirst) {
    a->addItem(L"/src.jpg", L"src.jpg", {1, 2});
    // The source belongs to A, yet only B is asked and called: the target decides.
    manager->copyFile(parse(L"a:///src.jpg"), parse(L"b:///dst.jpg"), false, nullptr);
    EXPECT_EQ(journal, (Journal{L"B supportsURI", L"B copyFile"}));

    // Other failures of that file system pass on, with no stream copy.
    a->itemAt(L"/src.jpg")->copyFails = true;
    journal.clear();
    // The target is now on A, so B is asked first and declines. A's failure is final: the journal
    // has no open entries, which a stream copy would have left.
    EXPECT_EQ(outcomeOf([&] { manager->copyFile(parse(L"a:///src.jpg"), parse(L"a:///dst.jpg"), true, nullptr); }),
              L"FileError: copy failed");
    EXPECT_EQ(journal, (Journal{L"B supportsURI", L"A supportsURI", L"A copyFile"}));
}

TEST_F(CFileSystemManagerTest, CopyThatTheFileSystemDeclinesGoesThroughStreams) {
    // More than one block of 65536 bytes, so the copy takes two reads and makes two reports.
    a->addItem(L"/src.jpg", L"src.jpg", std::vector<uint8_t>(100000, 9));
    b->refusesForeignCopies = true;
    P<Progress> progress = make<Progress>();
    manager->copyFile(parse(L"a:///src.jpg"), parse(L"b:///dst.jpg"), false, progress);

    EXPECT_EQ(b->itemAt(L"/dst.jpg")->bytes, std::vector<uint8_t>(100000, 9));
    // The first report comes after 65536 bytes, the second after the remaining 34464.
    EXPECT_EQ(progress->reports, (std::vector<std::pair<int64_t, int64_t>>{{65536, 100000}, {100000, 100000}}));
    // Keeps only the entries about opening streams, to show their order and arguments: the source
    // is opened before the target.
    Journal opened;
    for (const std::wstring& entry : journal)
        if (entry.find(L"open") != std::wstring::npos)
            opened.push_back(entry);
    EXPECT_EQ(opened, (Journal{L"A openInStream share 1", L"B openOutStream share 0 creation 2 deleteOnClose false"}));
}

TEST_F(CFileSystemManagerTest, CopyToATargetNoFileSystemServesGoesThroughStreams) {
    a->addItem(L"/src.jpg", L"src.jpg", {1, 2, 3});
    // Streams only: a stream factory for "s" URIs, no file system.
    P<CFakeFileSystem> streams = make<CFakeFileSystem>(L"s", L"S");
    // Known to the stream manager but not to the file-system manager, so no file system can take
    // the copy and streams are the only way left.
    getGlobalInstance<IStreamManager>()->addStreamFactory(streams.get());
    manager->copyFile(parse(L"a:///src.jpg"), parse(L"s:///dst.jpg"), false, nullptr);
    EXPECT_EQ(streams->itemAt(L"/dst.jpg")->bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(CFileSystemManagerTest, StreamCopyOntoAnExistingFileNeedsOverwriteAndOpensNothingWithout) {
    a->addItem(L"/src.jpg", L"src.jpg", {1, 2, 3});
    b->addItem(L"/dst.jpg", L"dst.jpg", {7});
    b->refusesForeignCopies = true;
    // The entries checked below must come from this one copy.
    journal.clear();
    EXPECT_EQ(outcomeOf([&] { manager->copyFile(parse(L"a:///src.jpg"), parse(L"b:///dst.jpg"), false, nullptr); }),
              L"FileError: Error copying file 'a:///src.jpg' to 'b:///dst.jpg'. The file already exists.");
    // The refusal comes before either stream is opened. Opening the target for writing first could
    // already have destroyed the old content.
    for (const std::wstring& entry : journal)
        EXPECT_EQ(entry.find(L"open"), std::wstring::npos) << entry;
    EXPECT_EQ(b->itemAt(L"/dst.jpg")->bytes, (std::vector<uint8_t>{7}));

    // With overwrite the old byte is replaced, not added to: three bytes remain.
    manager->copyFile(parse(L"a:///src.jpg"), parse(L"b:///dst.jpg"), true, nullptr);
    EXPECT_EQ(b->itemAt(L"/dst.jpg")->bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(CFileSystemManagerTest, StoppedStreamCopyRemovesItsTargetAndReturns) {
    a->addItem(L"/src.jpg", L"src.jpg", std::vector<uint8_t>(100000, 9));
    b->refusesForeignCopies = true;
    // Progress(1) stops at the first report, before anything is written. Stopping is not an error,
    // so the call returns normally and the target must be gone afterwards.
    manager->copyFile(parse(L"a:///src.jpg"), parse(L"b:///dst.jpg"), false, make<Progress>(1));
    EXPECT_EQ(b->itemAt(L"/dst.jpg"), nullptr);
    // The leftover is deleted outright; a delete by way of the recycle bin would be noted with
    // that addition.
    EXPECT_EQ(journal.back(), L"B deleteFile");

    // A move keeps its source when the copy stops.
    manager->moveFileWithProgress(parse(L"a:///src.jpg"), parse(L"b:///dst.jpg"), false, make<Progress>(2));
    // Progress(2) stops after one block has been written. The move must see that the copy is
    // incomplete, because deleting the source now would lose the file.
    EXPECT_NE(a->itemAt(L"/src.jpg"), nullptr);
    EXPECT_EQ(b->itemAt(L"/dst.jpg"), nullptr);
}

TEST_F(CFileSystemManagerTest, FailedStreamCopyRemovesThePartTargetAndReportsTheFirstError) {
    // The last argument makes reading this file fail, which gives the "device gone" case.
    a->addItem(L"/unplugged.jpg", L"unplugged.jpg", std::vector<uint8_t>(100000, 9), true);
    a->addItem(L"/src.jpg", L"src.jpg", std::vector<uint8_t>(100000, 9));
    b->refusesForeignCopies = true;
    CFakeFileSystem::Item full;
    // The first block is written and the second fails, so a part of the file is there when the
    // error comes.
    full.writesBeforeFailure = 1;
    b->put(L"/full.jpg", full);
    struct Case {
        const wchar_t* source;
        const wchar_t* target;
        const wchar_t* error;
    } cases[] = {
        {L"a:///unplugged.jpg", L"b:///dst.jpg", L"Error: device gone"},
        {L"a:///src.jpg", L"b:///full.jpg", L"Error: disk full"},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Overwrite is on because full.jpg already exists. The cleanup runs after the failure, and
        // the caller must still get the original error.
        EXPECT_EQ(outcomeOf([&] { manager->copyFile(parse(c.source), parse(c.target), true, nullptr); }), c.error);
        // The target is gone in both cases, including full.jpg, which existed before the copy
        // began.
        EXPECT_EQ(b->itemAt(wideText(parse(c.target)->getPath())), nullptr) << c.target;
        EXPECT_EQ(journal.back(), L"B deleteFile") << c.target;
    }
    EXPECT_EQ(a->itemAt(L"/src.jpg")->bytes.size(), 100000u);
}

TEST_F(CFileSystemManagerTest, CopiesAndMovesRefuseFolderAndEmptyURIs) {
    P<IURI> empty = P<IURI>(CURI::create());
    P<IURI> file = parse(L"b:///a.jpg");
    P<IURI> folder = parse(L"b:///dir/");
    // Each unsuitable URI is tried as source and as target, with a valid file URI in the other
    // place, so one failing check can't hide behind the other.
    for (const P<IURI>& wrong : {empty, folder}) {
        EXPECT_THROW(manager->copyFile(wrong, file, false, nullptr), CInvalidArgError);
        EXPECT_THROW(manager->copyFile(file, wrong, false, nullptr), CInvalidArgError);
        EXPECT_THROW(manager->moveFile(wrong, file, false), CInvalidArgError);
        EXPECT_THROW(manager->moveFileWithProgress(file, wrong, false, nullptr), CInvalidArgError);
    }
    // For folders the roles turn round: a URI without the final "/" is now the wrong one.
    for (const P<IURI>& wrong : {empty, file}) {
        EXPECT_THROW(manager->moveFolder(wrong, folder, false), CInvalidArgError);
        EXPECT_THROW(manager->moveFolder(folder, wrong, false), CInvalidArgError);
    }
    // The arguments are checked before any file system is asked, so even supportsURI leaves no
    // entry.
    EXPECT_TRUE(journal.empty());
}

TEST_F(CFileSystemManagerTest, WholeCopyHoldsTheManagerWhileOtherThreadsWait) {
    a->addItem(L"/src.jpg", L"src.jpg", std::vector<uint8_t>(100000, 9));
    b->refusesForeignCopies = true;
    // Two threads call in: the journal is no place for both.
    a->journal = b->journal = nullptr;
    // These flags are shared between two threads and therefore atomic.
    std::atomic<bool> otherStarted{false};
    std::atomic<bool> copyEnded{false};
    std::atomic<bool> otherSawCopyEnded{false};
    // Declared outside the callback that starts it, so that the test can join it after the copy.
    std::thread other;

    // Calls back into the manager on the copying thread. With a lock that the same thread can't
    // take twice, the copy would hang in its first report.
    struct Reentering : CObject, virtual ICopyFileProgressListener {
        std::function<void()> onFirst;
        std::function<void()> onLast;
        int reports = 0;
        bool reentered = false;
        CFileSystemManager* manager = nullptr;
        bool onProgress(int64_t done, int64_t total) override {
            // The same thread may ask the manager again while it copies.
            reentered = manager->fileExists(parse(L"a:///src.jpg"));
            // There are two reports, at 65536 and at 100000 bytes. The other thread starts during
            // the first, when the manager is surely in use.
            if (reports++ == 0)
                onFirst();
            if (done == total)
                onLast();
            return true;
        }
    };
    P<Reentering> listener = make<Reentering>();
    listener->manager = manager.get();
    listener->onFirst = [&] {
        // supportsURI has to wait for the manager. It can return only when the copy lets go, so
        // copyEnded must be true by then; if the manager were released between blocks, it would
        // probably still be false.
        other = std::thread([&] {
            otherStarted = true;
            manager->supportsURI(parse(L"a:///src.jpg"));
            otherSawCopyEnded = copyEnded.load();
        });
        // Without this wait the copy could finish before the other thread had run at all, and the
        // test would prove nothing.
        while (!otherStarted)
            std::this_thread::yield();
        // Time for the other thread to get past the manager if it could.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    // Marked by the last report, while the manager is still held: marking it
    // after copyFile returned would race the other thread's release.
    listener->onLast = [&] { copyEnded = true; };
    manager->copyFile(parse(L"a:///src.jpg"), parse(L"b:///dst.jpg"), false, listener);
    // Has to come before the checks: the other thread writes otherSawCopyEnded and uses locals of
    // this test.
    other.join();

    EXPECT_TRUE(listener->reentered);
    EXPECT_TRUE(otherSawCopyEnded);
    EXPECT_EQ(b->itemAt(L"/dst.jpg")->bytes.size(), 100000u);
}

TEST(CopyStreamWithProgressTest, ReportsAfterEachReadAndStopsBeforeWritingWhenAsked) {
    std::vector<uint8_t> bytes(100000, 5);
    // The fields are the report to stop at, the return value, the bytes that reach the output and
    // the reports made.
    struct Case {
        int stopAt;
        bool completed;
        int64_t written;
        std::vector<std::pair<int64_t, int64_t>> reports;
    } cases[] = {
        {0, true, 100000, {{65536, 100000}, {100000, 100000}}},
        {2, false, 65536, {{65536, 100000}, {100000, 100000}}},
        {1, false, 0, {{65536, 100000}}},
    };
    // A report comes after a read and before its write. With stopAt 2 both blocks are read and
    // reported but only the first is written, 65536 bytes; with stopAt 1 nothing is written.
    for (const Case& c : cases) {
        P<CMemoryBlock> block = CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data());
        P<CMemoryIOStream> input = CMemoryIOStream::create(block.get());
        P<CMemoryIOStream> output = CMemoryIOStream::create();
        P<Progress> progress = make<Progress>(c.stopAt);
        // The block size of 0 is replaced by the default, as the reports in steps of 65536 show.
        EXPECT_EQ(copyStreamWithProgress(*input, *output, progress, 0), c.completed) << c.stopAt;
        EXPECT_EQ(output->getSize(), c.written) << c.stopAt;
        EXPECT_EQ(progress->reports, c.reports) << c.stopAt;
    }
    P<CMemoryIOStream> empty = CMemoryIOStream::create();
    P<CMemoryIOStream> output = CMemoryIOStream::create();
    P<Progress> progress = make<Progress>();
    // An empty input counts as completed and makes no report, so a listener can't rely on getting
    // a final one.
    EXPECT_TRUE(copyStreamWithProgress(*empty, *output, progress, 16));
    EXPECT_TRUE(progress->reports.empty());
}

TEST(CopyStreamWithProgressTest, WritesEachReadWhole) {
    // Notes the size of each write and then passes it on, so the copy itself works as usual.
    struct Writes : CMemoryIOStream {
        Writes() : CMemoryIOStream(nullptr, nullptr) {}
        void write(const void* data, int32_t count) override {
            sizes.push_back(count);
            CMemoryIOStream::write(data, count);
        }
        std::vector<int32_t> sizes;
    };
    std::vector<uint8_t> bytes(100000, 5);
    P<CMemoryBlock> block = CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data());
    P<CMemoryIOStream> input = CMemoryIOStream::create(block.get());
    P<Writes> output = make<Writes>();
    // Progress may be null. A negative block size falls back to the default just as 0 does.
    EXPECT_TRUE(copyStreamWithProgress(*input, *output, nullptr, -5));
    // One write for each read: 65536 and then 100000 - 65536 = 34464, not split further.
    EXPECT_EQ(output->sizes, (std::vector<int32_t>{65536, 34464}));
}

// ---- moves

TEST_F(CFileSystemManagerTest, MovedFileLeavesItsSourceInTheRecycleBin) {
    a->addItem(L"/src.jpg", L"src.jpg", {1, 2});
    b->refusesForeignCopies = true;
    // B declines the copy, so the move is made of a stream copy and a delete on the source's file
    // system.
    manager->moveFile(parse(L"a:///src.jpg"), parse(L"b:///dst.jpg"), false);
    EXPECT_EQ(b->itemAt(L"/dst.jpg")->bytes, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(a->itemAt(L"/src.jpg"), nullptr);
    // The delete is the last call, made only once the copy is there, and the recycle bin keeps the
    // source recoverable.
    EXPECT_EQ(journal.back(), L"A deleteFile to recycle bin");
}

TEST_F(CFileSystemManagerTest, MovedFolderTreeArrivesWholeBeforeItsSourceGoes) {
    // Two levels with a file on each, so the move has to descend into a subfolder.
    a->addFolder(L"/src/");
    a->addItem(L"/src/one.jpg", L"one.jpg", {1});
    a->addFolder(L"/src/sub/");
    a->addItem(L"/src/sub/two.jpg", L"two.jpg", {2});
    manager->moveFolder(parse(L"a:///src/"), parse(L"a:///dst/"), false);
    // Nothing under /src/ is left, and the subfolder arrived under the same name.
    EXPECT_EQ(a->paths(), (Journal{L"/dst/", L"/dst/one.jpg", L"/dst/sub/", L"/dst/sub/two.jpg"}));
    EXPECT_EQ(a->itemAt(L"/dst/sub/two.jpg")->bytes, (std::vector<uint8_t>{2}));
    // The source tree goes in one call at the very end. Deleting it piece by piece would leave it
    // torn if a later copy failed.
    EXPECT_EQ(journal.back(), L"A deleteNonEmptyFolder to recycle bin");
}

TEST_F(CFileSystemManagerTest, FolderMoveOntoAnExistingFolder) {
    a->addFolder(L"/src/");
    a->addItem(L"/src/one.jpg", L"one.jpg", {1});
    a->addFolder(L"/dst/");
    a->addItem(L"/dst/old.jpg", L"old.jpg", {9});

    // Without overwrite an existing target folder is refused as a whole; the two trees are not
    // merged.
    EXPECT_EQ(outcomeOf([&] { manager->moveFolder(parse(L"a:///src/"), parse(L"a:///dst/"), false); }),
              L"FileError: Error moving folder 'a:///src/' to 'a:///dst/'. The folder already exists.");
    EXPECT_NE(a->itemAt(L"/src/one.jpg"), nullptr);

    // With overwrite the old tree goes for good, not into the recycle bin.
    manager->moveFolder(parse(L"a:///src/"), parse(L"a:///dst/"), true);
    // old.jpg is gone: overwriting replaces the target folder instead of adding to it.
    EXPECT_EQ(a->paths(), (Journal{L"/dst/", L"/dst/one.jpg"}));
    // The search compares whole entries, so the one ending in "to recycle bin", left by removing
    // the source, doesn't match.
    EXPECT_NE(std::find(journal.begin(), journal.end(), L"A deleteNonEmptyFolder"), journal.end());
}

TEST_F(CFileSystemManagerTest, FolderMoveFailuresNameTheLevelThatFailed) {
    a->addFolder(L"/src/");
    a->addFolder(L"/src/sub/");
    a->addItem(L"/src/sub/bad.jpg", L"bad.jpg", {1});
    // Puts the failure two levels down, where the message can show which level it names.
    a->itemAt(L"/src/sub/bad.jpg")->copyFails = true;
    // The message names /src/sub/, the folder whose content failed, not the /src/ that the caller
    // asked for.
    EXPECT_EQ(outcomeOf([&] { manager->moveFolder(parse(L"a:///src/"), parse(L"a:///dst/"), false); }),
              L"FileError: Error moving folder 'a:///src/sub/' to 'a:///dst/sub/'.");
    // The source stays whole.
    EXPECT_NE(a->itemAt(L"/src/sub/bad.jpg"), nullptr);
    // No delete to the recycle bin was even tried, so the source tree was left alone after the
    // partial copy.
    for (const std::wstring& entry : journal)
        EXPECT_EQ(entry.find(L"recycle bin"), std::wstring::npos) << entry;

    // Now the target folder itself can't be made. This happens at the top level before any file is
    // copied, so the message names the caller's own folders and adds the reason.
    a->createsNoFolders = true;
    EXPECT_EQ(outcomeOf([&] { manager->moveFolder(parse(L"a:///src/"), parse(L"a:///new/"), false); }),
              L"FileError: Error moving folder 'a:///src/' to 'a:///new/'. Could not create the folder.");
}

TEST_F(CFileSystemManagerTest, FolderMoveIntoOrOntoItselfIsRefusedBeforeAnythingIsTouched) {
    a->addFolder(L"/a/");
    a->addFolder(L"/a/b/");
    a->addItem(L"/a/b/kept.jpg", L"kept.jpg", {1});
    // The pairs are the folder itself, a subfolder, a deeper target that doesn't exist yet, the
    // parent, and the folder itself written with a "." segment, which a plain text comparison
    // would miss.
    struct Case {
        const wchar_t* source;
        const wchar_t* target;
    } cases[] = {
        {L"a:///a/", L"a:///a/"},
        {L"a:///a/", L"a:///a/b/"},
        {L"a:///a/", L"a:///a/b/c/"},
        {L"a:///a/b/", L"a:///a/"},
        {L"a:///a/b/", L"a:///a/./b/"},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Overwrite is on, the dangerous setting: removing the existing target first would take
        // the source with it when the target is the source or its parent.
        EXPECT_THROW(manager->moveFolder(parse(c.source), parse(c.target), true), CInvalidArgError) << c.target;
        // Not even supportsURI is asked, so the decision rests on the two URIs alone.
        EXPECT_TRUE(journal.empty()) << c.source << " " << c.target;
    }
    EXPECT_NE(a->itemAt(L"/a/b/kept.jpg"), nullptr);

    // A name that only begins like the source is another folder.
    manager->moveFolder(parse(L"a:///a/"), parse(L"a:///ab/"), false);
    // "/ab/" begins with "/a" but not with "/a/", so the comparison has to respect whole path
    // segments. The subtree arrives complete.
    EXPECT_NE(a->itemAt(L"/ab/b/kept.jpg"), nullptr);
}
