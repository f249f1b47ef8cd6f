// The existence test of the file-system manager's queries: the item of a URI,
// or null when making it raises an error of the CError family. Exceptions
// outside that family pass on.
#pragma once

#include "kivo/P.h"

namespace kivo {

class IFileObject;
class IFileSystem;
class IURI;

P<IFileObject> tryCreateFileObject(IFileSystem& fileSystem, const IURI* uri);

} // namespace kivo
