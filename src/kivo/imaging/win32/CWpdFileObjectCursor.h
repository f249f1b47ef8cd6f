// The items of one folder of a WPD device, all read when the cursor is
// filled; between moves the cursor answers as the file object it stands on.
// Standing on no item (before the first next or after the last) it answers
// as nothing: false, 0, null, all bits set for the size, and its setters
// raise CInvalidObjectStateError.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/imaging/win32/CWpdFileObject.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <cstdint>
#include <deque>

namespace kivo {
namespace imaging {
namespace win32 {

class CWpdFileObjectCursor : public CObject, public virtual IFileObjectCursor {
public:
    // An empty cursor over the folder at folderPath, on the device's
    // connection content.
    CWpdFileObjectCursor(IPortableDeviceContent* content, const String& folderPath);

    // Appended after the items added before.
    void add(const P<CWpdFileObject>& item);

    bool next() override;
    // A new cursor over the children of the current item, all read now;
    // null when the current item is no folder. One unreadable child fails
    // the whole listing.
    P<IFileObjectCursor> createSubFolderCursor() override;

    int32_t getType() override;
    bool isFile() override;
    bool isFolder() override;
    bool mightContainFolders() override;
    bool mightContainNonVirtualItems() override;
    String getName() override;
    uint64_t getSize() override;
    int64_t getAccessedTimeMicros() override;
    int64_t getModifiedTimeMicros() override;
    int64_t getCreatedTimeMicros() override;
    void setCreatedTimeMicros(int64_t micros) override;
    uint32_t getAttributes() override;
    void setAttributes(uint32_t attributes) override;
    P<IURI> getURI() override;
    P<IURI> getIconURI(bool open) override;
    String getTypeName() override;

private:
    CWpdFileObject& currentForChange();

    std::deque<P<CWpdFileObject>> m_pending;
    kivo::win32::TComPointer<IPortableDeviceContent> m_content;
    P<CWpdFileObject> m_current;
    String m_folderPath;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
