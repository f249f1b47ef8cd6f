/*
 * Presents WMDM media players as a file system under wmd URIs, whose fragment names the device.
 * The constructor enters COM, subscribes to device notifications, lists the devices present and
 * registers a stream factory; tearDown undoes this. Two lists of canonical names, media players
 * and mass storage, are filled at the start, kept up by the notifications and guarded by
 * m_listsMutex. File operations pass a URI through resolve or findDevice, which check the lists
 * and build a fresh CWMDevice on the calling thread's device manager. copyFile either lets the
 * device insert a local file or pumps a stream into it.
 */
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"

#include "kivo/CConstArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CThreadLocalStorage.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CopyStreamWithProgress.h"
#include "kivo/IInStream.h"
#include "kivo/Cast.h"
#include "kivo/IConstArray.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IIconFactory.h"
#include "kivo/IStreamFactory.h"
#include "kivo/IString.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/filesystem/wmd/win32/CWMDFileOutStream.h"

#include <objbase.h>

#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

using kivo::win32::TComPointer;

namespace {

// Marks the absence of a subscription; while m_cookie holds it, UnregisterWmdmNotifications does
// not call Unadvise.
const DWORD kNoCookie = 0xFFFFFFFF;
const UINT kFolderStockIcon = 4;

// Upper-cases copies of both texts and searches one in the other, so the part "RemovableMedia" is
// found in a name that spells it in other letter cases. An empty text contains nothing.
bool containsIgnoreCase(const String& text, const wchar_t* part) {
    std::wstring haystack = wideOf(text);
    std::wstring needle = part;
    if (haystack.empty())
        return false;
    CharUpperBuffW(&haystack[0], static_cast<DWORD>(haystack.size()));
    CharUpperBuffW(&needle[0], static_cast<DWORD>(needle.size()));
    return haystack.find(needle) != std::wstring::npos;
}

// The name without any leading or trailing "\" and "/".
std::wstring trimSeparators(const String& name) {
    std::wstring text = wideOf(name);
    size_t first = text.find_first_not_of(L"\\/");
    if (first == std::wstring::npos)
        return std::wstring();
    // For "/E:/" the first kept character is at 1 and the last at 2, so the length is 2 + 1 - 1 =
    // 2 and "E:" remains. The last search cannot fail once the first has found a character.
    return text.substr(first, text.find_last_not_of(L"\\/") + 1 - first);
}

// Expects a trimmed name: "E:" passes, "E:\" does not. The first character is not checked.
bool isDriveName(const std::wstring& name) {
    return name.size() == 2 && name[1] == L':';
}

bool eraseFirst(std::vector<String>& names, const String& name) {
    for (auto entry = names.begin(); entry != names.end(); ++entry)
        if ((*entry)->equalsIgnoreCase(*name)) {
            // Erasing invalidates the iterator, so the loop has to end here; a second entry of the
            // same name would stay.
            names.erase(entry);
            return true;
        }
    return false;
}

bool listed(const std::vector<String>& names, const String& name) {
    for (const String& entry : names)
        if (entry->equalsIgnoreCase(*name))
            return true;
    return false;
}

// A null object and a refused query both give an empty pointer, so callers need to test only the
// pointer.
template <class T>
TComPointer<T> queryOf(IUnknown* object, REFIID interfaceId) {
    TComPointer<T> answer;
    if (object && FAILED(object->QueryInterface(interfaceId, answer.receiveVoid())))
        answer.reset();
    return answer;
}

// Finds the place where a sink for IWMDMNotification is subscribed and unsubscribed. A call that
// succeeds but hands out no pointer is raised with E_NOINTERFACE or E_POINTER, so that the error
// does not carry a success code.
TComPointer<IConnectionPoint> notificationPoint(IWMDeviceManager2* root, const char* message, const char* containerType,
                                                const char* pointType) {
    TComPointer<IConnectionPointContainer> container;
    HRESULT result = root->QueryInterface(IID_IConnectionPointContainer, container.receiveVoid());
    if (FAILED(result) || !container)
        throw CWMDError(String(message), String(containerType), FAILED(result) ? result : E_NOINTERFACE, __LINE__,
                        String("CWMDFileSystem.cpp"));
    TComPointer<IConnectionPoint> point;
    result = container->FindConnectionPoint(IID_IWMDMNotification, point.receive());
    if (FAILED(result) || !point)
        throw CWMDError(String(message), String(pointType), FAILED(result) ? result : E_POINTER, __LINE__,
                        String("CWMDFileSystem.cpp"));
    return point;
}

} // namespace

// What resolve hands back. The path may be empty where the caller did not ask for one, as with the
// URI of a whole volume.
struct CWMDFileSystem::Resolved {
    P<CWMDevice> device;
    String path;
};

CWMDFileSystem::CWMDFileSystem()
    : m_cookie(kNoCookie),
      m_threadStorage(CThreadLocalStorage::create()),
      m_comInitialized(false),
      m_comThread(GetCurrentThreadId()),
      m_hideMassStorageDevices(true) {
    // S_FALSE, for a thread already in COM, counts as success here and must be balanced by
    // CoUninitialize too. After a failure, such as a thread already in another apartment model,
    // CoUninitialize must not be called.
    m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    try {
        // Subscribing comes before listing, so that a device arriving while the list is built is
        // still notified.
        RegisterWmdmNotifications();
        InitDeviceList();
        m_streamManager = getGlobalInstance<IStreamManager>();
        m_streamFactory = make<CWMDStreamFactory>();
        m_streamManager->addStreamFactory(m_streamFactory.get());
    } catch (...) {
        // No destructor runs for an object whose constructor raised, so the parts already built
        // are undone here.
        tearDown();
        throw;
    }
}

CWMDFileSystem::~CWMDFileSystem() {
    tearDown();
}

// What the constructor built, undone in reverse; COM is left on the thread
// that entered it, and only there.
void CWMDFileSystem::tearDown() {
    // Also called after a constructor that failed halfway, hence the test of both pointers.
    if (m_streamManager && m_streamFactory) {
        try {
            m_streamManager->removeStreamFactory(m_streamFactory.get());
        } catch (...) {
        }
    }
    m_streamManager = nullptr;
    m_streamFactory = nullptr;
    try {
        // Must come before the thread storage is dropped, because Unadvise goes through this
        // thread's device manager.
        UnregisterWmdmNotifications();
    } catch (...) {
    }
    {
        CLock lock(m_listsMutex);
        m_massStorageDevices.clear();
        m_mediaDevices.clear();
    }
    // Dropped before CoUninitialize, as the device managers kept in it hold COM objects that need
    // COM still entered.
    m_threadStorage = nullptr;
    if (m_comInitialized && GetCurrentThreadId() == m_comThread) {
        m_comInitialized = false;
        CoUninitialize();
    }
}

P<IWMDFileSystem> CWMDFileSystem::create() {
    return P<IWMDFileSystem>(getGlobalInstance<CWMDFileSystem>().get());
}

// ---- device manager and devices

P<CWMDeviceManager> CWMDFileSystem::getThreadDeviceManager() {
    // Each thread makes its own device manager on first use and finds it again here, so the WMDM
    // root is not passed between threads. A pointer got from it belongs to the thread that asked.
    P<CWMDeviceManager> manager(cast<CWMDeviceManager>(m_threadStorage->get()));
    if (!manager) {
        manager = make<CWMDeviceManager>();
        m_threadStorage->set(manager.get());
    }
    return manager;
}

IWMDeviceManager2* CWMDFileSystem::getDeviceManagerRoot() {
    return getThreadDeviceManager()->getDeviceManager();
}

IWMDMDevice2* CWMDFileSystem::getWmdmDevice(const String& canonicalName) {
    TComPointer<IWMDeviceManager2> root(getDeviceManagerRoot());
    if (!root)
        return nullptr;
    TComPointer<IWMDMDevice> device;
    std::wstring name = wideOf(canonicalName);
    if (FAILED(root->GetDeviceFromCanonicalName(name.c_str(), device.receive())) || !device)
        return nullptr;
    // detach passes the reference on: the caller owns the device and must release it, as
    // findDevice does by wrapping it in a TComPointer.
    return queryOf<IWMDMDevice2>(device.get(), IID_IWMDMDevice2).detach();
}

// Tells a plain drive from a media player in three steps, the cheapest first: the words in the
// canonical name, then the device's own name, then its top-level storages. Only the last two have
// to ask the device.
bool CWMDFileSystem::isMassStorageDevice(IWMDMDevice2* device, const String& canonicalName) {
    if (!device || canonicalName->isEmpty())
        return false;
    if (containsIgnoreCase(canonicalName, L"STORAGE") &&
        (containsIgnoreCase(canonicalName, L"VOLUME") || containsIgnoreCase(canonicalName, L"RemovableMedia")))
        return true;
    try {
        P<CWMDevice> player = make<CWMDevice>(device, canonicalName);
        if (isDriveName(trimSeparators(player->getName())))
            return true;
        P<IFileObjectCursor> top = player->enumStorages(String("/"), String(nullptr));
        if (!top->next())
            return false;
        // The name is read before the cursor moves on. A device whose one top-level storage is
        // "E:\" is a drive; one with both "E:\" and "F:\" is not, as the second next succeeds.
        std::wstring first = trimSeparators(top->getName());
        return !top->next() && isDriveName(first);
    } catch (const CWMDError&) {
        // A device that cannot be questioned counts as a media player, so it stays visible when
        // mass storage is hidden.
        return false;
    }
}

void CWMDFileSystem::InitDeviceList() {
    TComPointer<IWMDeviceManager2> root(getDeviceManagerRoot());
    if (!root)
        return;
    DWORD count = 0;
    // Only a count known to be 0 ends here; when the count itself fails, the enumeration is still
    // tried.
    if (root->GetDeviceCount(&count) == S_OK && count == 0)
        return;
    // Makes WMDM look for the connected devices anew, so the enumerator made next does not work
    // from an older picture.
    root->Reinitialize();
    TComPointer<IWMDMEnumDevice> devices;
    HRESULT result = root->EnumDevices2(devices.receive());
    if (result != S_OK || !devices)
        throw CWMDError(String("Cannot get a WMDM device enumerator."),
                        String("CWMDFileSystem::InitDeviceList::EnumDevices"), result == S_OK ? E_POINTER : result,
                        __LINE__, String("CWMDFileSystem.cpp"));
    for (;;) {
        TComPointer<IWMDMDevice> device;
        ULONG fetched = 0;
        // Next answers S_FALSE once fewer devices than asked for are left, which ends the loop; so
        // does an error.
        if (devices->Next(1, device.receive(), &fetched) != S_OK || fetched != 1)
            break;
        auto player = queryOf<IWMDMDevice2>(device.get(), IID_IWMDMDevice2);
        if (!player)
            continue;
        // The lists and later lookups work by canonical name, so a device without one could not be
        // found again and is passed over.
        String name = getCanonicalName(player.get());
        if (name->isEmpty())
            continue;
        // Classified before the lock is taken: the test may have to talk to the device, and the
        // lists should not be blocked meanwhile.
        bool massStorage = isMassStorageDevice(player.get(), name);
        CLock lock(m_listsMutex);
        (massStorage ? m_massStorageDevices : m_mediaDevices).push_back(name);
    }
}

// Answers null for an id in neither list, without asking WMDM, and for a listed device that WMDM
// no longer hands out. The result is a new CWMDevice on every call, tied to the calling thread's
// device manager.
P<CWMDevice> CWMDFileSystem::findDevice(const String& id) {
    {
        // The lock ends with the list check, so it is not held while WMDM looks the device up.
        CLock lock(m_listsMutex);
        if (!listed(m_mediaDevices, id) && !listed(m_massStorageDevices, id))
            return nullptr;
    }
    TComPointer<IWMDMDevice2> device(getWmdmDevice(id));
    if (!device)
        return nullptr;
    return make<CWMDevice>(device.get(), id);
}

int CWMDFileSystem::getDeviceCount() {
    CLock lock(m_listsMutex);
    size_t count = m_mediaDevices.size();
    if (!m_hideMassStorageDevices)
        count += m_massStorageDevices.size();
    return static_cast<int>(count);
}

// Numbers the media players first and the mass storage devices after them. With 2 players and 1
// drive, index 1 is the second player, index 2 the drive, and index 3 gives null.
P<IWMDevice> CWMDFileSystem::getDevice(int index) {
    String id(nullptr);
    {
        // The id is copied out and the lock released before findDevice, which takes the same lock
        // itself.
        CLock lock(m_listsMutex);
        if (index < 0)
            return nullptr;
        size_t at = static_cast<size_t>(index);
        // The unsigned subtraction below is reached only when at is not smaller than the number of
        // players, so it cannot wrap.
        if (at < m_mediaDevices.size())
            id = m_mediaDevices[at];
        else if (at - m_mediaDevices.size() < m_massStorageDevices.size())
            id = m_massStorageDevices[at - m_mediaDevices.size()];
    }
    if (id->isEmpty())
        return nullptr;
    return findDevice(id);
}

P<IWMDevice> CWMDFileSystem::getDeviceById(const String& id) {
    return findDevice(id);
}

bool CWMDFileSystem::getHideMassStorageDevices() {
    return m_hideMassStorageDevices;
}

// Both lists are kept whatever the setting, so a change takes effect at the next query without a
// new scan.
void CWMDFileSystem::setHideMassStorageDevices(bool hide) {
    m_hideMassStorageDevices = hide;
}

// Returns a copy, so that callers can walk the ids and build URIs without holding the lock, and a
// device removed meanwhile does not disturb the loop.
std::vector<String> CWMDFileSystem::visibleDevices() {
    CLock lock(m_listsMutex);
    std::vector<String> ids = m_mediaDevices;
    if (!m_hideMassStorageDevices)
        ids.insert(ids.end(), m_massStorageDevices.begin(), m_massStorageDevices.end());
    return ids;
}

// ---- notifications

void CWMDFileSystem::RegisterWmdmNotifications() {
    TComPointer<IWMDeviceManager2> root(getDeviceManagerRoot());
    if (!root)
        return;
    TComPointer<IConnectionPoint> point =
        notificationPoint(root.get(), "Cannot register for WMDM device notifications.",
                          "CWMDFileSystem::RegisterWmdmNotifications::GetConnectionPointContainer",
                          "CWMDFileSystem::RegisterWmdmNotifications::FindConnectionPoint");
    // An earlier sink is cut off before it is replaced, or messages could still arrive through it.
    if (m_sink)
        m_sink->detach();
    // Not owned: the device manager's hold on the sink must not keep the
    // file system alive. The destructor detaches it instead.
    m_sink = TComPointer<CWMDMNotification>(new CWMDMNotification(this, false));
    DWORD cookie = 0;
    // A failed Advise is not raised: m_cookie then keeps its old value, and the file system works
    // without notifications.
    if (SUCCEEDED(point->Advise(static_cast<IWMDMNotification*>(m_sink.get()), &cookie)))
        m_cookie = cookie;
}

// The sink is detached whatever Unadvise answers: a sink the device manager
// still holds then reaches no one.
void CWMDFileSystem::UnregisterWmdmNotifications() {
    // Moves the sink out of the member, so a second call finds none to detach.
    TComPointer<CWMDMNotification> sink(m_sink.detach());
    if (sink)
        sink->detach();
    // Nothing was subscribed, so the device manager is not asked for at all.
    if (m_cookie == kNoCookie)
        return;
    TComPointer<IWMDeviceManager2> root(getDeviceManagerRoot());
    if (!root)
        return;
    TComPointer<IConnectionPoint> point =
        notificationPoint(root.get(), "Cannot unregister from WMDM device notifications.",
                          "CWMDFileSystem::UnregisterWmdmNotifications::GetConnectionPointContainer",
                          "CWMDFileSystem::UnregisterWmdmNotifications::FindConnectionPoint");
    // The cookie is forgotten only once Unadvise has succeeded; otherwise a later call can try
    // again.
    if (SUCCEEDED(point->Unadvise(m_cookie)))
        m_cookie = kNoCookie;
}

// A listener may drop the last reference to the file system: it then goes
// once the message has been handled, not in the middle of it.
void CWMDFileSystem::deviceArrived(String canonicalName) {
    P<CWMDFileSystem> keep(this);
    // A device already gone again, or one without IWMDMDevice2, is neither listed nor announced.
    TComPointer<IWMDMDevice2> device(getWmdmDevice(canonicalName));
    if (!device)
        return;
    bool massStorage = isMassStorageDevice(device.get(), canonicalName);
    {
        // Listed before the announcement, so that a listener can already look the new device up.
        // The lock ends first, because announce takes it again.
        CLock lock(m_listsMutex);
        (massStorage ? m_massStorageDevices : m_mediaDevices).push_back(canonicalName);
    }
    // A hidden drive is still in its list, so it can be found by its id and appears once hiding is
    // switched off.
    if (massStorage && m_hideMassStorageDevices)
        return;
    announce(canonicalName, true);
}

void CWMDFileSystem::deviceRemoved(String canonicalName) {
    P<CWMDFileSystem> keep(this);
    {
        CLock lock(m_listsMutex);
        // The second list is searched only when the first did not have the name. The removal comes
        // before the announcement, so listeners no longer find the device.
        if (!eraseFirst(m_mediaDevices, canonicalName))
            eraseFirst(m_massStorageDevices, canonicalName);
    }
    announce(canonicalName, false);
}

// A change of medium alters neither list: the device itself stays listed.
void CWMDFileSystem::mediaArrived(String) {}

void CWMDFileSystem::mediaRemoved(String) {}

// In the order added, the count read again before every call, so that a
// listener added meanwhile is told too; no lock is held during a call, and
// a listener that fails keeps the others from nothing.
void CWMDFileSystem::announce(const String& canonicalName, bool added) {
    P<IURI> root = makeDeviceURI(canonicalName, String("/"), String(nullptr));
    if (!root)
        return;
    IFileSystem* self = this;
    for (int32_t index = 0;; ++index) {
        // Fetched under the lock and held in a local while it is called, so that listeners may add
        // or remove listeners from within the call.
        PFrail<IFileSystemVolumeListener> listener;
        {
            CLock lock(m_listsMutex);
            if (index >= m_volumeListeners.getCount())
                return;
            listener = m_volumeListeners.get(index);
        }
        if (!listener.get())
            continue;
        try {
            if (added)
                listener.get()->onVolumeAdded(self, root.get());
            else
                listener.get()->onVolumeRemoved(self, root.get());
        } catch (...) {
        }
    }
}

void CWMDFileSystem::addVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_listsMutex);
    m_volumeListeners.add(listener);
}

void CWMDFileSystem::addOwnedVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_listsMutex);
    m_volumeListeners.addOwned(listener);
}

void CWMDFileSystem::removeVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_listsMutex);
    m_volumeListeners.remove(listener);
}

// ---- the file-system operations

bool CWMDFileSystem::resolve(const IURI* uri, bool needsPath, Resolved& resolved) {
    if (!uri || !uri->hasScheme(String("wmd")) || uri->isRelative())
        return false;
    String id = getFragmentOf(uri);
    if (id->isEmpty())
        return false;
    resolved.path = getDevicePath(uri);
    if (needsPath && resolved.path->isEmpty())
        return false;
    resolved.device = findDevice(id);
    return static_cast<bool>(resolved.device);
}

// Looks at the scheme alone; whether the device is connected shows only in resolve.
bool CWMDFileSystem::supportsURI(const IURI* uri) {
    return uri && uri->hasScheme(String("wmd"));
}

// The volume lookups answer "not mine" where this thread cannot reach the
// device manager: the file-system manager asks every file system in turn,
// and one that raises would hide the volumes of the others.
bool CWMDFileSystem::isVolumeID(const String& id) {
    try {
        // The prefix is tested first, so ids of other file systems do not reach the device lookup.
        return id->startsWithIgnoreCase("wmdfs:") && findDevice(deviceIdOfVolumeId(id));
    } catch (const CWMDError&) {
        return false;
    }
}

P<IFileSystemVolume> CWMDFileSystem::getVolumeFromURI(const IURI* uri) {
    Resolved resolved;
    try {
        // The path is not required: a URI that names just the device still has a volume.
        if (!resolve(uri, false, resolved))
            return nullptr;
    } catch (const CWMDError&) {
        return nullptr;
    }
    return make<CWMDFileSystemVolume>(resolved.device);
}

P<IFileSystemVolume> CWMDFileSystem::getVolume(const String& id) {
    P<CWMDevice> device;
    try {
        device = findDevice(deviceIdOfVolumeId(id));
    } catch (const CWMDError&) {
        return nullptr;
    }
    if (!device)
        return nullptr;
    return make<CWMDFileSystemVolume>(device);
}

P<IConstEnum> CWMDFileSystem::getVolumeIDEnum(const String& scheme) {
    P<IConstArray> ids = createConstArray();
    // A null scheme asks for the volumes of every scheme. The ids are built as "wmdfs:" plus the
    // canonical name, the form isVolumeID accepts, and hidden drives are left out.
    if (scheme->isNull() || scheme->equals("wmd"))
        for (const String& id : visibleDevices())
            ids->add(String(String("wmdfs:") + id).get());
    return enumerateArray(ids);
}

uint64_t CWMDFileSystem::getAvailableSpaceInFolder(const IURI* folder) {
    Resolved resolved;
    // An unresolved folder answers the largest 64-bit value, 18446744073709551615, so it cannot be
    // taken for a full device, which would answer 0.
    if (!resolve(folder, false, resolved))
        return ~static_cast<uint64_t>(0);
    return resolved.device->getFreeSpace(resolved.path);
}

P<IConstEnum> CWMDFileSystem::createRootURIEnum() {
    P<IConstArray> roots = createConstArray();
    for (const String& id : visibleDevices())
        roots->add(makeDeviceURI(id, String("/"), String(nullptr)).get());
    return enumerateArray(roots);
}

P<IConstEnum> CWMDFileSystem::createTraceFromRootEnum(const IURI*) {
    return nullptr;
}

P<IFileObjectCursor> CWMDFileSystem::createFolderContentsCursor(const IURI* folder, const String& pattern) {
    Resolved resolved;
    if (!resolve(folder, true, resolved))
        return nullptr;
    return resolved.device->enumStorages(resolved.path, pattern);
}

P<IFileObjectCursor> CWMDFileSystem::createVirtualFolderContentsCursor(const IURI* folder) {
    return createFolderContentsCursor(folder, String(nullptr));
}

bool CWMDFileSystem::isVirtualURI(const IURI*) {
    return false;
}

P<IFileObject> CWMDFileSystem::createFileObject(const IURI* uri) {
    Resolved resolved;
    if (!resolve(uri, true, resolved))
        return nullptr;
    return resolved.device->createFileObject(resolved.path);
}

P<IURI> CWMDFileSystem::getIconURI() {
    return getGlobalInstance<IIconFactory>()->getStockIconURI(kFolderStockIcon);
}

P<IStreamFactory> CWMDFileSystem::createStreamFactory(const IURI*) {
    // A new factory for the caller, separate from the one registered with the stream manager, so
    // tearDown does not affect it.
    return make<CWMDStreamFactory>();
}

P<IFileInformation> CWMDFileSystem::getFileInformation(const IURI*) {
    throw CMethodNotImplementedError(String("CWMDFileSystem::getFileInformation"), this);
}

// Copies a single file onto a device. The checks run first, so nothing is sent to the device for
// bad arguments or an unwanted overwrite. A source with the file scheme is inserted by the device
// directly; other sources are read as a stream and written through CWMDFileOutStream. A copy
// stopped by the user returns without raising.
void CWMDFileSystem::copyFile(const IURI* source, const IURI* target, bool overwrite,
                              ICopyFileProgressListener* listener) {
    if (!source || !target || source->isEmpty() || source->isFolder() || target->isEmpty() || target->isFolder())
        throw CInvalidArgError(String(nullptr), String(nullptr));
    // Only copies towards a device are done here; one from a device to another file system is
    // refused.
    if (!target->hasScheme(String("wmd")))
        throw CMethodNotImplementedError(String("CWMDFileSystem::copyFile"), this);
    // Raises each time it is called, so the lines after a check can rely on the id, the path or
    // the device being there.
    auto refuse = [](const char* message) {
        throw CWMDError(String(message), String("CWMDFileSystem::copyFile"), 0, 0, String("unknown file"));
    };
    String id = getFragmentOf(target);
    if (id->isEmpty())
        refuse("Missing device id in given target URI.");
    String path = getDevicePath(target);
    if (path->isEmpty())
        refuse("Missing path in given target URI.");
    P<CWMDevice> device = findDevice(id);
    if (!device)
        refuse("No device with given id.");
    // Read before the transfer, since afterwards a file at this path could be either the old or
    // the new one. The clean-up below depends on it.
    bool existed = device->isFile(path);
    if (!overwrite && existed) {
        std::wstring message = L"Target file \"%DEST%\" does already exist.";
        std::wstring text = wideOf(target->toString());
        // The search resumes behind the inserted text, so a target that itself contains "%DEST%"
        // cannot loop forever. The mark stands at 13; with a target of 20 characters the search
        // goes on at 33.
        for (size_t at = message.find(L"%DEST%"); at != std::wstring::npos; at = message.find(L"%DEST%", at + text.size()))
            message.replace(at, 6, text);
        throw CWMDError(stringOf(message), String("CWMDFileSystem::copyFile"), 0, 0, String("unknown file"));
    }
    if (source->hasScheme(String("file"))) {
        HRESULT result = 0;
        // A cancelled insert is what the listener asked for and is no error; other failures are
        // raised with the device's result.
        if (!device->insertFile(const_cast<IURI*>(source), path, true, listener, result) &&
            result != WMDM_E_USER_CANCELLED)
            throw CWMDError(String("Cannot copy the file onto the device."), String("CWMDFileSystem::copyFile"), result,
                            __LINE__, String("CWMDFileSystem.cpp"));
        return;
    }
    // Not removed on destruction: the clean-up below decides that, because it knows whether the
    // file was there before.
    P<CWMDFileOutStream> output = make<CWMDFileOutStream>(const_cast<IURI*>(target), 0, 2, false);
    // Must come before the first write, which starts the insert that uses the source's size and
    // dates.
    output->setSourceFile(const_cast<IURI*>(source));
    // A stopped or failed copy cancels the insert, which leaves a file it
    // would have replaced in place. A file the device completed all the same
    // is removed only where it is new: where it replaced one, it is the only
    // copy left.
    auto abandon = [&] {
        // The order of the tests matters: the insert is given up in every case, and the device is
        // asked about the file only when the insert had completed and the path was free before.
        if (output->abandon() && !existed && device->isFile(path))
            deleteFile(target, true);
    };
    bool copied = false;
    try {
        P<IInStream> input = openInStream(*source, 1);
        // False means the copy stopped without an error; it then ends in the clean-up below, not
        // in an exception.
        copied = copyStreamWithProgress(*input, *output, listener, 65536);
        input->close();
    } catch (...) {
        try {
            abandon();
        } catch (...) {
            // The copy's own error is the one to raise.
        }
        throw;
    }
    // Outside the try: a close that fails cancels the insert itself, so its error passes on
    // without a second clean-up.
    if (copied)
        output->close();
    else
        abandon();
}

bool CWMDFileSystem::deleteFile(const IURI* uri, bool) {
    Resolved resolved;
    // A URI that does not resolve gives false, not an error. The recycle-bin wish is ignored, so
    // the deletion is final. The false passed to deleteStorage is what sets this apart from
    // deleteNonEmptyFolder, which passes true.
    return resolve(uri, true, resolved) && resolved.device->deleteStorage(resolved.path, false);
}

bool CWMDFileSystem::deleteFolder(const IURI* uri, bool toRecycleBin) {
    return deleteFile(uri, toRecycleBin);
}

bool CWMDFileSystem::deleteNonEmptyFolder(const IURI* uri, bool) {
    Resolved resolved;
    return resolve(uri, true, resolved) && resolved.device->deleteStorage(resolved.path, true);
}

bool CWMDFileSystem::createFolder(const IURI* uri, bool failIfExists) {
    Resolved resolved;
    if (!resolve(uri, true, resolved))
        return false;
    // A folder already there is either an error or a plain false, as the caller chooses; false
    // thus also means that nothing new was made.
    if (resolved.device->isFolder(resolved.path)) {
        if (failIfExists)
            throw CWMDError(String("The folder does already exist."), String("CWMDFileSystem::createFolder"), 0, 0,
                            String("unknown file"));
        return false;
    }
    return resolved.device->createFolder(resolved.path);
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
