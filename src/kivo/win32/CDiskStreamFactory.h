// Opens disk files as byte streams: serves "file" URIs and URIs without a scheme.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IStreamFactory.h"

namespace kivo {
namespace win32 {

class CDiskStreamFactory : public CObject, public virtual IStreamFactory {
public:
    CDiskStreamFactory();
};

} // namespace win32
} // namespace kivo
