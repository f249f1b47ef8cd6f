// The WPD streams on a simulated device against the simulator's own IStream
// used directly: a 64 MB object read in small and large pieces, and a copy
// of a 64 MB disk file onto the device against ReadFile into the new
// object's stream.
#include "Bench.h"
#include "CopyFiles.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IInStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/CWpdSimulator.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

using kivo::win32::TComPointer;

// Sets up one simulated device for the whole process and moves 64 MB from and to it, once through
// the library's streams and file copy and once through the device's COM interfaces. device()
// installs the simulator on first use, and the library bodies reach it through onDevice(). The
// baselines open the device anew in each run with openContent(), so their times include connecting
// as well as moving the data.
const wchar_t kDevice[] = L"\\\\?\\usb#vid_0001&pid_0002#BENCH#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";
const DWORD kObjectSize = 64 * 1024 * 1024;

// A device with one 64 MB object "big.bin" (o1) in its storage s1.
kivo::test::CWpdSimulator& device() {
    // The simulator is created once and never deleted, so it stays valid for whatever still uses
    // it while the program ends.
    static kivo::test::CWpdSimulator* simulator = [] {
        auto* wpd = new kivo::test::CWpdSimulator();
        kivo::test::CSimulatedDeviceServices::install(wpd, nullptr);
        wpd->addDevice(kDevice);
        wpd->addFolder(kDevice, L"s1", L"DEVICE", L"Storage");
        std::string data(kObjectSize, '\0');
        // Each byte is the low eight bits of i * 31, for example 279 at index 9, stored as 23. As
        // 31 is odd, the pattern runs through all 256 values before it repeats.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 31);
        wpd->addFile(kDevice, L"o1", L"s1", L"big.bin", data);
        // "wpd" URIs open through the stream manager once the imaging file system exists.
        kivo::getGlobalInstance<kivo::imaging::IImaging>();
        return wpd;
    }();
    return *simulator;
}

kivo::P<kivo::IURI> onDevice(const wchar_t* path) {
    // Called for its effect alone: the device has to exist before a URI naming it is opened.
    device();
    return kivo::imaging::win32::makeDeviceURI(kivo::String(path), kivo::String(kDevice));
}

const bench::CopyFiles& files() {
    static bench::CopyFiles instance(L"kivo-bench-wpd-64mb");
    return instance;
}

TComPointer<IPortableDeviceContent> openContent() {
    // Relies on the simulator being installed already, since nothing in here calls device(). The
    // content interface holds its own COM reference and can be returned after the device pointer
    // is gone.
    TComPointer<IPortableDevice> portable;
    kivo::win32::createDeviceServiceObject(CLSID_PortableDevice, IID_IPortableDevice, portable.receiveVoid());
    TComPointer<IPortableDeviceValues> client(kivo::imaging::win32::createClientInformation());
    portable->Open(kDevice, client.get());
    TComPointer<IPortableDeviceContent> content;
    portable->Content(content.receive());
    return content;
}

void readWithStream(int32_t pieceSize) {
    // Kept between runs, so that allocating it is not timed again. It holds 1 MB, which is the
    // largest pieceSize allowed.
    static std::vector<char> buffer(1024 * 1024);
    kivo::P<kivo::IInStream> in = kivo::openInStream(*onDevice(L"/s1/o1"), 1);
    int64_t total = 0;
    // A read of 0 bytes ends the loop. With full pieces, 64 MB takes 16,384 reads of 4 KB or 64 of
    // 1 MB.
    while (int32_t n = in->read(buffer.data(), pieceSize))
        total += n;
    bench::keep(total);
}

void readWithDeviceStream(ULONG pieceSize) {
    static std::vector<char> buffer(1024 * 1024);
    TComPointer<IPortableDeviceContent> content = openContent();
    TComPointer<IPortableDeviceResources> resources;
    content->Transfer(resources.receive());
    DWORD optimal = 0;
    TComPointer<IStream> stream;
    resources->GetStream(L"o1", WPD_RESOURCE_DEFAULT, STGM_READ, &optimal, stream.receive());
    int64_t total = 0;
    ULONG n = 0;
    // The end may show as a result other than S_OK or as S_OK with no bytes; either stops the
    // loop. The optimal size from GetStream is left aside, so that both bodies read in the same
    // pieces.
    while (stream->Read(buffer.data(), pieceSize, &n) == S_OK && n > 0)
        total += n;
    bench::keep(total);
}

void copyWithDeviceStream() {
    TComPointer<IPortableDeviceContent> content = openContent();
    TComPointer<IPortableDeviceValues> values;
    kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceValues, IID_IPortableDeviceValues,
                                           values.receiveVoid());
    values->SetStringValue(WPD_OBJECT_PARENT_ID, L"s1");
    values->SetStringValue(WPD_OBJECT_NAME, L"copy.bin");
    // The object's size is announced before its data, so it has to agree with the length of the
    // source file.
    values->SetUnsignedLargeIntegerValue(WPD_OBJECT_SIZE, kObjectSize);
    DWORD optimal = 0;
    TComPointer<IStream> stream;
    content->CreateObjectWithPropertiesAndData(values.get(), stream.receive(), &optimal, nullptr);
    // Pieces have the size the device asked for when the object was created.
    std::vector<char> buffer(optimal);
    HANDLE file = CreateFileW(files().source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    ULONG written = 0;
    while (ReadFile(file, buffer.data(), optimal, &n, nullptr) && n > 0)
        stream->Write(buffer.data(), n, &written);
    CloseHandle(file);
    // WPD completes the new object only on Commit, so this must come before looking it up by name.
    stream->Commit(STGC_DEFAULT);
    // Lets go of the stream before the object behind it is deleted.
    stream.reset();
    // Only one copy stays on the device between runs.
    std::wstring id = device().childNamed(kDevice, L"s1", L"copy.bin");
    // Lookup and deletion belong to the timed body, so the baseline's figure includes them.
    kivo::imaging::win32::deleteDeviceObject(content.get(), id, false);
}

KIVO_BENCHMARK({"read a 64 MB WPD object in 4 KB reads", "device IStream, 4 KB",
    [] { readWithStream(4096); },
    [] { readWithDeviceStream(4096); }});

KIVO_BENCHMARK({"read a 64 MB WPD object in 1 MB reads", "device IStream, 1 MB",
    [] { readWithStream(1024 * 1024); },
    [] { readWithDeviceStream(1024 * 1024); }});

KIVO_BENCHMARK({"copyFile of a 64 MB disk file onto a device", "ReadFile + device IStream",
    [] {
        // Every run names the same target path, and this body deletes nothing itself.
        kivo::P<kivo::IURI> target = onDevice(L"/s1/copy.bin");
        kivo::getGlobalInstance<kivo::imaging::IImaging>()->copyFile(bench::CopyFiles::uriOf(files().source), target,
                                                                     true, nullptr);
    },
    [] { copyWithDeviceStream(); }});

} // namespace
