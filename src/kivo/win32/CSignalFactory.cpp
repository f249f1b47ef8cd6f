/*
 * Hands out a new CSignalImpl, created unset, for each createSignal() call.
 */
#include "kivo/win32/CSignalFactory.h"

#include "kivo/win32/CSignalImpl.h"

namespace kivo {
namespace win32 {

P<ISignal> CSignalFactory::createSignal() {
    return make<CSignalImpl>();
}

} // namespace win32
} // namespace kivo
