// File-type exports: the shell's type of an extension or a URI, with its
// display name, icon and associated application.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IFileType.h"
#include "kivo/IFileTypesManager.h"
#include "kivo/IURI.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// The URI's text; null for no URI.
wchar_t* toURIText(const P<IURI>& uri) {
    return uri ? toText(uri->toString()) : nullptr;
}

} // namespace

extern "C" {

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileTypeGetFileTypeFromExtension(const wchar_t* extension) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        // Only null is turned away; an empty extension is passed to the manager.
        if (!extension)
            return nullptr;
        return toHandle(getGlobalInstance<IFileTypesManager>()->getFileTypeFromExtension(textOf(extension)).get());
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileTypeGetFileTypeFromURI(const wchar_t* uri) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!uri)
            return nullptr;
        // The local reference keeps the URI alive while the manager works with the bare pointer.
        P<IURI> parsed = CURI::create(textOf(uri));
        // A null type gives a null handle and leaves the last error clear, so the host can tell
        // "no type" from a thrown failure.
        return toHandle(getGlobalInstance<IFileTypesManager>()->getFileTypeFromURI(parsed.get()).get());
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileTypeGetDisplayName(KIVO_HANDLE fileType) {
    // The object's reference is held to the end of the statement, so the name is copied for the
    // host before it is released.
    return guarded<wchar_t*>(nullptr, [&] { return toText(objectOf<IFileType>(fileType)->getDisplayName()); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileTypeGetIconURI(KIVO_HANDLE fileType) {
    // A type without an icon URI gives null with a clear last error, the same answer as an invalid
    // handle gets.
    return guarded<wchar_t*>(nullptr, [&] { return toURIText(objectOf<IFileType>(fileType)->getIconURI()); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileTypeGetAssociatedApplicationName(KIVO_HANDLE fileType) {
    return guarded<wchar_t*>(nullptr, [&] {
        return toText(objectOf<IFileType>(fileType)->getAssociatedApplicationName());
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_FileTypeGetAssociatedApplicationURI(KIVO_HANDLE fileType) {
    return guarded<wchar_t*>(nullptr, [&] {
        // As with the icon, no application URI is an ordinary null result and not an error.
        return toURIText(objectOf<IFileType>(fileType)->getAssociatedApplicationURI());
    });
}

} // extern "C"
