#include "kivo/win32/CVolumeManager.h"

#include "kivo/StdWString.h"
#include "kivo/win32/ProcedureAddress.h"

#include <vector>

namespace kivo {
namespace win32 {

// Kept loaded: kernel32 is never unloaded anyway.
CVolumeManager::CVolumeManager() : CVolumeManager(LoadLibraryA("kernel32.dll")) {}

CVolumeManager::CVolumeManager(HMODULE module) {
    m_getDiskFreeSpaceExW = procedureOf<GetDiskFreeSpaceExWFunction>(module, "GetDiskFreeSpaceExW");
    m_getVolumeNameForVolumeMountPointW =
        procedureOf<GetVolumeNameForVolumeMountPointWFunction>(module, "GetVolumeNameForVolumeMountPointW");
    m_getVolumePathNameW = procedureOf<GetVolumePathNameWFunction>(module, "GetVolumePathNameW");
    m_getVolumePathNamesForVolumeNameW =
        procedureOf<GetVolumePathNamesForVolumeNameWFunction>(module, "GetVolumePathNamesForVolumeNameW");
    m_findFirstVolumeW = procedureOf<FindFirstVolumeWFunction>(module, "FindFirstVolumeW");
    m_findNextVolumeW = procedureOf<FindNextVolumeWFunction>(module, "FindNextVolumeW");
    m_findVolumeClose = procedureOf<FindVolumeCloseFunction>(module, "FindVolumeClose");
}

String CVolumeManager::ensureTrailingBackslash(const String& path) {
    std::wstring text = wideOf(path);
    if (!text.empty() && text.back() == L'/')
        text.back() = L'\\';
    else if (text.empty() || text.back() != L'\\')
        text.push_back(L'\\');
    return stringOf(text);
}

bool CVolumeManager::hasVolumeNames() const {
    return m_getVolumeNameForVolumeMountPointW != nullptr;
}

String CVolumeManager::getVolumeNameForVolumeMountPoint(const String& mountPath) const {
    if (!m_getVolumeNameForVolumeMountPointW)
        return String(nullptr);
    std::wstring mountPoint = wideOf(ensureTrailingBackslash(mountPath));
    // A GUID name is 49 units; the margin keeps any longer answer terminated.
    std::vector<wchar_t> name(mountPoint.size() + 103, L'\0');
    if (!m_getVolumeNameForVolumeMountPointW(mountPoint.c_str(), name.data(),
                                             static_cast<DWORD>(mountPoint.size() + 101)))
        return String(nullptr);
    return String::fromWChar(name.data());
}

} // namespace win32
} // namespace kivo
