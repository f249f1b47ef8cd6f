// Makes help objects that show topics of compiled help files.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IHelp.h"
#include "kivo/P.h"

namespace kivo {

class IURI;

class IHelpManager : public virtual IBase {
public:
    // The help object for the file, chosen by its extension alone; null when
    // no kind of help serves it. The file need not exist yet.
    virtual P<IHelp> CreateHelp(const IURI* uri) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IHelpManager> createGlobalInstance<IHelpManager>();

} // namespace kivo
