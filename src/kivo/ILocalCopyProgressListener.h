// Hears the progress of an item copied into a local folder; answering false
// cancels the copy.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class ILocalCopyProgressListener : public virtual IBase {
public:
    // Before the first byte of a copy; the system hub does not call it.
    virtual void onStart(const String& fileName, int64_t bytesTotal) = 0;
    virtual bool onFileCopyProgress(const String& fileName, int64_t bytesDone, int64_t bytesTotal) = 0;
};

} // namespace kivo
