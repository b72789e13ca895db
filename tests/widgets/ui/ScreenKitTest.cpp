// What the base screen gives a screen: the ordinary screen's defaults, the
// replies to its requests with the default failure, their end when the
// screen leaves or goes, and the push helper of the navigator.

#include "AppDelegate.h"
#include "BaseScreenTestSupport.h"
#include "Button.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "RunLoop.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An ordinary screen that asks for a user and records what it hears.
class ScreenKitScreen : public TGBaseViewController {
public:
    ScreenKitScreen() : TGBaseViewController(kScreenDefaults) {}
    void viewDidLoad() override {
        TGBaseViewController::viewDidLoad();
        setTitle("资料");
        createHeadAndFoot();
    }
    // The user, with what the screen says about a refusal (-1: the default).
    void askForUser(int failAnswer) {
        // Both handlers capture a bare this, so they are valid just as long as the screen lives.
        // The reply from reply() must therefore fall silent when the screen is destroyed, which
        // the second half of the leaving test exercises by releasing the screen while its request
        // runs.
        auto answer = reply().onOk([this](const nlohmann::json& dict) { heard->push_back("ok " + dict.dump()); });
        // With -1 no failure handler is attached and the reply keeps its default one. Any value
        // from 0 up installs a handler that records "fail" and hands that number back as its
        // answer.
        if (failAnswer >= 0)
            answer.onFail([this, failAnswer](const nlohmann::json&) {
                heard->push_back("fail");
                return failAnswer;
            });
        ZPServer::sharedServer().getUser("10001", answer);
    }
    // Outlives the screen.
    std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
};

} // namespace

class ScreenKitTest : public BaseScreenApiTest {
protected:
    std::shared_ptr<ScreenKitScreen> pushScreen() {
        auto screen = std::make_shared<ScreenKitScreen>();
        pushAndSettle(screen);
        return screen;
    }
    bool waitUntilNothingPending() {
        // An empty connection list means no request is in flight. The result is false when the
        // patience runs out first, so callers assert it before reading what was heard.
        return platform::RunLoop::main().runUntil([] { return ZPServer::sharedServer().arrayConnections.empty(); },
                                                  kPatienceSeconds);
    }
    static bool waiting() { return QV_ZPProgressIndicator::sharedInstance()->isShowing(); }
};

TEST_F(ScreenKitTest, AnOrdinaryScreenStartsWithTheBackButtonAndNoFooter) {
    // A default-constructed screen serves as the baseline: the fields that kScreenDefaults should
    // leave alone are compared with it instead of with fixed numbers.
    TGBaseViewController plain;
    TGBaseViewController ordinary(TGBaseViewController::kScreenDefaults);
    EXPECT_TRUE(ordinary.qv_isGotoBack);
    EXPECT_EQ(ordinary.qv_heightFooter, 0);
    EXPECT_EQ(ordinary.qv_heightHeader, plain.qv_heightHeader);
    EXPECT_EQ(ordinary.qv_isNotCreateqv_tableBody, plain.qv_isNotCreateqv_tableBody);
    EXPECT_EQ(ordinary.qv_isFreeOnClose, plain.qv_isFreeOnClose);

    auto screen = pushScreen();
    ASSERT_TRUE(screen->qv_gotoBackBtn);
    EXPECT_FALSE(screen->qv_tableFooter);
    // Without a footer the body table has to fill everything from the lower edge of the header to
    // the bottom of the view.
    EXPECT_EQ(screen->qv_tableBody->frame().minY(), screen->qv_heightHeader);
    EXPECT_EQ(screen->qv_tableBody->frame().maxY(), screen->view()->bounds().height());
    EXPECT_EQ(screen->qv_tableBody->backgroundColor(), UIFactory::sharedUIFactory().globalBgColor);
}

TEST_F(ScreenKitTest, TheScreensReplyHearsItsAnswerAndARefusalStopsTheWaitAndShowsTheMessage) {
    const std::string refused = R"({"resultCode":0,"resultMsg":"refused here"})";
    // Kept in a named string because the case table stores its c_str(); a temporary would leave
    // toastStart dangling.
    const std::string networkError = QV_ZPConstant::sharedConstant().LocalizedWithStr("ZPServer_ErrorNetwork");
    struct Case {
        const char* what;
        TestReply reply;
        int failAnswer;
        std::vector<std::string> heard;
        bool stillWaiting;
        const char* toastStart; // nullptr: no toast
    };
    // Just the two default failures end the wait and raise a toast. A success, and a refusal whose
    // handler returns 0, leave the indicator running, so the screen has to stop it itself.
    const std::vector<Case> cases = {
        {"success", TestReply::json(R"({"resultCode":1,"data":{"a":1}})"), -1, {"ok {\"a\":1}"}, true, nullptr},
        {"refusal, the default", TestReply::json(refused), -1, {}, false, "refused here"},
        {"transport error, the default", TestReply::dropConnection(), -1, {}, false, networkError.c_str()},
        {"refusal the screen handles", TestReply::json(refused), 0, {"fail"}, true, nullptr},
    };
    auto screen = pushScreen();
    ASSERT_TRUE(screen->wait);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        screen->heard->clear();
        http.reply("POST", "/user/get", c.reply);
        // The indicator is switched on before each request, so its state after the answer shows
        // whether the reply turned it off.
        screen->startWaiting();
        screen->askForUser(c.failAnswer);
        ASSERT_TRUE(waitUntilNothingPending());
        EXPECT_EQ(*screen->heard, c.heard);
        EXPECT_EQ(waiting(), c.stillWaiting);
        if (c.toastStart) {
            ASSERT_EQ(toasts.size(), 1u);
            // rfind with position 0 is a prefix test: it yields 0 only if the toast begins with
            // the expected text, and further text may follow.
            EXPECT_EQ(toasts.front().rfind(c.toastStart, 0), 0u) << toasts.front();
        } else {
            EXPECT_TRUE(toasts.empty());
        }
        // The indicator is a shared instance and two of the cases leave it showing, so it is
        // stopped here before the next case starts.
        screen->stopWaiting();
        advance(1);
    }
}

TEST_F(ScreenKitTest, LeavingStopsTheScreensRepliesAndAScreenThatHasGoneHearsNothing) {
    // The held handler keeps the answer back until release(), which gives the test time to leave
    // the screen while its request is open.
    http.on("POST", "/user/get", held.handler(R"({"resultCode":1,"data":{"userId":"10001"}})"));
    auto leaving = pushScreen();
    leaving->askForUser(-1);
    // The request must have reached the server before the back tap; otherwise there would be no
    // late answer to ignore.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !http.requestsTo("/user/get").empty(); },
                                                   kPatienceSeconds));
    ASSERT_TRUE(driver->tap(leaving->qv_gotoBackBtn));
    EXPECT_TRUE(ZPServer::sharedServer().arrayConnections.empty());
    held.release();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return held.answered(); }, kPatienceSeconds));
    // The condition is never true, so the loop runs for the full 0.2 seconds. A late answer gets
    // its chance to arrive before the list is checked for being empty.
    platform::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(leaving->heard->empty());

    // A screen let go while its request runs.
    auto gone = std::make_shared<ScreenKitScreen>();
    // This second owner keeps the list readable after the screen is destroyed.
    auto heard = gone->heard;
    // Passing 0 attaches the failure handler too, so a success and a failure would both leave a
    // trace in the list.
    gone->askForUser(0);
    ASSERT_EQ(ZPServer::sharedServer().arrayConnections.size(), 1u);
    gone.reset();
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_TRUE(heard->empty());
}

TEST_F(ScreenKitTest, PushOpensTheScreenOnTheAppsNavigator) {
    // The app delegate is shared between tests, so it is reset here to start without a navigator
    // and again at the end so that this navigator does not leak out.
    AppDelegate::resetForTesting();
    auto first = std::make_shared<ScreenKitScreen>();
    ZPNavigation::push(first); // the app has no navigator yet
    EXPECT_EQ(top(), home);

    AppDelegate::shared().navigation = navigation;
    ZPNavigation::push(first);
    // The new screen is on top as soon as push returns, but its visibility is checked after the
    // transition time has passed. With false as second argument, as below, it is visible without
    // any advance.
    EXPECT_EQ(top(), first);
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_TRUE(first->isVisible());
    auto second = std::make_shared<ScreenKitScreen>();
    ZPNavigation::push(second, false);
    EXPECT_EQ(top(), second);
    EXPECT_TRUE(second->isVisible());
    AppDelegate::resetForTesting();
}
