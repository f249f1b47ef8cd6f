#include "kivo/CLastErrorStorage.h"

#include "kivo/Cast.h"
#include "kivo/CThreadLocalStorageThreadId.h"
#include "kivo/win32/OsUtilities.h"

CLastErrorStorage::CLastErrorStorage(const kivo::String& message, const kivo::String& type)
    : m_message(message), m_type(type) {}

kivo::P<CLastErrorStorage> CLastErrorStorage::create(const kivo::String& message,
                                                     const kivo::String& type) {
    return kivo::make<CLastErrorStorage>(message, type);
}

kivo::P<CLastErrorStorage> CLastErrorStorage::create(const wchar_t* message, const wchar_t* type) {
    return kivo::make<CLastErrorStorage>(kivo::String(message), kivo::String(type));
}

namespace kivo {

CThreadLocalStorageThreadId& getLastErrorStore() {
    static CThreadLocalStorageThreadId store;
    return store;
}

namespace {

// The store is keyed by thread id, and Windows hands the id of an ended
// thread to new threads: only a thread whose own failure the store holds may
// read its item. Clearing an error the thread never stored costs nothing,
// which keeps every guarded call that succeeds cheap. The flag lives in a
// native slot: the runtime's thread_local takes a lock on every read.
uint32_t ownErrorSlot() {
    static const uint32_t slot = win32::allocateThreadSlot();
    return slot;
}

// Without a slot every thread reads the store as a thread that stored.
bool storeHoldsOwnError(uint32_t slot) {
    return slot == win32::kNoThreadSlot || win32::getThreadSlotValue(slot) != nullptr;
}

} // namespace

void setLastError(CLastErrorStorage* error) {
    const uint32_t slot = ownErrorSlot();
    if (!error && !storeHoldsOwnError(slot))
        return;
    getLastErrorStore().set(error);
    if (slot != win32::kNoThreadSlot)
        win32::setThreadSlotValue(slot, error ? reinterpret_cast<void*>(1) : nullptr);
}

CLastErrorStorage* getLastError() {
    if (!storeHoldsOwnError(ownErrorSlot()))
        return nullptr;
    return cast<CLastErrorStorage>(getLastErrorStore().get());
}

namespace {
// Built at load, before any host thread calls in.
CThreadLocalStorageThreadId& g_lastErrorStoreAtLoad = getLastErrorStore();
} // namespace

// Set at load; kNoThreadSlot plus one wraps to 0, which leaves every clear
// to setLastError.
uint32_t detail::g_ownErrorSlotPlusOne = ownErrorSlot() + 1;

} // namespace kivo
