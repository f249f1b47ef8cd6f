// A TSimpleArray whose removals reset every slot they vacate, so that no
// reference lingers beyond the last element. Element stores of the arrays and
// listener lists are built on it.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/TSimpleArray.h"

#include <cstdint>
#include <utility>

namespace kivo {

template <class T>
class TCleaningSimpleArray : public CObject {
public:
    TCleaningSimpleArray() {}
    TCleaningSimpleArray(const TCleaningSimpleArray&) = delete;
    TCleaningSimpleArray& operator=(const TCleaningSimpleArray&) = delete;

    static P<TCleaningSimpleArray> create() { return make<TCleaningSimpleArray>(); }

    // New slots are default values; dropped ones are reset.
    void setCount(int32_t n) {
        int32_t old = m_array.m_count;
        m_array.grow(n);
        m_array.m_count = n;
        int32_t end = old < m_array.m_capacity ? old : m_array.m_capacity;
        for (int32_t i = n; i < end; ++i)
            m_array.m_data[i] = T();
    }

    // Removes the first element with the same pointer; the owned flag of a
    // listener entry is not compared.
    bool removeElement(const T& element) {
        for (int32_t i = 0; i < m_array.m_count; ++i) {
            if (m_array.m_data[i].get() == element.get()) {
                removeAt(i);
                return true;
            }
        }
        return false;
    }

    void removeAt(int32_t index) {
        m_array.move(index, index + 1, m_array.m_count - index - 1);
        --m_array.m_count;
        releaseTail(1);
    }

    // Empties the array; the capacity stays.
    void clear() {
        int32_t end = m_array.m_count < m_array.m_capacity ? m_array.m_count : m_array.m_capacity;
        for (int32_t i = 0; i < end; ++i)
            m_array.m_data[i] = T();
        m_array.m_count = 0;
    }

    // Resets up to n slots from the count on, never beyond the capacity.
    void releaseTail(int32_t n) {
        for (int32_t i = m_array.m_count; i < m_array.m_count + n && i < m_array.m_capacity; ++i)
            m_array.m_data[i] = T();
    }

    void add(const T& element) { m_array.add(element); }
    void add(T&& element) { m_array.add(std::move(element)); }
    void insertSpace(int32_t index, int32_t n) { m_array.insertSpace(index, n); }
    void move(int32_t to, int32_t from, int32_t n) { m_array.move(to, from, n); }
    void moveElement(int32_t to, int32_t from) { m_array.moveElement(to, from); }
    void setCapacity(int32_t n) { m_array.setCapacity(n); }

    T& operator[](int32_t index) { return m_array[index]; }
    const T& operator[](int32_t index) const { return m_array[index]; }
    int32_t getCount() const { return m_array.getCount(); }
    int32_t getCapacity() const { return m_array.getCapacity(); }

    TSimpleArray<T>& getArray() { return m_array; }
    const TSimpleArray<T>& getArray() const { return m_array; }

private:
    TSimpleArray<T> m_array;
};

} // namespace kivo
