/*
 * Forwards free-function text lookups to the global localizer.
 */
#include "kivo/IStringLocalizer.h"

#include "kivo/CGlobalObjFactory.h"

namespace kivo {

String localize(const String& key, const String& defaultText) {
    // The instance is fetched on each call; no pointer is kept here.
    return getGlobalInstance<IStringLocalizer>()->localize(key, defaultText);
}

} // namespace kivo
