/*
 * Hands out a process-wide function pointer by reference; its default forwards to the folder with
 * no bind context, character count or attributes.
 */
#include "kivo/win32/ParseDisplayNameFunction.h"

namespace kivo {
namespace win32 {

namespace {

HRESULT folderParseDisplayName(IShellFolder* folder, HWND owner, LPWSTR name, LPITEMIDLIST* list) {
    return folder->ParseDisplayName(owner, nullptr, name, nullptr, list, nullptr);
}

} // namespace

ParseDisplayNameFunction& parseDisplayNameFunction() {
    static ParseDisplayNameFunction function = &folderParseDisplayName;
    return function;
}

} // namespace win32
} // namespace kivo
