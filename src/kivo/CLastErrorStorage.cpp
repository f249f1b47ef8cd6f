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
// thread to new threads: only a thread that has set its last error may read
// the store's item.
thread_local bool t_hasSetLastError = false;

} // namespace

void setLastError(CLastErrorStorage* error) {
    t_hasSetLastError = true;
    getLastErrorStore().set(error);
}

CLastErrorStorage* getLastError() {
    if (!t_hasSetLastError)
        return nullptr;
    return cast<CLastErrorStorage>(getLastErrorStore().get());
}

namespace {
// Built at load, before any host thread calls in.
CThreadLocalStorageThreadId& g_lastErrorStoreAtLoad = getLastErrorStore();
} // namespace

} // namespace kivo
