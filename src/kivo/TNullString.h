// "No text" in one string kind: empty, and the only strings whose isNull is
// true. The six instances are registry singletons, each under a key of its own.
#pragma once

#include "kivo/IString.h"
#include "kivo/P.h"

#include <utility>

namespace kivo {

template <class Unit, class Kind>
class TNullString : public Kind {
public:
    template <class... A>
    explicit TNullString(A&&... args) : Kind(std::forward<A>(args)...) {}

    bool isNull() const override { return true; }

    // The registry's instance, with a reference of the caller's own.
    static P<IString> getInstance();

private:
    static P<IString> create();
};

class CCPString;
class CLatin1String;
class CUTF8String;
class CUTF16String;
class CUTF32String;
class CWCharString;

} // namespace kivo
