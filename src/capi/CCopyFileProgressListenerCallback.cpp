/*
 * Forwards each progress report to the host and hands its answer back as a bool. The callback
 * given to create must not be null, since onProgress calls it directly.
 */
#include "capi/CCopyFileProgressListenerCallback.h"

namespace kivo {
namespace capi {

CCopyFileProgressListenerCallback::CCopyFileProgressListenerCallback(KIVO_COPY_PROGRESS_CALLBACK callback)
    : m_callback(callback) {}

P<CCopyFileProgressListenerCallback> CCopyFileProgressListenerCallback::create(KIVO_COPY_PROGRESS_CALLBACK callback) {
    return P<CCopyFileProgressListenerCallback>::takeOver(new CCopyFileProgressListenerCallback(callback));
}

bool CCopyFileProgressListenerCallback::onProgress(int64_t bytesDone, int64_t bytesTotal) {
    // Only 0 gives false; 2 counts as much as 1.
    return m_callback(static_cast<KIVO_UINT64>(bytesDone), static_cast<KIVO_UINT64>(bytesTotal)) != 0;
}

} // namespace capi
} // namespace kivo
