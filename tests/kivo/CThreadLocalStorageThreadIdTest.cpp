/*
 * Checks the store that CThreadLocalStorageThreadId keeps per thread: null where nothing was set,
 * separate values on two threads, one reference per stored object, and an exception from the raw
 * pointer calls.
 */
#include "kivo/CThreadLocalStorageThreadId.h"

#include "kivo/CException.h"
#include "kivo/CObject.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kivo;

TEST(CThreadLocalStorageThreadIdTest, ThreadWithoutAValueReadsNull) {
    P<CThreadLocalStorageThreadId> store = make<CThreadLocalStorageThreadId>();
    EXPECT_EQ(store->get(), nullptr);
    store->set(nullptr);
    EXPECT_EQ(store->get(), nullptr);
}

TEST(CThreadLocalStorageThreadIdTest, ValuesAreKeptPerThread) {
    P<CThreadLocalStorageThreadId> store = make<CThreadLocalStorageThreadId>();
    P<CObject> mine = make<CObject>();
    P<CObject> theirs = make<CObject>();
    store->set(mine);
    IBase* seenBefore = reinterpret_cast<IBase*>(1);
    IBase* seenAfter = nullptr;
    std::thread other([&] {
        seenBefore = store->get();
        store->set(theirs);
        seenAfter = store->get();
    });
    other.join();
    EXPECT_EQ(seenBefore, nullptr);
    EXPECT_EQ(seenAfter, static_cast<IBase*>(theirs.get()));
    EXPECT_EQ(store->get(), static_cast<IBase*>(mine.get()));
}

TEST(CThreadLocalStorageThreadIdTest, StoringTakesAReferenceAndReplacingReleasesIt) {
    P<CThreadLocalStorageThreadId> store = make<CThreadLocalStorageThreadId>();
    P<CObject> first = make<CObject>();
    P<CObject> second = make<CObject>();
    store->set(first);
    // Setting the same object again must leave the count at 2, one for the local and one for the
    // store. A store that added a reference without releasing the old one would give 3.
    store->set(first);
    EXPECT_EQ(first->getReferenceCount(), 2);
    store->set(second);
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(store->get(), static_cast<IBase*>(second.get()));
    // This drops the only reference to the store, whose destruction must give back the reference
    // it holds on the current value.
    store = nullptr;
    EXPECT_EQ(second->getReferenceCount(), 1);
}

TEST(CThreadLocalStorageThreadIdTest, RawPointerOperationsAreNotImplemented) {
    P<CThreadLocalStorageThreadId> store = make<CThreadLocalStorageThreadId>();
    int marker = 0;
    // Operation 0 tries setPointer() and 1 tries getPointer(); the trace shows which of them
    // failed.
    for (int operation = 0; operation < 2; ++operation) {
        SCOPED_TRACE(operation);
        try {
            if (operation == 0)
                store->setPointer(&marker);
            else
                store->getPointer();
            // Reached only when the call returned normally. FAIL() also leaves the test, so a
            // failure in operation 0 means operation 1 is not tried.
            FAIL() << "no exception";
        } catch (const CException& error) {
            EXPECT_TRUE(error.getType()->equals(L"Object error"));
            EXPECT_STREQ(error.what(), "Method not implemented (): unspecified method.");
        }
    }
}
