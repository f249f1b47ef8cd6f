// Volume exports: a volume's id, label, device, free space, mount points and
// the serial number of the disk under a URI. Unlike the other families, an
// invalid handle gets an answer of its own where there is one to give: an
// empty text, or an enumeration handle that holds nothing; an error inside
// gives null.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CURI.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileSystemVolume.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// Null for a null handle, one that holds nothing and one of another kind.
P<IFileSystemVolume> volumeOf(KIVO_HANDLE handle) {
    if (!isValidObjectHandle(handle))
        return nullptr;
    return static_cast<CInstanceWrapper*>(wrapperOf(handle))->getObject<IFileSystemVolume>();
}

// The frame of a volume text: "" for an invalid handle, null on failure.
template <class Read>
wchar_t* volumeText(KIVO_HANDLE handle, Read read) {
    return guarded<wchar_t*>(nullptr, [&] {
        P<IFileSystemVolume> volume = volumeOf(handle);
        return toText(volume ? read(*volume) : String(L""));
    });
}

} // namespace

extern "C" {

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemVolumeGetId(KIVO_HANDLE volume) {
    return volumeText(volume, [](IFileSystemVolume& v) { return v.getId(); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemVolumeGetLabel(KIVO_HANDLE volume) {
    return volumeText(volume, [](IFileSystemVolume& v) { return v.getLabel(); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemVolumeGetDeviceName(KIVO_HANDLE volume) {
    return volumeText(volume, [](IFileSystemVolume& v) { return v.getDeviceName(); });
}

KIVO_API KIVO_UINT64 KIVO_CALL KIVO_FileSystemVolumeGetFreeSpace(KIVO_HANDLE volume) {
    const KIVO_UINT64 failure = ~KIVO_UINT64(0);
    return guarded<KIVO_UINT64>(failure, [&] {
        P<IFileSystemVolume> v = volumeOf(volume);
        return v ? KIVO_UINT64(v->getFreeSpace()) : failure;
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileSystemVolumeGetMountURIEnum(KIVO_HANDLE volume) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        P<IFileSystemVolume> v = volumeOf(volume);
        return toHandleAllowingNone(v ? v->getMountURIEnum().get() : nullptr);
    });
}

// The URI text is tested before the handle.
KIVO_API wchar_t* KIVO_CALL KIVO_FileSystemVolumeGetPhysicalSerialNumber(KIVO_HANDLE volume, const wchar_t* uri) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        if (!uri)
            return nullptr;
        P<IFileSystemVolume> v = volumeOf(volume);
        if (!v)
            return nullptr;
        CURI parsed(textOf(uri));
        return toText(v->getPhysicalSerialNumber(&parsed));
    });
}

} // extern "C"
