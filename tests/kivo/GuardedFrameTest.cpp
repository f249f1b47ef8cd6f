// The guarded frame of the exported functions (capi/GuardedFrame.h) at unit
// level: the failures it records, what it logs, and how it treats handles.
// Bodies here throw on demand, which no export of the library does yet; the
// host-level tests in tests/capi call the DLL itself.
#include "capi/GuardedFrame.h"

#include "kivo/CArray.h"
#include "kivo/CError.h"
#include "kivo/CObject.h"
#include "kivo/IConstEnum.h"
#include "kivo/CRecordingLog.h"
#include "kivo/ISignalFactory.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using namespace kivo::capi;
using kivo::test::CRecordingLog;
using kivo::test::Journal;
using kivo::test::wideText;

namespace {

// What a host reads back through KIVO_GetLastErrorMessage / -Type.
struct LastError {
    // False when the frame has no error to give; the two texts are then empty.
    bool present;
    std::wstring message;
    std::wstring type;
};

// Copies the texts out, so a result can still be compared after a later guarded call has cleared
// or replaced the error.
LastError readLastError() {
    CLastErrorStorage* error = getLastError();
    if (!error)
        return {false, L"", L""};
    return {true, wideText(error->getMessage()), wideText(error->getType())};
}

// Records what the frame logs under "kivo_shared" through the global log
// manager, with the caller's last error at the moment of each line; it can
// be told to fail.
class GuardedFrameTest : public ::testing::Test {
protected:
    // The callback takes its snapshot before it fails, so a log line that throws still leaves its
    // entry in lastErrorWhenLogged.
    void SetUp() override {
        recorder->onLine = [this] {
            lastErrorWhenLogged.push_back(readLastError());
            if (fail)
                fail();
        };
        m_manager->addLog(String("kivo_shared"), recorder.get());
    }
    // The log manager is global and outlives the test. A recorder left in it would write to a
    // journal that is gone.
    void TearDown() override { m_manager->removeLog(String("kivo_shared"), recorder.get()); }

    // Must stay declared before the recorder, which is given its address: members are built in
    // this order and destroyed in reverse, so the journal outlives the recorder's use of it.
    Journal journal;
    P<CRecordingLog> recorder = make<CRecordingLog>(L"frame", &journal);
    std::vector<LastError> lastErrorWhenLogged;
    // Empty unless a test sets it; whatever it throws comes out of the log call.
    std::function<void()> fail;

private:
    P<ILogManager> m_manager = getGlobalInstance<ILogManager>();
};

// The throw copies by the parameter's type, so what reaches the frame is a CException even when a
// CError was passed. The tests need its message and type to survive that copy.
KIVO_BOOL failWith(const CException& failure) {
    return guarded<KIVO_BOOL>(0, [&]() -> KIVO_BOOL { throw failure; });
}

// A guarded call that cannot fail, used for its effect on the last error; it returns 1.
KIVO_BOOL succeed() {
    return guarded<KIVO_BOOL>(0, [] { return toBool(true); });
}

// A guarded export taking an enumeration handle, as KIVO_EnumHasMore does.
KIVO_BOOL hasMore(KIVO_HANDLE enumeration) {
    // The handle is resolved inside the guarded body, so a handle of the wrong kind is dealt with
    // by the frame as well.
    return guarded<KIVO_BOOL>(0, [&] { return toBool(objectOf<IConstEnum>(enumeration)->hasMore()); });
}

// An enumeration whose hasMore fails.
class CFailingEnum : public CObject, public virtual IConstEnum {
public:
    // Thrown by the object behind the handle and not by the export's own body, so the error has to
    // pass through the call made on the object.
    bool hasMore() override { throw CError(String("enumeration broke"), String("Enum error")); }
    int32_t getCount() override { return -1; }
    PC<IBase> next() override { return nullptr; }
    void reset() override {}
};

} // namespace

TEST_F(GuardedFrameTest, LibraryFailureIsStoredAsTheLastErrorThenLogged) {
    EXPECT_EQ(failWith(CError(String("disk on fire"), String("Fire error"))), 0);
    LastError error = readLastError();
    EXPECT_TRUE(error.present);
    EXPECT_EQ(error.message, L"disk on fire");
    EXPECT_EQ(error.type, L"Fire error");
    // Comparing the whole journal also shows that the failure was logged once and not twice.
    EXPECT_EQ(journal, (Journal{L"frame 3 kivo_shared: disk on fire"}));
    // Stored before the log call was made.
    ASSERT_EQ(lastErrorWhenLogged.size(), 1u);
    EXPECT_TRUE(lastErrorWhenLogged[0].present);
    EXPECT_EQ(lastErrorWhenLogged[0].message, L"disk on fire");
}

TEST_F(GuardedFrameTest, FailureInsideAHandleArgumentsObjectIsRecorded) {
    // The temporary pointer is gone after this statement, so from here on the handle is what keeps
    // the enumeration alive.
    KIVO_HANDLE handle = toHandle(make<CFailingEnum>().get());
    EXPECT_EQ(hasMore(handle), 0);
    EXPECT_EQ(readLastError().message, L"enumeration broke");
    EXPECT_EQ(readLastError().type, L"Enum error");
    // Handles made here belong to the test, which has to destroy each wrapper itself.
    wrapperOf(handle)->destroy();
}

TEST_F(GuardedFrameTest, OtherFailuresReadUnknownError) {
    // Two standard exceptions and a plain int: none is a library failure, and the int has no
    // message that could be read.
    const std::vector<std::function<void()>> throwers = {
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("not a library failure"); },
        [] { throw 42; },
    };
    for (size_t i = 0; i < throwers.size(); ++i) {
        SCOPED_TRACE(i);
        // The checks below compare the whole journal and the number of snapshots, so what the
        // previous round left must go first.
        journal.clear();
        lastErrorWhenLogged.clear();
        wchar_t* result = guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
            throwers[i]();
            return toText(String("unreached"));
        });
        EXPECT_EQ(result, nullptr);
        LastError error = readLastError();
        EXPECT_TRUE(error.present);
        EXPECT_EQ(error.message, L"unknown error");
        EXPECT_EQ(error.type, L"unknown error");
        // The log line says "unknown exception" while the stored message says "unknown error"; the
        // two texts differ and are checked separately.
        EXPECT_EQ(journal, (Journal{L"frame 3 kivo_shared: unknown exception"}));
        ASSERT_EQ(lastErrorWhenLogged.size(), 1u);
        EXPECT_EQ(lastErrorWhenLogged[0].message, L"unknown error");
    }
}

TEST_F(GuardedFrameTest, FailingLogCallIsSwallowedAndTheLastErrorStays) {
    const std::vector<std::function<void()>> logFailures = {
        [] { throw CError(String("log broke")); },
        [] { throw std::bad_alloc(); },
    };
    for (size_t i = 0; i < logFailures.size(); ++i) {
        SCOPED_TRACE(i);
        // From now on each log line throws through the recorder's callback, while the frame is
        // still handling the first failure.
        fail = logFailures[i];
        EXPECT_EQ(failWith(CError(String("first failure"))), 0);
        EXPECT_EQ(readLastError().message, L"first failure");
        // "Error" is the type a CError has when it is given a message alone.
        EXPECT_EQ(readLastError().type, L"Error");

        // The failure result is the one the export names.
        int result = guarded<int>(-1, []() -> int { throw 7; });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(readLastError().message, L"unknown error");
    }
}

TEST_F(GuardedFrameTest, NextGuardedCallClearsTheLastError) {
    failWith(CError(String("stale")));
    // Without an error in place first, the final check would pass even if nothing had been
    // cleared.
    ASSERT_TRUE(readLastError().present);
    EXPECT_EQ(succeed(), 1);
    EXPECT_FALSE(readLastError().present);
}

TEST_F(GuardedFrameTest, LastErrorBelongsToTheThreadThatFailed) {
    failWith(CError(String("mine")));
    // Starts out as present, so a false value below can come only from what the thread read.
    LastError seenByOther{true, L"", L""};
    LastError seenAfterOwnFailure;
    std::thread other([&] {
        seenByOther = readLastError();
        failWith(CError(String("theirs")));
        seenAfterOwnFailure = readLastError();
    });
    // Joining first makes the thread's results safe to read here, and its failure has certainly
    // happened before this thread looks at its own error again.
    other.join();
    EXPECT_FALSE(seenByOther.present);
    EXPECT_EQ(seenAfterOwnFailure.message, L"theirs");
    EXPECT_EQ(readLastError().message, L"mine");
}

TEST_F(GuardedFrameTest, NewThreadDoesNotInheritTheErrorOfAnEndedThreadWithItsId) {
    // What an ended thread leaves in the store for an id that Windows hands
    // out again, put there directly for the new thread's own id.
    LastError seenBeforeOwnCall{true, L"", L""};
    LastError seenAfterOwnFailure;
    std::thread fresh([&] {
        // Set from within the new thread, so the entry is filed under that thread's own id, before
        // it has made any guarded call.
        getLastErrorStore().set(CLastErrorStorage::create(L"ended thread's failure", L"Error"));
        seenBeforeOwnCall = readLastError();
        failWith(CError(String("own failure")));
        seenAfterOwnFailure = readLastError();
    });
    fresh.join();
    // The planted entry must not show until the thread has failed itself; after that its own error
    // is the one read.
    EXPECT_FALSE(seenBeforeOwnCall.present);
    EXPECT_EQ(seenAfterOwnFailure.message, L"own failure");
}

TEST_F(GuardedFrameTest, InvalidHandlesFailWithoutLastErrorOrLogLine) {
    P<CObject> notAnEnumeration = make<CObject>();
    KIVO_HANDLE empty = toHandleAllowingNone(nullptr);
    KIVO_HANDLE otherInterface = toHandle(notAnEnumeration.get());
    KIVO_HANDLE stringHandle = toStringHandle(String("text"));
    // Four ways of being unusable: no handle, a handle holding nothing, an object without the
    // enumeration interface, and a string handle.
    const KIVO_HANDLE handles[] = {nullptr, empty, otherInterface, stringHandle};
    for (KIVO_HANDLE handle : handles) {
        SCOPED_TRACE(handle == nullptr ? "null" : "handle");
        // An earlier failure is put in place so that the missing error below shows the call
        // cleared it. Its own log line is then removed from the journal.
        failWith(CError(String("earlier failure")));
        journal.clear();
        EXPECT_EQ(hasMore(handle), 0);
        EXPECT_FALSE(readLastError().present);
        EXPECT_TRUE(journal.empty());
    }
    // The null handle is left out, since it has no wrapper to destroy.
    for (KIVO_HANDLE handle : {empty, otherInterface, stringHandle})
        wrapperOf(handle)->destroy();
}

TEST_F(GuardedFrameTest, HandleCheckWantsAnObjectHandleThatHoldsAnObject) {
    P<CObject> object = make<CObject>();
    KIVO_HANDLE full = toHandle(object.get());
    KIVO_HANDLE empty = toHandleAllowingNone(nullptr);
    KIVO_HANDLE stringHandle = toStringHandle(String("text"));
    EXPECT_TRUE(isValidObjectHandle(full));
    EXPECT_FALSE(isValidObjectHandle(empty));
    EXPECT_FALSE(isValidObjectHandle(stringHandle));
    EXPECT_FALSE(isValidObjectHandle(nullptr));
    // With no object, toHandle gives a null handle, whereas toHandleAllowingNone above gives a
    // real one that holds nothing and has to be destroyed.
    EXPECT_EQ(toHandle(nullptr), nullptr);
    for (KIVO_HANDLE handle : {full, empty, stringHandle})
        wrapperOf(handle)->destroy();
}

TEST_F(GuardedFrameTest, HandleOfAnEnumerationAnswersIt) {
    P<IArray> array = createArray();
    array->add(make<CObject>());
    KIVO_HANDLE handle = toHandle(array->createConstEnum());
    EXPECT_EQ(hasMore(handle), 1);
    // Steps the very enumeration the handle holds, past its single element, so the next call
    // through the handle sees the end.
    objectOf<IConstEnum>(handle)->next();
    EXPECT_EQ(hasMore(handle), 0);
    EXPECT_FALSE(readLastError().present);
    wrapperOf(handle)->destroy();
}

TEST_F(GuardedFrameTest, ResultFailingToConvertIsCaught) {
    // The body fails at the point where it would make its handle, so the caller gets the null
    // failure result and not a half-made handle.
    KIVO_HANDLE handle = guarded<KIVO_HANDLE>(nullptr, []() -> KIVO_HANDLE { throw std::bad_alloc(); });
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(readLastError().message, L"unknown error");
}

// Runs without the fixture, so no recorder is attached whose plain vector sixteen threads would
// write to at once.
TEST(GuardedFrameStressTest, SixteenThreadsSeeOnlyTheirOwnLastErrors) {
    const int threads = 16;
    const int rounds = 300;
    std::atomic<int> wrong(0);
    std::vector<std::thread> workers;
    P<ISignal> start = createSignal();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Workers wait here until all have been created, so that their rounds overlap.
            start->wait(-1);
            const std::wstring own = L"failure of thread " + std::to_wstring(t);
            for (int round = 0; round < rounds; ++round) {
                // Adding t staggers the cases: in round 0, thread 0 succeeds, thread 1 fails with
                // its own message and thread 2 throws an int. Each thread goes through all three
                // in turn, so a success follows an unknown error that it must have cleared.
                if ((round + t) % 3 == 0) {
                    if (succeed() != 1 || readLastError().present)
                        ++wrong;
                } else if ((round + t) % 3 == 1) {
                    failWith(CError(String::fromWChar(own.c_str()), String("Thread error")));
                    LastError error = readLastError();
                    if (!error.present || error.message != own || error.type != L"Thread error")
                        ++wrong;
                } else {
                    guarded<int>(1, []() -> int { throw 0; });
                    if (readLastError().message != L"unknown error")
                        ++wrong;
                }
            }
        });
    }
    start->set();
    for (std::thread& worker : workers)
        worker.join();
    // Read after all the joins, when no worker can add to the count.
    EXPECT_EQ(wrong.load(), 0);
}
