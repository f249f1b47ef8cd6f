// The monitor queries and the display-size check. The check's cases run on
// monitors played by a subclass, which also records the message boxes
// instead of showing them: under a headless Wine a real one would block.
#include "kivo/win32/CSystemInformation.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::wideText;

namespace {

using MonitorInfo = CSystemInformation::MonitorInfo;

// Replaces the two virtual methods through which the class reads the monitors and shows a box. The
// queries and the size check themselves are inherited unchanged, so the tests run the real code on
// made-up screens.
class CPlayedMonitors : public CSystemInformation {
public:
    struct MessageBox {
        HWND owner;
        std::wstring message;
        std::wstring caption;
    };

    std::vector<MonitorInfo> monitors;
    bool enumerationFails = false;
    int enumerations = 0;
    std::vector<MessageBox> shown;

protected:
    bool enumerateMonitors(std::vector<MonitorInfo>& list) override {
        // Counted before the failure check, so that failed attempts show up in the count too.
        ++enumerations;
        if (enumerationFails)
            return false;
        // The list is copied on every call, so a test can change monitors between two queries and
        // see the effect in the next one.
        list = monitors;
        return true;
    }
    void showMessageBox(HWND owner, const String& message, const String& caption) override {
        shown.push_back(MessageBox{owner, wideText(message), wideText(caption)});
    }
};

MonitorInfo monitorOf(int width, int height, int dpi) {
    return MonitorInfo{0, 0, width, height, 32, dpi};
}

const wchar_t kWidthText[] =
    L"Viewer is designed for a minimum horizontal screen resolution of %X pixels at a scaling of %D DPI. "
    L"To avoid graphical problems please switch to a higher resolution.";
const wchar_t kHeightText[] =
    L"Viewer is designed for a minimum vertical screen resolution of %Y pixels at a scaling of %D DPI. "
    L"To avoid graphical problems please switch to a higher resolution.";
const wchar_t kSizeText[] = L"Viewer is designed for a minimum screen resolution of %X x %Y at a scaling of %D DPI. "
                            L"To avoid graphical problems please switch to a higher resolution.";

// Fills a template with the numbers a message should name. The 2 is the length of a placeholder
// such as %X. Only the first occurrence is replaced, which is enough because no template holds one
// twice. A placeholder the template lacks is skipped, so callers pass an empty text for it:
// kWidthText with 1281 and 96 reads "of 1281 pixels at a scaling of 96 DPI".
std::wstring filled(const wchar_t* text, const wchar_t* x, const wchar_t* y, const wchar_t* dpi) {
    std::wstring result = text;
    const std::pair<const wchar_t*, const wchar_t*> fields[] = {{L"%X", x}, {L"%Y", y}, {L"%D", dpi}};
    for (const auto& field : fields) {
        size_t at = result.find(field.first);
        if (at != std::wstring::npos)
            result.replace(at, 2, field.second);
    }
    return result;
}

// The minimums are sizes at 96 DPI, while the message names them as scaled to the monitor's DPI.
struct SizeCase {
    const char* name;
    std::vector<MonitorInfo> monitors;
    int minimumWidth;
    int minimumHeight;
    bool fits;
    std::wstring message;  // empty: none shown
};

// A minimum is scaled before it is compared: at 144 DPI, 1280 becomes 1920, so a width of 1600
// fails and 1920 fits. Zero or less means that this side is not checked. With two positive
// minimums the message names both, even if one is met: 1920 x 1000 at 144 DPI satisfies 1920 but
// not 720 scaled to 1080. A new case needs a message exactly when the answer is false.
std::vector<SizeCase> sizeCases() {
    return {
        {"NoRequirement", {monitorOf(640, 480, 96)}, 0, 0, true, L""},
        {"NegativeMinimumsAreNoRequirement", {monitorOf(640, 480, 96)}, -1, -800, true, L""},
        {"ExactWidthAt96Fits", {monitorOf(1280, 1024, 96)}, 1280, 0, true, L""},
        {"OnePixelTooNarrowAt96", {monitorOf(1280, 1024, 96)}, 1281, 0, false,
         filled(kWidthText, L"1281", L"", L"96")},
        {"At144TheMinimumGrowsByHalf", {monitorOf(1600, 1200, 144)}, 1280, 0, false,
         filled(kWidthText, L"1920", L"", L"144")},
        {"At144TheScaledMinimumFits", {monitorOf(1920, 1200, 144)}, 1280, 0, true, L""},
        {"At120TheScaledMinimumIsTruncated", {monitorOf(1929, 1200, 120)}, 1544, 0, true, L""},
        {"At120OnePixelBelowTheTruncatedMinimum", {monitorOf(1928, 1200, 120)}, 1544, 0, false,
         filled(kWidthText, L"1929", L"", L"120")},
        {"HeightAlone", {monitorOf(1600, 800, 96)}, 0, 900, false, filled(kHeightText, L"", L"900", L"96")},
        {"NegativeWidthChecksHeightAlone", {monitorOf(800, 800, 96)}, -1, 900, false,
         filled(kHeightText, L"", L"900", L"96")},
        {"HeightAloneFitsWhateverTheWidth", {monitorOf(320, 900, 96)}, 0, 900, true, L""},
        {"BothTooSmall", {monitorOf(1024, 768, 96)}, 1280, 1024, false,
         filled(kSizeText, L"1280", L"1024", L"96")},
        {"BothNamedWhenOnlyHeightFails", {monitorOf(1920, 1000, 144)}, 1280, 720, false,
         filled(kSizeText, L"1920", L"1080", L"144")},
        {"BothFit", {monitorOf(1280, 1024, 96)}, 1280, 1024, true, L""},
        {"OnlyTheFirstMonitorCounts", {monitorOf(1024, 768, 96), monitorOf(2560, 1440, 96)}, 1280, 720, false,
         filled(kSizeText, L"1280", L"720", L"96")},
        {"ASmallSecondMonitorDoesNotMatter", {monitorOf(2560, 1440, 96), monitorOf(640, 480, 96)}, 1280, 720, true,
         L""},
        // Nothing is large enough without a monitor; the sizes are named at 96 DPI.
        {"NoMonitorAtAll", {}, 1280, 0, false, filled(kWidthText, L"1280", L"", L"96")},
    };
}

TEST(CSystemInformationSizeCheckTest, AnswersAndMessagesForEachCase) {
    // A made-up handle. It is compared but not used as a window, because the overridden
    // showMessageBox merely records it.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    for (const SizeCase& c : sizeCases()) {
        SCOPED_TRACE(c.name);
        // Every case runs with and without the message, since the flag may change what is shown
        // but not the answer.
        for (bool showMessage : {true, false}) {
            SCOPED_TRACE(showMessage ? "with message" : "without message");
            // A new object for each run starts with an empty record, so the count of one below
            // belongs to this call alone.
            P<CPlayedMonitors> system = make<CPlayedMonitors>();
            system->monitors = c.monitors;
            EXPECT_EQ(c.fits, system->CheckAvailableDisplaySize(c.minimumWidth, c.minimumHeight, String("Viewer"),
                                                                showMessage, owner));
            if (!showMessage || c.message.empty()) {
                EXPECT_TRUE(system->shown.empty());
                continue;
            }
            // An assertion and not an expectation, because the lines below index the first entry
            // and must not run on an empty record.
            ASSERT_EQ(1u, system->shown.size());
            EXPECT_EQ(c.message, system->shown[0].message);
            EXPECT_EQ(L"Screen resolution not supported", system->shown[0].caption);
            EXPECT_EQ(owner, system->shown[0].owner);
        }
    }
}

TEST(CSystemInformationSizeCheckTest, WithoutRequirementNoMonitorIsQueried) {
    P<CPlayedMonitors> system = make<CPlayedMonitors>();
    // Any query of the monitors would now end in an error, so the true answer and the count of 0
    // together show that the check returns before it enumerates.
    system->enumerationFails = true;
    EXPECT_TRUE(system->CheckAvailableDisplaySize(0, -3, String("Viewer"), true, nullptr));
    EXPECT_EQ(0, system->enumerations);
    EXPECT_TRUE(system->shown.empty());
}

TEST(CSystemInformationSizeCheckTest, PlaceholdersAreFilledInLocalisedTexts) {
    P<IStringLocalizer> localizer = getGlobalInstance<IStringLocalizer>();
    // The application name appears twice to show that every occurrence is filled, not just the
    // first.
    localizer->setText(String("kivo.CDisplayInformation.MonitorWidth.Message"),
                       String(L"%APPNAME%: %XRES% px @ %DPISCALE% (%APPNAME%)"));
    // The caption has one key for all checks: the text set under MonitorSize is expected below,
    // although the message is the one for the width alone.
    localizer->setText(String("kivo.CDisplayInformation.MonitorSize.Caption"), String(L"Zu klein"));
    P<CPlayedMonitors> system = make<CPlayedMonitors>();
    system->monitors = {monitorOf(800, 600, 120)};
    // The width needed is 960 * 120 / 96 = 1200, more than the 800 the monitor has, and 1200 is
    // the number the message must name.
    EXPECT_FALSE(system->CheckAvailableDisplaySize(960, 0, String("Viewer"), true, nullptr));
    // The localizer is shared by the whole process. It is cleared before the assertion, which
    // would leave the function on failure and let these texts reach later tests.
    localizer->clear();
    ASSERT_EQ(1u, system->shown.size());
    EXPECT_EQ(L"Viewer: 1200 px @ 120 (Viewer)", system->shown[0].message);
    EXPECT_EQ(L"Zu klein", system->shown[0].caption);
}

TEST(CSystemInformationMonitorTest, QueriesReadThePlayedMonitorsInOrder) {
    P<CPlayedMonitors> system = make<CPlayedMonitors>();
    // The two monitors differ in every value checked below, so an answer taken from the wrong
    // index is noticed. The second lies to the left of the first, which makes its x negative.
    system->monitors = {MonitorInfo{0, 0, 1920, 1080, 32, 120}, MonitorInfo{-1280, 56, 1280, 1024, 16, 96}};
    EXPECT_EQ(2, system->getMonitorCount());
    int x = 0, y = 0, width = 0, height = 0;
    system->getMonitorRect(1, x, y, width, height);
    EXPECT_EQ(-1280, x);
    EXPECT_EQ(56, y);
    EXPECT_EQ(1280, width);
    EXPECT_EQ(1024, height);
    EXPECT_EQ(16, system->getMonitorBitsPerPixel(1));
    EXPECT_EQ(120, system->GetMontiorDPI(0));
}

TEST(CSystemInformationMonitorTest, EveryQuerySeesTheMonitorsOfItsTime) {
    P<CPlayedMonitors> system = make<CPlayedMonitors>();
    system->monitors = {monitorOf(1024, 768, 96)};
    EXPECT_EQ(1, system->getMonitorCount());
    // Changes the monitors between two queries on the same object. A list kept from the first
    // query would still give one monitor and fail here.
    system->monitors.push_back(monitorOf(1920, 1080, 96));
    EXPECT_EQ(2, system->getMonitorCount());
    EXPECT_EQ(96, system->GetMontiorDPI(1));
    system->monitors.clear();
    EXPECT_EQ(0, system->getMonitorCount());
}

TEST(CSystemInformationMonitorTest, IndexOutsideTheMonitorsIsAnInvalidArgument) {
    P<CPlayedMonitors> system = make<CPlayedMonitors>();
    // 7 is a value that no played monitor has, so a write that happened before the throw would
    // show in the checks at the end.
    int x = 7, y = 7, width = 7, height = 7;
    for (size_t count : {0u, 2u}) {
        system->monitors.assign(count, monitorOf(1024, 768, 96));
        // Tries the index just below the range and the first two past its end: -1, 0 and 1 without
        // monitors, -1, 2 and 3 with two. The casts give the list one element type, which the loop
        // needs.
        for (int index : {-1, int(count), int(count) + 1}) {
            SCOPED_TRACE(testing::Message() << count << " monitors, index " << index);
            EXPECT_THROW(system->getMonitorRect(index, x, y, width, height), CInvalidArgError);
            EXPECT_THROW(system->getMonitorBitsPerPixel(index), CInvalidArgError);
            EXPECT_THROW(system->GetMontiorDPI(index), CInvalidArgError);
        }
    }
    // Nothing is written on failure.
    EXPECT_EQ(7, x);
    EXPECT_EQ(7, height);
}

TEST(CSystemInformationMonitorTest, FailedEnumerationIsAnErrorOfEveryMonitorQuery) {
    P<CPlayedMonitors> system = make<CPlayedMonitors>();
    system->enumerationFails = true;
    int x, y, width, height;
    // Runs a query that must throw. ADD_FAILURE is reached only if the query returns normally. An
    // exception that is not a CError is not caught here and fails the test through the framework.
    auto expectError = [](const std::function<void()>& query) {
        try {
            query();
            ADD_FAILURE() << "no error";
        } catch (const CError& error) {
            EXPECT_EQ(L"Error while fetching monitor information", wideText(error.getMessage()));
            EXPECT_EQ(L"Error", wideText(error.getType()));
        }
    };
    expectError([&] { system->getMonitorCount(); });
    expectError([&] { system->getMonitorRect(0, x, y, width, height); });
    expectError([&] { system->getMonitorBitsPerPixel(0); });
    expectError([&] { system->GetMontiorDPI(0); });
    // The minimum height of 600 matters: without a positive minimum the check would answer true
    // and not query the monitors at all.
    expectError([&] { system->CheckAvailableDisplaySize(0, 600, String("Viewer"), true, nullptr); });
    // The failed check asked for a message, yet the error must take its place and no box may
    // appear.
    EXPECT_TRUE(system->shown.empty());
}

// What Windows (here Wine's null display driver) reports, asked the way
// the class asks it.
struct ScreenFacts {
    int bitsPerPixel;
    int dpi;
};

ScreenFacts screenFacts() {
    // A null window gives the device context of the whole screen. It is shared with the system, so
    // it must be released, and the two values are read before that.
    HDC screen = GetDC(nullptr);
    ScreenFacts facts = {GetDeviceCaps(screen, BITSPIXEL), GetDeviceCaps(screen, LOGPIXELSX)};
    ReleaseDC(nullptr, screen);
    return facts;
}

TEST(CSystemInformationMonitorTest, RealMonitorsMatchWhatWindowsReports) {
    P<CSystemInformation> system = make<CSystemInformation>();
    int count = system->getMonitorCount();
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), count);
    ASSERT_GE(count, 1);
    ScreenFacts facts = screenFacts();
    // The facts describe the screen as a whole, so the same colour depth and DPI are expected of
    // every monitor.
    for (int index = 0; index < count; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(facts.bitsPerPixel, system->getMonitorBitsPerPixel(index));
        EXPECT_EQ(facts.dpi, system->GetMontiorDPI(index));
    }

    // The first monitor enumerated is the primary one, at the origin.
    int x = -1, y = -1, width = 0, height = 0;
    // x and y start at -1 because the expected origin is 0: a call that wrote nothing would
    // otherwise pass. SM_CXSCREEN and SM_CYSCREEN give the size of the primary monitor.
    system->getMonitorRect(0, x, y, width, height);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
    EXPECT_THROW(system->GetMontiorDPI(count), CInvalidArgError);

    RECT area;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    // The work area is the primary monitor without the taskbar. The right and bottom edges of a
    // RECT lie just outside it, so the plain differences are the width and height.
    system->getWorkArea(x, y, width, height);
    EXPECT_EQ(area.left, x);
    EXPECT_EQ(area.top, y);
    EXPECT_EQ(area.right - area.left, width);
    EXPECT_EQ(area.bottom - area.top, height);
}

TEST(CSystemInformationMonitorTest, RealScreenIsWinesOneMonitor) {
    // Wine's ntdll exports this function and that of Windows does not. The fixed sizes below hold
    // for Wine's null display alone, so elsewhere the test is skipped.
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "not running under Wine";
    P<CSystemInformation> system = make<CSystemInformation>();
    EXPECT_EQ(1, system->getMonitorCount());
    int x, y, width, height;
    system->getMonitorRect(0, x, y, width, height);
    EXPECT_EQ(1024, width);
    EXPECT_EQ(768, height);
    EXPECT_EQ(96, system->GetMontiorDPI(0));
    EXPECT_EQ(32, system->getMonitorBitsPerPixel(0));
    // Message boxes stay off: a real one would wait for a user.
    EXPECT_TRUE(system->CheckAvailableDisplaySize(1024, 768, String("Viewer"), false, nullptr));
    // One pixel more than the screen has must fail on either side, while the exact size above
    // fits. At 96 DPI the minimums are compared unscaled.
    EXPECT_FALSE(system->CheckAvailableDisplaySize(1025, 0, String("Viewer"), false, nullptr));
    EXPECT_FALSE(system->CheckAvailableDisplaySize(0, 769, String("Viewer"), false, nullptr));
}

} // namespace
