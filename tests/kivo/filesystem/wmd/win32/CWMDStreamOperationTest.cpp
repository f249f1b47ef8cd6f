// The transfer operation as WMDM sees it: its states, names, sizes and
// attributes, both block channels, cancelling, and streams that fail inside
// a COM call.
#include "kivo/filesystem/wmd/win32/CWMDStreamOperation.h"

#include "kivo/CBufferedIOStream.h"
#include "kivo/CError.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/StdWString.h"
#include "kivo/StreamBytes.h"
#include "kivo/filesystem/wmd/win32/TransferWait.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using kivo::win32::TComPointer;
using test::bytesOf;
using test::memoryStreamOf;

// A queue that raises on every read and write, as a failing stream would.
class CFailingStream : public CBufferedIOStream {
public:
    // Only reading and writing raise; the rest is inherited, so an operation on this stream begins
    // normally and first meets the error inside a transfer.
    int32_t read(void*, int32_t) override { throw CError(String("read failed")); }
    void write(const void*, int32_t) override { throw CError(String("write failed")); }
};

// Reading is meant from the player's side: the blocks that WMDM hands over are written to the
// target.
TComPointer<CWMDStreamOperation> readOperation(P<IOutStream> target) {
    return TComPointer<CWMDStreamOperation>(new CWMDStreamOperation(target, nullptr));
}

// A size of 0 makes the operation take the size of its source, while other values are kept: with
// the ten-byte source below, 0 gives 10, 3 gives 3 and -1 stays -1. The source is passed as a raw
// pointer, so the tests hold it themselves for as long as the operation is used.
TComPointer<CWMDStreamOperation> writeOperation(IInStream* source, int64_t size = 0, const char* name = "song.mp3") {
    return TComPointer<CWMDStreamOperation>(new CWMDStreamOperation(String(name), source, nullptr, size));
}

class CWMDStreamOperationTest : public ::testing::Test {
protected:
    // Undoes the clock that one test installs, also when a failed ASSERT leaves that test early.
    ~CWMDStreamOperationTest() override { resetTransferClock(); }
    BYTE m_mac[WMDM_MAC_LENGTH] = {};
};

TEST_F(CWMDStreamOperationTest, StatesMoveFromIdleThroughOneBeginToTheEnd) {
    auto operation = readOperation(make<CBufferedIOStream>());
    EXPECT_FALSE(operation->isRunning());
    // The same 170 is answered before the begin and while running, so it says only that there is
    // no final result yet; isRunning tells the two states apart.
    EXPECT_EQ(operation->getResult(), 170);
    DWORD size = 4;
    BYTE data[4] = {1, 2, 3, 4};
    // The arguments are valid, so E_FAIL comes from the idle state alone.
    EXPECT_EQ(operation->TransferObjectData(data, &size, m_mac), E_FAIL);
    EXPECT_EQ(operation->SetObjectTotalSize(1, 0), E_FAIL);

    EXPECT_EQ(operation->BeginRead(), S_OK);
    // One operation begins once, in one direction. The refused begins leave it running.
    EXPECT_EQ(operation->BeginRead(), E_FAIL);
    EXPECT_EQ(operation->BeginWrite(), E_FAIL);
    EXPECT_TRUE(operation->isRunning());
    EXPECT_EQ(operation->getResult(), 170);

    // End returns S_OK for having taken the report, while the code passed in becomes the result.
    // E_ABORT differs from both S_OK and 170, so a result that was not stored would show.
    HRESULT code = E_ABORT;
    EXPECT_EQ(operation->End(&code, nullptr), S_OK);
    EXPECT_TRUE(operation->isEnded());
    EXPECT_FALSE(operation->isRunning());
    EXPECT_EQ(operation->getResult(), E_ABORT);
}

TEST_F(CWMDStreamOperationTest, AWriteOperationAnnouncesItsFileAndSize) {
    P<CMemoryIOStream> source = memoryStreamOf(bytesOf("0123456789"));
    auto operation = writeOperation(source.get());
    DWORD attributes = 0;
    WAVEFORMATEX format = {};
    EXPECT_EQ(operation->GetObjectAttributes(&attributes, &format), S_OK);
    EXPECT_EQ(attributes, 0x78022u);
    // The same number that the device copy tests find as WMDM/FormatCode of an inserted song.mp3.
    EXPECT_EQ(format.wFormatTag, 0x3009);
    DWORD low = 0;
    // Starts at 7 to show that the upper half of the size is written even when it is zero.
    DWORD high = 7;
    EXPECT_EQ(operation->GetObjectTotalSize(&low, &high), S_OK);
    EXPECT_EQ(low, 10u);
    EXPECT_EQ(high, 0u);

    auto unsized = writeOperation(nullptr, -1);
    EXPECT_EQ(unsized->getTotalSize(), -1);
    EXPECT_EQ(writeOperation(source.get(), 3)->getTotalSize(), 3);
}

TEST_F(CWMDStreamOperationTest, NamesAreCutToTheRoomGiven) {
    auto operation = writeOperation(nullptr, 0, "ninechars");
    struct Case {
        UINT room;
        HRESULT result;
        const wchar_t* name;
    };
    // The room includes the terminating zero. "ninechars" has nine characters, so a room of 9
    // leaves eight, "ninechar", and a room of 4 leaves "nin". A room of 1 could hold only the
    // zero, which is a failure and not an empty name.
    const Case cases[] = {{20, S_OK, L"ninechars"}, {9, S_OK, L"ninechar"}, {4, S_OK, L"nin"}, {1, E_FAIL, L""}};
    for (const Case& c : cases) {
        wchar_t name[32];
        // Filled with a visible character, so that a zero already in the buffer can't pass for the
        // terminator the operation has to write.
        wmemset(name, L'#', 32);
        EXPECT_EQ(operation->GetObjectName(name, c.room), c.result) << c.room;
        if (c.result == S_OK)
            EXPECT_EQ(std::wstring(name), c.name) << c.room;
    }
    auto unnamed = writeOperation(nullptr, 0, "");
    wchar_t name[8];
    EXPECT_EQ(unnamed->GetObjectName(name, 8), E_FAIL);
}

TEST_F(CWMDStreamOperationTest, ReadBlocksGoToTheTargetOnEitherChannel) {
    P<CBufferedIOStream> target = make<CBufferedIOStream>();
    auto operation = readOperation(target);
    ASSERT_EQ(operation->BeginRead(), S_OK);
    BYTE first[3] = {'a', 'b', 'c'};
    DWORD size = 3;
    // The size goes in as the bytes offered and comes back as the bytes taken. Both channels write
    // to the one target in call order, so "abc" and then "de" are read back as "abcde".
    EXPECT_EQ(operation->TransferObjectData(first, &size, m_mac), S_OK);
    EXPECT_EQ(size, 3u);
    BYTE second[2] = {'d', 'e'};
    size = 2;
    EXPECT_EQ(operation->TransferObjectDataOnClearChannel(second, &size), S_OK);
    EXPECT_EQ(size, 2u);
    // The MAC argument must not be null on this channel; the clear channel has none and checks the
    // data pointer.
    EXPECT_EQ(operation->TransferObjectData(first, &size, nullptr), E_INVALIDARG);
    EXPECT_EQ(operation->TransferObjectDataOnClearChannel(nullptr, &size), E_INVALIDARG);
    char all[5];
    target->readFully(all, 5);
    EXPECT_EQ(std::string(all, 5), "abcde");
}

TEST_F(CWMDStreamOperationTest, AnEmptySourceIsWaitedForInStepsUntilDataOrItsEnd) {
    P<CBufferedIOStream> source = make<CBufferedIOStream>();
    // The clock's step function captures nothing, so it reaches the stream and the counter through
    // statics. They are set anew below because statics keep their values when the test is repeated
    // in one process.
    static CBufferedIOStream* s_source;
    static int s_steps;
    s_source = source.get();
    s_steps = 0;
    // The writer arrives on the third step, and ends the stream on the fifth.
    installTransferClock({nullptr, [] {
                              ++s_steps;
                              if (s_steps == 3)
                                  s_source->write("xy", 2);
                              if (s_steps == 5)
                                  s_source->close();
                          }});
    // The announced size equals the two bytes written on step three, so the close on step five is
    // a regular end and not a cancelled transfer.
    auto operation = writeOperation(source.get(), 2);
    ASSERT_EQ(operation->BeginWrite(), S_OK);
    BYTE data[8];
    DWORD size = 8;
    // Steps one and two find nothing, step three brings two bytes. The call returns with those two
    // and does not wait to fill all eight.
    EXPECT_EQ(operation->TransferObjectDataOnClearChannel(data, &size), S_OK);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(s_steps, 3);
    size = 8;
    // S_OK with a size of zero is how the end of the data is told. Steps four and five pass before
    // the source is closed.
    EXPECT_EQ(operation->TransferObjectData(data, &size, m_mac), S_OK);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(s_steps, 5);
}

TEST_F(CWMDStreamOperationTest, ASourceClosedEarlyOrACancelAnswersUserCancelled) {
    P<CBufferedIOStream> source = make<CBufferedIOStream>();
    source->write("abc", 3);
    // Ten bytes are promised but the source closes after three. The call is answered as cancelled,
    // though three bytes are still queued, so WMDM doesn't take the short file for a whole one.
    auto operation = writeOperation(source.get(), 10);
    ASSERT_EQ(operation->BeginWrite(), S_OK);
    source->close();
    BYTE data[4];
    DWORD size = 4;
    EXPECT_EQ(operation->TransferObjectData(data, &size, m_mac), WMDM_E_USER_CANCELLED);

    P<CMemoryIOStream> whole = memoryStreamOf(bytesOf("abc"));
    auto cancelled = writeOperation(whole.get());
    ASSERT_EQ(cancelled->BeginWrite(), S_OK);
    cancelled->cancel();
    DWORD low = 0;
    DWORD high = 0;
    // A cancelled operation still fills in the size, 3, but returns the cancel code, so WMDM
    // learns of the cancel from whichever call it makes next.
    EXPECT_EQ(cancelled->GetObjectTotalSize(&low, &high), WMDM_E_USER_CANCELLED);
    EXPECT_EQ(low, 3u);
    EXPECT_EQ(cancelled->SetObjectAttributes(1, nullptr), WMDM_E_USER_CANCELLED);
    size = 4;
    EXPECT_EQ(cancelled->TransferObjectDataOnClearChannel(data, &size), WMDM_E_USER_CANCELLED);

    auto refused = readOperation(make<CBufferedIOStream>());
    // Cancelling before the begin also counts: the operation never starts running.
    refused->cancel();
    EXPECT_EQ(refused->BeginRead(), WMDM_E_USER_CANCELLED);
}

// A C++ exception must not leave a COM method, so the operation has to catch the stream's error
// and answer with a failure code.
TEST_F(CWMDStreamOperationTest, AStreamErrorInsideACallAnswersFailure) {
    P<CFailingStream> failing = make<CFailingStream>();
    auto reading = readOperation(failing);
    ASSERT_EQ(reading->BeginRead(), S_OK);
    BYTE data[4] = {};
    DWORD size = 4;
    EXPECT_EQ(reading->TransferObjectData(data, &size, m_mac), E_FAIL);
    EXPECT_EQ(reading->TransferObjectDataOnClearChannel(data, &size), E_FAIL);

    // The same stream is now the source, so its read raises where its write did above.
    auto writing = writeOperation(failing.get(), 4);
    ASSERT_EQ(writing->BeginWrite(), S_OK);
    size = 4;
    EXPECT_EQ(writing->TransferObjectDataOnClearChannel(data, &size), E_FAIL);
}

TEST_F(CWMDStreamOperationTest, InterfacesAreAnsweredEachInItsOwnMethodOrder) {
    P<CMemoryIOStream> source = memoryStreamOf(bytesOf("abc"));
    auto operation = writeOperation(source.get());
    IWMDMOperation2* second = nullptr;
    // IWMDMOperation2 and IWMDMOperation3 each add their own methods after those of
    // IWMDMOperation. The pointer must lead to the matching method table, or the calls through it
    // below would land in a different method.
    ASSERT_EQ(operation->QueryInterface(IID_IWMDMOperation2, reinterpret_cast<void**>(&second)), S_OK);
    ASSERT_EQ(operation->BeginWrite(), S_OK);
    EXPECT_EQ(second->SetObjectAttributes2(0x1234, 0, nullptr, nullptr), S_OK);
    DWORD attributes = 0;
    // Stays at 77 because the operation leaves the extended attributes alone.
    DWORD extended = 77;
    EXPECT_EQ(second->GetObjectAttributes2(&attributes, &extended, nullptr, nullptr), S_OK);
    EXPECT_EQ(attributes, 0x1234u);
    EXPECT_EQ(extended, 77u);
    second->Release();

    for (REFIID id : {IID_IUnknown, IID_IWMDMOperation, IID_IWMDMOperation3}) {
        void* answer = nullptr;
        EXPECT_EQ(operation->QueryInterface(id, &answer), S_OK);
        // Each successful QueryInterface adds a reference that the caller must give back. The cast
        // works for any of the three, as every COM interface begins with the methods of IUnknown.
        static_cast<IUnknown*>(answer)->Release();
    }
    // Starts as a non-null value to show that a refused request sets the pointer to null, as COM
    // demands.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(operation->QueryInterface(IID_IWMDMProgress, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

TEST_F(CWMDStreamOperationTest, TheReadOperationOfAnInputStreamIsReplacedInItsSlot) {
    P<CBufferedIOStream> buffer = make<CBufferedIOStream>();
    TComPointer<CWMDStreamOperation> slot;
    resetReadOperation(&slot, buffer.get(), nullptr);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->BeginRead(), S_OK);
    // A fresh operation, idle again.
    resetReadOperation(&slot, buffer.get(), nullptr);
    // A second BeginRead on one operation fails, so S_OK proves that the slot now holds another
    // object.
    EXPECT_EQ(slot->BeginRead(), S_OK);
    // A null slot is allowed and does nothing the caller has to handle.
    resetReadOperation(nullptr, buffer.get(), nullptr);

    TComPointer<CWMDStreamOperation> written;
    newWriteOperation(&written, buffer.get(), String("a.txt"), nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->getAttributes(), 0x78022u);
    EXPECT_EQ(wideOf(written->getName()), L"a.txt");
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
