// The kernel calls of the folder-tree removal, in one table. Tests put a
// listing of their own here to show how links are met, since Wine cannot
// make Windows links and removes a Unix link's empty target with it.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

struct FolderTreeFunctions {
    HANDLE(WINAPI* findFirstFile)(LPCWSTR pattern, LPWIN32_FIND_DATAW entry);
    BOOL(WINAPI* findNextFile)(HANDLE search, LPWIN32_FIND_DATAW entry);
    BOOL(WINAPI* findClose)(HANDLE search);
    DWORD(WINAPI* getFileAttributes)(LPCWSTR path);
    BOOL(WINAPI* setFileAttributes)(LPCWSTR path, DWORD attributes);
    BOOL(WINAPI* deleteFile)(LPCWSTR path);
    BOOL(WINAPI* removeDirectory)(LPCWSTR path);
};

// The system's own unless a test has put others here.
FolderTreeFunctions& folderTreeFunctions();

} // namespace win32
} // namespace kivo
