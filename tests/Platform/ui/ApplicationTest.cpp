/*
 * Checks the shared application object and the general pasteboard: which notifications a state
 * change posts, how a URL finds the handler of its scheme, what a reset clears, and how one kind
 * of pasteboard content replaces another. Both are shared by the whole process, so the fixture
 * resets them before and after a test. Its observers append to two parallel vectors, which the
 * state test empties between the move that sets up a case and the move it measures. Completions of
 * opened URLs need the manual clock to be advanced.
 */
#include "Application.h"
#include "Image.h"
#include "ManualClockTest.h"
#include "NotificationCenter.h"
#include "Pasteboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class ApplicationTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        Application::shared().resetForTesting();
        Pasteboard::general().resetForTesting();
        // Registered after the resets above, so nothing a reset might post reaches the records.
        for (const char* name : {kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
                                 kApplicationWillEnterForegroundNotification,
                                 kApplicationDidBecomeActiveNotification}) {
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
                posted.push_back(n.name);
                // Read inside the callback, so it tells whether the notification came before or
                // after the state itself changed.
                states.push_back(Application::shared().state());
            }));
        }
    }
    void TearDown() override {
        // Dropped ahead of the reset, while the fixture the callbacks point to is still whole.
        tokens.clear();
        Application::shared().resetForTesting();
        Pasteboard::general().resetForTesting();
        ManualClockTest::TearDown();
    }
    std::vector<ObserverToken> tokens;
    // Grows together with states: entry i of both belongs to the same notification.
    std::vector<std::string> posted;
    std::vector<ApplicationState> states;
};

TEST_F(ApplicationTest, StateChangesPostTheirNotificationsInOrder) {
    using S = ApplicationState;
    const std::string resign = kApplicationWillResignActiveNotification;
    const std::string background = kApplicationDidEnterBackgroundNotification;
    const std::string foreground = kApplicationWillEnterForegroundNotification;
    const std::string active = kApplicationDidBecomeActiveNotification;
    struct Case {
        S from, to;
        std::vector<std::string> names;
        // The state an observer reads during each notification. Going from Active to Background,
        // the resign notice still sees Active and the background notice already sees Background.
        std::vector<S> statesSeen;
    };
    const std::vector<Case> cases = {
        {S::Active, S::Background, {resign, background}, {S::Active, S::Background}},
        {S::Background, S::Active, {foreground, active}, {S::Background, S::Active}},
        {S::Active, S::Inactive, {resign}, {S::Active}},
        {S::Inactive, S::Active, {active}, {S::Active}},
        {S::Inactive, S::Background, {background}, {S::Background}},
        {S::Background, S::Inactive, {foreground}, {S::Background}},
        {S::Active, S::Active, {}, {}},
    };
    for (const Case& c : cases) {
        Application::shared().setState(c.from);
        // The move to the starting state may have posted notifications of its own, which must not
        // count for the case.
        posted.clear();
        states.clear();
        Application::shared().setState(c.to);
        EXPECT_EQ(posted, c.names) << int(c.from) << " -> " << int(c.to);
        EXPECT_EQ(states, c.statesSeen) << int(c.from) << " -> " << int(c.to);
        EXPECT_EQ(Application::shared().state(), c.to);
    }
}

TEST_F(ApplicationTest, OpenUrlGoesToTheSchemesHandlerAndIsRecorded) {
    Application& app = Application::shared();
    std::vector<std::string> handled;
    app.registerUrlHandler("https", [&](const std::string& url) {
        handled.push_back(url);
        return true;
    });
    // The handler was registered in lower case, so this passes only if schemes are compared
    // without regard to case.
    EXPECT_TRUE(app.canOpenURL("HTTPS://example.com"));
    EXPECT_FALSE(app.canOpenURL("tel:123"));
    EXPECT_FALSE(app.canOpenURL("no scheme"));

    std::vector<bool> results;
    app.openURL("HTTPS://example.com/a", [&](bool ok) { results.push_back(ok); });
    app.openURL("tel:123", [&](bool ok) { results.push_back(ok); });
    // The handler has run before openURL returned, and got the URL as written, capitals included.
    EXPECT_EQ(handled, (std::vector<std::string>{"HTTPS://example.com/a"}));
    EXPECT_TRUE(results.empty()); // completions come from the run loop
    // Advancing by zero moves no time but runs the completions already queued.
    advance(0);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    // The URL that nobody handled is recorded too, marked as not opened.
    ASSERT_EQ(app.openedURLs().size(), 2u);
    EXPECT_TRUE(app.openedURLs()[0].opened);
    EXPECT_EQ(app.openedURLs()[1].url, "tel:123");
    EXPECT_FALSE(app.openedURLs()[1].opened);
}

TEST_F(ApplicationTest, ResetForgetsEverything) {
    Application& app = Application::shared();
    // Each value set here differs from the one expected after the reset, so a value the reset
    // missed would show.
    app.setApplicationIconBadgeNumber(4);
    app.setIdleTimerDisabled(true);
    app.setStatusBarStyle(StatusBarStyle::LightContent);
    app.setStatusBarHidden(true);
    app.registerUrlHandler("zp", [](const std::string&) { return true; });
    app.openURL("zp://x");
    app.setState(ApplicationState::Background);
    app.resetForTesting();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(app.isIdleTimerDisabled());
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::Default);
    EXPECT_FALSE(app.isStatusBarHidden());
    EXPECT_FALSE(app.canOpenURL("zp://x"));
    EXPECT_TRUE(app.openedURLs().empty());
    EXPECT_EQ(app.state(), ApplicationState::Active);
}

TEST_F(ApplicationTest, PasteboardHoldsOneKindOfContentAtATime) {
    Pasteboard& board = Pasteboard::general();
    EXPECT_FALSE(board.string().has_value());
    board.setString("hello");
    EXPECT_EQ(board.string(), "hello");
    board.setStrings({"a", "b"});
    // After a list is written, the single string is its first entry.
    EXPECT_EQ(board.string(), "a");
    EXPECT_EQ(board.strings().size(), 2u);
    auto image = Image::solidColor(Color::redColor(), {2, 2});
    board.setImage(image);
    EXPECT_EQ(board.image(), image);
    EXPECT_FALSE(board.hasStrings());
    board.setUrl("https://example.com");
    EXPECT_EQ(board.url(), "https://example.com");
    EXPECT_FALSE(board.hasImages());
    // One count for each of the four writes above, starting from zero after the reset in SetUp;
    // the reads between them add nothing.
    EXPECT_EQ(board.changeCount(), 4);
}

} // namespace
