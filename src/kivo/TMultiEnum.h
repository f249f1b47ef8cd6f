// The common part of the multi enumerators: the sub-enumerations in the order
// they were added and the walk that exhausts each before the next. The first
// enumeration call locks the list; the derived class refuses additions after
// that with its own message.
#pragma once

#include "kivo/CEndOfEnumError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CObject.h"
#include "kivo/P.h"

#include <cstdint>
#include <vector>

namespace kivo {

// Interface is both what the multi enumerator is and what its parts are.
template <class Interface>
class TMultiEnum : public CObject, public virtual Interface {
public:
    bool hasMore() override {
        m_locked = true;
        advance();
        return m_current.get() != nullptr;
    }

    // The sum of the counts the sub-enumerations had when they were added;
    // -1 once any of them was -1.
    int32_t getCount() override {
        m_locked = true;
        return m_totalCount;
    }

    // Starts again from the first sub-enumeration without resetting the
    // sub-enumerations themselves.
    void reset() override {
        m_locked = true;
        m_current = nullptr;
        m_currentIndex = 0;
    }

protected:
    TMultiEnum() : m_currentIndex(0), m_totalCount(0), m_locked(false) {}

    // Whether an enumeration call has been made, so no part may be added.
    bool isLocked() const { return m_locked; }

    // Appends a part; a null one raises CInvalidArgError naming method.
    void addPart(Interface* sub, const char* method) {
        if (!sub)
            throw CInvalidArgError("no sub enumeration", method, this, nullptr);
        m_subEnums.push_back(P<Interface>(sub));
        int32_t count = sub->getCount();
        if (count == -1)
            m_totalCount = -1;
        else if (m_totalCount != -1)
            m_totalCount += count;
    }

    // The part the next element comes from; past the last element raises
    // CEndOfEnumError.
    Interface* currentPart() {
        m_locked = true;
        advance();
        if (!m_current)
            throw CEndOfEnumError(this, nullptr);
        return m_current.get();
    }

private:
    // Moves past exhausted parts to the next one with elements, if any.
    void advance() {
        if (m_current && !m_current->hasMore()) {
            m_current = nullptr;
            ++m_currentIndex;
        }
        while (!m_current && m_currentIndex < m_subEnums.size()) {
            m_current = m_subEnums[m_currentIndex];
            if (!m_current->hasMore()) {
                m_current = nullptr;
                ++m_currentIndex;
            }
        }
    }

    std::vector<P<Interface>> m_subEnums;
    P<Interface> m_current;
    size_t m_currentIndex;
    int32_t m_totalCount;
    bool m_locked;
};

} // namespace kivo
