/*
 * Runs the disk streams and their factory against real files in a scratch folder, turning paths
 * into URIs and opening them through the factory or directly as a CDiskIOStream. The tests follow
 * a stream's life: which URIs and arguments are accepted, how sharing and creation modes act, then
 * reading, writing, seeking and marking, and last what remains possible after closing. Failures
 * are checked by exception type and often by exact text, with system messages fetched at run time
 * because they depend on the language. One test replaces the process-wide write function to
 * simulate a short write, and must put it back before others run.
 */
#include "kivo/win32/CDiskIOStream.h"

#include "kivo/CCastError.h"
#include "kivo/CEndOfStreamError.h"
#include "kivo/CFileAccessDeniedError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/CStreamError.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IIOStream.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/ISeekableIOStream.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableOutStream.h"
#include "kivo/NativePath.h"
#include "kivo/win32/CDiskInStream.h"
#include "kivo/win32/CDiskOutStream.h"
#include "kivo/win32/CDiskStreamFactory.h"
#include "kivo/win32/DiskWriteFunction.h"
#include "kivo/win32/Win32Error.h"

#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::win32::CDiskIOStream;
using kivo::test::wideText;

namespace {

// The valid share values are 0 to 2; the argument test uses -1 and 3 as the nearest values
// outside.
constexpr int32_t kShareNone = 0, kShareRead = 1, kShareAll = 2;
// The valid creation values are 1 to 3, with 0 and 4 just outside. On an existing file 1 and 3
// keep the content and 2 empties it; on a missing file 1 fails while 2 and 3 create it.
constexpr int32_t kOpenExisting = 1, kCreateAlways = 2, kOpenAlways = 3;

// Streams opened in a test are locals of its body and are therefore closed before the folder and
// the factory are destroyed.
class CDiskIOStreamTest : public ::testing::Test {
protected:
    P<IURI> uriOf(const std::wstring& path) { return toUri(String(path.c_str())); }
    P<IURI> fileWith(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        return uriOf(folder.write(name, bytes));
    }
    // Builds the class directly, since the factory methods have no parameter for the access value.
    // The 3 allows both reading and writing; FailuresOfTheSystemCarryItsText passes 1 and has its
    // write refused. The default share mode keeps every other opener out while the stream lives.
    P<CDiskIOStream> openIO(const IURI& uri, int32_t share = kShareNone, int32_t creation = kOpenExisting) {
        return make<CDiskIOStream>(uri, share, creation, 3, false);
    }

    ScratchFolder folder;
    P<win32::CDiskStreamFactory> factory = make<win32::CDiskStreamFactory>();
};

// Returns the message of the exception, or a text that matches no expected message, so a call that
// wrongly succeeds fails the comparison. Exceptions not derived from CException pass through and
// end the test.
std::wstring messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CException& error) {
        return wideText(error.getMessage());
    }
    return L"(nothing thrown)";
}

} // namespace

TEST_F(CDiskIOStreamTest, FactoryServesFileURIsInAnyCaseAndURIsWithoutScheme) {
    std::wstring path = folder.write(L"a.bin", {7});
    // URIs separate folders with forward slashes, so the native path is converted before a scheme
    // is put in front. The last form, a slash and the path, has no scheme and must still count as
    // a file.
    std::wstring slashed = path;
    for (wchar_t& c : slashed)
        if (c == L'\\')
            c = L'/';
    for (const std::wstring& text : {L"file:///" + slashed, L"FILE:///" + slashed, L"File:///" + slashed,
                                     L"/" + slashed}) {
        P<IInStream> stream = factory->tryOpenInStream(*CURI::create(String(text.c_str())), kShareRead);
        ASSERT_NE(stream.get(), nullptr) << text;
        uint8_t byte = 0;
        EXPECT_EQ(stream->read(&byte, 1), 1);
        EXPECT_EQ(byte, 7);
    }

    // A foreign scheme is no error for the try forms: they return null, which lets a caller ask
    // another factory. openInStream has no such way out and throws.
    P<IURI> wpd = CURI::create(String(L"wpd:///DCIM/a.jpg"));
    EXPECT_EQ(factory->tryOpenInStream(*wpd, kShareRead).get(), nullptr);
    EXPECT_EQ(factory->tryOpenSeekableIOStream(*wpd, kShareRead, kOpenAlways, false).get(), nullptr);
    EXPECT_EQ(messageOf([&] { factory->openInStream(*wpd, kShareRead); }),
              L"The file 'wpd:///DCIM/a.jpg' was not found.");
}

// The static type returned by the factory says little, so casts check what the object really is.
// An input stream must not turn out to be writable, nor an output stream readable.
TEST_F(CDiskIOStreamTest, EachKindIsTheClassOfItsDirection) {
    P<IURI> file = fileWith(L"kinds.bin", {1, 2});
    P<IInStream> in = factory->openSeekableInStream(*file, kShareAll);
    EXPECT_NE(cast<win32::CDiskInStream>(in.get()), nullptr);
    EXPECT_EQ(cast<IOutStream>(in.get()), nullptr);
    in->close();

    P<IOutStream> out = factory->openResetableOutStream(*file, kShareAll, kOpenExisting, false);
    EXPECT_NE(cast<win32::CDiskOutStream>(out.get()), nullptr);
    EXPECT_EQ(cast<IInStream>(out.get()), nullptr);
    out->close();

    P<IIOStream> io = factory->openIOStream(*file, kShareAll, kOpenExisting, false);
    EXPECT_NE(cast<CDiskIOStream>(io.get()), nullptr);
    ASSERT_NE(cast<IOutStream>(io.get()), nullptr);
    ASSERT_NE(cast<ISeekableIOStream>(io.get()), nullptr);
    io->write("xyz", 3);
    cast<ISeekableIOStream>(io.get())->seek(0);
    // Zeroed and one longer than the three bytes written, so the array stays a terminated string
    // for the comparison. The read asks for 4 and gets 3, which is all the file holds.
    char bytes[4] = {};
    EXPECT_EQ(io->read(bytes, 4), 3);
    EXPECT_STREQ(bytes, "xyz");
}

TEST_F(CDiskIOStreamTest, URITestComesBeforeTheArgumentChecks) {
    P<IURI> file = fileWith(L"args.bin", {});
    String none(nullptr);
    // A URI with only a scheme: it passes as a file URI but has no path to open.
    P<IURI> noPath = CURI::createFromParts(String(L"file"), none, none, none, none, none, none);
    ASSERT_FALSE(noPath->hasPath());

    // The case with both faults, no path and share 3, settles the order: it must report the
    // missing file and not the invalid argument. The try form also throws for a file URI it cannot
    // find; null is kept for schemes that are not its own.
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* expected;
    } cases[] = {
        {"share 3", [&] { make<CDiskIOStream>(*file, 3, kOpenExisting, 3, false); }, "invalid"},
        {"share -1", [&] { make<CDiskIOStream>(*file, -1, kOpenExisting, 3, false); }, "invalid"},
        {"creation 0", [&] { make<CDiskIOStream>(*file, kShareAll, 0, 3, false); }, "invalid"},
        {"creation 4", [&] { make<CDiskIOStream>(*file, kShareAll, 4, 3, false); }, "invalid"},
        {"no path", [&] { make<CDiskIOStream>(*noPath, kShareAll, kOpenExisting, 3, false); }, "missing"},
        {"no path, share 3", [&] { make<CDiskIOStream>(*noPath, 3, kOpenExisting, 3, false); }, "missing"},
        {"no path via try form", [&] { factory->tryOpenInStream(*noPath, kShareRead); }, "missing"},
        {"missing file", [&] { factory->tryOpenInStream(*uriOf(folder.file(L"none.bin")), kShareRead); },
         "missing"},
        {"missing folder",
         [&] { factory->tryOpenOutStream(*uriOf(folder.file(L"none\\a.bin")), kShareNone, kCreateAlways, false); },
         "missing"},
        {"out, creation 1, missing",
         [&] { factory->tryOpenOutStream(*uriOf(folder.file(L"none.bin")), kShareNone, kOpenExisting, false); },
         "missing"},
    };
    for (const Case& c : cases) {
        std::string kind = "nothing";
        // The handlers are tried in order, so the general CException has to come last or it would
        // swallow the two kinds being told apart.
        try {
            c.open();
        } catch (const CInvalidArgError&) {
            kind = "invalid";
        } catch (const CFileNotFoundError&) {
            kind = "missing";
        } catch (const CException&) {
            kind = "other";
        }
        EXPECT_EQ(kind, c.expected) << c.name;
    }
    // Several cases asked for this file with creation 1, and none of them may have left an empty
    // one behind.
    EXPECT_FALSE(ScratchFolder::exists(folder.file(L"none.bin")));
}

TEST_F(CDiskIOStreamTest, CreationDecidesWhatHappensToMissingAndExistingFiles) {
    P<IOutStream> created = factory->openOutStream(*uriOf(folder.file(L"new.bin")), kShareNone, kOpenAlways, false);
    EXPECT_EQ(created->getSize(), 0);
    created->close();
    EXPECT_TRUE(ScratchFolder::exists(folder.file(L"new.bin")));

    std::wstring kept = folder.write(L"kept.bin", {1, 2, 3});
    // The stream is closed at once without a write, so any change to the content would come from
    // opening alone.
    factory->openOutStream(*uriOf(kept), kShareNone, kOpenAlways, false)->close();
    EXPECT_EQ(ScratchFolder::read(kept), (std::vector<uint8_t>{1, 2, 3}));

    std::wstring emptied = folder.write(L"emptied.bin", {1, 2, 3});
    factory->openOutStream(*uriOf(emptied), kShareNone, kCreateAlways, false)->close();
    EXPECT_TRUE(ScratchFolder::exists(emptied));
    // Checked together with the file's existence: the file has been emptied, not deleted.
    EXPECT_TRUE(ScratchFolder::read(emptied).empty());
}

TEST_F(CDiskIOStreamTest, ShareModeDecidesWhatOtherOpenersMay) {
    P<IURI> file = fileWith(L"shared.bin", {1});
    std::wstring sharingViolation = wideText(win32::getWin32ErrorText(ERROR_SHARING_VIOLATION));
    ASSERT_FALSE(sharingViolation.empty());

    // Held open with no sharing, so the next opener fails although it is itself willing to share
    // everything.
    P<CDiskIOStream> exclusive = openIO(*file, kShareNone);
    // A sharing violation is the system's error, not denied access.
    try {
        factory->openInStream(*file, kShareAll);
        ADD_FAILURE() << "opened a file held without sharing";
    } catch (const CFileAccessDeniedError&) {
        ADD_FAILURE() << "a sharing violation reported as denied access";
    } catch (const CError& error) {
        // The exact type name is checked as well, so that a more specific error class would not
        // pass.
        EXPECT_EQ(wideText(error.getMessage()), sharingViolation);
        EXPECT_EQ(wideText(error.getType()), L"Error");
    }
    exclusive->close();

    P<IInStream> reading = factory->openInStream(*file, kShareRead);
    // The returned stream is a temporary and is closed at the end of the statement, so it does not
    // influence the next check.
    EXPECT_NO_THROW(factory->openInStream(*file, kShareRead));
    // Fails because of the first reader, which shares reading only. The share mode of the newcomer
    // concerns what others may do, not what it is granted.
    EXPECT_THROW(factory->openOutStream(*file, kShareAll, kOpenExisting, false), CError);
    reading->close();

    P<IInStream> sharingAll = factory->openInStream(*file, kShareAll);
    EXPECT_NO_THROW(factory->openOutStream(*file, kShareAll, kOpenExisting, false));
    // Deleting needs FILE_SHARE_DELETE from every opener.
    EXPECT_TRUE(DeleteFileW(folder.file(L"shared.bin").c_str()));
}

TEST_F(CDiskIOStreamTest, DeniedAccessNamesTheFile) {
    // A folder opened as a file is refused for any access, also to an
    // administrator, whom read-only attributes would not stop.
    std::wstring path = folder.file(L"folder");
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    try {
        factory->openInStream(*uriOf(path), kShareRead);
        ADD_FAILURE() << "opened a folder as a file";
    } catch (const CFileAccessDeniedError& error) {
        // The message shows the native path with backslashes, not the URI, which stays available
        // through getURI().
        EXPECT_EQ(wideText(error.getMessage()), L"The access of the file '" + path + L"' was denied.");
        EXPECT_EQ(wideText(error.getType()), L"FileAccessDeniedError");
        ASSERT_NE(error.getURI().get(), nullptr);
    }
}

TEST_F(CDiskIOStreamTest, DeleteOnCloseLeavesNoFileOnceClosed) {
    std::wstring path = folder.file(L"temporary.bin");
    P<IOutStream> out = factory->openOutStream(*uriOf(path), kShareNone, kCreateAlways, true);
    out->write("data", 4);
    EXPECT_TRUE(ScratchFolder::exists(path));
    out->close();
    EXPECT_FALSE(ScratchFolder::exists(path));

    // Destroying an open stream closes it as well.
    factory->openIOStream(*uriOf(path), kShareNone, kCreateAlways, true)->write("x", 1);
    EXPECT_FALSE(ScratchFolder::exists(path));
}

TEST_F(CDiskIOStreamTest, ReadsStopAtTheEndAndFullReadsConsumeWhatIsLeft) {
    P<CDiskIOStream> stream = openIO(*fileWith(L"ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    uint8_t bytes[16] = {};
    stream->seek(6);
    // Four bytes are left from position 6. The full read stores them, moves to 10 and only then
    // throws, so after a failure the buffer and the position have changed.
    EXPECT_EQ(messageOf([&] { stream->readFully(bytes, 10); }), L"Unexpected end of data stream.");
    EXPECT_EQ(bytes[0], 6);
    EXPECT_EQ(bytes[3], 9);
    EXPECT_EQ(stream->getPosition(), 10);
    EXPECT_TRUE(stream->isEndOfStream());
    // At the end a plain read reports 0 and does not throw; only a negative count is an error.
    EXPECT_EQ(stream->read(bytes, 16), 0);
    EXPECT_EQ(stream->readBuffer(bytes, 16), 0);
    EXPECT_THROW(stream->read(bytes, -1), CInvalidArgError);
}

TEST_F(CDiskIOStreamTest, SkipStopsAtTheEndWhileFullSkipMovesRegardless) {
    P<CDiskIOStream> stream = openIO(*fileWith(L"skip.bin", std::vector<uint8_t>(10, 1)));
    EXPECT_EQ(stream->skip(4), 4);
    // Limited to what is left: from position 4 of 10 a request for 100 moves by 6 and returns 6.
    EXPECT_EQ(stream->skipBytes(100), 6);
    EXPECT_EQ(stream->getPosition(), 10);

    stream->seek(0);
    // Does not look at the end: the position becomes 100 in a file of 10 bytes, reads there give
    // 0, and the size does not change.
    stream->skipFully(100);
    EXPECT_EQ(stream->getPosition(), 100);
    EXPECT_TRUE(stream->isEndOfStream());
    uint8_t byte;
    EXPECT_EQ(stream->read(&byte, 1), 0);
    EXPECT_EQ(stream->getSize(), 10);
}

TEST_F(CDiskIOStreamTest, SeekingPastTheEndIsAllowedAndAWriteThereExtendsTheFile) {
    std::wstring path = folder.write(L"seek.bin", {1, 2, 3, 4});
    P<CDiskIOStream> stream = openIO(*uriOf(path));
    // Moving beyond the end does not touch the file; only the write at 10 extends it, from 4 to 10
    // + 2 = 12 bytes.
    stream->seek(10);
    EXPECT_EQ(stream->getSize(), 4);
    stream->write("ab", 2);
    EXPECT_EQ(stream->getSize(), 12);

    // Offsets from the end are negative to go backwards: 12 - 3 = 9, and the relative step of -9
    // then leads to 0.
    stream->seekFromEnd(-3);
    EXPECT_EQ(stream->getPosition(), 9);
    stream->seekRelative(-9);
    EXPECT_EQ(stream->getPosition(), 0);
    try {
        stream->seek(-1);
        ADD_FAILURE() << "seek(-1) succeeded";
    } catch (const CError& error) {
        EXPECT_EQ(wideText(error.getMessage()), wideText(win32::getWin32ErrorText(ERROR_NEGATIVE_SEEK)));
    }
    // A refused seek must leave the position where it was.
    EXPECT_EQ(stream->getPosition(), 0);
    stream->close();
    std::vector<uint8_t> bytes = ScratchFolder::read(path);
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(bytes[10], 'a');
    EXPECT_EQ(bytes[11], 'b');
}

// A marker holds a position and no tie to its stream, so the one taken at 7 also moves a second
// stream that was never there.
TEST_F(CDiskIOStreamTest, MarkersOfAnyDiskStreamResetByTheirPosition) {
    P<IURI> file = fileWith(L"marks.bin", std::vector<uint8_t>(20, 0));
    P<CDiskIOStream> first = openIO(*file, kShareAll);
    P<IInStream> second = factory->openSeekableInStream(*file, kShareAll);
    first->seek(7);
    P<IStreamMarker> marker = first->mark();
    first->seek(15);
    first->reset(marker);
    EXPECT_EQ(first->getPosition(), 7);

    cast<ISeekableInStream>(second.get())->reset(marker);
    EXPECT_EQ(second->getPosition(), 7);

    // Implements the marker interface without being a disk stream's marker, so it carries no
    // position that could be used. Resetting to it or to null must throw and leave the position at
    // 7.
    struct CForeignMarker : CObject, virtual IStreamMarker {
        void noop() override {}
    };
    EXPECT_THROW(first->reset(make<CForeignMarker>().get()), CCastError);
    EXPECT_THROW(first->reset(nullptr), CInvalidArgError);
    EXPECT_EQ(first->getPosition(), 7);
}

TEST_F(CDiskIOStreamTest, ClosedStreamKeepsItsURIAndRefusesEverythingElse) {
    P<IURI> file = fileWith(L"closed.bin", {1, 2});
    P<CDiskIOStream> stream = openIO(*file);
    stream->close();
    EXPECT_TRUE(stream->isClosed());
    // Closing twice is permitted, so owners need not keep track of who closed the stream.
    EXPECT_NO_THROW(stream->close());
    ASSERT_NE(stream->getURI().get(), nullptr);
    EXPECT_EQ(wideText(stream->getURI()->toString()), wideText(file->toString()));

    uint8_t byte = 0;
    // Covers queries as well as transfers: after closing, each of these must give the same message
    // instead of an error of the system about an invalid handle.
    std::function<void()> refused[] = {
        [&] { stream->getPosition(); }, [&] { stream->getSize(); },      [&] { stream->isEndOfStream(); },
        [&] { stream->read(&byte, 1); }, [&] { stream->write(&byte, 1); }, [&] { stream->flush(); },
        [&] { stream->mark(); },         [&] { stream->seek(0); },         [&] { stream->skip(1); },
    };
    for (const auto& call : refused)
        EXPECT_EQ(messageOf(call), L"The stream has been closed.");
}

namespace {

// Reports half of every write as done, as a full disk would.
BOOL WINAPI writeHalf(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    return WriteFile(file, data, count / 2, written, overlapped);
}

// Swaps in writeHalf for the lifetime of the object. diskWriteFunction() returns a reference to a
// shared pointer, so the destructor must restore it, also when a test ends early, or later tests
// would write halves.
class ShortWrites {
public:
    // The old function is saved in the initializer, which runs before the body overwrites it.
    ShortWrites() : m_saved(win32::diskWriteFunction()) { win32::diskWriteFunction() = &writeHalf; }
    ~ShortWrites() { win32::diskWriteFunction() = m_saved; }

private:
    win32::WriteFileFunction m_saved;
};

} // namespace

TEST_F(CDiskIOStreamTest, ShortWriteIsAnErrorNamingTheFile) {
    P<IURI> file = uriOf(folder.file(L"short.bin"));
    P<IOutStream> out = factory->openOutStream(*file, kShareNone, kCreateAlways, false);
    // Declared after the stream and thus destroyed before it, so the normal write function is back
    // when the stream closes.
    ShortWrites shortWrites;
    try {
        out->write("abcd", 4);
        ADD_FAILURE() << "a short write passed as success";
    } catch (const CStreamError& error) {
        EXPECT_EQ(wideText(error.getMessage()),
                  L"Not all bytes could be written to the stream (uri: '" + wideText(file->toString()) + L"').");
    }
    EXPECT_THROW(out->writeAndCount("abcd", 4), CStreamError);
    // Half of zero is zero, which equals the request, so an empty write is complete and no error.
    EXPECT_NO_THROW(out->write("", 0));
}

TEST_F(CDiskIOStreamTest, FailuresOfTheSystemCarryItsText) {
    // Access value 1 opens for reading only, so the system itself refuses the write.
    P<CDiskIOStream> readOnly = make<CDiskIOStream>(*fileWith(L"ro.bin", {1}), kShareNone, kOpenExisting, 1, false);
    EXPECT_EQ(messageOf([&] { readOnly->write("x", 1); }), wideText(win32::getWin32ErrorText(ERROR_ACCESS_DENIED)));
    // A failed write does not close the stream.
    EXPECT_TRUE(!readOnly->isClosed());
}

TEST_F(CDiskIOStreamTest, CopiesBetweenDiskStreamsMoveEveryByte) {
    std::vector<uint8_t> bytes(100000);
    // Neighbouring bytes differ, with a wrap at 256: byte 36 is 252 and byte 37 is 259 - 256 = 3.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    P<IInStream> source = factory->openInStream(*fileWith(L"source.bin", bytes), kShareRead);
    std::wstring copyPath = folder.file(L"copy.bin");
    P<IOutStream> target = factory->openOutStream(*uriOf(copyPath), kShareNone, kCreateAlways, false);
    // Without a buffer from the caller the copy provides its own of the given size. The 100000
    // bytes make 24 blocks of 4096 and a rest of 1696, so the incomplete last block is covered
    // too.
    source->copyTo(*target, nullptr, 4096, nullptr);
    target->close();
    EXPECT_EQ(ScratchFolder::read(copyPath), bytes);

    // A new stream is needed because the copy has left the first one at its end.
    P<IInStream> again = factory->openInStream(*uriOf(folder.file(L"source.bin")), kShareRead);
    std::wstring secondPath = folder.file(L"second.bin");
    P<IOutStream> second = factory->openOutStream(*uriOf(secondPath), kShareNone, kCreateAlways, false);
    // An odd size that does not divide the total: 100 blocks of 999 bytes and a last one of 100.
    uint8_t buffer[999];
    second->copyFrom(*again, buffer, sizeof buffer, nullptr);
    second->close();
    EXPECT_EQ(ScratchFolder::read(secondPath), bytes);
    // A missing buffer is fine only together with a usable size; null with 0 leaves nothing to
    // copy with.
    EXPECT_THROW(second->copyFrom(*again, nullptr, 0, nullptr), CInvalidArgError);
}

TEST_F(CDiskIOStreamTest, LongPathsOpenThroughTheLongPathPrefix) {
    std::wstring path = folder.path();
    // Goes past MAX_PATH, which is 260. Each round adds 51 characters, a backslash and a folder
    // name of 50, which stays below the limit of 255 for a single name.
    while (path.size() < 300) {
        path += L"\\" + std::wstring(50, L'd');
        // The prefix lifts the length limit of CreateDirectoryW. It is added only for this call;
        // path stays plain, so the stream gets a URI without the prefix and has to cope with the
        // length by itself.
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr));
    }
    path += L"\\long.bin";
    P<IOutStream> out = factory->openOutStream(*uriOf(path), kShareNone, kCreateAlways, false);
    out->write("long", 4);
    out->close();
    EXPECT_EQ(factory->openInStream(*uriOf(path), kShareRead)->getSize(), 4);
}
