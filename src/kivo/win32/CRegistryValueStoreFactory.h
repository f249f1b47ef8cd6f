// Opens value stores in the Windows registry for "registry:" URIs.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IValueStoreFactory.h"

namespace kivo {
namespace win32 {

class CRegistryValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    CRegistryValueStoreFactory();
};

} // namespace win32
} // namespace kivo
