/*
 * Connects to the Windows Media Device Manager while constructing: it creates the COM object, asks
 * it for IWMDeviceManager2 and sets the enumeration preference where IWMDeviceManager3 is offered.
 * A required step that fails raises CWMDError, so no half-connected object comes into being. The
 * root interface obtained here is what callers later receive.
 */
#include "kivo/filesystem/wmd/win32/CWMDeviceManager.h"

#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/win32/devices/DeviceServices.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

using kivo::win32::TComPointer;

namespace {

// The line recorded is the one in this helper, so message and type are what tell the failed step.
void check(HRESULT result, const char* message, const char* type) {
    if (FAILED(result))
        throw CWMDError(String(message), String(type), result, __LINE__, String("CWMDeviceManager.cpp"));
}

// A call that reports success and hands out nothing has not answered.
HRESULT answered(HRESULT result, const void* object) {
    return SUCCEEDED(result) && !object ? E_NOINTERFACE : result;
}

} // namespace

CWMDeviceManager::CWMDeviceManager() {
    TComPointer<IUnknown> created;
    HRESULT result = kivo::win32::createDeviceServiceObject(CLSID_MediaDevMgr, IID_IUnknown, created.receiveVoid());
    check(answered(result, created.get()), "Cannot create WMDM object.", "CWMDeviceManager::CreateDeviceManager");
    result = created->QueryInterface(IID_IWMDeviceManager2, m_root.receiveVoid());
    check(answered(result, m_root.get()), "Cannot set get the WMDM root interface.",
          "CWMDeviceManager::QueryDeviceManager2");
    // IWMDeviceManager3 is optional: its absence is passed over, but a refused preference raises.
    TComPointer<IWMDeviceManager3> preferences;
    if (SUCCEEDED(m_root->QueryInterface(IID_IWMDeviceManager3, preferences.receiveVoid())) && preferences)
        check(preferences->SetDeviceEnumPreference(DO_NOT_VIRTUALIZE_STORAGES_AS_DEVICES),
              "Cannot set WMDM device enumeration preference.", "CWMDeviceManager::SetDeviceEnumPreference");
}

IWMDeviceManager2* CWMDeviceManager::getDeviceManager() {
    IWMDeviceManager2* root = m_root.get();
    // The caller releases what it gets; without this AddRef that would use up the reference m_root
    // holds.
    if (root)
        root->AddRef();
    return root;
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
