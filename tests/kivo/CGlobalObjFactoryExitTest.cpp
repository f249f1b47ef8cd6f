// The registry's teardown at process exit, observed from a child process
// that runs one disabled test of this executable and then exits.
#include "kivo/CGlobalObjFactory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace kivo;

namespace {

const char* const kMarkerVariable = "KIVO_EXIT_TEST_MARKER";

void appendToMarker(const char* text) {
    if (const char* path = std::getenv(kMarkerVariable)) {
        std::ofstream out(path, std::ios::app);
        out << text << ' ';
    }
}

// First created and so destroyed last at exit; its destructor requests the
// kind destroyed just before it.
class CFirst : public CObject {
public:
    ~CFirst() override;
};

class CSecond : public CObject {
public:
    ~CSecond() override { appendToMarker("second"); }
};

char g_firstKey, g_secondKey;

P<CFirst> createFirst() { return make<CFirst>(); }
P<CSecond> createSecond() { return make<CSecond>(); }

CFirst::~CFirst() {
    appendToMarker("first");
    CGlobalObjFactory::getFactory().getInstance<CSecond>(&g_secondKey, &createSecond);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(CGlobalObjFactoryExitTest, DISABLED_ChildRegistersKindsAndExits) {
    CGlobalObjFactory::getFactory().getInstance<CFirst>(&g_firstKey, &createFirst);
    CGlobalObjFactory::getFactory().getInstance<CSecond>(&g_secondKey, &createSecond);
}

TEST(CGlobalObjFactoryExitTest, DestructorRequestingAKindDuringExitTeardownIsServed) {
    char tempFolder[MAX_PATH];
    char markerPath[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, tempFolder), 0u);
    ASSERT_NE(GetTempFileNameA(tempFolder, "kvx", 0, markerPath), 0u);
    ASSERT_TRUE(SetEnvironmentVariableA(kMarkerVariable, markerPath));

    wchar_t self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests"
                           L" --gtest_filter=CGlobalObjFactoryExitTest.DISABLED_ChildRegistersKindsAndExits";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    SetEnvironmentVariableA(kMarkerVariable, nullptr);

    std::string marker = readFile(markerPath);
    DeleteFileA(markerPath);
    EXPECT_EQ(exitCode, 0u);
    // Reverse order of creation, then the kind created anew by the first one's destructor.
    EXPECT_EQ(marker, "second first second ");
}
