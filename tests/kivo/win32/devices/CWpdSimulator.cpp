/*
 * Plays portable devices in memory behind the COM interfaces of Windows Portable Devices, so that
 * tests can run client code without hardware. createObject makes a manager or a device object;
 * opening a device creates a Session, which passes on to the content, property, resource and
 * stream objects made from it. They share one State, the same one the test-side methods fill and
 * inspect, and its recursive mutex guards the device data. A scripted call first asks the call
 * script for a forced result and only then looks at the devices. Work on a connection looks its
 * device up again by id, so unplugging shows in objects that are already open.
 */
#include "kivo/win32/devices/CWpdSimulator.h"

#include "kivo/win32/devices/CCallScript.h"
#include "kivo/win32/devices/CSimulatedKeyCollection.h"
#include "kivo/win32/devices/CSimulatedObject.h"
#include "kivo/win32/devices/CSimulatedPropVariantCollection.h"
#include "kivo/win32/devices/CSimulatedValues.h"

#include <dbt.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <vector>

namespace kivo {
namespace test {

namespace {

// Answers for an object, text, property or device id that does not exist. A device that exists but
// is unplugged gives kNotConnected to its open connections instead.
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
const HRESULT kNotConnected = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);

// Device ids compare without regard to case, and a null id matches nothing. Object ids are map
// keys and must match exactly.
bool sameId(const std::wstring& a, const wchar_t* b) {
    return b && _wcsicmp(a.c_str(), b) == 0;
}

// COM callers free returned strings with CoTaskMemFree, so the copy has to come from the matching
// allocator. The size includes the NUL: "abc" takes 4 characters, 8 bytes. The result is null when
// the allocation fails.
LPWSTR taskCopy(const std::wstring& text) {
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (copy)
        memcpy(copy, text.c_str(), bytes);
    return copy;
}

// The flag keeps a text that was set to an empty string apart from one that was never set; only
// the latter is reported as not found.
struct Text {
    bool present = false;
    std::wstring text;
};

// A raw value with its type code; the simulator stores both and hands them back without
// interpreting them.
struct DeviceProperty {
    DWORD type;
    std::vector<BYTE> bytes;
};

// A node of a device's object tree. Parent and children refer to each other by id, and both sides
// have to be kept in step: remove unlinks through parent, and childNamed expects each listed child
// to exist.
struct WpdObject {
    std::wstring parent;
    std::vector<std::wstring> children;
    // Made without the call script, unlike the property sets that GetValues and createObject hand
    // out.
    CSimulatedValues* properties = new CSimulatedValues(nullptr, false);
    std::string data;

    WpdObject() = default;
    // A copy would share the same property set and release it a second time.
    WpdObject(const WpdObject&) = delete;
    WpdObject& operator=(const WpdObject&) = delete;
    ~WpdObject() { properties->Release(); }
};

struct Device {
    std::wstring id;
    bool connected = true;
    // Indexed by the numeric value of WpdDeviceText, so the values of that enumeration must stay
    // within 0 to 2.
    Text texts[3];
    std::map<std::wstring, DeviceProperty> properties;
    // Owns the objects by id. Pointers from object() stay valid while others are added and end
    // with the entry's removal.
    std::map<std::wstring, std::unique_ptr<WpdObject>> objects;
    int openConnections = 0;
    // The first generated id is "o1"; the number only grows, so ids of deleted objects are not
    // handed out again by the counter.
    int nextObjectNumber = 1;

    // A null id is looked up as an empty one instead of being dereferenced. The result still
    // belongs to the map.
    WpdObject* object(const wchar_t* objectId) {
        auto found = objects.find(objectId ? objectId : L"");
        return found == objects.end() ? nullptr : found->second.get();
    }

    // Removes the object and everything below it.
    void remove(const std::wstring& objectId) {
        WpdObject* gone = object(objectId.c_str());
        if (!gone)
            return;
        // Works on a copy, because each nested call erases its own id from gone->children and
        // would upset a loop over that list. The copy also keeps the id passed by reference intact
        // while the parent's list is being rearranged.
        std::vector<std::wstring> children = gone->children;
        for (const std::wstring& child : children)
            remove(child);
        // Unlinks the object from its parent, so that no list names an id without an object. The
        // device object has no parent entry and skips this step.
        if (WpdObject* parent = object(gone->parent.c_str()))
            parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), objectId),
                                   parent->children.end());
        // Comes last, as it destroys the object gone points to, including the parent id used just
        // above.
        objects.erase(objectId);
    }
};

// A null window marks a registration that is valid and counted but receives no messages.
struct Registration {
    HDEVNOTIFY handle;
    HWND window;
};

} // namespace

// Everything the simulator and its COM objects have in common. The COM objects hold it by shared
// pointer, so it outlives the simulator when a client still has an interface.
struct CWpdSimulator::State {
    // Recursive because code that holds it can reach code that takes it again: CDevice::Open, for
    // one, holds it while the Session constructor locks.
    mutable std::recursive_mutex mutex;
    std::shared_ptr<CCallScript> script = std::make_shared<CCallScript>();
    // A list, so that pointers and references to a Device stay valid when another one is appended.
    // Unplugged devices remain in it with connected set to false.
    std::list<Device> devices;
    std::vector<Registration> registrations;
    // The numbers are cast to notification handles and only ever compared. Counting up from a
    // nonzero start leaves null free to mean failure.
    UINT_PTR nextRegistration = 0x5150;
    // The two optimal sizes are only reported to callers as advice; the limits below are what
    // actually shortens a read or a write.
    DWORD optimalReadSize = 65536;
    DWORD optimalWriteSize = 65536;
    // The most bytes one stream read delivers and one write takes; 0: all.
    DWORD readLimit = 0;
    DWORD writeLimit = 0;
    bool creatingObjectsOnOpen = false;

    // Finds unplugged devices too. This and the other lookups here take no lock themselves, so the
    // caller must hold the mutex for as long as it uses the result.
    Device* device(const wchar_t* deviceId) {
        for (Device& device : devices)
            if (sameId(device.id, deviceId))
                return &device;
        return nullptr;
    }

    // Lets the test-side setters be called in any order: an unknown id gets a new device, which
    // counts as connected from the start. deviceId must not be null here.
    Device& deviceOrNew(const wchar_t* deviceId) {
        if (Device* found = device(deviceId))
            return *found;
        devices.emplace_back();
        Device& added = devices.back();
        added.id = deviceId;
        // Each device starts with its root object, as addObject and createDeviceObject need an
        // existing parent to hang anything below.
        added.objects[WPD_DEVICE_OBJECT_ID].reset(new WpdObject());
        return added;
    }

    std::vector<std::wstring> connectedIds() {
        std::vector<std::wstring> ids;
        for (const Device& device : devices)
            if (device.connected)
                ids.push_back(device.id);
        return ids;
    }

    // The device of an open connection, or null when it has gone.
    Device* connected(const std::wstring& deviceId) {
        Device* found = device(deviceId.c_str());
        return found && found->connected ? found : nullptr;
    }

    // Sends the message synchronously to each registered window. Call it without holding the
    // mutex: a window on another thread may query the simulator while it handles the message, and
    // would otherwise wait for a lock whose holder waits for that window.
    void broadcast(const std::wstring& deviceId, WPARAM event) {
        // The structure ends in a variable-length name, so the buffer is its fixed part plus the
        // id and its NUL. The fixed part is 28 bytes, so an id of 3 characters needs 28 + 8 = 36.
        std::vector<BYTE> buffer(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) +
                                 (deviceId.size() + 1) * sizeof(wchar_t));
        auto message = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
        message->dbcc_size = static_cast<DWORD>(buffer.size());
        message->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        message->dbcc_reserved = 0;
        message->dbcc_classguid = GUID_DEVINTERFACE_WPD;
        memcpy(message->dbcc_name, deviceId.c_str(), (deviceId.size() + 1) * sizeof(wchar_t));
        std::vector<Registration> targets;
        {
            // Only the copying is locked. A window procedure may then register or unregister
            // during the sends without disturbing the loop.
            std::lock_guard<std::recursive_mutex> lock(mutex);
            targets = registrations;
        }
        for (const Registration& target : targets) {
            if (!target.window)
                continue;
            DWORD_PTR answer = 0;
            // The call returns once the window has answered or 10 seconds have passed, so a hung
            // window cannot block a test for good, and the buffer lives long enough for the
            // receiver to read it.
            SendMessageTimeoutW(target.window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(message),
                                SMTO_NORMAL, 10000, &answer);
        }
    }
};

namespace {

using State = CWpdSimulator::State;
using Lock = std::lock_guard<std::recursive_mutex>;

// Counts the call; a scripted answer other than S_OK is returned at once.
#define KIVO_WPD_CALL(name)                                   \
    do {                                                      \
        HRESULT scripted = m_state->script->enter(name);      \
        if (scripted != S_OK)                                 \
            return scripted;                                  \
    } while (false)

// One opened connection, shared by the device object and everything made
// from it; it counts as open until the last of them lets it go.
class Session {
public:
    // Counts the connection on the device. Open passes the id as the device stores it, and later
    // lookups go through this copy.
    Session(std::shared_ptr<State> state, std::wstring deviceId)
        : m_state(std::move(state)), m_deviceId(std::move(deviceId)) {
        Lock lock(m_state->mutex);
        if (Device* device = m_state->device(m_deviceId.c_str()))
            ++device->openConnections;
    }
    // Takes back the count. An unplugged device is still in the list, so its count goes down too
    // and returns to zero when the last user lets go.
    ~Session() {
        Lock lock(m_state->mutex);
        if (Device* device = m_state->device(m_deviceId.c_str()))
            --device->openConnections;
    }
    // Each instance stands for one count; a copy would lower it twice.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::wstring& deviceId() const { return m_deviceId; }

private:
    std::shared_ptr<State> m_state;
    std::wstring m_deviceId;
};

// Walks a list of ids that EnumObjects copied. Objects added or deleted afterwards do not change
// it, and it keeps answering after an unplug, since it never looks at the device.
class CObjectIdEnum : public IEnumPortableDeviceObjectIDs, public CSimulatedObject {
public:
    CObjectIdEnum(std::shared_ptr<State> state, std::shared_ptr<Session> session, std::vector<std::wstring> ids)
        : m_state(std::move(state)), m_session(std::move(session)), m_ids(std::move(ids)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(Next)(ULONG count, LPWSTR* objectIds, ULONG* fetched) override {
        KIVO_WPD_CALL(L"IEnumPortableDeviceObjectIDs::Next");
        if (!objectIds)
            return E_POINTER;
        // With three ids and a count of 2, the first call gives two and S_OK, the second one and
        // S_FALSE. A caller therefore has to use what was fetched before it stops at S_FALSE. Each
        // string is the caller's to free.
        ULONG taken = 0;
        while (taken < count && m_position < m_ids.size())
            objectIds[taken++] = taskCopy(m_ids[m_position++]);
        if (fetched)
            *fetched = taken;
        return taken == count ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG count) override {
        // The position is held at the end of the list, so a later Next finds nothing instead of
        // reading past it.
        m_position = std::min<size_t>(m_ids.size(), m_position + count);
        return m_position < m_ids.size() ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override {
        m_position = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(IEnumPortableDeviceObjectIDs**) override { return E_NOTIMPL; }
    STDMETHOD(Cancel)() override { return S_OK; }

protected:
    // The cast matters: the class has two bases at different addresses, and a void pointer no
    // longer knows which one it refers to. IUnknown gets the same address each time, as COM
    // identity requires.
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IEnumPortableDeviceObjectIDs)
            return static_cast<IEnumPortableDeviceObjectIDs*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    // Not read here; holding it keeps the connection counted as open while the enumerator lives.
    std::shared_ptr<Session> m_session;
    std::vector<std::wstring> m_ids;
    size_t m_position = 0;
};

// The IStream methods the simulated streams do not offer.
#define KIVO_WPD_STREAM_REST                                                                           \
    STDMETHOD(Seek)(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }             \
    STDMETHOD(SetSize)(ULARGE_INTEGER) override { return E_NOTIMPL; }                                  \
    STDMETHOD(CopyTo)(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {           \
        return E_NOTIMPL;                                                                              \
    }                                                                                                  \
    STDMETHOD(LockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }        \
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }      \
    STDMETHOD(Clone)(IStream**) override { return E_NOTIMPL; }

// These three form a single inheritance chain, so one IStream pointer serves them all.
bool isStreamInterface(REFIID interfaceId) {
    return interfaceId == IID_IUnknown || interfaceId == IID_ISequentialStream || interfaceId == IID_IStream;
}

// The default resource of an object, read from a copy taken when opened.
class CResourceStream : public IStream, public CSimulatedObject {
public:
    // Takes the data by value, so a later setData or deletion on the device does not alter what
    // this stream delivers.
    CResourceStream(std::shared_ptr<State> state, std::shared_ptr<Session> session, std::string data)
        : m_state(std::move(state)), m_session(std::move(session)), m_data(std::move(data)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(Read)(void* buffer, ULONG count, ULONG* read) override {
        // Cleared before the scripted call, so that a forced failure also reports zero bytes.
        if (read)
            *read = 0;
        KIVO_WPD_CALL(L"IStream::Read");
        {
            // Checked on each read, so unplugging the device between two reads makes the next one
            // fail. The lock is released again before any copying.
            Lock lock(m_state->mutex);
            if (!m_state->connected(m_session->deviceId()))
                return kNotConnected;
        }
        if (!buffer && count)
            return E_POINTER;
        DWORD limit;
        {
            Lock lock(m_state->mutex);
            // Read afresh each time, so a test can change the limit while a stream is open.
            limit = m_state->readLimit;
        }
        if (limit && count > limit)
            count = limit;
        // With 10 bytes and a limit of 4, large reads give 4, 4, 2 and then 0. The status is S_OK
        // each time, so a caller recognises the end only by the count of zero.
        size_t taken = std::min<size_t>(count, m_data.size() - m_position);
        memcpy(buffer, m_data.data() + m_position, taken);
        m_position += taken;
        if (read)
            *read = static_cast<ULONG>(taken);
        return S_OK;
    }
    STDMETHOD(Write)(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(Commit)(DWORD) override { return S_OK; }
    STDMETHOD(Revert)() override { return E_NOTIMPL; }
    STDMETHOD(Stat)(STATSTG* stat, DWORD) override {
        if (!stat)
            return E_POINTER;
        // Zeroing also leaves the name pointer null, so there is no string for the caller to free.
        memset(stat, 0, sizeof(*stat));
        stat->type = STGTY_STREAM;
        // The full size of the copy, independent of the read position.
        stat->cbSize.QuadPart = m_data.size();
        return S_OK;
    }

protected:
    KIVO_WPD_STREAM_REST
    void* interfaceFor(REFIID interfaceId) override {
        return isStreamInterface(interfaceId) ? static_cast<IStream*>(this) : nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<Session> m_session;
    std::string m_data;
    size_t m_position = 0;
};

// The data stream of a new object; the object appears on the device only
// when the stream is committed (or, on a device that makes objects at once,
// already exists as earlyId), and the stream then names it.
class CNewObjectStream : public IPortableDeviceDataStream, public CSimulatedObject {
public:
    CNewObjectStream(std::shared_ptr<State> state, std::shared_ptr<Session> session, IPortableDeviceValues* values,
                     std::wstring earlyId)
        : m_state(std::move(state)), m_session(std::move(session)), m_values(values), m_objectId(std::move(earlyId)) {
        // The stream needs the properties until Commit, long after its creator has dropped its own
        // reference; the destructor gives this one back.
        m_values->AddRef();
    }
    ~CNewObjectStream() override { m_values->Release(); }

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(Read)(void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(Write)(const void* data, ULONG count, ULONG* written) override {
        if (written)
            *written = 0;
        KIVO_WPD_CALL(L"IStream::Write");
        {
            Lock lock(m_state->mutex);
            if (!m_state->connected(m_session->deviceId()))
                return kNotConnected;
        }
        // The bytes went to the object at Commit; later ones would never reach it, so they are
        // refused.
        if (m_committed)
            return STG_E_REVERTED;
        if (!data && count)
            return E_POINTER;
        {
            Lock lock(m_state->mutex);
            // A limited write still succeeds but takes only part. With a limit of 4, a write of 10
            // bytes reports 4 written, and the caller has to offer the remaining 6 again.
            if (m_state->writeLimit && count > m_state->writeLimit)
                count = m_state->writeLimit;
        }
        m_data.append(static_cast<const char*>(data), count);
        if (written)
            *written = count;
        return S_OK;
    }
    STDMETHOD(Commit)(DWORD) override;
    // Drops only the gathered bytes. The committed flag and an object that was made on opening
    // stay as they are.
    STDMETHOD(Revert)() override {
        KIVO_WPD_CALL(L"IStream::Revert");
        m_data.clear();
        return S_OK;
    }
    STDMETHOD(Stat)(STATSTG* stat, DWORD) override {
        if (!stat)
            return E_POINTER;
        memset(stat, 0, sizeof(*stat));
        stat->type = STGTY_STREAM;
        // Counts the bytes gathered so far, so the size grows with each write.
        stat->cbSize.QuadPart = m_data.size();
        return S_OK;
    }

    // The new object's id, once committed.
    STDMETHOD(GetObjectID)(LPWSTR* objectId) override {
        if (!objectId)
            return E_POINTER;
        *objectId = nullptr;
        // An id that was assigned on opening is withheld as well until the stream has been
        // committed.
        if (!m_committed)
            return E_UNEXPECTED;
        *objectId = taskCopy(m_objectId);
        return S_OK;
    }
    STDMETHOD(Cancel)() override { return S_OK; }

protected:
    KIVO_WPD_STREAM_REST
    void* interfaceFor(REFIID interfaceId) override {
        if (isStreamInterface(interfaceId) || interfaceId == IID_IPortableDeviceDataStream)
            return static_cast<IPortableDeviceDataStream*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<Session> m_session;
    // A plain pointer that stands for one counted reference, taken in the constructor and released
    // in the destructor.
    IPortableDeviceValues* m_values;
    std::string m_data;
    // Before Commit a non-empty id means that the object already exists, and Commit uses this to
    // choose between filling it and creating one.
    std::wstring m_objectId;
    bool m_committed = false;
};

// Adds an object with the given properties below its WPD_OBJECT_PARENT_ID.
HRESULT createDeviceObject(Device& device, IPortableDeviceValues* values, const std::string& data,
                           std::wstring* newId) {
    // The caller holds the mutex and has checked the connection. Nothing on the device changes
    // until the parent has been found, so the two early returns leave it untouched.
    LPWSTR parentId = nullptr;
    if (FAILED(values->GetStringValue(WPD_OBJECT_PARENT_ID, &parentId)))
        return E_INVALIDARG;
    std::wstring parent = parentId;
    CoTaskMemFree(parentId);
    WpdObject* parentObject = device.object(parent.c_str());
    if (!parentObject)
        return kNotFound;
    std::wstring id;
    // The loop passes over ids that a test has taken through addObject: if "o1" exists already,
    // the new object becomes "o2".
    do
        id = L"o" + std::to_wstring(device.nextObjectNumber++);
    while (device.object(id.c_str()));
    auto created = std::make_unique<WpdObject>();
    created->parent = parent;
    created->data = data;
    // Starts at zero, so a failing GetCount leads to an object without properties instead of a
    // loop over a random number.
    DWORD count = 0;
    values->GetCount(&count);
    for (DWORD index = 0; index < count; ++index) {
        PROPERTYKEY key;
        PROPVARIANT value;
        // The variant is filled only on success, so only then is it cleared; a failed entry is
        // left out.
        if (SUCCEEDED(values->GetAt(index, &key, &value))) {
            created->properties->SetValue(key, &value);
            PropVariantClear(&value);
        }
    }
    device.objects[id] = std::move(created);
    // Completes the link in the other direction. parentObject is still valid here, because
    // inserting into the map does not move its other entries.
    parentObject->children.push_back(id);
    if (newId)
        *newId = id;
    return S_OK;
}

STDMETHODIMP CNewObjectStream::Commit(DWORD) {
    KIVO_WPD_CALL(L"IStream::Commit");
    // A repeated commit succeeds without doing anything, which keeps it from creating a second
    // object.
    if (m_committed)
        return S_OK;
    Lock lock(m_state->mutex);
    Device* device = m_state->connected(m_session->deviceId());
    if (!device)
        return kNotConnected;
    // The object was made on opening with its properties, so only its data is filled in here.
    if (!m_objectId.empty()) {
        WpdObject* early = device->object(m_objectId.c_str());
        // The object may have been deleted on the device between opening and committing.
        if (!early)
            return kNotFound;
        early->data = m_data;
        m_committed = true;
        return S_OK;
    }
    // m_objectId is written only on success. After a failure, such as a parent deleted in the
    // meantime, the stream stays uncommitted and Commit can be tried again.
    HRESULT created = createDeviceObject(*device, m_values, m_data, &m_objectId);
    m_committed = SUCCEEDED(created);
    return created;
}

// Reads object properties over an open connection; the calls that would change or describe them
// are not offered.
class CProperties : public IPortableDeviceProperties, public CSimulatedObject {
public:
    CProperties(std::shared_ptr<State> state, std::shared_ptr<Session> session)
        : m_state(std::move(state)), m_session(std::move(session)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(GetSupportedProperties)(LPCWSTR, IPortableDeviceKeyCollection**) override { return E_NOTIMPL; }
    STDMETHOD(GetPropertyAttributes)(LPCWSTR, REFPROPERTYKEY, IPortableDeviceValues**) override {
        return E_NOTIMPL;
    }
    // The keys asked for that the object has; S_FALSE when some are missing.
    STDMETHOD(GetValues)(LPCWSTR objectId, IPortableDeviceKeyCollection* keys,
                         IPortableDeviceValues** values) override {
        if (values)
            *values = nullptr;
        KIVO_WPD_CALL(L"IPortableDeviceProperties::GetValues");
        if (!values)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = m_state->connected(m_session->deviceId());
        if (!device)
            return kNotConnected;
        WpdObject* object = device->object(objectId);
        if (!object)
            return kNotFound;
        // A new set that belongs to the caller. It receives the call script, so it is not the
        // object's own set that leaves the simulator.
        auto result = new CSimulatedValues(m_state->script);
        bool complete = true;
        DWORD count = 0;
        // Without a key list all properties of the object are returned, and the count then comes
        // from the object itself.
        if (keys)
            keys->GetCount(&count);
        else
            object->properties->GetCount(&count);
        for (DWORD index = 0; index < count; ++index) {
            PROPERTYKEY key;
            PROPVARIANT value;
            // Initialised first, so that the clearing at the end of the pass is harmless when
            // nothing was read.
            PropVariantInit(&value);
            HRESULT read = keys ? keys->GetAt(index, &key) : object->properties->GetAt(index, &key, nullptr);
            // A missing key does not end the loop. Of three keys asked for with two present, the
            // result holds two values and the call returns S_FALSE, which SUCCEEDED accepts.
            if (SUCCEEDED(read) && SUCCEEDED(object->properties->GetValue(key, &value)))
                result->SetValue(key, &value);
            else
                complete = false;
            PropVariantClear(&value);
        }
        *values = result;
        return complete ? S_OK : S_FALSE;
    }
    STDMETHOD(SetValues)(LPCWSTR, IPortableDeviceValues*, IPortableDeviceValues**) override { return E_NOTIMPL; }
    STDMETHOD(Delete)(LPCWSTR, IPortableDeviceKeyCollection*) override { return E_NOTIMPL; }
    STDMETHOD(Cancel)() override { return S_OK; }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IPortableDeviceProperties)
            return static_cast<IPortableDeviceProperties*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<Session> m_session;
};

// Opens the data of an object for reading; writing goes through the stream that CContent makes.
class CResources : public IPortableDeviceResources, public CSimulatedObject {
public:
    CResources(std::shared_ptr<State> state, std::shared_ptr<Session> session)
        : m_state(std::move(state)), m_session(std::move(session)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(GetSupportedResources)(LPCWSTR, IPortableDeviceKeyCollection**) override { return E_NOTIMPL; }
    STDMETHOD(GetResourceAttributes)(LPCWSTR, REFPROPERTYKEY, IPortableDeviceValues**) override {
        return E_NOTIMPL;
    }
    STDMETHOD(GetStream)(LPCWSTR objectId, REFPROPERTYKEY key, DWORD mode, DWORD* optimalBufferSize,
                         IStream** stream) override {
        if (stream)
            *stream = nullptr;
        KIVO_WPD_CALL(L"IPortableDeviceResources::GetStream");
        if (!stream || !optimalBufferSize)
            return E_POINTER;
        // STGM_READ is zero and has no bit to test, so a read is recognised by the absence of both
        // write bits.
        if (!IsEqualPropertyKey(key, WPD_RESOURCE_DEFAULT) || (mode & (STGM_WRITE | STGM_READWRITE)))
            return E_INVALIDARG;
        Lock lock(m_state->mutex);
        Device* device = m_state->connected(m_session->deviceId());
        if (!device)
            return kNotConnected;
        // The mutex stays held until the stream has copied the data, so a change from another
        // thread cannot fall in between.
        WpdObject* object = device->object(objectId);
        if (!object)
            return kNotFound;
        *optimalBufferSize = m_state->optimalReadSize;
        *stream = new CResourceStream(m_state, m_session, object->data);
        return S_OK;
    }
    STDMETHOD(Delete)(LPCWSTR, IPortableDeviceKeyCollection*) override { return E_NOTIMPL; }
    STDMETHOD(Cancel)() override { return S_OK; }
    STDMETHOD(CreateResource)(IPortableDeviceValues*, IStream**, DWORD*, LPWSTR*) override { return E_NOTIMPL; }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IPortableDeviceResources)
            return static_cast<IPortableDeviceResources*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<Session> m_session;
};

// The way from an open device to its objects. The interfaces made here share its session, and that
// keeps the connection counted even after the content object or the device object is gone.
class CContent : public IPortableDeviceContent, public CSimulatedObject {
public:
    CContent(std::shared_ptr<State> state, std::shared_ptr<Session> session)
        : m_state(std::move(state)), m_session(std::move(session)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(EnumObjects)(DWORD, LPCWSTR parentId, IPortableDeviceValues*,
                           IEnumPortableDeviceObjectIDs** objects) override {
        if (objects)
            *objects = nullptr;
        KIVO_WPD_CALL(L"IPortableDeviceContent::EnumObjects");
        if (!objects)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = m_state->connected(m_session->deviceId());
        if (!device)
            return kNotConnected;
        // Only the direct children are listed, so a caller has to enumerate each folder in turn.
        // The flags and the filter have no effect.
        WpdObject* parent = device->object(parentId);
        if (!parent)
            return kNotFound;
        *objects = new CObjectIdEnum(m_state, m_session, parent->children);
        return S_OK;
    }
    // Does not look at the device, so it succeeds after an unplug too; the failure then comes from
    // the calls on the returned object. Transfer works the same way.
    STDMETHOD(Properties)(IPortableDeviceProperties** properties) override {
        if (properties)
            *properties = nullptr;
        KIVO_WPD_CALL(L"IPortableDeviceContent::Properties");
        if (!properties)
            return E_POINTER;
        *properties = new CProperties(m_state, m_session);
        return S_OK;
    }
    STDMETHOD(Transfer)(IPortableDeviceResources** resources) override {
        if (resources)
            *resources = nullptr;
        KIVO_WPD_CALL(L"IPortableDeviceContent::Transfer");
        if (!resources)
            return E_POINTER;
        *resources = new CResources(m_state, m_session);
        return S_OK;
    }
    STDMETHOD(CreateObjectWithPropertiesOnly)(IPortableDeviceValues* values, LPWSTR* objectId) override {
        if (objectId)
            *objectId = nullptr;
        KIVO_WPD_CALL(L"IPortableDeviceContent::CreateObjectWithPropertiesOnly");
        if (!values || !objectId)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = m_state->connected(m_session->deviceId());
        if (!device)
            return kNotConnected;
        std::wstring id;
        // Objects such as folders appear at once with empty data, since no stream and no Commit
        // follow.
        HRESULT created = createDeviceObject(*device, values, std::string(), &id);
        if (SUCCEEDED(created))
            *objectId = taskCopy(id);
        return created;
    }
    STDMETHOD(CreateObjectWithPropertiesAndData)(IPortableDeviceValues* values, IStream** data,
                                                 DWORD* optimalWriteBufferSize, LPWSTR* cookie) override {
        if (data)
            *data = nullptr;
        if (cookie)
            *cookie = nullptr;
        KIVO_WPD_CALL(L"IPortableDeviceContent::CreateObjectWithPropertiesAndData");
        if (!values || !data || !optimalWriteBufferSize)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = m_state->connected(m_session->deviceId());
        if (!device)
            return kNotConnected;
        LPWSTR parentId = nullptr;
        if (FAILED(values->GetStringValue(WPD_OBJECT_PARENT_ID, &parentId)))
            return E_INVALIDARG;
        // Checked already here, so a wrong parent fails this call and not the Commit after all
        // data has been sent. Commit looks again, as the parent can go in the meantime.
        bool parentExists = device->object(parentId) != nullptr;
        CoTaskMemFree(parentId);
        if (!parentExists)
            return kNotFound;
        // The stream keeps its own copy of the properties, as the caller
        // releases its set right after this call.
        auto properties = new CSimulatedValues(nullptr, false);
        DWORD count = 0;
        values->GetCount(&count);
        for (DWORD index = 0; index < count; ++index) {
            PROPERTYKEY key;
            PROPVARIANT value;
            if (SUCCEEDED(values->GetAt(index, &key, &value))) {
                properties->SetValue(key, &value);
                PropVariantClear(&value);
            }
        }
        std::wstring earlyId;
        // In this mode the object is visible on the device, without data, before anything is
        // written; the stream gets its id and fills it at Commit.
        if (m_state->creatingObjectsOnOpen) {
            HRESULT created = createDeviceObject(*device, properties, std::string(), &earlyId);
            if (FAILED(created)) {
                // No stream has taken the set over yet, so this is its only reference.
                properties->Release();
                return created;
            }
        }
        *optimalWriteBufferSize = m_state->optimalWriteSize;
        *data = new CNewObjectStream(m_state, m_session, properties, earlyId);
        // The stream has added its own reference, so it is the one that now keeps the set alive.
        properties->Release();
        return S_OK;
    }
    // Deletes each listed object; a folder with children only with
    // recursion. S_FALSE when some but not all were deleted.
    STDMETHOD(Delete)(DWORD options, IPortableDevicePropVariantCollection* objectIds,
                      IPortableDevicePropVariantCollection** results) override {
        // Stays null even on success: outcomes of single objects are not reported, and the return
        // value is all a caller learns.
        if (results)
            *results = nullptr;
        KIVO_WPD_CALL(L"IPortableDeviceContent::Delete");
        if (!objectIds)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = m_state->connected(m_session->deviceId());
        if (!device)
            return kNotConnected;
        DWORD count = 0;
        objectIds->GetCount(&count);
        DWORD deleted = 0;
        HRESULT firstFailure = S_OK;
        // Entries are handled in order and a failure does not stop the loop. If a folder and then
        // its child are listed with recursion, the child is already gone and counts as not found.
        for (DWORD index = 0; index < count; ++index) {
            PROPVARIANT id;
            HRESULT outcome = objectIds->GetAt(index, &id);
            if (SUCCEEDED(outcome)) {
                // Only string variants can name an object; other types fall through to not found.
                WpdObject* object = id.vt == VT_LPWSTR ? device->object(id.pwszVal) : nullptr;
                // The device object is the root of the tree and cannot be deleted, so it is
                // reported as if it did not exist.
                if (!object || id.pwszVal == std::wstring(WPD_DEVICE_OBJECT_ID))
                    outcome = kNotFound;
                else if (!object->children.empty() && options != PORTABLE_DEVICE_DELETE_WITH_RECURSION)
                    outcome = HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY);
                else
                    device->remove(id.pwszVal);
                PropVariantClear(&id);
            }
            if (SUCCEEDED(outcome))
                ++deleted;
            else if (firstFailure == S_OK)
                firstFailure = outcome;
        }
        // An empty list deletes 0 of 0 and gives S_OK. Two of three give S_FALSE, and none of
        // three gives the first failure met.
        if (deleted == count)
            return S_OK;
        return deleted == 0 ? firstFailure : S_FALSE;
    }
    STDMETHOD(GetObjectIDsFromPersistentUniqueIDs)(IPortableDevicePropVariantCollection*,
                                                   IPortableDevicePropVariantCollection**) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Cancel)() override { return S_OK; }
    STDMETHOD(Move)(IPortableDevicePropVariantCollection*, LPCWSTR, IPortableDevicePropVariantCollection**) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Copy)(IPortableDevicePropVariantCollection*, LPCWSTR, IPortableDevicePropVariantCollection**) override {
        return E_NOTIMPL;
    }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IPortableDeviceContent)
            return static_cast<IPortableDeviceContent*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<Session> m_session;
};

// The device object a client opens. Without a session, Content and GetPnPDeviceID answer
// E_UNEXPECTED.
class CDevice : public IPortableDevice, public CSimulatedObject {
public:
    explicit CDevice(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(Open)(LPCWSTR deviceId, IPortableDeviceValues* clientInformation) override {
        KIVO_WPD_CALL(L"IPortableDevice::Open");
        if (!deviceId || !clientInformation)
            return E_POINTER;
        // One connection at a time: a second Open needs a Close before it, also when it names the
        // same device.
        if (m_session)
            return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
        Lock lock(m_state->mutex);
        Device* device = m_state->device(deviceId);
        if (!device || !device->connected)
            return kNotConnected;
        // Takes the id as stored, which can differ in case from the one passed in. The Session
        // constructor locks the mutex again on this thread.
        m_session = std::make_shared<Session>(m_state, device->id);
        return S_OK;
    }
    STDMETHOD(SendCommand)(DWORD, IPortableDeviceValues*, IPortableDeviceValues**) override { return E_NOTIMPL; }
    STDMETHOD(Content)(IPortableDeviceContent** content) override {
        if (content)
            *content = nullptr;
        KIVO_WPD_CALL(L"IPortableDevice::Content");
        if (!content)
            return E_POINTER;
        if (!m_session)
            return E_UNEXPECTED;
        *content = new CContent(m_state, m_session);
        return S_OK;
    }
    STDMETHOD(Capabilities)(IPortableDeviceCapabilities**) override { return E_NOTIMPL; }
    STDMETHOD(Cancel)() override { return S_OK; }
    // Lets go of this object's share only. Content or streams made earlier keep the old session
    // and its count, while this object can be opened anew.
    STDMETHOD(Close)() override {
        m_session.reset();
        return S_OK;
    }
    STDMETHOD(Advise)(DWORD, IPortableDeviceEventCallback*, IPortableDeviceValues*, LPWSTR*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Unadvise)(LPCWSTR) override { return E_NOTIMPL; }
    // Answers from the session, so the id is still available after an unplug. The caller frees the
    // string.
    STDMETHOD(GetPnPDeviceID)(LPWSTR* deviceId) override {
        if (!deviceId)
            return E_POINTER;
        *deviceId = m_session ? taskCopy(m_session->deviceId()) : nullptr;
        return m_session ? S_OK : E_UNEXPECTED;
    }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IPortableDevice)
            return static_cast<IPortableDevice*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<Session> m_session;
};

// Lists the devices and answers questions about them without a connection.
class CManager : public IPortableDeviceManager, public CSimulatedObject {
public:
    explicit CManager(std::shared_ptr<State> state) : m_state(std::move(state)) {
        Lock lock(m_state->mutex);
        // The list is a snapshot, renewed only by RefreshDeviceList. A device plugged in later is
        // missing from GetDevices until then, and an unplugged one is still listed.
        m_ids = m_state->connectedIds();
    }

    KIVO_SIMULATED_IUNKNOWN

    // With no array the count; otherwise up to *count ids, and the count given.
    STDMETHOD(GetDevices)(LPWSTR* deviceIds, DWORD* count) override {
        KIVO_WPD_CALL(L"IPortableDeviceManager::GetDevices");
        if (!count)
            return E_POINTER;
        // The service is free-threaded: callers on other threads read the
        // list while the window thread refreshes it.
        Lock lock(m_state->mutex);
        if (!deviceIds) {
            *count = static_cast<DWORD>(m_ids.size());
            return S_OK;
        }
        // With three devices and room for two, two ids are written, *count stays 2 and the result
        // is S_OK. Calling without an array first tells how much room is needed.
        DWORD given = std::min<DWORD>(*count, static_cast<DWORD>(m_ids.size()));
        for (DWORD index = 0; index < given; ++index)
            deviceIds[index] = taskCopy(m_ids[index]);
        *count = given;
        return S_OK;
    }
    STDMETHOD(RefreshDeviceList)() override {
        KIVO_WPD_CALL(L"IPortableDeviceManager::RefreshDeviceList");
        Lock lock(m_state->mutex);
        m_ids = m_state->connectedIds();
        return S_OK;
    }
    STDMETHOD(GetDeviceFriendlyName)(LPCWSTR deviceId, WCHAR* name, DWORD* length) override {
        KIVO_WPD_CALL(L"IPortableDeviceManager::GetDeviceFriendlyName");
        // The lookup goes to all known devices and not to the snapshot, so texts are found for an
        // unplugged device too.
        return text(deviceId, WpdDeviceText::FriendlyName, name, length);
    }
    STDMETHOD(GetDeviceDescription)(LPCWSTR deviceId, WCHAR* description, DWORD* length) override {
        KIVO_WPD_CALL(L"IPortableDeviceManager::GetDeviceDescription");
        return text(deviceId, WpdDeviceText::Description, description, length);
    }
    STDMETHOD(GetDeviceManufacturer)(LPCWSTR deviceId, WCHAR* manufacturer, DWORD* length) override {
        KIVO_WPD_CALL(L"IPortableDeviceManager::GetDeviceManufacturer");
        return text(deviceId, WpdDeviceText::Manufacturer, manufacturer, length);
    }
    // With no buffer the size in bytes; otherwise the value when it fits.
    STDMETHOD(GetDeviceProperty)(LPCWSTR deviceId, LPCWSTR propertyName, BYTE* data, DWORD* size,
                                 DWORD* type) override {
        KIVO_WPD_CALL(L"IPortableDeviceManager::GetDeviceProperty");
        if (!propertyName || !size)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = m_state->device(deviceId);
        if (!device)
            return kNotFound;
        auto found = device->properties.find(propertyName);
        if (found == device->properties.end())
            return kNotFound;
        const DeviceProperty& property = found->second;
        // Sizes here are in bytes, whereas the text calls count characters.
        DWORD needed = static_cast<DWORD>(property.bytes.size());
        // Set before the size is examined, so a caller learns the type from the query without a
        // buffer as well.
        if (type)
            *type = property.type;
        if (!data) {
            *size = needed;
            return S_OK;
        }
        // The needed size is reported along with the error, so the caller can enlarge the buffer
        // and repeat the call.
        if (*size < needed) {
            *size = needed;
            return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        }
        memcpy(data, property.bytes.data(), needed);
        *size = needed;
        return S_OK;
    }
    STDMETHOD(GetPrivateDevices)(LPWSTR*, DWORD* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IPortableDeviceManager)
            return static_cast<IPortableDeviceManager*>(this);
        return nullptr;
    }

private:
    // The two-call protocol: with no buffer the length with its NUL, then
    // the text when the buffer holds it.
    HRESULT text(LPCWSTR deviceId, WpdDeviceText which, WCHAR* buffer, DWORD* length) {
        if (!length)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = m_state->device(deviceId);
        if (!device)
            return kNotFound;
        // which comes only from the three calls above, one for each slot of the array.
        const Text& entry = device->texts[static_cast<int>(which)];
        if (!entry.present)
            return kNotFound;
        // Counted in characters: "abc" needs 4. The copy below turns this into bytes.
        DWORD needed = static_cast<DWORD>(entry.text.size() + 1);
        if (!buffer) {
            *length = needed;
            return S_OK;
        }
        if (*length < needed) {
            *length = needed;
            return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        }
        memcpy(buffer, entry.text.c_str(), needed * sizeof(wchar_t));
        *length = needed;
        return S_OK;
    }

    std::shared_ptr<State> m_state;
    // Belongs to this manager but is guarded by the shared mutex, since different threads may
    // refresh and read it.
    std::vector<std::wstring> m_ids;
};

#undef KIVO_WPD_CALL

// Decides which classes are simulated and gives the names used in scripted creation calls. A class
// added here also needs a branch in createObject, whose last else would otherwise make a
// PropVariant collection for it.
const wchar_t* className(REFCLSID classId) {
    if (classId == CLSID_PortableDeviceManager)
        return L"PortableDeviceManager";
    if (classId == CLSID_PortableDevice)
        return L"PortableDevice";
    if (classId == CLSID_PortableDeviceFTM)
        return L"PortableDeviceFTM";
    if (classId == CLSID_PortableDeviceValues)
        return L"PortableDeviceValues";
    if (classId == CLSID_PortableDeviceKeyCollection)
        return L"PortableDeviceKeyCollection";
    if (classId == CLSID_PortableDevicePropVariantCollection)
        return L"PortableDevicePropVariantCollection";
    return nullptr;
}

} // namespace

CWpdSimulator::CWpdSimulator() : m_state(std::make_shared<State>()) {}

// Drops only the simulator's share of the state; interfaces that are still held keep working on
// it.
CWpdSimulator::~CWpdSimulator() = default;

bool CWpdSimulator::servesClass(REFCLSID classId) const {
    return className(classId) != nullptr;
}

// Plays CoCreateInstance: the caller gets one reference to a new object, or null and an error.
HRESULT CWpdSimulator::createObject(REFCLSID classId, REFIID interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const wchar_t* name = className(classId);
    if (!name)
        return REGDB_E_CLASSNOTREG;
    HRESULT scripted = m_state->script->enter(std::wstring(L"CoCreateInstance:") + name);
    // Only failures stop the creation. A scripted success code other than S_OK is ignored here,
    // while in the interface methods it is returned at once.
    if (FAILED(scripted))
        return scripted;
    CSimulatedObject* created = nullptr;
    IUnknown* unknown = nullptr;
    // Keeps the new object under both base types while its real type is still known: one pointer
    // for the interface query, the other for Release.
    auto keep = [&](auto* instance) {
        created = instance;
        unknown = instance;
    };
    if (classId == CLSID_PortableDeviceManager)
        keep(new CManager(m_state));
    else if (classId == CLSID_PortableDevice || classId == CLSID_PortableDeviceFTM)
        keep(new CDevice(m_state));
    else if (classId == CLSID_PortableDeviceValues)
        keep(new CSimulatedValues(m_state->script));
    else if (classId == CLSID_PortableDeviceKeyCollection)
        keep(new CSimulatedKeyCollection(m_state->script));
    else
        keep(new CSimulatedPropVariantCollection(m_state->script));
    HRESULT answered = created->queryInterface(interfaceId, object);
    // Drops the reference from the creation. After a successful query the caller's own reference
    // keeps the object; after a failed one nothing does, and it goes away.
    unknown->Release();
    return answered;
}

HDEVNOTIFY CWpdSimulator::registerNotification(HANDLE recipient, LPVOID filter, DWORD flags) {
    HRESULT scripted = m_state->script->enter(L"RegisterDeviceNotificationW");
    if (scripted != S_OK) {
        // The API reports failure by null and the last error, so callers see this code whatever
        // result was scripted.
        SetLastError(ERROR_SERVICE_NOT_ACTIVE);
        return nullptr;
    }
    auto header = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter);
    // The null test has to come first, since the later conditions read the header. Windows only:
    // service handles and values that are not a window are refused.
    if (!header || (flags & DEVICE_NOTIFY_SERVICE_HANDLE) || !IsWindow(static_cast<HWND>(recipient)) ||
        header->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE || header->dbcc_size < 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only WPD devices arrive here; a filter for another class hears nothing.
    Lock lock(m_state->mutex);
    auto handle = reinterpret_cast<HDEVNOTIFY>(m_state->nextRegistration++);
    // A filter for a different class still gets a handle that must be unregistered, but it is
    // stored without a window so that broadcast passes over it.
    if ((flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) || header->dbcc_classguid == GUID_DEVINTERFACE_WPD)
        m_state->registrations.push_back({handle, static_cast<HWND>(recipient)});
    else
        m_state->registrations.push_back({handle, nullptr});
    return handle;
}

BOOL CWpdSimulator::unregisterNotification(HDEVNOTIFY registration) {
    Lock lock(m_state->mutex);
    auto& registrations = m_state->registrations;
    for (auto entry = registrations.begin(); entry != registrations.end(); ++entry)
        if (entry->handle == registration) {
            // The erased iterator is no longer usable, so the function returns at once; handles
            // are unique, and there is no second match to look for.
            registrations.erase(entry);
            return TRUE;
        }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// Connects the device silently; plugDevice does the same and also tells the registered windows.
void CWpdSimulator::addDevice(const wchar_t* deviceId) {
    Lock lock(m_state->mutex);
    m_state->deviceOrNew(deviceId).connected = true;
}

// A null text removes the entry, so that the manager reports it as not found; an empty one is kept
// as present.
void CWpdSimulator::setDeviceText(const wchar_t* deviceId, WpdDeviceText which, const wchar_t* text) {
    Lock lock(m_state->mutex);
    Text& entry = m_state->deviceOrNew(deviceId).texts[static_cast<int>(which)];
    entry.present = text != nullptr;
    entry.text = text ? text : L"";
}

void CWpdSimulator::setDeviceProperty(const wchar_t* deviceId, const wchar_t* name, DWORD type, const void* data,
                                      DWORD size) {
    Lock lock(m_state->mutex);
    auto& properties = m_state->deviceOrNew(deviceId).properties;
    // Null data deletes the property. A non-null pointer with size 0 stores an empty value, which
    // the manager does find.
    if (!data) {
        properties.erase(name);
        return;
    }
    auto bytes = static_cast<const BYTE*>(data);
    properties[name] = {type, std::vector<BYTE>(bytes, bytes + size)};
}

// The change is made under the lock and the message is sent after it, so a window that refreshes
// its device list on arrival already finds the device.
void CWpdSimulator::plugDevice(const wchar_t* deviceId) {
    std::wstring id;
    {
        Lock lock(m_state->mutex);
        Device& device = m_state->deviceOrNew(deviceId);
        device.connected = true;
        // Announces the id as first registered, even when this call spells it in another case.
        id = device.id;
    }
    m_state->broadcast(id, DBT_DEVICEARRIVAL);
}

// Objects, texts and properties stay, so plugging the device in again brings them back, and
// connections left open work again. An unknown id sends nothing.
void CWpdSimulator::unplugDevice(const wchar_t* deviceId) {
    std::wstring id;
    {
        Lock lock(m_state->mutex);
        Device* device = m_state->device(deviceId);
        if (!device)
            return;
        device->connected = false;
        id = device->id;
    }
    m_state->broadcast(id, DBT_DEVICEREMOVECOMPLETE);
}

void CWpdSimulator::addObject(const wchar_t* deviceId, const wchar_t* objectId, const wchar_t* parentId) {
    Lock lock(m_state->mutex);
    Device& device = m_state->deviceOrNew(deviceId);
    WpdObject* parent = device.object(parentId);
    // Does nothing when the parent is missing or the id is taken, so a tree has to be built from
    // the top down.
    if (!parent || device.object(objectId))
        return;
    auto object = std::make_unique<WpdObject>();
    object->parent = parentId;
    device.objects[objectId] = std::move(object);
    parent->children.push_back(objectId);
}

void CWpdSimulator::setProperty(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key,
                                const PROPVARIANT& value) {
    Lock lock(m_state->mutex);
    // A missing object is ignored, but the device is created if it was unknown.
    if (WpdObject* object = m_state->deviceOrNew(deviceId).object(objectId))
        object->properties->SetValue(key, &value);
}

PROPVARIANT CWpdSimulator::property(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key) const {
    PROPVARIANT value;
    PropVariantInit(&value);
    Lock lock(m_state->mutex);
    Device* device = m_state->device(deviceId);
    WpdObject* object = device ? device->object(objectId) : nullptr;
    // Puts the variant back to empty, so a missing property, object or device all come out as
    // VT_EMPTY. The caller clears the returned value.
    if (object && FAILED(object->properties->GetValue(key, &value)))
        PropVariantInit(&value);
    return value;
}

// Replaces the whole data. Streams opened before keep the copy they took.
void CWpdSimulator::setData(const wchar_t* deviceId, const wchar_t* objectId, const void* data, size_t size) {
    Lock lock(m_state->mutex);
    if (WpdObject* object = m_state->deviceOrNew(deviceId).object(objectId))
        object->data.assign(static_cast<const char*>(data), size);
}

// A missing object gives an empty string just like an object without data; hasObject tells the two
// apart.
std::string CWpdSimulator::data(const wchar_t* deviceId, const wchar_t* objectId) const {
    Lock lock(m_state->mutex);
    Device* device = m_state->device(deviceId);
    WpdObject* object = device ? device->object(objectId) : nullptr;
    return object ? object->data : std::string();
}

bool CWpdSimulator::hasObject(const wchar_t* deviceId, const wchar_t* objectId) const {
    Lock lock(m_state->mutex);
    Device* device = m_state->device(deviceId);
    return device && device->object(objectId);
}

// Compares the name property with regard to case and returns the id of the first matching child,
// or an empty string. Deeper levels are not searched.
std::wstring CWpdSimulator::childNamed(const wchar_t* deviceId, const wchar_t* parentId, const wchar_t* name) const {
    Lock lock(m_state->mutex);
    Device* device = m_state->device(deviceId);
    WpdObject* parent = device ? device->object(parentId) : nullptr;
    if (!parent)
        return std::wstring();
    for (const std::wstring& child : parent->children) {
        // The child pointer is used unchecked, which relies on the child lists naming only
        // existing objects. find gives a pointer into the stored set, so there is no variant to
        // clear.
        const PROPVARIANT* childName = device->object(child.c_str())->properties->find(WPD_OBJECT_NAME);
        if (childName && childName->vt == VT_LPWSTR && wcscmp(childName->pwszVal, name) == 0)
            return child;
    }
    return std::wstring();
}

int CWpdSimulator::childCount(const wchar_t* deviceId, const wchar_t* parentId) const {
    Lock lock(m_state->mutex);
    Device* device = m_state->device(deviceId);
    WpdObject* parent = device ? device->object(parentId) : nullptr;
    // Minus one stands for a missing device or parent, so it cannot be taken for an empty folder.
    return parent ? static_cast<int>(parent->children.size()) : -1;
}

// Reported by the next GetStream; it does not shorten any reads.
void CWpdSimulator::setOptimalReadSize(DWORD size) {
    Lock lock(m_state->mutex);
    m_state->optimalReadSize = size;
}

// Reported when the next object stream is created; it does not restrict the size of writes.
void CWpdSimulator::setOptimalWriteSize(DWORD size) {
    Lock lock(m_state->mutex);
    m_state->optimalWriteSize = size;
}

// Applies from the next read on, also to streams that are already open; zero lifts the limit.
void CWpdSimulator::setReadLimit(DWORD bytes) {
    Lock lock(m_state->mutex);
    m_state->readLimit = bytes;
}

// Applies from the next write on, also to open streams; zero lets a write take everything.
void CWpdSimulator::setWriteLimit(DWORD bytes) {
    Lock lock(m_state->mutex);
    m_state->writeLimit = bytes;
}

// Read when a stream is created, so streams that are already open keep the behaviour they began
// with.
void CWpdSimulator::setCreatingObjectsOnOpen(bool creating) {
    Lock lock(m_state->mutex);
    m_state->creatingObjectsOnOpen = creating;
}

// call has to be spelled as in the scripted methods, for example "IStream::Read",
// "RegisterDeviceNotificationW" or "CoCreateInstance:PortableDevice". The script is used without
// the state's mutex, here as in those methods.
void CWpdSimulator::failCall(const wchar_t* call, HRESULT result, int skip, int times) {
    m_state->script->fail(call, result, skip, times);
}

void CWpdSimulator::clearFailures() {
    m_state->script->clearFailures();
}

int CWpdSimulator::callCount(const wchar_t* call) const {
    return m_state->script->count(call);
}

// Counts sessions and not interfaces, so a device with content and two streams from one Open
// counts once. Zero after a test shows that the client released everything.
int CWpdSimulator::openConnections(const wchar_t* deviceId) const {
    Lock lock(m_state->mutex);
    Device* device = m_state->device(deviceId);
    return device ? device->openConnections : 0;
}

// Includes registrations for other device classes, which receive no messages but still have to be
// unregistered.
int CWpdSimulator::notificationRegistrations() const {
    Lock lock(m_state->mutex);
    return static_cast<int>(m_state->registrations.size());
}

} // namespace test
} // namespace kivo
