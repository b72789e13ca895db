// The base screen as drawn, under both status bars: a root screen with its
// title and the footer's two buttons, and a pushed screen with the back
// arrow, in the default skin (white header) and a coloured one. Pixels are
// checked where the header colour, the title, the arrow and the footer
// buttons must be; the snapshots are written for a person to look at.

#include "BaseScreenTestSupport.h"
#include "Button.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::Color;
using platform::Rect;

class BaseScreenSnapshotTest : public BaseScreenProfileTest {
protected:
    std::shared_ptr<BaseScreenProbe> screenWith(const std::string& title, bool back) {
        auto screen = std::make_shared<BaseScreenProbe>();
        screen->qv_isGotoBack = back;
        screen->setTitle(title);
        screen->createHeadAndFoot();
        return screen;
    }

    // Dark text: all three channels well below the page's.
    static bool isDarkInk(Color c) { return c.alpha > 0.5 && c.red < 0.55 && c.green < 0.55 && c.blue < 0.55; }

    // Header colour away from the title, the status bar's top and the back
    // button; the title's ink centred on the screen.
    void checkHeader(const PixelProbe& probe, Color header) {
        const double bar = GetParam().statusBarHeight;
        for (const platform::Point p : {platform::Point{200, 4}, platform::Point{340, bar + 22},
                                        platform::Point{30, bar + 42}}) {
            EXPECT_TRUE(PixelProbe::near(probe.at(p), header))
                << p.x << "," << p.y << ": " << PixelProbe::describe(probe.at(p));
        }
        const Rect titleArea(60, tall() ? 56 : 32, 255, 20);
        const Rect ink = probe.inkBounds(titleArea, isDarkInk);
        ASSERT_FALSE(ink.isEmpty()) << "no title drawn";
        EXPECT_NEAR(ink.midX(), 187.5, 3);
        EXPECT_GT(ink.height(), 10);
    }
};
BASE_SCREEN_ON_BOTH_PHONES(BaseScreenSnapshotTest);

TEST_P(BaseScreenSnapshotTest, TitleFooterButtonsAndBackArrow) {
    const double bar = GetParam().statusBarHeight;
    const double height = screenHeight();
    const double footer = tall() ? 93 : 59;

    // The root screen: title and the footer's buttons.
    home->view()->removeFromSuperview();
    auto root = screenWith("发现", false);
    navigation->setViewControllers({root}, false);
    home = root;
    driver->layout();
    driver->writeSnapshot("root");
    {
        PixelProbe probe(window->snapshot());
        checkHeader(probe, Color::whiteColor());
        // No back arrow: the header's left end is plain.
        EXPECT_EQ(probe.count(Rect(4, bar, 40, 40), isDarkInk), 0);
        // The separator line over the footer, the page colour above it.
        EXPECT_TRUE(PixelProbe::near(probe.at({10, height - footer + 0.2}), Color::white(0.9), 0.04));
        EXPECT_TRUE(PixelProbe::near(probe.at({10, height - footer - 3}), UIFactory::sharedUIFactory().globalBgColor));
        // The middle button's red pill and white microphone, the right
        // button's white face and red pin.
        const Rect mid = driver->frameInWindow(*root->qv_footerBtnMid);
        const Rect right = driver->frameInWindow(*root->qv_footerBtnRight);
        const Color red = Color::fromRgb(0xEF3C34);
        struct Spot {
            const char* what;
            platform::Point at;
            Color colour;
        };
        for (const Spot& spot : {Spot{"pill", {mid.minX() + 12, mid.midY()}, red},
                                 Spot{"microphone", {mid.midX(), mid.minY() + 12}, Color::whiteColor()},
                                 Spot{"right face", {right.minX() + 8, right.midY()}, Color::whiteColor()},
                                 Spot{"pin", {right.midX(), right.minY() + 8}, red}}) {
            EXPECT_TRUE(PixelProbe::near(probe.at(spot.at), spot.colour))
                << spot.what << ": " << PixelProbe::describe(probe.at(spot.at));
        }
    }

    // A pushed screen: the back arrow, no footer buttons.
    auto pushed = screenWith("设置", true);
    pushAndSettle(pushed);
    driver->writeSnapshot("pushed");
    {
        PixelProbe probe(window->snapshot());
        checkHeader(probe, Color::whiteColor());
        // The arrow sits in the middle of its 40-point button.
        const Rect arrow = probe.inkBounds(Rect(4, bar, 40, 40), isDarkInk);
        ASSERT_FALSE(arrow.isEmpty()) << "no back arrow drawn";
        EXPECT_NEAR(arrow.midX(), 24, 3);
        EXPECT_NEAR(arrow.midY(), bar + 20, 3);
        EXPECT_GT(arrow.height(), 12);
        EXPECT_LT(arrow.width(), arrow.height()); // a chevron pointing left
        // No footer buttons either.
        const auto isRed = [](Color c) { return c.red > 0.8 && c.green < 0.4; };
        EXPECT_EQ(probe.count(Rect(0, height - footer + 2, 375, footer - 2), isRed), 0);
    }
}

TEST_P(BaseScreenSnapshotTest, ColouredSkinsColourTheHeader) {
    QV_SkinManage::sharedInstance().switchSkinIndex(2);
    const Color orange = Color::fromRgb(0xFFAD69);
    ASSERT_TRUE(PixelProbe::near(UIFactory::sharedUIFactory().navigatorBgColor(), orange, 0.01));
    auto pushed = screenWith("设置", true);
    pushAndSettle(pushed);
    driver->writeSnapshot("skin2");
    PixelProbe probe(window->snapshot());
    checkHeader(probe, orange);
    EXPECT_FALSE(probe.inkBounds(Rect(4, GetParam().statusBarHeight, 40, 40), isDarkInk).isEmpty());
}

} // namespace
