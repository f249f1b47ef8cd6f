// The file system of imaging devices (cameras, phones) reached through
// Windows Portable Devices; serves "wpd" URIs.
#pragma once

#include "kivo/IFileSystem.h"
#include "kivo/P.h"

namespace kivo {
namespace imaging {

class IImaging : public virtual IFileSystem {
};

} // namespace imaging

template <class I> P<I> createGlobalInstance();
// Builds the imaging file system and adds it to the global file-system manager.
template <> P<imaging::IImaging> createGlobalInstance<imaging::IImaging>();

} // namespace kivo
