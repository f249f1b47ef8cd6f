/*
 * Puts the offending volume id into the message of a CError.
 */
#include "kivo/CInvalidVolumeIDError.h"

namespace kivo {

CInvalidVolumeIDError::CInvalidVolumeIDError(const String& volumeID)
    : CError(String("Invalid volume id: ") + volumeID, String("Invalid Volume ID Error")) {}

} // namespace kivo
