// How the settings exports write XML and JSON files, seen through the disk
// under them: the tests put a writer of their own in the disk streams' place
// that counts the writes and, when asked, takes only so many more bytes
// before it reports short writes, as a volume that runs full does; and an
// opener that refuses what the rights of a folder can refuse.
#include "kivo/kivo.h"

#include "capi/HostTestSupport.h"
#include "kivo/win32/DiskOpenFunction.h"
#include "kivo/win32/DiskWriteFunction.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

class RecordingDisk {
public:
    RecordingDisk() : m_saved(win32::diskWriteFunction()) {
        s_writes = 0;
        s_room = kUnlimited;
        win32::diskWriteFunction() = &write;
    }
    ~RecordingDisk() { win32::diskWriteFunction() = m_saved; }
    RecordingDisk(const RecordingDisk&) = delete;
    RecordingDisk& operator=(const RecordingDisk&) = delete;

    // From now on only bytes more are written; every write after that falls short.
    void leaveRoomFor(DWORD bytes) { s_room = bytes; }
    void unlimit() { s_room = kUnlimited; }
    // The writes since the count was last taken.
    int takeWriteCount() {
        int count = s_writes;
        s_writes = 0;
        return count;
    }

private:
    static constexpr DWORD kUnlimited = std::numeric_limits<DWORD>::max();

    static BOOL WINAPI write(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
        ++s_writes;
        DWORD taken = count < s_room ? count : s_room;
        if (s_room != kUnlimited)
            s_room -= taken;
        return WriteFile(file, data, taken, written, overlapped);
    }

    static int s_writes;
    static DWORD s_room;
    win32::WriteFileFunction m_saved;
};

int RecordingDisk::s_writes = 0;
DWORD RecordingDisk::s_room = RecordingDisk::kUnlimited;

// A folder whose rights refuse new files in it (creating them is denied) or
// the removal of its files (they carry the write right alone), as shared and
// program folders do; its files may still be written.
class RefusingFolder {
public:
    enum Refusal { kNewFiles = 1, kRemoval = 2 };

    RefusingFolder(const std::wstring& path, int refused) : m_saved(win32::diskOpenFunction()) {
        s_folder = path + L"\\";
        s_refused = refused;
        win32::diskOpenFunction() = &open;
    }
    ~RefusingFolder() { win32::diskOpenFunction() = m_saved; }
    RefusingFolder(const RefusingFolder&) = delete;
    RefusingFolder& operator=(const RefusingFolder&) = delete;

private:
    static bool inFolder(std::wstring path) {
        if (path.compare(0, 4, L"\\\\?\\") == 0)
            path.erase(0, 4);
        return path.size() > s_folder.size() &&
               CompareStringOrdinal(path.c_str(), static_cast<int>(s_folder.size()), s_folder.c_str(),
                                    static_cast<int>(s_folder.size()), TRUE) == CSTR_EQUAL &&
               path.find(L'\\', s_folder.size()) == std::wstring::npos;
    }
    static HANDLE WINAPI open(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile) {
        if (inFolder(path)) {
            const bool exists = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
            const bool creates = disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING;
            if (((s_refused & kNewFiles) && creates && !exists) || ((s_refused & kRemoval) && (access & DELETE))) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
        }
        return CreateFileW(path, access, share, security, disposition, flags, templateFile);
    }

    static std::wstring s_folder;
    static int s_refused;
    win32::CreateFileFunction m_saved;
};

std::wstring RefusingFolder::s_folder;
int RefusingFolder::s_refused = 0;

// One settings file alone in a folder of its own.
struct SettingsFile {
    explicit SettingsFile(const wchar_t* name)
        : name(name), uri(takeText(KIVO_NativePathToUri(folder.file(name).c_str()))) {}
    std::vector<uint8_t> bytes() const { return ScratchFolder::read(folder.file(name)); }

    ScratchFolder folder;
    const std::wstring name;
    const std::wstring uri;
};

const wchar_t* const kSettingsFiles[] = {L"s.xml", L"s.json"};

class ValueStoreSaveExports : public ::testing::Test {
protected:
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    RecordingDisk disk;
};

// As the issue found it: a 20,000-character value fits, the next save of
// 4,000 more does not. The old file must stay readable with every old value.
TEST_F(ValueStoreSaveExports, ASaveThatFailsPartWayLeavesTheOldFileByteForByte) {
    const std::wstring big(20000, L'a');
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        SettingsFile file(name);
        const std::wstring& uri = file.uri;
        std::vector<uint8_t> saved;
        {
            Handle store(KIVO_OpenValueStore(uri.c_str(), 3));
            KIVO_ValueStoreStoreString(store.get(), L"big", big.c_str());
            Handle window(KIVO_OpenSubValueStore(store.get(), L"window", 3));
            KIVO_ValueStoreStoreInt(window.get(), L"x", 10);
            ASSERT_TRUE(hasNoLastError());
            saved = file.bytes();
            ASSERT_GT(saved.size(), 20000u);

            disk.leaveRoomFor(4096);
            KIVO_ValueStoreStoreString(store.get(), L"more", std::wstring(4000, L'b').c_str());
            EXPECT_EQ(LastError().message.str(), L"Not all bytes could be written to the stream (uri: '" + uri + L"').");
            EXPECT_EQ(file.bytes(), saved);
            EXPECT_EQ(file.folder.names(), std::vector<std::wstring>{name});
            disk.unlimit();
        }
        Handle again(KIVO_OpenValueStore(uri.c_str(), 1));
        ASSERT_NE(again.get(), nullptr) << LastError().message.str();
        EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(again.get(), L"big", nullptr)), big);
        EXPECT_EQ(KIVO_ValueStoreLoadInt(Handle(KIVO_OpenSubValueStore(again.get(), L"window", 1)).get(), L"x", 0), 10);
        EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(again.get(), L"more", L"none")), L"none");
        EXPECT_TRUE(hasNoLastError());
    }
}

// The change that could not be saved stays in memory, and the next save
// that fits writes it with the rest.
TEST_F(ValueStoreSaveExports, TheNextSaveThatFitsWritesTheChangeThatDidNot) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        SettingsFile file(name);
        const std::wstring& uri = file.uri;
        Handle store(KIVO_OpenValueStore(uri.c_str(), 3));
        KIVO_ValueStoreStoreInt(store.get(), L"a", 1);
        disk.leaveRoomFor(0);
        KIVO_ValueStoreStoreInt(store.get(), L"b", 2);
        EXPECT_FALSE(hasNoLastError());
        disk.unlimit();
        KIVO_ValueStoreStoreInt(store.get(), L"c", 3);
        EXPECT_TRUE(hasNoLastError());
        EXPECT_EQ(file.folder.names(), std::vector<std::wstring>{name});

        Handle again(KIVO_OpenValueStore(uri.c_str(), 1));
        EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"a", 0), 1);
        EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"b", 0), 2);
        EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"c", 0), 3);
    }
}

// Each store export changes the store and saves it: one write of the file.
TEST_F(ValueStoreSaveExports, EachStoreExportWritesTheFileOnce) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        SettingsFile file(name);
        Handle store(KIVO_OpenValueStore(file.uri.c_str(), 3));
        Handle window(KIVO_OpenSubValueStore(store.get(), L"window", 3));
        disk.takeWriteCount();
        const struct {
            const char* call;
            std::function<void()> store;
        } calls[] = {
            {"StoreInt", [&] { KIVO_ValueStoreStoreInt(store.get(), L"i", 5); }},
            {"StoreBool", [&] { KIVO_ValueStoreStoreBool(store.get(), L"b", 1); }},
            {"StoreDouble", [&] { KIVO_ValueStoreStoreDouble(store.get(), L"d", 0.5); }},
            {"StoreString", [&] { KIVO_ValueStoreStoreString(store.get(), L"s", L"text"); }},
            {"StoreInt in a sub-store", [&] { KIVO_ValueStoreStoreInt(window.get(), L"x", 10); }},
        };
        for (const auto& call : calls) {
            call.store();
            EXPECT_EQ(disk.takeWriteCount(), 1) << call.call;
        }
        EXPECT_TRUE(hasNoLastError());
        Handle again(KIVO_OpenValueStore(file.uri.c_str(), 1));
        EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"i", 0), 5);
        EXPECT_EQ(KIVO_ValueStoreLoadBool(again.get(), L"b", 0), 1);
        EXPECT_DOUBLE_EQ(KIVO_ValueStoreLoadDouble(again.get(), L"d", 0.0), 0.5);
        EXPECT_EQ(takeText(KIVO_ValueStoreLoadString(again.get(), L"s", nullptr)), L"text");
        EXPECT_EQ(KIVO_ValueStoreLoadInt(Handle(KIVO_OpenSubValueStore(again.get(), L"window", 1)).get(), L"x", 0), 10);
    }
}

// Where no new file may be made beside the settings file, or take its
// place, but the file itself may be written, saves write it in place.
TEST_F(ValueStoreSaveExports, SavesInFoldersThatRefuseNewFilesOrRemovalsWriteTheFileInPlace) {
    const struct {
        const char* folder;
        int refused;
    } folders[] = {
        {"refuses new files", RefusingFolder::kNewFiles},
        {"refuses removing its files", RefusingFolder::kRemoval},
        {"refuses both", RefusingFolder::kNewFiles | RefusingFolder::kRemoval},
    };
    for (const auto& kind : folders) {
        for (const wchar_t* name : kSettingsFiles) {
            SCOPED_TRACE(testing::Message() << kind.folder << ", " << name);
            SettingsFile file(name);
            KIVO_ValueStoreStoreInt(Handle(KIVO_OpenValueStore(file.uri.c_str(), 3)).get(), L"a", 1);
            ASSERT_TRUE(hasNoLastError());
            {
                RefusingFolder refusing(file.folder.path(), kind.refused);
                Handle store(KIVO_OpenValueStore(file.uri.c_str(), 3));
                KIVO_ValueStoreStoreInt(store.get(), L"b", 2);
                EXPECT_TRUE(hasNoLastError()) << LastError().message.str();
                EXPECT_EQ(file.folder.names(), std::vector<std::wstring>{name});
            }
            Handle again(KIVO_OpenValueStore(file.uri.c_str(), 1));
            EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"a", 0), 1);
            EXPECT_EQ(KIVO_ValueStoreLoadInt(again.get(), L"b", 0), 2);
        }
    }
}

// Where writing in place fails too, the error is that of the write.
TEST_F(ValueStoreSaveExports, WhereWritingInPlaceFailsTooItsErrorIsRaised) {
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        SettingsFile file(name);
        RefusingFolder refusing(file.folder.path(), RefusingFolder::kNewFiles);
        Handle store(KIVO_OpenValueStore(file.uri.c_str(), 3));
        KIVO_ValueStoreStoreInt(store.get(), L"a", 1);
        LastError error;
        EXPECT_EQ(error.message.str(), L"The access of the file '" + file.folder.file(name) + L"' was denied.");
        EXPECT_EQ(error.type.str(), L"FileAccessDeniedError");
        EXPECT_TRUE(file.folder.names().empty());
    }
    for (const wchar_t* name : kSettingsFiles) {
        SCOPED_TRACE(testing::Message() << name);
        SettingsFile file(name);
        KIVO_ValueStoreStoreInt(Handle(KIVO_OpenValueStore(file.uri.c_str(), 3)).get(), L"a", 1);
        RefusingFolder refusing(file.folder.path(), RefusingFolder::kNewFiles);
        Handle store(KIVO_OpenValueStore(file.uri.c_str(), 3));
        disk.leaveRoomFor(4);
        KIVO_ValueStoreStoreInt(store.get(), L"b", 2);
        EXPECT_EQ(LastError().message.str(),
                  L"Not all bytes could be written to the stream (uri: '" + file.uri + L"').");
        disk.unlimit();
        EXPECT_EQ(file.folder.names(), std::vector<std::wstring>{name});
    }
}

} // namespace
