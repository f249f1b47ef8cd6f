// The Windows system hub: the operating-system services behind ISystem.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISystem.h"

namespace kivo {
namespace win32 {

class CSystem : public CObject, public virtual ISystem {
public:
    CSystem();

    // For now every URI is named by its text (when nonFileAsText) or not at
    // all; a null URI gives the null string.
    String uriToNativePath(const IURI* uri, bool nonFileAsText) override;
};

} // namespace win32
} // namespace kivo
