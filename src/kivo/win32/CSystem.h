// The Windows system hub: the operating-system services behind ISystem, and
// the library's work loop. A window timer on the hub's hidden window ticks
// the registered workers, then the thread's message queue is pumped, then
// the posted actions run, then (when anything ran) the idle callbacks. All of
// it happens on the thread that owns the window, while that thread pumps.
#pragma once

#include "kivo/CPartitionedBucket.h"
#include "kivo/CWorkerManager.h"
#include "kivo/CallbackList.h"
#include "kivo/IMutex.h"
#include "kivo/TFrailArray.h"
#include "kivo/win32/CWindowTimer.h"
#include "kivo/win32/IWin32System.h"
#include "kivo/win32/IWin32SystemMessageHandler.h"

namespace kivo {

class IArray;
class IFileSystem;
class IPathes;

namespace win32 {

class CSystem : public CWorkerManager, public virtual IWin32System, public CWindowTimer::ITimerListener {
public:
    // The message the hub posts to its window to wake a waiting loop.
    static const UINT kWakeUpMessage = WM_USER + 0x14D;

    // On the thread that will own the work loop; raises CError "Error
    // creating window." when the hidden window cannot be made.
    CSystem();
    ~CSystem() override;

    // The CSystem part of an object, or null.
    static CSystem* cast(IBase* object, bool followRedirect);

    // One cycle of the work loop.
    void work() override;
    // The hub as a worker reports no period and no last work time of its own.
    int64_t getLastWorkTime() override;
    int32_t getInterval() override;
    void addManager(IWorkerManager* manager) override;
    bool removeManager(IWorkerManager* manager) override;

    void addWorker(IWorker* worker) override;
    void addOwnedWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    // Recomputes the workers' interval and retimes the work loop.
    void workerChanged(IWorker* worker) override;

    void onTimer(CWindowTimer* timer) override;

    CallbackList& getWorkLoopCallbacks() override;
    void addSubSystem(const String& type, IBase* object) override;
    bool removeSubSystem(const String& type, IBase* object) override;
    P<IBase> getSubSystem(const String& type) override;
    P<IBase> findSubSystem(const String& type) override;
    P<IEnum> getSubSystems(const String& type) override;
    P<IURI> getMainExecutableFile() override;
    String getLineSeparator() override;
    void runMessageLoop() override;
    void processNextMessage() override;
    void postAction(IAction* action) override;
    void quitMessageLoop() override;
    bool isQuitRequested() override;
    void setExitCode(int32_t code) override;
    int32_t getExitCode() override;
    // A null URI gives the null string.
    String uriToNativePath(const IURI* uri, bool nonFileAsText) override;
    P<IURI> nativePathToUri(const String& path) override;
    void setWorkLoopTimerEnabled(bool enabled) override;
    void addWorkLoopListener(IWorkLoopListener* listener) override;
    void addOwnedWorkLoopListener(IWorkLoopListener* listener) override;
    bool removeWorkLoopListener(IWorkLoopListener* listener) override;
    bool SetThreadExecutionState(int32_t flags) override;

    // Offers a message to the handlers, last added first; true when one consumed it.
    virtual bool dispatchToMessageHandlers(MSG* message);

    // The message pump of the calling thread, reaching the global hub.
    // Handles one waiting message; false when none was waiting.
    static bool processPendingMessage();
    // Waits for one message and handles it.
    static void waitAndProcessMessage();
    // Under the hub's mutex, handles at most one waiting message.
    bool processPendingMessageLocked();

    // The timer that drives the work loop; null while the loop is disabled.
    P<CWindowTimer> getWorkLoopTimer();

    // The timer period of a workers' interval: 100 ms without one, never
    // below 20 ms.
    static int32_t workLoopPeriodOf(int32_t interval);

private:
    // Makes the window and the timer on the calling thread and starts ticking.
    void startWorkLoop();
    void stopWorkLoop();
    static P<IURI> findMainExecutable(IPathes* pathes);

    P<IPathes> m_pathes;
    bool m_workLoopTimerEnabled;
    P<CWindowTimer> m_timer;
    CWorkerManager m_workerIdentity;
    TFrailArray<IWin32SystemMessageHandler> m_messageHandlers;
    TFrailArray<IWorkLoopListener> m_workLoopListeners;
    P<CMessageWindow> m_messageWindow;
    P<IMutex> m_mutex;
    CPartitionedBucket m_subSystems;
    bool m_quitRequested;
    int32_t m_exitCode;
    P<IArray> m_postedActions;
    P<IURI> m_mainExecutable;
    String m_lineSeparator;
    CallbackList m_idleCallbacks;
    P<IFileSystem> m_fileSystem;
};

} // namespace win32
} // namespace kivo
