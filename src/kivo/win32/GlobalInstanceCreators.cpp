// The default configuration of the global instance registry: which class
// serves each kind, and the plug-ins its creator registers, in order.

#include "kivo/CAllocationTracker.h"
#include "kivo/CFileSystemManager.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CJsonValueStoreFactory.h"
#include "kivo/CLogManager.h"
#include "kivo/CMersenneTwisterRandomNumberGenerator.h"
#include "kivo/CStreamManager.h"
#include "kivo/CStringLocalizer.h"
#include "kivo/CThreadLocalStorage.h"
#include "kivo/CThreadLocalStorageManager.h"
#include "kivo/CValueStoreManager.h"
#include "kivo/CXmlValueStoreFactory.h"
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"
#include "kivo/gui/CImageScanConverterManager.h"
#include "kivo/gui/CRGBAImageScanConverterFactory.h"
#include "kivo/imaging/win32/CImaging.h"
#include "kivo/media/win32/CSystem.h"
#include "kivo/win32/CDiskStreamFactory.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CFileTypesManager.h"
#include "kivo/win32/CFileWatcherFactory.h"
#include "kivo/win32/CHelpManager.h"
#include "kivo/win32/CIconFactory.h"
#include "kivo/win32/CMailFactory.h"
#include "kivo/win32/CMutexFactory.h"
#include "kivo/win32/CPathes.h"
#include "kivo/win32/CRegistryValueStoreFactory.h"
#include "kivo/win32/CSignalFactory.h"
#include "kivo/win32/CSimpleThreadLocalStorageFactory.h"
#include "kivo/win32/CSystem.h"
#include "kivo/win32/CSystemInformation.h"
#include "kivo/win32/CThreadManager.h"
#include "kivo/win32/CTimeManager.h"

namespace kivo {

// Not a registry entry: the registry and createMutex each call it directly.
template <>
P<IMutexFactory> createGlobalInstance<IMutexFactory>() {
    return make<win32::CMutexFactory>();
}

// The tracker comes from its class's own create function, where most creators here call make
// directly.
template <>
P<IAllocationTracker> createGlobalInstance<IAllocationTracker>() {
    return CAllocationTracker::create();
}

// The disk file system is added before the manager is returned, so whoever receives the manager
// from here finds it already present. The device file system is not added here; its own creator
// further down does that, which keeps this creator from having to build it.
template <>
P<IFileSystemManager> createGlobalInstance<IFileSystemManager>() {
    P<CFileSystemManager> manager = make<CFileSystemManager>();
    manager->addFileSystem(make<win32::CFileSystem>());
    return manager;
}

template <>
P<IFileTypesManager> createGlobalInstance<IFileTypesManager>() {
    return make<win32::CFileTypesManager>();
}

template <>
P<IFileWatcherFactory> createGlobalInstance<IFileWatcherFactory>() {
    return make<win32::CFileWatcherFactory>();
}

template <>
P<IHelpManager> createGlobalInstance<IHelpManager>() {
    return make<win32::CHelpManager>();
}

template <>
P<IIconFactory> createGlobalInstance<IIconFactory>() {
    return make<win32::CIconFactory>();
}

// The manager starts with a single converter factory, the RGBA one. It is added before the return,
// so the manager is not handed out empty.
template <>
P<gui::IImageScanConverterManager> createGlobalInstance<gui::IImageScanConverterManager>() {
    P<gui::CImageScanConverterManager> manager = make<gui::CImageScanConverterManager>();
    manager->addFactory(make<gui::CRGBAImageScanConverterFactory>());
    return manager;
}

template <>
P<ILogManager> createGlobalInstance<ILogManager>() {
    return make<CLogManager>();
}

template <>
P<IMailFactory> createGlobalInstance<IMailFactory>() {
    return make<win32::CMailFactory>();
}

// A different kind from the plain ISystem further down: the two interfaces and their classes share
// names and differ only by namespace, so the media qualifier must stay on both the kind and the
// class.
template <>
P<media::ISystem> createGlobalInstance<media::ISystem>() {
    return make<media::win32::CSystem>();
}

template <>
P<IPathes> createGlobalInstance<IPathes>() {
    return make<win32::CPathes>();
}

template <>
P<ISignalFactory> createGlobalInstance<ISignalFactory>() {
    return make<win32::CSignalFactory>();
}

// Serves only the platform-specific factory kind. The thread-local storage and its manager are
// separate kinds, with creators at the end that use classes outside the win32 namespace.
template <>
P<ISimpleThreadLocalStorageFactory> createGlobalInstance<ISimpleThreadLocalStorageFactory>() {
    return make<win32::CSimpleThreadLocalStorageFactory>();
}

// Disk streams are the only kind of stream registered here, added before the manager is returned.
template <>
P<IStreamManager> createGlobalInstance<IStreamManager>() {
    P<CStreamManager> manager = make<CStreamManager>();
    manager->addStreamFactory(make<win32::CDiskStreamFactory>());
    return manager;
}

template <>
P<IStringLocalizer> createGlobalInstance<IStringLocalizer>() {
    return make<CStringLocalizer>();
}

template <>
P<ISystem> createGlobalInstance<ISystem>() {
    return make<win32::CSystem>();
}

template <>
P<ISystemInformation> createGlobalInstance<ISystemInformation>() {
    return make<win32::CSystemInformation>();
}

template <>
P<IThreadManager> createGlobalInstance<IThreadManager>() {
    return make<win32::CThreadManager>();
}

template <>
P<ITimeManager> createGlobalInstance<ITimeManager>() {
    return make<win32::CTimeManager>();
}

// Three stores are registered in a fixed order: registry, then XML, then JSON. A new factory added
// here takes its place in that order, so put it where it should stand relative to these.
template <>
P<IValueStoreManager> createGlobalInstance<IValueStoreManager>() {
    P<CValueStoreManager> manager = make<CValueStoreManager>();
    manager->addFactory(make<win32::CRegistryValueStoreFactory>());
    manager->addFactory(make<CXmlValueStoreFactory>());
    manager->addFactory(make<CJsonValueStoreFactory>());
    return manager;
}

// The device file systems join the file-system manager when they are first
// created; the manager is created first if needed, on this thread.
template <>
P<imaging::IImaging> createGlobalInstance<imaging::IImaging>() {
    return imaging::win32::CImaging::create();
}

template <>
P<filesystem::wmd::win32::CWMDFileSystem>
createGlobalInstance<filesystem::wmd::win32::CWMDFileSystem>() {
    // One object serves both sides: the pointer added to the file-system manager is the same one
    // returned to the caller, so both refer to a single device file system.
    P<filesystem::wmd::win32::CWMDFileSystem> fileSystem = make<filesystem::wmd::win32::CWMDFileSystem>();
    // Asking for the manager here may run its creator first, which adds the disk file system; the
    // device one then follows it. The dependency must stay one-way: if the manager's creator asked
    // for this kind in turn, each would need the other to be finished first.
    getGlobalInstance<IFileSystemManager>()->addFileSystem(fileSystem);
    return fileSystem;
}

// The interface kind gets its object from the class's create function and does not touch the
// file-system manager itself. The explicit registration belongs to the creator for the class kind
// above; repeating it here would risk adding a file system twice.
template <>
P<filesystem::wmd::win32::IWMDFileSystem>
createGlobalInstance<filesystem::wmd::win32::IWMDFileSystem>() {
    return filesystem::wmd::win32::CWMDFileSystem::create();
}

// Registered under the concrete class, as the two thread-local kinds below are, so callers must
// ask for the class itself and not for an interface.
template <>
P<CMersenneTwisterRandomNumberGenerator> createGlobalInstance<CMersenneTwisterRandomNumberGenerator>() {
    return CMersenneTwisterRandomNumberGenerator::create();
}

// The manager and the storage below are independent entries: neither creator asks for the other,
// so these two functions impose no order between them.
template <>
P<CThreadLocalStorageManager> createGlobalInstance<CThreadLocalStorageManager>() {
    return make<CThreadLocalStorageManager>();
}

template <>
P<CThreadLocalStorage> createGlobalInstance<CThreadLocalStorage>() {
    return make<CThreadLocalStorage>();
}

} // namespace kivo
