/*
 * Walks the items of one device folder front to back. Items enter through add and wait in
 * m_pending; next moves the first of them into m_current, and the getters forward to it or give a
 * neutral answer when there is none. createSubFolderCursor fills a further cursor with the current
 * folder's children over the same device content.
 */
#include "kivo/imaging/win32/CWpdFileObjectCursor.h"

#include "kivo/CInvalidObjectStateError.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/imaging/win32/WpdChildObjects.h"

namespace kivo {
namespace imaging {
namespace win32 {

CWpdFileObjectCursor::CWpdFileObjectCursor(IPortableDeviceContent* content, const String& folderPath)
    : m_content(kivo::win32::TComPointer<IPortableDeviceContent>::share(content)),
      m_folderPath(stringOf(wideOf(folderPath))) {}

void CWpdFileObjectCursor::add(const P<CWpdFileObject>& item) {
    m_pending.push_back(item);
}

// An item leaves the queue as it becomes current, so the cursor cannot go back. At the end
// m_current is cleared, which returns the getters to their neutral answers; an item added later is
// still found by another call.
bool CWpdFileObjectCursor::next() {
    if (m_pending.empty()) {
        m_current = nullptr;
        return false;
    }
    m_current = m_pending.front();
    m_pending.pop_front();
    return true;
}

P<IFileObjectCursor> CWpdFileObjectCursor::createSubFolderCursor() {
    if (!m_current || !m_current->isFolder())
        return nullptr;
    // The URI carries both things the children need: its path becomes their parent path, and its
    // fragment is the device id.
    P<IURI> uri = m_current->getURI();
    String path = uri->getPath();
    String deviceId = uri->getFragment();
    P<CWpdFileObjectCursor> cursor = make<CWpdFileObjectCursor>(m_content.get(), path);
    forEachChildObject(m_content.get(), wideOf(m_current->getObjectId()),
                       String("could not create device content enum"), [&](const std::wstring& childId) {
                           cursor->add(make<CWpdFileObject>(m_content.get(), deviceId, stringOf(childId), path));
                           return true;
                       });
    return cursor;
}

// The getters tolerate a missing item, but a setter must not seem to succeed. With an item
// present, both setters still raise, as CWpdFileObject refuses them with CError.
CWpdFileObject& CWpdFileObjectCursor::currentForChange() {
    if (!m_current)
        throw CInvalidObjectStateError(String("the cursor stands on no item"), this);
    return *m_current;
}

// Without an item this says kFile while isFile says false, so the type alone does not show whether
// the cursor stands on something.
int32_t CWpdFileObjectCursor::getType() {
    return m_current ? m_current->getType() : kFile;
}

bool CWpdFileObjectCursor::isFile() {
    return m_current && m_current->isFile();
}

bool CWpdFileObjectCursor::isFolder() {
    return m_current && m_current->isFolder();
}

bool CWpdFileObjectCursor::mightContainFolders() {
    return m_current && m_current->mightContainFolders();
}

bool CWpdFileObjectCursor::mightContainNonVirtualItems() {
    return m_current && m_current->mightContainNonVirtualItems();
}

String CWpdFileObjectCursor::getName() {
    return m_current ? m_current->getName() : String(nullptr);
}

uint64_t CWpdFileObjectCursor::getSize() {
    return m_current ? m_current->getSize() : ~static_cast<uint64_t>(0);
}

int64_t CWpdFileObjectCursor::getAccessedTimeMicros() {
    return m_current ? m_current->getAccessedTimeMicros() : 0;
}

int64_t CWpdFileObjectCursor::getModifiedTimeMicros() {
    return m_current ? m_current->getModifiedTimeMicros() : 0;
}

int64_t CWpdFileObjectCursor::getCreatedTimeMicros() {
    return m_current ? m_current->getCreatedTimeMicros() : 0;
}

void CWpdFileObjectCursor::setCreatedTimeMicros(int64_t micros) {
    currentForChange().setCreatedTimeMicros(micros);
}

uint32_t CWpdFileObjectCursor::getAttributes() {
    return m_current ? m_current->getAttributes() : 0;
}

void CWpdFileObjectCursor::setAttributes(uint32_t attributes) {
    currentForChange().setAttributes(attributes);
}

P<IURI> CWpdFileObjectCursor::getURI() {
    return m_current ? m_current->getURI() : nullptr;
}

P<IURI> CWpdFileObjectCursor::getIconURI(bool open) {
    return m_current ? m_current->getIconURI(open) : nullptr;
}

String CWpdFileObjectCursor::getTypeName() {
    return m_current ? m_current->getTypeName() : String(nullptr);
}

} // namespace win32
} // namespace imaging
} // namespace kivo
