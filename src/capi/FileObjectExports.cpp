// File-object exports: what a file-object handle, or a cursor handle for the
// item it stands on, tells about its item. The URI texts never fail to come
// back: every failure gives "file:///".
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/IFileObject.h"
#include "kivo/IURI.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// A new "file:///"; null only when even that cannot be allocated. Made
// outside the frame, so nothing may escape.
wchar_t* fileRootText() noexcept {
    try {
        return toText(String(L"file:///"));
    } catch (...) {
        return nullptr;
    }
}

// The frame of a URI text: "file:///" for an invalid handle, no URI and any
// failure.
template <class Body>
wchar_t* uriText(Body&& body) {
    wchar_t* text = guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        P<IURI> uri = body();
        return uri ? toText(uri->toString()) : nullptr;
    });
    return text ? text : fileRootText();
}

} // namespace

extern "C" {

KIVO_API int KIVO_CALL KIVO_FileObjectGetType(KIVO_HANDLE object) {
    return guarded<int>(-1, [&] { return static_cast<int>(objectOf<IFileObject>(object)->getType()); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectIsFile(KIVO_HANDLE object) {
    return guarded<KIVO_BOOL>(0, [&] { return toBool(objectOf<IFileObject>(object)->isFile()); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectIsFolder(KIVO_HANDLE object) {
    return guarded<KIVO_BOOL>(0, [&] { return toBool(objectOf<IFileObject>(object)->isFolder()); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectMightContainFolders(KIVO_HANDLE object) {
    return guarded<KIVO_BOOL>(0, [&] { return toBool(objectOf<IFileObject>(object)->mightContainFolders()); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectMightContainNonVirtualItems(KIVO_HANDLE object) {
    return guarded<KIVO_BOOL>(0, [&] {
        return toBool(objectOf<IFileObject>(object)->mightContainNonVirtualItems());
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileObjectGetName(KIVO_HANDLE object) {
    return guarded<wchar_t*>(nullptr, [&] { return toText(objectOf<IFileObject>(object)->getName()); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileObjectGetURI(KIVO_HANDLE object) {
    return uriText([&] { return objectOf<IFileObject>(object)->getURI(); });
}

// Choice 1 is the icon of the item's open state (an opened folder).
KIVO_API wchar_t* KIVO_CALL KIVO_FileObjectGetIconURI(KIVO_HANDLE object, int iconChoice) {
    return uriText([&] { return objectOf<IFileObject>(object)->getIconURI(iconChoice == 1); });
}

KIVO_API KIVO_INT64 KIVO_CALL KIVO_FileObjectGetModifiedTimeMicros(KIVO_HANDLE object) {
    return guarded<KIVO_INT64>(-1, [&] { return objectOf<IFileObject>(object)->getModifiedTimeMicros(); });
}

} // extern "C"
