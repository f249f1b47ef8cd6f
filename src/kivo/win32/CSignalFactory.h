// Makes Windows event signals; the registry's default signal factory.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISignalFactory.h"

namespace kivo {
namespace win32 {

class CSignalFactory : public CObject, public virtual ISignalFactory {
public:
    P<ISignal> createSignal() override;
};

} // namespace win32
} // namespace kivo
