// The audio system over PortAudio.
#pragma once

#include "kivo/CObject.h"
#include "kivo/media/ISystem.h"

namespace kivo {
namespace media {
namespace win32 {

class CSystem : public CObject, public virtual ISystem {
public:
    CSystem();
};

} // namespace win32
} // namespace media
} // namespace kivo
