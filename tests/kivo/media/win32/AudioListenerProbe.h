// A recording listener for the audio tests: keeps what each call brought
// and answers onAudioData as told.
#pragma once

#include "kivo/CObject.h"
#include "kivo/media/IAudioInDeviceListener.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kivo {
namespace test {

// Copies what each call brings, so a test can look at it after the caller's buffer is gone. Probes
// that share a journal show the order of calls across them; the journal is not owned and must
// outlive those calls. Only the two counters are atomic, so the other fields should be read once
// no call is running.
class AudioListenerProbe : public CObject, public virtual media::IAudioInDeviceListener {
public:
    explicit AudioListenerProbe(std::vector<std::string>* journal = nullptr, std::string name = "")
        : m_journal(journal), m_name(std::move(name)) {}

    bool onAudioData(const void* data, int byteCount) override {
        ++dataCalls;
        lastData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + byteCount);
        if (m_journal)
            m_journal->push_back(m_name + " data");
        // Runs after the data is recorded, so it can inspect the new bytes; its result replaces
        // answer.
        if (onData)
            return onData();
        return answer;
    }

    void onVolumeInfo(media::CVolumeInfo* levels) override {
        ++levelCalls;
        hadLevels = levels != nullptr;
        // Null levels leave first and second at their earlier values.
        if (levels) {
            first = levels->firstLevel;
            second = levels->secondLevel;
        }
        if (m_journal)
            m_journal->push_back(m_name + " levels");
    }

    // A trailing odd byte is dropped: 5 bytes give 2 samples.
    std::vector<int16_t> lastSamples16() const {
        std::vector<int16_t> samples(lastData.size() / 2);
        if (!samples.empty())
            std::memcpy(samples.data(), lastData.data(), samples.size() * 2);
        return samples;
    }

    bool answer = true;
    std::function<bool()> onData;
    std::atomic<int> dataCalls{0};
    std::atomic<int> levelCalls{0};
    std::vector<uint8_t> lastData;
    bool hadLevels = false;
    double first = -1.0;
    double second = -1.0;

private:
    std::vector<std::string>* m_journal;
    std::string m_name;
};

} // namespace test
} // namespace kivo
