// An in-process Windows Media Device Manager for tests: a device manager
// with its notification connection point, devices with canonical names,
// readiness, serial numbers and icons, storage trees with attributes,
// sizes, metadata and free space, and the storage-control calls that insert,
// read, delete and rename, threaded (WMDM_MODE_THREAD) or blocking, driving
// the caller's operation and progress objects. Device messages reach the
// advised sinks from the simulator's own multithreaded-apartment thread.
//
// Storages are named by paths: "/Music/a.mp3" is the file a.mp3 in the
// folder Music, a top-level storage. Names are matched ignoring case.
//
// As CWpdSimulator, the methods are virtual so that a host test reaches the
// simulator inside the test build of the DLL through a pointer alone.
#pragma once

#include "kivo/win32/devices/MediaDeviceManagerDeclarations.h"

#include <memory>
#include <string>

namespace kivo {
namespace test {

class CWmdmSimulator {
public:
    CWmdmSimulator();
    // Waits for the transfers and the message thread.
    virtual ~CWmdmSimulator();
    CWmdmSimulator(const CWmdmSimulator&) = delete;
    CWmdmSimulator& operator=(const CWmdmSimulator&) = delete;

    // ---- what the device seam hands over

    virtual bool servesClass(REFCLSID classId) const;
    virtual HRESULT createObject(REFCLSID classId, REFIID interfaceId, void** object);

    // ---- the manager

    // Whether the manager answers IWMDeviceManager3 (it does at first).
    virtual void setOffersManager3(bool offers);
    // The last SetDeviceEnumPreference, 0xFFFFFFFF before any.
    virtual DWORD enumPreference() const;
    // Sinks advised and not yet unadvised ("IConnectionPoint::Advise" and
    // "IConnectionPoint::Unadvise" can be made to fail).
    virtual int advisedSinks() const;

    // ---- devices

    // A device present from the start (no message), named as its canonical
    // name, ready, with an icon and no serial number.
    virtual void addDevice(const wchar_t* canonicalName);
    // The friendly name; null makes GetName fail.
    virtual void setDeviceName(const wchar_t* canonicalName, const wchar_t* name);
    // GetStatus answers busy for that many polls, then ready; -1: never ready.
    virtual void setReadyAfterPolls(const wchar_t* canonicalName, int polls);
    virtual int statusPolls(const wchar_t* canonicalName) const;
    // The WMDMID that GetSerialNumber fills: pID bytes and the length field
    // as given; null bytes make the call fail.
    virtual void setSerialNumber(const wchar_t* canonicalName, const void* bytes, UINT size, UINT declaredLength);
    void setSerialNumberText(const wchar_t* canonicalName, const std::string& codePageText) {
        setSerialNumber(canonicalName, codePageText.c_str(), static_cast<UINT>(codePageText.size()),
                        static_cast<UINT>(codePageText.size()));
    }
    void setSerialNumberUtf16(const wchar_t* canonicalName, const std::wstring& text) {
        setSerialNumber(canonicalName, text.c_str(), static_cast<UINT>(text.size() * sizeof(wchar_t)),
                        static_cast<UINT>(text.size()));
    }
    // Whether GetDeviceIcon hands out a new icon (the caller owns it).
    virtual void setHasIcon(const wchar_t* canonicalName, bool hasIcon);
    // Connects the device (adding it when new) and announces it
    // (WMDM_MSG_DEVICE_ARRIVAL); unplugging announces the removal and makes
    // every call on its objects fail. Both return once the sinks have heard.
    virtual void plugDevice(const wchar_t* canonicalName);
    virtual void unplugDevice(const wchar_t* canonicalName);
    // Any message type to every advised sink, from the message thread.
    virtual void sendMessage(DWORD messageType, const wchar_t* canonicalName);

    // ---- storages

    // The parent folder must exist; a top-level path names a storage of the
    // device. Folders carry WMDM_FILE_ATTR_FOLDER, files WMDM_FILE_ATTR_FILE;
    // folders add WMDM_STORAGE_ATTR_HAS_FOLDERS and _HAS_FILES by content.
    virtual void addFolder(const wchar_t* canonicalName, const wchar_t* path);
    virtual void addFile(const wchar_t* canonicalName, const wchar_t* path, const std::string& content);
    // Replaces the scripted attribute bits (the folder/file kind included).
    virtual void setAttributes(const wchar_t* canonicalName, const wchar_t* path, DWORD attributes);
    // GetSize answers this instead of the data's size.
    virtual void setSize(const wchar_t* canonicalName, const wchar_t* path, ULONGLONG size);
    // GetTotalFree of the storage globals of every storage below this
    // top-level storage; without it GetTotalFree fails.
    virtual void setFreeSpace(const wchar_t* canonicalName, const wchar_t* path, ULONGLONG freeBytes);
    virtual void setMetadata(const wchar_t* canonicalName, const wchar_t* path, const wchar_t* tag,
                             WMDM_TAG_DATATYPE type, const void* value, UINT length);
    void setDate(const wchar_t* canonicalName, const wchar_t* path, const wchar_t* tag, const WMDMDATETIME& date) {
        setMetadata(canonicalName, path, tag, WMDM_TYPE_DATE, &date, sizeof(date));
    }
    // Whether the storage answers IWMDMStorage3 (it does at first).
    virtual void setOffersStorage3(const wchar_t* canonicalName, const wchar_t* path, bool offers);

    virtual bool hasStorage(const wchar_t* canonicalName, const wchar_t* path) const;
    virtual std::string data(const wchar_t* canonicalName, const wchar_t* path) const;
    // The attributes as GetAttributes reports them; 0 when there is none.
    virtual DWORD attributes(const wchar_t* canonicalName, const wchar_t* path) const;
    // The bytes of a metadata item; false when the storage has none.
    virtual bool metadata(const wchar_t* canonicalName, const wchar_t* path, const wchar_t* tag,
                          WMDM_TAG_DATATYPE* type, std::string* value) const;
    virtual int childCount(const wchar_t* canonicalName, const wchar_t* path) const;

    // ---- transfers

    // Bytes per TransferObjectData call; 65,536 at first.
    virtual void setTransferBlockSize(DWORD size);
    // The ticks a transfer reports to its progress object in all; 0 (at
    // first): one tick per byte.
    virtual void setProgressTicks(DWORD ticks);
    // Transfers stop before calling End on the operation and the progress.
    virtual void setTransfersNeverEnd(bool neverEnd);
    // Transfers stop before they begin: no call reaches the operation or the
    // progress object.
    virtual void setTransfersNeverBegin(bool neverBegin);
    // An insert asks for no more data once it has taken that many bytes and
    // makes the file of them; ~0 (at first): up to the source's end.
    virtual void setInsertsEndAfter(ULONGLONG bytes);
    // The device is unplugged once a transfer on it has moved that many
    // bytes; the transfer then ends with HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED).
    virtual void setUnplugDuringTransfer(const wchar_t* canonicalName, ULONGLONG afterBytes);
    // Whether every threaded transfer ended within the time.
    virtual bool waitForTransfers(DWORD milliseconds);
    virtual int runningTransfers() const;

    // ---- the script (call names in CCallScript.h)

    // The manager's QueryInterface is scripted per interface, as
    // "IWMDeviceManager::QueryInterface:IWMDeviceManager2", ":IWMDeviceManager3"
    // and ":IConnectionPointContainer". Scripted with kAnswerNull, those calls
    // and "CoCreateInstance:MediaDevMgr" report S_OK and hand out null.
    static constexpr HRESULT kAnswerNull = static_cast<HRESULT>(0x8BADF00Du);

    virtual void failCall(const wchar_t* call, HRESULT result, int skip = 0, int times = -1);
    virtual void clearFailures();
    virtual int callCount(const wchar_t* call) const;
    // The mode word of the last "IWMDMStorageControl::Insert", "::Delete",
    // "::Rename", "::Read" or "IWMDMStorageControl3::Insert3"; 0xFFFFFFFF
    // before any.
    virtual UINT lastMode(const wchar_t* call) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace test
} // namespace kivo
