// The hub's user folders, user name and file associations against what the
// Windows API itself reports in the same process. Nothing here opens an item
// with its program.
#include "kivo/win32/CSystem.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/Cast.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::wideText;

namespace {

// The text of a URI, "(null)" for none.
std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toString()) : L"(null)";
}

std::wstring folderUriOf(std::wstring path) {
    if (path.empty())
        return L"(null)";
    if (path.back() != L'\\')
        path += L'\\';
    return textOf(toUri(String(path.c_str())));
}

std::wstring folderPath(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // A failure becomes an empty path, which the tests read as "the shell has no such folder" and
    // folderUriOf turns into "(null)".
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return L"";
    return path;
}

std::wstring shellFoldersValue(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    // RegGetValueW takes the buffer size in bytes, not in characters, hence sizeof. RRF_RT_REG_SZ
    // makes a value of another type fail, and such a value then counts as missing, just like an
    // absent one.
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name,
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"";
    return value;
}

class CSystemFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cleanup comes before the hub is fetched, so the test asks for its hub after whatever
        // ran earlier has been cleared away.
        CGlobalObjFactory::getFactory().cleanup();
        system = getGlobalInstance<ISystem>();
    }
    void TearDown() override {
        // The fixture gives up its own reference first, so that it no longer holds the hub while
        // the factory cleans up.
        system = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    P<ISystem> system;
};

TEST_F(CSystemFoldersTest, UserFilesFoldersAreTheShellsFoldersOnDisk) {
    const std::wstring documents = folderUriOf(folderPath(CSIDL_PERSONAL));
    // The documents text is also the fallback expected further down. Were it "(null)", a hub that
    // returned null for a missing folder or an unknown kind would pass unnoticed.
    ASSERT_NE(L"(null)", documents);
    const struct {
        int kind;
        int csidl;
    } kinds[] = {{0, CSIDL_PERSONAL},        {1, CSIDL_MYMUSIC},      {2, CSIDL_MYVIDEO},
                 {3, CSIDL_MYPICTURES},      {4, CSIDL_PERSONAL},     {5, CSIDL_STARTUP},
                 {6, CSIDL_COMMON_PICTURES}, {7, CSIDL_COMMON_VIDEO}, {8, CSIDL_COMMON_MUSIC},
                 {9, CSIDL_PROFILE},         {10, CSIDL_NETHOOD}};
    for (const auto& k : kinds) {
        const std::wstring path = folderPath(k.csidl);
        // A folder the shell does not have falls back to the documents.
        EXPECT_EQ(path.empty() ? documents : folderUriOf(path), textOf(system->getUserFilesFolder(k.kind))) << k.kind;
    }
    // The computer has no folder on disk: it comes as its shell item.
    EXPECT_EQ(0u, textOf(system->getUserFilesFolder(11)).find(L"shellid:/"));
    // Other kinds take the documents.
    for (int kind : {12, -1, 1000})
        EXPECT_EQ(documents, textOf(system->getUserFilesFolder(kind))) << kind;
}

TEST_F(CSystemFoldersTest, SpecialFoldersAreShellNamespaceURIs) {
    P<IURI> documents = system->getSpecialFolder(0);
    ASSERT_TRUE(documents);
    EXPECT_EQ(0u, textOf(documents).find(L"shellid:/")) << textOf(documents);
    EXPECT_EQ(textOf(documents), textOf(system->getSpecialFolder(4)));
    EXPECT_EQ(0u, textOf(system->getSpecialFolder(1)).find(L"shellid:/"));

    // Shared music is the one kind given as a folder on disk, when it has one.
    const std::wstring sharedMusic = folderPath(CSIDL_COMMON_MUSIC);
    if (!sharedMusic.empty())
        EXPECT_EQ(folderUriOf(sharedMusic), textOf(system->getSpecialFolder(8)));
    // Kinds outside 0 to 9 fall back to the documents.
    for (int kind : {10, 11, -1})
        EXPECT_EQ(textOf(documents), textOf(system->getSpecialFolder(kind))) << kind;
}

TEST_F(CSystemFoldersTest, DesktopLocalAppDataCurrentAndWindowsFolders) {
    EXPECT_EQ(folderUriOf(folderPath(CSIDL_DESKTOPDIRECTORY)), textOf(system->getDesktopFolder()));
    EXPECT_EQ(folderUriOf(folderPath(CSIDL_LOCAL_APPDATA)), textOf(system->getLocalAppDataFolder()));

    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(folderUriOf(windows), textOf(system->getOSFolder()));

    ScratchFolder folder;
    wchar_t previous[MAX_PATH];
    // The current folder belongs to the whole process, so it is saved here and put back as soon as
    // the hub has been asked. Windows also refuses to delete a folder while it is a process's
    // current one.
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
    const std::wstring current = textOf(system->getCurrentFolder());
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(folderUriOf(folder.path()), current);
    EXPECT_EQ(L'/', current.back());
}

TEST_F(CSystemFoldersTest, ACurrentFolderLongerThanTheFirstBufferIsReadWhole) {
    ScratchFolder folder;
    std::wstring path = folder.path();
    while (path.size() < 600) {
        path += L"\\" + std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr));
    }
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    if (!SetCurrentDirectoryW(path.c_str()))
        GTEST_SKIP() << "this system keeps no current folder that long";
    P<IURI> current = system->getCurrentFolder();
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(folderUriOf(path), textOf(current));
}

// A hub whose shell knows no special folder, so that the registry's Shell
// Folders values are what is left.
class CShellWithoutFolders : public win32::CSystem {
public:
    P<IURI> getSpecialFolderURI(int32_t) override { return nullptr; }
};

TEST_F(CSystemFoldersTest, WithoutShellFoldersTheRegistryValuesServe) {
    // Made directly and not fetched as the global instance, so that the subclass with its null
    // special folders is the object asked.
    P<CShellWithoutFolders> hub = make<CShellWithoutFolders>();
    const std::wstring desktop = shellFoldersValue(L"Desktop");
    const std::wstring personal = shellFoldersValue(L"Personal");
    std::wstring local = shellFoldersValue(L"Local AppData");
    if (local.empty())
        local = shellFoldersValue(L"AppData");
    ASSERT_FALSE(desktop.empty()) << "Wine writes the Shell Folders values";
    EXPECT_EQ(folderUriOf(desktop), textOf(hub->getDesktopFolder()));
    EXPECT_EQ(L'/', textOf(hub->getDesktopFolder()).back());
    // Kind 3 is the pictures folder when the shell knows it. Here the documents fallback applies
    // instead, and its path comes from the registry's Personal value.
    EXPECT_EQ(folderUriOf(personal), textOf(hub->getUserFilesFolder(3)));
    EXPECT_EQ(folderUriOf(local), textOf(hub->getLocalAppDataFolder()));
}

TEST_F(CSystemFoldersTest, UserNameIsTheAccountWithItsDomain) {
    wchar_t user[256];
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(user, &size));
    const std::wstring name = wideText(system->getUserName());
    const size_t separator = name.find(L'\\');
    ASSERT_NE(std::wstring::npos, separator) << name;
    EXPECT_GT(separator, 0u);
    EXPECT_EQ(std::wstring(user), name.substr(separator + 1));
}

TEST_F(CSystemFoldersTest, AssociatedApplications) {
    ScratchFolder folder;
    const std::wstring unknown = folder.path() + L"\\a.kivo-no-such-type";
    const std::wstring text = folder.path() + L"\\a.txt";
    // Neither file is created: the answer depends on the extension. An extension without a program
    // must give a null URI, not an error.
    EXPECT_FALSE(system->getAssociatedApplication(toUri(String(unknown.c_str())).get()));

    wchar_t executable[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    HRESULT known = AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE, text.c_str(), L"open", executable,
                                      &length);
    P<IURI> program = system->getAssociatedApplication(toUri(String(text.c_str())).get());
    // Whether .txt has a program depends on the system, so the shell's own answer decides which
    // result is expected: the same executable, or none.
    if (SUCCEEDED(known))
        EXPECT_EQ(textOf(toUri(String(executable))), textOf(program));
    else
        EXPECT_FALSE(program);
}

} // namespace
