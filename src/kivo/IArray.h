// An ordered array of counted objects with mutable elements: the usual way to
// keep and return lists. Elements are compared by identity, except by sort.
// Every operation that stores an element adds a reference; every one that
// removes or overwrites an element releases it; get and at add none.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IConstEnum.h"
#include "kivo/IEnum.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IArray : public virtual IBase {
public:
    // Above 0 when a orders after b, below 0 when before, 0 when equal.
    typedef int32_t(__cdecl* CompareFunction)(const P<IBase>* a, const P<IBase>* b, void* context);

    virtual void add(IBase* obj) = 0;
    // Appends the enumeration's remaining elements.
    virtual void addAll(IEnum* elements) = 0;
    virtual void addAll(const IArray* elements) = 0;
    // Inserts before index; -1 appends.
    virtual void insert(int32_t index, IBase* obj) = 0;
    virtual void insertAll(int32_t index, IEnum* elements) = 0;
    virtual void insertAll(int32_t index, const IArray* elements) = 0;
    // Inserts before the first occurrence of existing, at the end when absent.
    virtual void insertBefore(const IBase* existing, IBase* obj) = 0;
    virtual void insertAllBefore(const IBase* existing, IEnum* elements) = 0;
    virtual void insertAllBefore(const IBase* existing, const IArray* elements) = 0;
    // Removes the first occurrence; false when absent.
    virtual bool remove(const IBase* obj) = 0;
    virtual void removeAt(int32_t index) = 0;
    // Removes one occurrence of each remaining element, in enumeration order.
    virtual void removeAll(IEnum* elements) = 0;
    // Removes one occurrence of each element, from the other's last index down.
    virtual void removeAll(const IArray* elements) = 0;
    // Removes every element; the capacity stays.
    virtual void clear() = 0;
    // Moves obj before the element at index when the array holds it, else
    // inserts it there; -1 means the end.
    virtual void place(int32_t index, IBase* obj) = 0;
    // Moves the element at from to the place before the element at to
    // (to = count: to the end).
    virtual void moveElement(int32_t to, int32_t from) = 0;
    virtual int32_t indexOf(const IBase* obj) const = 0;
    // The first occurrence at or after firstIndex, -1 when absent.
    virtual int32_t indexOf(int32_t firstIndex, const IBase* obj) const = 0;
    // Grows with null elements or drops the elements from n on.
    virtual void setCount(int32_t n) = 0;
    virtual int32_t getCount() const = 0;
    // Borrowed: no reference is added.
    virtual IBase* get(int32_t index) const = 0;
    virtual void set(int32_t index, IBase* obj) = 0;
    virtual int32_t size() const = 0;
    // The enumerators read the live array: they see later changes.
    virtual P<IEnum> createEnum() const = 0;
    virtual P<IConstEnum> createConstEnum() const = 0;
    virtual P<IEnum> createReverseEnum() const = 0;
    virtual P<IConstEnum> createReverseConstEnum() const = 0;
    virtual bool contains(const IBase* obj) const = 0;
    virtual bool isEmpty() const = 0;
    virtual void removeAllElements() = 0;
    // Gives back the slots beyond the count.
    virtual void trimToSize() = 0;
    virtual IBase* at(int32_t index) const = 0;
    virtual void sort(CompareFunction compare, void* context) = 0;
    // Through IComparable; null elements come first when ascending, last
    // when descending.
    virtual void sort(bool ascending) = 0;
};

// The array's forward enumeration.
inline P<IEnum> enumerateArray(const P<IArray>& array) {
    return array->createEnum();
}

} // namespace kivo
