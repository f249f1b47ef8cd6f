// Lets a copy or move report its progress to the host's C callback, on the
// thread that called the export.
#pragma once

#include "kivo/kivo.h"

#include "kivo/CObject.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/P.h"

namespace kivo {
namespace capi {

class CCopyFileProgressListenerCallback : public CObject, public virtual ICopyFileProgressListener {
public:
    static P<CCopyFileProgressListenerCallback> create(KIVO_COPY_PROGRESS_CALLBACK callback);

    // The callback's answer: nonzero goes on. The host's callback takes the
    // counts unsigned; a copy never reports a negative one.
    bool onProgress(int64_t bytesDone, int64_t bytesTotal) override;

private:
    explicit CCopyFileProgressListenerCallback(KIVO_COPY_PROGRESS_CALLBACK callback);

    KIVO_COPY_PROGRESS_CALLBACK m_callback;
};

} // namespace capi
} // namespace kivo
