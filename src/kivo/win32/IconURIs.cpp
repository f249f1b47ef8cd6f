#include "kivo/win32/IconURIs.h"

#include "kivo/CInt.h"
#include "kivo/CStringFormat.h"
#include "kivo/CURI.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/win32/CWin32IconHandleURI.h"

namespace kivo {
namespace win32 {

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

} // namespace win32
} // namespace kivo
