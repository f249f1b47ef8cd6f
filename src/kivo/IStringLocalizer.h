// Message lookup by key: every user-visible text of the library passes
// through localize, so a host could supply translations. Keys read
// "kivo.<Class>.<Name>" and compare exactly; the English default travels
// with each lookup, and placeholders ("%URI%" ...) are replaced by the
// caller afterwards.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

namespace kivo {

class IStringLocalizer : public virtual IBase {
public:
    // Removes every text.
    virtual void clear() = 0;
    // Asked for keys without a text here; may be null. Swapped without the
    // lock: set it before lookups begin, and never in a chain leading back.
    virtual void setFallback(IStringLocalizer* fallback) = 0;
    // Replaces an earlier text of the same key.
    virtual void setText(const String& key, const String& text) = 0;
    // The stored text (an empty one included), else the fallback's answer,
    // else defaultText itself.
    virtual String localize(const String& key, const String& defaultText) const = 0;
};

// The global localizer's answer; it starts empty, so the default applies.
String localize(const String& key, const String& defaultText);

} // namespace kivo
