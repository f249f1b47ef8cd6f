// The one implementation of the operations that CArray and CConstArray have
// in common, over an element store of counted pointers (P<IBase> or
// PC<IBase>). The arrays differ only in the element type they hand in.
#pragma once

#include "kivo/CInvalidArgError.h"
#include "kivo/Cast.h"
#include "kivo/IComparable.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/TCleaningSimpleArray.h"

#include <cstdint>
#include <utility>

namespace kivo {

template <class Entry>
class TArrayOperations {
public:
    using Store = TCleaningSimpleArray<Entry>;
    // IBase* for mutable entries, const IBase* for read-only ones.
    using Element = decltype(std::declval<const Entry&>().get());

    // owner and className name the array in the errors raised for bad indexes.
    TArrayOperations(Store& store, const IBase* owner, const char* className)
        : m_store(store), m_owner(owner), m_className(className) {}

    int32_t count() const { return m_store.getCount(); }

    void add(Element obj) { m_store.add(Entry(obj)); }

    void insert(int32_t index, Element obj) {
        if (index == -1)
            index = count();
        checkRange(index, 0, count(), "insert");
        m_store.insertSpace(index, 1);
        m_store[index] = obj;
    }

    void insertBefore(const IBase* existing, Element obj) {
        int32_t index = indexOf(0, existing);
        insert(index == -1 ? count() : index, obj);
    }

    bool remove(const IBase* obj) {
        int32_t index = indexOf(0, obj);
        if (index == -1)
            return false;
        m_store.removeAt(index);
        return true;
    }

    void removeAt(int32_t index) {
        checkRange(index, 0, count() - 1, "removeAt");
        m_store.removeAt(index);
    }

    void clear() { m_store.clear(); }

    void place(int32_t index, Element obj) {
        int32_t present = indexOf(0, obj);
        if (present == -1)
            insert(index, obj);
        else
            moveElement(index == -1 ? count() : index, present);
    }

    void moveElement(int32_t to, int32_t from) {
        checkRange(from, 0, count() - 1, "moveElement");
        checkRange(to, 0, count(), "moveElement");
        m_store.moveElement(to, from);
        // The slot vacated at the end keeps no copy of the last element.
        m_store.releaseTail(1);
    }

    // A first index below 0 searches from the start.
    int32_t indexOf(int32_t firstIndex, const IBase* obj) const {
        for (int32_t i = firstIndex < 0 ? 0 : firstIndex; i < count(); ++i) {
            if (m_store[i].get() == obj)
                return i;
        }
        return -1;
    }

    void setCount(int32_t n) {
        checkRange(n, 0, INT32_MAX, "setCount");
        m_store.setCount(n);
    }

    Element get(int32_t index, const char* method) const {
        checkRange(index, 0, count() - 1, method);
        return m_store[index].get();
    }

    void set(int32_t index, Element obj) {
        checkRange(index, 0, count() - 1, "set");
        m_store[index] = obj;
    }

    void trimToSize() {
        if (count() < m_store.getCapacity())
            m_store.setCapacity(count());
    }

    // Inserts the remaining elements of an enumeration before index (-1: at
    // the end); take(elements) yields the next element as an Entry. With a
    // count given in advance exactly that many elements are taken.
    template <class Enum, class Take>
    void insertAll(int32_t index, Enum* elements, Take take) {
        if (!elements)
            return;
        int32_t n = elements->getCount();
        if (index == -1)
            index = count();
        checkRange(index, 0, count(), "insertAll");
        if (n < 0) {
            while (elements->hasMore()) {
                Entry element = take(elements);
                m_store.insertSpace(index, 1);
                m_store[index] = std::move(element);
                ++index;
            }
            return;
        }
        openSpace(index, n);
        for (int32_t i = 0; i < n; ++i)
            m_store[index + i] = take(elements);
    }

    // Inserts all elements of another array before index (-1: at the end).
    // sameArray tells that the source is this very array, whose elements
    // from index on have moved up by the time they are copied.
    template <class Array>
    void insertAllFrom(int32_t index, const Array* elements, bool sameArray) {
        if (!elements)
            return;
        int32_t n = elements->getCount();
        if (index == -1)
            index = count();
        checkRange(index, 0, count(), "insertAll");
        openSpace(index, n);
        for (int32_t i = 0; i < n; ++i) {
            if (sameArray)
                m_store[index + i] = Entry(m_store[i < index ? i : i + n]);
            else
                m_store[index + i] = elements->get(i);
        }
    }

    // In-place heap sort with the caller's comparison of two entries.
    template <class Compare>
    void sort(Compare compare) {
        int32_t n = count();
        if (n < 2)
            return;
        for (int32_t k = n / 2; k >= 2; --k)
            siftDown(k, n, compare);
        for (int32_t e = n; e >= 2; --e) {
            siftDown(1, e, compare);
            swapNodes(1, e);
        }
    }

    void sortComparable(bool ascending) {
        if (ascending)
            sort(compareAscending);
        else
            sort(compareDescending);
    }

private:
    // Grows by n entries and moves the elements from index on up by n.
    void openSpace(int32_t index, int32_t n) {
        int32_t old = count();
        m_store.setCount(old + n);
        m_store.move(index + n, index, old - index);
    }

    // Nulls first; a non-null first operand that is not comparable raises
    // CCastError.
    static int32_t compareAscending(const Entry& a, const Entry& b) {
        if (!a.get())
            return b.get() ? -1 : 0;
        if (!b.get())
            return 1;
        PC<IComparable> comparable(checkedCast<IComparable>(a.get()));
        return comparable->compare(b.get());
    }

    // Nulls last, the rest in descending order.
    static int32_t compareDescending(const Entry& a, const Entry& b) {
        if (!a.get())
            return b.get() ? 1 : 0;
        if (!b.get())
            return -1;
        PC<IComparable> comparable(checkedCast<IComparable>(a.get()));
        int32_t result = comparable->compare(b.get());
        return result > 0 ? -1 : (result < 0 ? 1 : 0);
    }

    // Nodes are numbered from 1: node k is entry k - 1.
    Entry& node(int32_t k) { return m_store[k - 1]; }

    void swapNodes(int32_t a, int32_t b) {
        Entry temporary = node(a);
        node(a) = node(b);
        node(b) = temporary;
    }

    // On equal children the left one is taken; a node equal to its larger
    // child stays.
    template <class Compare>
    void siftDown(int32_t k, int32_t m, Compare& compare) {
        for (;;) {
            int32_t c = 2 * k;
            if (c > m)
                return;
            if (c < m && compare(node(c + 1), node(c)) > 0)
                ++c;
            if (compare(node(k), node(c)) >= 0)
                return;
            swapNodes(k, c);
            k = c;
        }
    }

    void checkRange(int32_t value, int32_t low, int32_t high, const char* operation) const {
        if (value < low || value > high)
            throw CInvalidArgError(String("index or count out of range"),
                                   String(m_className) + "::" + operation,
                                   m_owner, nullptr);
    }

    Store& m_store;
    const IBase* m_owner;
    const char* m_className;
};

} // namespace kivo
