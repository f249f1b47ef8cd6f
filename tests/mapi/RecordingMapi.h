// The tests' own MAPI32.DLL, loaded by the test before the library loads it
// by name, so that both reach the same copy and the record outlives the
// library's FreeLibrary. A test that finds some other MAPI32.DLL must not
// send: that one would start a mail program.
#pragma once

#include "mapi/RecordingMapiRecord.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kivo {
namespace test {

// A recorded text as a string; "(null)" for a null pointer.
inline std::string recordedText(const char* text) {
    return text ? std::string(text) : std::string("(null)");
}

class RecordingMapi {
public:
    explicit RecordingMapi(ULONG result = 0) : m_module(LoadLibraryA("MAPI32.DLL")) {
        if (m_module) {
            m_record = reinterpret_cast<RecordingMapiRecordFunction>(
                reinterpret_cast<void*>(GetProcAddress(m_module, "RecordingMapi_Record")));
            m_reset = reinterpret_cast<RecordingMapiResetFunction>(
                reinterpret_cast<void*>(GetProcAddress(m_module, "RecordingMapi_Reset")));
        }
        if (isLoaded())
            m_reset(result);
    }
    ~RecordingMapi() {
        if (m_module)
            FreeLibrary(m_module);
    }
    RecordingMapi(const RecordingMapi&) = delete;
    RecordingMapi& operator=(const RecordingMapi&) = delete;

    // True when MAPI32.DLL is the recording one.
    bool isLoaded() const { return m_record && m_reset; }
    // Forgets the calls so far; MAPISendMail answers result from now on.
    void reset(ULONG result) const { m_reset(result); }
    const RecordedMail& mail() const { return *m_record(); }

    // Class and name of each recipient, as "1 a", in the order received.
    std::vector<std::string> recipients() const {
        std::vector<std::string> result;
        for (ULONG i = 0; mail().recipients && i < mail().recipientCount; ++i) {
            const RecordedRecipient& r = mail().recipients[i];
            result.push_back(std::to_string(r.recipientClass) + " " + recordedText(r.name));
        }
        return result;
    }
    // Path name of each file, in the order received.
    std::vector<std::string> filePaths() const {
        std::vector<std::string> result;
        for (ULONG i = 0; mail().files && i < mail().fileCount; ++i)
            result.push_back(recordedText(mail().files[i].pathName));
        return result;
    }

private:
    HMODULE m_module;
    RecordingMapiRecordFunction m_record = nullptr;
    RecordingMapiResetFunction m_reset = nullptr;
};

} // namespace test
} // namespace kivo
