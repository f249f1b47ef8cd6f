// The format codes new device files are given, the wait step of device
// transfers, and the 64-bit halves WMDM passes sizes in.
#include "kivo/filesystem/wmd/win32/StorageMetadata.h"

#include "kivo/CCastError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CObject.h"
#include "kivo/ISystem.h"
#include "kivo/filesystem/wmd/win32/TransferWait.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

TEST(StorageMetadataTest, FormatCodesFollowTheMimeTypeAndThenTheExtension) {
    struct Case {
        const char* name;
        uint32_t code;
    };
    const Case cases[] = {
        {"song.MP3", 0x3009},   // "audio/mpeg" with ".mp3"
        {"clip.mp2", 0x300B},   // "audio/mpeg" otherwise
        {"setup.exe", 0x3003},  // the one application refined by extension
        {"lib.dll", 0xBE80},    // "application/octet-stream"
        {"page.html", 0x3004},  // "text/html" stays text
        {"page.shtm", 0x3005},  // not in the table: the extension rule
        {"a.b.wav", 0x3008},
        {"photo.JPG", 0x3801},
        {"film.wmv", 0xB981},
        {"list.wpl", 0xBA10},
        {"scan.ct", 0x380E},
        {"readme", 0x3000},
        {"", 0x3000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getFormatInfo(String(c.name)), c.code) << c.name;
    EXPECT_EQ(getFormatInfo(String(nullptr)), 0x3000u);
}

TEST(StorageMetadataTest, SizesSplitIntoAndJoinFromTheirHalves) {
    uint32_t low = 0;
    uint32_t high = 0;
    splitInt64(0x123456789ABCDEF0LL, low, high);
    EXPECT_EQ(low, 0x9ABCDEF0u);
    EXPECT_EQ(high, 0x12345678u);
    EXPECT_EQ(makeInt64(low, high), 0x123456789ABCDEF0LL);
    splitInt64(-1, low, high);
    EXPECT_EQ(low, 0xFFFFFFFFu);
    EXPECT_EQ(high, 0xFFFFFFFFu);
    EXPECT_EQ(makeInt64(low, high), -1);
}

TEST(StorageMetadataTest, TheWaitStepHandlesOnePendingMessageOfTheThread) {
    getGlobalInstance<ISystem>();
    MSG drained;
    while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE)) {
    }
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 1, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 2, 0);
    waitAndPumpMessage();
    MSG left;
    ASSERT_TRUE(PeekMessageW(&left, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(left.wParam, 2u);
    EXPECT_FALSE(PeekMessageW(&left, nullptr, WM_APP, WM_APP, PM_REMOVE));
    CGlobalObjFactory::getFactory().cleanup();
}

TEST(StorageMetadataTest, TheWaitStepNeedsTheWindowsHub) {
    P<CObject> notAHub = make<CObject>();
    EXPECT_THROW(pumpOneMessageOf(notAHub.get()), CCastError);
    EXPECT_NO_THROW(pumpOneMessageOf(nullptr));
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
