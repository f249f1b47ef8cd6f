// What a new file on a media player is told about itself: its WMDM format
// code (the object formats of the Media Transfer Protocol), taken from its
// name through the extension-to-MIME table, and the dates of its source.
#pragma once

#include "kivo/String.h"
#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <cstdint>

namespace kivo {

class IFileObject;
class IURI;

namespace filesystem {
namespace wmd {
namespace win32 {

// 0x3000 (undefined) for a name nothing below tells apart.
uint32_t getFormatInfo(String name);

// Adds "WMDM/FileCreationDate" or "WMDM/LastModifiedDate" of the source
// as a WMDM_TYPE_DATE item; a negative time reads as now. 0 without
// metadata or source, or for any other tag; otherwise AddItem's answer.
HRESULT addDateToMetadata(IWMDMMetaData* metadata, const wchar_t* tag, IFileObject* source);

// A new metadata object of the storage with the format code of the name and,
// when the source names a file, that file's dates; the caller's reference,
// or null when the storage makes none.
IWMDMMetaData* createStorageMetadata(IWMDMStorage3* storage, IURI* source, String name);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
