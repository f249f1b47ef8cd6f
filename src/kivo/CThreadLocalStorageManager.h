// Multiplexes any number of logical thread-local slots over one native slot:
// each thread that stores something gets a record with one entry per slot,
// which the thread's end (for threads of the library) or a later thread with
// the same id drops. One registry entry keyed by the class itself.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMutex.h"
#include "kivo/ISimpleThreadLocalStorage.h"
#include "kivo/IThreadManager.h"
#include "kivo/P.h"
#include "kivo/win32/OsUtilities.h"

#include <cstdint>

namespace kivo {

class CThreadLocalStorageManager : public CObject {
public:
    // The thread id that releaseThread reads as the calling thread.
    static constexpr uint64_t kCallingThread = ~uint64_t(0);

    struct Entry {
        void* pointer;
        IBase* object;  // holds one reference
    };

    // Written only by its own thread, apart from freeSlot and releaseThread.
    struct ThreadRecord {
        uint64_t threadId;
        int32_t entryCount;
        Entry* entries;
        ThreadRecord* next;
    };

    CThreadLocalStorageManager();
    // Frees every record and releases the values held in it.
    ~CThreadLocalStorageManager() override;

    CThreadLocalStorageManager(const CThreadLocalStorageManager&) = delete;
    CThreadLocalStorageManager& operator=(const CThreadLocalStorageManager&) = delete;

    // The slot count, then one more. Freed indices are reused only once the
    // count has dropped below them.
    int32_t allocateSlot();
    // Empties the slot on every thread; an index that was never handed out is ignored.
    void freeSlot(int32_t index);

    void setPointer(int32_t index, void* pointer);
    void* getPointer(int32_t index) {
        Entry* entry = findEntry(index);
        return entry ? entry->pointer : nullptr;
    }
    // Adds a reference to object before releasing the value it replaces.
    void set(int32_t index, IBase* object);
    // Borrowed; null when the thread has no value there. Never makes a record.
    IBase* get(int32_t index) {
        Entry* entry = findEntry(index);
        return entry ? entry->object : nullptr;
    }

    // The calling thread's record, made when missing and grown to hold index.
    ThreadRecord* getThreadRecord(int32_t index);
    // Drops the record of the thread (kCallingThread: the calling one) and
    // releases its values.
    void releaseThread(uint64_t threadId);

private:
    // The calling thread's record as its native slot names it; read inline
    // when the slot is a Windows index, which spares a virtual call per read.
    ThreadRecord* findRecord() const {
        if (m_nativeIndex != win32::kNoThreadSlot)
            return static_cast<ThreadRecord*>(win32::getThreadSlotValue(m_nativeIndex));
        return static_cast<ThreadRecord*>(m_nativeSlot->get());
    }
    // The calling thread's entry of index; null when its record lacks one.
    Entry* findEntry(int32_t index) const {
        ThreadRecord* record = findRecord();
        if (!record || index < 0 || index >= record->entryCount)
            return nullptr;
        return &record->entries[index];
    }
    // Takes the first record of the thread out of the list; under the mutex.
    ThreadRecord* unlinkRecord(uint64_t threadId);
    // Releases the values of a record taken out of the list and frees it.
    static void freeRecord(ThreadRecord* record);
    static void releaseEntries(Entry* entries, int32_t count);

    P<ISimpleThreadLocalStorage> m_nativeSlot;
    // The Windows index behind m_nativeSlot; kNoThreadSlot when it has none.
    uint32_t m_nativeIndex;
    P<IMutex> m_mutex;
    P<IThreadManager> m_threadManager;
    ThreadRecord* m_records;
    int32_t m_slotCount;
    unsigned char* m_freeMarks;
    int32_t m_freeMarkCapacity;
};

template <class I> P<I> createGlobalInstance();
template <> P<CThreadLocalStorageManager> createGlobalInstance<CThreadLocalStorageManager>();

} // namespace kivo
