/*
 * Checks passing overlays, toasts and the progress hud, as time moves on and touches land. The
 * tests run in a key window, show an overlay, step the time with advance() and read the result
 * through the driver, the hud itself or the shared PresentationList. That list is shared between
 * tests, so the fixture resets it before the base class tears down.
 */
#include "PresentationList.h"
#include "ProgressHud.h"
#include "Toast.h"
#include "UiTest.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class ToastTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        PresentationList::shared().resetForTesting();
        UiTest::TearDown();
    }
    using Texts = std::vector<std::string>;
};

TEST_F(ToastTest, ToastsGoAwayByThemselvesAfterTheirDuration) {
    Toast::show("Copied");
    advance(1.0);
    Toast::show("Sent", 3.0);
    EXPECT_EQ(driver->toastTexts(), (Texts{"Copied", "Sent"}));
    EXPECT_NE(driver->findByText("Copied"), nullptr);
    // One second has already passed, so this stops 0.01 short of the default duration and the next
    // step ends 0.01 past it. "Sent" started at 1.0 and runs to 4.0, so it outlives "Copied".
    advance(Toast::kDefaultDuration - 1.0 - 0.01);
    EXPECT_EQ(driver->toastTexts(), (Texts{"Copied", "Sent"}));
    advance(0.02);
    EXPECT_EQ(driver->toastTexts(), (Texts{"Sent"}));
    EXPECT_EQ(driver->findByText("Copied"), nullptr);
    advance(3.0);
    EXPECT_TRUE(driver->toastTexts().empty());
    EXPECT_TRUE(PresentationList::shared().items().empty());
}

TEST_F(ToastTest, ToastSitsAboveEverythingNearTheBottomAndLetsTouchesThrough) {
    auto under = add(std::make_shared<View>(window->bounds()));
    auto toast = Toast::show("Network unavailable");
    auto later = add(std::make_shared<View>(Rect(0, 0, 10, 10)));
    driver->layout();
    auto panel = toast->presentationView();
    ASSERT_NE(panel, nullptr);
    const Rect frame = panel->frameInWindow();
    EXPECT_NEAR(frame.x() + frame.width() / 2, Screen::width() / 2, 0.5);
    EXPECT_GT(frame.y(), Screen::height() / 2);
    EXPECT_LT(frame.maxY(), Screen::height() - Screen::current().safeAreaInsets.bottom);
    // The panel's centre must hit the full-window view beneath it. The later view covers only a 10
    // by 10 corner, so it cannot be the answer here.
    EXPECT_EQ(driver->viewAt({frame.x() + frame.width() / 2, frame.y() + frame.height() / 2}), under);
    (void)later;
}

TEST_F(ToastTest, HudTakesTouchesShowsProgressAndHidesAfterADelay) {
    auto button = add(std::make_shared<View>(window->bounds()));
    auto hud = ProgressHud::show("Uploading");
    EXPECT_EQ(PresentationList::shared().items().size(), 1u);
    EXPECT_EQ(PresentationList::shared().items()[0]->kind(), PresentationKind::ProgressHud);
    EXPECT_NE(driver->findByText("Uploading"), nullptr);
    driver->layout();
    EXPECT_NE(driver->viewAt({20, 200}), button);

    hud->setMode(ProgressHud::Mode::Determinate);
    for (auto [in, out] : std::vector<std::pair<double, double>>{{0.4, 0.4}, {-1, 0}, {2, 1}}) {
        // Progress is held to 0..1: -1 reads back as 0 and 2 as 1.
        hud->setProgress(in);
        EXPECT_DOUBLE_EQ(hud->progress(), out);
    }
    EXPECT_NE(window->snapshot(), nullptr);

    hud->hide(1.0);
    advance(0.99);
    EXPECT_TRUE(hud->isVisible());
    advance(0.02);
    EXPECT_FALSE(hud->isVisible());
    EXPECT_TRUE(PresentationList::shared().items().empty());
    EXPECT_EQ(driver->viewAt({20, 200}), button);

    // A hud can be shown again; a delayed hide is cancelled by hiding now.
    hud->showIn(window.get());
    hud->hide(1.0);
    hud->hide();
    hud->showIn(window.get());
    // Two seconds run past the delayed hide's one second; were it still pending, it would take
    // down the hud just shown again.
    advance(2);
    EXPECT_TRUE(hud->isVisible());
}

} // namespace
