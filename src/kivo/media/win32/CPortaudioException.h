// A PortAudio failure: PortAudio's text and code, "Invalid device (-9996)",
// followed by the host interface's own error for an unanticipated host error.
#pragma once

#include "kivo/media/CMediaException.h"

#include <portaudio.h>

namespace kivo {
namespace media {
namespace win32 {

class CPortaudioException : public CMediaException {
public:
    explicit CPortaudioException(PaError code);

    PaError getCode() const { return m_code; }

private:
    PaError m_code;
};

} // namespace win32
} // namespace media
} // namespace kivo
