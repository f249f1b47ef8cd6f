#include "kivo/win32/ShellMediaNotifications.h"

#include "kivo/win32/ProcedureAddress.h"

#include <shlobj.h>

namespace kivo {
namespace win32 {

namespace {

// Older shells export both functions by ordinal only.
constexpr WORD kRegisterOrdinal = 2;
constexpr WORD kDeregisterOrdinal = 4;

// Interrupt and shell level, recursive, plus the bits the shell's own
// callers pass. Without SHCNRF_NewDelivery the message carries the item-id
// lists itself, so nothing has to be locked and freed.
constexpr int kSources = 0x2381F;

using RegisterFunction = ULONG(WINAPI*)(HWND, int, LONG, UINT, int, const SHChangeNotifyEntry*);
using DeregisterFunction = BOOL(WINAPI*)(ULONG);

HMODULE shell() {
    static const HMODULE module = LoadLibraryW(L"shell32.dll");
    return module;
}

} // namespace

ULONG registerShellMediaNotifications(HWND window) {
    static const RegisterFunction shellRegister =
        procedureOf<RegisterFunction>(shell(), MAKEINTRESOURCEA(kRegisterOrdinal));
    if (!shellRegister)
        return 0;
    SHChangeNotifyEntry everything = {nullptr, TRUE};
    return shellRegister(window, kSources, SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED, kShellMediaNotificationMessage,
                         1, &everything);
}

void deregisterShellMediaNotifications(ULONG id) {
    static const DeregisterFunction shellDeregister =
        procedureOf<DeregisterFunction>(shell(), MAKEINTRESOURCEA(kDeregisterOrdinal));
    if (shellDeregister && id != 0)
        shellDeregister(id);
}

} // namespace win32
} // namespace kivo
