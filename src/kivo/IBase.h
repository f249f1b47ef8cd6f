// Root interface of every counted object of the library.
#pragma once

#include <typeinfo>

namespace kivo {

class String;
class IBase;

// One node of the candidate list that IBase::resolveCast may hand out.
struct CastCandidate {
    IBase* object = nullptr;
    CastCandidate* next = nullptr;
};

class IBase {
public:
    virtual ~IBase() {}
    virtual void addRef() const = 0;
    virtual void release() const = 0;
    // Asked by cast<T> before the run-time type check; false refuses the cast.
    virtual bool resolveCast(const std::type_info& target, IBase** redirect,
                             CastCandidate** candidates) const = 0;
    virtual String toString() const = 0;
};

} // namespace kivo
