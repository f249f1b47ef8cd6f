// Cursor exports: stepping a folder's items, the current item's attributes
// and a cursor over the current folder item. A file-object handle that is no
// cursor is answered like an invalid handle.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/IFileObjectCursor.h"

using namespace kivo;
using namespace kivo::capi;

extern "C" {

KIVO_API KIVO_BOOL KIVO_CALL KIVO_FileObjectCursorNext(KIVO_HANDLE cursor) {
    return guarded<KIVO_BOOL>(0, [&] { return toBool(objectOf<IFileObjectCursor>(cursor)->next()); });
}

KIVO_API int KIVO_CALL KIVO_FileObjectCursorGetAttributes(KIVO_HANDLE cursor) {
    return guarded<int>(-1, [&] { return static_cast<int>(objectOf<IFileObjectCursor>(cursor)->getAttributes()); });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_FileObjectCursorCreateSubFolderCursor(KIVO_HANDLE cursor) {
    return guarded<KIVO_HANDLE>(nullptr, [&] {
        return toHandle(objectOf<IFileObjectCursor>(cursor)->createSubFolderCursor().get());
    });
}

} // extern "C"
