#include "kivo/CMultiEnum.h"

#include "kivo/CArray.h"
#include "kivo/CEndOfEnumError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/Cast.h"
#include "kivo/IStringLocalizer.h"

namespace kivo {

CMultiEnum::CMultiEnum()
    : m_subEnums(createArray()), m_currentIndex(0), m_totalCount(0), m_locked(false) {}

void CMultiEnum::addEnum(IEnum* sub) {
    if (m_locked)
        throw CInvalidObjectStateError(
            localize("kivo.CMultiEnum.addLocked",
                     "No more sub enums can be added to a multi enum after one of its IEnum methods has been called."),
            this, nullptr);
    if (!sub)
        throw CInvalidArgError("no sub enumeration", "CMultiEnum::addEnum", this, nullptr);
    m_subEnums->add(sub);
    int32_t count = sub->getCount();
    if (count == -1)
        m_totalCount = -1;
    else if (m_totalCount != -1)
        m_totalCount += count;
}

void CMultiEnum::advance() {
    if (m_current && !m_current->hasMore()) {
        m_current = nullptr;
        ++m_currentIndex;
    }
    while (!m_current && m_currentIndex < m_subEnums->getCount()) {
        m_current = cast<IEnum>(m_subEnums->get(m_currentIndex));
        if (!m_current->hasMore()) {
            m_current = nullptr;
            ++m_currentIndex;
        }
    }
}

bool CMultiEnum::hasMore() {
    m_locked = true;
    advance();
    return m_current.get() != nullptr;
}

int32_t CMultiEnum::getCount() {
    m_locked = true;
    return m_totalCount;
}

PC<IBase> CMultiEnum::next() {
    return nextMutable();
}

void CMultiEnum::reset() {
    m_locked = true;
    m_current = nullptr;
    m_currentIndex = 0;
}

P<IBase> CMultiEnum::nextMutable() {
    m_locked = true;
    advance();
    if (!m_current)
        throw CEndOfEnumError(this, nullptr);
    return m_current->nextMutable();
}

} // namespace kivo
