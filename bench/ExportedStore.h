// A value store opened through kivo.dll as a host opens one, over a fresh
// copy of a benchmark's settings file.
#pragma once

#include "kivo/kivo.h"

#include <windows.h>

#include <string>

namespace bench {

inline KIVO_HANDLE openCopyThroughTheExports(const std::wstring& source, const std::wstring& copy) {
    CopyFileW(source.c_str(), copy.c_str(), FALSE);
    wchar_t* uri = KIVO_NativePathToUri(copy.c_str());
    KIVO_HANDLE store = KIVO_OpenValueStore(uri, 3);
    KIVO_freeWideString(uri);
    return store;
}

} // namespace bench
