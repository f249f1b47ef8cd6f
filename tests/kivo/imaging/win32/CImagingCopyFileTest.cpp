// Copies onto a simulated phone through the imaging file system.
#include "kivo/imaging/win32/CImaging.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CObject.h"
#include "kivo/CURI.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/NativePath.h"
#include "kivo/RaisedBy.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/imaging/win32/WpdPhoneTree.h"
#include "kivo/win32/ScratchFolder.h"

#include <string>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::kPhone;
using test::raisedBy;
using test::wideText;

P<IURI> onPhone(const wchar_t* path) {
    return makeDeviceURI(String(path), String(kPhone));
}

// Goes on until the copy has done at least stopAt bytes.
class CStoppingListener : public CObject, public virtual ICopyFileProgressListener {
public:
    explicit CStoppingListener(int64_t stopAt) : m_stopAt(stopAt) {}
    // False cancels the copy. The call is recorded first, so the one that cancels is in the list
    // too. With stopAt 4 a report of 4 bytes returns false, since 4 < 4 does not hold; with 1000 a
    // ten-byte copy is never stopped.
    bool onProgress(int64_t done, int64_t total) override {
        calls.push_back({done, total});
        return done < m_stopAt;
    }
    std::vector<std::pair<int64_t, int64_t>> calls;

private:
    int64_t m_stopAt;
};

// Copies a ten-byte disk file onto the tree that addPhoneTree builds. Of the object ids used in
// the checks, o1 is /Phone/DCIM, s2 is /Card, o6 is /Card/Music and o7 is the song.mp3 already in
// it.
class CImagingCopyFileTest : public test::SimulatedWpdTest {
protected:
    CImagingCopyFileTest() {
        test::addPhoneTree(m_wpd, kPhone);
        // Chunks of 4 split the ten bytes into 4, 4 and 2, so a copy can be cancelled or made to
        // fail after some data has been written.
        m_wpd.setOptimalWriteSize(4);
        m_imaging = getGlobalInstance<IImaging>();
        m_source = toUri(stringOf(m_scratch.write(L"song.mp3", std::vector<uint8_t>(m_bytes.begin(), m_bytes.end()))));
    }
    ~CImagingCopyFileTest() override {
        // The test's own reference has to go before the factory is cleaned up.
        m_imaging = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    // Finds the file by name, because a replaced file is a new object with another id.
    std::wstring musicChild() const { return m_wpd.childNamed(kPhone, L"o6", L"song.mp3"); }

    test::ScratchFolder m_scratch;
    std::string m_bytes = "ten bytes!";
    P<IURI> m_source;
    P<IImaging> m_imaging;
};

TEST_F(CImagingCopyFileTest, ADiskFileIsCopiedIntoAFolderOfTheDevice) {
    P<CStoppingListener> listener = make<CStoppingListener>(1000);
    m_imaging->copyFile(m_source, onPhone(L"/Phone/DCIM/song.mp3"), false, listener);
    std::wstring id = m_wpd.childNamed(kPhone, L"o1", L"song.mp3");
    ASSERT_NE(id, L"");
    EXPECT_EQ(m_wpd.data(kPhone, id.c_str()), m_bytes);
    ASSERT_FALSE(listener->calls.empty());
    EXPECT_EQ(listener->calls.back(), (std::pair<int64_t, int64_t>(10, 10)));
    // The content is plain text, so the MP3 format expected here goes by the name and not by the
    // bytes.
    PROPVARIANT format = m_wpd.property(kPhone, id.c_str(), WPD_OBJECT_FORMAT);
    EXPECT_TRUE(format.vt == VT_CLSID && *format.puuid == WPD_OBJECT_FORMAT_MP3);
    // Frees the GUID that puuid points to.
    PropVariantClear(&format);
    // An object of the device is a source too, through the stream manager.
    m_imaging->copyFile(onPhone(L"/Phone/other.doc"), onPhone(L"/Card/copy.txt"), false, nullptr);
    EXPECT_EQ(m_wpd.data(kPhone, m_wpd.childNamed(kPhone, L"s2", L"copy.txt").c_str()), "text");
    // Counted after both copies: neither the write nor the read may leave a connection open.
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

TEST_F(CImagingCopyFileTest, EmptyFolderAndForeignURIsAreRefused) {
    P<IURI> empty = CURI::create(String(""));
    P<IURI> folder = onPhone(L"/Phone/DCIM/");
    P<IURI> target = onPhone(L"/Phone/x.mp3");
    // Each pair has one bad side, an empty URI or a path ending in a slash. Overwrite is on in the
    // calls below, so a refusal cannot come from a target that exists.
    const std::pair<P<IURI>, P<IURI>> invalid[] = {{empty, target}, {m_source, empty}, {folder, target},
                                                   {m_source, folder}};
    for (const auto& pair : invalid)
        EXPECT_THROW(m_imaging->copyFile(pair.first, pair.second, true, nullptr), CInvalidArgError);
    // A disk target is well formed but not served by this method, so it raises another type than
    // the pairs above. The error is caught by hand because its message is checked for the method's
    // name.
    try {
        m_imaging->copyFile(m_source, toUri(stringOf(m_scratch.file(L"x.mp3"))), true, nullptr);
        ADD_FAILURE() << "nothing raised";
    } catch (const CMethodNotImplementedError& error) {
        EXPECT_NE(wideText(error.getMessage()).find(L"CImaging::copyFile"), std::wstring::npos);
    }
    // All refusals have to come before an object is created on the device.
    EXPECT_EQ(m_wpd.callCount(L"IPortableDeviceContent::CreateObjectWithPropertiesAndData"), 0);
}

TEST_F(CImagingCopyFileTest, AnExistingTargetIsKeptWithoutOverwriteAndReplacedWithIt) {
    P<IURI> target = onPhone(L"/Card/Music/song.mp3");
    test::Raised raised = raisedBy([&] { m_imaging->copyFile(m_source, target, false, nullptr); });
    EXPECT_EQ(raised.type, L"CImaging::copyFile");
    // rfind from position 0 matches at the start alone, so whatever follows this sentence is not
    // compared.
    EXPECT_EQ(raised.message.rfind(L"Target file \"" + wideText(target->toString()) + L"\" does already exist.", 0), 0u)
        << raised.message;
    EXPECT_EQ(m_wpd.data(kPhone, L"o7"), "mp3 bytes");

    m_imaging->copyFile(m_source, target, true, nullptr);
    // Replacing does not write into the old object: o7 is gone, and the single child left has the
    // new bytes.
    EXPECT_FALSE(m_wpd.hasObject(kPhone, L"o7"));
    ASSERT_EQ(m_wpd.childCount(kPhone, L"o6"), 1);
    EXPECT_EQ(m_wpd.data(kPhone, musicChild().c_str()), m_bytes);
}

TEST_F(CImagingCopyFileTest, ACancelledOrFailedCopyLeavesTheDeviceAsItWas) {
    struct Case {
        const char* name;
        const wchar_t* target;
        bool cancel;
    };
    const Case cases[] = {
        {"cancelled, new", L"/Card/Music/new.mp3", true},
        {"cancelled, replacing", L"/Card/Music/song.mp3", true},
        {"failed, new", L"/Card/Music/new.mp3", false},
        {"failed, replacing", L"/Card/Music/song.mp3", false},
    };
    for (const Case& c : cases) {
        // Drops a failure set for an earlier case, so that each case starts with a working
        // service.
        m_wpd.clearFailures();
        P<CStoppingListener> listener = make<CStoppingListener>(c.cancel ? 4 : 1000);
        // The copy reads 4 bytes a round; the second chunk fails.
        if (!c.cancel)
            m_wpd.failCall(L"IStream::Write", E_FAIL, 1, 1);
        // Overwrite is on in all four cases. A cancel is no error: copyFile returns normally and
        // raisedBy reports that nothing was raised.
        test::Raised raised = raisedBy([&] { m_imaging->copyFile(m_source, onPhone(c.target), true, listener); });
        if (c.cancel)
            EXPECT_EQ(raised.message, L"(nothing raised)") << c.name;
        else
            EXPECT_EQ(raised.message.rfind(L"Could not write data to wpd stream", 0), 0u) << c.name;
        // The folder held one file before. A count of 1 shows that no partial copy stayed, and the
        // old bytes in o7 show that a replacement which does not complete leaves the old file
        // alone.
        EXPECT_EQ(m_wpd.childCount(kPhone, L"o6"), 1) << c.name;
        EXPECT_EQ(m_wpd.data(kPhone, L"o7"), "mp3 bytes") << c.name;
        EXPECT_EQ(m_wpd.openConnections(kPhone), 0) << c.name;
    }
    // Neither a cancelled nor a failed copy may get as far as Commit.
    EXPECT_EQ(m_wpd.callCount(L"IStream::Commit"), 0);
}

// Some devices make the object as soon as its stream opens and keep it on
// Revert: a copy onto a new target that does not complete removes it.
TEST_F(CImagingCopyFileTest, ACopyThatDoesNotCompleteRemovesAnObjectTheDeviceMadeAtOnce) {
    m_wpd.setCreatingObjectsOnOpen(true);
    for (bool cancel : {true, false}) {
        m_wpd.clearFailures();
        P<CStoppingListener> listener = make<CStoppingListener>(cancel ? 4 : 1000);
        if (!cancel)
            m_wpd.failCall(L"IStream::Write", E_FAIL, 1, 1);
        test::Raised raised =
            raisedBy([&] { m_imaging->copyFile(m_source, onPhone(L"/Card/Music/new.mp3"), true, listener); });
        EXPECT_EQ(raised.message == L"(nothing raised)", cancel) << raised.message;
        EXPECT_EQ(m_wpd.childNamed(kPhone, L"o6", L"new.mp3"), L"") << cancel;
        EXPECT_EQ(m_wpd.childCount(kPhone, L"o6"), 1) << cancel;
    }
    m_wpd.clearFailures();
    // Overwrite is off here, so an object of this name left over from the loop would make the copy
    // fail.
    m_imaging->copyFile(m_source, onPhone(L"/Card/Music/new.mp3"), false, nullptr);
    EXPECT_EQ(m_wpd.data(kPhone, m_wpd.childNamed(kPhone, L"o6", L"new.mp3").c_str()), m_bytes);
}

// The old object goes only after the new one is committed; where it cannot
// go, the new one is removed again, so one object of the name remains.
TEST_F(CImagingCopyFileTest, AReplacementWhoseOldObjectCannotBeDeletedKeepsTheOldOne) {
    // One Delete fails, the one for o7. The next, which takes the newly committed object away
    // again, goes through, and so a single child with the old bytes remains.
    m_wpd.failCall(L"IPortableDeviceContent::Delete", E_ACCESSDENIED, 0, 1);
    test::Raised raised = raisedBy([&] { m_imaging->copyFile(m_source, onPhone(L"/Card/Music/song.mp3"), true, nullptr); });
    EXPECT_NE(raised.message, L"(nothing raised)");
    ASSERT_EQ(m_wpd.childCount(kPhone, L"o6"), 1);
    EXPECT_EQ(m_wpd.data(kPhone, L"o7"), "mp3 bytes");
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

// A folder of the target's name is never replaced by a file.
TEST_F(CImagingCopyFileTest, AFolderOfTheTargetsNameIsRefusedEvenWithOverwrite) {
    // Without a slash at the end the path passes as a file's, so the refusal comes from finding
    // the Music folder there and not from the check for invalid arguments.
    P<IURI> target = onPhone(L"/Card/Music");
    test::Raised raised = raisedBy([&] { m_imaging->copyFile(m_source, target, true, nullptr); });
    EXPECT_EQ(raised.type, L"CImaging::copyFile");
    EXPECT_EQ(raised.message.rfind(L"Target file \"" + wideText(target->toString()) + L"\" does already exist.", 0), 0u)
        << raised.message;
    // Music is still the one child of the card: it was not deleted, and no file was put beside it.
    EXPECT_EQ(m_wpd.childCount(kPhone, L"s2"), 1);
}

TEST_F(CImagingCopyFileTest, TheFileSystemManagerSendsCopiesOntoTheDeviceHere) {
    // The manager is given no imaging object; it has to pick the device's file system from the
    // target URI.
    getGlobalInstance<IFileSystemManager>()->copyFile(m_source, onPhone(L"/Card/Music/other.mp3"), false, nullptr);
    EXPECT_EQ(m_wpd.data(kPhone, m_wpd.childNamed(kPhone, L"o6", L"other.mp3").c_str()), m_bytes);
    // And copies off it go through the stream manager.
    P<IURI> back = toUri(stringOf(m_scratch.file(L"back.txt")));
    // The target is on disk here, which copyFile of the imaging object refuses, so the manager has
    // to take another way.
    getGlobalInstance<IFileSystemManager>()->copyFile(onPhone(L"/Phone/other.doc"), back, false, nullptr);
    std::vector<uint8_t> read = test::ScratchFolder::read(m_scratch.file(L"back.txt"));
    EXPECT_EQ(std::string(read.begin(), read.end()), "text");
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
