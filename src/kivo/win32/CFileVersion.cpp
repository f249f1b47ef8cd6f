/*
 * Unpacks the two 32-bit halves into the four numbers of CVersion: 0x00020005 and 0x00010007 give
 * 2, 5, 1, 7. The block must not be null.
 */
#include "kivo/win32/CFileVersion.h"

namespace kivo {
namespace win32 {

CFileVersion::CFileVersion(const VS_FIXEDFILEINFO* fixed)
    : CVersion(HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
               LOWORD(fixed->dwFileVersionLS)) {}

CFileVersion::~CFileVersion() {}

P<CFileVersion> CFileVersion::create(const VS_FIXEDFILEINFO* fixed) {
    return make<CFileVersion>(fixed);
}

} // namespace win32
} // namespace kivo
