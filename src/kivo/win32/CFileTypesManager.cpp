#include "kivo/win32/CFileTypesManager.h"

#include "kivo/IFileType.h"

namespace kivo {
namespace win32 {

CFileTypesManager::CFileTypesManager() {}

// Placeholders until the shell queries are built: no type is known.
bool CFileTypesManager::enumerateFileTypes(IFileTypeVisitor*, void*) {
    return true;
}

P<IFileType> CFileTypesManager::getFileTypeFromExtension(const String&) {
    return nullptr;
}

P<IFileType> CFileTypesManager::getFileTypeFromURI(IURI*) {
    return nullptr;
}

} // namespace win32
} // namespace kivo
