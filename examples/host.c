/*
 * A host program as an application would write one: it loads kivo.dll
 * through its import library and talks to it only through the public header.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <shlobj.h>

#include "kivo/kivo.h"

/* Prints and frees the calling thread's last failure, if it has one. */
static void printLastError(const char* what) {
    wchar_t* message = KIVO_GetLastErrorMessage();
    wchar_t* type = KIVO_GetLastErrorType();
    if (message)
        printf("%s failed: [%ls] %ls\n", what, type ? type : L"?", message);
    else
        printf("%s: no error\n", what);
    KIVO_freeWideString(message);
    KIVO_freeWideString(type);
}

/* Prints the text of a string handle, then releases the handle. */
static void printText(const char* name, KIVO_HANDLE text) {
    const wchar_t* value = KIVO_getString(text);
    printf("  %-10s %ls\n", name, value ? value : L"(none)");
    KIVO_IBase_Release(text);
}

/* Copy progress; nonzero goes on. */
static unsigned char KIVO_CALL printProgress(KIVO_UINT64 done, KIVO_UINT64 total) {
    printf("  copied %llu of %llu bytes\n", (unsigned long long)done, (unsigned long long)total);
    return 1;
}

/* File-watcher callbacks, on the watcher's own thread. */
static volatile LONG fileEventsHeard = 0;
static void KIVO_CALL printFileEvent(const wchar_t* itemUri, int kind) {
    printf("watcher heard kind %d: %ls\n", kind, itemUri);
    InterlockedIncrement(&fileEventsHeard);
}
static void KIVO_CALL printFileRenamed(const wchar_t* oldUri, const wchar_t* newUri) {
    printf("watcher heard a rename: %ls to %ls\n", oldUri, newUri);
}

static const char* order(int comparison) {
    return comparison < 0 ? "before" : comparison > 0 ? "after" : "the same as";
}

int main(void) {
    printf("kivo example host\n");

    /* Objects: a memory block holding a copy of the host's bytes. */
    const char text[] = "hello from the host";
    KIVO_HANDLE block = KIVO_MemoryBlock_create1(text, (int)sizeof text);
    printf("memory block valid: %d, size: %d\n", KIVO_ImageObject_IsValid(block),
           KIVO_MemoryBlock_getSize(block));

    char copy[sizeof text];
    memset(copy, 0, sizeof copy);
    if (KIVO_MemoryBlock_getData(block, copy))
        printf("copied back: \"%s\"\n", copy);

    /* URIs: parse a text and read its parts, each as a string handle. */
    KIVO_HANDLE uri = KIVO_IURI_CreateUri2(L"file:///C:/Photos/beach%20day.jpg#preview");
    printf("parts of file:///C:/Photos/beach%%20day.jpg#preview:\n");
    printText("scheme", KIVO_IURI_getScheme(uri));
    printText("path", KIVO_IURI_getPath(uri));
    printText("file name", KIVO_IURI_getFilename(uri));
    printText("extension", KIVO_IURI_getFileExtension(uri));
    printText("fragment", KIVO_IURI_getFragment(uri));

    /* A relative reference resolved against a base into a new URI. */
    KIVO_HANDLE base = KIVO_IURI_CreateUri2(L"http://example.com/docs/guide/index.html");
    KIVO_HANDLE reference = KIVO_IURI_CreateUri2(L"../images/logo.png");
    KIVO_HANDLE resolved = KIVO_IURI_CreateUri3(base, reference);
    printf("../images/logo.png against http://example.com/docs/guide/index.html:\n");
    printText("resolved", KIVO_IURI_toString(resolved));

    /* Native paths and "file" URIs; these results are returned texts. */
    wchar_t* fileUri = KIVO_NativePathToUri(L"C:\\Users\\Public\\My Music\\song.mp3");
    wchar_t* path = KIVO_UriToNativePath(fileUri);
    printf("native path to URI: %ls\n", fileUri);
    printf("and back:           %ls\n", path);
    KIVO_freeWideString(fileUri);
    KIVO_freeWideString(path);

    /* Plain and natural order (kinds 0 and 2). */
    KIVO_HANDLE plain = KIVO_StringComparer_CreateComparer(0);
    KIVO_HANDLE natural = KIVO_StringComparer_CreateComparer(2);
    printf("\"file9\" sorts %s \"file10\" in plain order, %s it in natural order\n",
           order(KIVO_StringComparer_Compare(plain, L"file9", L"file10")),
           order(KIVO_StringComparer_Compare(natural, L"file9", L"file10")));

    /* Failures: each call leaves the thread's last error, never an exception. */
    KIVO_MemoryBlock_getData(block, NULL);
    printLastError("copying into a NULL buffer");
    KIVO_HANDLE badPort = KIVO_IURI_CreateUri2(L"http://example.com:80x/");
    printLastError("parsing a port that is no number");
    KIVO_IBase_Release(badPort); /* NULL here, which Release ignores */
    KIVO_MemoryBlock_getSize(NULL);
    printLastError("size of a NULL handle");

    /* Logging: a text-file log in the temp folder gets the lines of all components,
       written through the global log manager's handle. */
    wchar_t logPath[MAX_PATH + 16];
    GetTempPathW(MAX_PATH, logPath);
    wcscat(logPath, L"kivo-example.log");
    wchar_t* logUri = KIVO_NativePathToUri(logPath);
    KIVO_HANDLE log = KIVO_createTextFileLog(logUri, NULL, L".", 2, 1);
    KIVO_HANDLE logManager = KIVO_ILOGMANAGER_getInstance();
    KIVO_ILOGMANAGER_addLog(L"", log);
    KIVO_ILOG_logWarning(logManager, L"host", L"disk almost full");
    FILE* logFile = _wfopen(logPath, L"rb");
    char line[200] = "";
    if (logFile) {
        fgets(line, sizeof line, logFile);
        fclose(logFile);
    }
    printf("first line of the log file: %s", line);
    /* The system block follows in the same log: the operating system and the memory. */
    KIVO_ILOGMANAGER_addSystemInfo(L"host");
    logFile = _wfopen(logPath, L"rb");
    if (logFile) {
        fgets(line, sizeof line, logFile);
        while (fgets(line, sizeof line, logFile))
            printf("  %s", line);
        fclose(logFile);
    }
    KIVO_ILOGMANAGER_removeLog(L"", log);
    KIVO_IBase_Release(logManager);
    KIVO_IBase_Release(log);

    /* The machine and the user's folders, as URI texts. */
    wchar_t* os = KIVO_ISYSTEM_GetOSDescription();
    printf("operating system: %ls, %d processors\n", os ? os : L"(unknown)", KIVO_ISYSTEM_GetProcessorCount());
    KIVO_freeWideString(os);
    static const char* const folderNames[] = {"documents", "music", "videos", "pictures"};
    for (int kind = 0; kind < 4; ++kind) {
        wchar_t* folder = KIVO_ISYSTEM_getUserFilesFolder(kind);
        printf("  %-10s %ls\n", folderNames[kind], folder ? folder : L"(none)");
        KIVO_freeWideString(folder);
    }
    wchar_t* windowsFolder = KIVO_ISYSTEM_getOSFolder();
    printf("  %-10s %ls\n", "windows", windowsFolder);
    KIVO_freeWideString(windowsFolder);

    /* Files by URI: a temporary file, copied with progress, then removed. */
    wchar_t* tempFile = KIVO_ISYSTEM_CreateTempFile(L"kivo-", L".txt");
    wchar_t* copyUri = KIVO_ISYSTEM_CreateTempFile(L"kivo-copy-", L".txt");
    KIVO_ISYSTEM_CopyFile(logUri, tempFile, 1, NULL);
    KIVO_ISYSTEM_CopyFile(tempFile, copyUri, 1, printProgress);
    printf("copied the log: %llu bytes\n", (unsigned long long)KIVO_ISYSTEM_getFileSize(copyUri));
    KIVO_ISYSTEM_DeleteAllCreatedTempFiles();
    printf("temporary copy still there: %d\n", KIVO_ISYSTEM_FileExists(copyUri));
    KIVO_freeWideString(copyUri);
    KIVO_freeWideString(tempFile);

    /* Help: a help object for a compiled help file beside the program; only ".chm" files have one. */
    wchar_t helpPath[MAX_PATH + 16];
    GetModuleFileNameW(NULL, helpPath, MAX_PATH);
    wcscpy(wcsrchr(helpPath, L'\\') + 1, L"manual.chm");
    wchar_t* helpUri = KIVO_NativePathToUri(helpPath);
    KIVO_HANDLE help = KIVO_IHELPMANAGER_CreateHelp(helpUri);
    KIVO_HANDLE oldHelp = KIVO_IHELPMANAGER_CreateHelp(L"file:///C:/Program%20Files/App/manual.hlp");
    printf("help for manual.chm: %s, for manual.hlp: %s\n", help ? "yes" : "no", oldHelp ? "yes" : "no");
    KIVO_IBase_Release(help);
    KIVO_freeWideString(helpUri);

    /* File types: the shell's name for the type of an extension. */
    KIVO_HANDLE textType = KIVO_FileTypeGetFileTypeFromExtension(L".txt");
    wchar_t* textTypeName = KIVO_FileTypeGetDisplayName(textType);
    printf("type of .txt files: %ls\n", textTypeName ? textTypeName : L"(unknown)");
    KIVO_freeWideString(textTypeName);
    KIVO_IBase_Release(textType);

    /* File systems: the manager's roots and the disk volumes, each enumeration stepped by URI text. */
    KIVO_HANDLE roots = KIVO_FileSystemManagerGetRootURIEnum();
    while (KIVO_EnumHasMore(roots)) {
        wchar_t* root = KIVO_FileSystemGetNextRootUri(roots);
        printf("file-system root: %ls\n", root);
        KIVO_freeWideString(root);
    }
    KIVO_IBase_Release(roots);
    KIVO_HANDLE volumes = KIVO_FileSystemManagerGetVolumeIDEnum(L"file");
    while (KIVO_EnumHasMore(volumes)) {
        wchar_t* volume = KIVO_FileSystemGetNextVolumeID(volumes);
        printf("disk volume: %ls\n", volume);
        KIVO_freeWideString(volume);
    }
    KIVO_IBase_Release(volumes);
    /* A folder listed by its URI: the program's own, through a folder cursor. */
    wcscpy(wcsrchr(helpPath, L'\\') + 1, L"");
    wchar_t* programFolder = KIVO_NativePathToUri(helpPath);
    KIVO_HANDLE entries = KIVO_FileSystemManagerCreateFolderContentsCursor(programFolder, L"*.dll");
    while (KIVO_FileObjectCursorNext(entries)) {
        wchar_t* name = KIVO_FileObjectGetName(entries);
        printf("in the program's folder: %ls\n", name);
        KIVO_freeWideString(name);
    }
    KIVO_IBase_Release(entries);
    KIVO_freeWideString(programFolder);

    /* A file watcher on a scratch folder. Its hidden window belongs to this thread, which
       pumps messages while it waits; Windows raises the shell notification of a new file
       itself, Wine does not, so the host raises one as well. */
    wchar_t watchedPath[MAX_PATH + 48];
    GetTempPathW(MAX_PATH, watchedPath);
    wcscat(watchedPath, L"kivo-example-watched\\");
    CreateDirectoryW(watchedPath, NULL);
    wchar_t* watchedUri = KIVO_NativePathToUri(watchedPath);
    KIVO_HANDLE watcher = KIVO_FileWatcherCreateWithUriWin32(watchedUri, 1);
    KIVO_HANDLE watcherListener = KIVO_FileWatcherAddListener(watcher, printFileEvent, printFileRenamed);
    wchar_t notePath[MAX_PATH + 64];
    wcscpy(notePath, watchedPath);
    wcscat(notePath, L"note.txt");
    CloseHandle(CreateFileW(notePath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, notePath, NULL);
    for (DWORD start = GetTickCount(); !fileEventsHeard && GetTickCount() - start < 2000;) {
        MSG message;
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    }
    KIVO_FileWatcherClear(watcher);
    KIVO_FileWatcherRemoveListener(watcher, watcherListener);
    KIVO_IBase_Release(watcherListener);
    KIVO_IBase_Release(watcher);
    KIVO_freeWideString(watchedUri);
    DeleteFileW(notePath);
    RemoveDirectoryW(watchedPath);

    /* A mail for the user's mail program; sending would open its compose dialog, so
       this host only composes it and asks whether a mail program is registered. */
    KIVO_HANDLE mail = KIVO_CreateMail();
    KIVO_IMAIL_setSubject(mail, L"Monthly report");
    KIVO_IMAIL_setNote(mail, L"The report is attached.");
    KIVO_IMAIL_addTORecipient(mail, L"ann@example.org");
    printf("mail program registered: %d\n", KIVO_IsMailerAvailable());
    KIVO_IBase_Release(mail);

    /* Settings: an XML file in the temp folder, written on every change, then
       opened again read-only and read back. */
    wchar_t settingsPath[MAX_PATH + 32];
    GetTempPathW(MAX_PATH, settingsPath);
    wcscat(settingsPath, L"kivo-example-settings.xml");
    DeleteFileW(settingsPath);
    wchar_t* settingsUri = KIVO_NativePathToUri(settingsPath);
    KIVO_HANDLE settings = KIVO_OpenValueStore(settingsUri, 3);
    KIVO_ValueStoreStoreInt(settings, L"width", 800);
    KIVO_ValueStoreStoreString(settings, L"title", L"Main");
    KIVO_HANDLE window = KIVO_OpenSubValueStore(settings, L"window", 3);
    KIVO_ValueStoreStoreDouble(window, L"zoom", 1.25);
    KIVO_IBase_Release(window);
    KIVO_IBase_Release(settings);
    settings = KIVO_OpenValueStore(settingsUri, 1);
    window = KIVO_OpenSubValueStore(settings, L"window", 1);
    wchar_t* title = KIVO_ValueStoreLoadString(settings, L"title", L"(none)");
    printf("settings read back: width %d, title %ls, zoom %g, height %d (default)\n",
           KIVO_ValueStoreLoadInt(settings, L"width", 0), title, KIVO_ValueStoreLoadDouble(window, L"zoom", 1.0),
           KIVO_ValueStoreLoadInt(settings, L"height", 600));
    KIVO_freeWideString(title);
    KIVO_IBase_Release(window);
    KIVO_IBase_Release(settings);
    KIVO_freeWideString(settingsUri);
    DeleteFileW(settingsPath);

    /* The same settings in a JSON file, which a read-only store refuses to change. */
    wcscpy(wcsrchr(settingsPath, L'.'), L".json");
    settingsUri = KIVO_NativePathToUri(settingsPath);
    settings = KIVO_OpenValueStore(settingsUri, 3);
    KIVO_ValueStoreStoreInt(settings, L"width", 1024);
    KIVO_ValueStoreStoreBool(settings, L"maximised", 1);
    KIVO_IBase_Release(settings);
    settings = KIVO_OpenValueStore(settingsUri, 1);
    KIVO_ValueStoreStoreInt(settings, L"width", 640);
    wchar_t* refusal = KIVO_GetLastErrorMessage();
    printf("JSON settings: width %d, maximised %d; a store opened read-only answers \"%ls\"\n",
           KIVO_ValueStoreLoadInt(settings, L"width", 0), KIVO_ValueStoreLoadBool(settings, L"maximised", 0),
           refusal);
    KIVO_freeWideString(refusal);
    KIVO_IBase_Release(settings);
    KIVO_freeWideString(settingsUri);
    DeleteFileW(settingsPath);

    /* An icon that carries its own pixels (2 x 2, blue, green, red, alpha) as a 32-bit image. */
    KIVO_HANDLE icon = KIVO_ImageObject_LoadIcon(L"embeddedresourceicon:AgAAAAIAAAAQIDD/QFBg/wAAAACqu8z/", 32, 32);
    if (icon) {
        const unsigned char* pixel = (const unsigned char*)KIVO_ImageObject_GetBuffer(icon);
        printf("embedded icon: %d x %d, stride %d, first pixel %02X %02X %02X %02X\n", KIVO_ImageObject_GetWidth(icon),
               KIVO_ImageObject_GetHeight(icon), KIVO_ImageObject_GetStride(icon), pixel[0], pixel[1], pixel[2],
               pixel[3]);
        KIVO_IBase_Release(icon);
    }

    /* The clock counts from 1900; 1970 is a fixed point on it. */
    long long unixSeconds = KIVO_TimeManager_getTimeMillis() / 1000 - KIVO_TimeManager_getTime1970Seconds();
    printf("seconds since 1970: %lld\n", unixSeconds);
    KIVO_freeWideString(logUri);

    /* Audio input devices, and the format the default one would record in. */
    int audioInCount = KIVO_MEDIA_System_GetAudioInDeviceCount();
    if (audioInCount <= 0)
        printf("no audio input device\n");
    for (int i = 0; i < audioInCount; ++i) {
        KIVO_HANDLE audioIn = KIVO_MEDIA_System_GetAudioIn(i);
        KIVO_HANDLE audioName = KIVO_MEDIA_AudioInDevice_GetName(audioIn);
        printf("audio input %d: %ls (API %d)\n", i, KIVO_getString(audioName), KIVO_MEDIA_AudioInDevice_GetMediaAPI(audioIn));
        KIVO_IBase_Release(audioName);
        KIVO_IBase_Release(audioIn);
    }
    KIVO_HANDLE defaultIn = KIVO_MEDIA_System_GetAudioInSystemDefault();
    KIVO_HANDLE audioFormat = KIVO_MEDIA_AudioInDevice_FindBestFittingAudioFormat(defaultIn, 44100, 2, 2);
    if (audioFormat)
        printf("default input records at %d Hz, %d bits, %d channels\n", KIVO_MEDIA_AudioFormat_GetSampleRate(audioFormat),
               KIVO_MEDIA_AudioFormat_GetBits(audioFormat), KIVO_MEDIA_AudioFormat_GetChannels(audioFormat));
    KIVO_IBase_Release(audioFormat);
    KIVO_IBase_Release(defaultIn);

    KIVO_IBase_Release(natural);
    KIVO_IBase_Release(plain);
    KIVO_IBase_Release(resolved);
    KIVO_IBase_Release(reference);
    KIVO_IBase_Release(base);
    KIVO_IBase_Release(uri);
    KIVO_IBase_Release(block);

    /* Services are created on first use; the host tears them down at the end. */
    KIVO_CleanupGlobalInstances();
    printf("global instances cleaned up\n");
    return 0;
}
