// The operating-system services of the system hub: file operations, special
// folders, processes and the native paths of URIs.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class IURI;

class ISystem : public virtual IBase {
public:
    // The native path of a "file" URI or of a URI without scheme; for any
    // other scheme the URI text when nonFileAsText is true.
    virtual String uriToNativePath(const IURI* uri, bool nonFileAsText) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<ISystem> createGlobalInstance<ISystem>();

} // namespace kivo
