#include "kivo/CLastErrorStorage.h"

#include "kivo/Cast.h"
#include "kivo/CThreadLocalStorageThreadId.h"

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
// which keeps every guarded call that succeeds cheap.
thread_local bool t_storeHoldsOwnError = false;

} // namespace

void setLastError(CLastErrorStorage* error) {
    if (!error && !t_storeHoldsOwnError)
        return;
    getLastErrorStore().set(error);
    t_storeHoldsOwnError = error != nullptr;
}

CLastErrorStorage* getLastError() {
    if (!t_storeHoldsOwnError)
        return nullptr;
    return cast<CLastErrorStorage>(getLastErrorStore().get());
}

namespace {
// Built at load, before any host thread calls in.
CThreadLocalStorageThreadId& g_lastErrorStoreAtLoad = getLastErrorStore();
} // namespace

} // namespace kivo
