// AssocGetPerceivedType as the file-types manager calls it. Older shells lack
// it and Wine answers E_NOTIMPL, so tests put a function of their own here to
// give extensions perceived types.
#pragma once

#include <windows.h>
#include <shlwapi.h>

namespace kivo {
namespace win32 {

using PerceivedTypeFunction = HRESULT(WINAPI*)(LPCWSTR extension, PERCEIVED* type, PERCEIVEDFLAG* flags,
                                               LPWSTR* typeText);

// AssocGetPerceivedType of "shlwapi.dll", located on the first call, unless a
// test has put another function here; null when the system has none.
PerceivedTypeFunction& perceivedTypeFunction();

} // namespace win32
} // namespace kivo
