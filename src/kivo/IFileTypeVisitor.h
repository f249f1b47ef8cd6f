// Called for each file type of an enumeration; supplied by callers.
#pragma once

namespace kivo {

class IFileType;

class IFileTypeVisitor {
public:
    // type is lent for the call; context is the enumeration's, untouched.
    // False stops the enumeration.
    virtual bool visitFileType(IFileType* type, void* context) = 0;

protected:
    ~IFileTypeVisitor() = default;
};

} // namespace kivo
