// Handles of file objects, cursors and volumes for the tests of the exports
// that read them, made by the file-system manager's own exports, and handles
// of the tests' own objects beside them.
#pragma once

#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/IBase.h"

#include "capi/HostTestSupport.h"

#include <string>
#include <vector>

namespace kivo {
namespace test {

inline KIVO_HANDLE fileObjectHandle(const std::wstring& uri) {
    return KIVO_FileSystemManagerGetFileObject(uri.c_str());
}

inline KIVO_HANDLE folderCursorHandle(const std::wstring& uri) {
    return KIVO_FileSystemManagerCreateFolderContentsCursor(uri.c_str(), nullptr);
}

inline KIVO_HANDLE volumeHandle(const std::wstring& id) {
    return KIVO_FileSystemManagerGetVolume(id.c_str());
}

inline KIVO_HANDLE volumeHandleFromURI(const std::wstring& uri) {
    return KIVO_FileSystemManagerGetVolumeFromURI(uri.c_str());
}

// Every disk volume's id.
inline std::vector<std::wstring> volumeIds() {
    std::vector<std::wstring> ids;
    Handle names(KIVO_FileSystemManagerGetVolumeIDEnum(nullptr));
    while (KIVO_EnumHasMore(names.get()))
        ids.push_back(takeText(KIVO_FileSystemGetNextVolumeID(names.get())));
    return ids;
}

// The next URI's text, kNullText when there is none.
inline std::wstring nextURIText(KIVO_HANDLE enumeration) {
    return takeText(KIVO_FileSystemGetNextMountURI(enumeration));
}

// A new handle of an object of the test's own.
inline KIVO_HANDLE handleOf(IBase* object) {
    return capi::toHandleAllowingNone(object);
}

} // namespace test
} // namespace kivo
