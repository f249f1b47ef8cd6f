// The Windows file system with the disk items and folder listings it does not
// make yet, read here straight from the directory entries, so that the
// manager's existence tests, folder walks and moves run against the real
// disk. It notes the copies and deletes it is asked, with their flags, and
// then makes them as the Windows file system does.
#pragma once

#include "kivo/CFileNotFoundError.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/win32/CFileSystem.h"

#include "kivo/CFakeFileSystem.h"
#include "kivo/TestText.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kivotest {

class CDiskItemsFileSystem : public kivo::win32::CFileSystem {
public:
    std::vector<std::wstring> calls;

    kivo::P<kivo::IFileObject> createFileObject(const kivo::IURI* uri) override {
        std::wstring path = kivo::test::wideText(kivo::toNativePath(uri, false));
        while (path.size() > 3 && path.back() == L'\\')
            path.pop_back();
        WIN32_FILE_ATTRIBUTE_DATA entry;
        if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &entry))
            throw kivo::CFileNotFoundError(uri);
        bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        uint64_t size = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        return kivo::make<CFakeFileObject>(uri, kivo::test::wideText(uri->getItemname()), size, folder);
    }

    // Every item of the folder; folders in folder form.
    kivo::P<kivo::IFileObjectCursor> createFolderContentsCursor(const kivo::IURI* folder,
                                                                const kivo::String&) override {
        std::wstring path = kivo::test::wideText(kivo::toNativePath(folder, false));
        if (path.empty() || path.back() != L'\\')
            path += L'\\';
        std::vector<kivo::P<kivo::IFileObject>> items;
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((path + L"*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                kivo::P<kivo::IURI> uri =
                    kivo::toUri(kivo::String::fromWChar((path + name + (isFolder ? L"\\" : L"")).c_str()));
                items.push_back(kivo::make<CFakeFileObject>(uri, name, entry.nFileSizeLow, isFolder));
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        return kivo::make<CFakeFolderCursor>(std::move(items));
    }

    void copyFile(const kivo::IURI* source, const kivo::IURI* target, bool overwrite,
                  kivo::ICopyFileProgressListener* listener) override {
        calls.push_back(L"copyFile " + name(target));
        kivo::win32::CFileSystem::copyFile(source, target, overwrite, listener);
    }
    bool deleteFile(const kivo::IURI* uri, bool toRecycleBin) override {
        calls.push_back((toRecycleBin ? L"deleteFile to recycle bin " : L"deleteFile ") + name(uri));
        return kivo::win32::CFileSystem::deleteFile(uri, toRecycleBin);
    }
    bool deleteNonEmptyFolder(const kivo::IURI* uri, bool toRecycleBin) override {
        calls.push_back((toRecycleBin ? L"deleteNonEmptyFolder to recycle bin " : L"deleteNonEmptyFolder ") +
                        name(uri));
        return kivo::win32::CFileSystem::deleteNonEmptyFolder(uri, toRecycleBin);
    }

private:
    static std::wstring name(const kivo::IURI* uri) { return kivo::test::wideText(uri->getItemname()); }
};

} // namespace kivotest
