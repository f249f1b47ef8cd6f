// Hears the progress of a file copy or move; answering false stops it.
// Reports arrive on the thread that runs the copy.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class ICopyFileProgessListener : public virtual IBase {
public:
    virtual bool onProgress(uint64_t bytesDone, uint64_t bytesTotal) = 0;
};

} // namespace kivo
