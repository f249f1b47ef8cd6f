// Base class of every library class: a reference count plus the virtual IBase.
#pragma once

#include "kivo/CReferencable.h"
#include "kivo/IBase.h"

namespace kivo {

class CObject : public CReferencable, public virtual IBase {
public:
    CObject() {}
    CObject(const CObject& other) : IBase(), CReferencable(other) {}
    ~CObject() override {}

    void addRef() const override { CReferencable::addRef(); }
    void release() const override { CReferencable::release(); }
    // Allows every cast; the run-time type check decides.
    bool resolveCast(const std::type_info& target, IBase** redirect,
                     CastCandidate** candidates) const override;
    // The complete class's qualified name followed by " object".
    String toString() const override;
};

// The demangled, qualified name of a class as the platform's type information gives it.
const char* typeName(const std::type_info& type);

} // namespace kivo
