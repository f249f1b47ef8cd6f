/*
 * Holds the replaceable function for binding shell folders, which starts out as a plain call of
 * the given desktop folder's BindToObject, asking for IShellFolder.
 */
#include "kivo/win32/BindToShellFolderFunction.h"

namespace kivo {
namespace win32 {

namespace {

HRESULT desktopBindToObject(IShellFolder* desktop, LPCITEMIDLIST list, IShellFolder** folder) {
    return desktop->BindToObject(list, nullptr, IID_IShellFolder, reinterpret_cast<void**>(folder));
}

} // namespace

BindToShellFolderFunction& bindToShellFolderFunction() {
    static BindToShellFolderFunction function = &desktopBindToObject;
    return function;
}

} // namespace win32
} // namespace kivo
