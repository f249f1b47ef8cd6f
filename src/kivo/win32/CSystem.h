// The Windows system hub: the operating-system services behind ISystem.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISystem.h"

namespace kivo {
namespace win32 {

class CSystem : public CObject, public virtual ISystem {
public:
    CSystem();

    // The conversion of the global IPathes; a null URI gives the null string.
    String uriToNativePath(const IURI* uri, bool nonFileAsText) override;
};

} // namespace win32
} // namespace kivo
