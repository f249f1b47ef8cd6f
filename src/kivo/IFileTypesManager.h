// File types by extension or URI, and the enumeration of every registered
// extension followed by the categories of perceived types.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class IFileType;
class IFileTypeVisitor;
class IURI;

class IFileTypesManager : public virtual IBase {
public:
    // False when the visitor stopped the enumeration; a null visitor only
    // builds the list.
    virtual bool enumerateFileTypes(IFileTypeVisitor* visitor, void* context) = 0;
    // extension with its leading dot; null when the shell has no answer.
    virtual P<IFileType> getFileTypeFromExtension(const String& extension) = 0;
    // Null when the shell has no answer.
    virtual P<IFileType> getFileTypeFromURI(IURI* uri) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IFileTypesManager> createGlobalInstance<IFileTypesManager>();

} // namespace kivo
