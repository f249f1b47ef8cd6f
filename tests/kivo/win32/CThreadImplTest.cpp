/*
 * Runs real threads through createThread and checks what join, setPriority and the release of
 * references do to them. A test binds a CProcedure method into a TMemberCallback, whose last
 * argument chooses whether the callback's keeper owns a reference to the object. The gate signal
 * holds a thread still while the test acts on it, and results the thread writes are read after a
 * join that succeeded. Reference counts and the destroyed signal then show who still holds the
 * procedure object.
 */
#include "kivo/win32/CThreadImpl.h"

#include "kivo/CError.h"
#include "kivo/CObject.h"
#include "kivo/CThreadLocalStorage.h"
#include "kivo/Cast.h"
#include "kivo/ISignalFactory.h"
#include "kivo/IThreadManager.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace kivo;

namespace {

// A procedure object: run waits for the gate, notes what it saw, and the
// destructor announces the object's end.
class CProcedure : public CObject {
public:
    CProcedure() : gate(createSignal()), destroyed(createSignal()) {}
    ~CProcedure() override { destroyed->set(); }

    void runAtOnce() { ran = true; }
    void runAfterGate() {
        gate->wait(-1);
        // Read only after the gate opens, so it reports the priority set while the thread was
        // waiting.
        priority = GetThreadPriority(GetCurrentThread());
        ran = true;
    }
    void storeValue() {
        storage->set(value);
        ran = true;
    }

    P<ISignal> gate;
    // A test that copies this reference can still wait on the signal after the object itself is
    // gone.
    P<ISignal> destroyed;
    volatile bool ran = false;
    // Outside the range of Windows thread priorities (-15 to 15), so a procedure that never ran
    // cannot match an expected value.
    volatile int priority = -1000;
    P<CThreadLocalStorage> storage;
    P<CObject> value;
};

} // namespace

TEST(CThreadImplTest, CreateThreadMakesAWindowsThread) {
    P<CProcedure> procedure = make<CProcedure>();
    P<IThread> thread = createThread(TMemberCallback(procedure.get(), &CProcedure::runAtOnce, true));
    EXPECT_NE(cast<win32::CThreadImpl>(thread.get()), nullptr);
    thread->join(0);
}

TEST(CThreadImplTest, JoinReturnsOnceAQuickProcedureHasReturned) {
    // A time-out of 0 has to wait for the end just as -1 does: if it merely polled, ran could
    // still be false here.
    for (int32_t timeout : {0, 1000, -1}) {
        SCOPED_TRACE(timeout);
        P<CProcedure> procedure = make<CProcedure>();
        P<IThread> thread = createThread(TMemberCallback(procedure.get(), &CProcedure::runAtOnce, true));
        EXPECT_NO_THROW(thread->join(timeout));
        EXPECT_TRUE(procedure->ran);
    }
}

TEST(CThreadImplTest, JoinWhoseTimeOutElapsesRaisesAndALaterJoinSucceeds) {
    P<CProcedure> procedure = make<CProcedure>();
    P<IThread> thread = createThread(TMemberCallback(procedure.get(), &CProcedure::runAfterGate, true));
    try {
        thread->join(10);
        FAIL() << "join returned while the procedure was still waiting";
    } catch (const CError& error) {
        EXPECT_STREQ(error.what(), "timeout for thread join reached");
        EXPECT_TRUE(error.getType()->equals(L"Error"));
    }
    // Holds however slow the machine is, because the gate has not been set yet.
    EXPECT_FALSE(procedure->ran);
    procedure->gate->set();
    thread->join(0);
    EXPECT_TRUE(procedure->ran);
}

TEST(CThreadImplTest, SetPriorityMapsLevelsToWindowsPriorities) {
    const struct {
        uint32_t level;
        int windowsPriority;
    } cases[] = {
        {0, THREAD_PRIORITY_IDLE},         {1, THREAD_PRIORITY_LOWEST},
        {2, THREAD_PRIORITY_BELOW_NORMAL}, {3, THREAD_PRIORITY_NORMAL},
        {4, THREAD_PRIORITY_ABOVE_NORMAL}, {5, THREAD_PRIORITY_HIGHEST},
        {6, THREAD_PRIORITY_TIME_CRITICAL}, {7, THREAD_PRIORITY_NORMAL},
        {100, THREAD_PRIORITY_NORMAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        P<CProcedure> procedure = make<CProcedure>();
        P<IThread> thread = createThread(TMemberCallback(procedure.get(), &CProcedure::runAfterGate, true));
        // Start from a priority that every case changes.
        thread->setPriority(c.windowsPriority == THREAD_PRIORITY_NORMAL ? 5 : 3);
        // Level 7, for example, starts from level 5, so a call that ignored unknown levels would
        // leave THREAD_PRIORITY_HIGHEST and fail the expected THREAD_PRIORITY_NORMAL.
        thread->setPriority(c.level);
        procedure->gate->set();
        thread->join(0);
        EXPECT_EQ(procedure->priority, c.windowsPriority);
    }
}

TEST(CThreadImplTest, ReleasingTheThreadAtOnceLetsTheProcedureRunToItsEnd) {
    P<ISignal> destroyed;
    P<ISignal> gate;
    {
        P<CProcedure> procedure = make<CProcedure>();
        destroyed = procedure->destroyed;
        gate = procedure->gate;
        // The returned thread object is a temporary and dies at the end of this statement, while
        // the thread still waits at the gate.
        createThread(TMemberCallback(procedure.get(), &CProcedure::runAfterGate, true));
    }
    // Neither the creator's thread object nor its procedure reference is left:
    // the owned keeper keeps the procedure object alive until the thread ends.
    EXPECT_FALSE(destroyed->poll());
    gate->set();
    // The limit turns an object that is never released into a failed test instead of a hang.
    EXPECT_TRUE(destroyed->wait(10000));
}

TEST(CThreadImplTest, OwnedKeeperHoldsTheObjectUntilTheThreadObjectIsGone) {
    P<CProcedure> procedure = make<CProcedure>();
    int32_t before = procedure->getReferenceCount();
    P<IThread> thread = createThread(TMemberCallback(procedure.get(), &CProcedure::runAtOnce, true));
    thread->join(0);
    // The extra reference belongs to the callback kept by thread, which is still in scope.
    EXPECT_EQ(procedure->getReferenceCount(), before + 1);
}

TEST(CThreadImplTest, FrailKeeperLeavesTheObjectToItsCreator) {
    P<CProcedure> procedure = make<CProcedure>();
    int32_t before = procedure->getReferenceCount();
    // With false nothing but the local variable keeps the procedure alive, so it has to outlive
    // the join.
    P<IThread> thread = createThread(TMemberCallback(procedure.get(), &CProcedure::runAtOnce, false));
    thread->join(0);
    EXPECT_TRUE(procedure->ran);
    EXPECT_EQ(procedure->getReferenceCount(), before);
}

TEST(CThreadImplTest, ThreadHasReleasedItsThreadLocalValuesWhenJoinReturns) {
    P<CProcedure> procedure = make<CProcedure>();
    procedure->storage = CThreadLocalStorage::create();
    procedure->value = make<CObject>();
    P<IThread> thread = createThread(TMemberCallback(procedure.get(), &CProcedure::storeValue, true));
    thread->join(0);
    EXPECT_TRUE(procedure->ran);
    // Only the procedure's own reference is left.
    EXPECT_EQ(procedure->value->getReferenceCount(), 1);
}
