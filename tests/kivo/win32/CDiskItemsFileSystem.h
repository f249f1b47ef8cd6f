// The Windows file system with its disk file objects and folder cursors
// wired in, which it does not hand out yet, so that the manager's existence
// tests, folder walks and moves run against the real disk. It notes the
// copies and deletes it is asked, with their flags, and then makes them as
// the Windows file system does.
#pragma once

#include "kivo/IURI.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CFileSystemFileObject.h"
#include "kivo/win32/CFileSystemFolderCursor.h"

#include "kivo/TestText.h"

#include <string>
#include <vector>

namespace kivotest {

class CDiskItemsFileSystem : public kivo::win32::CFileSystem {
public:
    std::vector<std::wstring> calls;

    kivo::P<kivo::IFileObject> createFileObject(const kivo::IURI* uri) override {
        return kivo::win32::CFileSystemFileObject::create(uri);
    }
    kivo::P<kivo::IFileObjectCursor> createFolderContentsCursor(const kivo::IURI* folder,
                                                                const kivo::String& pattern) override {
        return kivo::win32::CFileSystemFolderCursor::create(folder, pattern);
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
