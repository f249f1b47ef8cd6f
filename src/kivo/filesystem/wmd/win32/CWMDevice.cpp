/*
 * Finds, lists, changes and copies files on one portable player through the Windows Media Device
 * Manager. A slash path is split into names and walked storage by storage from the device, and the
 * storage found is then asked for the control interface that does the work. Copies run either as
 * one blocking manager call on a native file, or through a CWMDStreamOperation that the manager
 * calls back while this side polls it. Before much of this work the code waits a limited time for
 * a busy player. The device id links the parts, as it goes into URIs, file objects and operations.
 */
#include "kivo/filesystem/wmd/win32/CWMDevice.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CStringTokenizerEnum.h"
#include "kivo/IIconFactory.h"
#include "kivo/IString.h"
#include "kivo/StdWString.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DevicePaths.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/NativePath.h"
#include "kivo/filesystem/wmd/win32/CTransferWatch.h"
#include "kivo/filesystem/wmd/win32/CWMDFileObject.h"
#include "kivo/filesystem/wmd/win32/CWMDFileProgress.h"
#include "kivo/filesystem/wmd/win32/CWMDFileObjectCursor.h"
#include "kivo/filesystem/wmd/win32/CWMDRootFileObject.h"
#include "kivo/filesystem/wmd/win32/DeviceIconURI.h"
#include "kivo/filesystem/wmd/win32/ReadinessClock.h"
#include "kivo/filesystem/wmd/win32/StorageMetadata.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

using kivo::win32::TComPointer;

namespace {

// With a poll every 20 milliseconds, a player that stays busy is asked at most about 1500 times
// before the wait gives up.
const uint32_t kReadyTimeoutMilliseconds = 30000;
const uint32_t kPollMilliseconds = 20;
// The buffers are zeroed and hold one character more, so a zero remains at the end even when the
// device fills all 255.
const UINT kNameCharacters = 255;
const int kStockDeviceIcon = 9;

// The mode words of the copies.
const UINT kReadFileMode = WMDM_MODE_BLOCK | WMDM_CONTENT_FILE;
// Blocking or threaded is left open here and in kInsertMode; read() and insert() add one of the
// two flags.
const UINT kReadMode = WMDM_CONTENT_FILE | WMDM_CONTENT_OPERATIONINTERFACE;
const UINT kInsertFileMode = WMDM_FILE_CREATE_OVERWRITE | WMDM_STORAGECONTROL_INSERTINTO | WMDM_CONTENT_FILE |
                             WMDM_MODE_BLOCK;
const UINT kInsertMode = WMDM_FILE_CREATE_OVERWRITE | WMDM_STORAGECONTROL_INSERTINTO |
                         WMDM_CONTENT_OPERATIONINTERFACE | WMDM_CONTENT_FILE;

// Both uses are in the constructor, so a refused device never becomes a CWMDevice object.
[[noreturn]] void refuse(const char* message, const char* type) {
    throw CWMDError(String(message), String(type), 0, 0, String("unknown file"));
}

template <class T>
TComPointer<T> queryOf(IUnknown* object, REFIID interfaceId) {
    // Empty when object is null or does not offer the interface. Queries can therefore be chained
    // and only the last one tested, as insertFile does with folder3 and control.
    TComPointer<T> answer;
    if (object && FAILED(object->QueryInterface(interfaceId, answer.receiveVoid())))
        answer.reset();
    return answer;
}

// The attributes the storage reports, 0 when it reports none.
DWORD attributesOf(IWMDMStorage* storage, HRESULT* result = nullptr) {
    // With 0 neither the folder nor the file bit is set, so a test for a set bit fails on a
    // storage that reports nothing. Callers that must tell "no bits" from "no answer" pass result.
    DWORD attributes = 0;
    HRESULT answer = storage->GetAttributes(&attributes, nullptr);
    if (result)
        *result = answer;
    return attributes;
}

String trimBlanks(const std::wstring& text) {
    size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return String();
    // The length is the last kept index plus one, minus the first. For "  A12 " that is 4 + 1 - 2,
    // so three characters from index 2. Only spaces are cut, no other white space.
    return stringOf(text.substr(first, text.find_last_not_of(L' ') + 1 - first));
}

P<IURI> deviceIconURI(IWMDMDevice2* device) {
    ULONG handle = 0;
    if (device->GetDeviceIcon(&handle) == S_OK) {
        HICON icon = reinterpret_cast<HICON>(static_cast<ULONG_PTR>(handle));
        // The pixels must be read while the icon still exists, so the handle is destroyed after
        // this call and not before.
        P<IURI> pixels = createDeviceIconURI(icon);
        // The handle is this object's own, and nothing keeps it.
        if (icon)
            DestroyIcon(icon);
        if (pixels)
            return pixels;
    }
    // Reached when the device gives no icon and also when its icon yields no URI.
    return getGlobalInstance<IIconFactory>()->getStockIconURI(kStockDeviceIcon);
}

} // namespace

String getCanonicalName(IWMDMDevice2* device) {
    if (!device)
        return String();
    wchar_t buffer[kNameCharacters + 1] = {};
    // Only S_OK counts; any other success code is treated as having no name.
    if (device->GetCanonicalName(buffer, kNameCharacters) != S_OK)
        return String();
    return String::fromWChar(buffer, static_cast<int>(wcsnlen(buffer, kNameCharacters)));
}

CWMDevice::CWMDevice(IWMDMDevice2* device, const String& id) : m_id(id) {
    if (!device)
        refuse("Given WMDM device interface is null", "CWMDevice::NoComInterface");
    // Must come before the wait, which asks m_device for its status.
    m_device = TComPointer<IWMDMDevice2>::share(device);
    waitUntilReady(kReadyTimeoutMilliseconds);
    // An id from the caller wins, and the canonical name is the fallback. Without either the
    // object is refused, because URIs, file objects and the derived serial number are all built
    // from the id.
    if (m_id->isEmpty())
        m_id = getCanonicalName(device);
    if (m_id->isEmpty())
        refuse("Given WMDM device has no id", "CWMDevice::NoDeviceId");
    wchar_t name[kNameCharacters + 1] = {};
    // A missing display name is no error; m_name then stays as it was constructed.
    if (device->GetName(name, kNameCharacters) == S_OK)
        m_name = String::fromWChar(name, static_cast<int>(wcsnlen(name, kNameCharacters)));
    m_iconURI = deviceIconURI(device);
}

bool CWMDevice::waitUntilReady(uint32_t timeoutMilliseconds) {
    const ReadinessClock& clock = readinessClock();
    // Raised to at least one poll interval. With 0 the loop condition would be false at once, and
    // the device would never be asked.
    timeoutMilliseconds = std::max(timeoutMilliseconds, kPollMilliseconds);
    DWORD start = clock.now();
    // The elapsed time is compared, not an end time. In DWORD arithmetic the difference survives a
    // wrap of the counter: a start of 0xFFFFFFF0 and a present value of 0x10 give 32.
    while (clock.now() - start < timeoutMilliseconds) {
        DWORD status = 0;
        // A failed query ends the wait at once instead of using up the timeout.
        if (FAILED(m_device->GetStatus(&status)))
            return false;
        if (status & WMDM_STATUS_READY)
            return true;
        clock.sleep(kPollMilliseconds);
    }
    return false;
}

// No operation fails for a player that is still busy: the call it waited
// for decides.
void CWMDevice::waitUntilReady() {
    waitUntilReady(kReadyTimeoutMilliseconds);
}

String CWMDevice::getId() {
    return m_id;
}

String CWMDevice::getName() {
    return m_name;
}

P<IURI> CWMDevice::getIconURI() {
    return m_iconURI;
}

String CWMDevice::getSerialNumber() {
    CLock lock(m_mutex);
    // A usable number has more than one character. Once found it is returned from here without
    // asking the device again; until then each call tries anew. The lock is held across the device
    // query, so two threads cannot fill the member at the same time.
    if (!m_serialNumber->isNull() && m_serialNumber->getLength() > 1)
        return m_serialNumber;
    WMDMID serial = {};
    BYTE mac[WMDM_MAC_LENGTH] = {};
    if (m_device->GetSerialNumber(&serial, mac) == S_OK) {
        // pID need not end with a zero: nothing is read beyond its bytes.
        const char* bytes = reinterpret_cast<const char*>(serial.pID);
        String text = String::fromCodePage(bytes, static_cast<int>(strnlen(bytes, WMDMID_LENGTH)));
        // The reported length tests whether the bytes really were single-byte text. Wide "A12" has
        // a zero as its second byte, so strnlen stops at 1; if the device reports 3, the same
        // bytes are read again as wide characters.
        if (text->getLength() != static_cast<int>(serial.SerialNumberLength)) {
            wchar_t units[WMDMID_LENGTH / sizeof(wchar_t)];
            // The copy gives real wchar_t units. The division rounds down, so no more than
            // WMDMID_LENGTH bytes are taken from pID.
            memcpy(units, serial.pID, sizeof(units));
            text = String::fromWChar(units, static_cast<int>(wcsnlen(units, WMDMID_LENGTH / sizeof(wchar_t))));
        }
        if (text->getLength() > 1)
            m_serialNumber = trimBlanks(wideOf(text));
    }
    // The number derived from the device id is tried when the device gave none, or one that
    // trimming left too short. If that fails too, the caller gets what is there, which may be null
    // or a single character.
    if (m_serialNumber->isNull() || m_serialNumber->getLength() <= 1) {
        String derived = serialNumberFromDeviceId(m_id);
        if (!derived->isNull())
            m_serialNumber = derived;
    }
    return m_serialNumber;
}

P<IURI> CWMDevice::createURI(const String& path) {
    return makeDeviceURI(m_id, String("/"), path);
}

// ---- storages

std::vector<String> CWMDevice::tokenizePath(const String& path) {
    // Both kinds of slash are accepted, and one at each end is dropped, so "/Music/Rock/" and
    // "Music\Rock" give the same two names. The root gives no names, which the storage walks
    // answer with an empty Storage.
    std::wstring text = wideOf(path);
    std::replace(text.begin(), text.end(), L'\\', L'/');
    if (!text.empty() && text.front() == L'/')
        text.erase(0, 1);
    if (!text.empty() && text.back() == L'/')
        text.pop_back();
    // Left to right, each replacement skipped over: "///" becomes "//".
    for (size_t at = text.find(L"//"); at != std::wstring::npos; at = text.find(L"//", at + 1))
        text.erase(at, 1);
    std::vector<String> names;
    if (text.empty())
        return names;
    CStringTokenizerEnum tokens(stringOf(text), L'/');
    while (tokens.hasMore())
        names.push_back(tokens.next());
    return names;
}

void CWMDevice::splitPath(const String& path, String& parent, String& name) {
    std::wstring text = wideOf(path);
    // The parent keeps its slash: "/Music/a.mp3" gives "/Music/" and "a.mp3". "/Music/" gives an
    // empty name, and so does a text without a forward slash; the insert methods refuse both.
    size_t slash = text.rfind(L'/');
    if (slash == std::wstring::npos) {
        parent = String("/");
        name = String::fromWChar(L"");
        return;
    }
    parent = stringOf(text.substr(0, slash + 1));
    name = stringOf(text.substr(slash + 1));
}

CWMDevice::Storage CWMDevice::findStorage(const String& path) {
    std::vector<String> names = tokenizePath(path);
    if (names.empty())
        return Storage();
    TComPointer<IWMDMStorage> top;
    // The first name is looked up on the device, the following ones on the storage found before
    // them. "/Internal/Music" thus takes one device lookup and one storage lookup.
    if (m_device->GetStorage(wideOf(names[0]).c_str(), top.receive()) != S_OK || !top)
        return Storage();
    Storage current = queryOf<IWMDMStorage2>(top.get(), IID_IWMDMStorage2);
    for (size_t at = 1; at < names.size(); ++at) {
        // Nothing can lie below a file, so the walk ends at anything not reported as a folder. It
        // also ends when the previous storage did not offer IWMDMStorage2, which left current
        // empty.
        if (!current || !(attributesOf(current.get()) & WMDM_FILE_ATTR_FOLDER))
            return Storage();
        TComPointer<IWMDMStorage> child;
        if (current->GetStorage(wideOf(names[at]).c_str(), child.receive()) != S_OK || !child)
            return Storage();
        current = queryOf<IWMDMStorage2>(child.get(), IID_IWMDMStorage2);
    }
    // Can be empty here as well, when the last query failed, so callers must test it.
    return current;
}

// Walks like findStorage, but inserts a folder where a name below the first is missing. The first
// name must already exist on the device, since folders are inserted through the control of a
// parent storage.
CWMDevice::Storage CWMDevice::findOrCreateStorage(const String& path) {
    std::vector<String> names = tokenizePath(path);
    if (names.empty())
        return Storage();
    waitUntilReady();
    TComPointer<IWMDMStorage> top;
    if (m_device->GetStorage(wideOf(names[0]).c_str(), top.receive()) != S_OK || !top)
        return Storage();
    Storage current = queryOf<IWMDMStorage2>(top.get(), IID_IWMDMStorage2);
    for (size_t at = 1; at < names.size(); ++at) {
        if (!current || !(attributesOf(current.get()) & WMDM_FILE_ATTR_FOLDER))
            return Storage();
        std::wstring name = wideOf(names[at]);
        TComPointer<IWMDMStorage> child;
        if (current->GetStorage(name.c_str(), child.receive()) != S_OK || !child) {
            auto control = queryOf<IWMDMStorageControl2>(current.get(), IID_IWMDMStorageControl2);
            if (!control)
                return Storage();
            // The blocking mode lets the next round descend into the new folder as soon as Insert
            // returns. Nothing is rolled back: if "/Internal/A/B" fails at B, a newly made A
            // stays.
            if (FAILED(control->Insert(WMDM_MODE_BLOCK | WMDM_CONTENT_FOLDER, &name[0], nullptr, nullptr,
                                       child.receive())) ||
                !child)
                return Storage();
        }
        current = queryOf<IWMDMStorage2>(child.get(), IID_IWMDMStorage2);
    }
    return current;
}

TComPointer<IWMDMStorageControl2> CWMDevice::getStorageControl(const String& path, StorageKind kind) {
    Storage storage = findStorage(path);
    if (!storage)
        return TComPointer<IWMDMStorageControl2>();
    if (kind != kAnyStorage) {
        // The wanted bit has to be set here, so a storage that reports no attributes is refused,
        // whereas isKind lets it pass.
        DWORD needed = kind == kFolderStorage ? WMDM_FILE_ATTR_FOLDER : WMDM_FILE_ATTR_FILE;
        if (!(attributesOf(storage.get()) & needed))
            return TComPointer<IWMDMStorageControl2>();
    }
    return queryOf<IWMDMStorageControl2>(storage.get(), IID_IWMDMStorageControl2);
}

bool CWMDevice::isKind(const String& path, StorageKind kind) {
    if (isDeviceRootPath(path))
        return true;
    waitUntilReady();
    Storage storage = findStorage(path);
    if (!storage)
        return false;
    HRESULT result = S_OK;
    DWORD attributes = attributesOf(storage.get(), &result);
    if (result != S_OK)
        return true;
    // Tests that the opposite bit is absent. A storage with neither bit set therefore counts as
    // file and as folder, just like the device root and a storage whose attributes cannot be read.
    return kind == kFileStorage ? !(attributes & WMDM_FILE_ATTR_FOLDER) : !(attributes & WMDM_FILE_ATTR_FILE);
}

bool CWMDevice::isFile(String path) {
    return isKind(path, kFileStorage);
}

bool CWMDevice::isFolder(String path) {
    return isKind(path, kFolderStorage);
}

// ---- operations

P<IFileObjectCursor> CWMDevice::enumStorages(String path, const String&) {
    waitUntilReady();
    String folder = normalizeFolderPath(path);
    TComPointer<IWMDMEnumStorage> storages;
    std::wstring folderText = wideOf(folder);
    // One slash or none means the root: "/" is listed from the device itself, while "/Internal/"
    // has two and is listed from its storage.
    if (std::count(folderText.begin(), folderText.end(), L'/') <= 1) {
        HRESULT result = m_device->EnumStorage(storages.receive());
        if (result != S_OK || !storages)
            throw CWMDError(String("Cannot enum device storages"), String("CWMDevice::enumStorages::EnumDeviceStorages"),
                            result, __LINE__, String("CWMDevice.cpp"));
    } else {
        Storage parent = findStorage(folder);
        // The error carries 0 as its result, because findStorage passes no HRESULT on.
        if (!parent)
            throw CWMDError(String("Cannot get storage to enum"), String("CWMDevice::enumStorages::GetParentStorage"), 0,
                            __LINE__, String("CWMDevice.cpp"));
        HRESULT result = parent->EnumStorage(storages.receive());
        if (result != S_OK || !storages)
            throw CWMDError(String("Cannot enum storages"), String("CWMDevice::enumStorages::EnumStorages"), result,
                            __LINE__, String("CWMDevice.cpp"));
    }
    return make<CWMDFileObjectCursor>(m_id, folder, storages.get());
}

P<IFileObject> CWMDevice::createFileObject(String path) {
    waitUntilReady();
    // The root has no storage to look up, so a class of its own stands for it. For other paths a
    // null answer means that no storage was found.
    if (isDeviceRootPath(path))
        return make<CWMDRootFileObject>(this);
    Storage storage = findStorage(path);
    if (!storage)
        return nullptr;
    return make<CWMDFileObject>(m_id, path, storage.get(), false);
}

uint64_t CWMDevice::getFreeSpace(String path) {
    // All 64 bits set means that the free space could not be found out, which leaves 0 free to
    // mean a full player.
    const uint64_t unknown = ~static_cast<uint64_t>(0);
    waitUntilReady();
    Storage storage = findStorage(path);
    if (!storage)
        return unknown;
    TComPointer<IWMDMStorageGlobals> globals;
    if (FAILED(storage->GetStorageGlobals(globals.receive())) || !globals)
        return unknown;
    DWORD low = 0;
    DWORD high = 0;
    if (FAILED(globals->GetTotalFree(&low, &high)))
        return unknown;
    // The high half is widened first, since shifting a 32-bit value by 32 is undefined. High 1 and
    // low 0x40000000 give 5 GB.
    return (static_cast<uint64_t>(high) << 32) | low;
}

uint32_t CWMDevice::getAttributes(String path) {
    Storage storage = findStorage(path);
    if (!storage)
        return 0;
    HRESULT result = S_OK;
    DWORD attributes = attributesOf(storage.get(), &result);
    // The answer 0 covers a missing storage, unreadable attributes and a storage without any bits;
    // callers cannot tell them apart.
    return result == S_OK ? attributes : 0;
}

bool CWMDevice::setAttributes(String path, uint32_t attributes) {
    Storage storage = findStorage(path);
    return storage && SUCCEEDED(storage->SetAttributes(attributes, nullptr));
}

bool CWMDevice::deleteStorage(String path, bool withContents) {
    if (isDeviceRootPath(path))
        return false;
    waitUntilReady();
    Storage storage = findStorage(path);
    if (!storage)
        return false;
    // The refusal needs a report of children. When the attributes cannot be read, the decision is
    // left to the Delete call.
    if (!withContents) {
        HRESULT result = S_OK;
        DWORD attributes = attributesOf(storage.get(), &result);
        if (result == S_OK && (attributes & (WMDM_STORAGE_ATTR_HAS_FOLDERS | WMDM_STORAGE_ATTR_HAS_FILES)))
            return false;
    }
    auto control = queryOf<IWMDMStorageControl2>(storage.get(), IID_IWMDMStorageControl2);
    if (!control)
        return false;
    // The trailing slash of the path chooses the recursive mode, not withContents:
    // "/Internal/Old/" is deleted recursively, "/Internal/Old" in plain blocking mode.
    UINT mode = path->endsWith("/") ? WMDM_MODE_BLOCK | WMDM_MODE_RECURSIVE : WMDM_MODE_BLOCK;
    return SUCCEEDED(control->Delete(mode, nullptr));
}

bool CWMDevice::createFolder(String path) {
    // An existing path also counts as success, and missing folders on the way are created too.
    return static_cast<bool>(findOrCreateStorage(path));
}

bool CWMDevice::rename(String path, String newName) {
    waitUntilReady();
    auto control = getStorageControl(path, kAnyStorage);
    if (!control)
        return false;
    std::wstring name = wideOf(newName);
    // The call takes a writable, zero-terminated text, hence the address inside a local copy. An
    // empty name is passed as null.
    return SUCCEEDED(control->Rename(WMDM_MODE_BLOCK, name.empty() ? nullptr : &name[0], nullptr));
}

// ---- copies

namespace {

// A writable, 0-terminated copy for the WMDM calls that take LPWSTR.
std::wstring writable(const String& text) {
    return wideOf(text);
}

// A plain "/" is not caught here. findStorage returns nothing for it, so the inserts still answer
// false: a new file needs a storage as its parent, not the device.
bool isUnusableParent(const String& parent) {
    return parent->isEmpty() || parent->equals("\\");
}

// The operation has two IWMDMOperation bases, so converting it directly would be ambiguous.
IWMDMOperation* asOperation(CWMDStreamOperation* operation) {
    return static_cast<IWMDMOperation3*>(operation);
}

} // namespace

// The copies here use this size as the total for the progress object; 0 means that there is no
// source or that it could not be opened.
uint64_t CWMDevice::getSourceSize(IURI* source) {
    if (!source || source->isEmpty())
        return 0;
    P<IFileObject> file = getGlobalInstance<IFileSystemManager>()->createFileObject(source);
    return file ? file->getSize() : 0;
}

uint64_t CWMDevice::getStorageSize(const String& path) {
    if (path->isEmpty())
        return 0;
    P<IFileObject> file = createFileObject(path);
    return file ? file->getSize() : 0;
}

bool CWMDevice::waitForEnd(CWMDStreamOperation* operation) {
    CTransferWatch watch(operation);
    // The state awaited is set by End, on the manager's side. The watch decides at each step
    // whether waiting goes on, so false can come back while the operation has not ended. The
    // caller must keep its reference during the loop.
    while (!operation->isEnded())
        if (!watch.step())
            return false;
    return true;
}

bool CWMDevice::insertFile(IURI* source, const String& target, bool overwrite, ICopyFileProgressListener* listener) {
    HRESULT result = 0;
    return insertFile(source, target, overwrite, listener, result);
}

bool CWMDevice::insertFile(IURI* source, const String& target, bool overwrite, ICopyFileProgressListener* listener,
                           HRESULT& result) {
    result = 0;
    bool hasSource = source && !source->isEmpty();
    String path = target;
    // A target ending in a slash names a folder, so "/Internal/Music/" with the source a.mp3
    // becomes "/Internal/Music/a.mp3". For a source that is a folder nothing is added; a target
    // ending in a forward slash then has an empty name and is refused.
    if (hasSource && !source->isFolder() && (path->endsWith("/") || path->endsWith("\\")))
        path = String(path + source->getFilename());
    String parent;
    String name;
    splitPath(path, parent, name);
    if (!hasSource || name->isEmpty() || isUnusableParent(parent))
        return false;
    // A folder of that name is not replaced, whatever overwrite says.
    if (isFolder(path))
        return false;
    // The mode word carries WMDM_FILE_CREATE_OVERWRITE: the insert replaces
    // an existing file, so a failed insert leaves it in place.
    if (!overwrite && isFile(path))
        return false;
    waitUntilReady();
    Storage folder = findStorage(parent);
    if (!folder || !(attributesOf(folder.get()) & WMDM_FILE_ATTR_FOLDER))
        return false;
    auto folder3 = queryOf<IWMDMStorage3>(folder.get(), IID_IWMDMStorage3);
    auto control = queryOf<IWMDMStorageControl3>(folder3.get(), IID_IWMDMStorageControl3);
    if (!control)
        return false;
    // Needs IWMDMStorage3, which is why the folder is queried for that interface before the
    // control is taken from it.
    TComPointer<IWMDMMetaData> metadata(createStorageMetadata(folder3.get(), source, name));
    UINT mode = kInsertFileMode;
    TComPointer<CWMDFileProgress> progress;
    // The progress object and its mode flag go together. Without a listener both are left out, and
    // the manager gets a null pointer.
    if (listener) {
        newFileProgress(&progress, listener, getSourceSize(source));
        mode |= WMDM_MODE_PROGRESS;
    }
    std::wstring sourceFile = writable(toNativePath(source, false));
    std::wstring destination = writable(name);
    // The lookups since the first wait have used the device again, so readiness is awaited once
    // more right before the copy.
    waitUntilReady();
    TComPointer<IWMDMStorage> created;
    // In blocking mode the call returns when the copy is over, so the local texts, the progress
    // object and the metadata last long enough. result stays 0 on the refusals above, so a caller
    // has to look at the returned bool first.
    result = control->Insert3(mode, WMDM_FILE_ATTR_FOLDER, &sourceFile[0], &destination[0], nullptr,
                              progress.get(), metadata.get(), nullptr, created.receive());
    return SUCCEEDED(result) && created;
}

bool CWMDevice::readFile(const String& path, IURI* target, ICopyFileProgressListener* listener) {
    if (!target)
        return false;
    waitUntilReady();
    // Asking for the file kind makes a folder path end here instead of in the manager's Read.
    auto control = getStorageControl(path, kFileStorage);
    if (!control)
        return false;
    UINT mode = kReadFileMode;
    TComPointer<CWMDFileProgress> progress;
    if (listener) {
        newFileProgress(&progress, listener, getStorageSize(path));
        mode |= WMDM_MODE_PROGRESS;
    }
    std::wstring file = writable(toNativePath(target, false));
    // Given a file path and no operation, the manager writes the local file itself. read() does
    // the opposite and passes a null path with an operation.
    return SUCCEEDED(control->Read(mode, &file[0], progress.get(), nullptr));
}

bool CWMDevice::insertStream(IInStream* source, const String& target, bool overwrite,
                             ICopyFileProgressListener* listener) {
    if (!source)
        return false;
    TComPointer<CWMDFileProgress> progress;
    if (listener)
        newFileProgress(&progress, listener, static_cast<uint64_t>(source->getSize()));
    // Without a mutex no lock is taken around source, so nobody else may use the stream until the
    // copy has ended. The size 0 makes the operation ask the source.
    TComPointer<CWMDStreamOperation> operation(new
                                                   CWMDStreamOperation(target, source, nullptr, 0));
    if (!operation)
        return false;
    // Started asynchronously, which leaves this thread free to poll the watch below.
    if (!insert(operation.get(), target, overwrite, progress.get(), true))
        return false;
    // Both tests are needed: the watch may give up before the end, and an ended transfer may carry
    // a failure code.
    return waitForEnd(operation.get()) && operation->getResult() == S_OK;
}

bool CWMDevice::readStream(IOutStream* sink, const String& path, ICopyFileProgressListener* listener) {
    if (!sink)
        return false;
    TComPointer<CWMDFileProgress> progress;
    if (listener)
        newFileProgress(&progress, listener, getStorageSize(path));
    TComPointer<CWMDStreamOperation> operation(new CWMDStreamOperation(P<IOutStream>(sink), nullptr));
    if (!operation)
        return false;
    // Returns once the transfer runs or has already ended; waitForEnd covers the rest. As in
    // insertStream, no mutex guards the stream.
    if (!read(operation.get(), path, progress.get(), true))
        return false;
    return waitForEnd(operation.get()) && operation->getResult() == S_OK;
}

bool CWMDevice::read(CWMDStreamOperation* operation, String path, IWMDMProgress* progress, bool asynchronous) {
    if (!operation)
        return false;
    operation->setDeviceId(m_id);
    waitUntilReady();
    Storage storage = findStorage(path);
    if (!storage)
        return false;
    auto control = queryOf<IWMDMStorageControl2>(storage.get(), IID_IWMDMStorageControl2);
    if (!control)
        return false;
    UINT mode = kReadMode | (asynchronous ? WMDM_MODE_THREAD : WMDM_MODE_BLOCK);
    if (progress)
        mode |= WMDM_MODE_PROGRESS;
    if (FAILED(control->Read(mode, nullptr, progress, asOperation(operation))))
        return false;
    // An asynchronous Read can return before BeginRead has been called. The loop waits until the
    // operation runs, so the caller does not meet it idle. A short transfer may start and end
    // between two steps, which the loop condition catches.
    if (asynchronous && !operation->isRunning()) {
        CTransferWatch watch(operation);
        while (!operation->isEnded()) {
            if (!watch.step())
                return false;
            if (operation->isRunning())
                break;
        }
    }
    // True says that the transfer was started, not that it succeeded; the outcome is in
    // getResult().
    return true;
}

bool CWMDevice::insert(CWMDStreamOperation* operation, String path, bool overwrite, IWMDMProgress* progress,
                       bool asynchronous) {
    if (!operation)
        return false;
    String parent;
    String name;
    splitPath(path, parent, name);
    if (name->isEmpty() || isUnusableParent(parent))
        return false;
    // Must be set before Insert3, because BeginWrite compares this id with the source's URI to
    // recognise a copy from the player onto itself.
    operation->setDeviceId(m_id);
    waitUntilReady();
    // The mode word carries WMDM_FILE_CREATE_OVERWRITE: the insert itself
    // replaces an existing file, which a failed insert thus keeps.
    if (Storage existing = findStorage(path)) {
        // Overwriting is for files only: an existing folder refuses the insert either way.
        if (!overwrite || (attributesOf(existing.get()) & WMDM_FILE_ATTR_FOLDER))
            return false;
    }
    Storage folder = findStorage(parent);
    // Missing parent folders are not created here; createFolder has to be called first.
    if (!folder || !(attributesOf(folder.get()) & WMDM_FILE_ATTR_FOLDER))
        return false;
    auto folder3 = queryOf<IWMDMStorage3>(folder.get(), IID_IWMDMStorage3);
    auto control = queryOf<IWMDMStorageControl3>(folder3.get(), IID_IWMDMStorageControl3);
    if (!control)
        return false;
    P<IURI> source = operation->getURI();
    TComPointer<IWMDMMetaData> metadata(createStorageMetadata(folder3.get(), source.get(), name));
    UINT mode = kInsertMode | (asynchronous ? WMDM_MODE_THREAD : WMDM_MODE_BLOCK);
    if (progress)
        mode |= WMDM_MODE_PROGRESS;
    std::wstring destination = writable(name);
    waitUntilReady();
    TComPointer<IWMDMStorage> created;
    // Success codes other than S_OK count as failure, unlike in insertFile. In asynchronous mode
    // the answer covers the start alone, and the outcome arrives through End and getResult().
    return control->Insert3(mode, WMDM_FILE_ATTR_FOLDER, nullptr, &destination[0], asOperation(operation), progress,
                            metadata.get(), nullptr, created.receive()) == S_OK;
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
