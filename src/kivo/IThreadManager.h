// The thread services: starting threads, yielding, sleeping, the calling
// thread's id and whether it is the process's main thread.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IThread.h"
#include "kivo/P.h"
#include "kivo/TMemberCallback.h"

#include <cstdint>

namespace kivo {

class IThreadManager : public virtual IBase {
public:
    // A new thread running the procedure; it is running when this returns.
    virtual P<IThread> createThread(const TMemberCallback& procedure) = 0;
    // Gives up the processor for 1 ms (more) or for the rest of the time slice.
    virtual void yield(bool more) = 0;
    virtual void sleep(uint32_t milliseconds) = 0;
    virtual uint64_t getCurrentThreadId() = 0;
    // True on the thread of the process with the earliest creation time.
    virtual bool isMainThread() = 0;
};

// IThreadManager::createThread of the global thread manager.
P<IThread> createThread(const TMemberCallback& procedure);

template <class I> P<I> createGlobalInstance();
template <> P<IThreadManager> createGlobalInstance<IThreadManager>();

} // namespace kivo
