/*
 * Opens a CDiskIOStream with write access only, handing share mode, creation and delete-on-close
 * through unchanged.
 */
#include "kivo/win32/CDiskOutStream.h"

namespace kivo {
namespace win32 {

namespace {
constexpr int32_t kWriteAccess = 2;
} // namespace

CDiskOutStream::CDiskOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose)
    : m_file(make<CDiskIOStream>(uri, shareMode, creation, kWriteAccess, deleteOnClose)) {}

} // namespace win32
} // namespace kivo
