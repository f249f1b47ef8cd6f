/*
 * Turns a CError raised while a file object is created into a null result; other exceptions pass
 * through.
 */
#include "kivo/TryCreateFileObject.h"

#include "kivo/CError.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileSystem.h"

namespace kivo {

P<IFileObject> tryCreateFileObject(IFileSystem& fileSystem, const IURI* uri) {
    try {
        return fileSystem.createFileObject(uri);
    } catch (const CError&) {
        return nullptr;
    }
}

} // namespace kivo
