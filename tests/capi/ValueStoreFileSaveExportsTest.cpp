// How the XML and JSON settings files fare when hosts save them as hosts do:
// from processes that are ended part-way, beside readers that open the file
// meanwhile, and through links and other names of the file.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kivo::test;

namespace {

const wchar_t* const kSettingsFiles[] = {L"s.json", L"s.xml"};

// What a saving child is told by its parent.
const wchar_t* const kChildUriVariable = L"KIVO_TEST_SAVING_CHILD_URI";
const wchar_t* const kChildEventVariable = L"KIVO_TEST_SAVING_CHILD_EVENT";
const char* const kChildTest = "ValueStoreFileSaves.DISABLED_SavingChild";

std::string documentFor(const std::wstring& name, int n) {
    return name.find(L".xml") != std::wstring::npos
               ? "\xEF\xBB\xBF<valuestore n=\"" + std::to_string(n) + "\" />\n"
               : "{\"n\": " + std::to_string(n) + "}";
}

class ValueStoreFileSaves : public ::testing::Test {
protected:
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    std::wstring uriOf(const std::wstring& path) { return takeText(KIVO_NativePathToUri(path.c_str())); }
    // Writes a file of the folder; name may lead into a subfolder.
    void writeFile(const std::wstring& name, const std::string& bytes) {
        folder.write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    // The value n of the settings file, opened for reading as a host would;
    // a failed open gives the message of its last error.
    int loadN(const std::wstring& path, std::wstring* failure = nullptr) {
        Handle store(KIVO_OpenValueStore(uriOf(path).c_str(), 1));
        if (!store.get()) {
            if (failure)
                *failure = LastError().message.str();
            return -2;
        }
        return KIVO_ValueStoreLoadInt(store.get(), L"n", -1);
    }

    ScratchFolder folder;
};

// ---- processes ended part-way

// Run by the test below in a process of its own: stores n = 1, 2, 3 ... into
// the settings file, one save each, until it is ended; the event is set once
// the first save is done.
TEST_F(ValueStoreFileSaves, DISABLED_SavingChild) {
    wchar_t uri[2048] = {};
    wchar_t event[256] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(kChildUriVariable, uri, 2048));
    ASSERT_TRUE(GetEnvironmentVariableW(kChildEventVariable, event, 256));
    HANDLE saved = OpenEventW(EVENT_MODIFY_STATE, FALSE, event);
    ASSERT_NE(saved, nullptr);
    Handle store(KIVO_OpenValueStore(uri, 3));
    ASSERT_NE(store.get(), nullptr) << LastError().message.str();
    const DWORD start = GetTickCount();
    for (int n = 1; GetTickCount() - start < 60000; ++n) {
        KIVO_ValueStoreStoreInt(store.get(), L"n", n);
        if (n == 1)
            SetEvent(saved);
    }
    CloseHandle(saved);
}

struct Child {
    HANDLE process = nullptr;
    HANDLE saved = nullptr;
};

Child startSavingChild(const std::wstring& uri, int round) {
    Child child;
    const std::wstring event = L"kivo-test-saved-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(round);
    child.saved = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                           std::wstring(kChildTest, kChildTest + strlen(kChildTest));
    SetEnvironmentVariableW(kChildUriVariable, uri.c_str());
    SetEnvironmentVariableW(kChildEventVariable, event.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        CloseHandle(started.hThread);
        child.process = started.hProcess;
    }
    SetEnvironmentVariableW(kChildUriVariable, nullptr);
    SetEnvironmentVariableW(kChildEventVariable, nullptr);
    return child;
}

// A child saves again and again and is ended at a random moment after its
// first save, round after round; prepare sets the settings file up before
// each round. The file must then open with a value the child stored, never
// be missing or cut short. The moments are random, the sequence fixed.
// Each loss is described; the first one is kept in firstLoss.
int roundsEndingInALoss(const std::wstring& uri, const std::wstring& path, int rounds,
                        const std::function<void()>& prepare, const std::function<int(std::wstring*)>& load,
                        std::wstring* firstLoss) {
    std::mt19937 random(61);
    std::uniform_int_distribution<int> moment(0, 20);
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        Child child = startSavingChild(uri, round);
        if (!child.process) {
            ADD_FAILURE() << "no child: " << GetLastError();
            return lost;
        }
        HANDLE both[] = {child.saved, child.process};
        const DWORD woke = WaitForMultipleObjects(2, both, FALSE, 60000);
        if (woke == WAIT_OBJECT_0)
            Sleep(moment(random));
        TerminateProcess(child.process, 1);
        WaitForSingleObject(child.process, INFINITE);
        CloseHandle(child.process);
        CloseHandle(child.saved);
        if (woke != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the child ended or hung before its first save";
            return lost;
        }
        std::wstring failure;
        const int n = load(&failure);
        if (n < 1 && !lost++)
            *firstLoss = L"round " + std::to_wstring(round) + L": " +
                         (n == -2 ? L"open failed: " + failure : L"n = " + std::to_wstring(n)) +
                         (ScratchFolder::exists(path) ? L"" : L" (no file)");
    }
    return lost;
}

TEST_F(ValueStoreFileSaves, AProcessEndedWhileSavingLeavesAFileWithAValueItHeld) {
    const int rounds = 50;
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        const std::wstring path = folder.file(name);
        writeFile(name, documentFor(name, 0));
        std::wstring firstLoss;
        const int lost = roundsEndingInALoss(
            uriOf(path), path, rounds,
            [&] {
                // A lost file starts again from 0.
                if (loadN(path) < 1)
                    writeFile(name, documentFor(name, 0));
            },
            [&](std::wstring* failure) { return loadN(path, failure); }, &firstLoss);
        EXPECT_EQ(lost, 0) << "of " << rounds << " rounds; first: " << std::string(firstLoss.begin(), firstLoss.end());
    }
}

// A settings file with a second name (a hard link), made anew each round:
// a save ended part-way never leaves the name saved cut short, and the
// other name keeps the content it had.
TEST_F(ValueStoreFileSaves, AProcessEndedWhileSavingAFileWithTwoNamesLeavesAValueItHeld) {
    const int rounds = 30;
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        const std::wstring path = folder.file(name);
        const std::wstring other = folder.file(std::wstring(L"other-") + name);
        std::wstring firstLoss;
        int otherChanged = 0;
        const int lost = roundsEndingInALoss(
            uriOf(path), path, rounds,
            [&] {
                DeleteFileW(other.c_str());
                DeleteFileW(path.c_str());
                writeFile(name, documentFor(name, 0));
                if (!CreateHardLinkW(other.c_str(), path.c_str(), nullptr))
                    ADD_FAILURE() << "no second name: " << GetLastError();
            },
            [&](std::wstring* failure) {
                if (loadN(other) != 0)
                    ++otherChanged;
                return loadN(path, failure);
            },
            &firstLoss);
        EXPECT_EQ(lost, 0) << "of " << rounds << " rounds; first: " << std::string(firstLoss.begin(), firstLoss.end());
        EXPECT_EQ(otherChanged, 0) << "of " << rounds << " rounds";
        DeleteFileW(other.c_str());
        DeleteFileW(path.c_str());
    }
}

// ---- readers beside a saver

// The names of a folder's entries, sorted.
std::vector<std::wstring> namesIn(const std::wstring& path) {
    std::vector<std::wstring> names = ScratchFolder::namesIn(path);
    std::sort(names.begin(), names.end());
    return names;
}

// One thread saves 1,000 times while another opens the file for reading
// again and again. A reader may be refused a file in use, with a last
// error, but never be given a store without the file's values; and no
// save, failed or not, leaves a file behind.
TEST_F(ValueStoreFileSaves, ReadersBesideASaverNeverOpenAStoreWithoutTheFilesValues) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        const std::wstring path = folder.file(name);
        writeFile(name, documentFor(name, 0));
        std::atomic<bool> saving(true);
        int failedSaves = 0;
        std::thread saver([&] {
            Handle store(KIVO_OpenValueStore(uriOf(path).c_str(), 3));
            for (int n = 1; n <= 1000; ++n) {
                KIVO_ValueStoreStoreInt(store.get(), L"n", n);
                if (!hasNoLastError())
                    ++failedSaves;
            }
            saving = false;
        });
        int opens = 0, refused = 0, empty = 0;
        std::wstring refusal;
        while (saving || opens < 1000) {
            std::wstring failure;
            const int n = loadN(path, &failure);
            ++opens;
            if (n == -2) {
                ++refused;
                EXPECT_NE(failure, kNullText) << "an open failed without a last error";
            } else if (n < 0) {
                ++empty;
            }
        }
        saver.join();
        EXPECT_EQ(empty, 0) << "of " << opens << " opens (" << refused << " refused, " << failedSaves
                            << " saves failed)";
        const int last = loadN(path);
        EXPECT_GE(last, 1);
        if (failedSaves == 0)
            EXPECT_EQ(last, 1000);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::wstring>{name});
        DeleteFileW(path.c_str());
    }
}

// Two threads each open the store, store a value and release it, 500 times,
// as two host processes sharing a settings file do. Saves refused while the
// other holds the file are reported; none leaves a file behind.
TEST_F(ValueStoreFileSaves, SavesThatMeetEachOtherLeaveOnlyTheSettingsFile) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        const std::wstring path = folder.file(name);
        writeFile(name, documentFor(name, 0));
        auto rounds = [&](const wchar_t* key) {
            for (int i = 0; i < 500; ++i) {
                Handle store(KIVO_OpenValueStore(uriOf(path).c_str(), 3));
                if (!store.get())
                    continue;
                KIVO_ValueStoreStoreInt(store.get(), key, i);
            }
        };
        std::thread first(rounds, L"a");
        std::thread second(rounds, L"b");
        first.join();
        second.join();
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::wstring>{name});
        EXPECT_EQ(loadN(path), 0);
        DeleteFileW(path.c_str());
    }
}

// ---- other handles on the file

// The identity of the file that path names: the same while the file is
// written in place, another once a new file has taken the name.
uint64_t fileIdOf(const std::wstring& path) {
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool read = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return read ? (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow : 0;
}

// Scanners, indexers, backup and sync tools hold files open for their
// attributes alone, which keeps a rename from replacing them; a save beside
// such a handle goes on and writes the file.
TEST_F(ValueStoreFileSaves, SavesBesideAHandleThatNeitherReadsNorWritesTheFileSucceed) {
    const struct {
        const char* access;
        DWORD rights;
    } accesses[] = {{"attributes", FILE_READ_ATTRIBUTES}, {"synchronize", SYNCHRONIZE}, {"no access", 0}};
    const DWORD shares[] = {FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
    for (const auto& access : accesses) {
        for (const DWORD share : shares) {
            for (const wchar_t* name : kSettingsFiles) {
                SCOPED_TRACE(testing::Message() << access.access << ", sharing " << share << ", " << name);
                const std::wstring path = folder.file(name);
                writeFile(name, documentFor(name, 1));
                HANDLE held = CreateFileW(path.c_str(), access.rights, share, nullptr, OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
                {
                    Handle store(KIVO_OpenValueStore(uriOf(path).c_str(), 3));
                    KIVO_ValueStoreStoreInt(store.get(), L"n", 2);
                    EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
                }
                EXPECT_EQ(loadN(path), 2);
                CloseHandle(held);
                EXPECT_EQ(loadN(path), 2);
                EXPECT_EQ(namesIn(folder.path()), std::vector<std::wstring>{name});
                DeleteFileW(path.c_str());
            }
        }
    }
}

// A handle that goes a moment after the save met it: the save's rename,
// tried again meanwhile, replaces the file.
TEST_F(ValueStoreFileSaves, AHandleClosedWhileASaveWaitsForItLetsTheNewFileTakeThePlace) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        const std::wstring path = folder.file(name);
        writeFile(name, documentFor(name, 1));
        const uint64_t before = fileIdOf(path);
        ASSERT_NE(before, 0u);
        HANDLE held = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
        // The holder lets go once the save's new file has stood a moment
        // beside the settings file, waiting for the rename.
        std::thread holder([&] {
            for (int i = 0; i < 10000 && namesIn(folder.path()).size() < 2; ++i)
                Sleep(1);
            Sleep(50);
            CloseHandle(held);
        });
        {
            Handle store(KIVO_OpenValueStore(uriOf(path).c_str(), 3));
            KIVO_ValueStoreStoreInt(store.get(), L"n", 2);
            EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
        }
        holder.join();
        EXPECT_EQ(loadN(path), 2);
        EXPECT_NE(fileIdOf(path), before) << "written in place";
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::wstring>{name});
        DeleteFileW(path.c_str());
    }
}

// A file another handle reads or writes, and a read-only one, refuse the
// save as they refuse writing them directly; the refusal names the file,
// which keeps its content, and nothing stays behind.
TEST_F(ValueStoreFileSaves, RefusedSavesNameTheSettingsFile) {
    const struct {
        const char* holder;
        DWORD access;
    } holders[] = {{"a reader", GENERIC_READ}, {"a writer", GENERIC_WRITE}, {"none, the file is read-only", 0}};
    for (const auto& holder : holders) {
        for (const wchar_t* name : kSettingsFiles) {
            SCOPED_TRACE(testing::Message() << holder.holder << ", " << name);
            const std::wstring path = folder.file(name);
            writeFile(name, documentFor(name, 1));
            Handle store(KIVO_OpenValueStore(uriOf(path).c_str(), 3));
            HANDLE held = INVALID_HANDLE_VALUE;
            if (holder.access) {
                held = CreateFileW(path.c_str(), holder.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
            } else {
                ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
            }
            KIVO_ValueStoreStoreInt(store.get(), L"n", 2);
            LastError error;
            EXPECT_EQ(error.message.str(), L"The access of the file '" + path + L"' was denied.");
            EXPECT_EQ(error.type.str(), L"FileAccessDeniedError");
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            EXPECT_EQ(loadN(path), 1);
            EXPECT_EQ(namesIn(folder.path()), std::vector<std::wstring>{name});
            DeleteFileW(path.c_str());
        }
    }
}

// ---- links and other names

using GetUnixFileName = char*(CDECL*)(LPCWSTR);

// Makes link a symbolic link to the file target (a relative path): with
// CreateSymbolicLinkW where the system makes one, else, under Wine, whose
// CreateSymbolicLinkW makes nothing, with ln on the Unix side. False when
// neither can.
bool makeSymbolicLink(const std::wstring& link, const std::wstring& target) {
    const DWORD allowUnprivileged = 0x2;
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), allowUnprivileged) &&
        GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    auto unixName = reinterpret_cast<GetUnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return false;
    char* unixLink = unixName(link.c_str());
    if (!unixLink)
        return false;
    std::string relative(target.begin(), target.end());
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    std::string command = "/bin/ln -s '" + relative + "' '" + unixLink + "'";
    HeapFree(GetProcessHeap(), 0, unixLink);
    std::wstring wide = L"/bin/sh -c \"" + std::wstring(command.begin(), command.end()) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(nullptr, &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    // Wine's handle of a Unix process cannot be waited for: wait for the link.
    for (int i = 0; i < 3000; ++i) {
        if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(10);
    }
    return false;
}

// The path the system gives for the file that path finally names.
std::wstring finalPathOf(const std::wstring& path) {
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return L"(cannot open)";
    wchar_t final[2048] = {};
    DWORD length = GetFinalPathNameByHandleW(file, final, 2048, 0);
    CloseHandle(file);
    std::wstring found(final, length < 2048 ? length : 0);
    return found.compare(0, 4, L"\\\\?\\") == 0 ? found.substr(4) : found;
}

// Settings kept in a synced folder through a link lk\t -> ..\real\t: a save
// through the link writes the real file, and the link stays a link to it.
TEST_F(ValueStoreFileSaves, SavesThroughASymbolicLinkWriteTheLinkedFileAndKeepTheLink) {
    CreateDirectoryW(folder.file(L"real").c_str(), nullptr);
    CreateDirectoryW(folder.file(L"lk").c_str(), nullptr);
    for (const wchar_t* name : {L"t.json", L"t.xml"}) {
        SCOPED_TRACE(testing::Message() << name);
        const std::wstring real = folder.file(L"real\\" + std::wstring(name));
        const std::wstring link = folder.file(L"lk\\" + std::wstring(name));
        writeFile(L"real\\" + std::wstring(name), documentFor(name, 1));
        if (!makeSymbolicLink(link, L"..\\real\\" + std::wstring(name)))
            GTEST_SKIP() << "this system makes no symbolic links here";
        ASSERT_EQ(finalPathOf(link), finalPathOf(real));

        {
            Handle store(KIVO_OpenValueStore(uriOf(link).c_str(), 3));
            KIVO_ValueStoreStoreInt(store.get(), L"n", 2);
            EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
        }
        EXPECT_EQ(loadN(real), 2);
        EXPECT_EQ(finalPathOf(link), finalPathOf(real));
        // Still a link: what is written to the real file shows through it.
        writeFile(L"real\\" + std::wstring(name), documentFor(name, 3));
        EXPECT_EQ(loadN(link), 3);
        EXPECT_EQ(namesIn(folder.file(L"real")), namesIn(folder.file(L"lk")));
    }
}

// A settings file with a second name (a hard link): a save through one
// name gives that name the new content, in a file of its own, and leaves
// the other name the content it had.
TEST_F(ValueStoreFileSaves, SavesThroughOneNameOfAFileLeaveItsOtherNamesTheirContent) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        const std::wstring first = folder.file(name);
        const std::wstring second = folder.file(std::wstring(L"other-") + name);
        writeFile(name, documentFor(name, 1));
        ASSERT_TRUE(CreateHardLinkW(second.c_str(), first.c_str(), nullptr)) << GetLastError();
        {
            Handle store(KIVO_OpenValueStore(uriOf(second).c_str(), 3));
            KIVO_ValueStoreStoreInt(store.get(), L"n", 2);
            EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
        }
        EXPECT_EQ(loadN(second), 2);
        EXPECT_EQ(loadN(first), 1);
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::wstring>{std::wstring(L"other-") + name, name}));
        DeleteFileW(second.c_str());
        DeleteFileW(first.c_str());
    }
}

// A settings file named in other letter cases than its own: the save keeps
// the file's own name, and leaves no second file.
TEST_F(ValueStoreFileSaves, SavesUnderAnotherCaseOfTheNameKeepTheFilesOwnName) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        writeFile(name, documentFor(name, 1));
        std::wstring upper(name);
        CharUpperW(&upper[0]);
        {
            Handle store(KIVO_OpenValueStore(uriOf(folder.file(upper)).c_str(), 3));
            KIVO_ValueStoreStoreInt(store.get(), L"n", 2);
            EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
        }
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::wstring>{name});
        EXPECT_EQ(loadN(folder.file(name)), 2);
        DeleteFileW(folder.file(name).c_str());
    }
}

// Paths a little short of MAX_PATH, whose new file's name is past it, and
// paths far past it save as writing the file directly did.
TEST_F(ValueStoreFileSaves, SettingsFilesAtPathsNearAndPastMaxPathSave) {
    for (const size_t length : {size_t(MAX_PATH - 12), size_t(MAX_PATH + 40)}) {
        for (const wchar_t* name : kSettingsFiles) {
            SCOPED_TRACE(testing::Message() << length << " " << name);
            std::wstring deep = folder.path();
            while (deep.size() + 1 + std::wcslen(name) < length) {
                const size_t room = length - deep.size() - 1 - std::wcslen(name);
                // Folder names of up to 40 letters, none empty.
                const size_t take = room <= 41 ? room - 1 : room == 42 ? 39 : 40;
                deep += L"\\" + std::wstring(take, L'd');
                CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
            }
            const std::wstring path = deep + L"\\" + name;
            ASSERT_EQ(path.size(), length);
            {
                Handle store(KIVO_OpenValueStore(uriOf(path).c_str(), 3));
                KIVO_ValueStoreStoreInt(store.get(), L"n", 1);
                EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
                KIVO_ValueStoreStoreInt(store.get(), L"n", 2);
                EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
            }
            EXPECT_EQ(loadN(path), 2);
            EXPECT_EQ(namesIn(L"\\\\?\\" + deep), std::vector<std::wstring>{name});
            DeleteFileW((L"\\\\?\\" + path).c_str());
        }
    }
}

} // namespace
