/*
 * Describes one disk volume by the native path of its root, taken from an "osfs:" id or given
 * directly. The id, label, mount points, space and device name are worked out from m_volumePath,
 * some of them through the volume name the system gives that path. The questions that take a URI
 * do not look at m_volumePath: getDriveRootPath() climbs from the URI to its root, and
 * isDriveRoot() keeps roots without a drive letter away from the volume manager.
 */
#include "kivo/win32/CFileSystemVolume.h"

#include "kivo/CConstArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ISystem.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/NextString.h"
#include "kivo/win32/CDeviceManager.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/Win32Error.h"

namespace kivo {
namespace win32 {

namespace {

const char kIdPrefix[] = "osfs:";
constexpr int kIdPrefixLength = sizeof(kIdPrefix) - 1;

// "osfs:C:" loses five characters and gets its backslash, giving "C:\". A plain path is taken as
// it stands, so no separator is added to it.
String volumePathOf(const String& idOrPath) {
    if (idOrPath->startsWith(kIdPrefix))
        return CVolumeManager::ensureTrailingBackslash(idOrPath.subString(kIdPrefixLength, -1));
    return String::toWChar(idOrPath);
}

// Drive roots are a letter and a colon first; UNC roots and the null string are not.
bool isDriveRoot(const String& root) {
    return !root->isNull() && root->getLength() > 1 && root->charAt(1) == ':';
}

} // namespace

CFileSystemVolume::CFileSystemVolume(const String& idOrPath) : m_volumePath(volumePathOf(idOrPath)) {}

CFileSystemVolume::CFileSystemVolume(const String& idOrPath, HMODULE kernel)
    : m_volumePath(volumePathOf(idOrPath)), m_volumeManager(kernel) {}

CFileSystemVolume::~CFileSystemVolume() {}

P<CFileSystemVolume> CFileSystemVolume::create(const String& idOrPath) {
    return make<CFileSystemVolume>(idOrPath);
}

String CFileSystemVolume::getId() {
    String name(nullptr);
    if (m_volumeManager.hasVolumeNames()) {
        // GetLastError() below belongs to this lookup, so no other system call may come between.
        name = getVolumeName();
        // The system says "path not found" also for folders that are no
        // mount point; only a path that is not there at all is an error.
        if (name->isNull() && GetLastError() == ERROR_PATH_NOT_FOUND &&
            !getGlobalInstance<ISystem>()->FolderExists(toUri(m_volumePath).get()))
            throwWin32Error(ERROR_PATH_NOT_FOUND, String(nullptr));
    }
    // Without a volume name, as for a network share, the path itself goes into the id; the
    // constructor accepts either form back.
    if (name->isNull())
        name = m_volumePath;
    return String(kIdPrefix) + name;
}

String CFileSystemVolume::getLabel() {
    return CVolumeManager::getVolumeLabel(m_volumePath);
}

P<IConstEnum> CFileSystemVolume::getMountURIEnum() {
    P<IConstArray> uris = createConstArray();
    String name = getVolumeName();
    if (!name->isNull()) {
        P<IConstEnum> mountPaths = m_volumeManager.getVolumePathNamesForVolumeName(name);
        // A list, even an empty one, is final; null falls through to the scan of drives.
        if (mountPaths) {
            while (mountPaths->hasMore()) {
                String path = nextString(mountPaths);
                uris->add(toUri(CVolumeManager::ensureTrailingBackslash(path)).get());
            }
            return enumerateArray(uris);
        }
    }
    // Without the system's list, the drives mounted at a root stand in.
    P<IConstEnum> roots = m_volumeManager.getLogicalDriveStrings();
    while (roots->hasMore()) {
        String root = nextString(roots);
        // Comparing volume names finds drive roots that lead to the same volume; comparing paths
        // still finds the drive itself when it has no name.
        bool sameVolume = !name->isNull() && m_volumeManager.getVolumeNameForVolumeMountPoint(root)->equals(*name);
        if (sameVolume || root->equals(*m_volumePath))
            uris->add(toUri(CVolumeManager::ensureTrailingBackslash(root)).get());
    }
    return enumerateArray(uris);
}

uint64_t CFileSystemVolume::getFreeSpace() {
    uint64_t totalFree = 0;
    m_volumeManager.getDiskFreeSpace(m_volumePath, nullptr, &totalFree);
    return totalFree;
}

String CFileSystemVolume::getDeviceName() {
    String name = getVolumeName();
    // The device is looked up by volume name, so without one no device manager is set up.
    if (name->isNull())
        return String();
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass);
    return getVolumeDeviceName(devices, name);
}

String CFileSystemVolume::getPhysicalSerialNumber(const IURI* uri) {
    String root = getDriveRootPath(uri);
    return isDriveRoot(root) ? CVolumeManager::getPhysicalSerialNumber(root) : String(nullptr);
}

uint64_t CFileSystemVolume::getFreeSpaceAvailableToCaller() {
    uint64_t available = 0;
    m_volumeManager.getDiskFreeSpace(m_volumePath, &available, nullptr);
    return available;
}

bool CFileSystemVolume::isRemovable(const IURI* uri) {
    String root = getDriveRootPath(uri);
    return isDriveRoot(root) && m_volumeManager.isRemovable(root);
}

bool CFileSystemVolume::isRemote(const IURI* uri) {
    if (uri) {
        String host = uri->getHost();
        if (!host->isNull() && !host->isEmpty())
            return true;
    }
    String root = getDriveRootPath(uri);
    return isDriveRoot(root) && m_volumeManager.isRemote(root);
}

bool CFileSystemVolume::isCDROM(const IURI* uri) {
    String root = getDriveRootPath(uri);
    return isDriveRoot(root) && m_volumeManager.isCDROM(root);
}

uint32_t CFileSystemVolume::getDriveType(const IURI* uri) {
    String root = getDriveRootPath(uri);
    // A share without a drive letter gives DRIVE_UNKNOWN, although isRemote() answers true for its
    // host.
    return isDriveRoot(root) ? m_volumeManager.getDriveType(root) : DRIVE_UNKNOWN;
}

String CFileSystemVolume::getVolumeName() const {
    return m_volumeManager.getVolumeNameForVolumeMountPoint(m_volumePath);
}

String CFileSystemVolume::getDriveRootPath(const IURI* uri) {
    P<IURI> fileUri = CFileSystem::toFileURI(uri);
    const IURI* folder = fileUri.get();
    while (folder && !folder->isEmpty() && !folder->isRoot() && !folder->isRootFolder()) {
        P<IURI> parent = folder->getParentFolderURI();
        // fileUri keeps the URI behind folder alive, so the parent is fetched before this
        // assignment lets the old one go, and the pointer is renewed after it.
        fileUri = parent;
        folder = fileUri.get();
    }
    if (!folder || folder->isEmpty() || folder->isRoot())
        return String(nullptr);
    return toNativePath(folder, false);
}

} // namespace win32
} // namespace kivo
