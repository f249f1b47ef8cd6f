// The diagnostic blocks at unit level, where the process snapshots and the
// memory figures can be chosen: the shape of the process tree and the
// megabyte arithmetic. The host tests in tests/capi read the real blocks
// back from a text-file log.
#include "kivo/DiagnosticInfo.h"

#include "kivo/CArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CObject.h"
#include "kivo/CRecordingLog.h"
#include "kivo/Cast.h"
#include "kivo/DiagnosticInfoSources.h"
#include "kivo/ILogManager.h"
#include "kivo/IProcessInformation.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::CRecordingLog;
using kivo::test::Journal;
using kivo::test::wideText;

namespace {

class CFakeProcess : public CObject, public virtual IProcessInformation {
public:
    CFakeProcess(int id, int parent, const wchar_t* name) : m_id(id), m_parent(parent), m_name(name) {}
    int getProcessId() override { return m_id; }
    int getParentProcessId() override { return m_parent; }
    String getName() override { return String(m_name); }

private:
    int m_id;
    int m_parent;
    const wchar_t* m_name;
};

struct ProcessEntry {
    int id;
    int parent;
    const wchar_t* name;
};

P<IArray> processesOf(std::initializer_list<ProcessEntry> entries) {
    P<IArray> list = createArray();
    for (const ProcessEntry& entry : entries)
        list->add(make<CFakeProcess>(entry.id, entry.parent, entry.name).get());
    return list;
}

std::vector<std::wstring> namesOf(const IArray* list) {
    std::vector<std::wstring> names;
    for (int i = 0; i < list->getCount(); ++i)
        names.push_back(wideText(cast<IProcessInformation>(list->get(i))->getName()));
    return names;
}

// What the seam hands the writers while a test runs.
P<IArray> g_roots;
P<IArray> g_rest;
MemoryInfo g_memory;

// Records the lines of the component "diag" that reach the global log
// manager, and puts chosen figures behind the writers' sources.
class DiagnosticInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = diagnosticInfoSources();
        diagnosticInfoSources().readTopLevelProcesses = [] { return g_roots; };
        diagnosticInfoSources().readProcesses = [] { return g_rest; };
        diagnosticInfoSources().readMemoryInfo = [](MemoryInfo& info) { info = g_memory; };
        m_manager->addLog(String("diag"), m_recorder.get());
    }
    void TearDown() override {
        m_manager->removeLog(String("diag"), m_recorder.get());
        diagnosticInfoSources() = m_saved;
        g_roots = nullptr;
        g_rest = nullptr;
        m_manager = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    Journal journal;

private:
    P<ILogManager> m_manager = getGlobalInstance<ILogManager>();
    P<CRecordingLog> m_recorder = make<CRecordingLog>(L"log", &journal);
    DiagnosticInfoSources m_saved;
};

const std::wstring kInfo = L"log 1 diag: ";

TEST_F(DiagnosticInfoTest, CollectChildProcessesTakesTheChildrenInPoolOrderOutOfThePool) {
    P<IArray> rest = processesOf({
        {7, 3, L"late.exe"},
        {0, 0, L"idle"},
        {5, 0, L"first.exe"},
        {6, 1, L"other.exe"},
        {8, 0, L"second.exe"},
    });
    P<IArray> parent = processesOf({{0, 0, L"idle twin"}});

    P<IArray> children = collectChildProcesses(rest.get(), cast<IProcessInformation>(parent->get(0)));

    // The pool's own process 0 names 0 as its parent but is no child of itself.
    EXPECT_EQ((std::vector<std::wstring>{L"first.exe", L"second.exe"}), namesOf(children.get()));
    EXPECT_EQ((std::vector<std::wstring>{L"late.exe", L"idle", L"other.exe"}), namesOf(rest.get()));
    // Removed by identity: the same objects left the pool.
    EXPECT_EQ(-1, rest->indexOf(children->get(0)));
}

TEST_F(DiagnosticInfoTest, TheProcessListIndentsEachLevelByTwoSpacesDepthFirst) {
    // The roots come from a snapshot of their own, as the system's do.
    g_roots = processesOf({{0, 0, L"[System Process]"}, {900, 1, L"orphan.exe"}});
    g_rest = processesOf({
        {0, 0, L"[System Process]"},
        {12, 4, L"smss.exe"},
        {4, 0, L"System"},
        {300, 12, L"csrss.exe"},
        {20, 0, L"services.exe"},
        {900, 1, L"orphan.exe"},
        {901, 900, L"child.exe"},
        // Parents of each other: reachable from no root.
        {50, 51, L"loop-a.exe"},
        {51, 50, L"loop-b.exe"},
    });

    writeProcessList(String("diag"));

    EXPECT_EQ((std::vector<std::wstring>{
                  kInfo + L"------------",
                  kInfo + L"Process list",
                  kInfo + L"------------",
                  kInfo + L"00000000 [System Process]",
                  kInfo + L"00000004   System",
                  kInfo + L"00000012     smss.exe",
                  kInfo + L"00000300       csrss.exe",
                  kInfo + L"00000020   services.exe",
                  kInfo + L"00000900 orphan.exe",
                  kInfo + L"00000901   child.exe",
              }),
              journal);
}

TEST_F(DiagnosticInfoTest, AProcessTreeTakesNoChildTwiceFromTheSharedPool) {
    g_roots = processesOf({{1, 0, L"a.exe"}, {1, 0, L"a again.exe"}});
    g_rest = processesOf({{2, 1, L"b.exe"}});

    writeProcessList(String("diag"));

    ASSERT_EQ(6u, journal.size());
    EXPECT_EQ(kInfo + L"00000001 a.exe", journal[3]);
    EXPECT_EQ(kInfo + L"00000002   b.exe", journal[4]);
    EXPECT_EQ(kInfo + L"00000001 a again.exe", journal[5]);
}

TEST_F(DiagnosticInfoTest, MemoryCountsShowInWholeMegabytesWithTheFractionDropped) {
    struct Case {
        uint64_t bytes;
        const wchar_t* megabytes;
    };
    const Case cases[] = {
        {0, L"0"},
        {1048575, L"0"},
        {1048576, L"1"},
        {3 * 1048576 + 1048575, L"3"},
        {0xFFFFFFFFull, L"4095"},
        {16ull * 1024 * 1048576, L"16384"},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Each count goes to its own line.
        g_memory.availablePhysical = c.bytes;
        g_memory.totalPhysical = c.bytes + 1048576;
        g_memory.availableVirtual = c.bytes + 2 * 1048576;
        g_memory.totalVirtual = c.bytes + 3 * 1048576;
        int base = std::stoi(c.megabytes);

        writeSystemInfo(String("diag"));

        ASSERT_EQ(8u, journal.size()) << c.bytes;
        EXPECT_EQ(kInfo + L"-----------", journal[0]);
        EXPECT_EQ(kInfo + L"System info", journal[1]);
        EXPECT_EQ(0u, journal[3].find(kInfo + L"os.description = '")) << journal[3];
        EXPECT_EQ(kInfo + L"memory.physical.available = '" + c.megabytes + L" MB'", journal[4]) << c.bytes;
        EXPECT_EQ(kInfo + L"memory.physical.total     = '" + std::to_wstring(base + 1) + L" MB'", journal[5]);
        EXPECT_EQ(kInfo + L"memory.virtual.available  = '" + std::to_wstring(base + 2) + L" MB'", journal[6]);
        EXPECT_EQ(kInfo + L"memory.virtual.total      = '" + std::to_wstring(base + 3) + L" MB'", journal[7]);
    }
}

} // namespace
