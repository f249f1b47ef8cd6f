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

    // The address of the registry's P<T> for key, creating the instance with
    // creator when the key has no entry yet. No reference is added.
    template <class T>
    void* getInstance(const void* key, P<T> (*creator)()) {
        if (void* found = find(key))
            return found;
        CreationGuard guard(*this);
        if (void* found = find(key))
            return found;
        P<T> instance = creator();
        insert(key, new CPtrHolderImpl<T>(instance.get()));
        return find(key);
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

    void* find(const void* key);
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

// The accessor of one kind: the registry's pointer, without a reference added.
template <class I>
P<I>& getGlobalInstance() {
    static char key;
    P<CGlobalObjFactory> factory(&CGlobalObjFactory::getFactory());
    return *static_cast<P<I>*>(factory->getInstance<I>(&key, &createGlobalInstance<I>));
}

} // namespace kivo
