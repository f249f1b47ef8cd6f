/*
 * Turns a "registry:" URI into a registry value store. The path is cut at its first "/": the front
 * part picks a predefined base key, and the rest becomes the key path with backslashes. The URI's
 * scheme is checked first, so a foreign URI gets null before its path is looked at.
 */
#include "kivo/win32/CRegistryValueStoreFactory.h"

#include "kivo/CError.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/win32/CRegistryValueStore.h"

#include <windows.h>

namespace kivo {
namespace win32 {

namespace {

HKEY baseKeyNamed(const String& name) {
    static const struct {
        const char* name;
        HKEY key;
    } kBaseKeys[] = {
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_USERS", HKEY_USERS},
    };
    for (const auto& base : kBaseKeys) {
        if (name->equals(base.name))
            return base.key;
    }
    // The name is put in after the lookup of the localized text, so a translation can place %KEY%
    // anywhere. The short form "HKCU" ends here, since the table holds full names.
    throw CError(localize(String("kivo.win32.CRegistryValueStore.unknownBaseKey"),
                          String("Unknown registry base key: %KEY%"))
                     .replace("%KEY%", name));
}

} // namespace

CRegistryValueStoreFactory::CRegistryValueStoreFactory() {}

P<IValueStore> CRegistryValueStoreFactory::open(const IURI& uri, uint32_t mode) {
    if (!uri.hasScheme(String("registry")))
        return nullptr;
    String path = uri.getPath();
    StringPosition slash = path->indexOf(static_cast<uint32_t>('/'));
    String baseName = slash.isEnd() ? path : path.subString(StringPosition{0, 0}, slash);
    String keyPath = slash.isEnd() ? String() : path.subString(path->movePosition(slash, 1), StringPosition::end());
    keyPath = keyPath.replace("/", "\\");
    return make<CRegistryValueStore>(baseKeyNamed(baseName), keyPath, mode);
}

} // namespace win32
} // namespace kivo
