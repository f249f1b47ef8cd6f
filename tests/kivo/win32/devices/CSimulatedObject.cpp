/*
 * Counts references and live objects with interlocked operations, so objects may be shared between
 * threads.
 */
#include "kivo/win32/devices/CSimulatedObject.h"

namespace kivo {
namespace test {

namespace {

LONG g_liveObjects = 0;

} // namespace

CSimulatedObject::CSimulatedObject(bool counted) : m_references(1), m_counted(counted) {
    if (m_counted)
        InterlockedIncrement(&g_liveObjects);
}

CSimulatedObject::~CSimulatedObject() {
    if (m_counted)
        InterlockedDecrement(&g_liveObjects);
}

ULONG CSimulatedObject::addReference() {
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

// The count is kept in a local because the object may be gone after delete; the return must not
// touch a member.
ULONG CSimulatedObject::releaseReference() {
    LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT CSimulatedObject::queryInterface(REFIID interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    *object = interfaceFor(interfaceId);
    if (!*object)
        return E_NOINTERFACE;
    addReference();
    return S_OK;
}

LONG CSimulatedObject::liveObjects() {
    // Exchanging 0 for 0 leaves the counter unchanged and serves as an atomic read.
    return InterlockedCompareExchange(&g_liveObjects, 0, 0);
}

} // namespace test
} // namespace kivo
