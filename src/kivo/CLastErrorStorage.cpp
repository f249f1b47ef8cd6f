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

CLastErrorStorage* getLastError() {
    return cast<CLastErrorStorage>(getLastErrorStore().get());
}

namespace {
// Built at load, before any host thread calls in.
CThreadLocalStorageThreadId& g_lastErrorStoreAtLoad = getLastErrorStore();
} // namespace

} // namespace kivo
