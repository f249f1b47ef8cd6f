#include "kivo/CConstMultiEnum.h"

#include "kivo/CArray.h"
#include "kivo/CEndOfEnumError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/Cast.h"
#include "kivo/IStringLocalizer.h"

namespace kivo {

CConstMultiEnum::CConstMultiEnum()
    : m_subEnums(createArray()), m_currentIndex(0), m_totalCount(0), m_locked(false) {}

void CConstMultiEnum::addEnum(IConstEnum* sub) {
    if (m_locked)
        throw CInvalidObjectStateError(
            localize("kivo.CConstMultiEnum.addLocked",
                     "No more sub enums can be added to a multi enum after one of its IConstEnum methods has been called."),
            this, nullptr);
    if (!sub)
        throw CInvalidArgError("no sub enumeration", "CConstMultiEnum::addEnum", this, nullptr);
    m_subEnums->add(sub);
    int32_t count = sub->getCount();
    if (count == -1)
        m_totalCount = -1;
    else if (m_totalCount != -1)
        m_totalCount += count;
}

void CConstMultiEnum::advance() {
    if (m_current && !m_current->hasMore()) {
        m_current = nullptr;
        ++m_currentIndex;
    }
    while (!m_current && m_currentIndex < m_subEnums->getCount()) {
        m_current = cast<IConstEnum>(m_subEnums->get(m_currentIndex));
        if (!m_current->hasMore()) {
            m_current = nullptr;
            ++m_currentIndex;
        }
    }
}

bool CConstMultiEnum::hasMore() {
    m_locked = true;
    advance();
    return m_current.get() != nullptr;
}

int32_t CConstMultiEnum::getCount() {
    m_locked = true;
    return m_totalCount;
}

PC<IBase> CConstMultiEnum::next() {
    m_locked = true;
    advance();
    if (!m_current)
        throw CEndOfEnumError(this, nullptr);
    return m_current->next();
}

void CConstMultiEnum::reset() {
    m_locked = true;
    m_current = nullptr;
    m_currentIndex = 0;
}

} // namespace kivo
