/*
 * Creates threads, suspends the calling one and tells whether it is the main thread. For that,
 * isMainThread picks the oldest thread of the process from a snapshot and keeps its id for later
 * calls. A search without a result stores 0, so the next call searches again.
 */
#include "kivo/win32/CThreadManager.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/win32/CThreadImpl.h"

#include <windows.h>
#include <tlhelp32.h>

namespace kivo {
namespace win32 {

namespace {

// The thread of this process with the earliest creation time; among threads
// created at the same instant the first in the snapshot. 0 when none qualifies.
uint32_t findMainThreadId() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD process = GetCurrentProcessId();
    uint64_t earliest = ~uint64_t(0);
    uint32_t found = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot covers the threads of the whole system, so those of other processes are
        // skipped here.
        if (entry.th32OwnerProcessID == process) {
            if (HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, TRUE, entry.th32ThreadID)) {
                FILETIME creation, exit, kernel, user;
                if (GetThreadTimes(thread, &creation, &exit, &kernel, &user)) {
                    // Joins the two 32-bit halves so times compare as one number: high 1 and low 5
                    // give 4294967301.
                    uint64_t created = (uint64_t(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
                    if (created != 0 && created < earliest) {
                        earliest = created;
                        found = entry.th32ThreadID;
                    }
                }
                CloseHandle(thread);
            }
        }
        entry.dwSize = sizeof(entry);
    }
    CloseHandle(snapshot);
    return found;
}

} // namespace

CThreadManager::CThreadManager() : m_mainThreadId(0) {}

P<IThread> CThreadManager::createThread(const TMemberCallback& procedure) {
    return make<CThreadImpl>(procedure);
}

void CThreadManager::yield(bool more) {
    // Zero gives up the rest of the time slice to threads that are ready; 1 really sleeps. FALSE
    // keeps queued asynchronous calls from ending the wait early.
    SleepEx(more ? 1 : 0, FALSE);
}

void CThreadManager::sleep(uint32_t milliseconds) {
    SleepEx(milliseconds, FALSE);
}

uint64_t CThreadManager::getCurrentThreadId() {
    return static_cast<uint64_t>(::GetCurrentThreadId());
}

bool CThreadManager::isMainThread() {
    try {
        uint32_t mainThreadId = m_mainThreadId.load();
        if (mainThreadId == 0) {
            mainThreadId = findMainThreadId();
            m_mainThreadId.store(mainThreadId);
        }
        // An id of 0 means the search failed and must not count as a match.
        return mainThreadId != 0 &&
               mainThreadId == getGlobalInstance<IThreadManager>()->getCurrentThreadId();
    } catch (...) {
        return false;
    }
}

} // namespace win32
} // namespace kivo
