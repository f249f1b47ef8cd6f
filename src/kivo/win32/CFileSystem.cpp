/*
 * Carries out file system work on Windows for "file" and "shellid" URIs: volumes, copying,
 * deleting, creating folders, and translation between URIs, native paths and shell ID lists.
 * Deletes turn the URI into a native path, then call Win32 directly or hand the path to the shell
 * for the recycle bin. Volume events need a hidden window, made when the first listener is added;
 * its messages reach onMessage, which tells a copy of the listener list. The mutex guards
 * listeners and window and is released before listeners are called. An item already gone makes a
 * delete return false, other failures raise.
 */
#include "kivo/win32/CFileSystem.h"

#include "kivo/Cast.h"
#include "kivo/CConstArray.h"
#include "kivo/CError.h"
#include "kivo/CFileError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidVolumeIDError.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CURI.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/IConstEnum.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IIconFactory.h"
#include "kivo/IPathes.h"
#include "kivo/IStreamFactory.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/ISystem.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/NextString.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CDesktopFileObject.h"
#include "kivo/win32/CFileInformation.h"
#include "kivo/win32/CFileSystemFileObject.h"
#include "kivo/win32/CFileSystemFolderCursor.h"
#include "kivo/win32/CFileSystemVolume.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/CopyFileExFunction.h"
#include "kivo/win32/CPathes.h"
#include "kivo/win32/CService.h"
#include "kivo/win32/CShellFileObject.h"
#include "kivo/win32/CShellFolder.h"
#include "kivo/win32/CShellFolderCursor.h"
#include "kivo/win32/FileSystemIconPixels.h"
#include "kivo/win32/FolderTreeFunctions.h"
#include "kivo/win32/IWin32FileSystemVolume.h"
#include "kivo/win32/OsUtilities.h"
#include "kivo/win32/ShellFileOperationFunction.h"
#include "kivo/win32/ShellIdURI.h"
#include "kivo/win32/ShellMediaNotifications.h"
#include "kivo/win32/Win32Error.h"

#include <dbt.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

// Silent, unasked, undoable and without error dialogs.
constexpr FILEOP_FLAGS kRecycleFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;

bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

const wchar_t kSeparators[] = L"/\\";

// The path without the separators that end it, except the one of a drive
// root: a folder path ending with one names what a link points to, and
// makes the shell report success without deleting anything.
std::wstring withoutFinalSeparators(std::wstring path) {
    // "C:\dir\\" becomes "C:\dir", while "C:\" stays because a colon stands before its separator.
    // A lone separator stays through the size test.
    while (path.size() > 1 && isSeparator(path.back()) && path[path.size() - 2] != L':')
        path.pop_back();
    return path;
}

// "file" URIs and URIs without scheme.
bool isDiskURI(const IURI* uri) {
    // A null, empty or "shellid" URI fails here, which makes the delete methods return false
    // instead of raising.
    return uri && !uri->isEmpty() && (!uri->hasScheme() || uri->hasScheme(String("file")));
}

bool isCopyableURI(const IURI* uri) {
    return uri && !uri->isEmpty() && !uri->isFolder();
}

// A folder reparse point: a junction or a link to a folder.
bool isFolderLink(DWORD attributes) {
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a path that does not
    // exist would pass as a folder link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Placeholders such as %FILE% are replaced after this lookup, so a translation may put them in any
// order.
String localized(const char* key, const char* defaultText) {
    return localize(String(key), String(defaultText));
}

// The error code is an argument, not read here: the lookup and string building could overwrite the
// thread's last error first.
[[noreturn]] void throwCopyError(const IURI* source, const IURI* target, DWORD code) {
    throw CFileError(localized("kivo.CFileSystem.CopyFileFailed", "Error copying file '%SRC%' to '%DEST%' (%MSG%).")
                         .replace(String("%SRC%"), source->toString())
                         .replace(String("%DEST%"), target->toString())
                         .replace(String("%MSG%"), getWin32ErrorText(code)),
                     nullptr);
}

[[noreturn]] void throwDeleteFileError(const String& path, DWORD code) {
    throw CError(localized("kivo.CFileSystem.DeleteFileFailed", "Error deleting the file '%FILE%' (%MSG%).")
                     .replace(String("%FILE%"), path)
                     .replace(String("%MSG%"), getWin32ErrorText(code)));
}

[[noreturn]] void throwDeleteFolderError(const String& path, DWORD code) {
    throw CError(localized("kivo.CFileSystem.DeleteFolderFailed", "Error deleting the folder '%FOLDER%' (%MSG%).")
                     .replace(String("%FOLDER%"), path)
                     .replace(String("%MSG%"), getWin32ErrorText(code)));
}

[[noreturn]] void throwFolderIsFileError(const String& uriText) {
    throw CError(localized("kivo.CFileSystem.CreateFolderFailed.FolderIsFile",
                           "Error creating the folder '%DIR%' - given uri is not a folder.")
                     .replace(String("%DIR%"), uriText));
}

// No system call has failed at this point; the code for an existing item is used only to get the
// system's wording.
[[noreturn]] void throwFolderExistsError(const String& uriText) {
    throw CError(localized("kivo.CFileSystem.CreateFolderFailed.FolderExists", "Error creating the folder '%DIR%' (%MSG%).")
                     .replace(String("%DIR%"), uriText)
                     .replace(String("%MSG%"), getWin32ErrorText(ERROR_ALREADY_EXISTS)));
}

[[noreturn]] void throwCreateFolderError(const String& uriText, DWORD code) {
    throw CError(localized("kivo.CFileSystem.CreateFolderFailed", "Error creating the folder '%DIR%' (%MSG%).")
                     .replace(String("%DIR%"), uriText)
                     .replace(String("%MSG%"), getWin32ErrorText(code)));
}

// What a copy with progress hands its progress routine.
struct CopyProgress {
    // A bare pointer: copyFile holds the reference that keeps the listener alive while the copy
    // runs.
    ICopyFileProgressListener* listener;
    // Raised by the listener; it must not unwind through the system's copy.
    std::exception_ptr failure;
};

// Closes a search handle of FindFirstFileW on every way out.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : m_handle(handle) {}
    ~FindHandle() {
        // A failed search gives INVALID_HANDLE_VALUE, not null, and there is nothing to close
        // then.
        if (m_handle != INVALID_HANDLE_VALUE)
            folderTreeFunctions().findClose(m_handle);
    }
    // A copy would close the same handle a second time.
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;

    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace

// A path converter of its own, so that file systems side by side share no state.
CFileSystem::CFileSystem() : m_mediaNotifications(0), m_pathes(make<CPathes>()), m_copyCancel(FALSE) {}

CFileSystem::~CFileSystem() {
    // The same flag is handed to each copy that has a listener, and the system reads it as a
    // request to cancel.
    m_copyCancel = TRUE;
    if (m_messageWindow) {
        deregisterShellMediaNotifications(m_mediaNotifications);
        // Done before the members go, so that the window cannot call onMessage on a destroyed
        // object.
        m_messageWindow->removeListener(this);
    }
}

P<CFileSystem> CFileSystem::create() {
    return make<CFileSystem>();
}

// Stricter than isDiskURI: a URI without scheme is not supported here, though the delete methods
// take it as a disk path.
bool CFileSystem::supportsURI(const IURI* uri) {
    return uri && (uri->hasScheme(String("file")) || uri->hasScheme(String("shellid")));
}

// Looks only at the prefix that getVolumeIDEnum puts before each name; whether such a volume
// exists is not checked.
bool CFileSystem::isVolumeID(const String& id) {
    return !id->isNull() && id->startsWith("osfs:");
}

// The volume manager is asked for the mount point first. Only when it has none is a root worked
// out from the text of the path, so a volume object can still be made for it.
P<IFileSystemVolume> CFileSystem::getVolumeFromURI(const IURI* uri) {
    std::wstring path = wideOf(toNativePath(toFileURI(uri), false));
    std::wstring mount = wideOf(m_volumeManager.getVolumePathName(stringOf(path)));
    if (mount.empty()) {
        if (path.compare(0, 2, L"\\\\") == 0) {
            // The server and share of a UNC path.
            size_t server = path.find(L'\\', 2);
            // In "\\server\share\dir" the separators after server and share stand at 8 and 14, so
            // the mount becomes "\\server\share". With no separator after the share the whole path
            // is taken.
            size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
            mount = share == std::wstring::npos ? path : path.substr(0, share);
        } else if (path.size() > 1 && path[1] == L':') {
            // "C:\dir\a.txt" gives "C:", and the separator added below makes it "C:\".
            mount = path.substr(0, 2);
        } else {
            // A relative path, or one without drive letter or server, names no volume.
            throw CURITypeNotSupportedError(nullptr);
        }
        // Both branches above leave at least two characters, so back() has something to read.
        if (!isSeparator(mount.back()))
            mount += L'\\';
    }
    return CFileSystemVolume::create(stringOf(mount));
}

P<IFileSystemVolume> CFileSystem::getVolume(const String& id) {
    if (!isVolumeID(id))
        throw CInvalidVolumeIDError(id);
    // The id goes on with its prefix, while getVolumeFromURI hands the same factory a bare mount
    // path.
    return CFileSystemVolume::create(id);
}

P<IConstEnum> CFileSystem::getVolumeIDEnum(const String& scheme) {
    P<IConstArray> ids = createConstArray();
    // A null scheme means no filter. A scheme other than "file" has no volumes here and gives an
    // empty list, not an error.
    if (!scheme->isNull() && !scheme->equals("file"))
        return enumerateArray(ids);
    P<IConstEnum> names = m_volumeManager.hasVolumeNames() ? m_volumeManager.enumerateVolumeNames()
                                                           : m_volumeManager.getLogicalDriveStrings();
    // No volume search at all lists no volume.
    while (names && names->hasMore())
        ids->add((String(L"osfs:") + String(nextString(names))).get());
    return enumerateArray(ids);
}

namespace {

// Off, and nothing turns it on: volume events come from WM_DEVICECHANGE
// alone. On, the shell's media insertions and removals would count too.
bool g_shellMediaNotificationsOn = false;

// Bits 0 to 25 of a volume broadcast's unit mask stand for the drives A to Z.
constexpr int kDriveLetters = 26;

} // namespace

void CFileSystem::addVolumeListener(IFileSystemVolumeListener* listener) {
    // Held over both steps, so that two threads adding the first listeners cannot each make a
    // window.
    CLock lock(m_mutex);
    m_volumeListeners.add(listener);
    createMessageWindow();
}

void CFileSystem::addOwnedVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.addOwned(listener);
    createMessageWindow();
}

// The window stays when the last listener goes; onMessage then finds a count of zero and stops. A
// listener removed while a notification is under way may still be told, since that works from a
// copy.
void CFileSystem::removeVolumeListener(IFileSystemVolumeListener* listener) {
    CLock lock(m_mutex);
    m_volumeListeners.remove(listener);
}

// Null until a listener has been added for the first time.
HWND CFileSystem::getMessageWindowHandle() const {
    CLock lock(m_mutex);
    return m_messageWindow ? m_messageWindow->getWindow() : nullptr;
}

// The caller holds the mutex. A hidden top-level window, not a message-only
// one: only those receive the volume broadcasts of WM_DEVICECHANGE.
void CFileSystem::createMessageWindow() {
    // One window serves all listeners for the life of the object, so later calls do nothing.
    if (m_messageWindow)
        return;
    m_messageWindow = CMessageWindow::create();
    m_messageWindow->addListener(this);
    registerMediaNotifications();
}

void CFileSystem::registerMediaNotifications() {
    // A media notification value other than 0 marks a registration already made, which keeps a
    // second one from replacing it and leaving the first without an owner.
    if (!g_shellMediaNotificationsOn || !m_messageWindow || m_mediaNotifications != 0)
        return;
    // Without the shell's hardware detection no media notification comes.
    if (make<CService>(String("ShellHWDetection"))->isRunning() != 1)
        return;
    m_mediaNotifications = registerShellMediaNotifications(m_messageWindow->getWindow());
}

// Turns two kinds of message into volume notifications: device broadcasts, which can name several
// drives at once, and the shell's media message, which names one path. Other messages are ignored.
void CFileSystem::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE) {
        if (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE)
            return;
        const DEV_BROADCAST_HDR* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        // The type must be known before the cast below, because broadcasts for other device types
        // have another layout behind the same header.
        if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
            return;
        {
            // The inner block ends the lock before the drives are told: notifyVolumeListeners
            // takes the mutex itself and calls the listeners without it.
            CLock lock(m_mutex);
            if (m_volumeListeners.getCount() == 0)
                return;
        }
        // A medium put into a drive that was there, and a network drive,
        // count like a new drive: the volume flags are not looked at.
        DWORD units = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header)->dbcv_unitmask;
        // A mask of 0x0C has bits 2 and 3 set, so "C:\" and "D:\" are told one after the other.
        for (int drive = 0; drive < kDriveLetters; ++drive) {
            if (units & (DWORD(1) << drive)) {
                const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', L'\0'};
                notifyVolumeListeners(String::fromWChar(root), wParam == DBT_DEVICEARRIVAL);
            }
        }
    } else if (message == kShellMediaNotificationMessage && wParam) {
        // For this message wParam points to an array of ID lists, and the first one names the
        // drive concerned.
        const LPCITEMIDLIST* lists = reinterpret_cast<const LPCITEMIDLIST*>(wParam);
        wchar_t path[MAX_PATH] = {};
        // The result is not needed: for a list without a path the zeroed buffer stays empty and
        // nobody is told.
        SHGetPathFromIDListW(lists[0], path);
        // An event other than the insertion counts as a removal.
        if (path[0])
            notifyVolumeListeners(String::fromWChar(path), lParam == SHCNE_MEDIAINSERTED);
    }
}

// The result says whether the root could be turned into a URI, not whether anyone listened: with
// no listeners it is still true.
bool CFileSystem::notifyVolumeListeners(const String& nativeRoot, bool added) {
    if (nativeRoot->isNull() || nativeRoot->isEmpty())
        return false;
    P<IURI> root = nativePathToUri(nativeRoot);
    if (!root)
        return false;
    // Called outside the lock, from a copy: a listener may add or remove
    // listeners, and another thread may, while the others are told.
    std::vector<P<IFileSystemVolumeListener>> listeners;
    {
        CLock lock(m_mutex);
        // The references in the copy keep each listener alive until it has been told, even if it
        // is removed meanwhile.
        listeners = m_volumeListeners.snapshotFromLast();
    }
    for (const P<IFileSystemVolumeListener>& listener : listeners) {
        if (added)
            listener->onVolumeAdded(this, root);
        else
            listener->onVolumeRemoved(this, root);
    }
    return true;
}

uint64_t CFileSystem::getAvailableSpaceInFolder(const IURI* folder) {
    // A folder that cannot be placed on a volume raises here rather than giving a space of 0.
    P<IFileSystemVolume> volume = getVolumeFromURI(folder);
    return checkedCast<IWin32FileSystemVolume>(volume.get())->getFreeSpaceAvailableToCaller();
}

P<IConstEnum> CFileSystem::createRootURIEnum() {
    P<IConstArray> roots = createConstArray();
    // The shell root is the only root given; drives are not listed as roots of their own.
    roots->add(P<IURI>(CURI::create(String("shellid:/"))).get());
    return enumerateArray(roots);
}

// Lists the way from the desktop down to the item. The ID list is walked one item at a time, and
// the prefix grown so far becomes one step, as a "file" URI where it has a path and as a "shellid"
// URI where it has none.
P<IConstEnum> CFileSystem::createTraceFromRootEnum(const IURI* uri) {
    P<CItemIDList> list;
    if (uri && uri->hasScheme(String("file")))
        list = itemIDListFromPath(toNativePath(uri, false));
    else if (uri && uri->hasScheme(String("shellid")))
        list = parseShellIdURI(uri);
    else
        throw CURITypeNotSupportedError(nullptr);

    P<IConstArray> trace = createConstArray();
    // The desktop is the empty ID list, so the loop below has no item for it and it is added by
    // hand.
    trace->add(getSpecialFolderShellIdURI(CSIDL_DESKTOP).get());
    CItemIDList prefix;
    for (const SHITEMID* item = list->getFirstItemID(); item; item = CItemIDList::getNextItemID(item)) {
        // For "C:\Windows" the prefixes name the computer folder, the drive and the folder, which
        // with the desktop makes four steps.
        prefix.append(item);
        P<IURI> shellId = createShellIdURI(&prefix, true);
        P<IURI> step;
        try {
            step = toFileURI(shellId);
        } catch (...) {
            // A virtual folder, such as the computer folder, has no path.
            step = shellId;
        }
        trace->add(step.get());
    }
    return enumerateArray(trace);
}

P<IFileObjectCursor> CFileSystem::createFolderContentsCursor(const IURI* folder, const String& pattern) {
    // A "shellid" folder works here too as long as it has a disk path; otherwise toFileURI raises.
    return CFileSystemFolderCursor::create(toFileURI(folder), pattern);
}

P<IFileObjectCursor> CFileSystem::createVirtualFolderContentsCursor(const IURI* folder) {
    // The URI goes on unconverted, so folders that have no disk path can be listed this way.
    return CShellFolderCursor::create(folder);
}

bool CFileSystem::isVirtualURI(const IURI* uri) {
    // Null and URIs without scheme count as virtual; only an explicit "file" scheme does not.
    return !uri || !uri->hasScheme(String("file"));
}

P<IFileObject> CFileSystem::createFileObject(const IURI* uri) {
    if (uri && uri->hasScheme(String("file")))
        return CFileSystemFileObject::create(uri);
    P<CItemIDList> parent;
    P<CItemIDList> last;
    // Cuts the ID list into the parent folder's list and the item's own, the two parts a shell
    // file object is made from.
    parseShellIdURI(uri)->split(parent, last);
    // No last item means that the URI names the shell root, which has no parent to look it up in.
    if (last->isNull() || last->isEmpty())
        return CDesktopFileObject::create();
    return CShellFileObject::create(CShellFolder::create(*parent).get(), last.get());
}

P<IURI> CFileSystem::getIconURI() {
    // The factory takes blue, green, red, alpha.
    std::vector<uint8_t> pixels(kFileSystemIconPixels, kFileSystemIconPixels + sizeof(kFileSystemIconPixels));
    // Exchanges the first and third byte of each pixel and leaves green and alpha in place. The
    // table must hold whole pixels of four bytes, or the last exchange could reach past its end.
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]);
    return getGlobalInstance<IIconFactory>()->createEmbeddedIconURI(pixels.data(), 64, 16);
}

P<IStreamFactory> CFileSystem::createStreamFactory(const IURI*) {
    // No URI gets a factory here, so callers must be ready for null.
    return nullptr;
}

P<IFileInformation> CFileSystem::getFileInformation(const IURI* uri) {
    return CFileInformation::create(uri);
}

// Copies one file, through CopyFileW without a listener and through the extended copy with one. A
// listener that cancels makes the method return normally, so the return alone does not prove that
// the target was written.
void CFileSystem::copyFile(const IURI* source, const IURI* target, bool overwrite,
                           ICopyFileProgressListener* listener) {
    if (!isCopyableURI(source) || !isCopyableURI(target))
        throw CInvalidArgError(String(), String());
    // A URI without scheme passes the test above but stops here: both ends must say "file"
    // explicitly.
    if (!source->hasScheme(String("file")) || !target->hasScheme(String("file")))
        throw CMethodNotImplementedError(String("CFileSystem::copyFile"), this);
    // Holds a reference for the whole copy, since the progress record carries only the bare
    // pointer.
    P<ICopyFileProgressListener> heldListener(listener);
    String from = String::toWChar(m_pathes->uriToNativePath(source, false));
    String to = String::toWChar(m_pathes->uriToNativePath(target, false));
    if (from->isNull() || to->isNull())
        throw CInvalidArgError(String(), String());
    // These pointers lead into the data of from and to, which must therefore outlive the copy.
    const wchar_t* fromPath = static_cast<const wchar_t*>(from->getData());
    const wchar_t* toPath = static_cast<const wchar_t*>(to->getData());

    BOOL copied;
    CopyProgress progress{listener, nullptr};
    if (!listener) {
        // The last argument means "fail if the target exists", hence the negation.
        copied = CopyFileW(fromPath, toPath, !overwrite);
    } else {
        // The first flag lets an encrypted source be copied to a place that cannot keep it
        // encrypted; without it such a copy fails.
        DWORD flags = COPY_FILE_ALLOW_DECRYPTED_DESTINATION | (overwrite ? 0 : COPY_FILE_FAIL_IF_EXISTS);
        copied = copyFileExFunction()(fromPath, toPath, &copyProgressRoutine, &progress, &m_copyCancel, flags);
    }
    // Read straight after the copy, before another call can change the last error.
    DWORD code = copied ? ERROR_SUCCESS : GetLastError();
    // Must come before the test for an aborted copy: a listener's exception reaches the system as
    // a cancel, so the next test would take it for a normal stop and lose it.
    if (progress.failure)
        std::rethrow_exception(progress.failure);
    // The system reports a cancelled copy as ERROR_REQUEST_ABORTED. With a listener that is a
    // requested end; without one it is an error like others.
    if (copied || (listener && code == ERROR_REQUEST_ABORTED))
        return;
    throwCopyError(source, target, code);
}

// Called by the system while copyFile waits in the copy. The context is the record on copyFile's
// stack, so it must not be kept beyond the call.
DWORD CALLBACK CFileSystem::copyProgressRoutine(LARGE_INTEGER totalSize, LARGE_INTEGER totalDone, LARGE_INTEGER,
                                                LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE, LPVOID context) {
    CopyProgress* progress = static_cast<CopyProgress*>(context);
    if (!progress || !progress->listener)
        return PROGRESS_CONTINUE;
    try {
        P<ICopyFileProgressListener> listener(progress->listener);
        // The listener gets the bytes done first and the total second, the reverse of this
        // routine's own parameters.
        bool goOn = listener->onProgress(totalDone.QuadPart, totalSize.QuadPart);
        return goOn ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
    } catch (...) {
        // Cancelling makes the system remove the partial target; copyFile
        // raises the failure once the copy has returned.
        progress->failure = std::current_exception();
        return PROGRESS_CANCEL;
    }
}

// False means that nothing was deleted because the URI is no disk URI, has no path or names a file
// that is not there. A file that exists but cannot be deleted raises.
bool CFileSystem::deleteFile(const IURI* uri, bool toRecycleBin) {
    if (!isDiskURI(uri))
        return false;
    if (toRecycleBin)
        return shellDeleteUndoable(uri);
    String path = m_pathes->uriToNativePath(uri, false);
    return !path->isEmpty() && deleteFileAtPath(path);
}

// Without the recycle bin only an empty folder can go, and one with contents raises. Through the
// recycle bin the shell takes the folder together with what is in it.
bool CFileSystem::deleteFolder(const IURI* uri, bool toRecycleBin) {
    if (!isDiskURI(uri))
        return false;
    if (toRecycleBin)
        return shellDeleteUndoable(uri);
    String path = m_pathes->uriToNativePath(uri, false);
    return !path->isEmpty() && removeFolderAtPath(path);
}

// Deletes the folder with its contents. Without the recycle bin this goes item by item, so an
// error halfway leaves the items before it deleted.
bool CFileSystem::deleteNonEmptyFolder(const IURI* uri, bool toRecycleBin) {
    if (!isDiskURI(uri))
        return false;
    if (toRecycleBin)
        return shellDeleteUndoable(uri);
    // "file:" and "file:///" have no path at all; as a folder path it would
    // name the root of the current drive.
    String path = m_pathes->uriToNativePath(uri, false);
    if (path->isEmpty())
        return false;
    std::wstring bare = withoutFinalSeparators(wideOf(path));
    // The folder named is itself a link: only the link goes.
    if (isFolderLink(folderTreeFunctions().getFileAttributes(bare.c_str())))
        return removeFolderAtPath(stringOf(bare));
    return deleteFolderTreeAtPath(path);
}

bool CFileSystem::deleteFileAtPath(const String& path) {
    const FolderTreeFunctions& system = folderTreeFunctions();
    std::wstring native = wideOf(path);
    DWORD attributes = system.getFileAttributes(native.c_str());
    // DeleteFileW refuses a read-only file, so the attribute has to be cleared first.
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) {
        // Attributes 0x21, read-only and archive, become 0x20. Read-only alone, 0x01, would leave
        // 0, and FILE_ATTRIBUTE_NORMAL is set in its place.
        DWORD writable = attributes & ~FILE_ATTRIBUTE_READONLY;
        system.setFileAttributes(native.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    if (system.deleteFile(native.c_str()))
        return true;
    // Saved before the attributes are put back, as that call may change the last error.
    DWORD code = GetLastError();
    // The file stays, so it gets its read-only attribute back.
    if (readOnly)
        system.setFileAttributes(native.c_str(), attributes);
    // A file that is gone is no error, so a tree delete goes on when someone else removes an entry
    // between the search and this call.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return false;
    throwDeleteFileError(path, code);
}

// For links to files only. DeleteFileW refuses a link to a folder, which goes through
// removeFolderAtPath.
bool CFileSystem::deleteLinkAtPath(const String& path) {
    // The link's own entry goes; its target keeps its attributes.
    if (folderTreeFunctions().deleteFile(wideOf(path).c_str()))
        return true;
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return false;
    throwDeleteFileError(path, code);
}

// Serves empty folders, trees already emptied and links to folders. On a link RemoveDirectoryW
// takes away the link itself and leaves the target's contents alone.
bool CFileSystem::removeFolderAtPath(const String& path) {
    if (folderTreeFunctions().removeDirectory(wideOf(path).c_str()))
        return true;
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return false;
    throwDeleteFolderError(path, code);
}

// Works depth first, because RemoveDirectoryW takes only an empty folder. The result speaks for
// the folder itself: false results for entries inside are dropped, while their errors pass through
// and end the whole delete.
bool CFileSystem::deleteFolderTreeAtPath(const String& path) {
    const FolderTreeFunctions& system = folderTreeFunctions();
    std::wstring folder = wideOf(path);
    if (folder.empty() || !isSeparator(folder.back()))
        folder += L'\\';
    WIN32_FIND_DATAW entry;
    FindHandle search(system.findFirstFile((folder + L"*").c_str(), &entry));
    // When the folder is missing or cannot be listed, the loop is skipped and removeFolderAtPath
    // settles the outcome, returning false or raising with the system's code.
    if (search.get() != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            // Following these two would lead back into this folder or up into its parent. In a do
            // loop, continue still runs the condition, so the search moves on.
            if (name == L"." || name == L"..")
                continue;
            // Back through the converter, so that a path growing past
            // MAX_PATH deep in the tree takes the long-path form.
            P<IURI> item = m_pathes->nativePathToUri(stringOf(folder + name));
            // Tested before the directory bit because a junction carries both: in the other order
            // its target would be entered and emptied.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A junction or link is removed, never entered: the tree
                // ends at it.
                String linkPath = m_pathes->uriToNativePath(item, false);
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeFolderAtPath(linkPath);
                else
                    deleteLinkAtPath(linkPath);
            } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                P<IURI> subFolder = m_pathes->nativePathToUri(stringOf(folder + name + L"\\"));
                deleteFolderTreeAtPath(m_pathes->uriToNativePath(subFolder, false));
            } else {
                // Goes through the public method, so read-only files inside the tree are deleted
                // too.
                deleteFile(item, false);
            }
        } while (system.findNextFile(search.get(), &entry));
    }
    // Anything the loop left behind makes this call fail and raise, so an incomplete delete is not
    // reported as success.
    return removeFolderAtPath(path);
}

// Shared by the three delete methods, so with the recycle bin it makes no difference which of them
// was called: the shell takes a file, an empty folder or a full one alike.
bool CFileSystem::shellDeleteUndoable(const IURI* uri) {
    String path = m_pathes->uriToNativePath(uri, false);
    // Nothing to hand the shell: an empty list would pass as success.
    if (path->isEmpty())
        return false;
    std::wstring bare = withoutFinalSeparators(wideOf(path));
    int result;
    if (isWindowsNT()) {
        // The shell expects a list of null-ended names closed by one more null. The null added
        // here and the one c_str() supplies make up that ending; without the first the shell would
        // read on past the path.
        std::wstring from = bare + L'\0';
        SHFILEOPSTRUCTW operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = kRecycleFlags;
        result = shellFileOperationFunction()(&operation);
    } else {
        // The ANSI call needs the path as code page bytes; the list gets the same double null
        // ending as above.
        String bytes = String::toCodePage(stringOf(bare));
        std::string from(static_cast<const char*>(bytes->getData()), static_cast<size_t>(bytes->getByteLength()));
        from += '\0';
        SHFILEOPSTRUCTA operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = kRecycleFlags;
        result = SHFileOperationA(&operation);
    }
    if (result == 0)
        return true;
    // Whether the item is still there: the attributes answer for a disk path.
    if (GetFileAttributesW(bare.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    // The shell's result need not be a Win32 error code, so it is shown as a bare number instead
    // of being looked up with getWin32ErrorText.
    throw CError(localized("kivo.CFileSystem.shellDeleteUndoable", "Error deleting the file '%FILE%' (%MSG%).")
                     .replace(String("%FILE%"), m_pathes->uriToNativePath(uri, true))
                     .replace(String("%MSG%"), String("shell error ") +
                                                   String::fromLatin1(std::to_string(static_cast<int64_t>(result)).c_str())));
}

// Creates the folder and its missing parents. A folder that is already there gives true, or an
// error with failIfExists. False is returned only for a root that does not exist, since a root
// cannot be created.
bool CFileSystem::createFolder(const IURI* uri, bool failIfExists) {
    if (!uri)
        throw CInvalidArgError(String(), String());
    String uriText = uri->toString();
    P<ISystem> system = getGlobalInstance<ISystem>();
    if (system->FileExists(uri))
        throwFolderIsFileError(uriText);
    if (system->FolderExists(uri)) {
        if (failIfExists)
            throwFolderExistsError(uriText);
        return true;
    }

    String folderText = uriText;
    // The closing separator gives the URI folder form, and the test for a root below counts on it.
    if (!folderText->endsWith("/") && !folderText->endsWith("\\"))
        folderText = folderText + "/";
    P<CURI> folder = CURI::create(folderText);
    std::wstring path = wideOf(m_pathes->uriToNativePath(folder, false));
    size_t first = path.find_first_of(kSeparators);
    if (first == std::wstring::npos)
        throwCreateFolderError(folderText, ERROR_INVALID_NAME);
    // "C:\" has its only separator at 2 and is a root, while "C:\a\" has another at 4 and goes on
    // to be created.
    if (path.find_first_of(kSeparators, first + 1) == std::wstring::npos) {
        // A root such as a drive: there is nothing to create.
        if (!system->FolderExists(folder))
            return false;
        if (failIfExists)
            throwCreateFolderError(folderText, ERROR_ALREADY_EXISTS);
        return true;
    }

    // "C:\a\b\" is cut to "C:\a\b". The loop then tries "C:" and "C:\a", and the call after it
    // "C:\a\b", so that only the last result speaks for the folder itself.
    while (!path.empty() && isSeparator(path.back()))
        path.pop_back();
    // Existing parents and the drive prefix fail harmlessly.
    for (size_t at = path.find_first_of(kSeparators); at != std::wstring::npos;
         at = path.find_first_of(kSeparators, at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    DWORD code = GetLastError();
    // Another process may have made the folder since the test above; without failIfExists that is
    // as good as having created it.
    if (code == ERROR_ALREADY_EXISTS) {
        // A file of that name, given in folder form, passes both tests above.
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            throwFolderIsFileError(uriText);
        if (!failIfExists)
            return true;
    }
    throwCreateFolderError(folderText, code);
}

P<IURI> CFileSystem::toFileURI(const IURI* uri) {
    if (uri && uri->hasScheme(String("shellid"))) {
        P<CItemIDList> list = parseShellIdURI(uri);
        // An empty list is the shell root. The desktop folder takes its place, always in folder
        // form, whatever form the URI had.
        if (list->isNull() || list->isEmpty())
            return itemIDListToFileURI(getSpecialFolderIDList(CSIDL_DESKTOP).get(), true);
        return itemIDListToFileURI(list.get(), uri->isFolder());
    }
    // The caller's own object is returned, not a copy; the const is cast away only because P<IURI>
    // holds a non-const pointer.
    if (uri && uri->hasScheme(String("file")))
        return P<IURI>(const_cast<IURI*>(uri));
    // Null and URIs without scheme end here too.
    throw CURITypeNotSupportedError(nullptr);
}

String CFileSystem::itemIDListToPath(CItemIDList* list, bool folder) {
    // The null state names the shell root as the empty list does.
    static const USHORT emptyList = 0;
    // An ID list is closed by a 16-bit size of zero, so a single zero USHORT is a complete, empty
    // list.
    LPCITEMIDLIST items = list && !list->isNull() ? list->getIDList() : reinterpret_cast<LPCITEMIDLIST>(&emptyList);
    // Twice MAX_PATH, the length the shell call may fill.
    wchar_t buffer[520] = {};
    if (!SHGetPathFromIDListW(items, buffer))
        throw CError(String("The ITEMIDLIST does not refer to a path."));
    std::wstring path(buffer);
    // An empty path has no last character to look at, so a null character stands in and the path
    // becomes a lone separator.
    if (folder && !isSeparator(path.empty() ? L'\0' : path.back()))
        path += L'\\';
    return stringOf(path);
}

P<IURI> CFileSystem::itemIDListToFileURI(CItemIDList* list, bool folder) {
    return getGlobalInstance<ISystem>()->nativePathToUri(itemIDListToPath(list, folder));
}

// Null when the shell cannot locate the folder. Callers that pass the result on must mind that
// itemIDListToPath takes null for the shell root.
P<CItemIDList> CFileSystem::getSpecialFolderIDList(int32_t csidl) {
    LPITEMIDLIST location = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &location)) || !location)
        return nullptr;
    return CItemIDList::create(location, false);
}

P<IURI> CFileSystem::getSpecialFolderShellIdURI(int32_t csidl) {
    // A folder the shell cannot locate is no URI at all, not the shell root.
    P<CItemIDList> list = getSpecialFolderIDList(csidl);
    return list ? createShellIdURI(list.get(), true) : nullptr;
}

P<CItemIDList> CFileSystem::itemIDListFromPath(const String& nativePath) {
    // The empty list opens the desktop folder, whose parser takes full native paths, so the list
    // returned starts at the shell root.
    return CShellFolder::create(CItemIDList())->parseDisplayName(nullptr, nativePath);
}

// Finds the parent folder through the item's full ID list, then asks that parent for the icon.
// Exceptions on the way, such as for a path that does not exist, become null.
P<IURI> CFileSystem::getShellIconURI(const IURI* uri, bool open) {
    if (!uri)
        return nullptr;
    try {
        P<CItemIDList> list = itemIDListFromPath(toNativePath(uri, false));
        // Nothing to remove means the item is the desktop, which has no parent to ask. Otherwise
        // the list names the parent from here on.
        if (!list->removeLastItemID())
            return CDesktopFileObject::create()->getIconURI(open);
        P<CShellFolder> parent = CShellFolder::create(*list);
        std::wstring name = wideOf(uri->getItemname());
        // A drive parses as "X:\" in the computer folder.
        if (name.size() == 2 && name.find(L':') != std::wstring::npos)
            name += L'\\';
        // The item was cut from the list above, so it is parsed again by name to get an ID list
        // relative to the parent.
        P<CItemIDList> child = parent->parseDisplayName(nullptr, stringOf(name));
        return parent->getIconURI(*child, open);
    } catch (...) {
        return nullptr;
    }
}

} // namespace win32
} // namespace kivo
