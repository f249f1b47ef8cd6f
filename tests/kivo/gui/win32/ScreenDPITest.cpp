/*
 * Checks how sizes meant for 96 DPI are scaled to the screen, mostly with fakes in the screen's
 * place. useScreen fills three globals, points the replaceable function table at readers of them
 * and drops the remembered DPI; the fixture puts the saved table back after each test. The DPI is
 * kept once it has been read, so a change to the globals shows in a result only after
 * forgetScreenDPI.
 */
#include "kivo/gui/win32/ScreenDPI.h"

#include "kivo/CArray.h"
#include "kivo/CObject.h"
#include "kivo/IDisplayInformation.h"
#include "kivo/win32/CDisplaySetting.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace kivo;
using namespace kivo::gui::win32;

namespace {

// One display whose current mode reports the given pixels per inch.
class CFakeDisplay : public CObject, public virtual IDisplayInformation {
public:
    explicit CFakeDisplay(int logPixels) : m_logPixels(logPixels) {}
    String getName() override { return String("fake display"); }
    DisplayRect getRect() override { return DisplayRect(); }
    P<IDisplaySetting> getCurrentSetting() override {
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        mode.dmLogPixels = WORD(m_logPixels);
        return make<kivo::win32::CDisplaySetting>(mode);
    }
    P<IArray> getSettings() override { return createArray(); }

private:
    int m_logPixels;
};

// fakeDisplays takes no arguments, so what it reports has to live outside the test.
bool g_aware = false;
int g_displays = 1;
int g_logPixels = 96;

P<IArray> fakeDisplays() {
    P<IArray> displays = createArray();
    // Displays after the first report 240, so scaling by the wrong one shows: 96 would become 240
    // instead of 120.
    for (int i = 0; i < g_displays; ++i)
        displays->add(make<CFakeDisplay>(i == 0 ? g_logPixels : 240));
    return displays;
}

class ScreenDPITest : public ::testing::Test {
protected:
    void SetUp() override { m_system = screenDPIFunctions(); }
    // The remembered DPI has to go too, or the next test could scale by a fake screen.
    void TearDown() override {
        screenDPIFunctions() = m_system;
        forgetScreenDPI();
    }

    static void useScreen(bool aware, int displays, int logPixels) {
        g_aware = aware;
        g_displays = displays;
        g_logPixels = logPixels;
        screenDPIFunctions() = ScreenDPIFunctions{[] { return g_aware; }, &fakeDisplays};
        forgetScreenDPI();
    }

private:
    ScreenDPIFunctions m_system;
};

} // namespace

TEST_F(ScreenDPITest, ScalesFrom96DPIToTheFirstDisplaysDPIRoundingHalfUp) {
    useScreen(true, 2, 120);
    struct Case {
        int value, expected;
    };
    // The factor is 120 / 96 = 1.25: 9 gives 11.25 and so 11, while 8 gives exactly 10.
    const Case cases[] = {{96, 120}, {9, 11}, {0, 0}, {8, 10}, {16, 20}, {1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(scaleByScreenDPI(c.value), c.expected) << c.value;
}

TEST_F(ScreenDPITest, KeepsSizesWhereTheProcessDrawsAt96DPI) {
    struct Screen {
        const char* what;
        bool aware;
        int displays, logPixels;
    };
    const Screen screens[] = {
        {"not DPI aware", false, 1, 144},
        {"no display", true, 0, 144},
        {"a mode without DPI", true, 1, 0},
        {"96 DPI", true, 1, 96},
    };
    for (const Screen& s : screens) {
        useScreen(s.aware, s.displays, s.logPixels);
        for (int value : {0, 1, 9, 96, 1000})
            EXPECT_EQ(scaleByScreenDPI(value), value) << s.what;
    }
}

TEST_F(ScreenDPITest, ReadsTheScreenOnceAndKeepsIt) {
    useScreen(true, 1, 144);
    EXPECT_EQ(scaleByScreenDPI(96), 144);
    // The factor of 1.5 from the first call stays in use until it is forgotten; then 192 / 96
    // gives 2.
    g_logPixels = 192;
    EXPECT_EQ(scaleByScreenDPI(96), 144);
    forgetScreenDPI();
    EXPECT_EQ(scaleByScreenDPI(96), 192);
}

TEST_F(ScreenDPITest, TheSystemsOwnScreenUnderWineDrawsAt96DPI) {
    forgetScreenDPI();
    EXPECT_EQ(scaleByScreenDPI(96), 96);
    EXPECT_EQ(scaleByScreenDPI(9), 9);
}
