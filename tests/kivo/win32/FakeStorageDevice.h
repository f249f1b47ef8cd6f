// A storage device of the test's own in place of DeviceIoControl while the
// object lives: it answers the storage-property query with a descriptor
// whose removable flag, bus type and serial number the test chooses, and
// records what it was asked.
#pragma once

#include "kivo/win32/StorageQueryFunction.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

namespace kivo {
namespace test {

class FakeStorageDevice {
public:
    FakeStorageDevice() : m_previous(win32::storageQueryFunction()) {
        s_current = this;
        win32::storageQueryFunction() = &answer;
    }
    ~FakeStorageDevice() {
        win32::storageQueryFunction() = m_previous;
        s_current = nullptr;
    }
    FakeStorageDevice(const FakeStorageDevice&) = delete;
    FakeStorageDevice& operator=(const FakeStorageDevice&) = delete;

    // The serial number's bytes at the end of the descriptor, with their NUL.
    void setSerialNumber(const std::string& bytes) {
        serialNumber = bytes;
        serialNumberOffset = sizeof(STORAGE_DEVICE_DESCRIPTOR);
    }

    BOOLEAN removableMedia = FALSE;
    STORAGE_BUS_TYPE busType = BusTypeSata;
    DWORD serialNumberOffset = 0;
    std::string serialNumber;
    DWORD failure = 0;  // not 0: the query fails with this error

    // What the last query asked.
    DWORD code = 0;
    std::vector<BYTE> query;
    DWORD outSize = 0;
    int calls = 0;

private:
    static BOOL WINAPI answer(HANDLE, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                              LPDWORD returned, LPOVERLAPPED) {
        FakeStorageDevice& device = *s_current;
        ++device.calls;
        device.code = code;
        device.query.assign(static_cast<BYTE*>(in), static_cast<BYTE*>(in) + inSize);
        device.outSize = outSize;
        if (device.failure) {
            SetLastError(device.failure);
            return FALSE;
        }
        std::vector<BYTE> bytes(sizeof(STORAGE_DEVICE_DESCRIPTOR) + device.serialNumber.size() + 1, 0);
        auto* descriptor = reinterpret_cast<STORAGE_DEVICE_DESCRIPTOR*>(bytes.data());
        descriptor->Version = sizeof(STORAGE_DEVICE_DESCRIPTOR);
        descriptor->Size = static_cast<DWORD>(bytes.size());
        descriptor->RemovableMedia = device.removableMedia;
        descriptor->BusType = device.busType;
        descriptor->SerialNumberOffset = device.serialNumberOffset;
        std::memcpy(bytes.data() + sizeof(STORAGE_DEVICE_DESCRIPTOR), device.serialNumber.data(),
                    device.serialNumber.size());
        DWORD size = bytes.size() < outSize ? static_cast<DWORD>(bytes.size()) : outSize;
        std::memcpy(out, bytes.data(), size);
        *returned = size;
        return TRUE;
    }

    static inline FakeStorageDevice* s_current = nullptr;
    win32::DeviceIoControlFunction m_previous;
};

} // namespace test
} // namespace kivo
