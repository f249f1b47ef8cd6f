// The string localizer that the registry serves: texts by key in a
// case-sensitive value list, with an optional fallback localizer. It starts
// empty and nothing in the library fills it.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/CValueList.h"
#include "kivo/IStringLocalizer.h"

namespace kivo {

class CStringLocalizer : public CObject, public virtual IStringLocalizer {
public:
    CStringLocalizer();

    void clear() override;
    void setFallback(IStringLocalizer* fallback) override;
    void setText(const String& key, const String& text) override;
    // Holds the lock for the whole lookup, the fallback's included.
    String localize(const String& key, const String& defaultText) const override;

private:
    CValueList m_texts;
    P<IStringLocalizer> m_fallback;
    CMutexHolder m_mutex;
};

} // namespace kivo
