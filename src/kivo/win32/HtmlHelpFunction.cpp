/*
 * Calls HtmlHelpW through a replaceable pointer, without linking to the control. Callers use the
 * reference from htmlHelpFunction, which starts at systemHtmlHelp; its first call loads the
 * control and looks up the export, and each call forwards its arguments unchanged.
 */
#include "kivo/win32/HtmlHelpFunction.h"

#include "kivo/win32/ProcedureAddress.h"

#include <string>

namespace kivo {
namespace win32 {

namespace {

// The control exports HtmlHelpW by ordinal only.
constexpr WORD kHtmlHelpWOrdinal = 15;

// The registered in-process server of the HTML Help control, its
// environment variables expanded; empty when it is not registered.
std::wstring registeredControlPath() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::wstring();
    // The last element stays zero, beyond the size given to the query, because registry strings
    // may come back unterminated.
    wchar_t value[MAX_PATH + 1] = {};
    DWORD type = 0;
    DWORD size = MAX_PATH * sizeof(wchar_t);
    LONG result = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    wchar_t expanded[MAX_PATH + 1] = {};
    DWORD length = ExpandEnvironmentStringsW(value, expanded, MAX_PATH);
    // For a result that does not fit, the call returns the length needed, hence the upper check.
    if (length == 0 || length > MAX_PATH)
        return std::wstring();
    return expanded;
}

HMODULE loadControl() {
    std::wstring registered = registeredControlPath();
    HMODULE control = registered.empty() ? nullptr : LoadLibraryW(registered.c_str());
    // Reached also when a registered path fails to load.
    return control ? control : LoadLibraryW(L"hhctrl.ocx");
}

HtmlHelpFunction locateHtmlHelp() {
    return procedureOf<HtmlHelpFunction>(loadControl(), MAKEINTRESOURCEA(kHtmlHelpWOrdinal));
}

} // namespace

HWND WINAPI systemHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
    // Initialised once, so a failed lookup is kept too and not retried.
    static const HtmlHelpFunction entry = locateHtmlHelp();
    return entry ? entry(caller, file, command, data) : nullptr;
}

HtmlHelpFunction& htmlHelpFunction() {
    static HtmlHelpFunction function = &systemHtmlHelp;
    return function;
}

} // namespace win32
} // namespace kivo
