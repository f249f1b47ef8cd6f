// An ordered array of counted objects with read-only elements: the common
// result type of operations that list things. Its operations behave as their
// IArray twins.
#pragma once

#include "kivo/IArray.h"
#include "kivo/IBase.h"
#include "kivo/IConstEnum.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

// Constness covers the elements, not the array: they come out as const pointers, while add, set,
// sort and the rest still change the list.
class IConstArray : public virtual IBase {
public:
    // Above 0 when a orders after b, below 0 when before, 0 when equal.
    typedef int32_t(__cdecl* CompareFunction)(const PC<IBase>* a, const PC<IBase>* b, void* context);

    // An enumeration is itself an IBase, so passing one here compiles and means a single element;
    // addAll takes its contents.
    virtual void add(const IBase* obj) = 0;
    virtual void addAll(IConstEnum* elements) = 0;
    virtual void insert(int32_t index, const IBase* obj) = 0;
    virtual void insertAll(int32_t index, IConstEnum* elements) = 0;
    virtual void insertAll(int32_t index, const IConstArray* elements) = 0;
    virtual void insertAll(int32_t index, const IArray* elements) = 0;
    virtual void insertBefore(const IBase* existing, const IBase* obj) = 0;
    virtual void insertAllBefore(const IBase* existing, IConstEnum* elements) = 0;
    virtual void insertAllBefore(const IBase* existing, const IConstArray* elements) = 0;
    virtual void insertAllBefore(const IBase* existing, const IArray* elements) = 0;
    // A literal 0 converts to a null pointer, so remove(0) asks for a null object; removeAt takes
    // an index.
    virtual bool remove(const IBase* obj) = 0;
    virtual void removeAt(int32_t index) = 0;
    virtual void removeAll(IConstEnum* elements) = 0;
    virtual void clear() = 0;
    virtual void place(int32_t index, const IBase* obj) = 0;
    // Destination first: moveElement(0, 3) takes the element from 3 to 0.
    virtual void moveElement(int32_t to, int32_t from) = 0;
    virtual int32_t indexOf(const IBase* obj) const = 0;
    virtual int32_t indexOf(int32_t firstIndex, const IBase* obj) const = 0;
    virtual int32_t getCount() const = 0;
    virtual void setCount(int32_t n) = 0;
    virtual int32_t size() const = 0;
    virtual const IBase* get(int32_t index) const = 0;
    virtual void set(int32_t index, const IBase* obj) = 0;
    virtual P<IConstEnum> createConstEnum() const = 0;
    virtual bool contains(const IBase* obj) const = 0;
    virtual bool isEmpty() const = 0;
    virtual void removeAllElements() = 0;
    virtual void trimToSize() = 0;
    virtual const IBase* at(int32_t index) const = 0;
    // The comparer gets pointers to the PC holders, not to the objects.
    virtual void sort(CompareFunction compare, void* context) = 0;
    // A function pointer converts to bool, so sort(compare) with the context left out compiles and
    // lands here as true.
    virtual void sort(bool ascending) = 0;
};

// The array's forward enumeration.
inline P<IConstEnum> enumerateArray(const P<IConstArray>& array) {
    // array must not be null, as the call goes straight through it.
    return array->createConstEnum();
}

} // namespace kivo
