// Base of the simulated device-service objects: an interlocked reference
// count, QueryInterface through one table per class, and a count of the
// objects handed out and alive, so tests see what the library forgot to
// release.
#pragma once

#include <windows.h>
#include <objbase.h>

namespace kivo {
namespace test {

class CSimulatedObject {
public:
    // counted false: a simulator's own bookkeeping, not handed out.
    explicit CSimulatedObject(bool counted = true);
    virtual ~CSimulatedObject();
    CSimulatedObject(const CSimulatedObject&) = delete;
    CSimulatedObject& operator=(const CSimulatedObject&) = delete;

    ULONG addReference();
    ULONG releaseReference();
    HRESULT queryInterface(REFIID interfaceId, void** object);

    // Simulated objects of every kind that are alive now.
    static LONG liveObjects();

protected:
    // The object seen as that interface, or null; IUnknown is asked too.
    virtual void* interfaceFor(REFIID interfaceId) = 0;

private:
    LONG m_references;
    bool m_counted;
};

} // namespace test
} // namespace kivo

// The three IUnknown methods of a class derived from CSimulatedObject.
#define KIVO_SIMULATED_IUNKNOWN                                                     \
    STDMETHOD(QueryInterface)(REFIID interfaceId, void** object) override {         \
        return queryInterface(interfaceId, object);                                 \
    }                                                                               \
    STDMETHOD_(ULONG, AddRef)() override { return addReference(); }                 \
    STDMETHOD_(ULONG, Release)() override { return releaseReference(); }
