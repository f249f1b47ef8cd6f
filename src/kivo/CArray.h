// The array of mutable counted objects. Its element store is shared with the
// enumerators it creates. No lock: an owner that shares one between threads
// guards it with its own mutex.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/P.h"
#include "kivo/TArrayOperations.h"
#include "kivo/TCleaningSimpleArray.h"

namespace kivo {

// Keeps counted objects in one store that the array and its enumerators work on together. The
// methods hold no element state of their own: they reach the store through operations() or ask it
// for its count. Enumerators are separate nested classes that get the store, not the array.
// Changing the array during an enumeration therefore changes what the enumerator is reading.
class CArray : public CObject, public virtual IArray {
public:
    // Only declared here, because the headers that define the two enumerators need this class
    // complete first. Code that creates one must include its header.
    class CEnum;
    class CConstEnum;
    using Store = TCleaningSimpleArray<P<IBase>>;

    CArray();
    static P<CArray> create();

    void add(IBase* obj) override;
    void addAll(IEnum* elements) override;
    void addAll(const IArray* elements) override;
    void insert(int32_t index, IBase* obj) override;
    void insertAll(int32_t index, IEnum* elements) override;
    void insertAll(int32_t index, const IArray* elements) override;
    void insertBefore(const IBase* existing, IBase* obj) override;
    void insertAllBefore(const IBase* existing, IEnum* elements) override;
    void insertAllBefore(const IBase* existing, const IArray* elements) override;
    bool remove(const IBase* obj) override;
    void removeAt(int32_t index) override;
    void removeAll(IEnum* elements) override;
    void removeAll(const IArray* elements) override;
    void clear() override;
    void place(int32_t index, IBase* obj) override;
    void moveElement(int32_t to, int32_t from) override;
    int32_t indexOf(const IBase* obj) const override;
    int32_t indexOf(int32_t firstIndex, const IBase* obj) const override;
    void setCount(int32_t n) override;
    int32_t getCount() const override;
    // Gives a plain pointer without a reference for the caller; whoever keeps the object beyond
    // its removal from the array must hold it in a P.
    IBase* get(int32_t index) const override;
    void set(int32_t index, IBase* obj) override;
    int32_t size() const override;
    P<IEnum> createEnum() const override;
    P<IConstEnum> createConstEnum() const override;
    P<IEnum> createReverseEnum() const override;
    P<IConstEnum> createReverseConstEnum() const override;
    bool contains(const IBase* obj) const override;
    bool isEmpty() const override;
    void removeAllElements() override;
    void trimToSize() override;
    IBase* at(int32_t index) const override;
    void sort(CompareFunction compare, void* context) override;
    void sort(bool ascending) override;

private:
    // Const so that the reading methods can use it too, though the object it returns can also
    // change the store.
    TArrayOperations<P<IBase>> operations() const;

    // Set once in the constructor and not replaced afterwards, which keeps the array and its
    // enumerators on the same store.
    P<Store> m_elements;
};

// A new empty array.
P<IArray> createArray();

} // namespace kivo
