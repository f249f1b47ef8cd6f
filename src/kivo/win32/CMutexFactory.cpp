/*
 * Chooses the mutex by scope: an unnamed one for this process, or one found by its name across
 * processes.
 */
#include "kivo/win32/CMutexFactory.h"

#include "kivo/String.h"
#include "kivo/win32/CGlobalMutexImpl.h"
#include "kivo/win32/CMutexImpl.h"

namespace kivo {
namespace win32 {

P<IMutex> CMutexFactory::createMutex() {
    return make<CMutexImpl>();
}

P<IMutex> CMutexFactory::createGlobalMutex(const String& name) {
    return make<CGlobalMutexImpl>(name);
}

} // namespace win32
} // namespace kivo
