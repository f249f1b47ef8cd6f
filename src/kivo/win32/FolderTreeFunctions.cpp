/*
 * Keeps one process-wide table, returned by reference so that single entries can be exchanged.
 */
#include "kivo/win32/FolderTreeFunctions.h"

namespace kivo {
namespace win32 {

FolderTreeFunctions& folderTreeFunctions() {
    // Filled by position: deleteFile and removeDirectory share a signature, so swapping them would
    // still compile.
    static FolderTreeFunctions functions = {&::FindFirstFileW,     &::FindNextFileW, &::FindClose,
                                            &::GetFileAttributesW, &::SetFileAttributesW,
                                            &::DeleteFileW,        &::RemoveDirectoryW};
    return functions;
}

} // namespace win32
} // namespace kivo
