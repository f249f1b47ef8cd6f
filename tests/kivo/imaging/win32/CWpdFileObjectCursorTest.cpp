/*
 * Checks how a cursor over phone objects walks its items, answers for the current one and lists
 * the folder it stands on. The fixture opens the content of a simulated phone, and cursorOver
 * fills a cursor with items that read from it. A cursor starts before its first item, so next()
 * has to succeed before the getters describe anything. URIs follow the registration flag of the
 * shared imaging object, which the tests that set it put back.
 */
#include "kivo/imaging/win32/CWpdFileObjectCursor.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/imaging/win32/WpdPhoneTree.h"
#include "kivo/win32/TComPointer.h"

#include <string>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::kPhone;
using test::raisedBy;
using test::wideText;

// A null URI becomes readable text, so a mismatch is reported as a failed comparison and not as a
// crash.
std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toASCIIString()) : L"(null)";
}

std::wstring onPhone(const wchar_t* path) {
    return textOf(makeDeviceURI(String(path), String(kPhone)));
}

// The names the cursor walks over; the cursor ends after its last item.
std::vector<std::wstring> namesOf(IFileObjectCursor& cursor) {
    // Uses the cursor up. Since next() is called first, an item the cursor already stands on is
    // left out of the list.
    std::vector<std::wstring> names;
    while (cursor.next())
        names.push_back(wideText(cursor.getName()));
    return names;
}

class CWpdFileObjectCursorTest : public test::SimulatedWpdTest {
protected:
    CWpdFileObjectCursorTest() {
        test::addPhoneTree(m_wpd, kPhone);
        m_imaging = getGlobalInstance<IImaging>();
        m_content = kivo::win32::TComPointer<IPortableDeviceContent>(
            openDeviceContent(String(kPhone), String("create")));
    }
    // Both references are dropped before the cleanup, so that the fixture holds no device content
    // or imaging object when the global objects go. The base class with m_wpd is destroyed after
    // that.
    ~CWpdFileObjectCursorTest() override {
        m_content.reset();
        m_imaging = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    // A cursor over the given children of a folder, as the file system fills it.
    P<CWpdFileObjectCursor> cursorOver(const wchar_t* folderPath, std::initializer_list<const wchar_t*> ids) {
        // The same folder path goes to the cursor and to each item. It is the items' parent path,
        // on which they build their URIs.
        P<CWpdFileObjectCursor> cursor = make<CWpdFileObjectCursor>(m_content.get(), String(folderPath));
        for (const wchar_t* id : ids)
            cursor->add(make<CWpdFileObject>(m_content.get(), String(kPhone), String(id), String(folderPath)));
        return cursor;
    }

    P<IImaging> m_imaging;
    kivo::win32::TComPointer<IPortableDeviceContent> m_content;
};

TEST_F(CWpdFileObjectCursorTest, WalksItsItemsInTheOrderAddedAndStaysAtTheEnd) {
    P<CWpdFileObjectCursor> cursor = cursorOver(L"/s1/o1", {L"o2", L"o3", L"o4"});
    EXPECT_EQ(namesOf(*cursor), (std::vector<std::wstring>{L"IMG_0001.JPG", L"IMG_0002.exif", L"Empty"}));
    // namesOf has already seen next() return false once; another call must not start over. An
    // empty cursor is held to the same rule.
    EXPECT_FALSE(cursor->next());
    P<CWpdFileObjectCursor> empty = cursorOver(L"/s1/o1/o4", {});
    EXPECT_FALSE(empty->next());
    EXPECT_FALSE(empty->next());
}

TEST_F(CWpdFileObjectCursorTest, AnswersForTheItemItStandsOn) {
    P<CWpdFileObjectCursor> cursor = cursorOver(L"/s1/o1", {L"o2", L"o4"});
    ASSERT_TRUE(cursor->next());
    EXPECT_TRUE(cursor->isFile());
    EXPECT_EQ(cursor->getType(), IFileObject::kFile);
    EXPECT_EQ(cursor->getSize(), 10u);
    EXPECT_EQ(textOf(cursor->getURI()), onPhone(L"/s1/o1/o2"));
    EXPECT_EQ(cursor->getAttributes(), 0u);
    // The message names CWpdFileObject, which shows that the cursor passes the call on to its
    // item.
    EXPECT_EQ(raisedBy([&] { cursor->setAttributes(0); }).message, L"CWpdFileObject::setAttributes not available");
    ASSERT_TRUE(cursor->next());
    EXPECT_TRUE(cursor->isFolder());
    EXPECT_TRUE(cursor->mightContainFolders());
    // A folder's URI ends in a slash, unlike that of the file before it. With the flag on, the ids
    // s1, o1 and o4 turn into Phone, DCIM and Empty for the same item.
    EXPECT_EQ(textOf(cursor->getURI()), onPhone(L"/s1/o1/o4/"));
    m_imaging->setRegistrationFlag(true);
    EXPECT_EQ(textOf(cursor->getURI()), onPhone(L"/Phone/DCIM/Empty/"));
    m_imaging->setRegistrationFlag(false);
}

TEST_F(CWpdFileObjectCursorTest, StandingOnNoItemItAnswersAsNothing) {
    P<CWpdFileObjectCursor> cursor = cursorOver(L"/s1/o1", {L"o2"});
    // The first round asks before any next(), the second after the loop has run the cursor out;
    // both must give the same answers.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(cursor->isFile());
        EXPECT_FALSE(cursor->isFolder());
        // "Nothing" depends on the return type: a null String for the name, UINT64_MAX for the
        // size and a null pointer for URIs and cursors. Setters have no such value to give and
        // raise instead.
        EXPECT_TRUE(cursor->getName()->isNull());
        EXPECT_EQ(cursor->getSize(), UINT64_MAX);
        EXPECT_EQ(cursor->getURI().get(), nullptr);
        EXPECT_EQ(cursor->getIconURI(false).get(), nullptr);
        EXPECT_EQ(cursor->createSubFolderCursor().get(), nullptr);
        EXPECT_EQ(raisedBy([&] { cursor->setCreatedTimeMicros(0); }).message.rfind(L"The object is in an invalid state", 0),
                  0u);
        // Before the first item, then after the last.
        while (cursor->next()) {
        }
    }
}

TEST_F(CWpdFileObjectCursorTest, ASubFolderCursorListsTheCurrentFolderWhileTheFirstKeepsItsPlace) {
    P<CWpdFileObjectCursor> cursor = cursorOver(L"/s1", {L"o1", L"o5"});
    ASSERT_TRUE(cursor->next());
    P<IFileObjectCursor> dcim = cursor->createSubFolderCursor();
    ASSERT_TRUE(dcim);
    EXPECT_EQ(namesOf(*dcim), (std::vector<std::wstring>{L"IMG_0001.JPG", L"IMG_0002.exif", L"Empty"}));
    // The outer cursor still answers "DCIM" although the inner one has been walked to its end, so
    // the two share no position. The next item, o5, is a file and yields no cursor.
    EXPECT_EQ(wideText(cursor->getName()), L"DCIM");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->createSubFolderCursor().get(), nullptr);
    EXPECT_FALSE(cursor->next());
}

TEST_F(CWpdFileObjectCursorTest, SubFolderItemsTakeTheirDeviceAndParentPathFromTheCurrentItemsURI) {
    P<CWpdFileObjectCursor> cursor = cursorOver(L"/s1", {L"o1"});
    ASSERT_TRUE(cursor->next());
    // The flag matters at the moment the sub-folder cursor is made, because the parent path is
    // taken from the current item's URI then. It is off again when the children are asked, so the
    // named one mixes both forms: "/Phone/DCIM" from its parent and "o2" as its own id.
    m_imaging->setRegistrationFlag(true);
    P<IFileObjectCursor> named = cursor->createSubFolderCursor();
    m_imaging->setRegistrationFlag(false);
    P<IFileObjectCursor> system = cursor->createSubFolderCursor();
    ASSERT_TRUE(named->next());
    ASSERT_TRUE(system->next());
    EXPECT_EQ(textOf(system->getURI()), onPhone(L"/s1/o1/o2"));
    EXPECT_EQ(textOf(named->getURI()), onPhone(L"/Phone/DCIM/o2"));
}

TEST_F(CWpdFileObjectCursorTest, OneUnreadableChildFailsTheSubFolderListing) {
    P<CWpdFileObjectCursor> cursor = cursorOver(L"/s1", {L"o1"});
    ASSERT_TRUE(cursor->next());
    // The failure is set after next(), so the folder item itself is already in place. The listing
    // has to raise and may not return a shorter list without a word.
    m_wpd.failCall(L"IPortableDeviceProperties::GetValues", E_FAIL);
    EXPECT_EQ(raisedBy([&] { cursor->createSubFolderCursor(); }).message.rfind(L"Could not get values of file object", 0),
              0u);
    // Without this the first failure would still be in force and the second half would not test
    // the enumeration alone.
    m_wpd.clearFailures();
    m_wpd.failCall(L"IPortableDeviceContent::EnumObjects", E_FAIL);
    EXPECT_EQ(raisedBy([&] { cursor->createSubFolderCursor(); }).message.rfind(L"could not create device content enum", 0),
              0u);
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
