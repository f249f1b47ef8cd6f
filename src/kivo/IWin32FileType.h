// A file type as the Windows shell sees it: an extension's own type or one
// of the categories that gather the extensions of one perceived type.
#pragma once

#include "kivo/IFileType.h"

#include <cstdint>

namespace kivo {

class IWin32FileType : public virtual IFileType {
public:
    virtual bool isCategory() = 0;
    // The PERCEIVED_TYPE_* value recorded for the type; meaningless for a
    // type that had none recorded.
    virtual int32_t getPerceivedType() = 0;
};

} // namespace kivo
