// The reference count of the COM objects the library hands to Windows Media
// Device Manager, which calls them on threads of its own. A class derives
// first from its COM interface, then from this, and forwards IUnknown here.
#pragma once

#include <unknwn.h>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDComObject : public IUnknown {
public:
    // The count starts at 1: the creator's reference.
    explicit CWMDComObject(const char* name);
    virtual ~CWMDComObject();
    CWMDComObject(const CWMDComObject&) = delete;
    CWMDComObject& operator=(const CWMDComObject&) = delete;

    // IUnknown alone, answered with this part of the object.
    STDMETHOD(QueryInterface)(REFIID interfaceId, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    virtual ULONG addReference();
    // At 0 the count is parked far below zero, so that references taken and
    // dropped while the object is destroyed never reach 0 again.
    virtual ULONG releaseReference();
    virtual void destroy();

    const char* getName() const { return m_name; }

private:
    volatile LONG m_count;
    const char* m_name;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
