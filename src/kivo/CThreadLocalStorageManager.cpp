/*
 * Keeps each thread's values in a record reachable in two ways: through the thread's native slot
 * for lookups without a lock, and through the m_records list for freeSlot, releaseThread and the
 * destructor. A store goes through getThreadRecord, which makes or enlarges the record; a read
 * leaves it as it is. The mutex guards the list, the slot count and the free marks. Objects are
 * released outside it, since their destructors may come back here.
 */
#include "kivo/CThreadLocalStorageManager.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMutexHolder.h"
#include "kivo/ISimpleThreadLocalStorageFactory.h"
#include "kivo/win32/CSimpleThreadLocalStorage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace kivo {

namespace {

uint32_t nativeIndexOf(ISimpleThreadLocalStorage* slot) {
    // For a slot of another class the cast gives null, and kNoThreadSlot then sends findRecord
    // through the virtual get.
    auto* windowsSlot = dynamic_cast<win32::CSimpleThreadLocalStorage*>(slot);
    return windowsSlot ? windowsSlot->getIndex() : win32::kNoThreadSlot;
}

} // namespace

// m_nativeIndex is read from m_nativeSlot, so the slot must stay declared before it.
CThreadLocalStorageManager::CThreadLocalStorageManager()
    : m_nativeSlot(getGlobalInstance<ISimpleThreadLocalStorageFactory>()->create()),
      m_nativeIndex(nativeIndexOf(m_nativeSlot.get())),
      m_mutex(createMutex()),
      m_threadManager(getGlobalInstance<IThreadManager>()),
      m_records(nullptr),
      m_slotCount(0),
      m_freeMarks(nullptr),
      m_freeMarkCapacity(0) {}

CThreadLocalStorageManager::~CThreadLocalStorageManager() {
    ThreadRecord* record = m_records;
    m_records = nullptr;
    while (record) {
        // Read first, because freeRecord deletes the record that holds it.
        ThreadRecord* next = record->next;
        freeRecord(record);
        record = next;
    }
    delete[] m_freeMarks;
}

void CThreadLocalStorageManager::releaseEntries(Entry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // The entry is emptied before the release, so a destructor run by it does not find the
        // dying object here.
        IBase* object = entries[i].object;
        entries[i].object = nullptr;
        entries[i].pointer = nullptr;
        if (object)
            object->release();
    }
}

int32_t CThreadLocalStorageManager::allocateSlot() {
    CLock lock(m_mutex);
    return m_slotCount++;
}

void CThreadLocalStorageManager::freeSlot(int32_t index) {
    // Values are released after the lock is left, so that their destructors
    // may use thread-local storage themselves.
    std::vector<IBase*> released;
    {
        CLock lock(m_mutex);
        if (index < 0 || index >= m_slotCount)
            return;
        for (ThreadRecord* record = m_records; record; record = record->next) {
            // A record grows only when its own thread stores, so it may be too short to have this
            // slot.
            if (record->entryCount > index) {
                Entry& entry = record->entries[index];
                if (entry.object)
                    released.push_back(entry.object);
                entry.object = nullptr;
                entry.pointer = nullptr;
            }
        }
        if (index == m_slotCount - 1) {
            // With 5 slots, freeing 3 only marks it; freeing 4 then lowers the count to 4 and the
            // mark on 3 lowers it to 3, the next index handed out.
            m_slotCount = index;
            while (m_slotCount > 0 && m_slotCount - 1 < m_freeMarkCapacity &&
                   m_freeMarks[m_slotCount - 1]) {
                // Cleared because the index can be handed out again and must not count as free
                // then.
                m_freeMarks[m_slotCount - 1] = 0;
                --m_slotCount;
            }
        } else {
            if (index >= m_freeMarkCapacity) {
                unsigned char* grown = new unsigned char[m_slotCount]();
                if (m_freeMarks)
                    std::memcpy(grown, m_freeMarks, static_cast<size_t>(m_freeMarkCapacity));
                delete[] m_freeMarks;
                m_freeMarks = grown;
                m_freeMarkCapacity = m_slotCount;
            }
            m_freeMarks[index] = 1;
        }
    }
    for (IBase* object : released)
        object->release();
}

CThreadLocalStorageManager::ThreadRecord* CThreadLocalStorageManager::getThreadRecord(int32_t index) {
    ThreadRecord* record = findRecord();
    if (!record) {
        uint64_t threadId = m_threadManager->getCurrentThreadId();
        std::unique_ptr<ThreadRecord> fresh(new ThreadRecord{threadId, 0, nullptr, nullptr});
        ThreadRecord* stale;
        {
            CLock lock(m_mutex);
            // A record left by an ended thread that had the same id.
            stale = unlinkRecord(threadId);
            fresh->next = m_records;
            m_records = fresh.release();
            m_nativeSlot->set(m_records);
            record = m_records;
        }
        freeRecord(stale);
    }
    if (index >= record->entryCount) {
        CLock lock(m_mutex);
        // Grows to the slot count at least, so that further stores need no new array: with 8 slots
        // a first store at index 2 makes 8 entries.
        int32_t count = std::max(m_slotCount, index + 1);
        Entry* grown = new Entry[count]();
        if (record->entries)
            std::memcpy(grown, record->entries, sizeof(Entry) * static_cast<size_t>(record->entryCount));
        // Only the array goes; the references moved with the copied bytes and are not released.
        delete[] record->entries;
        record->entries = grown;
        record->entryCount = count;
    }
    return record;
}

void CThreadLocalStorageManager::releaseThread(uint64_t threadId) {
    if (threadId == kCallingThread)
        threadId = m_threadManager->getCurrentThreadId();
    ThreadRecord* found;
    {
        CLock lock(m_mutex);
        // Once out of the list the record is beyond freeSlot's reach and can be freed without the
        // lock.
        found = unlinkRecord(threadId);
    }
    if (!found)
        return;
    // The calling thread's slot must not go on naming the freed record: the
    // destructors run by freeRecord, or anything later on this thread, may store again.
    if (findRecord() == found)
        m_nativeSlot->set(nullptr);
    freeRecord(found);
}

CThreadLocalStorageManager::ThreadRecord* CThreadLocalStorageManager::unlinkRecord(uint64_t threadId) {
    // link is the address of the pointer leading to a record, so the head and a later next are
    // rewritten alike.
    for (ThreadRecord** link = &m_records; *link; link = &(*link)->next) {
        if ((*link)->threadId == threadId) {
            ThreadRecord* found = *link;
            *link = found->next;
            return found;
        }
    }
    return nullptr;
}

void CThreadLocalStorageManager::freeRecord(ThreadRecord* record) {
    if (!record)
        return;
    releaseEntries(record->entries, record->entryCount);
    delete[] record->entries;
    delete record;
}

void CThreadLocalStorageManager::setPointer(int32_t index, void* pointer) {
    getThreadRecord(index)->entries[index].pointer = pointer;
}

void CThreadLocalStorageManager::set(int32_t index, IBase* object) {
    Entry& entry = getThreadRecord(index)->entries[index];
    if (object)
        object->addRef();
    // The new object is in place before the old one is released, so a destructor reading this slot
    // sees the new value. entry must not be used after the release, which may store again and
    // replace the array.
    IBase* old = entry.object;
    entry.object = object;
    if (old)
        old->release();
}


} // namespace kivo
