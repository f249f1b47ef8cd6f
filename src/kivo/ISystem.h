// The operating-system services of the system hub, which is also the
// library's work loop: a worker manager ticked by a window timer on the
// hidden window of the thread that owns it, with message loops, posted
// actions, idle callbacks, quit requests and sub-systems by type.
#pragma once

#include "kivo/IWorkerManager.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class CallbackList;
class IAction;
class IEnum;
class IURI;
class IWorkLoopListener;

class ISystem : public virtual IWorkerManager {
public:
    // The idle callbacks of the work loop; callers link their nodes in.
    virtual CallbackList& getWorkLoopCallbacks() = 0;

    // Objects registered by type; types compare without regard to case, and
    // the null string as a type means every type.
    virtual void addSubSystem(const String& type, IBase* object) = 0;
    virtual bool removeSubSystem(const String& type, IBase* object) = 0;
    // The first object of the type; CNoSuchObjectError when there is none.
    virtual P<IBase> getSubSystem(const String& type) = 0;
    // The first object of the type, or null.
    virtual P<IBase> findSubSystem(const String& type) = 0;
    virtual P<IEnum> getSubSystems(const String& type) = 0;

    virtual P<IURI> getMainExecutableFile() = 0;
    // "\r\n".
    virtual String getLineSeparator() = 0;

    // Pumps the calling thread's messages until a quit is requested.
    virtual void runMessageLoop() = 0;
    // Waits for one message and handles it.
    virtual void processNextMessage() = 0;
    // From any thread: the action runs in the next cycle, on the hub's thread.
    virtual void postAction(IAction* action) = 0;
    // From any thread: ends the message loop; the request stays for good.
    virtual void quitMessageLoop() = 0;
    virtual bool isQuitRequested() = 0;
    // Only stored and returned.
    virtual void setExitCode(int32_t code) = 0;
    virtual int32_t getExitCode() = 0;

    // The native path of a "file" URI or of a URI without scheme; for any
    // other scheme the URI text when nonFileAsText is true.
    virtual String uriToNativePath(const IURI* uri, bool nonFileAsText) = 0;
    virtual P<IURI> nativePathToUri(const String& path) = 0;

    // Off: no window, no timer, no ticks. On: the calling thread takes over
    // the work loop.
    virtual void setWorkLoopTimerEnabled(bool enabled) = 0;
    virtual void addWorkLoopListener(IWorkLoopListener* listener) = 0;
    virtual void addOwnedWorkLoopListener(IWorkLoopListener* listener) = 0;
    virtual bool removeWorkLoopListener(IWorkLoopListener* listener) = 0;

    // Flags 2 (continuous), 4 (display required) and 8 (system required);
    // true when the system reported a previous state.
    virtual bool SetThreadExecutionState(int32_t flags) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<ISystem> createGlobalInstance<ISystem>();

} // namespace kivo
