// The audio system: lists the audio devices and opens them.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {
namespace media {

class ISystem : public virtual IBase {
};

} // namespace media

template <class I> P<I> createGlobalInstance();
template <> P<media::ISystem> createGlobalInstance<media::ISystem>();

} // namespace kivo
