// The file system of imaging devices (cameras, phones) reached through
// Windows Portable Devices; serves "wpd" URIs.
#pragma once

#include "kivo/IFileSystem.h"
#include "kivo/P.h"

namespace kivo {

class IURI;

namespace imaging {

class IImaging : public virtual IFileSystem {
public:
    // A "wpd" URI whose path of display names becomes one of device object
    // ids. A URI it does not convert comes back as an unchanged copy when
    // keepUnconverted is set, else as null.
    virtual P<IURI> convertToSystemURI(const IURI* uri, bool keepUnconverted) = 0;
    // The reverse: object ids to display names; null as above.
    virtual P<IURI> convertToHumanReadableURI(const IURI* uri, bool keepUnconverted) = 0;
    // Kept for the host; nothing in the library reads it.
    virtual void setRegistrationFlag(bool flag) = 0;
};

} // namespace imaging

template <class I> P<I> createGlobalInstance();
// Builds the imaging file system and adds it to the global file-system manager.
template <> P<imaging::IImaging> createGlobalInstance<imaging::IImaging>();

} // namespace kivo
