// The untyped half of TFrailArray: the listener entries, kept by their IBase
// pointers so that one entry store serves every listener type.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/PFrail.h"
#include "kivo/TCleaningSimpleArray.h"

namespace kivo {

class CFrailArrayTemplateBase : public CObject {
public:
    CFrailArrayTemplateBase();
    CFrailArrayTemplateBase(const CFrailArrayTemplateBase&) = delete;
    CFrailArrayTemplateBase& operator=(const CFrailArrayTemplateBase&) = delete;

protected:
    // In the order the listeners were added.
    P<TCleaningSimpleArray<PFrail<IBase>>> m_entries;
};

} // namespace kivo
