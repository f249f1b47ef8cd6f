#include "capi/CCopyFileProgressListenerCallback.h"

namespace kivo {
namespace capi {

CCopyFileProgressListenerCallback::CCopyFileProgressListenerCallback(KIVO_COPY_PROGRESS_CALLBACK callback)
    : m_callback(callback) {}

P<CCopyFileProgressListenerCallback> CCopyFileProgressListenerCallback::create(KIVO_COPY_PROGRESS_CALLBACK callback) {
    return P<CCopyFileProgressListenerCallback>::takeOver(new CCopyFileProgressListenerCallback(callback));
}

bool CCopyFileProgressListenerCallback::onProgress(uint64_t bytesDone, uint64_t bytesTotal) {
    return m_callback(bytesDone, bytesTotal) != 0;
}

} // namespace capi
} // namespace kivo
