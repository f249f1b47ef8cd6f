/*
 * Answers a URI whose file extension is ".chm", in any letter case, with a CChmHelp, and others or
 * null with null.
 */
#include "kivo/win32/CHelpManager.h"

#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CChmHelp.h"

namespace kivo {
namespace win32 {

CHelpManager::CHelpManager() {}

P<IHelp> CHelpManager::CreateHelp(const IURI* uri) {
    if (!uri)
        return nullptr;
    if (wideOf(String(uri->getFileExtension()->toLowerCase())) != L".chm")
        return nullptr;
    return make<CChmHelp>(uri);
}

} // namespace win32
} // namespace kivo
