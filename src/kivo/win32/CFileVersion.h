// The file version of a version resource's fixed block: the four 16-bit
// words of dwFileVersionMS and dwFileVersionLS, high word first.
#pragma once

#include "kivo/CVersion.h"
#include "kivo/P.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class CFileVersion : public CVersion {
public:
    explicit CFileVersion(const VS_FIXEDFILEINFO* fixed);
    ~CFileVersion() override;
    static P<CFileVersion> create(const VS_FIXEDFILEINFO* fixed);
};

} // namespace win32
} // namespace kivo
