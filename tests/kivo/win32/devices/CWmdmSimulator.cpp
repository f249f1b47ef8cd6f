/*
 * Simulates portable media devices as in-memory trees of named nodes and serves them through the
 * Windows Media Device Manager COM interfaces. Every COM object shares one State, so a change made
 * by a test or by one object is seen by the others. A client goes from the manager to a device,
 * then to its storages, whose Insert and Read calls run a Transfer on the calling thread or on a
 * thread of its own. Arrival and removal messages go through a queue to one message thread, which
 * calls the advised sinks. The state mutex guards the device trees and settings, while a second
 * mutex guards the queue and the thread counts; the second may be taken while the first is held,
 * not the other way round.
 */
#include "kivo/win32/devices/CWmdmSimulator.h"

#include "kivo/win32/devices/CCallScript.h"
#include "kivo/win32/devices/CSimulatedObject.h"

#include <olectl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kivo {
namespace test {

namespace {

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
const HRESULT kNotConnected = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
// Marks a byte limit as switched off; no realistic byte count reaches it.
const ULONGLONG kNever = ~0ull;

// Device and storage names compare without regard to case; a null name matches nothing.
bool sameName(const std::wstring& a, const wchar_t* b) {
    return b && _wcsicmp(a.c_str(), b) == 0;
}

HRESULT copyName(const std::wstring& name, LPWSTR buffer, UINT maxChars) {
    if (!buffer)
        return E_POINTER;
    // The buffer must also hold the terminator: the five letters of "Music" need maxChars of at
    // least 6. Nothing is written when it is too small.
    if (maxChars <= name.size())
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    return S_OK;
}

// Both slash kinds separate names and empty parts vanish, so "/Internal\\Music/" gives "Internal"
// and "Music". A null path gives an empty list, which node takes to mean the device root.
std::vector<std::wstring> splitPath(const wchar_t* path) {
    std::vector<std::wstring> names;
    std::wstring name;
    for (const wchar_t* c = path ? path : L""; *c; ++c) {
        if (*c == L'/' || *c == L'\\') {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name += *c;
        }
    }
    if (!name.empty())
        names.push_back(name);
    return names;
}

// One tagged value as raw bytes; value may contain zero bytes. Tags compare exactly, unlike
// storage names.
struct MetadataItem {
    std::wstring tag;
    WMDM_TAG_DATATYPE type;
    std::string value;
};

// A file or folder in a device's tree. Parents own their children through shared pointers and
// children refer back weakly, so a tree is freed without a cycle. COM objects hold nodes too, so a
// node can outlive its removal from the tree.
struct Node {
    std::wstring name;
    DWORD attributes = 0;
    // File content, kept whole in memory.
    std::string data;
    // When set, size is reported in place of the length of data, so a huge file can be simulated
    // without its bytes.
    bool sizeSet = false;
    ULONGLONG size = 0;
    // Free space is read from the top-level storage, so setting it on a deeper node has no effect
    // on GetTotalFree.
    bool freeSpaceSet = false;
    ULONGLONG freeSpace = 0;
    bool offersStorage3 = true;
    std::vector<MetadataItem> metadata;
    std::vector<std::shared_ptr<Node>> children;
    std::weak_ptr<Node> parent;
    // Set when the node is taken out of the tree. Storage objects that still hold it then answer
    // E_FAIL.
    bool removed = false;

    bool isFolder() const { return (attributes & WMDM_FILE_ATTR_FOLDER) != 0; }

    DWORD reportedAttributes() const {
        DWORD reported = attributes;
        // The has-folders and has-files bits come from the children at the time of the call: a
        // folder with one subfolder and one file reports both, an empty one adds neither.
        if (isFolder())
            for (const auto& child : children)
                reported |= child->isFolder() ? WMDM_STORAGE_ATTR_HAS_FOLDERS : WMDM_STORAGE_ATTR_HAS_FILES;
        return reported;
    }

    std::shared_ptr<Node> child(const wchar_t* childName) const {
        for (const auto& entry : children)
            if (sameName(entry->name, childName))
                return entry;
        return nullptr;
    }

    // gone must be a pointer held outside children, since the erase moves and destroys elements of
    // that vector and gone is used again afterwards.
    void removeChild(const std::shared_ptr<Node>& gone) {
        children.erase(std::remove(children.begin(), children.end(), gone), children.end());
        gone->markRemoved();
    }

    void markRemoved() {
        removed = true;
        // The whole subtree is marked, so a handle to a file deep inside a deleted folder stops
        // working as well.
        for (const auto& entry : children)
            entry->markRemoved();
    }
};

// One simulated device. Unplugging clears connected and keeps the tree, so a device that is
// plugged in again still has its files.
struct Device {
    std::wstring canonicalName;
    bool connected = true;
    // False makes GetName fail, which differs from a device whose name is empty.
    bool hasName = true;
    std::wstring name;
    // Number of status polls that answer busy before the device is ready; a negative value keeps
    // it busy for good.
    int readyAfterPolls = 0;
    int polls = 0;
    bool hasSerial = false;
    std::vector<BYTE> serial;
    // The length reported with the serial number. It is set apart from the bytes, so the two can
    // disagree.
    UINT serialLength = 0;
    bool hasIcon = true;
    ULONGLONG unplugAfterBytes = kNever;
    // The root itself has no name and is not handed out as a storage; its children are the
    // top-level storages.
    std::shared_ptr<Node> root = std::make_shared<Node>();
};

struct Message {
    DWORD type;
    std::wstring name;
    // Points to a flag on the stack of the waiting sender, or is null when nobody waits.
    bool* delivered;
};

} // namespace

// Everything the simulator's COM objects share. They hold it through shared pointers, so it can
// outlive the simulator itself. The public methods of the simulator and the COM methods take the
// mutex before they call the lookup helpers here, which do not lock.
struct CWmdmSimulator::State {
    mutable std::recursive_mutex mutex;
    std::shared_ptr<CCallScript> script = std::make_shared<CCallScript>();
    // A list, so that Device pointers stay valid when more devices are added.
    std::list<Device> devices;
    bool offersManager3 = true;
    DWORD enumPreference = 0xFFFFFFFF;
    // Each sink pointer holds one reference, released by Unadvise or by shutdown.
    std::vector<std::pair<DWORD, IWMDMNotification*>> sinks;
    // Starts at 1, so 0 is not the first cookie given out and can mean no connection.
    DWORD nextCookie = 1;
    DWORD blockSize = 65536;
    DWORD progressTicks = 0;
    bool neverEnd = false;
    bool neverBegin = false;
    ULONGLONG insertEndAfter = kNever;
    // The mode word of each storage-control call, the last one seen.
    std::map<std::wstring, UINT> modes;

    // The message thread and the transfer threads.
    std::mutex threadMutex;
    std::condition_variable threadsChanged;
    std::deque<Message> messages;
    std::thread messageThread;
    bool stopping = false;
    // Finished threads stay here until shutdown joins them; running tells how many are still at
    // work.
    std::vector<std::thread> transfers;
    int running = 0;

    Device* device(const wchar_t* canonicalName) {
        for (Device& device : devices)
            if (sameName(device.canonicalName, canonicalName))
                return &device;
        return nullptr;
    }

    // A new device starts out connected, with its canonical name as its display name. Any setup
    // call that uses this therefore creates the device as a side effect.
    Device& deviceOrNew(const wchar_t* canonicalName) {
        if (Device* found = device(canonicalName))
            return *found;
        devices.emplace_back();
        Device& added = devices.back();
        added.canonicalName = canonicalName;
        added.name = canonicalName;
        return added;
    }

    // Walks the tree one name at a time. An empty path gives the root, and an unknown device or
    // name gives null. It does not look at connected, so tests can inspect an unplugged device.
    std::shared_ptr<Node> node(const wchar_t* canonicalName, const wchar_t* path) {
        Device* found = device(canonicalName);
        if (!found)
            return nullptr;
        std::shared_ptr<Node> current = found->root;
        for (const std::wstring& name : splitPath(path)) {
            current = current->child(name.c_str());
            if (!current)
                return nullptr;
        }
        return current;
    }

    std::shared_ptr<Node> addNode(const wchar_t* canonicalName, const wchar_t* path, DWORD attributes) {
        std::vector<std::wstring> names = splitPath(path);
        if (names.empty())
            return nullptr;
        deviceOrNew(canonicalName);
        std::wstring parentPath;
        // Rebuilds the path without its last name: "/Internal/Music/a.mp3" gives
        // "/Internal/Music". For a top-level name the result is empty, and the parent is the root.
        for (size_t index = 0; index + 1 < names.size(); ++index)
            parentPath += L"/" + names[index];
        std::shared_ptr<Node> parent = node(canonicalName, parentPath.c_str());
        // The parent must already exist and names are unique within it, so a tree is built from
        // the top down. Otherwise nothing is added and the caller gets null.
        if (!parent || parent->child(names.back().c_str()))
            return nullptr;
        auto added = std::make_shared<Node>();
        added->name = names.back();
        added->attributes = attributes;
        added->parent = parent;
        parent->children.push_back(added);
        return added;
    }

    // Queues a message for the sinks. With wait it returns only after they have all been called,
    // so the caller must not hold the state mutex, which the message thread needs, and must not be
    // on the message thread itself. Either would block for ever.
    void deliver(DWORD type, const std::wstring& name, bool wait) {
        bool delivered = false;
        std::unique_lock<std::mutex> lock(threadMutex);
        // The message thread starts with the first message, under the lock, so two senders cannot
        // both start it.
        if (!messageThread.joinable())
            messageThread = std::thread([this] { runMessages(); });
        // The address of the local flag is valid only while this call waits, which is why a sender
        // that does not wait passes null.
        messages.push_back({type, name, wait ? &delivered : nullptr});
        threadsChanged.notify_all();
        if (wait)
            threadsChanged.wait(lock, [&] { return delivered; });
    }

    void runMessages() {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        std::unique_lock<std::mutex> lock(threadMutex);
        for (;;) {
            threadsChanged.wait(lock, [this] { return stopping || !messages.empty(); });
            // The wait ends on a message or on stopping. Leaving only when the queue is empty
            // means that messages queued before shutdown are still delivered.
            if (messages.empty())
                break;
            Message message = messages.front();
            messages.pop_front();
            // The queue lock is dropped before the state mutex is taken, which keeps the lock
            // order and lets senders queue more messages during delivery.
            lock.unlock();
            std::vector<IWMDMNotification*> targets;
            {
                std::lock_guard<std::recursive_mutex> stateLock(mutex);
                for (const auto& sink : sinks) {
                    // The extra reference keeps a sink alive if it is unadvised while its message
                    // is being delivered. Such a sink can still receive this message after
                    // Unadvise has returned.
                    sink.second->AddRef();
                    targets.push_back(sink.second);
                }
            }
            for (IWMDMNotification* target : targets) {
                // Called with neither mutex held, so a sink may call back into the simulator's
                // objects from here.
                target->WMDMMessage(message.type, message.name.c_str());
                target->Release();
            }
            lock.lock();
            // Set under the lock, after the last sink has returned, and then announced to the
            // waiting sender.
            if (message.delivered)
                *message.delivered = true;
            threadsChanged.notify_all();
        }
        lock.unlock();
        CoUninitialize();
    }

    void startTransfer(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(threadMutex);
        // Counted before the thread exists, so waitForTransfers cannot see zero between this call
        // and the start of the work.
        ++running;
        // The thread keeps a plain this pointer; shutdown waits for it before the simulator gives
        // up the state.
        transfers.emplace_back([this, work]() mutable {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            work();
            // What the work holds (the caller's operation and progress
            // objects) is released before the transfer counts as ended: a
            // caller may free them as soon as it sees none running.
            work = nullptr;
            CoUninitialize();
            std::lock_guard<std::mutex> done(threadMutex);
            --running;
            threadsChanged.notify_all();
        });
    }

    void shutdown() {
        std::vector<std::thread> finishing;
        {
            std::unique_lock<std::mutex> lock(threadMutex);
            // Transfers are awaited first, because one of them may still queue a removal message.
            // The message thread is told to stop only after that, and a transfer stuck in a
            // caller's callback holds up this wait.
            threadsChanged.wait(lock, [this] { return running == 0; });
            // The threads are moved out and joined without the lock, since a thread that is just
            // ending may still need it.
            finishing.swap(transfers);
            stopping = true;
            threadsChanged.notify_all();
        }
        for (std::thread& transfer : finishing)
            transfer.join();
        if (messageThread.joinable())
            messageThread.join();
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // No message can be in delivery any more, so the references held for sinks that were not
        // unadvised can be given back.
        for (auto& sink : sinks)
            sink.second->Release();
        sinks.clear();
    }
};

namespace {

using State = CWmdmSimulator::State;
using Lock = std::lock_guard<std::recursive_mutex>;

// Asks the script first and returns any answer other than S_OK, success codes included. Methods
// with output pointers clear them before this macro, so a scripted answer does not leave the
// caller with an uninitialised pointer.
#define KIVO_WMDM_CALL(name)                                  \
    do {                                                      \
        HRESULT scripted = m_state->script->enter(name);      \
        if (scripted != S_OK)                                 \
            return scripted;                                  \
    } while (false)

// A private copy of a node's metadata items. Adding to it changes nothing on the device until
// SetMetadata passes it back to a storage.
class CMetadata : public IWMDMMetaData, public CSimulatedObject {
public:
    CMetadata(std::shared_ptr<State> state, std::vector<MetadataItem> items)
        : m_state(std::move(state)), m_items(std::move(items)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(AddItem)(WMDM_TAG_DATATYPE type, LPCWSTR tagName, BYTE* value, UINT length) override {
        KIVO_WMDM_CALL(L"IWMDMMetaData::AddItem");
        if (!tagName || (!value && length))
            return E_POINTER;
        std::string bytes(reinterpret_cast<const char*>(value), length);
        // An item with the same tag is overwritten in place, so each tag occurs once.
        for (MetadataItem& item : m_items)
            if (item.tag == tagName) {
                item.type = type;
                item.value = bytes;
                return S_OK;
            }
        m_items.push_back({tagName, type, bytes});
        return S_OK;
    }
    STDMETHOD(QueryByName)(LPCWSTR tagName, WMDM_TAG_DATATYPE* type, BYTE** value, UINT* length) override {
        if (value)
            *value = nullptr;
        KIVO_WMDM_CALL(L"IWMDMMetaData::QueryByName");
        if (!tagName || !type || !value || !length)
            return E_POINTER;
        for (const MetadataItem& item : m_items)
            if (item.tag == tagName) {
                *type = item.type;
                *length = static_cast<UINT>(item.value.size());
                *value = static_cast<BYTE*>(CoTaskMemAlloc(item.value.size() ? item.value.size() : 1));
                if (!*value)
                    return E_OUTOFMEMORY;
                memcpy(*value, item.value.data(), item.value.size());
                return S_OK;
            }
        return kNotFound;
    }
    STDMETHOD(QueryByIndex)(UINT, WCHAR**, WMDM_TAG_DATATYPE*, BYTE**, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetItemCount)(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<UINT>(m_items.size());
        return S_OK;
    }

    // Lets the storage code read the items without going through the COM interface and its script.
    const std::vector<MetadataItem>& items() const { return m_items; }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IWMDMMetaData)
            return static_cast<IWMDMMetaData*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    std::vector<MetadataItem> m_items;
};

// Answers for the top-level storage that holds the storage it was asked from; only free space is
// simulated.
class CStorageGlobals : public IWMDMStorageGlobals, public CSimulatedObject {
public:
    CStorageGlobals(std::shared_ptr<State> state, std::wstring device, std::shared_ptr<Node> medium)
        : m_state(std::move(state)), m_device(std::move(device)), m_medium(std::move(medium)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(GetCapabilities)(DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetSerialNumber)(PWMDMID, BYTE*) override { return E_NOTIMPL; }
    STDMETHOD(GetTotalSize)(DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetTotalFree)(DWORD* low, DWORD* high) override {
        KIVO_WMDM_CALL(L"IWMDMStorageGlobals::GetTotalFree");
        if (!low || !high)
            return E_POINTER;
        Lock lock(m_state->mutex);
        // Looked up by name on each call, so a device unplugged after this object was made is
        // noticed.
        Device* device = m_state->device(m_device.c_str());
        if (!device || !device->connected)
            return kNotConnected;
        // Until a test sets a free space the call fails, and does not report 0.
        if (!m_medium->freeSpaceSet)
            return E_FAIL;
        *low = static_cast<DWORD>(m_medium->freeSpace);
        *high = static_cast<DWORD>(m_medium->freeSpace >> 32);
        return S_OK;
    }
    STDMETHOD(GetTotalBad)(DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetStatus)(DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(UINT, IWMDMProgress*) override { return E_NOTIMPL; }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IWMDMStorageGlobals)
            return static_cast<IWMDMStorageGlobals*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    std::wstring m_device;
    std::shared_ptr<Node> m_medium;
};

// Declared ahead because the storage enumeration makes storages, and CStorage in turn makes
// enumerations.
IWMDMStorage* newStorage(std::shared_ptr<State> state, const std::wstring& device, std::shared_ptr<Node> node);

// The manager's device and storage enumerations: entries handed out one
// simulated object each, in order, through Next, Skip and Reset.
template <class Enumeration, class Item, class Entry>
class TSimulatedEnum : public Enumeration, public CSimulatedObject {
public:
    using MakeItem = std::function<Item*(const Entry&)>;

    // nextCall is kept as a bare pointer, so it must be a string literal. The entries are a
    // snapshot: storages or devices added later do not show up.
    TSimulatedEnum(std::shared_ptr<State> state, const wchar_t* nextCall, REFIID interfaceId,
                   std::vector<Entry> entries, MakeItem makeItem)
        : m_state(std::move(state)), m_nextCall(nextCall), m_interfaceId(interfaceId),
          m_entries(std::move(entries)), m_makeItem(std::move(makeItem)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(Next)(ULONG count, Item** items, ULONG* fetched) override {
        if (fetched)
            *fetched = 0;
        KIVO_WMDM_CALL(m_nextCall);
        if (!items)
            return E_POINTER;
        ULONG taken = 0;
        // Objects are made only when asked for, and each starts with one reference that belongs to
        // the caller.
        while (taken < count && m_position < m_entries.size())
            items[taken++] = m_makeItem(m_entries[m_position++]);
        if (fetched)
            *fetched = taken;
        // S_FALSE means that fewer were left than asked for. With three entries and a count of 2,
        // the first call gives two and S_OK, the second gives one and S_FALSE.
        return taken == count ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG count, ULONG* skipped) override {
        size_t before = m_position;
        // Stops at the end: skipping 5 from position 1 of 3 moves to 3, reports 2 skipped and
        // answers S_FALSE.
        m_position = std::min<size_t>(m_entries.size(), m_position + count);
        if (skipped)
            *skipped = static_cast<ULONG>(m_position - before);
        return m_position - before == count ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override {
        m_position = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(Enumeration**) override { return E_NOTIMPL; }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == m_interfaceId)
            return static_cast<Enumeration*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    const wchar_t* m_nextCall;
    const IID m_interfaceId;
    std::vector<Entry> m_entries;
    MakeItem m_makeItem;
    size_t m_position = 0;
};

IWMDMEnumStorage* newStorageEnum(std::shared_ptr<State> state, const std::wstring& device,
                                 std::vector<std::shared_ptr<Node>> nodes) {
    // The function that makes the items captures state and device by value, because the
    // enumeration may outlive the storage or device object that it came from.
    return new TSimulatedEnum<IWMDMEnumStorage, IWMDMStorage, std::shared_ptr<Node>>(
        state, L"IWMDMEnumStorage::Next", IID_IWMDMEnumStorage, std::move(nodes),
        [state, device](const std::shared_ptr<Node>& node) { return newStorage(state, device, node); });
}

// One transfer onto or off the device, run on the caller's thread or on a
// thread of its own.
struct Transfer {
    // A plain pointer. A transfer on the caller's thread runs inside a storage that holds the
    // state, and shutdown waits for the threaded ones. It is unset until take or an assignment
    // fills it.
    State* state;
    std::wstring device;
    bool insert;
    std::shared_ptr<Node> node; // the file read, or the folder inserted into
    std::wstring name;          // the new file's name
    std::wstring localFile;     // the local file, when no operation is given
    // Operation and progress each hold a reference while they are not null; release gives them
    // back.
    IWMDMOperation* operation = nullptr;
    IWMDMProgress* progress = nullptr;
    std::vector<MetadataItem> metadata;
    bool overwrite = false;

    Transfer() = default;
    // Goes through the default constructor first, because the assignment releases the old pointers
    // and needs them to be null.
    Transfer(const Transfer& other) : Transfer() { *this = other; }
    Transfer& operator=(const Transfer& other) {
        if (this == &other)
            return *this;
        release();
        state = other.state;
        device = other.device;
        insert = other.insert;
        node = other.node;
        name = other.name;
        localFile = other.localFile;
        operation = other.operation;
        progress = other.progress;
        metadata = other.metadata;
        overwrite = other.overwrite;
        // Each copy holds its own references, so the one captured by a transfer thread stays valid
        // after the caller's Transfer is destroyed.
        if (operation)
            operation->AddRef();
        if (progress)
            progress->AddRef();
        return *this;
    }
    ~Transfer() { release(); }

    // What a storage-control call hands over: the local file, or the
    // operation when the mode asks for one, and the progress object when
    // the mode asks for progress (both held until the transfer ends).
    void take(State* owner, const std::wstring& deviceName, std::shared_ptr<Node> target, bool inserting,
              UINT mode, IWMDMOperation* givenOperation, const std::wstring& file, IWMDMProgress* givenProgress) {
        state = owner;
        device = deviceName;
        insert = inserting;
        node = std::move(target);
        // The caller must have checked that an operation is given when the mode asks for one,
        // since it is used here without a test. Progress may be missing; it is then left out.
        if (mode & WMDM_CONTENT_OPERATIONINTERFACE) {
            operation = givenOperation;
            operation->AddRef();
        } else {
            localFile = file;
        }
        if ((mode & WMDM_MODE_PROGRESS) && givenProgress) {
            progress = givenProgress;
            progress->AddRef();
        }
    }

    void release() {
        if (operation)
            operation->Release();
        if (progress)
            progress->Release();
        // The pointers are cleared so that the destructor does not release them a second time.
        operation = nullptr;
        progress = nullptr;
    }

    // Moves one block through the operation; S_OK with 0 bytes at the end
    // of the data. The clear channel is taken when the operation offers it.
    HRESULT block(BYTE* data, DWORD* size, IWMDMOperation3* clear) {
        // Filled with zeros; no authentication code is worked out for the data. On an insert, size
        // goes in as the room in the buffer and comes back as the bytes supplied.
        BYTE mac[WMDM_MAC_LENGTH] = {};
        return clear ? clear->TransferObjectDataOnClearChannel(data, size)
                     : operation->TransferObjectData(data, size, mac);
    }

    // Counts moved bytes; false once the device is unplugged by the switch.
    bool stillConnected(ULONGLONG moved) {
        std::lock_guard<std::recursive_mutex> lock(state->mutex);
        Device* found = state->device(device.c_str());
        if (!found || !found->connected)
            return false;
        // The limit is tested after each whole block. With a limit of 100000 and blocks of 65536,
        // the first block passes and the device is gone after the second, at 131072 bytes.
        if (found->unplugAfterBytes != kNever && moved >= found->unplugAfterBytes) {
            found->connected = false;
            // Must not wait for delivery: the state mutex is held here and the message thread
            // needs it to collect the sinks.
            state->deliver(WMDM_MSG_DEVICE_REMOVAL, found->canonicalName, false);
            return false;
        }
        return true;
    }

    // The transfer's result, which End also hands to the operation.
    HRESULT run() {
        DWORD blockSize;
        DWORD ticks;
        bool neverEnd;
        ULONGLONG endAfter;
        {
            std::lock_guard<std::recursive_mutex> lock(state->mutex);
            // Reports success without calling the operation or the progress object, as if the
            // transfer had been accepted but did not start.
            if (state->neverBegin)
                return S_OK;
            // The settings are copied once, so changing them does not affect a transfer under way.
            // A block size of 0 is raised to 1, because an empty block would end the loop at once.
            blockSize = std::max<DWORD>(1, state->blockSize);
            ticks = state->progressTicks;
            neverEnd = state->neverEnd;
            endAfter = state->insertEndAfter;
        }
        IWMDMOperation3* clear = nullptr;
        if (operation)
            operation->QueryInterface(IID_IWMDMOperation3, reinterpret_cast<void**>(&clear));
        ULONGLONG total = 0;
        std::string data;
        HRESULT result = insert ? begin(data, total) : beginRead(data, total);
        // Progress counts in bytes unless a fixed number of ticks was set.
        DWORD totalTicks = ticks ? ticks : static_cast<DWORD>(total);
        if (SUCCEEDED(result) && progress)
            result = progress->Begin(totalTicks);
        ULONGLONG moved = 0;
        std::vector<BYTE> buffer(blockSize);
        // Only S_OK keeps the loop going. A failure, for instance a cancel from the progress
        // object, ends the transfer without storing anything; another success code ends the loop
        // and still reaches finish.
        while (result == S_OK) {
            DWORD size = blockSize;
            if (insert) {
                if (operation) {
                    result = block(buffer.data(), &size, clear);
                    // Blocks are collected here and reach the tree only in finish, so an insert
                    // that fails or is cancelled leaves no partial file on the device.
                    if (result == S_OK)
                        data.append(reinterpret_cast<const char*>(buffer.data()), size);
                } else {
                    // The local file has already been read whole, so this only works out the next
                    // block size to drive the progress and unplug steps. At the end it is 0, which
                    // stops the loop.
                    size = static_cast<DWORD>(std::min<ULONGLONG>(blockSize, data.size() - moved));
                }
            } else {
                size = static_cast<DWORD>(std::min<ULONGLONG>(blockSize, data.size() - moved));
                // When reading, the operation gets a copy of the next slice. Without an operation
                // the bytes are just counted, and finish writes the file.
                if (operation && size) {
                    memcpy(buffer.data(), data.data() + moved, size);
                    result = block(buffer.data(), &size, clear);
                }
            }
            if (result != S_OK || size == 0)
                break;
            moved += size;
            if (!stillConnected(moved)) {
                result = kNotConnected;
                break;
            }
            if (progress) {
                // Scales bytes to ticks: 65536 of 200000 bytes with 100 ticks gives 32. The 64-bit
                // product avoids overflow, and min keeps the result within totalTicks if the
                // operation supplies more than it announced. With an unknown total every block
                // reports the full count.
                DWORD done = total ? static_cast<DWORD>(static_cast<ULONGLONG>(totalTicks) *
                                                        std::min(moved, total) / total)
                                   : totalTicks;
                result = progress->Progress(done);
            }
            // Ends an insert early with the result still S_OK, so the caller sees success before
            // its source has run dry.
            if (insert && moved >= endAfter)
                break;
        }
        // Reached only when nothing failed; its own result then becomes the transfer's result.
        if (SUCCEEDED(result))
            result = finish(data);
        if (clear)
            clear->Release();
        // The file has been stored by now, but the operation and progress objects are not told.
        // The clear-channel reference is released before this, so it does not leak.
        if (neverEnd)
            return result;
        if (operation) {
            // A copy is passed, so an operation that writes to the code does not change what the
            // caller and the progress object get. End is called after a failed start as well.
            HRESULT code = result;
            operation->End(&code, nullptr);
        }
        if (progress) {
            IWMDMProgress2* second = nullptr;
            // End2 carries the result. A progress object without that interface gets plain End and
            // learns only that the transfer is over.
            if (SUCCEEDED(progress->QueryInterface(IID_IWMDMProgress2, reinterpret_cast<void**>(&second)))) {
                second->End2(result);
                second->Release();
            } else {
                progress->End();
            }
        }
        return result;
    }

    // Prepares an insert. With an operation, data stays empty and is filled block by block in run;
    // without one, the local file is read whole here.
    HRESULT begin(std::string& data, ULONGLONG& total) {
        if (operation) {
            HRESULT begun = operation->BeginWrite();
            if (begun != S_OK)
                return begun;
            DWORD low = 0;
            DWORD high = 0;
            // If the size is not known, total stays 0 and the transfer goes on.
            if (SUCCEEDED(operation->GetObjectTotalSize(&low, &high)))
                total = (static_cast<ULONGLONG>(high) << 32) | low;
            return S_OK;
        }
        HANDLE file = CreateFileW(localFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return HRESULT_FROM_WIN32(GetLastError());
        char chunk[4096];
        DWORD read = 0;
        // Reading ends on a zero-byte read or on an error.
        while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read)
            data.append(chunk, read);
        CloseHandle(file);
        total = data.size();
        return S_OK;
    }

    HRESULT beginRead(std::string& data, ULONGLONG& total) {
        {
            std::lock_guard<std::recursive_mutex> lock(state->mutex);
            // A copy taken under the lock, so the transfer is not disturbed if the file is deleted
            // or replaced meanwhile.
            data = node->data;
        }
        total = data.size();
        if (!operation)
            return S_OK;
        HRESULT begun = operation->BeginRead();
        if (begun != S_OK)
            return begun;
        std::wstring objectName = node->name;
        // The count includes the terminator. Of the answers to the name and size calls only a user
        // cancel stops the transfer; others, such as E_NOTIMPL, are ignored.
        HRESULT named = operation->SetObjectName(&objectName[0], static_cast<UINT>(objectName.size() + 1));
        if (named == WMDM_E_USER_CANCELLED)
            return named;
        HRESULT sized = operation->SetObjectTotalSize(static_cast<DWORD>(total), static_cast<DWORD>(total >> 32));
        return sized == WMDM_E_USER_CANCELLED ? sized : S_OK;
    }

    // Makes the transfer's outcome visible: a read without an operation writes the local file,
    // replacing an existing one, and an insert adds the new node to the folder.
    HRESULT finish(const std::string& data) {
        if (!insert) {
            if (operation)
                return S_OK;
            HANDLE file = CreateFileW(localFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                return HRESULT_FROM_WIN32(GetLastError());
            DWORD written = 0;
            BOOL wrote = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
            CloseHandle(file);
            return wrote ? S_OK : HRESULT_FROM_WIN32(GetLastError());
        }
        std::lock_guard<std::recursive_mutex> lock(state->mutex);
        Device* found = state->device(device.c_str());
        // Checked again because the lock was free while data moved: the device may have been
        // unplugged or the folder deleted since the call began.
        if (!found || !found->connected || node->removed)
            return kNotConnected;
        // The name was also checked before the transfer, but another insert may have made the file
        // in the meantime.
        if (std::shared_ptr<Node> existing = node->child(name.c_str())) {
            if (!overwrite)
                return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
            // Overwriting puts a new node in place of the old one, so storage objects for the old
            // file now answer E_FAIL.
            node->removeChild(existing);
        }
        auto added = std::make_shared<Node>();
        added->name = name;
        added->attributes = WMDM_FILE_ATTR_FILE;
        added->data = data;
        added->metadata = metadata;
        added->parent = node;
        node->children.push_back(added);
        return S_OK;
    }
};

// A file or folder as the client sees it, joining a node to the name of its device. Several
// objects may stand for one node; they share it, so a change made through one shows in the others.
// Calls that work on the node begin with check, under the state mutex.
class CStorage : public IWMDMStorage3, public IWMDMStorageControl3, public CSimulatedObject {
public:
    CStorage(std::shared_ptr<State> state, std::wstring device, std::shared_ptr<Node> node)
        : m_state(std::move(state)), m_device(std::move(device)), m_node(std::move(node)) {}

    KIVO_SIMULATED_IUNKNOWN

    // ---- IWMDMStorage

    STDMETHOD(SetAttributes)(DWORD attributes, _WAVEFORMATEX*) override {
        KIVO_WMDM_CALL(L"IWMDMStorage::SetAttributes");
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        // The has-folders and has-files bits are stripped, because they are worked out from the
        // children whenever attributes are read.
        m_node->attributes = attributes & ~(WMDM_STORAGE_ATTR_HAS_FOLDERS | WMDM_STORAGE_ATTR_HAS_FILES);
        return S_OK;
    }
    STDMETHOD(GetStorageGlobals)(IWMDMStorageGlobals** globals) override {
        if (globals)
            *globals = nullptr;
        KIVO_WMDM_CALL(L"IWMDMStorage::GetStorageGlobals");
        if (!globals)
            return E_POINTER;
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        std::shared_ptr<Node> medium = m_node;
        // Climbs until the parent is the nameless root. From "/Internal/Music/a.mp3" it stops at
        // "Internal", whose free space is the one that counts.
        for (;;) {
            std::shared_ptr<Node> parent = medium->parent.lock();
            if (!parent || !parent->parent.lock())
                break;
            medium = parent;
        }
        *globals = new CStorageGlobals(m_state, m_device, medium);
        return S_OK;
    }
    STDMETHOD(GetAttributes)(DWORD* attributes, _WAVEFORMATEX*) override {
        KIVO_WMDM_CALL(L"IWMDMStorage::GetAttributes");
        if (!attributes)
            return E_POINTER;
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        *attributes = m_node->reportedAttributes();
        return S_OK;
    }
    STDMETHOD(GetName)(LPWSTR name, UINT maxChars) override {
        KIVO_WMDM_CALL(L"IWMDMStorage::GetName");
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        return FAILED(alive) ? alive : copyName(m_node->name, name, maxChars);
    }
    STDMETHOD(GetDate)(PWMDMDATETIME) override { return E_NOTIMPL; }
    STDMETHOD(GetSize)(DWORD* low, DWORD* high) override {
        KIVO_WMDM_CALL(L"IWMDMStorage::GetSize");
        if (!low || !high)
            return E_POINTER;
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        // A size set by the test wins over the real length of the data.
        ULONGLONG size = m_node->sizeSet ? m_node->size : m_node->data.size();
        *low = static_cast<DWORD>(size);
        *high = static_cast<DWORD>(size >> 32);
        return S_OK;
    }
    STDMETHOD(GetRights)(PWMDMRIGHTS*, UINT*, BYTE*) override { return E_NOTIMPL; }
    STDMETHOD(EnumStorage)(IWMDMEnumStorage** storages) override {
        if (storages)
            *storages = nullptr;
        KIVO_WMDM_CALL(L"IWMDMStorage::EnumStorage");
        if (!storages)
            return E_POINTER;
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        // A file answers with an error and not with an empty enumeration.
        if (!m_node->isFolder())
            return E_FAIL;
        *storages = newStorageEnum(m_state, m_device, m_node->children);
        return S_OK;
    }
    STDMETHOD(SendOpaqueCommand)(OPAQUECOMMAND*) override { return E_NOTIMPL; }

    // ---- IWMDMStorage2

    STDMETHOD(GetStorage)(LPCWSTR name, IWMDMStorage** storage) override {
        if (storage)
            *storage = nullptr;
        KIVO_WMDM_CALL(L"IWMDMStorage2::GetStorage");
        if (!name || !storage)
            return E_POINTER;
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        // Only direct children are searched; the name is compared as a whole and not split as a
        // path.
        std::shared_ptr<Node> child = m_node->child(name);
        if (!child)
            return kNotFound;
        *storage = newStorage(m_state, m_device, child);
        return S_OK;
    }
    STDMETHOD(SetAttributes2)(DWORD attributes, DWORD, _WAVEFORMATEX* format, _VIDEOINFOHEADER*) override {
        // Leads to SetAttributes, so a failure is scripted under IWMDMStorage::SetAttributes and
        // the extended attributes are ignored.
        return SetAttributes(attributes, format);
    }
    STDMETHOD(GetAttributes2)(DWORD* attributes, DWORD* attributesEx, _WAVEFORMATEX* format,
                              _VIDEOINFOHEADER*) override {
        if (attributesEx)
            *attributesEx = 0;
        return GetAttributes(attributes, format);
    }

    // ---- IWMDMStorage3

    STDMETHOD(GetMetadata)(IWMDMMetaData** metadata) override {
        if (metadata)
            *metadata = nullptr;
        KIVO_WMDM_CALL(L"IWMDMStorage3::GetMetadata");
        if (!metadata)
            return E_POINTER;
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        *metadata = new CMetadata(m_state, m_node->metadata);
        return S_OK;
    }
    STDMETHOD(SetMetadata)(IWMDMMetaData* metadata) override {
        KIVO_WMDM_CALL(L"IWMDMStorage3::SetMetadata");
        if (!metadata)
            return E_POINTER;
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        // Only metadata objects of this simulator come back here.
        for (const MetadataItem& item : static_cast<CMetadata*>(metadata)->items())
            setItem(m_node->metadata, item);
        return S_OK;
    }
    STDMETHOD(CreateEmptyMetadataObject)(IWMDMMetaData** metadata) override {
        if (metadata)
            *metadata = nullptr;
        KIVO_WMDM_CALL(L"IWMDMStorage3::CreateEmptyMetadataObject");
        if (!metadata)
            return E_POINTER;
        *metadata = new CMetadata(m_state, {});
        return S_OK;
    }
    STDMETHOD(SetEnumPreference)(WMDM_STORAGE_ENUM_MODE*, DWORD, WMDMMetadataView*) override { return E_NOTIMPL; }

    // ---- IWMDMStorageControl

    // Makes a folder (WMDM_CONTENT_FOLDER, file is the name) or copies a
    // local file (file is its path) into this folder.
    STDMETHOD(Insert)(UINT mode, LPWSTR file, IWMDMOperation* operation, IWMDMProgress* progress,
                      IWMDMStorage** newObject) override {
        KIVO_WMDM_CALL(L"IWMDMStorageControl::Insert");
        // Recorded only once the script has let the call through, whereas Read and Insert3 record
        // the mode before asking the script.
        recordMode(L"IWMDMStorageControl::Insert", mode);
        return insert(mode, WMDM_FILE_ATTR_FOLDER, file, nullptr, operation, progress, nullptr, newObject);
    }
    STDMETHOD(Delete)(UINT mode, IWMDMProgress*) override {
        KIVO_WMDM_CALL(L"IWMDMStorageControl::Delete");
        recordMode(L"IWMDMStorageControl::Delete", mode);
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        // Nodes know their parent only weakly, so it is locked here for the time of the removal.
        std::shared_ptr<Node> parent = m_node->parent.lock();
        if (!parent)
            return E_FAIL;
        // A folder with content needs the recursive flag; an empty folder or a file does not.
        if (!m_node->children.empty() && !(mode & WMDM_MODE_RECURSIVE))
            return HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY);
        parent->removeChild(m_node);
        return S_OK;
    }
    STDMETHOD(Rename)(UINT mode, LPWSTR newName, IWMDMProgress*) override {
        KIVO_WMDM_CALL(L"IWMDMStorageControl::Rename");
        recordMode(L"IWMDMStorageControl::Rename", mode);
        if (!newName || !*newName)
            return E_INVALIDARG;
        Lock lock(m_state->mutex);
        HRESULT alive = check();
        if (FAILED(alive))
            return alive;
        std::shared_ptr<Node> parent = m_node->parent.lock();
        std::shared_ptr<Node> clash = parent ? parent->child(newName) : nullptr;
        // Finding the node itself is no clash, so changing just the case, "music" to "Music",
        // works.
        if (clash && clash != m_node)
            return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
        m_node->name = newName;
        return S_OK;
    }
    // Copies this file to the local file or through the operation.
    STDMETHOD(Read)(UINT mode, LPWSTR file, IWMDMProgress* progress, IWMDMOperation* operation) override {
        // Recorded before the script is asked, so lastMode shows the mode even of a call that is
        // scripted to fail.
        recordMode(L"IWMDMStorageControl::Read", mode);
        KIVO_WMDM_CALL(L"IWMDMStorageControl::Read");
        Transfer transfer;
        {
            Lock lock(m_state->mutex);
            HRESULT alive = check();
            if (FAILED(alive))
                return alive;
            if (m_node->isFolder())
                return E_INVALIDARG;
            bool throughOperation = (mode & WMDM_CONTENT_OPERATIONINTERFACE) != 0;
            // The mode decides which source is needed: the operation when it asks for one,
            // otherwise the local file name.
            if (throughOperation ? !operation : !file)
                return E_INVALIDARG;
            transfer.take(m_state.get(), m_device, m_node, false, mode, operation, file ? file : L"", progress);
        }
        // Runs after the lock's scope has closed, because the transfer calls the client's objects
        // and may take a long time.
        return run(mode, transfer);
    }
    STDMETHOD(Move)(UINT, IWMDMStorage*, IWMDMProgress*) override { return E_NOTIMPL; }

    // ---- IWMDMStorageControl2 and 3

    STDMETHOD(Insert2)(UINT mode, LPWSTR sourceFile, LPWSTR destinationFile, IWMDMOperation* operation,
                       IWMDMProgress* progress, IUnknown*, IWMDMStorage** newObject) override {
        KIVO_WMDM_CALL(L"IWMDMStorageControl2::Insert2");
        // Does not record its mode, so lastMode has no entry for Insert2.
        return insert(mode, WMDM_FILE_ATTR_FOLDER, sourceFile, destinationFile, operation, progress, nullptr,
                      newObject);
    }
    STDMETHOD(Insert3)(UINT mode, UINT type, LPWSTR sourceFile, LPWSTR destinationFile, IWMDMOperation* operation,
                       IWMDMProgress* progress, IWMDMMetaData* metadata, IUnknown*,
                       IWMDMStorage** newObject) override {
        recordMode(L"IWMDMStorageControl3::Insert3", mode);
        KIVO_WMDM_CALL(L"IWMDMStorageControl3::Insert3");
        return insert(mode, type, sourceFile, destinationFile, operation, progress, metadata, newObject);
    }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        // IUnknown must give the same pointer each time, as COM uses it to compare objects; both
        // base interfaces lead to an IUnknown of their own, so one is fixed here.
        if (interfaceId == IID_IUnknown || interfaceId == IID_IWMDMStorage || interfaceId == IID_IWMDMStorage2)
            return static_cast<IWMDMStorage2*>(this);
        if (interfaceId == IID_IWMDMStorage3) {
            // A test can switch IWMDMStorage3 off for a single node, which makes the query answer
            // E_NOINTERFACE.
            Lock lock(m_state->mutex);
            return m_node->offersStorage3 ? static_cast<IWMDMStorage3*>(this) : nullptr;
        }
        if (interfaceId == IID_IWMDMStorageControl || interfaceId == IID_IWMDMStorageControl2 ||
            interfaceId == IID_IWMDMStorageControl3)
            return static_cast<IWMDMStorageControl3*>(this);
        return nullptr;
    }

private:
    void recordMode(const wchar_t* call, UINT mode) {
        Lock lock(m_state->mutex);
        m_state->modes[call] = mode;
    }

    // Tells whether the storage can still be used: not connected when the device is gone, E_FAIL
    // when the node was deleted. It reads shared state, so the caller must hold the mutex.
    HRESULT check() const {
        Device* device = m_state->device(m_device.c_str());
        if (!device || !device->connected)
            return kNotConnected;
        return m_node->removed ? E_FAIL : S_OK;
    }

    static void setItem(std::vector<MetadataItem>& items, const MetadataItem& item) {
        for (MetadataItem& existing : items)
            if (existing.tag == item.tag) {
                existing = item;
                return;
            }
        items.push_back(item);
    }

    // Shared by the three Insert calls. The second parameter, the type, is not used; the mode
    // alone decides between a folder and a file.
    HRESULT insert(UINT mode, UINT, LPWSTR sourceFile, LPWSTR destinationFile, IWMDMOperation* operation,
                   IWMDMProgress* progress, IWMDMMetaData* metadata, IWMDMStorage** newObject) {
        if (newObject)
            *newObject = nullptr;
        Transfer transfer;
        {
            Lock lock(m_state->mutex);
            HRESULT alive = check();
            if (FAILED(alive))
                return alive;
            if (!m_node->isFolder())
                return E_INVALIDARG;
            bool overwrite = (mode & WMDM_FILE_CREATE_OVERWRITE) != 0;
            // Folders are made at once under the lock, without a transfer or progress calls, and
            // an existing name is an error even with the overwrite flag.
            if (mode & WMDM_CONTENT_FOLDER) {
                const wchar_t* name = destinationFile ? destinationFile : sourceFile;
                if (!name || !*name)
                    return E_INVALIDARG;
                if (m_node->child(name))
                    return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
                auto folder = std::make_shared<Node>();
                folder->name = name;
                folder->attributes = WMDM_FILE_ATTR_FOLDER;
                folder->parent = m_node;
                m_node->children.push_back(folder);
                if (newObject)
                    *newObject = newStorage(m_state, m_device, folder);
                return S_OK;
            }
            bool throughOperation = (mode & WMDM_CONTENT_OPERATIONINTERFACE) != 0;
            if (throughOperation ? !operation : !sourceFile)
                return E_INVALIDARG;
            std::wstring name = destinationFile ? destinationFile : L"";
            // Without a destination name, the last part of the source path is used:
            // "C:\\Music\\song.mp3" becomes "song.mp3". An insert through an operation may have no
            // source path and then needs a destination name.
            if (name.empty() && sourceFile) {
                name = sourceFile;
                size_t slash = name.find_last_of(L"\\/");
                if (slash != std::wstring::npos)
                    name.erase(0, slash + 1);
            }
            if (name.empty())
                return E_INVALIDARG;
            // Refused before any data moves; finish repeats the test at the end.
            if (m_node->child(name.c_str()) && !overwrite)
                return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
            transfer.take(m_state.get(), m_device, m_node, true, mode, operation, sourceFile ? sourceFile : L"",
                          progress);
            transfer.name = name;
            transfer.overwrite = overwrite;
            // The items are copied, so the client may change or release its metadata object while
            // a threaded transfer runs.
            if (metadata)
                transfer.metadata = static_cast<CMetadata*>(metadata)->items();
        }
        HRESULT result = run(mode, transfer);
        // A threaded insert returns before the file exists, so newObject stays null for it.
        // Otherwise the node is looked up again under the lock, since it may be missing even after
        // success, for example when transfers are set not to begin.
        if (result == S_OK && newObject && !(mode & WMDM_MODE_THREAD)) {
            Lock lock(m_state->mutex);
            if (std::shared_ptr<Node> created = m_node->child(transfer.name.c_str()))
                *newObject = newStorage(m_state, m_device, created);
        }
        return result;
    }

    // Threaded: returns at once while a thread of the simulator transfers.
    HRESULT run(UINT mode, Transfer& transfer) {
        if (mode & WMDM_MODE_THREAD) {
            // The thread works on its own copy, whose references keep the operation and progress
            // objects alive after this call returns. The real result reaches the client only
            // through those objects.
            Transfer copy = transfer;
            m_state->startTransfer([copy]() mutable { copy.run(); });
            return S_OK;
        }
        return transfer.run();
    }

    std::shared_ptr<State> m_state;
    std::wstring m_device;
    std::shared_ptr<Node> m_node;
};

IWMDMStorage* newStorage(std::shared_ptr<State> state, const std::wstring& device, std::shared_ptr<Node> node) {
    return static_cast<IWMDMStorage2*>(new CStorage(std::move(state), device, std::move(node)));
}

// A device as the client sees it. It keeps only the canonical name and looks the device up on each
// call, so an object obtained before an unplug works again after the device is plugged back in.
class CDevice : public IWMDMDevice2, public CSimulatedObject {
public:
    CDevice(std::shared_ptr<State> state, std::wstring canonicalName)
        : m_state(std::move(state)), m_canonicalName(std::move(canonicalName)) {}

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(GetName)(LPWSTR name, UINT maxChars) override {
        KIVO_WMDM_CALL(L"IWMDMDevice::GetName");
        Lock lock(m_state->mutex);
        Device* device = connected();
        if (!device)
            return kNotConnected;
        return device->hasName ? copyName(device->name, name, maxChars) : E_FAIL;
    }
    STDMETHOD(GetManufacturer)(LPWSTR, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetVersion)(DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetType)(DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetSerialNumber)(PWMDMID serialNumber, BYTE*) override {
        KIVO_WMDM_CALL(L"IWMDMDevice::GetSerialNumber");
        if (!serialNumber)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = connected();
        if (!device)
            return kNotConnected;
        if (!device->hasSerial)
            return E_FAIL;
        memset(serialNumber, 0, sizeof(*serialNumber));
        serialNumber->cbSize = sizeof(*serialNumber);
        // Bytes beyond WMDMID_LENGTH are cut off; shorter numbers are padded with the zeros
        // written above.
        memcpy(serialNumber->pID, device->serial.data(), std::min<size_t>(device->serial.size(), WMDMID_LENGTH));
        serialNumber->SerialNumberLength = device->serialLength;
        return S_OK;
    }
    STDMETHOD(GetPowerSource)(DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetStatus)(DWORD* status) override {
        KIVO_WMDM_CALL(L"IWMDMDevice::GetStatus");
        if (!status)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = connected();
        if (!device)
            return kNotConnected;
        ++device->polls;
        // With readyAfterPolls 2, polls one and two answer busy and the third answers ready. Only
        // calls that reach a connected device are counted.
        bool ready = device->readyAfterPolls >= 0 && device->polls > device->readyAfterPolls;
        *status = ready ? WMDM_STATUS_READY : WMDM_STATUS_BUSY;
        return S_OK;
    }
    STDMETHOD(GetDeviceIcon)(ULONG* icon) override {
        KIVO_WMDM_CALL(L"IWMDMDevice::GetDeviceIcon");
        if (!icon)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = connected();
        if (!device)
            return kNotConnected;
        if (!device->hasIcon)
            return E_FAIL;
        // The loaded icon is shared and must not be destroyed, so the client gets a copy that it
        // can free with DestroyIcon.
        HICON copy = CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
        if (!copy)
            return HRESULT_FROM_WIN32(GetLastError());
        *icon = static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(copy));
        return S_OK;
    }
    STDMETHOD(EnumStorage)(IWMDMEnumStorage** storages) override {
        if (storages)
            *storages = nullptr;
        KIVO_WMDM_CALL(L"IWMDMDevice::EnumStorage");
        if (!storages)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = connected();
        if (!device)
            return kNotConnected;
        *storages = newStorageEnum(m_state, m_canonicalName, device->root->children);
        return S_OK;
    }
    STDMETHOD(GetFormatSupport)(_WAVEFORMATEX**, UINT*, LPWSTR**, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(SendOpaqueCommand)(OPAQUECOMMAND*) override { return E_NOTIMPL; }
    STDMETHOD(GetStorage)(LPCWSTR name, IWMDMStorage** storage) override {
        if (storage)
            *storage = nullptr;
        KIVO_WMDM_CALL(L"IWMDMDevice2::GetStorage");
        if (!name || !storage)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* device = connected();
        if (!device)
            return kNotConnected;
        std::shared_ptr<Node> top = device->root->child(name);
        if (!top)
            return kNotFound;
        *storage = newStorage(m_state, m_canonicalName, top);
        return S_OK;
    }
    STDMETHOD(GetFormatSupport2)(DWORD, _WAVEFORMATEX**, UINT*, _VIDEOINFOHEADER**, UINT*, WMFILECAPABILITIES**,
                                 UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(GetSpecifyPropertyPages)(ISpecifyPropertyPages**, IUnknown***, ULONG*) override { return E_NOTIMPL; }
    STDMETHOD(GetCanonicalName)(LPWSTR canonicalName, UINT maxChars) override {
        KIVO_WMDM_CALL(L"IWMDMDevice2::GetCanonicalName");
        // Needs no connected device: the name is fixed when the object is made.
        return copyName(m_canonicalName, canonicalName, maxChars);
    }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IWMDMDevice || interfaceId == IID_IWMDMDevice2)
            return static_cast<IWMDMDevice2*>(this);
        return nullptr;
    }

private:
    // Returns null for an unknown or unplugged device. The caller must hold the mutex for as long
    // as it uses the pointer.
    Device* connected() {
        Device* device = m_state->device(m_canonicalName.c_str());
        return device && device->connected ? device : nullptr;
    }

    std::shared_ptr<State> m_state;
    std::wstring m_canonicalName;
};

class CManager;

// Lets clients register for device messages. Sinks are kept in the shared state and not here, so a
// registration stays in force after this object is released.
class CConnectionPoint : public IConnectionPoint, public CSimulatedObject {
public:
    CConnectionPoint(std::shared_ptr<State> state, IConnectionPointContainer* container)
        : m_state(std::move(state)), m_container(container) {
        // The reference keeps the manager alive as long as the connection point; the destructor
        // gives it back.
        m_container->AddRef();
    }
    ~CConnectionPoint() override { m_container->Release(); }

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(GetConnectionInterface)(IID* interfaceId) override {
        if (!interfaceId)
            return E_POINTER;
        *interfaceId = IID_IWMDMNotification;
        return S_OK;
    }
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** container) override {
        if (!container)
            return E_POINTER;
        *container = m_container;
        m_container->AddRef();
        return S_OK;
    }
    STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) override {
        if (cookie)
            *cookie = 0;
        KIVO_WMDM_CALL(L"IConnectionPoint::Advise");
        if (!sink || !cookie)
            return E_POINTER;
        IWMDMNotification* notification = nullptr;
        // The query adds a reference, which passes to the sinks list and is not released here.
        if (FAILED(sink->QueryInterface(IID_IWMDMNotification, reinterpret_cast<void**>(&notification))))
            return CONNECT_E_CANNOTCONNECT;
        Lock lock(m_state->mutex);
        *cookie = m_state->nextCookie++;
        m_state->sinks.emplace_back(*cookie, notification);
        return S_OK;
    }
    STDMETHOD(Unadvise)(DWORD cookie) override {
        KIVO_WMDM_CALL(L"IConnectionPoint::Unadvise");
        IWMDMNotification* gone = nullptr;
        {
            Lock lock(m_state->mutex);
            auto& sinks = m_state->sinks;
            for (auto entry = sinks.begin(); entry != sinks.end(); ++entry)
                if (entry->first == cookie) {
                    // The pointer is taken out under the lock but released after it, so that the
                    // sink's own code does not run with the state locked. A message already being
                    // delivered holds its own reference.
                    gone = entry->second;
                    sinks.erase(entry);
                    break;
                }
        }
        if (!gone)
            return CONNECT_E_NOCONNECTION;
        gone->Release();
        return S_OK;
    }
    STDMETHOD(EnumConnections)(IEnumConnections**) override { return E_NOTIMPL; }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IConnectionPoint)
            return static_cast<IConnectionPoint*>(this);
        return nullptr;
    }

private:
    std::shared_ptr<State> m_state;
    IConnectionPointContainer* m_container;
};

// The object that a client creates first. It lists devices, finds them by name and gives access to
// the connection point for messages.
class CManager : public IWMDeviceManager3, public IConnectionPointContainer, public CSimulatedObject {
public:
    explicit CManager(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    STDMETHOD(QueryInterface)(REFIID interfaceId, void** object) override {
        // Queries for certain interfaces can be scripted one by one, under names such as
        // IWMDeviceManager::QueryInterface:IWMDeviceManager2. Other queries go straight to the
        // ordinary lookup.
        if (const wchar_t* name = scriptedInterfaceName(interfaceId)) {
            if (object)
                *object = nullptr;
            HRESULT scripted = m_state->script->enter(std::wstring(L"IWMDeviceManager::QueryInterface:") + name);
            // This scripted answer gives success together with a null pointer, so a client's
            // handling of that case can be tested.
            if (scripted == CWmdmSimulator::kAnswerNull)
                return S_OK;
            if (scripted != S_OK)
                return scripted;
        }
        return queryInterface(interfaceId, object);
    }
    STDMETHOD_(ULONG, AddRef)() override { return addReference(); }
    STDMETHOD_(ULONG, Release)() override { return releaseReference(); }

    STDMETHOD(GetRevision)(DWORD* revision) override {
        if (!revision)
            return E_POINTER;
        *revision = 0x00080000;
        return S_OK;
    }
    STDMETHOD(GetDeviceCount)(DWORD* count) override {
        KIVO_WMDM_CALL(L"IWMDeviceManager::GetDeviceCount");
        if (!count)
            return E_POINTER;
        Lock lock(m_state->mutex);
        *count = static_cast<DWORD>(connectedNames().size());
        return S_OK;
    }
    STDMETHOD(EnumDevices)(IWMDMEnumDevice** devices) override {
        if (devices)
            *devices = nullptr;
        KIVO_WMDM_CALL(L"IWMDeviceManager::EnumDevices");
        return enumerate(devices);
    }
    STDMETHOD(GetDeviceFromCanonicalName)(LPCWSTR canonicalName, IWMDMDevice** device) override {
        if (device)
            *device = nullptr;
        KIVO_WMDM_CALL(L"IWMDeviceManager2::GetDeviceFromCanonicalName");
        if (!canonicalName || !device)
            return E_POINTER;
        Lock lock(m_state->mutex);
        Device* found = m_state->device(canonicalName);
        // An unplugged device counts as not found, just like an unknown one.
        if (!found || !found->connected)
            return kNotFound;
        *device = new CDevice(m_state, found->canonicalName);
        return S_OK;
    }
    STDMETHOD(EnumDevices2)(IWMDMEnumDevice** devices) override {
        if (devices)
            *devices = nullptr;
        KIVO_WMDM_CALL(L"IWMDeviceManager2::EnumDevices2");
        return enumerate(devices);
    }
    STDMETHOD(Reinitialize)() override {
        KIVO_WMDM_CALL(L"IWMDeviceManager2::Reinitialize");
        return S_OK;
    }
    STDMETHOD(SetDeviceEnumPreference)(DWORD preference) override {
        KIVO_WMDM_CALL(L"IWMDeviceManager3::SetDeviceEnumPreference");
        Lock lock(m_state->mutex);
        // Only recorded for enumPreference to read; it does not change which devices are listed.
        m_state->enumPreference = preference;
        return S_OK;
    }

    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHOD(FindConnectionPoint)(REFIID interfaceId, IConnectionPoint** point) override {
        if (point)
            *point = nullptr;
        KIVO_WMDM_CALL(L"IConnectionPointContainer::FindConnectionPoint");
        if (!point)
            return E_POINTER;
        if (interfaceId != IID_IWMDMNotification)
            return CONNECT_E_NOCONNECTION;
        *point = new CConnectionPoint(m_state, this);
        return S_OK;
    }

protected:
    void* interfaceFor(REFIID interfaceId) override {
        if (interfaceId == IID_IUnknown || interfaceId == IID_IWMDeviceManager || interfaceId == IID_IWMDeviceManager2)
            return static_cast<IWMDeviceManager3*>(this);
        if (interfaceId == IID_IWMDeviceManager3) {
            Lock lock(m_state->mutex);
            // With this switched off the query fails with E_NOINTERFACE, as on a system that has
            // only the older manager.
            return m_state->offersManager3 ? static_cast<IWMDeviceManager3*>(this) : nullptr;
        }
        if (interfaceId == IID_IConnectionPointContainer)
            return static_cast<IConnectionPointContainer*>(this);
        return nullptr;
    }

private:
    static const wchar_t* scriptedInterfaceName(REFIID interfaceId) {
        if (interfaceId == IID_IWMDeviceManager2)
            return L"IWMDeviceManager2";
        if (interfaceId == IID_IWMDeviceManager3)
            return L"IWMDeviceManager3";
        if (interfaceId == IID_IConnectionPointContainer)
            return L"IConnectionPointContainer";
        return nullptr;
    }

    // The caller must hold the state mutex. Devices come in the order in which they were added.
    std::vector<std::wstring> connectedNames() {
        std::vector<std::wstring> names;
        for (const Device& device : m_state->devices)
            if (device.connected)
                names.push_back(device.canonicalName);
        return names;
    }

    HRESULT enumerate(IWMDMEnumDevice** devices) {
        if (!devices)
            return E_POINTER;
        Lock lock(m_state->mutex);
        // A local copy, so the lambda holds the state itself and the enumeration does not depend
        // on this manager staying alive.
        std::shared_ptr<State> state = m_state;
        *devices = new TSimulatedEnum<IWMDMEnumDevice, IWMDMDevice, std::wstring>(
            state, L"IWMDMEnumDevice::Next", IID_IWMDMEnumDevice, connectedNames(),
            [state](const std::wstring& name) { return new CDevice(state, name); });
        return S_OK;
    }

    std::shared_ptr<State> m_state;
};

#undef KIVO_WMDM_CALL

} // namespace

CWmdmSimulator::CWmdmSimulator() : m_state(std::make_shared<State>()) {}

CWmdmSimulator::~CWmdmSimulator() {
    // Waits for running transfers and stops the message thread. COM objects that the client still
    // holds keep the state alive beyond this.
    m_state->shutdown();
}

bool CWmdmSimulator::servesClass(REFCLSID classId) const {
    return classId == CLSID_MediaDevMgr;
}

HRESULT CWmdmSimulator::createObject(REFCLSID classId, REFIID interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!servesClass(classId))
        return REGDB_E_CLASSNOTREG;
    HRESULT scripted = m_state->script->enter(L"CoCreateInstance:MediaDevMgr");
    // The script can ask for success with a null object; *object was set to null above.
    if (scripted == kAnswerNull)
        return S_OK;
    if (FAILED(scripted))
        return scripted;
    auto manager = new CManager(m_state);
    // The base class method is called here and not QueryInterface, so failures scripted for
    // QueryInterface do not apply to creation.
    HRESULT answered = manager->queryInterface(interfaceId, object);
    // Drops the reference from construction. After a successful query the caller holds the
    // remaining one; after a failed query this destroys the manager.
    manager->releaseReference();
    return answered;
}

void CWmdmSimulator::setOffersManager3(bool offers) {
    Lock lock(m_state->mutex);
    m_state->offersManager3 = offers;
}

DWORD CWmdmSimulator::enumPreference() const {
    Lock lock(m_state->mutex);
    return m_state->enumPreference;
}

UINT CWmdmSimulator::lastMode(const wchar_t* call) const {
    Lock lock(m_state->mutex);
    auto found = m_state->modes.find(call);
    // Returns 0xFFFFFFFF when no mode was recorded under that name. The name must match exactly,
    // for example IWMDMStorageControl3::Insert3.
    return found == m_state->modes.end() ? 0xFFFFFFFF : found->second;
}

int CWmdmSimulator::advisedSinks() const {
    Lock lock(m_state->mutex);
    return static_cast<int>(m_state->sinks.size());
}

void CWmdmSimulator::addDevice(const wchar_t* canonicalName) {
    Lock lock(m_state->mutex);
    // Connects the device without a message, as if it had been there from the start; plugDevice is
    // the one that tells the sinks.
    m_state->deviceOrNew(canonicalName).connected = true;
}

void CWmdmSimulator::setDeviceName(const wchar_t* canonicalName, const wchar_t* name) {
    Lock lock(m_state->mutex);
    Device& device = m_state->deviceOrNew(canonicalName);
    // A null name makes GetName fail, while an empty string is a valid, empty name.
    device.hasName = name != nullptr;
    device.name = name ? name : L"";
}

void CWmdmSimulator::setReadyAfterPolls(const wchar_t* canonicalName, int polls) {
    Lock lock(m_state->mutex);
    Device& device = m_state->deviceOrNew(canonicalName);
    device.readyAfterPolls = polls;
    // The count starts again, so the busy period runs from this call.
    device.polls = 0;
}

int CWmdmSimulator::statusPolls(const wchar_t* canonicalName) const {
    Lock lock(m_state->mutex);
    Device* device = m_state->device(canonicalName);
    return device ? device->polls : 0;
}

void CWmdmSimulator::setSerialNumber(const wchar_t* canonicalName, const void* bytes, UINT size,
                                     UINT declaredLength) {
    Lock lock(m_state->mutex);
    Device& device = m_state->deviceOrNew(canonicalName);
    device.hasSerial = bytes != nullptr;
    auto first = static_cast<const BYTE*>(bytes);
    // Null bytes give an empty range whatever size says, and GetSerialNumber then fails.
    device.serial.assign(first, bytes ? first + size : first);
    device.serialLength = declaredLength;
}

void CWmdmSimulator::setHasIcon(const wchar_t* canonicalName, bool hasIcon) {
    Lock lock(m_state->mutex);
    m_state->deviceOrNew(canonicalName).hasIcon = hasIcon;
}

void CWmdmSimulator::plugDevice(const wchar_t* canonicalName) {
    std::wstring name;
    {
        Lock lock(m_state->mutex);
        Device& device = m_state->deviceOrNew(canonicalName);
        device.connected = true;
        // The stored spelling is copied so that it can be used after the lock is released.
        name = device.canonicalName;
    }
    // Called outside the lock because it waits until the sinks have been called. When it returns,
    // the client has handled the arrival.
    m_state->deliver(WMDM_MSG_DEVICE_ARRIVAL, name, true);
}

void CWmdmSimulator::unplugDevice(const wchar_t* canonicalName) {
    std::wstring name;
    {
        Lock lock(m_state->mutex);
        Device* device = m_state->device(canonicalName);
        // An unknown device is not created here, and no message is sent.
        if (!device)
            return;
        device->connected = false;
        name = device->canonicalName;
    }
    m_state->deliver(WMDM_MSG_DEVICE_REMOVAL, name, true);
}

void CWmdmSimulator::sendMessage(DWORD messageType, const wchar_t* canonicalName) {
    // Sends any message type without changing the state, so a test can announce devices that do
    // not exist. A null name is delivered as an empty string.
    m_state->deliver(messageType, canonicalName ? canonicalName : L"", true);
}

void CWmdmSimulator::addFolder(const wchar_t* canonicalName, const wchar_t* path) {
    Lock lock(m_state->mutex);
    // Nothing happens when the parent folder is missing or the name is taken, so parents must be
    // added first.
    m_state->addNode(canonicalName, path, WMDM_FILE_ATTR_FOLDER);
}

void CWmdmSimulator::addFile(const wchar_t* canonicalName, const wchar_t* path, const std::string& content) {
    Lock lock(m_state->mutex);
    if (std::shared_ptr<Node> file = m_state->addNode(canonicalName, path, WMDM_FILE_ATTR_FILE))
        file->data = content;
}

void CWmdmSimulator::setAttributes(const wchar_t* canonicalName, const wchar_t* path, DWORD attributes) {
    Lock lock(m_state->mutex);
    if (std::shared_ptr<Node> node = m_state->node(canonicalName, path))
        node->attributes = attributes;
}

void CWmdmSimulator::setSize(const wchar_t* canonicalName, const wchar_t* path, ULONGLONG size) {
    Lock lock(m_state->mutex);
    if (std::shared_ptr<Node> node = m_state->node(canonicalName, path)) {
        node->sizeSet = true;
        node->size = size;
    }
}

void CWmdmSimulator::setFreeSpace(const wchar_t* canonicalName, const wchar_t* path, ULONGLONG freeBytes) {
    Lock lock(m_state->mutex);
    // The path should name a top-level storage, as GetTotalFree reads the value only from there.
    if (std::shared_ptr<Node> node = m_state->node(canonicalName, path)) {
        node->freeSpaceSet = true;
        node->freeSpace = freeBytes;
    }
}

void CWmdmSimulator::setMetadata(const wchar_t* canonicalName, const wchar_t* path, const wchar_t* tag,
                                 WMDM_TAG_DATATYPE type, const void* value, UINT length) {
    Lock lock(m_state->mutex);
    std::shared_ptr<Node> node = m_state->node(canonicalName, path);
    if (!node)
        return;
    // The bytes are taken as they are; a text value needs its terminator counted in length if the
    // client expects one.
    MetadataItem item{tag, type, std::string(static_cast<const char*>(value), length)};
    for (MetadataItem& existing : node->metadata)
        if (existing.tag == item.tag) {
            existing = item;
            return;
        }
    node->metadata.push_back(item);
}

void CWmdmSimulator::setOffersStorage3(const wchar_t* canonicalName, const wchar_t* path, bool offers) {
    Lock lock(m_state->mutex);
    if (std::shared_ptr<Node> node = m_state->node(canonicalName, path))
        node->offersStorage3 = offers;
}

bool CWmdmSimulator::hasStorage(const wchar_t* canonicalName, const wchar_t* path) const {
    Lock lock(m_state->mutex);
    // An empty path would find the root, which is not a storage, so it is ruled out first.
    return !splitPath(path).empty() && m_state->node(canonicalName, path) != nullptr;
}

std::string CWmdmSimulator::data(const wchar_t* canonicalName, const wchar_t* path) const {
    Lock lock(m_state->mutex);
    std::shared_ptr<Node> node = m_state->node(canonicalName, path);
    // An empty string can mean an empty file or a missing one; hasStorage tells them apart.
    return node ? node->data : std::string();
}

DWORD CWmdmSimulator::attributes(const wchar_t* canonicalName, const wchar_t* path) const {
    Lock lock(m_state->mutex);
    std::shared_ptr<Node> node = m_state->node(canonicalName, path);
    return node ? node->reportedAttributes() : 0;
}

// Either output may be null when the test only wants to know whether the tag is there.
bool CWmdmSimulator::metadata(const wchar_t* canonicalName, const wchar_t* path, const wchar_t* tag,
                              WMDM_TAG_DATATYPE* type, std::string* value) const {
    Lock lock(m_state->mutex);
    std::shared_ptr<Node> node = m_state->node(canonicalName, path);
    if (!node)
        return false;
    for (const MetadataItem& item : node->metadata)
        if (item.tag == tag) {
            if (type)
                *type = item.type;
            if (value)
                *value = item.value;
            return true;
        }
    return false;
}

int CWmdmSimulator::childCount(const wchar_t* canonicalName, const wchar_t* path) const {
    Lock lock(m_state->mutex);
    std::shared_ptr<Node> node = m_state->node(canonicalName, path);
    // Returns -1 for a missing node, so it differs from an empty folder. An empty path counts the
    // device's top-level storages.
    return node ? static_cast<int>(node->children.size()) : -1;
}

void CWmdmSimulator::setTransferBlockSize(DWORD size) {
    Lock lock(m_state->mutex);
    m_state->blockSize = size;
}

void CWmdmSimulator::setProgressTicks(DWORD ticks) {
    Lock lock(m_state->mutex);
    // With 0, progress is counted in bytes.
    m_state->progressTicks = ticks;
}

void CWmdmSimulator::setTransfersNeverEnd(bool neverEnd) {
    Lock lock(m_state->mutex);
    m_state->neverEnd = neverEnd;
}

void CWmdmSimulator::setTransfersNeverBegin(bool neverBegin) {
    Lock lock(m_state->mutex);
    m_state->neverBegin = neverBegin;
}

void CWmdmSimulator::setInsertsEndAfter(ULONGLONG bytes) {
    Lock lock(m_state->mutex);
    m_state->insertEndAfter = bytes;
}

void CWmdmSimulator::setUnplugDuringTransfer(const wchar_t* canonicalName, ULONGLONG afterBytes) {
    Lock lock(m_state->mutex);
    // The bytes are counted for each transfer on its own. The limit stays set after it has struck,
    // so a device that is plugged in again is unplugged by the next transfer that reaches it.
    m_state->deviceOrNew(canonicalName).unplugAfterBytes = afterBytes;
}

bool CWmdmSimulator::waitForTransfers(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(m_state->threadMutex);
    // Returns false if the time runs out first. Only transfers on threads of their own are
    // counted; the others are over when the client's call returns.
    return m_state->threadsChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                            [this] { return m_state->running == 0; });
}

int CWmdmSimulator::runningTransfers() const {
    std::lock_guard<std::mutex> lock(m_state->threadMutex);
    return m_state->running;
}

void CWmdmSimulator::failCall(const wchar_t* call, HRESULT result, int skip, int times) {
    // The name must be spelled as in the method that asks the script, for example
    // IWMDMStorage::GetName or CoCreateInstance:MediaDevMgr.
    m_state->script->fail(call, result, skip, times);
}

void CWmdmSimulator::clearFailures() {
    m_state->script->clearFailures();
}

int CWmdmSimulator::callCount(const wchar_t* call) const {
    return m_state->script->count(call);
}

} // namespace test
} // namespace kivo
