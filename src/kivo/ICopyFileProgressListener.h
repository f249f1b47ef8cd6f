// Hears the progress of a file copy or move; answering false stops it.
// Reports arrive on the thread that runs the copy.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class ICopyFileProgressListener : public virtual IBase {
public:
    virtual bool onProgress(int64_t bytesDone, int64_t bytesTotal) = 0;
};

} // namespace kivo
