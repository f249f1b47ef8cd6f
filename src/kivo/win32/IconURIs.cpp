/*
 * Builds icon URIs from an index, a file path or a handle, and resolves icon URIs to icon handles.
 * loadIconFromURI picks the route by scheme: "winModRes" goes through getResourceModule and
 * getResourceName to LoadImageW, "winHandle" through parseIconHandle, and other schemes are read
 * as a file path for loadIconFromFile. Nothing is kept between calls.
 */
#include "kivo/win32/IconURIs.h"

#include "kivo/CInt.h"
#include "kivo/CInt64.h"
#include "kivo/CStringFormat.h"
#include "kivo/CURI.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/win32/CWin32IconHandleURI.h"
#include "kivo/win32/IconFileCheck.h"

namespace kivo {
namespace win32 {

namespace {

String withoutLeadingSlash(const String& path) {
    return path->startsWith("/", 0) ? path.subString(1, -1) : path;
}

} // namespace

P<IURI> createSystemIconURI(int32_t index) {
    CStringFormat format(String(L"winsysicon:%d"));
    format.doInt(index, true);
    return P<IURI>(CURI::create(format.toString()));
}

P<IURI> createIconFileURI(const String& nativePath, int32_t index) {
    P<IURI> file = toUri(nativePath);
    String none(nullptr);
    return P<IURI>(CURI::createFromParts(String(L"iconfile"), file->getPath(), file->getHost(), none,
                                         none, none, CInt::toString(index)));
}

P<IURI> createIconHandleURI(HICON icon) {
    return P<IURI>(make<CWin32IconHandleURI>(icon));
}

HMODULE getResourceModule(const IURI* uri) {
    String authority = uri->getAuthority();
    if (authority->isEmpty())
        return GetModuleHandleW(nullptr);
    // The cast keeps the low 32 bits, so a negative decimal gives back its bit pattern: "-65536"
    // becomes 0xFFFF0000, which is then widened with zeros.
    uint32_t handle = static_cast<uint32_t>(CInt64::parse(authority, 10));
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(handle));
}

String getResourceName(const IURI* uri) {
    String path = uri->getPath();
    if (path->isNull())
        return path;
    return withoutLeadingSlash(path).replace("*", "#");
}

HICON parseIconHandle(const IURI* uri) {
    String path = uri->getPath();
    if (path->isNull())
        return nullptr;
    uint32_t handle = static_cast<uint32_t>(CInt64::parseUnsigned(withoutLeadingSlash(path), 10));
    return reinterpret_cast<HICON>(static_cast<uintptr_t>(handle));
}

HICON loadIconFromFile(const String& nativePath, int cx, int cy) {
    if (nativePath->isNull())
        return nullptr;
    // path points into wide's data, so wide must stay in scope until LoadImageW has returned.
    String wide = String::toWChar(nativePath);
    LPCWSTR path = static_cast<LPCWSTR>(wide->getData());
    // This check has to come before LoadImageW, which would otherwise parse whatever sizes and
    // offsets the file claims.
    if (!isSoundIconFile(path))
        return nullptr;
    return static_cast<HICON>(LoadImageW(nullptr, path, IMAGE_ICON, cx, cy, LR_LOADFROMFILE));
}

HICON loadIconFromURI(const IURI* uri, int cx, int cy, UINT flags, bool& callerOwns) {
    callerOwns = false;
    if (uri->hasScheme(String(L"winModRes"))) {
        HMODULE module = getResourceModule(uri);
        String name = getResourceName(uri);
        if (name->isNull())
            return nullptr;
        name = String::toWChar(name);
        return static_cast<HICON>(
            LoadImageW(module, static_cast<LPCWSTR>(name->getData()), IMAGE_ICON, cx, cy, flags));
    }
    if (uri->hasScheme(String(L"winHandle")))
        return parseIconHandle(uri);
    // Set before the load is tried, so it is true even when null comes back; test the icon before
    // destroying it.
    callerOwns = true;
    return loadIconFromFile(toNativePath(uri, false), cx, cy);
}

} // namespace win32
} // namespace kivo
