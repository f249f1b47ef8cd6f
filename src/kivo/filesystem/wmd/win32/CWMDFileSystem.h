// The media-player file system over Windows Media Device Manager. Its own
// registry entry is keyed by this class; IWMDFileSystem's entry holds the same object.
#pragma once

#include "kivo/CObject.h"
#include "kivo/filesystem/wmd/win32/IWMDFileSystem.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileSystem : public CObject, public virtual IWMDFileSystem {
public:
    CWMDFileSystem();
};

} // namespace win32
} // namespace wmd
} // namespace filesystem

// Builds the media-player file system and adds it to the global file-system manager.
template <> P<filesystem::wmd::win32::CWMDFileSystem>
createGlobalInstance<filesystem::wmd::win32::CWMDFileSystem>();

} // namespace kivo
