// Hears what happens to the items below the folders of a file watcher. Calls
// come on the watcher's worker thread, one at a time.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IURI;

class IFileWatcherListener : public virtual IBase {
public:
    // The kinds of onFileEvent.
    static constexpr int32_t kCreated = 1;
    static constexpr int32_t kDeleted = 2;
    static constexpr int32_t kChanged = 3;
    static constexpr int32_t kRenamed = 4;

    // For a rename, the item is its old name and onFileRenamed follows.
    virtual void onFileEvent(const IURI* item, int32_t kind) = 0;
    virtual void onFileRenamed(const IURI* oldItem, const IURI* newItem) = 0;
};

} // namespace kivo
