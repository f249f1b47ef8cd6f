// What every guarded export shares, seen as a host sees it through kivo.dll:
// the per-thread last error, the quiet failure of invalid handles and the
// form of returned texts.
#include "capi/HostTestSupport.h"
#include "capi/ProcessMemory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace kivo::test;

namespace {

const wchar_t* const kBadPort = L"x://h:8x/";
const wchar_t* const kParseErrorMessage = L"Error parsing integer.";

// Leaves "Parse error" as the calling thread's last error.
void failToParse() {
    KIVO_HANDLE uri = KIVO_IURI_CreateUri2(kBadPort);
    KIVO_IBase_Release(uri);
}

// A "file" URI without drive or server that is too long for a native path:
// the failure's message quotes the folder, so it tells whose failure it is.
std::wstring longFolder(const std::wstring& tag) {
    return tag + std::wstring(240 - tag.size(), L'a');
}

std::wstring longPathMessage(const std::wstring& folder) {
    return L"Error: Windows path is longer than MAX_PATH and the limit cannot be circumvented (path='" +
           folder + L"').";
}

// Each test leaves the thread without a last error, as other tests of this
// program read it before any guarded call of their own.
class GuardedExports : public ::testing::Test {
protected:
    void TearDown() override { KIVO_ImageObject_IsValid(nullptr); }
};

} // namespace

TEST_F(GuardedExports, LastErrorShowsOnlyOnTheFailingThreadUntilItsNextGuardedCall) {
    Handle scheme(KIVO_IURI_getScheme(Handle(KIVO_IURI_CreateUri2(L"x:a")).get()));
    failToParse();

    // Every other thread reads null; one that fails sees only its own failure.
    const int others = 4;
    std::vector<int> sawNone(others, 0);
    std::vector<std::wstring> sawOwn(others);
    std::vector<std::thread> threads;
    for (int t = 0; t < others; ++t) {
        threads.emplace_back([&, t] {
            sawNone[t] = hasNoLastError();
            std::wstring folder = longFolder(L"other" + std::to_wstring(t));
            Text path(KIVO_UriToNativePath((L"file:///" + folder).c_str()));
            sawOwn[t] = LastError().message.str() == longPathMessage(folder) ? L"own" : L"other";
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < others; ++t) {
        EXPECT_TRUE(sawNone[t]) << t;
        EXPECT_EQ(L"own", sawOwn[t]) << t;
    }

    // The calls that are not guarded leave it alone.
    EXPECT_EQ(L"x", scheme.text());
    KIVO_IBase_Release(nullptr);
    KIVO_freeWideString(nullptr);
    KIVO_CleanupGlobalInstances();
    LastError error;
    EXPECT_EQ(L"Parse error", error.type.str());
    EXPECT_EQ(kParseErrorMessage, error.message.str());
    EXPECT_EQ(L"Parse error", LastError().type.str());

    Handle fine(KIVO_IURI_CreateUri2(L"x://h:80/"));
    ASSERT_NE(nullptr, fine.get());
    EXPECT_TRUE(hasNoLastError());
}

// Each thread's failures carry its own text; a thread records the first read
// that is not its own, and the main thread checks them after the join.
TEST_F(GuardedExports, SixteenThreadsFailingAndSucceedingSeeOnlyTheirOwnLastErrors) {
    const int threads = 16;
    const int rounds = 150;
    std::vector<std::wstring> firstMismatch(threads);
    std::atomic<bool> go(false);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::wstring& mismatch = firstMismatch[t];
            auto expect = [&](bool ok, int round, const wchar_t* step) {
                if (!ok && mismatch.empty())
                    mismatch = L"round " + std::to_wstring(round) + L": " + step;
            };
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < rounds; ++round) {
                // Threads walk the steps from different starting points.
                for (int step = 0; step < 4; ++step) {
                    switch ((step + t + round) % 4) {
                    case 0: {
                        std::wstring folder =
                            longFolder(L"t" + std::to_wstring(t) + L"r" + std::to_wstring(round));
                        Text path(KIVO_UriToNativePath((L"file:///" + folder).c_str()));
                        LastError error;
                        expect(path.isNull() && error.type.str() == L"Error" &&
                                   error.message.str() == longPathMessage(folder),
                               round, L"long path");
                        break;
                    }
                    case 1: {
                        Handle uri(KIVO_IURI_CreateUri2(kBadPort));
                        LastError error;
                        expect(!uri.get() && error.type.str() == L"Parse error" &&
                                   error.message.str() == kParseErrorMessage,
                               round, L"bad port");
                        break;
                    }
                    case 2: {
                        Handle uri(KIVO_IURI_CreateUri2(L"x://h:80/a.txt"));
                        expect(uri.get() && hasNoLastError(), round, L"parse");
                        Handle name(KIVO_IURI_getFilename(uri.get()));
                        expect(name.text() == L"a.txt" && hasNoLastError(), round, L"file name");
                        break;
                    }
                    case 3:
                        expect(KIVO_IURI_isEmpty(nullptr) == 0 && hasNoLastError(), round,
                               L"null handle");
                        break;
                    }
                }
            }
        });
    }
    go = true;
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(L"", firstMismatch[t]) << "thread " << t;
}

// Each export gets an invalid handle right after a failure: it must answer
// with its failure result and leave no last error.
TEST_F(GuardedExports, InvalidHandlesFailWithoutALastError) {
    Handle noObject(KIVO_IURI_getFolderURI(Handle(KIVO_IURI_CreateUri2(L"b.txt")).get()));
    Handle block(KIVO_MemoryBlock_create());
    Handle text(KIVO_IURI_getScheme(Handle(KIVO_IURI_CreateUri2(L"x:a")).get()));
    Handle uri(KIVO_IURI_CreateUri2(L"x://h/a/b.txt"));
    ASSERT_NE(nullptr, noObject.get());
    ASSERT_NE(nullptr, block.get());
    ASSERT_NE(nullptr, text.get());
    ASSERT_NE(nullptr, uri.get());

    struct Invalid {
        const char* name;
        KIVO_HANDLE handle;
    };
    const Invalid invalids[] = {
        {"null", nullptr},
        {"no object", noObject.get()},
        {"memory block", block.get()},
        {"string", text.get()},
    };

    struct HandleExport {
        const char* name;
        KIVO_HANDLE(KIVO_CALL* call)(KIVO_HANDLE);
    };
    struct BoolExport {
        const char* name;
        KIVO_BOOL(KIVO_CALL* call)(KIVO_HANDLE);
    };
#define KIVO_ROW(name) {#name, name}
    const HandleExport handleExports[] = {
        KIVO_ROW(KIVO_IURI_getScheme),          KIVO_ROW(KIVO_IURI_getPath),
        KIVO_ROW(KIVO_IURI_getEscapedPath),     KIVO_ROW(KIVO_IURI_getFilename),
        KIVO_ROW(KIVO_IURI_getEscapedFilename), KIVO_ROW(KIVO_IURI_getItemname),
        KIVO_ROW(KIVO_IURI_getFileExtension),   KIVO_ROW(KIVO_IURI_getEscapedFileExtension),
        KIVO_ROW(KIVO_IURI_getFragment),        KIVO_ROW(KIVO_IURI_getEscapedFragment),
        KIVO_ROW(KIVO_IURI_toString),           KIVO_ROW(KIVO_IURI_getFolderURI),
        KIVO_ROW(KIVO_IURI_getParentFolderURI),
    };
    const BoolExport boolExports[] = {
        KIVO_ROW(KIVO_IURI_hasScheme),        KIVO_ROW(KIVO_IURI_hasFilename),
        KIVO_ROW(KIVO_IURI_hasItemname),      KIVO_ROW(KIVO_IURI_hasFileExtension),
        KIVO_ROW(KIVO_IURI_hasParentFolder),  KIVO_ROW(KIVO_IURI_isEmpty),
        KIVO_ROW(KIVO_IURI_isRelative),       KIVO_ROW(KIVO_IURI_isHierarchical),
        KIVO_ROW(KIVO_IURI_isFolder),         KIVO_ROW(KIVO_IURI_isRoot),
        KIVO_ROW(KIVO_IURI_isRootFolder),     KIVO_ROW(KIVO_EnumHasMore),
    };
#undef KIVO_ROW

    for (const Invalid& invalid : invalids) {
        SCOPED_TRACE(invalid.name);
        KIVO_HANDLE bad = invalid.handle;
        for (const HandleExport& row : handleExports) {
            failToParse();
            EXPECT_EQ(nullptr, row.call(bad)) << row.name;
            EXPECT_TRUE(hasNoLastError()) << row.name;
        }
        for (const BoolExport& row : boolExports) {
            failToParse();
            EXPECT_EQ(0, row.call(bad)) << row.name;
            EXPECT_TRUE(hasNoLastError()) << row.name;
        }

        // A bad second handle fails like a bad first one, and nothing changes.
        failToParse();
        EXPECT_EQ(nullptr, KIVO_IURI_CreateUri3(uri.get(), bad));
        EXPECT_EQ(nullptr, KIVO_IURI_CreateUri3(bad, uri.get()));
        KIVO_IURI_makeAbsolute(uri.get(), bad);
        KIVO_IURI_makeRelative(uri.get(), bad);
        EXPECT_EQ(0, KIVO_IURI_hasScheme2(bad, L"x"));
        EXPECT_EQ(0, KIVO_IURI_hasFileExtension2(bad, L".txt"));
        EXPECT_EQ(0, KIVO_StringComparer_Compare(bad, L"a", L"b"));
        EXPECT_TRUE(hasNoLastError());
        EXPECT_EQ(L"x://h/a/b.txt", Handle(KIVO_IURI_toString(uri.get())).text());
    }

    // Handles of the wrong kind for the memory-block exports and for the text.
    failToParse();
    EXPECT_EQ(0, KIVO_MemoryBlock_getSize(uri.get()));
    EXPECT_EQ(nullptr, KIVO_MemoryBlock_getRawData(text.get()));
    EXPECT_EQ(0, KIVO_MemoryBlock_getData(noObject.get(), nullptr));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(nullptr, KIVO_getString(uri.get()));
    EXPECT_EQ(nullptr, KIVO_getString(noObject.get()));

    // The handle check itself: a string handle is no object handle.
    EXPECT_EQ(0, KIVO_ImageObject_IsValid(noObject.get()));
    EXPECT_EQ(0, KIVO_ImageObject_IsValid(text.get()));
    EXPECT_EQ(1, KIVO_ImageObject_IsValid(block.get()));
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(GuardedExports, HandleCheckClearsTheLastError) {
    Handle uri(KIVO_IURI_CreateUri());
    failToParse();
    ASSERT_FALSE(hasNoLastError());
    EXPECT_EQ(1, KIVO_ImageObject_IsValid(uri.get()));
    EXPECT_TRUE(hasNoLastError());
    failToParse();
    EXPECT_EQ(0, KIVO_ImageObject_IsValid(nullptr));
    EXPECT_TRUE(hasNoLastError());
}

// U+1F600 is the pair D83D DE00. URI texts keep it unescaped; its escaped
// UTF-8 form %F0%9F%98%80 is decoded when parsed.
TEST_F(GuardedExports, TextsKeepBothUnitsOfSurrogatePairs) {
    const std::wstring face = L"\xD83D\xDE00";

    Handle uri(KIVO_IURI_CreateUri2((L"file:///C:/" + face + L"/a" + face + L".txt").c_str()));
    ASSERT_NE(nullptr, uri.get());
    EXPECT_EQ(L"a" + face + L".txt", Handle(KIVO_IURI_getFilename(uri.get())).text());
    EXPECT_EQ(L"/C:/" + face + L"/a" + face + L".txt", Handle(KIVO_IURI_getPath(uri.get())).text());
    EXPECT_EQ(L"/C:/" + face + L"/a" + face + L".txt", Handle(KIVO_IURI_getEscapedPath(uri.get())).text());

    const std::wstring native = L"C:\\" + face + L"\\a" + face + L".txt";
    Text fromUri(KIVO_UriToNativePath(L"file:///C:/%F0%9F%98%80/a%F0%9F%98%80.txt"));
    EXPECT_EQ(native, fromUri.str());
    Text toUri(KIVO_NativePathToUri(native.c_str()));
    EXPECT_EQ(L"file:///C:/" + face + L"/a" + face + L".txt", toUri.str());
    Text name(KIVO_GetFilename(toUri.str().c_str()));
    EXPECT_EQ(L"a" + face + L".txt", name.str());
    EXPECT_TRUE(hasNoLastError());

    // The last error's message is a returned text too. The pair counts as one
    // character of the path's length.
    std::wstring folder = face + longFolder(L"x");
    Text failed(KIVO_UriToNativePath((L"file:///" + folder).c_str()));
    EXPECT_TRUE(failed.isNull());
    EXPECT_EQ(longPathMessage(folder), LastError().message.str());
}

// Every failure goes to the log manager, which passes it on to its logs and
// keeps nothing of it.
TEST_F(GuardedExports, HundredThousandFailingCallsLeavePrivateBytesWithinTwoMegabytes) {
    // The log manager and this thread's last-error item exist after the first failures.
    expectPrivateBytesFlatOverHundredThousandRounds(&failToParse);
    EXPECT_EQ(L"Parse error", LastError().type.str());
}
