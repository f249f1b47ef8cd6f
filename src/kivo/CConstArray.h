// The array of read-only counted objects: the common result type of
// operations that list things. Its element store is shared with the
// enumerators it creates. No lock: an owner that shares one between threads
// guards it with its own mutex.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IConstArray.h"
#include "kivo/P.h"
#include "kivo/TArrayOperations.h"
#include "kivo/TCleaningSimpleArray.h"

namespace kivo {

class CConstArray : public CObject, public virtual IConstArray {
public:
    class CConstEnum;
    using Store = TCleaningSimpleArray<PC<IBase>>;

    CConstArray();
    static P<CConstArray> create();

    void add(const IBase* obj) override;
    void addAll(IConstEnum* elements) override;
    void insert(int32_t index, const IBase* obj) override;
    void insertAll(int32_t index, IConstEnum* elements) override;
    void insertAll(int32_t index, const IConstArray* elements) override;
    void insertAll(int32_t index, const IArray* elements) override;
    void insertBefore(const IBase* existing, const IBase* obj) override;
    void insertAllBefore(const IBase* existing, IConstEnum* elements) override;
    void insertAllBefore(const IBase* existing, const IConstArray* elements) override;
    void insertAllBefore(const IBase* existing, const IArray* elements) override;
    bool remove(const IBase* obj) override;
    void removeAt(int32_t index) override;
    void removeAll(IConstEnum* elements) override;
    void clear() override;
    void place(int32_t index, const IBase* obj) override;
    void moveElement(int32_t to, int32_t from) override;
    int32_t indexOf(const IBase* obj) const override;
    int32_t indexOf(int32_t firstIndex, const IBase* obj) const override;
    int32_t getCount() const override;
    void setCount(int32_t n) override;
    int32_t size() const override;
    const IBase* get(int32_t index) const override;
    void set(int32_t index, const IBase* obj) override;
    P<IConstEnum> createConstEnum() const override;
    bool contains(const IBase* obj) const override;
    bool isEmpty() const override;
    void removeAllElements() override;
    void trimToSize() override;
    const IBase* at(int32_t index) const override;
    void sort(CompareFunction compare, void* context) override;
    void sort(bool ascending) override;

private:
    TArrayOperations<PC<IBase>> operations() const;

    P<Store> m_elements;
};

// A new empty array of read-only elements.
P<IConstArray> createConstArray();

} // namespace kivo
