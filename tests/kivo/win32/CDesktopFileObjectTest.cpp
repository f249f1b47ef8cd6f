// The namespace root's file object against the shell of the running system.
#include "kivo/win32/CDesktopFileObject.h"

#include "kivo/CReadOnlyError.h"
#include "kivo/IURI.h"
#include "kivo/TestText.h"
#include "kivo/win32/ComApartment.h"
#include "kivo/win32/ShellIconSchemes.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <functional>
#include <string>

using namespace kivo;
using kivo::test::ComApartment;
using kivo::test::isShellIconURI;
using kivo::test::wideText;
using kivo::win32::CDesktopFileObject;

namespace {

class CDesktopFileObjectTest : public ::testing::Test {
protected:
    // As a member it is made before each test body and destroyed after it, so the file objects in
    // the body are released while COM is still up.
    ComApartment com;
};

TEST_F(CDesktopFileObjectTest, IsAFolderWithoutSizeTimesAttributesOrTypeName) {
    P<IFileObject> desktop = CDesktopFileObject::create();
    EXPECT_EQ(desktop->getType(), 1);
    EXPECT_FALSE(desktop->isFile());
    EXPECT_TRUE(desktop->isFolder());
    // A folder has no size to give, so the largest value stands for none, as -1 does for the times
    // below.
    EXPECT_EQ(desktop->getSize(), UINT64_MAX);
    EXPECT_EQ(desktop->getAccessedTimeMicros(), -1);
    EXPECT_EQ(desktop->getModifiedTimeMicros(), -1);
    EXPECT_EQ(desktop->getCreatedTimeMicros(), -1);
    EXPECT_EQ(desktop->getAttributes(), 0u);
    // The type name is the null string, which is not the same as an empty one.
    EXPECT_TRUE(desktop->getTypeName()->isNull());
    ASSERT_TRUE(desktop->getURI());
    EXPECT_EQ(wideText(desktop->getURI()->toString()), L"shellid:/");
}

TEST_F(CDesktopFileObjectTest, TakesNameAndFlagsFromTheShell) {
    LPITEMIDLIST root = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &root), S_OK);
    SHFILEINFOW info = {};
    // With SHGFI_ATTR_SPECIFIED this field is input as well as output: it names the flags the
    // shell is to work out, and the answer replaces it.
    info.dwAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
    // SHGFI_PIDL makes the shell read the first argument as an item list and not as a path, hence
    // the cast.
    DWORD_PTR answered = SHGetFileInfoW(reinterpret_cast<LPCWSTR>(root), 0, &info, sizeof info,
                                        SHGFI_ATTR_SPECIFIED | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_PIDL);
    // The caller owns the list. It is freed before the assertion, which would otherwise leave the
    // test without freeing it.
    CoTaskMemFree(root);
    ASSERT_NE(answered, 0u);

    P<IFileObject> desktop = CDesktopFileObject::create();
    EXPECT_EQ(wideText(desktop->getName()), info.szDisplayName);
    EXPECT_FALSE(desktop->getName()->isEmpty());
    // Compared with the running shell's answer and not with a fixed value, as that may differ
    // between systems.
    EXPECT_EQ(desktop->mightContainFolders(), (info.dwAttributes & SFGAO_HASSUBFOLDER) != 0);
    EXPECT_EQ(desktop->mightContainNonVirtualItems(), (info.dwAttributes & SFGAO_FILESYSANCESTOR) != 0);
}

TEST_F(CDesktopFileObjectTest, RefusesEveryChange) {
    P<IFileObject> desktop = CDesktopFileObject::create();
    const std::function<void()> changes[] = {
        [&] { desktop->setCreatedTimeMicros(0); },
        [&] { desktop->setAttributes(IFileObject::kHidden); },
    };
    for (const std::function<void()>& change : changes) {
        // Each change has its own try block, so the second is still tried after the first was
        // refused. An exception of another type is not caught and fails the test.
        try {
            change();
            ADD_FAILURE() << "changed";
        } catch (const CReadOnlyError& e) {
            EXPECT_EQ(wideText(e.getMessage()), L"The object (desktop) is read-only and cannot be changed.");
        }
    }
    // The refused call must not have left the hidden flag behind.
    EXPECT_EQ(desktop->getAttributes(), 0u);
}

TEST_F(CDesktopFileObjectTest, HasAShellIconForBothStates) {
    P<IFileObject> desktop = CDesktopFileObject::create();
    for (bool open : {false, true}) {
        // Adds the value of open to a failure message, as both rounds share one check.
        SCOPED_TRACE(open);
        EXPECT_TRUE(isShellIconURI(desktop->getIconURI(open)));
    }
}

} // namespace
