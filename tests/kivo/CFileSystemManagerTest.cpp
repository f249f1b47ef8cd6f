#include "kivo/CFileSystemManager.h"

#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CURI.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/CopyStreamWithProgress.h"
#include "kivo/ICopyFileProgessListener.h"
#include "kivo/IFileObject.h"
#include "kivo/IStreamManager.h"

#include "kivo/CFakeFileSystem.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace kivo;
using kivo::test::wideText;
using kivotest::CFakeFileSystem;

namespace {

P<IURI> parse(const wchar_t* text) {
    return P<IURI>(CURI::create(String(text)));
}

struct Progress : CObject, virtual ICopyFileProgessListener {
    explicit Progress(int stopAt = 0) : stopAt(stopAt) {}
    bool onProgress(uint64_t done, uint64_t total) override {
        reports.emplace_back(done, total);
        return stopAt == 0 || static_cast<int>(reports.size()) < stopAt;
    }
    int stopAt;
    std::vector<std::pair<uint64_t, uint64_t>> reports;
};

class CFileSystemManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGlobalObjFactory::getFactory().cleanup();
        manager = make<CFileSystemManager>();
        wpd = make<CFakeFileSystem>(L"wpd");
        manager->addFileSystem(wpd.get());
        getGlobalInstance<IStreamManager>()->addStreamFactory(wpd.get());
    }
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    P<CFileSystemManager> manager;
    P<CFakeFileSystem> wpd;
};

} // namespace

TEST_F(CFileSystemManagerTest, URIsNoFileSystemServesAreRefusedOrAnsweredFalse) {
    P<IURI> mtp = parse(L"mtp:///a.jpg");
    EXPECT_FALSE(manager->supportsURI(mtp));
    EXPECT_THROW(manager->createFileObject(mtp), CURITypeNotSupportedError);
    EXPECT_THROW(manager->createFolder(mtp, false), CURITypeNotSupportedError);
    EXPECT_FALSE(manager->deleteFile(mtp, false));
    EXPECT_FALSE(manager->fileExists(mtp));
    EXPECT_THROW(manager->getFileSize(mtp), CFileNotFoundError);
}

TEST_F(CFileSystemManagerTest, LaterRegistrationsAnswerLookupsFirstAndDeletesLast) {
    P<CFakeFileSystem> later = make<CFakeFileSystem>(L"wpd");
    later->addItem(L"/a.jpg", L"later", {1});
    wpd->addItem(L"/a.jpg", L"first", {1, 2});
    manager->addFileSystem(later.get());

    EXPECT_EQ(wideText(manager->createFileObject(parse(L"wpd:///a.jpg"))->getName()), L"later");
    EXPECT_TRUE(manager->deleteFile(parse(L"wpd:///a.jpg"), false));
    EXPECT_EQ(wpd->calls.back(), L"deleteFile wpd:///a.jpg");
    EXPECT_TRUE(later->calls.back().find(L"createFileObject") == 0);

    manager->removeFileSystem(later.get());
    manager->removeFileSystem(later.get());
    EXPECT_EQ(manager->getFileSystems().size(), 1u);
}

TEST_F(CFileSystemManagerTest, ExistenceFollowsTheFormOfTheURI) {
    wpd->addItem(L"/a.jpg", L"a.jpg", {1, 2, 3});
    EXPECT_TRUE(manager->fileExists(parse(L"wpd:///a.jpg")));
    EXPECT_FALSE(manager->fileExists(parse(L"wpd:///a.jpg/")));
    EXPECT_FALSE(manager->folderExists(parse(L"wpd:///a.jpg")));
    EXPECT_FALSE(manager->fileExists(P<IURI>(CURI::create())));
    EXPECT_EQ(manager->getFileSize(parse(L"wpd:///a.jpg")), 3u);
    EXPECT_THROW(manager->getFileSize(parse(L"wpd:///a.jpg/")), CFileNotFoundError);
    EXPECT_THROW(manager->getFileSize(parse(L"wpd:///none.jpg")), CFileNotFoundError);
}

TEST_F(CFileSystemManagerTest, CopyTheTargetsFileSystemMakesNeedsNoStreams) {
    wpd->addItem(L"/a.jpg", L"a.jpg", {1});
    manager->copyFile(parse(L"wpd:///a.jpg"), parse(L"wpd:///b.jpg"), false, nullptr);
    EXPECT_EQ(wpd->calls.back(), L"copyFile wpd:///a.jpg wpd:///b.jpg");
    EXPECT_THROW(manager->copyFile(parse(L"wpd:///a.jpg"), parse(L"wpd:///b/"), false, nullptr), CInvalidArgError);
    EXPECT_THROW(manager->moveFile(parse(L"wpd:///a/"), parse(L"wpd:///b.jpg"), false), CInvalidArgError);
    EXPECT_THROW(manager->moveFolder(parse(L"wpd:///a/"), parse(L"wpd:///b"), false), CInvalidArgError);
}

TEST_F(CFileSystemManagerTest, FolderMoveIntoItselfIsRefusedBeforeAnythingIsDeleted) {
    EXPECT_THROW(manager->moveFolder(parse(L"wpd:///a/"), parse(L"wpd:///a/b/"), true), CInvalidArgError);
    EXPECT_THROW(manager->moveFolder(parse(L"wpd:///a/b/"), parse(L"wpd:///a/"), true), CInvalidArgError);
    EXPECT_THROW(manager->moveFolder(parse(L"wpd:///a/"), parse(L"wpd:///a/"), true), CInvalidArgError);
    EXPECT_TRUE(wpd->calls.empty());
}

TEST(CopyStreamWithProgressTest, ReportsAfterEachReadAndStopsBeforeWritingWhenAsked) {
    std::vector<uint8_t> bytes(100000, 5);
    struct Case {
        int stopAt;
        bool completed;
        int64_t written;
        std::vector<std::pair<uint64_t, uint64_t>> reports;
    } cases[] = {
        {0, true, 100000, {{65536, 100000}, {100000, 100000}}},
        {2, false, 65536, {{65536, 100000}, {100000, 100000}}},
        {1, false, 0, {{65536, 100000}}},
    };
    for (const Case& c : cases) {
        P<CMemoryBlock> block = CMemoryBlock::create(static_cast<int32_t>(bytes.size()), bytes.data());
        P<CMemoryIOStream> input = CMemoryIOStream::create(block.get());
        P<CMemoryIOStream> output = CMemoryIOStream::create();
        P<Progress> progress = make<Progress>(c.stopAt);
        EXPECT_EQ(copyStreamWithProgress(*input, *output, progress, 0), c.completed) << c.stopAt;
        EXPECT_EQ(output->getSize(), c.written) << c.stopAt;
        EXPECT_EQ(progress->reports, c.reports) << c.stopAt;
    }
    P<CMemoryIOStream> empty = CMemoryIOStream::create();
    P<CMemoryIOStream> output = CMemoryIOStream::create();
    P<Progress> progress = make<Progress>();
    EXPECT_TRUE(copyStreamWithProgress(*empty, *output, progress, 16));
    EXPECT_TRUE(progress->reports.empty());
}
