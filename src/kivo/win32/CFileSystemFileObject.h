// One file, folder or drive root of a local or network disk. The directory
// entry is read once, when the object is made, and every query is answered
// from it; only the two setters go back to the disk, and they update the
// entry once the disk has taken the change. The setters are also offered for
// any "file" URI, for listings and shell items that hold no object.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObject.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <cstdint>

namespace kivo {

class IURI;

namespace win32 {

class CFileSystemFileObject : public CObject, public virtual IFileObject {
public:
    // A missing item, and a last segment holding a wildcard, raise
    // CFileNotFoundError naming the URI; other failures CError.
    explicit CFileSystemFileObject(const IURI* uri);
    ~CFileSystemFileObject() override;
    static P<CFileSystemFileObject> create(const IURI* uri);

    // Writes the hidden (1) and read-only (2) bits, keeping every other
    // attribute; answers the attribute word written.
    static uint32_t setFileAttributes(const IURI* uri, uint32_t bits);
    // Opened without backup semantics, so a folder's creation time raises CError.
    static void setFileCreationTime(const IURI* uri, int64_t micros);

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    // The name as the disk stores it; a drive root's is "Label (C:)", or
    // "C:" without a label.
    String getName() override;
    uint64_t getSize() override;
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    void setCreatedTimeMicros(int64_t micros) override;
    uint32_t getAttributes() override;
    void setAttributes(uint32_t attributes) override;
    // The URI as it was given, so a folder named without its final "/" answers so.
    P<IURI> getURI() override;
    // Asks the shell on every call; null when it has no icon.
    P<IURI> getIconURI(bool open) override;
    // The null string when no file type is known for the extension.
    String getTypeName() override;

    // The interface's bits of an attribute word, and the word with bits written in.
    static uint32_t attributeBitsOf(DWORD word);
    static DWORD attributeWordWith(DWORD word, uint32_t bits);

private:
    void readDriveRoot(const IURI* uri, const String& path);

    P<IURI> m_uri;
    WIN32_FIND_DATAW m_findData;
    P<IURI> m_openIconURI;
    P<IURI> m_iconURI;
};

} // namespace win32
} // namespace kivo
