#include "kivo/imaging/win32/CImaging.h"

#include "kivo/CConstArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IStreamFactory.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IURI.h"

#include <objbase.h>

namespace kivo {
namespace imaging {
namespace win32 {

namespace {

// CLSID_PortableDeviceManager; MinGW has no Portable Devices headers.
const CLSID kPortableDeviceManager = {0x0af10cec, 0x2ecd, 0x4b92, {0x95, 0x81, 0x34, 0xf6, 0xae, 0x06, 0x37, 0xf3}};

bool canCreateDeviceManager() {
    // The calling thread may not have entered COM; it leaves it as it was.
    HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IUnknown* manager = nullptr;
    HRESULT created = CoCreateInstance(kPortableDeviceManager, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                       reinterpret_cast<void**>(&manager));
    if (SUCCEEDED(created) && manager)
        manager->Release();
    if (SUCCEEDED(entered))
        CoUninitialize();
    return SUCCEEDED(created);
}

} // namespace

CImaging::CImaging() : m_registrationFlag(false) {}

P<CImaging> CImaging::create() {
    P<CImaging> imaging = make<CImaging>();
    getGlobalInstance<IFileSystemManager>()->addFileSystem(imaging);
    return imaging;
}

bool CImaging::isAvailable() {
    static const bool available = canCreateDeviceManager();
    return available;
}

P<IURI> CImaging::unconverted(const IURI* uri, bool keepUnconverted) {
    return keepUnconverted && uri ? uri->clone() : nullptr;
}

P<IURI> CImaging::convertToSystemURI(const IURI* uri, bool keepUnconverted) {
    return unconverted(uri, keepUnconverted);
}

P<IURI> CImaging::convertToHumanReadableURI(const IURI* uri, bool keepUnconverted) {
    return unconverted(uri, keepUnconverted);
}

void CImaging::setRegistrationFlag(bool flag) {
    CLock lock(m_mutex);
    m_registrationFlag = flag;
}

// No device is reached from here: its URIs are recognised, the lists of
// volumes and roots are empty, listeners are kept but never told, and every
// operation on an item raises CMethodNotImplementedError.
bool CImaging::supportsURI(const IURI* uri) {
    return uri && uri->hasScheme(String("wpd"));
}

bool CImaging::isVolumeID(const String&) {
    return false;
}

P<IFileSystemVolume> CImaging::getVolumeFromURI(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::getVolumeFromURI"), this);
}

P<IFileSystemVolume> CImaging::getVolume(const String&) {
    throw CMethodNotImplementedError(String("CImaging::getVolume"), this);
}

P<IConstEnum> CImaging::getVolumeIDEnum(const String&) {
    return enumerateArray(createConstArray());
}

void CImaging::addVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.add(listener);
}

void CImaging::addOwnedVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.addOwned(listener);
}

void CImaging::removeVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.remove(listener);
}

uint64_t CImaging::getAvailableSpaceInFolder(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::getAvailableSpaceInFolder"), this);
}

P<IConstEnum> CImaging::createRootURIEnum() {
    return enumerateArray(createConstArray());
}

P<IConstEnum> CImaging::createTraceFromRootEnum(const IURI*) {
    return nullptr;
}

P<IFileObjectCursor> CImaging::createVirtualFolderContentsCursor(const IURI* folder) {
    return createFolderContentsCursor(folder, String(nullptr));
}

bool CImaging::isVirtualURI(const IURI*) {
    return false;
}

P<IURI> CImaging::getIconURI() {
    throw CMethodNotImplementedError(String("CImaging::getIconURI"), this);
}

P<IStreamFactory> CImaging::createStreamFactory(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::createStreamFactory"), this);
}

P<IFileObjectCursor> CImaging::createFolderContentsCursor(const IURI*, const String&) {
    throw CMethodNotImplementedError(String("CImaging::createFolderContentsCursor"), this);
}

P<IFileObject> CImaging::createFileObject(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::createFileObject"), this);
}

P<IFileInformation> CImaging::getFileInformation(const IURI*) {
    throw CMethodNotImplementedError(String("CImaging::getFileInformation"), this);
}

bool CImaging::deleteFile(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteFile"), this);
}

bool CImaging::deleteFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteFolder"), this);
}

bool CImaging::deleteNonEmptyFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::deleteNonEmptyFolder"), this);
}

bool CImaging::createFolder(const IURI*, bool) {
    throw CMethodNotImplementedError(String("CImaging::createFolder"), this);
}

} // namespace win32
} // namespace imaging
} // namespace kivo
