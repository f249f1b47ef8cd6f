// The process-wide registry of service singletons: one instance per key,
// created once by the kind's creator function, destroyed in reverse order of
// creation by cleanup.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMutex.h"
#include "kivo/IMutexFactory.h"
#include "kivo/P.h"

#include <deque>
#include <map>

namespace kivo {

class CGlobalObjFactory : public CObject {
public:
    // Not a counted object: owns one separately allocated P<T> at a fixed address.
    class IPtrHolder {
    public:
        virtual ~IPtrHolder() {}
        virtual void destroy() { delete this; }
        virtual void* get() = 0;
    };

    template <class T>
    class CPtrHolderImpl : public IPtrHolder {
    public:
        explicit CPtrHolderImpl(T* instance) : m_ptr(new P<T>(instance)) {}
        ~CPtrHolderImpl() override { delete m_ptr; }
        void* get() override { return m_ptr; }

    private:
        P<T>* m_ptr;
    };

    CGlobalObjFactory();
    ~CGlobalObjFactory() override;

    // The process's registry, built on first use.
    static CGlobalObjFactory& getFactory();

    // The instance of key, with a reference of the caller's own, creating it
    // with creator when the key has no entry yet.
    template <class T>
    P<T> getInstance(const void* key, P<T> (*creator)()) {
        P<T> instance;
        if (copyInstance(key, &instance, &copySlot<T>))
            return instance;
        CreationGuard guard(*this);
        if (copyInstance(key, &instance, &copySlot<T>))
            return instance;
        instance = creator();
        insert(key, new CPtrHolderImpl<T>(instance.get()));
        return instance;
    }

    // Destroys every entry, the last created first. Takes no lock.
    void cleanup();

    // Keys in creation order (for diagnostics and tests).
    std::deque<const void*> getCreationOrder() const;

private:
    class CreationGuard {
    public:
        explicit CreationGuard(CGlobalObjFactory& factory);
        ~CreationGuard();

    private:
        CGlobalObjFactory& m_factory;
    };

    // Holds the map lock. Unlike CLock it takes no reference to the mutex:
    // the registry owns it, and a reference pair would add a third of a
    // lookup's time.
    class MapGuard {
    public:
        explicit MapGuard(const CGlobalObjFactory& factory) : m_lock(*factory.m_mapLock) { m_lock.lock(); }
        ~MapGuard() { m_lock.unlock(); }

        MapGuard(const MapGuard&) = delete;
        MapGuard& operator=(const MapGuard&) = delete;

    private:
        IMutex& m_lock;
    };

    template <class T>
    static void copySlot(void* slot, void* destination) {
        *static_cast<P<T>*>(destination) = *static_cast<P<T>*>(slot);
    }
    // Copies the entry of key into destination under the map lock, so the
    // reference is taken before any cleanup can drop the entry.
    bool copyInstance(const void* key, void* destination, void (*copy)(void* slot, void* destination));
    void insert(const void* key, IPtrHolder* holder);

    std::map<const void*, IPtrHolder*> m_entries;
    std::deque<std::pair<const void*, IPtrHolder*>> m_creationOrder;
    // Declared so that they are dropped in the order creation lock, mutex
    // factory, map lock; made in the order factory, creation lock, map lock.
    P<IMutex> m_mapLock;
    P<IMutexFactory> m_mutexFactory;
    P<IMutex> m_creationLock;
};

// The creator of one kind: builds, configures and returns the serving object.
template <class I> P<I> createGlobalInstance();

// The accessor of one kind: the instance, with a reference of the caller's
// own, so that it stays valid whatever cleans the registry meanwhile.
template <class I>
P<I> getGlobalInstance() {
    static char key;
    P<CGlobalObjFactory> factory(&CGlobalObjFactory::getFactory());
    return factory->getInstance<I>(&key, &createGlobalInstance<I>);
}

} // namespace kivo
