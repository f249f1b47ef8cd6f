// URI exports: a host creates URIs, reads their parts as string handles,
// tests them, and resolves and relativises them in place.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CURI.h"
#include "kivo/IURI.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// A string handle of one text part of the handle's URI.
template <class Getter>
KIVO_HANDLE part(KIVO_HANDLE uri, Getter getter) {
    // The getter runs inside the frame, so a bad handle, a getter that throws and a string that
    // cannot be made all end as a null handle. The reference from objectOf lasts until the end of
    // the statement and so holds the URI while it is read.
    return guarded<KIVO_HANDLE>(nullptr, [&] { return toStringHandle(getter(*objectOf<IURI>(uri))); });
}

// The yes-or-no counterpart of part. Since the tester is called inside the frame, it may throw,
// which the exports with a second argument rely on. A 0 means no or a failure.
template <class Test>
KIVO_BOOL test(KIVO_HANDLE uri, Test tester) {
    return guarded<KIVO_BOOL>(0, [&] { return toBool(tester(*objectOf<IURI>(uri))); });
}

// A null text where one is required fails like an invalid handle: quietly.
String requiredText(const wchar_t* text) {
    // To be called only from within a guarded frame, as the exception would otherwise leave the C
    // function.
    if (!text)
        throw InvalidHandle();
    // An empty text is accepted; only a null one is refused.
    return textOf(text);
}

} // namespace

extern "C" {

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_CreateUri(void) {
    return guarded<KIVO_HANDLE>(nullptr, [&] { return toHandle(CURI::create()); });
}

// A null text is not refused here, unlike in KIVO_IURI_CreateUri4: it becomes the null string and
// gives an empty URI.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_CreateUri2(const wchar_t* text) {
    return guarded<KIVO_HANDLE>(nullptr, [&] { return toHandle(CURI::create(textOf(text))); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_CreateUri3(KIVO_HANDLE base, KIVO_HANDLE relative) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        // Both handles are resolved before anything is created, and if either is invalid, the
        // answer is null.
        P<IURI> baseURI = objectOf<IURI>(base);
        P<IURI> relativeURI = objectOf<IURI>(relative);
        return toHandle(CURI::create(baseURI.get(), relativeURI.get()));
    });
}

// Scheme and path must be given, the other five may be null. With scheme L"http", path L"/a", host
// L"h" and null for the rest, the port, user info, query and fragment reach createFromParts as
// null strings.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_CreateUri4(const wchar_t* scheme, const wchar_t* path,
                                                    const wchar_t* host, const wchar_t* port,
                                                    const wchar_t* userInfo, const wchar_t* query,
                                                    const wchar_t* fragment) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        // The required parts are checked in statements of their own, so a missing one ends the
        // call before the optional texts are converted.
        String schemePart = requiredText(scheme);
        String pathPart = requiredText(path);
        return toHandle(CURI::createFromParts(schemePart, pathPart, textOf(host), textOf(port),
                                              textOf(userInfo), textOf(query), textOf(fragment)));
    });
}

// Like the getters below, this answers a string handle and not a text pointer such as the path
// exports return.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getScheme(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getScheme(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getPath(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getPath(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getEscapedPath(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getEscapedPath(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getFilename(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getFilename(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getEscapedFilename(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getEscapedFilename(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getItemname(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getItemname(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getFileExtension(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getFileExtension(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getEscapedFileExtension(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getEscapedFileExtension(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getFragment(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getFragment(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getEscapedFragment(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.getEscapedFragment(); });
}

// Uses the same helper for the whole URI, as a part is simply whatever text the getter returns.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_toString(KIVO_HANDLE uri) {
    return part(uri, [](const IURI& u) { return u.toString(); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getFolderURI(KIVO_HANDLE uri) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        // A URI may have no folder to answer. That gives a null handle too, but without counting
        // as a failure, so a host tells the two apart by the last error.
        return toHandleAllowingNone(objectOf<IURI>(uri)->getFolderURI());
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IURI_getParentFolderURI(KIVO_HANDLE uri) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        // No parent is likewise an answer and not an error.
        return toHandleAllowingNone(objectOf<IURI>(uri)->getParentFolderURI());
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasScheme(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.hasScheme(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasScheme2(KIVO_HANDLE uri, const wchar_t* scheme) {
    // Capturing by reference is fine because the lambda has run before test returns. The handle is
    // resolved first and the scheme checked after it; a null scheme gives 0.
    return test(uri, [&](const IURI& u) { return u.hasScheme(requiredText(scheme)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasFilename(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.hasFilename(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasItemname(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.hasItemname(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasFileExtension(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.hasFileExtension(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasFileExtension2(KIVO_HANDLE uri, const wchar_t* extension) {
    // As with the scheme, a null extension is refused inside the frame and gives 0, instead of
    // falling back to the test for having any extension.
    return test(uri, [&](const IURI& u) { return u.hasFileExtension(requiredText(extension)); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_hasParentFolder(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.hasParentFolder(); });
}

// An invalid handle gives 0 here as well, so a 0 alone does not prove that there is a URI with
// content.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isEmpty(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.isEmpty(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isRelative(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.isRelative(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isHierarchical(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.isHierarchical(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isFolder(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.isFolder(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isRoot(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.isRoot(); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IURI_isRootFolder(KIVO_HANDLE uri) {
    return test(uri, [](const IURI& u) { return u.isRootFolder(); });
}

// Changes the URI behind the first handle itself, so whoever shares that object sees the new
// value. Nothing is returned, which leaves the last error as the only sign of a failure.
KIVO_API void KIVO_CALL KIVO_IURI_makeAbsolute(KIVO_HANDLE uri, KIVO_HANDLE base) {
    guarded([&] {
        P<IURI> changed = objectOf<IURI>(uri);
        // The base is resolved before the change starts, so an invalid base leaves the URI as it
        // was.
        P<IURI> baseURI = objectOf<IURI>(base);
        changed->makeAbsolute(baseURI.get());
    });
}

// Also works in place, so a host that still needs the absolute form must keep it in a separate URI
// beforehand.
KIVO_API void KIVO_CALL KIVO_IURI_makeRelative(KIVO_HANDLE uri, KIVO_HANDLE base) {
    guarded([&] {
        P<IURI> changed = objectOf<IURI>(uri);
        // Resolved ahead of the change for the same reason as in KIVO_IURI_makeAbsolute.
        P<IURI> baseURI = objectOf<IURI>(base);
        changed->makeRelative(baseURI.get());
    });
}

} // extern "C"
