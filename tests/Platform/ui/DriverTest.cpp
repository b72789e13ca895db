/*
 * Checks the UI test driver against small view trees: tapping with hit testing, looking views up,
 * typing into a focused field and writing a snapshot. The fixture puts one button in a container
 * on a fresh window, and the button's action bumps a counter. Tests then compare two separate
 * results, what the driver returns and what the views actually received, because a tap can land on
 * something other than the view it was aimed at.
 */
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "TextField.h"
#include "Screen.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace platform;

namespace {

class DriverTest : public UiTest {
protected:
    void SetUp() override {
        // The base setup runs first; build() then replaces the window and driver, and can be
        // called again within a test.
        UiTest::SetUp();
        build();
    }
    // A fresh window holding a container with the button.
    void build() {
        window = std::make_shared<Window>(Screen::bounds());
        // The driver is made from this particular window, so a new window needs a new driver.
        driver = std::make_unique<UiTestDriver>(*window);
        taps = 0;
        container = add(std::make_shared<View>(Rect(0, 100, 375, 300)));
        button = std::make_shared<Button>(Rect(100, 50, 120, 44));
        button->setTitle("登录");
        container->addSubview(button);
        button->addTarget(ControlEvent::TouchUpInside, [this](Control&) { ++taps; });
    }
    std::shared_ptr<View> container;
    std::shared_ptr<Button> button;
    int taps = 0;
};

TEST_F(DriverTest, TapFiresTheButtonOnlyWhenItCanBeReached) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // `reached` is what tap() returns and `fired` is how often the action ran. They differ for
        // the disabled button, which is still hit but runs nothing.
        bool reached;
        int fired;
    };
    const Case cases[] = {
        {"plain", [] {}, true, 1},
        {"hidden", [this] { button->setHidden(true); }, false, 0},
        {"superview hidden", [this] { container->setHidden(true); }, false, 0},
        {"disabled", [this] { button->setEnabled(false); }, true, 0},
        {"transparent", [this] { button->setAlpha(0); }, false, 0},
        {"superview ignores touches", [this] { container->setUserInteractionEnabled(false); }, false, 0},
        {"covered by a view on top",
         [this] { window->addSubview(std::make_shared<View>(Rect(0, 0, 375, 812))); }, false, 0},
        // A label on top ignores touches, so the button still gets them.
        {"under a label", [this] {
             auto label = std::make_shared<Label>(Rect(0, 0, 375, 812));
             label->setText("提示");
             window->addSubview(label);
         }, true, 1},
        // Only the part left visible by a clipping superview is tapped.
        {"half clipped", [this] {
             // The button spans x 300 to 420 in a container 375 wide, so 75 points of it stay
             // visible.
             container->setClipsToBounds(true);
             button->setFrame(Rect(300, 50, 120, 44));
         }, true, 1},
        {"clipped away", [this] {
             // Starting at x 400, the button lies wholly beyond the container's 375 points,
             // leaving nothing to tap.
             container->setClipsToBounds(true);
             button->setFrame(Rect(400, 50, 120, 44));
         }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each arrangement alters the views for good, so every case starts from a new tree. The
        // lambdas capture `this` and therefore act on the rebuilt button.
        build();
        c.arrange();
        EXPECT_EQ(driver->tap(button), c.reached);
        EXPECT_EQ(taps, c.fired);
    }
}

TEST_F(DriverTest, TouchesGoToWhateverIsHit) {
    auto cover = std::make_shared<View>(Rect(0, 0, 375, 812));
    int coverTouches = 0;
    cover->onTouchesEnded = [&](const std::vector<Touch>&) { ++coverTouches; };
    window->addSubview(cover);
    // A false result does not mean that no touch was sent: the cover receives this one.
    EXPECT_FALSE(driver->tap(button));
    EXPECT_EQ(coverTouches, 1);
    EXPECT_EQ(taps, 0);

    cover->removeFromSuperview();
    // The title label takes no touches: a tap on it reaches the button
    // under it, which is not the label (nor inside it).
    driver->layout();
    ASSERT_TRUE(button->titleLabel()->superview() == button);
    EXPECT_FALSE(driver->tap(button->titleLabel()));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(driver->tapAt(button->frameInWindow().center()), button);
    EXPECT_EQ(taps, 2);
}

TEST_F(DriverTest, FindsViewsDepthFirstInZOrder) {
    auto first = std::make_shared<Label>(Rect(0, 0, 100, 20));
    first->setText("消息");
    first->setTag(7);
    auto nested = std::make_shared<View>(Rect(0, 30, 100, 100));
    auto inner = std::make_shared<Label>(Rect(0, 0, 100, 20));
    inner->setText("消息");
    inner->setAccessibilityLabel("inner");
    nested->addSubview(inner);
    auto last = std::make_shared<ImageView>(Rect(0, 200, 10, 10));
    last->setTag(7);
    container->addSubview(first);
    container->addSubview(nested);
    window->addSubview(last);
    driver->layout();

    EXPECT_EQ(driver->findByClass("Button"), button);
    EXPECT_EQ(driver->findByText("登录"), button); // the button before its own title label
    // The button and its title label both match.
    EXPECT_EQ(driver->findAllByText("登录").size(), 2u);
    EXPECT_EQ(driver->findByText("消息"), first);
    EXPECT_EQ(driver->findAllByText("消息"), (std::vector<ViewRef>{first, inner}));
    EXPECT_EQ(driver->findAllByTag(7), (std::vector<ViewRef>{first, last}));
    EXPECT_EQ(driver->findByAccessibilityLabel("inner"), inner);
    EXPECT_EQ(driver->findByTextContaining("登"), button);
    EXPECT_EQ(driver->findByClass("Slider"), nullptr);
    // The two labels named here plus the button's title label.
    EXPECT_EQ(driver->findAllByClass("Label").size(), 3u);
    // The y origins add up: 100 for the container, 30 for the nested view, 0 for the label.
    EXPECT_EQ(driver->frameInWindow(*inner), Rect(0, 130, 100, 20));
    EXPECT_EQ(driver->textOf(first), "消息");
}

TEST_F(DriverTest, TypingNeedsAFocusedTextInput) {
    EXPECT_FALSE(driver->typeText("abc"));
    EXPECT_FALSE(driver->pressReturn());
    auto field = add(std::make_shared<TextField>(Rect(20, 500, 300, 40)));
    // The tap gives the field focus, which the typing below depends on.
    ASSERT_TRUE(driver->tap(field));
    EXPECT_TRUE(driver->typeText("ab\u4e2d"));
    // The last character takes three bytes in UTF-8, yet one deletion must remove it whole and
    // leave "ab".
    EXPECT_TRUE(driver->deleteBackward());
    EXPECT_EQ(driver->textOf(field), "ab");
}

TEST_F(DriverTest, SnapshotGoesToTheTestOutputFolder) {
    // The process id keeps test processes running at the same time out of each other's folders.
    auto root = std::filesystem::temp_directory_path() / ("zpchat-snap-" + std::to_string(::getpid()));
    ::setenv("ZPCHAT_TEST_OUTPUT", root.c_str(), 1);
    window->setBackgroundColor(Color::whiteColor());
    std::string path = driver->writeSnapshot("login");
    ::unsetenv("ZPCHAT_TEST_OUTPUT");
    // The path is built from the fixture and test names, so renaming either one changes it.
    EXPECT_EQ(path, (root / "DriverTest" / "SnapshotGoesToTheTestOutputFolder-login.png").string());
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto image = Image::decode(bytes);
    ASSERT_NE(image, nullptr);
    // Sizes in points become pixels through the screen scale; at a scale of 2, 375 points would
    // give 750 pixels.
    EXPECT_EQ(image->pixelWidth(), static_cast<int>(375 * Screen::scale()));
    EXPECT_EQ(image->pixelHeight(), static_cast<int>(812 * Screen::scale()));
    std::filesystem::remove_all(root);
}

} // namespace
