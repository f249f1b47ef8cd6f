// What both device classes know of their device: its name, PortAudio index,
// host interface and default flag, and a copy of PortAudio's record, which
// PortAudio frees when it terminates. A device belongs to the PortAudio
// session it was listed in; once that session ends its stream and index
// mean nothing, so stream and probe operations refuse to run.
#pragma once

#include "kivo/IArray.h"
#include "kivo/String.h"
#include "kivo/media/CAudioFormat.h"

#include <portaudio.h>

#include <cstdint>

namespace kivo {
namespace media {
namespace win32 {

class CAudioDeviceIdentity {
public:
    enum Direction { kInput, kOutput };

    // Input names are UTF-8, output names code-page text. Raises
    // CMediaException for a host interface other than MME, DirectSound and
    // WASAPI, and "Could not retrieve host info" when PortAudio has none.
    CAudioDeviceIdentity(const PaDeviceInfo* info, int32_t index, Direction direction);

    const String& getName() const { return m_name; }
    int32_t getIndex() const { return m_index; }
    bool isSystemDefault() const { return m_systemDefault; }
    int32_t getMediaAPI() const { return m_mediaApi; }
    // The copied record; its name is not kept.
    const PaDeviceInfo* getInfo() const { return &m_info; }
    int32_t getMaxChannels() const;
    double getDefaultLowLatency() const;

    // The PortAudio session of the listing still runs.
    bool isCurrent() const;
    // CMediaException when it does not.
    void checkCurrent() const;

    // "ID: 3 - Mic (Max. channels: 2 API: WASAPI) [DEFAULT]".
    String describe() const;

    // The formats the device takes in its direction, probed on first use
    // (checkCurrent first), and the best fit among them.
    P<IArray> getSupportedFormats();
    P<CAudioFormat> findBestFittingFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channels);

private:
    PaDeviceInfo m_info;
    int32_t m_index;
    Direction m_direction;
    String m_name;
    int32_t m_mediaApi;
    bool m_systemDefault;
    uint32_t m_session;
    P<IArray> m_supportedFormats;
};

} // namespace win32
} // namespace media
} // namespace kivo
