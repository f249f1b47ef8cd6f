// Hears imaging devices and volumes come and go and writes down each call,
// "connected <id>", "disconnected <id>", "added <root URI>" or
// "removed <root URI>"; it can be made to raise on a device's arrival.
#pragma once

#include "kivo/CError.h"
#include "kivo/CObject.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/IURI.h"
#include "kivo/TestText.h"
#include "kivo/imaging/IImagingDevice.h"
#include "kivo/imaging/IImagingEventListener.h"

#include <mutex>
#include <string>
#include <vector>

namespace kivo {
namespace test {

class CRecordingImagingListener : public CObject,
                                  public virtual imaging::IImagingEventListener,
                                  public virtual IFileSystemVolumeListener {
public:
    void deviceConnected(imaging::IImagingDevice* device) override {
        std::wstring id = wideText(device->getId());
        record(L"connected " + id);
        if (id == raiseOnArrivalOf)
            throw CError(String("listener failed"));
    }
    void deviceDisconnected(imaging::IImagingDevice* device) override {
        record(L"disconnected " + wideText(device->getId()));
    }
    void onVolumeAdded(IFileSystem*, const IURI* volumeRoot) override {
        record(L"added " + wideText(volumeRoot->toString()));
    }
    void onVolumeRemoved(IFileSystem*, const IURI* volumeRoot) override {
        record(L"removed " + wideText(volumeRoot->toString()));
    }

    std::vector<std::wstring> takeCalls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::wstring> calls;
        calls.swap(m_calls);
        return calls;
    }

    std::wstring raiseOnArrivalOf;

private:
    void record(const std::wstring& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }

    std::mutex m_mutex;
    std::vector<std::wstring> m_calls;
};

} // namespace test
} // namespace kivo
