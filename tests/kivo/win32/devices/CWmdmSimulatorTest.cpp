// The WMDM simulator seen through the declared interfaces: a threaded insert
// that drives a minimal operation object on a thread of the simulator, a
// cancelled one, and device messages from the simulator's own apartment.
#include "kivo/win32/devices/CWmdmSimulator.h"

#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace kivo {
namespace test {
namespace {

const wchar_t* const kPlayer = L"WPDBusEnum\\player#0001";

// The smallest operation that hands a text to an insert and records how the
// transfer ended; it refuses the block cancelAtBlock, counted from 1.
class COperation : public IWMDMOperation3 {
public:
    // Zero means the operation never cancels: m_blocks is raised before it is compared with
    // m_cancelAt, so the smallest value compared is 1.
    COperation(std::string source, int cancelAtBlock = 0) : m_source(std::move(source)), m_cancelAt(cancelAtBlock) {}

    STDMETHOD(QueryInterface)(REFIID interfaceId, void** object) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IWMDMOperation || interfaceId == IID_IWMDMOperation3) {
            *object = static_cast<IWMDMOperation3*>(this);
            // COM requires a reference for every pointer handed out, so the count goes up before
            // the caller sees S_OK.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_references; }
    // Release only counts and never deletes, because the tests keep the operation on their own
    // stack.
    STDMETHOD_(ULONG, Release)() override { return --m_references; }

    STDMETHOD(BeginRead)() override { return E_FAIL; }
    STDMETHOD(BeginWrite)() override { return S_OK; }
    STDMETHOD(GetObjectName)(LPWSTR, UINT) override { return E_FAIL; }
    STDMETHOD(SetObjectName)(LPWSTR, UINT) override { return S_OK; }
    STDMETHOD(GetObjectAttributes)(DWORD* attributes, _WAVEFORMATEX*) override {
        *attributes = WMDM_FILE_ATTR_FILE;
        return S_OK;
    }
    STDMETHOD(SetObjectAttributes)(DWORD, _WAVEFORMATEX*) override { return S_OK; }
    // The size is returned in two 32-bit halves; the ten-byte text of the tests gives low 10 and
    // high 0.
    STDMETHOD(GetObjectTotalSize)(DWORD* low, DWORD* high) override {
        *low = static_cast<DWORD>(m_source.size());
        *high = 0;
        return S_OK;
    }
    STDMETHOD(SetObjectTotalSize)(DWORD, DWORD) override { return S_OK; }
    STDMETHOD(TransferObjectData)(BYTE*, DWORD*, BYTE*) override { return E_NOTIMPL; }
    // Completion code and thread id are stored before m_ended, the atomic flag. A thread that
    // reads m_ended as true can therefore read the two plain fields as well, so keep the flag
    // last.
    STDMETHOD(End)(HRESULT* completionCode, IUnknown*) override {
        m_endThread = GetCurrentThreadId();
        m_completion = *completionCode;
        m_ended = true;
        return S_OK;
    }
    // On entry *size is the room in data, on return the bytes supplied. With room for 4 bytes a
    // call, "ten bytes!" leaves as 4, 4 and 2 bytes, and a further call would answer S_OK with 0.
    STDMETHOD(TransferObjectDataOnClearChannel)(BYTE* data, DWORD* size) override {
        // With m_cancelAt at 2 the first call still delivers its bytes and the second one refuses,
        // so the cancellation falls in the middle of the transfer.
        if (++m_blocks == m_cancelAt) {
            *size = 0;
            return WMDM_E_USER_CANCELLED;
        }
        // m_position grows only by what was taken here, so it never passes the end of the text and
        // the subtraction cannot wrap.
        DWORD taken = static_cast<DWORD>(std::min<size_t>(*size, m_source.size() - m_position));
        memcpy(data, m_source.data() + m_position, taken);
        m_position += taken;
        *size = taken;
        return S_OK;
    }

    std::atomic<bool> m_ended{false};
    // Equals neither result the tests expect, so a completion code that was never stored fails the
    // comparison.
    HRESULT m_completion = 170;
    DWORD m_endThread = 0;

private:
    std::atomic<ULONG> m_references{1};
    std::string m_source;
    size_t m_position = 0;
    int m_blocks = 0;
    int m_cancelAt;
};

class WmdmSimulatorTest : public ::testing::Test {
protected:
    WmdmSimulatorTest() : m_services(nullptr, &m_wmdm) {
        m_wmdm.addDevice(kPlayer);
        m_wmdm.addFolder(kPlayer, L"/Music");
        // Blocks of 4 bytes split the ten-byte text into several, which gives the cancelling test
        // a second block to refuse.
        m_wmdm.setTransferBlockSize(4);
    }

    // Walks from the manager over device and storage to the control interface and releases each
    // step once the next is held. The caller owns the returned reference. EXPECT is used because
    // gtest's ASSERT macros cannot stand in a function that returns a value.
    IWMDMStorageControl3* musicFolder() {
        IWMDeviceManager2* manager = nullptr;
        EXPECT_EQ(S_OK, win32::createDeviceServiceObject(CLSID_MediaDevMgr, IID_IWMDeviceManager2,
                                                         reinterpret_cast<void**>(&manager)));
        IWMDMDevice* device = nullptr;
        EXPECT_EQ(S_OK, manager->GetDeviceFromCanonicalName(kPlayer, &device));
        manager->Release();
        IWMDMDevice2* device2 = nullptr;
        EXPECT_EQ(S_OK, device->QueryInterface(IID_IWMDMDevice2, reinterpret_cast<void**>(&device2)));
        device->Release();
        IWMDMStorage* storage = nullptr;
        // The device is asked for the folder by its bare name, while the simulator's own methods
        // take the path "/Music".
        EXPECT_EQ(S_OK, device2->GetStorage(L"Music", &storage));
        device2->Release();
        IWMDMStorageControl3* control = nullptr;
        EXPECT_EQ(S_OK, storage->QueryInterface(IID_IWMDMStorageControl3, reinterpret_cast<void**>(&control)));
        storage->Release();
        return control;
    }

    // S_OK says only that the insert was accepted. In thread mode no new storage comes back, hence
    // the check for null, and the outcome reaches the operation through End.
    HRESULT insertThreaded(IWMDMStorageControl3* control, COperation& operation) {
        IWMDMStorage* created = nullptr;
        HRESULT result = control->Insert3(WMDM_MODE_THREAD | WMDM_CONTENT_FILE | WMDM_CONTENT_OPERATIONINTERFACE |
                                              WMDM_STORAGECONTROL_INSERTINTO | WMDM_FILE_CREATE_OVERWRITE,
                                          WMDM_FILE_ATTR_FOLDER, nullptr, const_cast<LPWSTR>(L"song.mp3"),
                                          &operation, nullptr, nullptr, nullptr, &created);
        EXPECT_EQ(nullptr, created);
        return result;
    }

    // Must stay declared before m_services, which receives its address: members are built in
    // declaration order and destroyed in reverse.
    CWmdmSimulator m_wmdm;
    CSimulatedDeviceServices m_services;
};

TEST_F(WmdmSimulatorTest, AThreadedInsertDrivesTheOperationOnAThreadOfItsOwn) {
    IWMDMStorageControl3* control = musicFolder();
    COperation operation("ten bytes!");
    ASSERT_EQ(S_OK, insertThreaded(control, operation));
    // The control goes while the transfer may still be running, so the transfer has to manage
    // without the caller's reference.
    control->Release();
    // The operation lives on this stack and is used by another thread, so the test has to wait for
    // the end before it looks at the results or returns.
    ASSERT_TRUE(m_wmdm.waitForTransfers(10000));

    ASSERT_TRUE(operation.m_ended);
    EXPECT_EQ(S_OK, operation.m_completion);
    EXPECT_NE(GetCurrentThreadId(), operation.m_endThread);
    EXPECT_EQ("ten bytes!", m_wmdm.data(kPlayer, L"/Music/song.mp3"));
    EXPECT_TRUE(m_wmdm.attributes(kPlayer, L"/Music") & WMDM_STORAGE_ATTR_HAS_FILES);
}

TEST_F(WmdmSimulatorTest, AnOperationThatCancelsEndsTheTransferWithoutAFile) {
    IWMDMStorageControl3* control = musicFolder();
    COperation operation("ten bytes!", 2);
    ASSERT_EQ(S_OK, insertThreaded(control, operation));
    control->Release();
    ASSERT_TRUE(m_wmdm.waitForTransfers(10000));

    ASSERT_TRUE(operation.m_ended);
    EXPECT_EQ(WMDM_E_USER_CANCELLED, operation.m_completion);
    // The first block had already been taken when the second was refused, so this also shows that
    // no partial file is left.
    EXPECT_FALSE(m_wmdm.hasStorage(kPlayer, L"/Music/song.mp3"));
}

// A notification sink that records what it hears and in which apartment.
class CSink : public IWMDMNotification {
public:
    STDMETHOD(QueryInterface)(REFIID interfaceId, void** object) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IWMDMNotification) {
            *object = static_cast<IWMDMNotification*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_references; }
    STDMETHOD_(ULONG, Release)() override { return --m_references; }
    STDMETHOD(WMDMMessage)(DWORD type, LPCWSTR name) override {
        // Entering the multithreaded apartment probes the calling thread: S_FALSE means it was
        // already there, S_OK that it was in none, and a failure that it belongs to a
        // single-threaded one. Both success codes need a matching CoUninitialize.
        HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(entered))
            CoUninitialize();
        // The name is copied into a string, so the record does not depend on the sender's buffer
        // after the call.
        heard.push_back({type, name, GetCurrentThreadId(), entered});
        return S_OK;
    }

    struct Heard {
        DWORD type;
        std::wstring name;
        DWORD thread;
        HRESULT apartment;
    };
    // Filled on the simulator's thread and read by the test without a lock or a wait, which relies
    // on plugDevice and unplugDevice delivering their message before they return.
    std::vector<Heard> heard;
    std::atomic<ULONG> m_references{1};
};

TEST_F(WmdmSimulatorTest, DeviceMessagesComeFromTheSimulatorsMultithreadedApartment) {
    IWMDeviceManager2* manager = nullptr;
    ASSERT_EQ(S_OK, win32::createDeviceServiceObject(CLSID_MediaDevMgr, IID_IWMDeviceManager2,
                                                     reinterpret_cast<void**>(&manager)));
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(S_OK, manager->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)));
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(S_OK, container->FindConnectionPoint(IID_IWMDMNotification, &point));
    CSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, point->Advise(&sink, &cookie));

    m_wmdm.plugDevice(L"player#0002");
    m_wmdm.unplugDevice(L"player#0002");

    ASSERT_EQ(2u, sink.heard.size());
    EXPECT_EQ(static_cast<DWORD>(WMDM_MSG_DEVICE_ARRIVAL), sink.heard[0].type);
    EXPECT_EQ(static_cast<DWORD>(WMDM_MSG_DEVICE_REMOVAL), sink.heard[1].type);
    for (const CSink::Heard& heard : sink.heard) {
        EXPECT_EQ(L"player#0002", heard.name);
        EXPECT_NE(GetCurrentThreadId(), heard.thread);
        EXPECT_EQ(S_FALSE, heard.apartment); // already in the multithreaded apartment
    }

    // The sink is on the stack, so it has to be unadvised before the test ends.
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    EXPECT_EQ(0, m_wmdm.advisedSinks());
    point->Release();
    container->Release();
    manager->Release();
}

} // namespace
} // namespace test
} // namespace kivo
