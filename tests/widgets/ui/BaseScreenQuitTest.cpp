// The base screen's way out: a screen that leaves while the loopback
// server holds its request hears nothing when the reply finally comes, no
// notification reaches it afterwards, the keyboard closes and the shared
// progress indicator goes; the screen's own swipe-back and its slides.

#include "BaseScreenTestSupport.h"
#include "BuildSettings.h"
#include "Button.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "NotificationCenter.h"
#include "PresentationList.h"
#include "ProgressHud.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ScrollView.h"
#include "TestPatience.h"
#include "TextField.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"
#include "ZPServerResult.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the new-message notice carries.
using BaseScreenQuitMsgRef = std::shared_ptr<QV_ZPMessageObject>;

using platform::Rect;

// A screen that asks the API client and observes two notifications.
class RequestingScreen : public BaseScreenProbe, public ZPServerResult {
public:
    // Each callback records its outcome and the connection's action, so an empty list shows that
    // neither success, failure nor error reached the screen.
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& c, const nlohmann::json&,
                                     const nlohmann::json&) override {
        heard.push_back("success " + c->action);
    }
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& c, const nlohmann::json&) override {
        heard.push_back("failed " + c->action);
        return 0;
    }
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& c, const ZPConnectionError&) override {
        heard.push_back("error " + c->action);
        return 0;
    }
    // The handlers capture a bare pointer to the screen, so the observations must end before the
    // screen does. Registration takes effect only once a shared_ptr owns the screen, which is why
    // this is a separate call and not part of a constructor.
    void observe() {
        qv_addObserver(zpstore::kNewMsgNotification, [this](const BaseScreenQuitMsgRef&) { ++notices; });
        qv_addObserver(zpsession::kLoginStateNotification, [this] { ++notices; });
    }
    std::vector<std::string> heard;
    int notices = 0;
};

// Hears the API client's results (the control request).
class BaseScreenControlCaller : public ZPServerResult {
public:
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&,
                                     const nlohmann::json&) override {
        ++results;
    }
    int results = 0;
};

// Controls the order of leaving and answering: the server keeps a reply back until held.release(),
// so a screen can be gone before its answer arrives.
class BaseScreenQuitTest : public BaseScreenApiTest {
protected:
    // Returns a screen that is on top of the stack with its transition finished. It has a back
    // button, no footer and two running observations.
    std::shared_ptr<RequestingScreen> pushRequestingScreen() {
        auto screen = std::make_shared<RequestingScreen>();
        screen->qv_isGotoBack = true;
        screen->qv_heightFooter = 0;
        screen->setTitle("资料");
        screen->createHeadAndFoot();
        pushAndSettle(screen);
        screen->observe();
        return screen;
    }
    static bool hudListed() {
        return !platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::ProgressHud}).empty();
    }
};

TEST_F(BaseScreenQuitTest, ALeftScreenHearsNeitherItsHeldReplyNorLaterNotifications) {
    // This route answers only on release, while the other answers at once and serves the control
    // request.
    http.on("POST", "/user/get", held.handler(R"({"resultCode":1,"data":{"userId":"10001"}})"));
    http.reply("POST", "/user/changeMsgNum", TestReply::json(R"({"resultCode":1})"));
    auto screen = pushRequestingScreen();
    auto typing = std::make_shared<platform::TextField>(Rect(10, 10, 200, 30));
    // The field sits in the leaving screen's own body, so the focus it holds has to go with the
    // screen.
    screen->qv_tableBody->addSubview(typing);
    ASSERT_TRUE(typing->becomeFirstResponder());

    // Another observer of the same names, and another caller of the client.
    int bystander = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The bystander shows that posts still go out after the screen has stopped hearing them.
    platform::ObserverToken token =
        platform::observe(zpstore::kNewMsgNotification, [&](const BaseScreenQuitMsgRef&) { ++bystander; });
    auto control = std::make_shared<BaseScreenControlCaller>();

    platform::post(zpstore::kNewMsgNotification, nullptr);
    // A baseline: the observation works before the screen leaves, so silence later means it was
    // ended.
    EXPECT_EQ(screen->notices, 1);
    ASSERT_EQ(screen->wait, QV_ZPProgressIndicator::sharedInstance());
    screen->wait->start("正在加载");
    ZPServer::sharedServer().getUser("10001", screen);
    // Waits until the server has the request. Leaving sooner could test a request that was not yet
    // sent instead of a held reply.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !http.requestsTo("/user/get").empty(); },
                                                   kPatienceSeconds));

    // The indicator covers the window, so the screen is taken away the way
    // the navigator does it when it clears the stack.
    screen->actionQuit();
    // These checks come before the clock moves: the indicator, the focus and the observations end
    // with the call itself and do not wait for the transition.
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
    EXPECT_FALSE(driver->focusedInput());
    EXPECT_FALSE(typing->isFirstResponder());
    EXPECT_EQ(center.observationCount(screen), 0u);
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), home);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(hudListed());

    // The server answers now; a later request of another caller comes back
    // while the screen's never does.
    held.release();
    // An answer sent by the server has not necessarily been handled by the client, so this wait
    // alone would be too early for the final check.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return held.answered(); }, kPatienceSeconds));
    ZPServer::sharedServer().call("user/changeMsgNum", zpendpoints::Token::None, {{"num", 0}}, control);
    // Once this result is in, the client and the run loop are known to deliver, so the screen's
    // silence is not just a dead connection.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return control->results == 1; }, kPatienceSeconds));
    // The condition is never true, so the loop simply runs for 0.2 s to let a straggler arrive.
    platform::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(screen->heard.empty());

    platform::post(zpstore::kNewMsgNotification, nullptr);
    platform::post(zpsession::kLoginStateNotification);
    EXPECT_EQ(screen->notices, 1);
    // The bystander observes only the message notice, posted once before the screen left and once
    // after. The login notice does not count.
    EXPECT_EQ(bystander, 2);

    // Leaving twice changes nothing.
    screen->actionQuit();
    advance(platform::ViewController::kTransitionDuration);
    // The second quit must not take the home screen off the stack.
    EXPECT_EQ(navigation->subViews().size(), 1u);
}

TEST_F(BaseScreenQuitTest, TheBackButtonLeavesTheSameWay) {
    http.on("POST", "/user/get", held.handler(R"({"resultCode":1,"data":{}})"));
    auto screen = pushRequestingScreen();
    ZPServer::sharedServer().getUser("10001", screen);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !http.requestsTo("/user/get").empty(); },
                                                   kPatienceSeconds));
    ASSERT_TRUE(driver->tap(screen->qv_gotoBackBtn));
    EXPECT_EQ(screen->quits, 1);
    // The request is dropped from the client's list at the tap, before the transition has run and
    // while the server still holds the reply.
    EXPECT_TRUE(ZPServer::sharedServer().arrayConnections.empty());
    platform::post(zpstore::kNewMsgNotification, nullptr);
    // Zero and not one, because this test posts nothing while the screen is still up.
    EXPECT_EQ(screen->notices, 0);
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), home);
    held.release();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return held.answered(); }, kPatienceSeconds));
    platform::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(screen->heard.empty());
}

TEST_F(BaseScreenQuitTest, ObservationsEndWithTheScreenAndNeedAnOwnedScreen) {
    auto& center = platform::NotificationCenter::defaultCenter();
    {
        // Not owned by a shared_ptr yet: nothing is registered.
        RequestingScreen unowned;
        unowned.observe();
        platform::post(zpstore::kNewMsgNotification, nullptr);
        EXPECT_EQ(unowned.notices, 0);
    }
    auto screen = std::make_shared<RequestingScreen>();
    screen->observe();
    // One observation for each of the two names that observe() registers.
    EXPECT_EQ(center.observationCount(screen), 2u);
    std::weak_ptr<RequestingScreen> gone = screen;
    screen.reset();
    // The test held the only lasting reference, so this shows that the observations do not keep
    // their screen alive.
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(center.observerCount(zpstore::kNewMsgNotification), 0u);
    platform::post(zpstore::kNewMsgNotification, nullptr); // would run a handler of a freed screen
}

TEST_F(BaseScreenQuitTest, OwnSwipeBackLeavesPastHalfTheScreenAndSlidesBackOtherwise) {
    // Outside the navigator, whose own swipe-back would take the pan.
    auto screen = std::make_shared<BaseScreenProbe>();
    screen->qv_isGotoBack = true;
    screen->createHeadAndFoot();
    add(screen->view());
    // The pans below depend on this call having put the recogniser on the view.
    auto edge = screen->screenEdgePanGestureRecognizer();
    EXPECT_EQ(screen->screenEdgePanGestureRecognizer(), edge); // installed once

    // This moves 115 points, less than half of 375, which is 187.5, so the screen slides back. The
    // last pan moves 255 points and quits.
    driver->pan({5, 400}, {120, 400});
    EXPECT_EQ(screen->quits, 0);
    EXPECT_EQ(screen->view()->frame().minX(), 0); // the model value at once
    EXPECT_GT(screen->view()->presentationFrame().minX(), 0);
    advance(TGBaseViewController::kSlideDuration);
    EXPECT_EQ(screen->view()->presentationFrame().minX(), 0);

    // The finger ends at x = -100, yet the view must stop at 0 and not follow it.
    driver->pan({5, 400}, {-100, 400}, 0.3, 4); // never left of the screen
    EXPECT_GE(screen->view()->presentationFrame().minX(), 0);
    advance(TGBaseViewController::kSlideDuration);

    driver->pan({5, 400}, {260, 400});
    EXPECT_EQ(screen->quits, 1);
}

TEST_F(BaseScreenQuitTest, SlidesAsideAndBack) {
    auto screen = std::make_shared<TGBaseViewController>();
    screen->createHeadAndFoot();
    add(screen->view());
    screen->onGotoHome();
    // The frame takes its final value at once, leaving 375 - 260 = 115 points on screen, while the
    // presentation frame has still to travel there.
    EXPECT_EQ(screen->view()->frame(), Rect(260, 0, 375, 812));
    // Two steps of 0.15 s make up the slide. After the first the view must be strictly between its
    // two ends.
    advance(0.15);
    EXPECT_GT(screen->view()->presentationFrame().minX(), 0);
    EXPECT_LT(screen->view()->presentationFrame().minX(), 260);
    advance(0.15);
    EXPECT_EQ(screen->view()->presentationFrame().minX(), 260);
    screen->onGotoHome(); // there already: no slide
    // Read without moving the clock, so a slide started again from 0 would show up here.
    EXPECT_EQ(screen->view()->presentationFrame().minX(), 260);
    screen->resetViewFrame();
    advance(TGBaseViewController::kSlideDuration);
    EXPECT_EQ(screen->view()->presentationFrame(), Rect(0, 0, 375, 812));
    screen->doQuit();
    // Outside the navigator the view leaves at once, with no transition to wait for.
    EXPECT_FALSE(screen->view()->superview());
}

TEST_F(BaseScreenQuitTest, PortraitOnly) {
    using platform::InterfaceOrientation;
    TGBaseViewController screen;
    EXPECT_TRUE(screen.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    // The upside-down portrait is refused along with both landscapes.
    for (auto other : {InterfaceOrientation::PortraitUpsideDown, InterfaceOrientation::LandscapeLeft,
                       InterfaceOrientation::LandscapeRight})
        EXPECT_FALSE(screen.shouldAutorotateToInterfaceOrientation(other));
}

} // namespace
