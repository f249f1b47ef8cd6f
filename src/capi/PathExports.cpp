// Path exports: the common questions about a path or URI text, answered
// without URI handles, and the conversions between native paths and URI text.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IPathes.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

P<CURI> parse(const wchar_t* text) {
    return CURI::create(textOf(text));
}

// The text getters answer a failure with a copy of their input, which is no
// failure by itself: the caller tells one by the last error.
wchar_t* orCopyOf(wchar_t* result, const wchar_t* input) noexcept {
    if (result || !input)
        return result;
    try {
        return toText(textOf(input));
    } catch (...) {
        return nullptr;
    }
}

// The frame of the part getters: null for a null text; of the parsed URI the
// text that part gives when has finds the part, else a copy of the input; a
// copy of the input on failure.
template <class Has, class Part>
wchar_t* partOrCopy(const wchar_t* uri, Has has, Part part) noexcept {
    return orCopyOf(guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        if (!uri)
            return nullptr;
        P<CURI> parsed = parse(uri);
        return toText(has(*parsed) ? part(*parsed) : textOf(uri));
    }), uri);
}

// A new empty text; null only when even that cannot be made.
wchar_t* emptyText() noexcept {
    try {
        return toText(String());
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" {

KIVO_API wchar_t* KIVO_CALL KIVO_GetFileExtension(const wchar_t* uri) {
    return partOrCopy(uri, [](const CURI& parsed) { return parsed.hasFileExtension(); },
                      [](const CURI& parsed) { return parsed.getFileExtension(); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_GetFilename(const wchar_t* uri) {
    return partOrCopy(uri, [](const CURI& parsed) { return parsed.hasFilename(); },
                      [](const CURI& parsed) { return parsed.getFilename(); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_GetParentFolder(const wchar_t* uri) {
    return partOrCopy(uri, [](const CURI& parsed) { return parsed.hasParentFolder(); },
                      [](const CURI& parsed) {
                          return uriToNativePath(parsed.getParentFolderURI().get(), false);
                      });
}

KIVO_API wchar_t* KIVO_CALL KIVO_GetParentFolderUri(const wchar_t* uri) {
    return partOrCopy(uri, [](const CURI& parsed) { return parsed.hasParentFolder(); },
                      [](const CURI& parsed) { return parsed.getParentFolderURI()->toString(); });
}

KIVO_API wchar_t* KIVO_CALL KIVO_GetScheme(const wchar_t* uri) {
    wchar_t* scheme = guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        if (!uri)
            return toText(String());
        return toText(parse(uri)->getScheme());
    });
    return scheme ? scheme : emptyText();
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_HasFileExtension(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] {
        return toBool(uri && parse(uri)->hasFileExtension());
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_HasFilename(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] {
        return toBool(uri && parse(uri)->hasFilename());
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_HasParentFolder(const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] {
        return toBool(uri && parse(uri)->hasParentFolder());
    });
}

// A null text is parsed as the null string: an empty URI.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IPATHES_IsChildOf(const wchar_t* child, const wchar_t* parent) {
    return guarded<KIVO_BOOL>(0, [&] {
        P<CURI> parentUri = parse(parent);
        P<CURI> childUri = parse(child);
        return toBool(getGlobalInstance<IPathes>()->isChildOf(childUri.get(), parentUri.get()));
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_NativePathToUri(const wchar_t* path) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        String native = textOf(path);
        if (native->isEmpty())
            return nullptr;
        return toText(nativePathToUri(native)->toString());
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_UriToNativePath(const wchar_t* uri) {
    return guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        if (!uri)
            return nullptr;
        P<CURI> parsed = parse(uri);
        return toText(uriToNativePath(parsed.get(), false));
    });
}

} // extern "C"
