// The process-wide table from file extensions to MIME types that the device
// file systems use to tell a device what kind of file they create. Keys are
// the extension with its leading "." as bytes (a String's UTF-8 bytes).
#pragma once

#include <map>
#include <string>

namespace kivo {

typedef std::map<std::string, std::string> MimeTypeTable;

// Built on the first call, safely when threads race for it; read-only after.
const MimeTypeTable& getMimeTypeTable();

// The MIME type of the extension, its ASCII letters compared without case;
// empty when the table has none.
std::string lookupMimeTable(const std::string& extension);

} // namespace kivo
