/*
 * Creates the entry store during construction, so m_entries is ready for derived classes.
 */
#include "kivo/CFrailArrayTemplateBase.h"

namespace kivo {

CFrailArrayTemplateBase::CFrailArrayTemplateBase()
    : m_entries(TCleaningSimpleArray<PFrail<IBase>>::create()) {}

} // namespace kivo
