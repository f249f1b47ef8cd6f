#include "kivo/CGlobalObjFactory.h"

#include "kivo/CLock.h"
#include "kivo/CMutexHolder.h"
#include "kivo/win32/OsUtilities.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace kivo {

namespace {

constexpr uint64_t kReadyMarker = 0x73DF50893D92A405ULL;
constexpr uint64_t kDestroyedMarker = 0x84E0619A4EA3B516ULL;

// Zero-initialised before any code of the library runs.
struct FactoryHolder {
    CGlobalObjFactory* factory;  // holds one reference while set
    volatile uint64_t ready;
    volatile uint64_t destroyed;
};
FactoryHolder g_holder;

void tearDownAtExit() {
    __atomic_store_n(&g_holder.ready, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&g_holder.destroyed, kDestroyedMarker, __ATOMIC_SEQ_CST);
    CGlobalObjFactory* factory = g_holder.factory;
    g_holder.factory = nullptr;
    if (factory)
        factory->release();
}

} // namespace

CGlobalObjFactory::CGlobalObjFactory()
    : m_mutexFactory(createGlobalInstance<IMutexFactory>()) {
    m_creationLock = m_mutexFactory->createMutex();
    m_mapLock = m_mutexFactory->createMutex();
}

CGlobalObjFactory::~CGlobalObjFactory() {
    cleanup();
}

CGlobalObjFactory& CGlobalObjFactory::getFactory() {
    static bool built = false;
    if (__atomic_load_n(&g_holder.destroyed, __ATOMIC_SEQ_CST) == kDestroyedMarker) {
        // A request after the process-exit teardown: never wait, never hand
        // out the destroyed registry.
        win32::breakIfDebuggerPresent();
        throw std::logic_error("kivo: global instance requested after process teardown");
    }
    if (__atomic_load_n(&g_holder.ready, __ATOMIC_SEQ_CST) != kReadyMarker) {
        bool registerTeardown = false;
        {
            CLock lock(getGlobalMutex().get());
            if (!built) {
                built = true;
                __atomic_store_n(&g_holder.ready, 0, __ATOMIC_SEQ_CST);
                try {
                    g_holder.factory = new CGlobalObjFactory();
                } catch (...) {
                    built = false;
                    throw;
                }
                __atomic_store_n(&g_holder.ready, kReadyMarker, __ATOMIC_SEQ_CST);
                registerTeardown = true;
            }
        }
        if (registerTeardown)
            std::atexit(&tearDownAtExit);
        while (__atomic_load_n(&g_holder.ready, __ATOMIC_SEQ_CST) != kReadyMarker) {
            if (__atomic_load_n(&g_holder.destroyed, __ATOMIC_SEQ_CST) == kDestroyedMarker)
                throw std::logic_error("kivo: global instance requested after process teardown");
            win32::sleepMilliseconds(1);
        }
    }
    return *g_holder.factory;
}

void* CGlobalObjFactory::find(const void* key) {
    CLock lock(m_mapLock);
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second->get();
}

void CGlobalObjFactory::insert(const void* key, IPtrHolder* holder) {
    CLock lock(m_mapLock);
    m_creationOrder.emplace_back(key, holder);
    m_entries[key] = holder;
}

void CGlobalObjFactory::cleanup() {
    // Destructors may request kinds again; those are appended and destroyed
    // by a later pass of this loop.
    while (!m_creationOrder.empty()) {
        std::pair<const void*, IPtrHolder*> last = m_creationOrder.back();
        m_creationOrder.pop_back();
        m_entries.erase(last.first);
        last.second->destroy();
    }
}

std::deque<const void*> CGlobalObjFactory::getCreationOrder() const {
    CLock lock(m_mapLock);
    std::deque<const void*> keys;
    for (const auto& entry : m_creationOrder)
        keys.push_back(entry.first);
    return keys;
}

CGlobalObjFactory::CreationGuard::CreationGuard(CGlobalObjFactory& factory) : m_factory(factory) {
    m_factory.m_creationLock->lock();
}

CGlobalObjFactory::CreationGuard::~CreationGuard() {
    m_factory.m_creationLock->unlock();
}

} // namespace kivo
