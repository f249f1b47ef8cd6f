// The volume manager's trailing-backslash rule and its volume GUID names,
// against Wine's drive C: and through a module that lacks the functions.
#include "kivo/win32/CVolumeManager.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::wideText;

namespace {

TEST(CVolumeManager, EnsureTrailingBackslashEndsEveryPathWithOne) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"C:\\mnt\\data", L"C:\\mnt\\data\\"},
        {L"C:/mnt//", L"C:/mnt/\\"},
        {L"", L"\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, wideText(CVolumeManager::ensureTrailingBackslash(String(c.path)))) << c.path;
    EXPECT_EQ(L"\\", wideText(CVolumeManager::ensureTrailingBackslash(String(nullptr))));
}

TEST(CVolumeManager, DriveCHasOneVolumeGuidNameHoweverItsRootIsWritten) {
    CVolumeManager volumes;
    ASSERT_TRUE(volumes.hasVolumeNames());
    String name = volumes.getVolumeNameForVolumeMountPoint(String(L"C:\\"));
    ASSERT_FALSE(name->isNull());
    std::wstring text = wideText(name);
    EXPECT_EQ(0u, text.find(L"\\\\?\\Volume{")) << text;
    EXPECT_EQ(L"}\\", text.substr(text.size() - 2)) << text;
    for (const wchar_t* root : {L"C:", L"C:/"})
        EXPECT_EQ(text, wideText(volumes.getVolumeNameForVolumeMountPoint(String(root)))) << root;
}

TEST(CVolumeManager, PathThatIsNoMountPointHasNoVolumeName) {
    CVolumeManager volumes;
    for (const wchar_t* path : {L"C:\\windows", L"Q:\\no-such-drive", L""}) {
        SetLastError(0);
        EXPECT_TRUE(volumes.getVolumeNameForVolumeMountPoint(String(path))->isNull()) << path;
        EXPECT_NE(0u, GetLastError()) << path;
    }
}

TEST(CVolumeManager, WithoutTheFunctionsVolumesHaveNoNames) {
    for (HMODULE module : {HMODULE(nullptr), GetModuleHandleA("user32.dll")}) {
        CVolumeManager volumes(module);
        EXPECT_FALSE(volumes.hasVolumeNames());
        EXPECT_TRUE(volumes.getVolumeNameForVolumeMountPoint(String(L"C:\\"))->isNull());
    }
}

} // namespace
