// File types from the Windows registry's extension keys and the shell.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileTypesManager.h"

namespace kivo {
namespace win32 {

class CFileTypesManager : public CObject, public virtual IFileTypesManager {
public:
    CFileTypesManager();

    bool enumerateFileTypes(IFileTypeVisitor* visitor, void* context) override;
    P<IFileType> getFileTypeFromExtension(const String& extension) override;
    P<IFileType> getFileTypeFromURI(IURI* uri) override;
};

} // namespace win32
} // namespace kivo
