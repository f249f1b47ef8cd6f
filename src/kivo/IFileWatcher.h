// Watches folders, named by "file" or "shellid" URI, and tells its listeners
// of items created, deleted, renamed or changed in their attributes.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IFileWatcherListener;
class IURI;

class IFileWatcher : public virtual IBase {
public:
    // Starts watching the folder (its URI ends with "/"), and below it when
    // recursive. Empty, relative and non-folder URIs, other schemes and a
    // folder the system refuses to watch are ignored without a report.
    virtual void addUri(const IURI* folder, bool recursive) = 0;
    // A frail entry: the caller keeps the listener alive until it removes it.
    virtual void addListener(IFileWatcherListener* listener) = 0;
    // The watcher holds a reference until the entry is removed.
    virtual void addOwnedListener(IFileWatcherListener* listener) = 0;
    // Removes the first entry of this listener; false when there was none.
    virtual bool removeListener(IFileWatcherListener* listener) = 0;
    // Stops watching every folder; the listeners stay.
    virtual void clear() = 0;
};

} // namespace kivo
