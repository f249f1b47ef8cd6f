// WMDM's ticks as bytes for the copy-progress listener, and the listener's
// refusal as a cancelled transfer.
#include "kivo/filesystem/wmd/win32/CWMDFileProgress.h"

#include "kivo/CObject.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using kivo::win32::TComPointer;
using Report = std::pair<int64_t, int64_t>;

// Keeps the reports in order, the refused one included, since each is stored before the answer is
// chosen.
class CRecordingListener : public CObject, public virtual ICopyFileProgressListener {
public:
    // Refuses the report of that number, counted from 1; 0: never.
    explicit CRecordingListener(int refuseAt = 0) : m_refuseAt(refuseAt) {}
    bool onProgress(int64_t done, int64_t total) override {
        reports.emplace_back(done, total);
        // The size after storing is the number of this report, at least 1, so a m_refuseAt of 0
        // never matches.
        return static_cast<int>(reports.size()) != m_refuseAt;
    }
    std::vector<Report> reports;

private:
    int m_refuseAt;
};

TComPointer<CWMDFileProgress> progressFor(ICopyFileProgressListener* listener, int64_t total) {
    return TComPointer<CWMDFileProgress>(new CWMDFileProgress(listener, total));
}

// The size is divided by the announced ticks: 1000000 / 100 is 10000 bytes per tick, so 25 ticks
// make 250000. 150 ticks would make 1500000 and are cut to the size. Begin reports 0 and End
// reports the full size once more.
TEST(CWMDFileProgressTest, TicksBecomeBytesOfTheFileNeverMoreThanItsSize) {
    P<CRecordingListener> listener = make<CRecordingListener>();
    auto progress = progressFor(listener.get(), 1000000);
    EXPECT_EQ(progress->Begin(100), S_OK);
    EXPECT_EQ(progress->Progress(25), S_OK);
    EXPECT_EQ(progress->Progress(150), S_OK);
    EXPECT_EQ(progress->End(), S_OK);
    EXPECT_EQ(listener->reports,
              (std::vector<Report>{{0, 1000000}, {250000, 1000000}, {1000000, 1000000}, {1000000, 1000000}}));
}

TEST(CWMDFileProgressTest, MoreTicksThanBytesReportNothingUntilTheEnd) {
    // 0 ticks divide nothing and leave the bytes per tick at 0.
    for (DWORD ticks : {100u, 0u}) {
        P<CRecordingListener> listener = make<CRecordingListener>();
        // The division is one of whole numbers: 10 bytes over 100 ticks give 0 per tick, so 50
        // ticks still report 0. The final report uses the size itself and therefore reaches 10.
        auto progress = progressFor(listener.get(), 10);
        EXPECT_EQ(progress->Begin3(GUID(), ticks, nullptr), S_OK);
        EXPECT_EQ(progress->Progress3(GUID(), 50, nullptr), S_OK);
        EXPECT_EQ(progress->End3(GUID(), S_OK, nullptr), S_OK);
        EXPECT_EQ(listener->reports, (std::vector<Report>{{0, 10}, {0, 10}, {10, 10}})) << ticks;
    }
}

// A refusal is returned to WMDM as WMDM_E_USER_CANCELLED and remembered. End then succeeds without
// a report, and getResult keeps the cancellation, so the caller can tell it from a finished
// transfer.
TEST(CWMDFileProgressTest, ARefusalCancelsAndSilencesTheEnd) {
    P<CRecordingListener> atBegin = make<CRecordingListener>(1);
    auto first = progressFor(atBegin.get(), 100);
    EXPECT_EQ(first->Begin(10), WMDM_E_USER_CANCELLED);
    EXPECT_EQ(first->End(), S_OK);
    EXPECT_EQ(first->getResult(), WMDM_E_USER_CANCELLED);
    EXPECT_EQ(atBegin->reports.size(), 1u);

    P<CRecordingListener> atProgress = make<CRecordingListener>(2);
    auto second = progressFor(atProgress.get(), 100);
    EXPECT_EQ(second->Begin(10), S_OK);
    // 100 bytes over 10 ticks are 10 per tick, so the refused report is the one of 50 bytes.
    EXPECT_EQ(second->Progress(5), WMDM_E_USER_CANCELLED);
    EXPECT_EQ(second->End(), S_OK);
    EXPECT_EQ(atProgress->reports, (std::vector<Report>{{0, 100}, {50, 100}}));

    // A failed transfer makes no final report either.
    P<CRecordingListener> failed = make<CRecordingListener>();
    auto third = progressFor(failed.get(), 100);
    third->Begin(10);
    // End2 brings the transfer's own result, which getResult hands on. Its return value is S_OK
    // all the same, as it tells how the notification went and not the transfer.
    EXPECT_EQ(third->End2(E_FAIL), S_OK);
    EXPECT_EQ(third->getResult(), E_FAIL);
    EXPECT_EQ(failed->reports.size(), 1u);
}

// The listener is optional, so a null one must be neither called nor taken for a refusal.
TEST(CWMDFileProgressTest, WithoutAListenerEveryCallSucceeds) {
    auto progress = progressFor(nullptr, 100);
    EXPECT_EQ(progress->Begin(10), S_OK);
    EXPECT_EQ(progress->Progress(5), S_OK);
    EXPECT_EQ(progress->End(), S_OK);
    for (REFIID id : {IID_IWMDMProgress, IID_IWMDMProgress2, IID_IWMDMProgress3}) {
        void* answer = nullptr;
        EXPECT_EQ(progress->QueryInterface(id, &answer), S_OK);
        // A successful QueryInterface adds a reference, which has to be given back here or the
        // object would outlive its pointer.
        static_cast<IUnknown*>(answer)->Release();
    }
    void* other = nullptr;
    EXPECT_EQ(progress->QueryInterface(IID_IWMDMOperation, &other), E_NOINTERFACE);
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
