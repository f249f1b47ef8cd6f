/*
 * Checks reference counting and casting for objects built on CObject. make() returns a pointer
 * holding the first reference, P and PC add and drop references, PFrail does so only when told to
 * own, and the last release destroys the object. Small local classes serve as test objects, and
 * some report from their destructors through pointers to a test's local variables. Those variables
 * must therefore outlive the objects.
 */
#include "kivo/CCastError.h"
#include "kivo/CObject.h"
#include "kivo/Cast.h"
#include "kivo/P.h"
#include "kivo/PFrail.h"
#include "kivo/String.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

class IShape : public virtual IBase {
public:
    virtual int corners() const = 0;
};

class IColoured : public virtual IBase {
public:
    virtual int colour() const = 0;
};

// No class here implements this, so casts to it must fail.
class IUnrelated : public virtual IBase {};

namespace shapes {
class CSquare : public CObject, public virtual IShape, public virtual IColoured {
public:
    explicit CSquare(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CSquare() override {
        if (m_destroyed)
            ++*m_destroyed;
    }
    int corners() const override { return 4; }
    int colour() const override { return 7; }

private:
    int* m_destroyed;
};
} // namespace shapes

using shapes::CSquare;

// Takes and drops references to itself while it is destroyed.
class CSelfReferencing : public CObject {
public:
    explicit CSelfReferencing(int* destroyed) : m_destroyed(destroyed) {}
    ~CSelfReferencing() override {
        // The count rises and falls twice during destruction. Neither fall may be taken for a last
        // release, or the object would be deleted a second time.
        P<CSelfReferencing> self(this);
        self = nullptr;
        addRef();
        release();
        ++*m_destroyed;
    }

private:
    int* m_destroyed;
};

TEST(CObjectTest, FreshObjectReturnedByFactoryHasCountOne) {
    int destroyed = 0;
    {
        P<CSquare> square = make<CSquare>(&destroyed);
        EXPECT_EQ(1, square->getReferenceCount());
    }
    EXPECT_EQ(1, destroyed);
}

TEST(CObjectTest, LastReleaseDestroysOnceEvenWhenDestructorReferencesItself) {
    int destroyed = 0;
    // The returned pointer is a temporary, so the object is destroyed at the end of this
    // statement.
    make<CSelfReferencing>(&destroyed);
    EXPECT_EQ(1, destroyed);
}

TEST(CObjectTest, CountsFollowPointerOperations) {
    P<CSquare> square = make<CSquare>();
    CSquare* raw = square.get();
    {
        P<CSquare> copy(square);
        EXPECT_EQ(2, raw->getReferenceCount());
        P<IShape> converted(square);
        EXPECT_EQ(3, raw->getReferenceCount());
        P<IShape> moved(std::move(converted));
        // A move hands the reference over: the count stays at 3 and the source becomes null.
        EXPECT_EQ(3, raw->getReferenceCount());
        EXPECT_EQ(nullptr, converted.get());
        PC<CSquare> constant(raw);
        EXPECT_EQ(4, raw->getReferenceCount());
    }
    // The pointers copy, moved and constant are gone, so 4 - 3 = 1 remains.
    EXPECT_EQ(1, raw->getReferenceCount());

    // If assignment dropped the old reference before taking the new one, the count would touch 0
    // and the object would be destroyed while still in use.
    square = raw;  // the pointer already held
    EXPECT_EQ(1, raw->getReferenceCount());
    square = square;
    EXPECT_EQ(1, raw->getReferenceCount());
}

TEST(CObjectTest, FrailEntriesHoldNoReference) {
    P<CSquare> square = make<CSquare>();
    {
        PFrail<CSquare> frail(square.get(), false);
        PFrail<CSquare> owned(square.get(), true);
        EXPECT_EQ(2, square->getReferenceCount());
        PFrail<CSquare> frailCopy(frail);
        PFrail<CSquare> ownedCopy(owned);
        EXPECT_EQ(3, square->getReferenceCount());
        // Assignment takes over the unowned state and drops the reference that ownedCopy held, so
        // 3 - 1 = 2.
        ownedCopy = frail;
        EXPECT_EQ(2, square->getReferenceCount());
        EXPECT_FALSE(ownedCopy.isOwned());
    }
    EXPECT_EQ(1, square->getReferenceCount());
}

// Asks for a reference to itself from its destructor, as a pointer found
// elsewhere would be asked while the object goes.
class CAskingWhileGoing : public CObject {
public:
    explicit CAskingWhileGoing(bool* granted) : m_granted(granted) {}
    ~CAskingWhileGoing() override { *m_granted = tryAddRef(); }

private:
    bool* m_granted;
};

TEST(CObjectTest, TryAddRefHoldsALiveObjectAndRefusesOneOnItsWayOut) {
    // Starts as true so that the test also fails if the destructor never runs.
    bool grantedWhileGoing = true;
    P<CAskingWhileGoing> object = make<CAskingWhileGoing>(&grantedWhileGoing);
    ASSERT_TRUE(object->tryAddRef());
    EXPECT_EQ(2, object->getReferenceCount());
    // The granted reference belongs to no smart pointer, so it must be released by hand.
    object->release();
    EXPECT_EQ(1, object->getReferenceCount());
    object = nullptr;
    EXPECT_FALSE(grantedWhileGoing);
}

TEST(CObjectTest, CastReachesEveryInterfaceOfTheObject) {
    P<CSquare> square = make<CSquare>();
    IShape* shape = square.get();
    // Neither interface derives from the other, so the cast has to find its way through the
    // complete object.
    IColoured* coloured = cast<IColoured>(shape);
    ASSERT_NE(nullptr, coloured);
    EXPECT_EQ(7, coloured->colour());
    EXPECT_EQ(square.get(), cast<CSquare>(coloured));
    EXPECT_EQ(1, square->getReferenceCount());  // casts add no reference
    EXPECT_EQ(nullptr, cast<IUnrelated>(shape));
    EXPECT_EQ(nullptr, cast<IShape>(static_cast<IBase*>(nullptr)));
}

TEST(CObjectTest, CheckedCastRaisesCastErrorOnlyForNonNullObjects) {
    P<CSquare> square = make<CSquare>();
    EXPECT_EQ(nullptr, checkedCast<IUnrelated>(static_cast<IBase*>(nullptr)));
    EXPECT_EQ(square.get(), checkedCast<CSquare>(static_cast<IShape*>(square.get())));
    try {
        checkedCast<IUnrelated>(static_cast<IShape*>(square.get()));
        FAIL() << "no CCastError";
    } catch (const CCastError& error) {
        EXPECT_TRUE(error.getType()->equals("Cast error"));
        // The text names the object's complete class, CSquare, although the call was given an
        // IShape pointer.
        EXPECT_TRUE(error.getMessage()->equals(
            "Error casting a 'kivo::(anonymous namespace)::shapes::CSquare' object to "
            "'kivo::(anonymous namespace)::IUnrelated'."))
            << static_cast<const char*>(String::toCodePage(error.getMessage())->getData());
    }
}

TEST(CObjectTest, DefaultTextNamesTheCompleteClass) {
    P<CSquare> square = make<CSquare>();
    // Calling through an interface shows that the text comes from the runtime type and not from
    // the pointer's type.
    const IShape* shape = square.get();
    EXPECT_TRUE(shape->toString()->equals("kivo::(anonymous namespace)::shapes::CSquare object"));
}

} // namespace
} // namespace kivo
