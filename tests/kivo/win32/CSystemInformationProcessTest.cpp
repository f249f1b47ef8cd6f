// The process lists: the real snapshot, and the top-level rule on process
// lists played by a subclass.
#include "kivo/win32/CSystemInformation.h"

#include "kivo/CArray.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"
#include "kivo/IProcessInformation.h"
#include "kivo/TestText.h"
#include "kivo/win32/CProcessInformation.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::wideText;

namespace {

// The raw pointer holds no reference of its own, so the list must stay alive for as long as the
// caller uses it.
IProcessInformation* processAt(const P<IArray>& list, int index) {
    return checkedCast<IProcessInformation>(list->get(index));
}

// The name without its folder, as a process snapshot gives it. For C:\t\a.exe the last separator
// is at 4 and the name starts at 5. Without a separator, npos + 1 wraps to 0 and the whole text is
// returned.
std::wstring executableName() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(full.find_last_of(L"\\/") + 1);
}

TEST(CSystemInformationProcessTest, SnapshotHoldsThisProcessWithItsName) {
    P<IArray> processes = make<CSystemInformation>()->getProcesses();
    int found = 0;
    for (int i = 0; i < processes->getCount(); ++i) {
        IProcessInformation* process = processAt(processes, i);
        // Windows process ids are unsigned, but the getter returns an int. The cast brings back
        // the original value for ids that come out negative.
        if (DWORD(process->getProcessId()) != GetCurrentProcessId())
            continue;
        ++found;
        EXPECT_EQ(executableName(), wideText(process->getName()));
    }
    // Exactly one entry is expected, so the test catches a duplicate as well as a missing process.
    EXPECT_EQ(1, found);
}

TEST(CSystemInformationProcessTest, EachCallTakesItsOwnSnapshot) {
    P<CSystemInformation> system = make<CSystemInformation>();
    P<IArray> first = system->getProcesses();
    P<IArray> second = system->getProcesses();
    ASSERT_GT(first->getCount(), 0);
    ASSERT_GT(second->getCount(), 0);
    EXPECT_NE(first.get(), second.get());
    std::set<IBase*> firstObjects;
    // Objects are compared by address. Both lists stay alive throughout, so an address cannot have
    // been freed and reused, and a match would mean a shared object.
    for (int i = 0; i < first->getCount(); ++i)
        firstObjects.insert(first->get(i));
    for (int i = 0; i < second->getCount(); ++i)
        EXPECT_EQ(0u, firstObjects.count(second->get(i)));
}

// Under Wine a process started from Unix has the parent id 0, which names
// no listed process: the test itself is then top-level.
TEST(CSystemInformationProcessTest, RealTopLevelProcessesHaveNoListedParent) {
    P<CSystemInformation> system = make<CSystemInformation>();
    P<IArray> all = system->getProcesses();
    P<IArray> topLevel = system->getTopLevelProcesses();
    std::set<int> ids;
    int parentOfThis = -1;
    for (int i = 0; i < all->getCount(); ++i) {
        IProcessInformation* process = processAt(all, i);
        ids.insert(process->getProcessId());
        if (DWORD(process->getProcessId()) == GetCurrentProcessId())
            parentOfThis = process->getParentProcessId();
    }
    ASSERT_GT(topLevel->getCount(), 0);
    bool thisListed = false;
    for (int i = 0; i < topLevel->getCount(); ++i) {
        IProcessInformation* process = processAt(topLevel, i);
        thisListed = thisListed || DWORD(process->getProcessId()) == GetCurrentProcessId();
        // Id 0 is left out because it counts as top-level whatever its parent is, even a listed
        // one.
        if (process->getProcessId() != 0)
            EXPECT_EQ(0u, ids.count(process->getParentProcessId())) << process->getProcessId() << " has a listed parent";
    }
    // Checks both directions: this process must be in the top-level list if its parent id is not
    // listed, and must be absent if it is.
    EXPECT_EQ(ids.count(parentOfThis) == 0, thisListed);
}

// Feeds getTopLevelProcesses a made-up list by overriding getProcesses, from which it takes its
// processes. The list handed out last is kept so that a test can check whether the result holds
// the same objects.
class CPlayedProcesses : public CSystemInformation {
public:
    struct Entry {
        uint32_t id;
        uint32_t parent;
    };
    std::vector<Entry> entries;
    P<IArray> lastList;

    P<IArray> getProcesses() override {
        lastList = createArray();
        for (const Entry& entry : entries)
            lastList->add(make<CProcessInformation>(entry.id, entry.parent, String(L"played.exe")).get());
        return lastList;
    }
};

TEST(CSystemInformationProcessTest, TopLevelRule) {
    struct Case {
        const char* name;
        std::vector<CPlayedProcesses::Entry> entries;
        std::vector<int> topLevelIds;
    };
    // A process is top-level if its id is 0 or its parent id is not in the list. In
    // MissingParentMakesTopLevel, 99 and 98 are not listed, so 12 and 20 qualify, while 16 has the
    // listed parent 12. The parent may come later in the list, as 36 does after 40, and 52 counts
    // as its own listed parent, which leaves that result empty.
    const Case cases[] = {
        {"IdZeroIsAlwaysTopLevel", {{0, 0}, {4, 0}, {8, 4}}, {0}},
        {"IdZeroEvenWithAListedParent", {{4, 0}, {0, 4}}, {0}},
        {"MissingParentMakesTopLevel", {{0, 0}, {12, 99}, {16, 12}, {20, 98}}, {0, 12, 20}},
        // The snapshot cannot tell a reused id from the real parent.
        {"AnyListedIdCountsAsParent", {{40, 36}, {36, 1}, {44, 40}}, {36}},
        {"ItsOwnParentIsListed", {{52, 52}}, {}},
        {"ListOrderIsKept", {{64, 1}, {60, 2}, {56, 3}}, {64, 60, 56}},
        {"EmptySnapshot", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CPlayedProcesses> system = make<CPlayedProcesses>();
        system->entries = c.entries;
        P<IArray> topLevel = system->getTopLevelProcesses();
        std::vector<int> ids;
        for (int i = 0; i < topLevel->getCount(); ++i) {
            ids.push_back(processAt(topLevel, i)->getProcessId());
            // The list's own objects, not copies.
            EXPECT_TRUE(system->lastList->contains(topLevel->get(i)));
        }
        // The vectors are compared element by element, so the order of the result counts as well
        // as its contents.
        EXPECT_EQ(c.topLevelIds, ids);
    }
}

TEST(CProcessInformationTest, KeepsWhatItWasGiven) {
    // An id above the int range comes back with the same bits as a negative number: 0xFFFFFFF0 is
    // 2^32 - 16, hence -16.
    P<CProcessInformation> process = make<CProcessInformation>(0xFFFFFFF0u, 7u, String(L"svchost.exe"));
    EXPECT_EQ(-16, process->getProcessId());
    EXPECT_EQ(7, process->getParentProcessId());
    EXPECT_EQ(L"svchost.exe", wideText(process->getName()));
}

} // namespace
