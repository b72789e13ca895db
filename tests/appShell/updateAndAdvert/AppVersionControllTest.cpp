// The version check with its drawn update card: the dotted comparison, the
// card over the key window with and without a forced update (its measures
// and rendered colours), its buttons, and the progress indicator around the
// request.

#include "AppInfo.h"
#include "AppVersionControll.h"
#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UpdateAndAdvertTestSupport.h"

#include <gtest/gtest.h>

using nlohmann::json;
using platform::Rect;

namespace {

// Runs the version check against a canned /newVersion reply and inspects the card it raises.
// check() queues the reply, sends the request, waits for it and lays the window out; a test then
// reads alertView, taps its buttons and looks up which links reached the shared Application. Tests
// that raise several cards dismiss each one before the next, and start from a fresh Application
// where opened links are compared, because the window and the Application are shared between the
// cases.
class AppVersionControllTest : public UpdateAndAdvertTest {
protected:
    // The base SetUp resets the Application, so the link handler has to be registered after it.
    void SetUp() override {
        UpdateAndAdvertTest::SetUp();
        freshApplication();
    }

    // No URL asked for yet; "zpchat-release:" links can be opened.
    static void freshApplication() {
        // The reset comes first, as it would also drop a handler registered before it.
        platform::Application::shared().resetForTesting();
        platform::Application::shared().registerUrlHandler("zpchat-release", [](const std::string&) { return true; });
    }

    // One check against `data`; the controller stays alive with its card.
    std::shared_ptr<AppVersionControll> check(const json& data) {
        http.reply("POST", "/newVersion", dataReply(data));
        auto controller = std::make_shared<AppVersionControll>();
        controller->requestVersion();
        // EXPECT rather than ASSERT, since a googletest ASSERT returns without a value and cannot
        // be used in a function that returns the controller.
        EXPECT_TRUE(waitForRequests());
        driver->layout();
        return controller;
    }

    // Null when no card was raised, so callers check the result before using it.
    std::shared_ptr<platform::View> tagged(const std::shared_ptr<AppVersionControll>& c, int tag) const {
        return c->alertView ? c->alertView->viewWithTag(tag) : nullptr;
    }

    static std::vector<std::string> openedUrls() {
        std::vector<std::string> urls;
        for (const auto& opened : platform::Application::shared().openedURLs()) urls.push_back(opened.url);
        return urls;
    }
};

} // namespace

TEST_F(AppVersionControllTest, DottedVersionsCompareComponentByComponent) {
    struct Case {
        std::optional<std::string> a, b;
        int expected;
    };
    // Components compare as numbers, so 1.10 is above 1.9 and 10 is above 9.9.9 although it has
    // fewer parts. When the shared parts are equal the longer version is the higher one: 1.2
    // against 1.2.0 gives -1. A missing version is below a present one, and two missing ones are
    // equal.
    const Case cases[] = {
        {"1.2", "1.2.0", -1}, {"1.2.0", "1.2", 1},  {"1.10", "1.9", 1},   {"1.9.10", "1.10.0", -1},
        {"2.3.4", "2.3.4", 0}, {std::nullopt, std::nullopt, 0}, {std::nullopt, "1.0", -1}, {"1.0", std::nullopt, 1},
        {"10", "9.9.9", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppVersionControll::compareVersionGreaterThan(c.a, c.b), c.expected)
            << c.a.value_or("(none)") << " vs " << c.b.value_or("(none)");
}

TEST_F(AppVersionControllTest, TheUpdateCardWithAndWithoutForce) {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    // With a screen 375 wide the card is 335 and each button (335 - 45) / 2 = 145, the 45 being
    // three gaps of 15. Cancel then spans 15 to 160 and confirm 175 to 320. With a forced update
    // confirm stands alone in the middle, at (335 - 145) / 2 = 95.
    const double cw = w - 40;
    const double bw = (cw - 45) / 2;
    const Rect card(20, (h - 200) / 2, cw, 200);
    struct Case {
        int force;
        bool cancelShown;
        double confirmX; // in the card
    };
    for (const Case c : {Case{0, true, 15 + bw + 15}, Case{1, false, (cw - bw) / 2}}) {
        SCOPED_TRACE(c.force);
        // The recorded calls add up over the fixture's life; clearing them lets each case demand
        // exactly one show followed by one hide.
        progressShown.clear();
        auto controller = check({{"versionName", "99.0"}, {"updateContent", "Faster sync"},
                                 {"thirdLoadURL", "zpchat-release://latest"}, {"forceStatus", c.force}});
        EXPECT_EQ(progressShown, (std::vector<bool>{true, false}));
        ASSERT_TRUE(controller->alertView);
        EXPECT_EQ(controller->alertView->window(), platform::Window::keyWindow());
        EXPECT_EQ(controller->alertView->frame(), platform::Screen::bounds());

        auto cardView = tagged(controller, AppVersionControll::kCardTag);
        ASSERT_TRUE(cardView);
        // The card is measured in window coordinates because it lies inside alertView, which
        // covers the whole screen.
        EXPECT_EQ(cardView->frameInWindow(), card);
        EXPECT_TRUE(driver->findByText("版本更新"));
        EXPECT_TRUE(driver->findByText("Faster sync"));

        auto cancel = std::dynamic_pointer_cast<platform::Button>(tagged(controller, AppVersionControll::kCancelTag));
        auto confirm = std::dynamic_pointer_cast<platform::Button>(tagged(controller, AppVersionControll::kConfirmTag));
        ASSERT_TRUE(cancel && confirm);
        EXPECT_EQ(cancel->frame(), Rect(15, 146, bw, 44));
        EXPECT_EQ(!cancel->isHidden(), c.cancelShown);
        EXPECT_EQ(cancel->currentTitle(), "取消");
        EXPECT_EQ(confirm->frame(), Rect(c.confirmX, 146, bw, 44));
        EXPECT_EQ(confirm->currentTitle(), "确定");

        // Rendered: the red confirm button on the white card, the cancel
        // button white (or the card's white where it is hidden).
        PixelProbe probe(window->renderToImage());
        const auto confirmInWindow = confirm->frameInWindow();
        // Eight points in from the left edge and at half of the 44 point height, near the edge so
        // as to stay clear of the title.
        const auto red = probe.at({confirmInWindow.x() + 8, confirmInWindow.y() + 22});
        EXPECT_TRUE(PixelProbe::near(red, platform::Color::fromRgb(0xEF3C34))) << PixelProbe::describe(red);
        const auto cancelInWindow = cancel->frameInWindow();
        const auto left = probe.at({cancelInWindow.x() + 8, cancelInWindow.y() + 22});
        EXPECT_TRUE(PixelProbe::near(left, platform::Color::whiteColor())) << PixelProbe::describe(left);

        // Confirm opens the link and leaves the card.
        freshApplication();
        // The opened links were cleared just before, so the list compared next holds this tap's
        // link alone.
        ASSERT_TRUE(driver->tap(confirm));
        EXPECT_EQ(openedUrls(), std::vector<std::string>{"zpchat-release://latest"});
        EXPECT_TRUE(controller->alertView->superview());
        // Confirm has left the card up, so cancel can still be tapped on the same card. With a
        // forced update there is no cancel to tap and the card stays.
        if (c.cancelShown) {
            ASSERT_TRUE(driver->tap(cancel));
            EXPECT_FALSE(controller->alertView->superview());
        }
        // Takes the card away before the next case; with a forced update nothing has removed it
        // until here.
        controller->dismissAlert();
    }
}

TEST_F(AppVersionControllTest, NoCardWithoutANewerRelease) {
    struct Case {
        const char* name;
        json data;
    };
    // An equal name is not newer. Where a name is given it decides, so the large versionNum does
    // not help the older 0.9. A link with neither name nor number raises no card.
    const Case cases[] = {
        {"same name", {{"versionName", platform::AppInfo::shortVersion()}, {"thirdLoadURL", "zpchat-release://x"}}},
        {"older name, larger number", {{"versionName", "0.9"}, {"versionNum", 99999}}},
        {"neither", {{"thirdLoadURL", "zpchat-release://x"}}},
    };
    for (const auto& c : cases) {
        auto controller = check(c.data);
        EXPECT_FALSE(controller->alertView) << c.name;
        EXPECT_FALSE(driver->findByText("版本更新")) << c.name;
    }
}

TEST_F(AppVersionControllTest, ConfirmOpensOnlyWhatSomethingCanOpen) {
    struct Case {
        const char* name;
        json link; // "thirdLoadURL"; null: absent
        std::vector<std::string> opened;
    };
    // The card comes up in all three cases, since the version is newer; they differ only in what
    // confirming opens. A link whose scheme has no handler and a reply without a link both open
    // nothing.
    const Case cases[] = {
        {"a handled scheme", "zpchat-release://v2", {"zpchat-release://v2"}},
        {"no handler for the scheme", "unknown-scheme://v2", {}},
        {"no link", nullptr, {}},
    };
    for (const auto& c : cases) {
        freshApplication();
        json data = {{"versionName", "99.0"}};
        // A null link leaves the key out of the reply instead of sending a JSON null.
        if (!c.link.is_null()) data["thirdLoadURL"] = c.link;
        auto controller = check(data);
        ASSERT_TRUE(controller->alertView) << c.name;
        // Calls the confirm action directly, so the case depends on the link alone and not on
        // hitting the button.
        controller->openSafari();
        EXPECT_EQ(openedUrls(), c.opened) << c.name;
        controller->dismissAlert();
    }
}

TEST_F(AppVersionControllTest, AFailedCheckShowsTheApiClientsMessage) {
    http.reply("POST", "/newVersion", TestReply::json(R"({"resultCode":0,"resultMsg":"Version service down"})"));
    auto controller = std::make_shared<AppVersionControll>();
    controller->requestVersion();
    ASSERT_TRUE(waitForRequests());
    // Comparing the whole list also shows that the message comes up once and that the controller
    // adds none of its own.
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"Version service down"});
    EXPECT_EQ(progressShown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(controller->alertView);
}

TEST_F(AppVersionControllTest, ATransportErrorHidesTheProgressAndShowsTheNetworkMessage) {
    http.reply("POST", "/newVersion", TestReply::dropConnection());
    auto controller = std::make_shared<AppVersionControll>();
    controller->requestVersion();
    ASSERT_TRUE(waitForRequests());
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(shell.toasts.size(), 1u);
    const std::string networkError = QV_ZPConstant::sharedConstant().LocalizedWithStr("ZPServer_ErrorNetwork");
    // rfind from position 0 is a prefix test: the toast must begin with the network message and
    // may go on after it.
    EXPECT_EQ(shell.toasts.front().rfind(networkError, 0), 0u) << shell.toasts.front();
    EXPECT_EQ(progressShown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(controller->alertView);
}
