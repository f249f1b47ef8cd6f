#include "kivo/CGlobalObjFactory.h"

#include "kivo/CInvalidObjectStateError.h"
#include "kivo/CLock.h"
#include "kivo/CMutexHolder.h"
#include "kivo/String.h"
#include "kivo/win32/OsUtilities.h"

#include <cstdint>
#include <cstdlib>
#include <typeinfo>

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

// Set while the process-exit teardown runs the registry's last cleanup:
// destructors called by it may still request kinds, which are created anew
// and destroyed by a later pass of that cleanup. Refusing them would throw
// out of a destructor and end the process abnormally. (Not thread-local: at
// that point the exiting thread is the only one that may use the library.)
volatile bool g_inExitCleanup = false;

void tearDownAtExit() {
    __atomic_store_n(&g_holder.ready, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&g_holder.destroyed, kDestroyedMarker, __ATOMIC_SEQ_CST);
    CGlobalObjFactory* factory = g_holder.factory;
    if (!factory)
        return;
    g_inExitCleanup = true;
    factory->release();
    g_inExitCleanup = false;
    g_holder.factory = nullptr;
}

[[noreturn]] void throwTornDown() {
    throw CInvalidObjectStateError(
        String("a global instance was requested after the process-exit teardown"), nullptr,
        &typeid(CGlobalObjFactory));
}

bool isTornDown() {
    return __atomic_load_n(&g_holder.destroyed, __ATOMIC_SEQ_CST) == kDestroyedMarker;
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
    if (isTornDown()) {
        if (g_inExitCleanup && g_holder.factory)
            return *g_holder.factory;
        // A misuse of the library: never wait, never hand out the destroyed
        // registry or its instances.
        win32::breakIfDebuggerPresent();
        throwTornDown();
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
            if (isTornDown())
                throwTornDown();
            win32::sleepMilliseconds(1);
        }
    }
    return *g_holder.factory;
}

bool CGlobalObjFactory::copyInstance(const void* key, void* destination,
                                     void (*copy)(void* slot, void* destination)) {
    MapGuard lock(*this);
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return false;
    copy(found->second->get(), destination);
    return true;
}

void CGlobalObjFactory::insert(const void* key, IPtrHolder* holder) {
    // Out of memory here leaves no entry: the holder goes, and with it the
    // instance once the creator's reference is dropped.
    MapGuard lock(*this);
    try {
        m_creationOrder.emplace_back(key, holder);
        try {
            m_entries[key] = holder;
        } catch (...) {
            m_creationOrder.pop_back();
            throw;
        }
    } catch (...) {
        holder->destroy();
        throw;
    }
}

void CGlobalObjFactory::cleanup() {
    // Destructors may request kinds again; those are appended and destroyed
    // by a later pass of this loop.
    // Each entry leaves the map under its lock and is destroyed outside it.
    for (;;) {
        std::pair<const void*, IPtrHolder*> last;
        {
            MapGuard lock(*this);
            if (m_creationOrder.empty())
                return;
            last = m_creationOrder.back();
            m_creationOrder.pop_back();
            m_entries.erase(last.first);
        }
        last.second->destroy();
    }
}

std::deque<const void*> CGlobalObjFactory::getCreationOrder() const {
    MapGuard lock(*this);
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
