// A volume listener that writes down what it hears, from any thread, as
// "added <root URI>" and "removed <root URI>".
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/IURI.h"
#include "kivo/TestText.h"

#include <mutex>
#include <string>
#include <vector>

namespace kivo {
namespace test {

class CRecordingVolumeListener : public CObject, public virtual IFileSystemVolumeListener {
public:
    void onVolumeAdded(IFileSystem* fileSystem, const IURI* root) override { record(L"added ", fileSystem, root); }
    void onVolumeRemoved(IFileSystem* fileSystem, const IURI* root) override {
        record(L"removed ", fileSystem, root);
    }

    std::vector<std::wstring> heard() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_heard;
    }
    IFileSystem* lastFileSystem() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fileSystem;
    }

private:
    void record(const wchar_t* what, IFileSystem* fileSystem, const IURI* root) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heard.push_back(what + (root ? wideText(root->toString()) : std::wstring(L"(null)")));
        m_fileSystem = fileSystem;
    }

    std::mutex m_mutex;
    std::vector<std::wstring> m_heard;
    IFileSystem* m_fileSystem = nullptr;
};

} // namespace test
} // namespace kivo
