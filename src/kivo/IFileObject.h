// One item of a file system, file or folder, as it stood when the object
// was made. Times are microseconds since 1900-01-01 00:00 UTC; an item
// without a disk path reports size and times with all bits set.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IURI;

class IFileObject : public virtual IBase {
public:
    static constexpr int32_t kFile = 0;
    static constexpr int32_t kFolder = 1;
    // Attribute bits.
    static constexpr uint32_t kHidden = 1;
    static constexpr uint32_t kReadOnly = 2;

    virtual int32_t getType() = 0;
    virtual bool isFile() = 0;
    virtual bool isFolder() = 0;
    // Hints for tree views.
    virtual bool mightContainFolders() = 0;
    virtual bool mightContainNonVirtualItems() = 0;
    // The display name.
    virtual String getName() = 0;
    virtual uint64_t getSize() = 0;
    virtual int64_t getAccessedTimeMicros() = 0;
    virtual int64_t getModifiedTimeMicros() = 0;
    virtual int64_t getCreatedTimeMicros() = 0;
    virtual void setCreatedTimeMicros(int64_t micros) = 0;
    virtual uint32_t getAttributes() = 0;
    virtual void setAttributes(uint32_t attributes) = 0;
    virtual P<IURI> getURI() = 0;
    // The icon of the item's open state (an opened folder) when open is true.
    virtual P<IURI> getIconURI(bool open) = 0;
    virtual String getTypeName() = 0;
};

} // namespace kivo
