/*
 * Checks that a value stored in a CThreadLocalStorage belongs to one storage and one thread, and
 * that the storage keeps a reference to it while it lives. Values are read back by identity as
 * IBase pointers, and the reference count shows what the storage holds. A test with a second
 * thread joins it before the locals that it captured by reference go out of scope.
 */
#include "kivo/CThreadLocalStorage.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CObject.h"
#include "kivo/ISignalFactory.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kivo;

TEST(CThreadLocalStorageTest, TwoSlotsOnOneThreadKeepSeparateValues) {
    P<CThreadLocalStorage> a = CThreadLocalStorage::create();
    P<CThreadLocalStorage> b = CThreadLocalStorage::create();
    P<CObject> first = make<CObject>();
    P<CObject> second = make<CObject>();
    int marker = 0;
    a->set(first);
    b->set(second);
    a->setPointer(&marker);
    EXPECT_EQ(a->get(), static_cast<IBase*>(first.get()));
    EXPECT_EQ(b->get(), static_cast<IBase*>(second.get()));
    EXPECT_EQ(a->getPointer(), &marker);
    EXPECT_EQ(b->getPointer(), nullptr);
}

TEST(CThreadLocalStorageTest, OneSlotOnTwoThreadsKeepsSeparateValues) {
    P<CThreadLocalStorage> storage = CThreadLocalStorage::create();
    P<CObject> mine = make<CObject>();
    P<CObject> theirs = make<CObject>();
    storage->set(mine);
    // Starts out non-null and is never dereferenced, so the null check below passes only if the
    // other thread really read null.
    IBase* seenBefore = reinterpret_cast<IBase*>(1);
    IBase* seenAfter = nullptr;
    std::thread other([&] {
        seenBefore = storage->get();
        storage->set(theirs);
        seenAfter = storage->get();
    });
    other.join();
    EXPECT_EQ(seenBefore, nullptr);
    EXPECT_EQ(seenAfter, static_cast<IBase*>(theirs.get()));
    EXPECT_EQ(storage->get(), static_cast<IBase*>(mine.get()));
}

TEST(CThreadLocalStorageTest, DestroyingTheStorageReleasesItsValuesOnEveryThread) {
    P<CThreadLocalStorage> storage = CThreadLocalStorage::create();
    P<CObject> value = make<CObject>();
    P<ISignal> stored = createSignal();
    P<ISignal> checked = createSignal();
    std::thread other([&] {
        storage->set(value);
        stored->set();
        // Keeps the second thread alive until the counts are checked, so the drop to 1 comes from
        // destroying the storage and not from the thread's exit.
        checked->wait(-1);
    });
    stored->wait(-1);
    storage->set(value);
    // One reference is the local value and each of the two threads' slots holds another: 1 + 2 =
    // 3.
    EXPECT_EQ(value->getReferenceCount(), 3);
    storage = nullptr;
    EXPECT_EQ(value->getReferenceCount(), 1);
    checked->set();
    other.join();
}

TEST(CThreadLocalStorageTest, RegistrySlotIsAStorageOfItsOwn) {
    P<CThreadLocalStorage> shared = getGlobalInstance<CThreadLocalStorage>();
    ASSERT_TRUE(shared);
    P<CThreadLocalStorage> own = CThreadLocalStorage::create();
    P<CObject> value = make<CObject>();
    own->set(value);
    EXPECT_NE(shared->get(), static_cast<IBase*>(value.get()));
    own->set(nullptr);
}
