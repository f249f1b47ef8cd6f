// The failure of an audio operation. Audio failures carry a null type title;
// only the message tells them apart.
#pragma once

#include "kivo/CException.h"

namespace kivo {
namespace media {

class CMediaException : public CException {
public:
    explicit CMediaException(const String& message, const String& type = String(nullptr));
};

} // namespace media
} // namespace kivo
