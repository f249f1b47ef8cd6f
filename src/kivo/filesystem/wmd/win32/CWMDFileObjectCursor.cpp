/*
 * Drains the player's enumerator into a queue of file objects and hands them out one at a time.
 * next moves the front of the queue into the current place, and the file-object methods pass their
 * calls to that child, so next must have returned true before they are used. An item passed over
 * is gone from the queue: a cursor makes one pass, and a second one needs a new cursor.
 */
#include "kivo/filesystem/wmd/win32/CWMDFileObjectCursor.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/IString.h"
#include "kivo/StdWString.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/filesystem/wmd/win32/CWMDFileObject.h"
#include "kivo/filesystem/wmd/win32/IWMDFileSystem.h"
#include "kivo/win32/TComPointer.h"

#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

using kivo::win32::TComPointer;

CWMDFileObjectCursor::CWMDFileObjectCursor(const String& deviceId, const String& folderPath,
                                           IWMDMEnumStorage* storages)
    : m_deviceId(deviceId) {
    if (!storages || deviceId->isEmpty())
        throw CWMDError(String("Missing or invalid parameter"), String("CWMDFileObjectCursor::InvalidParameter"), 0,
                        0, String("unknown file"));
    std::wstring folder = wideOf(folderPath);
    // The end is handled first, so the text is not empty when front() is called; the empty path
    // becomes "/" and "Music" becomes "/Music/".
    if (folder.empty() || folder.back() != L'/')
        folder += L'/';
    if (folder.front() != L'/')
        folder.insert(0, 1, L'/');
    m_folderPath = stringOf(folder);
    for (;;) {
        TComPointer<IWMDMStorage> storage;
        ULONG fetched = 0;
        // The end of the list and a failure both give something other than S_OK; the children read
        // so far are kept in either case.
        if (storages->Next(1, storage.receive(), &fetched) != S_OK)
            break;
        if (fetched == 0)
            continue;
        TComPointer<IWMDMStorage2> child;
        // A storage without the IWMDMStorage2 interface goes on as null, which the file object's
        // constructor refuses, so the catch below drops it.
        if (storage && FAILED(storage->QueryInterface(IID_IWMDMStorage2, child.receiveVoid())))
            child.reset();
        // One unusable child must not cost the whole listing. CWMDError is a CError and is caught
        // here; other exceptions leave the constructor.
        try {
            m_children.push_back(make<CWMDFileObject>(m_deviceId, m_folderPath, child.get(), true));
        } catch (const CError&) {
        }
    }
}

bool CWMDFileObjectCursor::next() {
    if (m_children.empty()) {
        // Clearing the current item makes later calls raise an error instead of still answering
        // for the last child.
        m_current = nullptr;
        return false;
    }
    m_current = m_children.front();
    m_children.pop_front();
    return true;
}

P<IFileObjectCursor> CWMDFileObjectCursor::createSubFolderCursor() {
    // Before the first next, and after the last, there is no item, which also gives null.
    if (!m_current || !m_current->isFolder())
        return nullptr;
    // The folder path ends in "/", so "/Music/" and a child "Rock" give "/Music/Rock/".
    P<IURI> folder = makeDeviceURI(m_deviceId, m_folderPath + m_current->getName() + "/", String(nullptr));
    return getGlobalInstance<IWMDFileSystem>()->createFolderContentsCursor(folder.get(), String(nullptr));
}

// The one check that an item is there; the forwarding methods below rely on it and need no null
// test of their own.
IFileObject& CWMDFileObjectCursor::current() {
    if (!m_current)
        throw CInvalidObjectStateError(String("the cursor stands on no item"), this);
    return *m_current;
}

int32_t CWMDFileObjectCursor::getType() {
    return current().getType();
}

bool CWMDFileObjectCursor::isFile() {
    return current().isFile();
}

bool CWMDFileObjectCursor::isFolder() {
    return current().isFolder();
}

bool CWMDFileObjectCursor::mightContainFolders() {
    return current().mightContainFolders();
}

bool CWMDFileObjectCursor::mightContainNonVirtualItems() {
    return current().mightContainNonVirtualItems();
}

String CWMDFileObjectCursor::getName() {
    return current().getName();
}

uint64_t CWMDFileObjectCursor::getSize() {
    return current().getSize();
}

int64_t CWMDFileObjectCursor::getAccessedTimeMicros() {
    return current().getAccessedTimeMicros();
}

int64_t CWMDFileObjectCursor::getModifiedTimeMicros() {
    return current().getModifiedTimeMicros();
}

int64_t CWMDFileObjectCursor::getCreatedTimeMicros() {
    return current().getCreatedTimeMicros();
}

void CWMDFileObjectCursor::setCreatedTimeMicros(int64_t micros) {
    current().setCreatedTimeMicros(micros);
}

uint32_t CWMDFileObjectCursor::getAttributes() {
    return current().getAttributes();
}

// Goes through to the player and, once accepted there, also changes the child's stored attributes,
// so getAttributes on this cursor then shows the new bits.
void CWMDFileObjectCursor::setAttributes(uint32_t attributes) {
    current().setAttributes(attributes);
}

P<IURI> CWMDFileObjectCursor::getURI() {
    return current().getURI();
}

P<IURI> CWMDFileObjectCursor::getIconURI(bool open) {
    return current().getIconURI(open);
}

String CWMDFileObjectCursor::getTypeName() {
    return current().getTypeName();
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
