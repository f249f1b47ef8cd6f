// What kind of file an extension or a URI names: the shell's friendly type
// name, an icon, the associated application and the extensions covered.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class IEnum;
class IURI;

class IFileType : public virtual IBase {
public:
    // Null when the type has no icon.
    virtual P<IURI> getIconURI() = 0;
    virtual String getDisplayName() = 0;
    // IString elements, dot included, in the order added.
    virtual P<IEnum> getExtensions() = 0;
    // Empty when no application is associated.
    virtual String getAssociatedApplicationName() = 0;
    // The "file" URI of the associated executable; null when none.
    virtual P<IURI> getAssociatedApplicationURI() = 0;
};

} // namespace kivo
