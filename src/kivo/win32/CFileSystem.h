// The Windows disk and shell-namespace file system: serves "file" and
// "shellid" URIs, and names disk volumes "osfs:". It decides which class
// serves a URI (disk items, listings and volumes, shell items and listings)
// and copies, deletes and creates on the disk through its own path converter.
// Its volume listeners hear of drives that come and go through a hidden
// window of its own, on the thread that added the first listener.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileSystem.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/P.h"
#include "kivo/TFrailArray.h"
#include "kivo/win32/CMessageWindow.h"
#include "kivo/win32/CVolumeManager.h"

#include <windows.h>

#include <cstdint>

namespace kivo {

class IPathes;

namespace win32 {

class CItemIDList;

class CFileSystem : public CObject, public virtual IFileSystem, public CMessageWindow::IMessageListener {
public:
    CFileSystem();
    // Stops every copy with progress that still runs and stops listening to
    // the message window.
    ~CFileSystem() override;
    static P<CFileSystem> create();

    // The "file" URI of a "file" or "shellid" URI; the shell root gives the
    // desktop folder. Other schemes raise CURITypeNotSupportedError, a shell
    // item without a path CError.
    static P<IURI> toFileURI(const IURI* uri);
    // The native path of list; a folder's ends with a separator. Raises
    // CError "The ITEMIDLIST does not refer to a path." for a virtual item.
    static String itemIDListToPath(CItemIDList* list, bool folder);
    static P<IURI> itemIDListToFileURI(CItemIDList* list, bool folder);
    // Null when the shell cannot locate the folder; never raises.
    static P<CItemIDList> getSpecialFolderIDList(int32_t csidl);
    // The folder's "shellid" URI; CSIDL_DESKTOP gives "shellid:/".
    static P<IURI> getSpecialFolderShellIdURI(int32_t csidl);
    // The item-id list the shell parses from a native path.
    static P<CItemIDList> itemIDListFromPath(const String& nativePath);
    // The shell's icon of a disk item (of its open state when open is set);
    // null when the shell has none. Never raises.
    static P<IURI> getShellIconURI(const IURI* uri, bool open);

    // "file" and "shellid" URIs.
    bool supportsURI(const IURI* uri) override;
    // Ids that start with "osfs:", case and all.
    bool isVolumeID(const String& id) override;
    P<IFileSystemVolume> getVolumeFromURI(const IURI* uri) override;
    // Any id but an "osfs:" one raises CInvalidVolumeIDError.
    P<IFileSystemVolume> getVolume(const String& id) override;
    // Every disk volume for the null string and "file" only; any other
    // scheme gets an empty enumeration.
    P<IConstEnum> getVolumeIDEnum(const String& scheme) override;
    // The first add makes the message window on the calling thread; it
    // stays until the file system goes. A window that cannot be made raises
    // its error, the entry stays and the next add tries again.
    void addVolumeListener(IFileSystemVolumeListener* listener) override;
    void addOwnedVolumeListener(IFileSystemVolumeListener* listener) override;
    void removeVolumeListener(IFileSystemVolumeListener* listener) override;
    uint64_t getAvailableSpaceInFolder(const IURI* folder) override;
    // The one root, the shell desktop "shellid:/".
    P<IConstEnum> createRootURIEnum() override;
    // "shellid:/", then one folder URI per item id down to the item: the
    // "file" URI where the prefix has a path, else its "shellid" URI.
    P<IConstEnum> createTraceFromRootEnum(const IURI* uri) override;
    P<IFileObjectCursor> createFolderContentsCursor(const IURI* folder, const String& pattern) override;
    P<IFileObjectCursor> createVirtualFolderContentsCursor(const IURI* folder) override;
    // Every URI whose scheme is not "file", one without a scheme too.
    bool isVirtualURI(const IURI* uri) override;
    // A disk object for a "file" URI; every other URI is read as "shellid".
    P<IFileObject> createFileObject(const IURI* uri) override;
    // A 16 x 16 icon carried in the URI.
    P<IURI> getIconURI() override;
    // Null: the stream manager's disk streams open "file" URIs.
    P<IStreamFactory> createStreamFactory(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    // Between two "file" URIs only; a copy the listener stops leaves no target.
    void copyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyFileProgressListener* listener) override;
    // "file" URIs and URIs without scheme; a read-only file is deleted too.
    bool deleteFile(const IURI* uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI* uri, bool toRecycleBin) override;
    // Links inside the tree are removed, never followed.
    bool deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) override;
    // False only for the root of a drive that does not exist.
    bool createFolder(const IURI* uri, bool failIfExists) override;

    // Volume arrivals and removals of WM_DEVICECHANGE and the shell's media
    // notifications, passed on to the volume listeners.
    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The message window's handle; null before the first volume listener.
    HWND getMessageWindowHandle() const;

private:
    void createMessageWindow();
    void registerMediaNotifications();
    // Tells every listener, the last added first, of the volume whose root
    // folder is at nativeRoot; false when the path gives no URI.
    bool notifyVolumeListeners(const String& nativeRoot, bool added);

    bool deleteFileAtPath(const String& path);
    bool deleteLinkAtPath(const String& path);
    bool removeFolderAtPath(const String& path);
    bool deleteFolderTreeAtPath(const String& path);
    bool shellDeleteUndoable(const IURI* uri);
    static DWORD CALLBACK copyProgressRoutine(LARGE_INTEGER totalSize, LARGE_INTEGER totalDone,
                                              LARGE_INTEGER streamSize, LARGE_INTEGER streamDone,
                                              DWORD streamNumber, DWORD reason, HANDLE source,
                                              HANDLE target, LPVOID context);

    CVolumeManager m_volumeManager;
    CMutexHolder m_mutex;
    TFrailArray<IFileSystemVolumeListener> m_volumeListeners;
    P<CMessageWindow> m_messageWindow;
    // The shell's id of the media-notification registration; 0 while none.
    ULONG m_mediaNotifications;
    P<IPathes> m_pathes;
    // The cancel flag of every copy with progress; set once, by the destructor.
    BOOL m_copyCancel;
};

} // namespace win32
} // namespace kivo
