/*
 * Checks which class serves each kind of global instance, and what the managers among them hold
 * once created. Instances come into being when getGlobalInstance first asks for them, so within a
 * test the order of the calls decides what is registered and where. The fixture empties the
 * registry before and after each test to keep that order under the test's control. The file system
 * tests read the manager's list back to see which file systems have joined it.
 */
#include "kivo/CAllocationTracker.h"
#include "kivo/CFileSystemManager.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CJsonValueStoreFactory.h"
#include "kivo/CLogManager.h"
#include "kivo/CMersenneTwisterRandomNumberGenerator.h"
#include "kivo/CStreamManager.h"
#include "kivo/CURI.h"
#include "kivo/IInStream.h"
#include "kivo/NativePath.h"
#include "kivo/CStringLocalizer.h"
#include "kivo/CThreadLocalStorage.h"
#include "kivo/CThreadLocalStorageManager.h"
#include "kivo/CValueStoreManager.h"
#include "kivo/CXmlValueStoreFactory.h"
#include "kivo/Cast.h"
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"
#include "kivo/gui/CImageScanConverterManager.h"
#include "kivo/gui/CRGBAImageScanConverterFactory.h"
#include "kivo/imaging/win32/CImaging.h"
#include "kivo/media/win32/CSystem.h"
#include "kivo/win32/CDiskInStream.h"
#include "kivo/win32/CDiskStreamFactory.h"
#include "kivo/win32/ScratchFolder.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CFileTypesManager.h"
#include "kivo/win32/CFileWatcherFactory.h"
#include "kivo/win32/CHelpManager.h"
#include "kivo/win32/CIconFactory.h"
#include "kivo/win32/CMailFactory.h"
#include "kivo/win32/CPathes.h"
#include "kivo/win32/CRegistryValueStoreFactory.h"
#include "kivo/win32/CSignalFactory.h"
#include "kivo/win32/CSimpleThreadLocalStorageFactory.h"
#include "kivo/win32/CSystem.h"
#include "kivo/win32/CSystemInformation.h"
#include "kivo/win32/CThreadManager.h"
#include "kivo/win32/CTimeManager.h"
#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/CWpdSimulator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kivo;
namespace wmd = kivo::filesystem::wmd::win32;

namespace {

// Every test starts from a registry without instances, as after the host's
// cleanup. Portable Devices and Media Device Manager are the simulated
// services, with no device.
class GlobalInstanceCreatorsTest : public ::testing::Test {
protected:
    GlobalInstanceCreatorsTest() : m_devices(&m_wpd, &m_wmdm) {}
    // Instances left by an earlier test in the same process would already have joined the
    // managers, and the counts and positions checked below would be off.
    void SetUp() override { CGlobalObjFactory::getFactory().cleanup(); }
    // This runs before the fixture's members are destroyed, so instances that use the simulated
    // services are let go while the simulators still exist.
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    // Both simulators must stay declared ahead of m_devices: it receives their addresses, and
    // members are constructed in this order and destroyed in reverse.
    test::CWpdSimulator m_wpd;
    test::CWmdmSimulator m_wmdm;
    test::CSimulatedDeviceServices m_devices;
};

template <class C, class I>
bool servedBy() {
    return cast<C>(getGlobalInstance<I>().get()) != nullptr;
}

// Asking for the manager creates it if there is none yet. The list is returned by value, so file
// systems that join later do not show in a result already taken.
std::vector<P<IFileSystem>> registeredFileSystems() {
    return checkedCast<CFileSystemManager>(getGlobalInstance<IFileSystemManager>().get())
        ->getFileSystems();
}

} // namespace

TEST_F(GlobalInstanceCreatorsTest, EachKindIsServedByItsClass) {
    // The check is kept as a function, not as its result, so that an instance is asked for in the
    // loop and not while the table is being built.
    struct Case {
        const char* kind;
        std::function<bool()> served;
    };
    // There is no cleanup between rows, so a row may find an instance that an earlier one brought
    // into being. The rows from CWMDFileSystem on use the class itself as the key.
    const Case cases[] = {
        {"IAllocationTracker", servedBy<CAllocationTracker, IAllocationTracker>},
        {"IFileSystemManager", servedBy<CFileSystemManager, IFileSystemManager>},
        {"IFileTypesManager", servedBy<win32::CFileTypesManager, IFileTypesManager>},
        {"IFileWatcherFactory", servedBy<win32::CFileWatcherFactory, IFileWatcherFactory>},
        {"IHelpManager", servedBy<win32::CHelpManager, IHelpManager>},
        {"IIconFactory", servedBy<win32::CIconFactory, IIconFactory>},
        {"gui::IImageScanConverterManager",
         servedBy<gui::CImageScanConverterManager, gui::IImageScanConverterManager>},
        {"ILogManager", servedBy<CLogManager, ILogManager>},
        {"IMailFactory", servedBy<win32::CMailFactory, IMailFactory>},
        {"media::ISystem", servedBy<media::win32::CSystem, media::ISystem>},
        {"IPathes", servedBy<win32::CPathes, IPathes>},
        {"ISignalFactory", servedBy<win32::CSignalFactory, ISignalFactory>},
        {"ISimpleThreadLocalStorageFactory",
         servedBy<win32::CSimpleThreadLocalStorageFactory, ISimpleThreadLocalStorageFactory>},
        {"IStreamManager", servedBy<CStreamManager, IStreamManager>},
        {"IStringLocalizer", servedBy<CStringLocalizer, IStringLocalizer>},
        {"ISystem", servedBy<win32::CSystem, ISystem>},
        {"ISystemInformation", servedBy<win32::CSystemInformation, ISystemInformation>},
        {"IThreadManager", servedBy<win32::CThreadManager, IThreadManager>},
        {"ITimeManager", servedBy<win32::CTimeManager, ITimeManager>},
        {"IValueStoreManager", servedBy<CValueStoreManager, IValueStoreManager>},
        {"imaging::IImaging", servedBy<imaging::win32::CImaging, imaging::IImaging>},
        {"IWMDFileSystem", servedBy<wmd::CWMDFileSystem, wmd::IWMDFileSystem>},
        {"CWMDFileSystem", servedBy<wmd::CWMDFileSystem, wmd::CWMDFileSystem>},
        {"CMersenneTwisterRandomNumberGenerator",
         servedBy<CMersenneTwisterRandomNumberGenerator, CMersenneTwisterRandomNumberGenerator>},
        {"CThreadLocalStorage", servedBy<CThreadLocalStorage, CThreadLocalStorage>},
        {"CThreadLocalStorageManager",
         servedBy<CThreadLocalStorageManager, CThreadLocalStorageManager>},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.served()) << c.kind;
}

TEST_F(GlobalInstanceCreatorsTest, AccessorReturnsTheSameInstanceUntilCleanup) {
    // Held as a P across the cleanup, not as a bare pointer: if the old manager were freed, the
    // new one could be given the same address and the last comparison would fail by chance.
    P<ILogManager> first = getGlobalInstance<ILogManager>();
    EXPECT_EQ(getGlobalInstance<ILogManager>().get(), first.get());
    CGlobalObjFactory::getFactory().cleanup();
    EXPECT_NE(getGlobalInstance<ILogManager>().get(), first.get());
}

TEST_F(GlobalInstanceCreatorsTest, ValueStoreManagerHoldsRegistryXmlAndJsonFactoriesInThatOrder) {
    std::vector<P<IValueStoreFactory>> factories =
        checkedCast<CValueStoreManager>(getGlobalInstance<IValueStoreManager>().get())
            ->getFactories();
    // An assertion that ends the test, because the lines after it index the vector and would read
    // past its end if a factory were missing.
    ASSERT_EQ(factories.size(), 3u);
    EXPECT_NE(cast<win32::CRegistryValueStoreFactory>(factories[0].get()), nullptr);
    EXPECT_NE(cast<CXmlValueStoreFactory>(factories[1].get()), nullptr);
    EXPECT_NE(cast<CJsonValueStoreFactory>(factories[2].get()), nullptr);
}

TEST_F(GlobalInstanceCreatorsTest, StreamManagerServesDiskFilesFromTheStart) {
    test::ScratchFolder folder;
    // No factory is registered by the test itself, so whatever opens this file came with the
    // stream manager's creation.
    P<IURI> file = toUri(String(folder.write(L"a.bin", {1, 2, 3}).c_str()));
    P<IInStream> stream = getGlobalInstance<IStreamManager>()->tryOpenInStream(*file, 1);
    EXPECT_NE(cast<win32::CDiskInStream>(stream.get()), nullptr);
    // A URI with the wpd scheme gives a null stream and no exception, which shows that disk files
    // are served without device paths being taken for them.
    EXPECT_EQ(getGlobalInstance<IStreamManager>()->tryOpenInStream(*CURI::create(String(L"wpd:///a.bin")), 1).get(),
              nullptr);
}

TEST_F(GlobalInstanceCreatorsTest, ScanConverterManagerHoldsTheRGBAFactory) {
    std::vector<P<gui::IImageScanConverterFactory>> factories =
        checkedCast<gui::CImageScanConverterManager>(
            getGlobalInstance<gui::IImageScanConverterManager>().get())
            ->getFactories();
    // Exactly one factory is expected, so adding another to the manager's creation means changing
    // this test too.
    ASSERT_EQ(factories.size(), 1u);
    EXPECT_NE(cast<gui::CRGBAImageScanConverterFactory>(factories[0].get()), nullptr);
}

TEST_F(GlobalInstanceCreatorsTest, FileSystemManagerHoldsOnlyTheWindowsFileSystemAtFirst) {
    std::vector<P<IFileSystem>> fileSystems = registeredFileSystems();
    // The count shows that creating the manager does not bring in the imaging or media file
    // systems; they are absent until something asks for them.
    ASSERT_EQ(fileSystems.size(), 1u);
    EXPECT_NE(cast<win32::CFileSystem>(fileSystems[0].get()), nullptr);
}

TEST_F(GlobalInstanceCreatorsTest, DeviceFileSystemsJoinTheManagerWhenFirstCreated) {
    // The imaging creator creates the manager itself, on this thread.
    imaging::IImaging* imaging = getGlobalInstance<imaging::IImaging>().get();
    // Asked for after imaging, so it must come after it in the manager's list; swapping these two
    // calls would swap positions 1 and 2 below.
    wmd::IWMDFileSystem* media = getGlobalInstance<wmd::IWMDFileSystem>().get();
    // Asking again must not register again. If it did, the list would hold more than the three
    // entries expected below.
    getGlobalInstance<imaging::IImaging>();
    getGlobalInstance<wmd::IWMDFileSystem>();

    std::vector<P<IFileSystem>> fileSystems = registeredFileSystems();
    ASSERT_EQ(fileSystems.size(), 3u);
    EXPECT_NE(cast<win32::CFileSystem>(fileSystems[0].get()), nullptr);
    // The entries are IFileSystem pointers, so they are cast to the interface first held before
    // comparing. This checks that the listed object is the very one handed out, not merely one of
    // the same class.
    EXPECT_EQ(cast<imaging::IImaging>(fileSystems[1].get()), imaging);
    EXPECT_EQ(cast<wmd::IWMDFileSystem>(fileSystems[2].get()), media);
}

// The class key is asked for first, so the interface key must find the object already made. The
// final count of two is the Windows file system and this object; a separate object for each key,
// each registered, would make three.
TEST_F(GlobalInstanceCreatorsTest, BothMediaPlayerKeysHoldOneObject) {
    wmd::CWMDFileSystem* byClass = getGlobalInstance<wmd::CWMDFileSystem>().get();
    wmd::IWMDFileSystem* byInterface = getGlobalInstance<wmd::IWMDFileSystem>().get();
    EXPECT_EQ(cast<wmd::CWMDFileSystem>(byInterface), byClass);
    // It joined the manager once, with its own creation.
    EXPECT_EQ(registeredFileSystems().size(), 2u);
}
