// Opens value stores in the Windows registry for "registry:" URIs. The path
// names a base key, then "/" and the key path with "/" separators:
// "registry:HKEY_CURRENT_USER/Software/Vendor".
#pragma once

#include "kivo/CObject.h"
#include "kivo/IValueStoreFactory.h"

namespace kivo {
namespace win32 {

class CRegistryValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    CRegistryValueStoreFactory();

    // Null for any other scheme (compared without case). The base-key name
    // must be HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT or
    // HKEY_USERS exactly, else CError. A missing key opened for reading
    // still gives a store, one whose loads answer their defaults.
    P<IValueStore> open(const IURI& uri, uint32_t mode) override;
};

} // namespace win32
} // namespace kivo
