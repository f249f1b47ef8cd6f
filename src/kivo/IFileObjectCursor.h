// Walks the items of a folder. The cursor is the file object of the item it
// stands on; a new cursor stands before the first item, so callers call next
// before the first read.
#pragma once

#include "kivo/IFileObject.h"
#include "kivo/P.h"

namespace kivo {

class IFileObjectCursor : public virtual IFileObject {
public:
    // False once there is no further item.
    virtual bool next() = 0;
    // A cursor over the current item when it is a folder.
    virtual P<IFileObjectCursor> createSubFolderCursor() = 0;
};

} // namespace kivo
