/*
 * Serves texts by key from a value list, whose access in setText, clear and localize runs under
 * one mutex. A null text from the list sends localize to the fallback, or without one to the
 * caller's default.
 */
#include "kivo/CStringLocalizer.h"

#include "kivo/CLock.h"

namespace kivo {

CStringLocalizer::CStringLocalizer() : m_texts(true) {}

void CStringLocalizer::clear() {
    CLock lock(m_mutex.get());
    m_texts.clear();
}

void CStringLocalizer::setFallback(IStringLocalizer* fallback) {
    m_fallback = fallback;
}

void CStringLocalizer::setText(const String& key, const String& text) {
    CLock lock(m_mutex.get());
    m_texts.setValue(key, text.get());
}

String CStringLocalizer::localize(const String& key, const String& defaultText) const {
    CLock lock(m_mutex.get());
    String text = m_texts.getString(key);
    if (!text->isNull())
        return text;
    // The default goes along, so the fallback's answer is final.
    if (m_fallback)
        return m_fallback->localize(key, defaultText);
    return defaultText;
}

} // namespace kivo
