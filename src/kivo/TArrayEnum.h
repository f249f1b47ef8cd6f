// The common part of the array enumerators: a position in an array's element
// store, which the enumerator shares with the array. It reads the live store,
// so it sees elements added later and keeps the store alive after the array
// is gone.
#pragma once

#include "kivo/CEndOfEnumError.h"
#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/TCleaningSimpleArray.h"

#include <cstdint>

namespace kivo {

template <class Entry, class Interface>
class TArrayEnum : public CObject, public virtual Interface {
public:
    using Store = TCleaningSimpleArray<Entry>;

    TArrayEnum(Store* store, bool backwards) : m_store(store), m_index(0), m_backwards(backwards) {
        reset();
    }

    // An index left beyond the count by removals ends the enumeration.
    bool hasMore() override { return 0 <= m_index && m_index < m_store->getCount(); }

    int32_t getCount() override { return m_store->getCount(); }

    void reset() override { m_index = m_backwards ? m_store->getCount() - 1 : 0; }

protected:
    // The element at the position, with a reference; past the end raises
    // CEndOfEnumError and stays at the end.
    Entry take() {
        if (!hasMore())
            throw CEndOfEnumError(this, nullptr);
        Entry element = (*m_store)[m_index];
        m_index += m_backwards ? -1 : 1;
        return element;
    }

private:
    P<Store> m_store;
    int32_t m_index;
    bool m_backwards;
};

} // namespace kivo
