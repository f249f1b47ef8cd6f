// The file system of media players reached through Windows Media Device
// Manager; serves "wmd" URIs.
#pragma once

#include "kivo/IFileSystem.h"
#include "kivo/P.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class IWMDFileSystem : public virtual IFileSystem {
};

} // namespace win32
} // namespace wmd
} // namespace filesystem

template <class I> P<I> createGlobalInstance();
// The registry's media-player file system instance, so both keys hold one object.
template <> P<filesystem::wmd::win32::IWMDFileSystem>
createGlobalInstance<filesystem::wmd::win32::IWMDFileSystem>();

} // namespace kivo
