/*
 * Opens a file, maps it whole and read-only, and keeps the handles and the view until destruction.
 */
#include "kivo/win32/CMappedFile.h"

namespace kivo {
namespace win32 {

CMappedFile::CMappedFile(const wchar_t* path)
    : m_file(INVALID_HANDLE_VALUE), m_mapping(nullptr), m_view(nullptr), m_size(0) {
    m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size = {};
    // An early return leaves the view null and the size 0; the destructor closes whatever was
    // opened. An empty file stops here because Windows cannot map zero bytes, and a size beyond
    // SIZE_MAX cannot be addressed.
    if (m_file == INVALID_HANDLE_VALUE || !GetFileSizeEx(m_file, &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX)
        return;
    m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!m_mapping)
        return;
    m_view = static_cast<const uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    if (m_view)
        m_size = static_cast<size_t>(size.QuadPart);
}

CMappedFile::~CMappedFile() {
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mapping)
        CloseHandle(m_mapping);
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
}

} // namespace win32
} // namespace kivo
