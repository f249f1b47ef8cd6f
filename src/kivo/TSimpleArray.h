// A growable array of values or counted pointers, used inside classes.
// It grows linearly and never clears a slot when its count goes down: a slot
// beyond the count may still hold a reference until it is overwritten.
#pragma once

#include "kivo/CObject.h"

#include <cstdint>
#include <utility>

namespace kivo {

template <class T>
class TSimpleArray : public CObject {
public:
    TSimpleArray() : m_data(nullptr), m_capacity(0), m_count(0), m_growStep(10) {}
    TSimpleArray(const TSimpleArray&) = delete;
    TSimpleArray& operator=(const TSimpleArray&) = delete;
    ~TSimpleArray() override {
        m_count = 0;
        setCapacity(0);
    }

    // Reallocates to exactly n slots, keeping the first min(n, count) elements.
    void setCapacity(int32_t n) {
        if (n == m_capacity)
            return;
        int32_t keep = n < m_count ? n : m_count;
        T* fresh = n > 0 ? new T[n]() : nullptr;
        for (int32_t i = 0; i < keep; ++i)
            fresh[i] = m_data[i];
        // Destroys every old slot, stale ones beyond the count included.
        delete[] m_data;
        m_data = fresh;
        m_capacity = n;
        m_count = keep;
    }

    void add(const T& element) {
        grow(m_count + 1);
        m_data[m_count] = element;
        ++m_count;
    }
    // As above, taking over a temporary instead of copying it (for counted
    // pointers: no reference taken and dropped again).
    void add(T&& element) {
        grow(m_count + 1);
        m_data[m_count] = std::move(element);
        ++m_count;
    }

    // Opens n slots at index; they keep their old contents until assigned.
    void insertSpace(int32_t index, int32_t n) {
        grow(m_count + n);
        for (int32_t i = m_count - 1; i >= index; --i)
            m_data[i + n] = m_data[i];
        m_count += n;
    }

    // Inserts copies of the n entries before index, moving the later ones up;
    // -1 appends. Entries taken from this array itself are copied out first,
    // since making room may move or overwrite them.
    void insert(int32_t index, const T* entries, int32_t n) {
        if (n <= 0)
            return;
        if (index < 0 || index > m_count)
            index = m_count;
        if (m_data && entries >= m_data && entries < m_data + m_capacity) {
            TSimpleArray copy;
            copy.insert(0, entries, n);
            insert(index, copy.m_data, n);
            return;
        }
        insertSpace(index, n);
        for (int32_t i = 0; i < n; ++i)
            m_data[index + i] = entries[i];
    }

    // Drops the last element (an empty array stays empty); its slot keeps a
    // stale copy, as every lowering of the count does here.
    void removeLast() {
        if (m_count > 0)
            --m_count;
    }

    // Copies n elements from `from` to `to`; overlapping ranges are fine.
    // The count does not change.
    void move(int32_t to, int32_t from, int32_t n) {
        if (n <= 0)
            return;
        grow(to + n);
        if (to < from) {
            for (int32_t i = 0; i < n; ++i)
                m_data[to + i] = m_data[from + i];
        } else {
            for (int32_t i = n - 1; i >= 0; --i)
                m_data[to + i] = m_data[from + i];
        }
    }

    // Puts the element at `from` before the element at `to`. The slot just
    // beyond the count keeps a stale copy until it is overwritten.
    void moveElement(int32_t to, int32_t from) {
        insertSpace(to, 1);
        if (to <= from)
            ++from;
        m_data[to] = m_data[from];
        move(from, from + 1, m_count - from - 1);
        --m_count;
    }

    T& operator[](int32_t index) { return m_data[index]; }
    const T& operator[](int32_t index) const { return m_data[index]; }

    T* getData() { return m_data; }
    const T* getData() const { return m_data; }
    int32_t getCount() const { return m_count; }
    int32_t getCapacity() const { return m_capacity; }
    int32_t getGrowStep() const { return m_growStep; }

protected:
    template <class U>
    friend class TCleaningSimpleArray;

    // Makes room for n slots: at least growStep more than now.
    void grow(int32_t n) {
        if (m_capacity >= n)
            return;
        int32_t stepped = m_capacity + m_growStep;
        setCapacity(n > stepped ? n : stepped);
    }

    T* m_data;
    int32_t m_capacity;
    int32_t m_count;
    int32_t m_growStep;
};

} // namespace kivo
