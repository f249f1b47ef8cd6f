#include "kivo/win32/CSystem.h"

#include "kivo/CArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMutexHolder.h"
#include "kivo/CNoSuchObjectError.h"
#include "kivo/CUnlock.h"
#include "kivo/Cast.h"
#include "kivo/IAction.h"
#include "kivo/IArray.h"
#include "kivo/IEnum.h"
#include "kivo/IPathes.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/ITimeManager.h"
#include "kivo/IURI.h"
#include "kivo/IWorkLoopListener.h"
#include "kivo/win32/CFileSystem.h"

#include <algorithm>
#include <vector>

namespace kivo {
namespace win32 {

CSystem::CSystem()
    : m_workLoopTimerEnabled(true), m_quitRequested(false), m_exitCode(0), m_postedActions(CArray::create()) {
    m_pathes = getGlobalInstance<IPathes>();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    m_fileSystem = CFileSystem::create();
    m_mutex = createMutex();
    m_lineSeparator = String(L"\r\n");
    startWorkLoop();
    m_mainExecutable = findMainExecutable(m_pathes);
}

CSystem::~CSystem() {
    CLock lock(m_mutex);
    stopWorkLoop();
    while (m_workers.getCount() > 0) {
        PFrail<IWorker> worker = m_workers.get(0);
        CWorkerManager::removeWorker(worker.get());
    }
    while (m_workLoopListeners.getCount() > 0) {
        PFrail<IWorkLoopListener> listener = m_workLoopListeners.get(0);
        m_workLoopListeners.remove(listener.get());
    }
}

CSystem* CSystem::cast(IBase* object, bool followRedirect) {
    return kivo::cast<CSystem>(object, followRedirect);
}

int32_t CSystem::workLoopPeriodOf(int32_t interval) {
    return interval == 0 ? 100 : std::max(interval, 20);
}

void CSystem::startWorkLoop() {
    m_messageWindow = CMessageWindow::create();
    m_timer = CWindowTimer::create(m_messageWindow->getWindow());
    m_timer->addListener(static_cast<CWindowTimer::ITimerListener*>(this));
    m_timer->setInterval(workLoopPeriodOf(m_interval));
    m_timer->start();
}

void CSystem::stopWorkLoop() {
    if (m_timer) {
        m_timer->stop();
        m_timer->removeListener(static_cast<CWindowTimer::ITimerListener*>(this));
        m_timer = nullptr;
    }
    m_messageWindow = nullptr;
}

// The name may be cut at any buffer size: ask again with twice the room
// until it fits.
P<IURI> CSystem::findMainExecutable(IPathes* pathes) {
    std::vector<wchar_t> buffer(1000);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size())
            return pathes->nativePathToUri(String::fromWChar(buffer.data(), static_cast<int>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

// ---- the work loop

void CSystem::work() {
    CLock lock(m_mutex);
    P<ITimeManager> clock = getGlobalInstance<ITimeManager>();
    m_lastWorkTime = clock->getTimeMillis();
    for (int32_t i = m_workers.getCount() - 1; i >= 0; --i) {
        if (i >= m_workers.getCount())
            continue;
        PFrail<IWorker> worker = m_workers.get(i);
        if (!worker.get())
            continue;
        CUnlock unlock(m_mutex);
        worker->work();
    }

    int32_t handled = 0;
    {
        CUnlock unlock(m_mutex);
        while (processPendingMessage())
            ++handled;
    }
    m_lastWorkTime = clock->getTimeMillis();

    // Actions posted while these run join the queue and run in this cycle.
    while (m_postedActions->getCount() > 0) {
        P<IAction> action(kivo::cast<IAction>(m_postedActions->get(0)));
        m_postedActions->removeAt(0);
        if (action) {
            CUnlock unlock(m_mutex);
            action->execute();
        }
        ++handled;
    }
    if (handled > 0)
        m_idleCallbacks.run();
}

void CSystem::onTimer(CWindowTimer*) {
    work();
}

int64_t CSystem::getLastWorkTime() {
    return m_workerIdentity.getLastWorkTime();
}

int32_t CSystem::getInterval() {
    return m_workerIdentity.getInterval();
}

void CSystem::addManager(IWorkerManager* manager) {
    m_workerIdentity.addManager(manager);
}

bool CSystem::removeManager(IWorkerManager* manager) {
    return m_workerIdentity.removeManager(manager);
}

void CSystem::addWorker(IWorker* worker) {
    CLock lock(m_mutex);
    CWorkerManager::addWorker(worker);
}

void CSystem::addOwnedWorker(IWorker* worker) {
    CLock lock(m_mutex);
    CWorkerManager::addOwnedWorker(worker);
}

void CSystem::removeWorker(IWorker* worker) {
    CLock lock(m_mutex);
    CWorkerManager::removeWorker(worker);
}

void CSystem::workerChanged(IWorker*) {
    CLock lock(m_mutex);
    updateInterval();
    if (m_timer)
        m_timer->setInterval(workLoopPeriodOf(m_interval));
}

// ---- message loops

bool CSystem::dispatchToMessageHandlers(MSG* message) {
    for (int32_t i = m_messageHandlers.getCount() - 1; i >= 0; --i) {
        if (i >= m_messageHandlers.getCount())
            continue;
        PFrail<IWin32SystemMessageHandler> handler = m_messageHandlers.get(i);
        if (handler.get() && handler->handleMessage(message))
            return true;
    }
    return false;
}

namespace {

// Offers the message to the global hub's handlers; true when one consumed it.
bool consumedByHandlers(ISystem* hub, MSG* message) {
    CSystem* system = CSystem::cast(hub, true);
    return system && system->dispatchToMessageHandlers(message);
}

} // namespace

bool CSystem::processPendingMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    P<ISystem> hub = getGlobalInstance<ISystem>();
    if (message.message == WM_QUIT)
        hub->quitMessageLoop();
    if (!consumedByHandlers(hub, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

void CSystem::waitAndProcessMessage() {
    MSG message;
    BOOL answer = GetMessageW(&message, nullptr, 0, 0);
    if (answer == -1)
        return;
    P<ISystem> hub = getGlobalInstance<ISystem>();
    if (consumedByHandlers(hub, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (answer == 0)
        hub->quitMessageLoop();
}

bool CSystem::processPendingMessageLocked() {
    CLock lock(m_mutex);
    return processPendingMessage();
}

void CSystem::runMessageLoop() {
    CLock lock(m_mutex);
    while (!m_quitRequested) {
        if (m_idleCallbacks.isEmpty() && m_workLoopListeners.getCount() == 0) {
            CUnlock unlock(m_mutex);
            waitAndProcessMessage();
            continue;
        }
        bool handled;
        {
            CUnlock unlock(m_mutex);
            handled = processPendingMessage();
        }
        if (handled)
            continue;
        m_idleCallbacks.run();
        for (int32_t i = 0; i < m_workLoopListeners.getCount(); ++i) {
            PFrail<IWorkLoopListener> listener = m_workLoopListeners.get(i);
            if (listener.get())
                listener->onIdle();
        }
        CUnlock unlock(m_mutex);
        waitAndProcessMessage();
    }
}

// The wait happens without the mutex: other threads must be able to post
// actions and ask to quit meanwhile, and their wake-up must reach the loop.
void CSystem::processNextMessage() {
    CLock lock(m_mutex);
    CUnlock unlock(m_mutex);
    waitAndProcessMessage();
}

void CSystem::postAction(IAction* action) {
    CLock lock(m_mutex);
    m_postedActions->add(action);
}

void CSystem::quitMessageLoop() {
    CLock lock(m_mutex);
    m_quitRequested = true;
    if (m_messageWindow)
        m_messageWindow->postMessage(kWakeUpMessage, 0, 0);
}

bool CSystem::isQuitRequested() {
    CLock lock(m_mutex);
    return m_quitRequested;
}

void CSystem::setExitCode(int32_t code) {
    CLock lock(m_mutex);
    m_exitCode = code;
}

int32_t CSystem::getExitCode() {
    CLock lock(m_mutex);
    return m_exitCode;
}

void CSystem::setWorkLoopTimerEnabled(bool enabled) {
    CLock lock(m_mutex);
    stopWorkLoop();
    m_workLoopTimerEnabled = enabled;
    if (enabled)
        startWorkLoop();
}

void CSystem::addWorkLoopListener(IWorkLoopListener* listener) {
    m_workLoopListeners.add(listener);
}

void CSystem::addOwnedWorkLoopListener(IWorkLoopListener* listener) {
    m_workLoopListeners.addOwned(listener);
}

bool CSystem::removeWorkLoopListener(IWorkLoopListener* listener) {
    return m_workLoopListeners.remove(listener);
}

P<CWindowTimer> CSystem::getWorkLoopTimer() {
    CLock lock(m_mutex);
    return m_timer;
}

CallbackList& CSystem::getWorkLoopCallbacks() {
    return m_idleCallbacks;
}

// ---- sub-systems

void CSystem::addSubSystem(const String& type, IBase* object) {
    CLock lock(m_mutex);
    m_subSystems.add(type, object);
}

bool CSystem::removeSubSystem(const String& type, IBase* object) {
    CLock lock(m_mutex);
    return m_subSystems.remove(type, object);
}

P<IEnum> CSystem::getSubSystems(const String& type) {
    CLock lock(m_mutex);
    return m_subSystems.getEnum(type);
}

P<IBase> CSystem::findSubSystem(const String& type) {
    CLock lock(m_mutex);
    P<IEnum> objects = m_subSystems.getEnum(type);
    return objects->hasMore() ? objects->nextMutable() : P<IBase>();
}

P<IBase> CSystem::getSubSystem(const String& type) {
    CLock lock(m_mutex);
    P<IBase> found = findSubSystem(type);
    if (!found)
        throw CNoSuchObjectError(
            localize(String("kivo.win32.CSystem.NoSuchSubSystem"), String("No sub system of type %TYPE% was found."))
                .replace(String("%TYPE%"), type->isNull() ? String() : type));
    return found;
}

// ---- members and conversions

P<IURI> CSystem::getMainExecutableFile() {
    return m_mainExecutable;
}

String CSystem::getLineSeparator() {
    return m_lineSeparator;
}

String CSystem::uriToNativePath(const IURI* uri, bool nonFileAsText) {
    if (!uri)
        return String(nullptr);
    return m_pathes->uriToNativePath(uri, nonFileAsText);
}

P<IURI> CSystem::nativePathToUri(const String& path) {
    return m_pathes->nativePathToUri(path);
}

bool CSystem::SetThreadExecutionState(int32_t flags) {
    EXECUTION_STATE state = 0;
    if (flags & 2)
        state |= ES_CONTINUOUS;
    if (flags & 4)
        state |= ES_DISPLAY_REQUIRED;
    if (flags & 8)
        state |= ES_SYSTEM_REQUIRED;
    return ::SetThreadExecutionState(state) != 0;
}

} // namespace win32
} // namespace kivo
