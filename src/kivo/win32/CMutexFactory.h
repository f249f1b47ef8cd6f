// Makes critical-section mutexes and named system-wide mutexes.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMutexFactory.h"

namespace kivo {
namespace win32 {

class CMutexFactory : public CObject, public virtual IMutexFactory {
public:
    P<IMutex> createMutex() override;
    P<IMutex> createGlobalMutex(const String& name) override;
};

} // namespace win32
} // namespace kivo
