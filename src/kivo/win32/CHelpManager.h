// Shows help topics through the system's HTML Help control: compiled help
// files (".chm") are the only kind it serves.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IHelpManager.h"

namespace kivo {
namespace win32 {

class CHelpManager : public CObject, public virtual IHelpManager {
public:
    CHelpManager();

    P<IHelp> CreateHelp(const IURI* uri) override;
};

} // namespace win32
} // namespace kivo
