/*
 * Opens a CDiskIOStream on an existing file, with read access only and without delete-on-close.
 */
#include "kivo/win32/CDiskInStream.h"

namespace kivo {
namespace win32 {

namespace {
constexpr int32_t kOpenExisting = 1;
constexpr int32_t kReadAccess = 1;
} // namespace

CDiskInStream::CDiskInStream(const IURI& uri, int32_t shareMode)
    : m_file(make<CDiskIOStream>(uri, shareMode, kOpenExisting, kReadAccess, false)) {}

} // namespace win32
} // namespace kivo
