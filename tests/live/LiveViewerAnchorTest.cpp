// The viewer's and the anchor's live room against scripted replies: the
// cover and the spinner until the player's 2004; likes on taps and the
// chooser hiding instead; the chooser taking the catalogue that arrives
// after it opened; gifts against the balance; the cover's host setting;
// the anchor publishing with the room's key and telling the server, a
// refused camera publishing nothing, the key asked for when the list did
// not hand it over, a publisher error stopping it before the room closes,
// and a 926 acting only for the own room. The session's rule that live-room
// events come from the room or a system account; the viewer's overlay as a
// snapshot.

#include "LiveRoomTestSupport.h"

#include "ActivityIndicatorView.h"
#include "AudioSession.h"
#include "DesktopPermissionPrompts.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "LivePublisher.h"
#include "LiveStreamReader.h"
#include "Log.h"
#include "PixelProbe.h"
#include "QV_ChooseGiftView.h"
#include "QV_ZPRecharge_QVViewController.h"
#include "ZPXMPP+Dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Viewer = QV_ZPPlayer_QVViewController;
using Anchor = QV_AnchorNVViewController;
using platform::CaptureAuthorization;
using platform::CaptureMediaType;

// The shared live-room fixture plus one helper. Capture permissions live in a process-wide object
// and the room decides while it loads whether to publish, so the anchor tests here settle the
// permissions, or reset them to unanswered, before the room is opened.
class LiveViewerAnchorTest : public LiveRoomTest {
protected:
    // Takes both statuses together because publishing needs both devices: one authorized and the
    // other denied or restricted still leaves the room without a session.
    static void allowCapture(CaptureAuthorization video, CaptureAuthorization audio) {
        auto& devices = platform::CaptureDevices::shared();
        devices.setAuthorizationStatus(CaptureMediaType::Video, video);
        devices.setAuthorizationStatus(CaptureMediaType::Audio, audio);
    }
};

// The player's events are fed in by hand through onPlayEvent, so the test decides when playback
// begins. The begin event has to change three things together: the cover, the spinner and
// isPlayOK.
TEST_F(LiveViewerAnchorTest, TheCoverAndTheSpinnerStayUntilPlaybackBegins) {
    auto room = openLoaded<Viewer>();
    ASSERT_TRUE(room->dimIamge && room->activity);
    EXPECT_FALSE(room->dimIamge->isHidden());
    EXPECT_FALSE(room->activity->isHidden());
    EXPECT_EQ(room->activity->window(), window.get()) << "the spinner sits on the key window";
    room->onPlayEvent(2006, {});
    EXPECT_FALSE(room->dimIamge->isHidden()) << "no other event hides it";
    room->onPlayEvent(Viewer::kPlayBeginEvent, {});
    EXPECT_TRUE(room->dimIamge->isHidden());
    EXPECT_TRUE(room->activity->isHidden());
    EXPECT_TRUE(room->isPlayOK);
}

TEST_F(LiveViewerAnchorTest, LeavingBeforePlaybackTakesTheSpinnerOffTheWindow) {
    auto room = openLoaded<Viewer>();
    // The spinner sits on the key window and not in the room's own view, so taking the room off
    // the screen would not take the spinner with it. Quitting has to detach it explicitly, here
    // with no begin event ever having come.
    room->quitLiveRoom();
    EXPECT_EQ(room->activity->superview(), nullptr);
    EXPECT_EQ(room->player, nullptr);
}

TEST_F(LiveViewerAnchorTest, TheCoverComesFromTheSettingsHostElseTheUploadAddress) {
    auto room = openLoaded<Viewer>([](Viewer& v) { v.qv_imageUrl = "/covers/9.jpg"; });
    // With no host set, the path is appended to the server's upload address. The address is worked
    // out at every call, which is why the setting changed below takes effect in a room that is
    // already open.
    EXPECT_EQ(room->coverAddress(), http.url("/upload/covers/9.jpg"));
    BuildSettings::shared().set(Viewer::kCoverImageHostSetting, std::string("https://img.example/"));
    EXPECT_EQ(room->coverAddress(), "https://img.example/covers/9.jpg");
    room->qv_imageUrl.clear();
    EXPECT_EQ(room->coverAddress(), "") << "no path: the placeholder stays";
}

TEST_F(LiveViewerAnchorTest, TapsLikeUnlessTheChooserShowsWhichTheyHide) {
    auto room = openLoaded<Viewer>();
    room->bgSCrollViewTapAction();
    room->bgSCrollViewTapAction();
    // Two taps in a row make two requests, so likes are neither merged nor held back. This count
    // is also the base for the check at the end of the test.
    ASSERT_TRUE(answered("/liveRoom/praise", 2));
    EXPECT_EQ(http.requestsTo("/liveRoom/praise").at(0).formValue("roomId"), kLiveRoomId);
    room->giftButtonAction();
    ASSERT_TRUE(room->selGiftView);
    EXPECT_TRUE(room->isGiftViewShow);
    // The same tap action now takes its other branch. The chooser is hidden and not destroyed:
    // selGiftView stays set, and isGiftViewShow has to change together with the view's hidden
    // state.
    room->bgSCrollViewTapAction();
    EXPECT_FALSE(room->isGiftViewShow);
    EXPECT_TRUE(room->selGiftView->isHidden());
    // A request would arrive a little after the tap, so time has to pass before the unchanged
    // count of two means anything.
    settle(0.5);
    EXPECT_EQ(http.requestsTo("/liveRoom/praise").size(), 2u) << "the tap only hid the chooser";
}

TEST_F(LiveViewerAnchorTest, TheChooserOpenedEarlyTakesTheCatalogueWhenItArrives) {
    // The half-second delay holds the catalogue back long enough for the chooser to be opened
    // while the room still has no gifts. An immediate reply could fill giftArray first and leave
    // the late hand-over untested.
    http.reply("POST", "/liveRoom/giftlist", TestReply::delayed(0.5, Json{{"resultCode", 1}, {"data", gifts()}}.dump()));
    auto room = open<Viewer>();
    room->giftButtonAction();
    ASSERT_TRUE(room->selGiftView);
    EXPECT_TRUE(room->selGiftView->qv_giftArray.empty());
    // Waits on the room's array and then reads the chooser's with no further turn of the loop, so
    // the room has to pass the catalogue on in the same step in which it stores it.
    ASSERT_TRUE(runUntil([&] { return room->giftArray.size() == 2; }));
    EXPECT_EQ(room->selGiftView->qv_giftArray.size(), 2u);
    // Asks the collection view and not the array, since a chooser that took the gifts without
    // reloading would still draw none.
    EXPECT_EQ(room->selGiftView->giftCollectView->numberOfItems(0), 2);
}

TEST_F(LiveViewerAnchorTest, AGiftIsGivenWhenTheBalanceCoversItsPrice) {
    auto room = openLoaded<Viewer>();
    const auto rose = room->giftNameDict.at("g1"); // 2
    const auto car = room->giftNameDict.at("g2");  // 6
    // Balances are set in fen, a hundredth of the unit the prices are in. 200 fen is exactly the
    // rose's price of 2, so the comparison has to let an equal balance through.
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(200));
    room->QV_ChooseGiftViewDelegateGift(rose, 1);
    ASSERT_TRUE(answered("/liveRoom/give"));
    const auto sent = http.requestsTo("/liveRoom/give").at(0);
    EXPECT_EQ(sent.formValue("giftId"), "g1");
    // The gift is addressed to the anchor's user id, while the room goes in a field of its own;
    // the two ids must not change places.
    EXPECT_EQ(sent.formValue("toUserId"), kAnchor);
    EXPECT_EQ(sent.formValue("userId"), kMe);
    EXPECT_EQ(sent.formValue("roomId"), kLiveRoomId);
    EXPECT_EQ(sent.formValue("count"), "1");
    // The balance falls once the server has accepted the gift: 200 fen less the rose's 200 leaves
    // 0.
    ASSERT_TRUE(runUntil([] { return money() == 0; }));
    // 550 fen is 5.50, just short of the car's 6. A balance rounded to whole units before the
    // comparison could wrongly pass as 6.
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(550));
    room->QV_ChooseGiftViewDelegateGift(car, 1);
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag, Room::kAlertRecharge);
    // Still the rose's request alone: the price is checked before anything is sent, so a gift that
    // is too dear never reaches the server.
    EXPECT_EQ(http.requestsTo("/liveRoom/give").size(), 1u);
}

TEST_F(LiveViewerAnchorTest, ARefusedGiftKeepsTheBalanceAndFetchesItAgain) {
    http.reply("POST", "/liveRoom/give", refused());
    auto room = openLoaded<Viewer>();
    room->QV_ChooseGiftViewDelegateGift(room->giftNameDict.at("g1"), 1);
    ASSERT_TRUE(answered("/liveRoom/give"));
    // Waits for two balance requests in all. After a refusal the room does not rely on its own
    // figure but asks the server again.
    EXPECT_TRUE(answered("/user/getUserMoeny", 2));
    // The rose would have cost 200 fen, so a deduction made in spite of the refusal would show
    // here as 300.
    EXPECT_EQ(money(), 500);
}

TEST_F(LiveViewerAnchorTest, TheRechargeAlertOpensThePresetTopUpWithTheRoomAsItsDelegate) {
    auto room = openLoaded<Viewer>();
    // 100 fen is 1, below the rose's price of 2, so choosing the gift leads to the recharge alert
    // and not to a request.
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(100));
    room->QV_ChooseGiftViewDelegateGift(room->giftNameDict.at("g1"), 1);
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->tag, Room::kAlertRecharge);
    // Button 1 is the one that goes on to the top-up screen. The push needs some time, so the
    // stack is read only after the wait.
    alert->tap(1);
    settle(0.5);
    const auto& stack = AppDelegate::shared().navigation->subViews();
    ASSERT_FALSE(stack.empty());
    auto topUp = std::dynamic_pointer_cast<QV_ZPRecharge_QVViewController>(stack.back());
    ASSERT_TRUE(topUp);
    // The room is converted to its RechargeDelegate base before the comparison, because with
    // several base classes the address of that part may differ from the room's own. The delegate
    // is held weakly, hence the lock.
    EXPECT_EQ(topUp->rechargeDelegate.lock().get(), static_cast<RechargeDelegate*>(room.get()));
    EXPECT_EQ(topUp->checkIndex, -1);
    // Takes the top-up screen off the shared navigation again, so that it does not stay there
    // after the test.
    topUp->actionQuit();
    settle(0.5);
}

TEST_F(LiveViewerAnchorTest, TheAnchorsToolBarButtonsLieWholeInsideTheBar) {
    // With both devices refused no broadcast starts, and the test can look at the bar's layout
    // alone.
    allowCapture(CaptureAuthorization::Denied, CaptureAuthorization::Denied);
    auto room = openLoaded<Anchor>([](Anchor& a) { a.qv_publishUrl = "rtmp://127.0.0.1:1/live/s1?key=k1"; });
    settle(0.6);
    // The bar's bounds are used and not its frame: the buttons' frames are in the bar's own
    // coordinates, so both sides of the comparisons below share one origin.
    const auto bar = room->toolBar->bounds();
    const auto start = room->startLiveButton->frame();
    const auto camera = room->cameraButton->frame();
    const auto beauty = room->beautyButton->frame();
    EXPECT_NEAR(start.midX(), bar.midX(), 0.5) << "centred";
    EXPECT_GE(camera.minX(), start.maxX() + 10);
    EXPECT_GE(beauty.minX(), camera.maxX());
    EXPECT_LE(beauty.maxX(), bar.maxX() - Anchor::kToolBarMargin) << "the beauty button is cut at the edge";
    // The edge check alone would also pass for a button squeezed narrower to fit, so the full side
    // length is checked as well.
    EXPECT_EQ(beauty.width(), Anchor::kToolButtonSide);
    room->quitLiveRoom();
    ASSERT_TRUE(answered("/liveRoom/quit"));
}

// ---- the anchor

TEST_F(LiveViewerAnchorTest, TheAnchorPublishesWithTheRoomsKeyAndTellsTheServer) {
    allowCapture(CaptureAuthorization::Authorized, CaptureAuthorization::Authorized);
    const int port = mediatest::freeLoopbackPort();
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live/s1-k1";
    mediatest::LiveStreamReader reader(url, true);
    // The reader plays the RTMP server's part and has to be listening before the room opens,
    // because the room connects as soon as it has loaded, without a tap on the start button.
    ASSERT_TRUE(runUntil([&] { return mediatest::isListening(port); }));
    auto room = openLoaded<Anchor>([&](Anchor& a) { a.qv_publishUrl = url; });
    ASSERT_TRUE(room->session);
    EXPECT_TRUE(room->startLiveButton->isSelected());
    EXPECT_EQ(room->startLiveButton->title(), localized("ZPLiveVC_StopLive"));
    ASSERT_TRUE(answered("/liveRoom/start"));
    EXPECT_EQ(statusesSent(), std::vector<std::string>{"1"});
    EXPECT_EQ(http.requestsTo("/liveRoom/start").at(0).formValue("roomId"), kLiveRoomId);
    // The publish address was handed over with the room, so there is no reason to ask the server
    // for it.
    EXPECT_TRUE(requestsEndingIn("liveRoom/getLiveRoom").empty());
    ASSERT_TRUE(runUntil([&] { return room->session->state() == platform::LiveState::Started; }));
    // A second of broadcasting gives the reader the more than ten video packets that are expected
    // at the end.
    settle(1.0);
    // A second tap within 0.5 s does nothing; later the stop leaves the room.
    room->startLiveButtonAction();
    EXPECT_FALSE(room->startLiveButton->isSelected());
    room->startLiveButtonAction();
    EXPECT_FALSE(room->startLiveButton->isSelected()) << "within 0.5 s";
    ASSERT_TRUE(answered("/liveRoom/quit"));
    // One start and one stop: had the quick second tap been acted on, another status would stand
    // in this list.
    EXPECT_EQ(statusesSent(), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(room->session, nullptr);
    // The reader ends when the publisher has closed its connection, so this also shows that
    // leaving the room really ends the stream. What was received is examined only after that.
    ASSERT_TRUE(runUntil([&] { return reader.isDone(); }));
    const auto& stream = reader.finish();
    ASSERT_TRUE(stream.opened) << stream.error;
    EXPECT_EQ(stream.videoCodec, "h264");
    EXPECT_GT(stream.videoPackets, 10);
}

TEST_F(LiveViewerAnchorTest, ARefusedCameraOrMicrophonePublishesNothingAndStartsNothing) {
    struct Case {
        CaptureAuthorization video, audio;
        const char* toast;
    };
    // Each case refuses one device and grants the other, so the toast can be traced to the device
    // refused. Restricted has to stop the broadcast just as Denied does.
    const Case cases[] = {
        {CaptureAuthorization::Denied, CaptureAuthorization::Authorized, "ZP_CanNotopenCenmar"},
        {CaptureAuthorization::Authorized, CaptureAuthorization::Restricted, "ZP_CanNotOpenMicr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        // Requests and toasts pile up over the rounds of the loop, and the checks below compare
        // whole lists, so both start empty for each case.
        http.clearRequests();
        shell.toasts.clear();
        allowCapture(c.video, c.audio);
        // The publish address is supplied, so a missing key cannot be the reason that nothing is
        // published.
        auto room = openLoaded<Anchor>([](Anchor& a) { a.qv_publishUrl = "rtmp://127.0.0.1:1/live/s1?key=k1"; });
        EXPECT_EQ(room->session, nullptr);
        EXPECT_FALSE(room->startLiveButton->isSelected());
        EXPECT_EQ(room->startLiveButton->title(), localized("ZPLiveVC_StartLive"));
        EXPECT_EQ(shell.toasts, std::vector<std::string>{localized(c.toast)});
        // Leaves time for a start request to come in before its absence is checked.
        settle(0.6);
        EXPECT_TRUE(statusesSent().empty());
        room->quitLiveRoom();
        ASSERT_TRUE(answered("/liveRoom/quit"));
        // The way out tells the server the room stopped; that request may
        // come in after the quit's, and must not count in the next case.
        ASSERT_TRUE(runUntil([&] { return statusesSent() == std::vector<std::string>{"0"}; }));
    }
}

// The live room's first start asks for what it has not been given, in its
// own words; the microphone is the app's one permission, so one the chat's
// voice message was given is not asked for again.
TEST_F(LiveViewerAnchorTest, TheAnchorAsksInItsOwnWordsOnlyForWhatWasNotAnswered) {
    struct Case {
        const char* name;
        bool microphoneGivenInTheChat;
        std::vector<std::string> questions;
    };
    const Case cases[] = {
        {"nothing answered yet", false,
         {localized("ZPDesktop_LiveCameraQuestion"), localized("ZPDesktop_LiveMicrophoneQuestion")}},
        {"the microphone given to a voice message", true, {localized("ZPDesktop_LiveCameraQuestion")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed: the camera's answer is kept by the capture devices and the
        // microphone's by the audio session, and an answer left from the previous case would
        // suppress a question expected in this one.
        platform::CaptureDevices::resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        installDesktopPermissionPrompts();
        if (c.microphoneGivenInTheChat) {
            // Plays the chat's part. The callback is empty because what matters is the recorded
            // answer, which the room has to find when it looks for the microphone's permission.
            platform::AudioSession::shared().requestRecordPermission({});
            ASSERT_TRUE(driver->answerAlert(localized("ZPDesktop_Allow")));
        }
        auto room = openLoaded<Anchor>([](Anchor& a) { a.qv_publishUrl = "rtmp://127.0.0.1:1/live/s1?key=k1"; });
        std::vector<std::string> asked;
        for (const auto& alert : driver->alerts()) asked.push_back(alert->message());
        // The order in which the questions appear is not part of the rule, so both lists are
        // sorted before they are compared.
        std::sort(asked.begin(), asked.end());
        std::vector<std::string> expected = c.questions;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(asked, expected);
        // answerAlert returns false once no alert with that button is left, which ends the loop.
        // It has to take away one question or two, depending on the case.
        while (driver->answerAlert(localized("ZPDesktop_DontAllow"))) {
        }
        settle(0.6);
        room->quitLiveRoom();
        ASSERT_TRUE(answered("/liveRoom/quit"));
        http.clearRequests();
    }
}

// What the first room was told is kept with the app's privacy settings: a
// later room, after the app started again, asks nothing, whichever way the
// answer went.
TEST_F(LiveViewerAnchorTest, TheAnchorsQuestionsAreAskedOnceAndTheAnswersKept) {
    for (const char* answer : {"ZPDesktop_Allow", "ZPDesktop_DontAllow"}) {
        SCOPED_TRACE(answer);
        platform::CaptureDevices::resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        installDesktopPermissionPrompts();
        auto first = openLoaded<Anchor>([](Anchor& a) { a.qv_publishUrl = "rtmp://127.0.0.1:1/live/s1?key=k1"; });
        // Makes sure that both questions were really put the first time. Without this, the silence
        // of the second room would prove nothing.
        ASSERT_EQ(driver->alerts().size(), 2u);
        while (driver->answerAlert(localized(answer))) {
        }
        settle(0.6);
        first->quitLiveRoom();
        ASSERT_TRUE(answered("/liveRoom/quit"));
        http.clearRequests();
        shell.toasts.clear();

        // The app starts again: nothing of the devices is in memory.
        platform::CaptureDevices::relaunchForTesting();
        // Unlike resetForTesting above, a relaunch drops what is in memory but keeps the stored
        // answers, and it is from those that the second room has to learn them.
        platform::AudioSession::shared().relaunchForTesting();
        installDesktopPermissionPrompts();
        auto second = openLoaded<Anchor>([](Anchor& a) { a.qv_publishUrl = "rtmp://127.0.0.1:1/live/s1?key=k1"; });
        std::vector<std::string> asked;
        for (const auto& alert : driver->alerts()) asked.push_back(alert->message());
        // gtest evaluates the streamed text only when the check fails, and then the list holds at
        // least one entry, so front() is not called on an empty vector.
        EXPECT_TRUE(asked.empty()) << asked.front();
        settle(0.6);
        second->quitLiveRoom();
        ASSERT_TRUE(answered("/liveRoom/quit"));
        http.clearRequests();
        shell.toasts.clear();
    }
}

TEST_F(LiveViewerAnchorTest, EnteredFromTheListTheAnchorAsksForItsKey) {
    allowCapture(CaptureAuthorization::Authorized, CaptureAuthorization::Authorized);
    http.reply("POST", "//liveRoom/getLiveRoom",
               ok({{"roomId", kLiveRoomId}, {"url", "rtmp://127.0.0.1:1/live/s1"},
                   {"publishUrl", "rtmp://127.0.0.1:1/live/s1?key=k2secret"}}));
    // Capturing starts before the room opens, so that the lines written while the key is requested
    // and received are searched too.
    platform::setLogCapture(true);
    auto room = openLoaded<Anchor>();
    ASSERT_TRUE(runUntil([&] { return !requestsEndingIn("liveRoom/getLiveRoom").empty(); }));
    EXPECT_EQ(requestsEndingIn("liveRoom/getLiveRoom").at(0).formValue("userId"), kMe);
    // The server is told of the start only after the key has come. The reply carries two
    // addresses, and the room has to take publishUrl, the one with the key, and not url.
    ASSERT_TRUE(answered("/liveRoom/start"));
    EXPECT_EQ(room->qv_publishUrl, "rtmp://127.0.0.1:1/live/s1?key=k2secret");
    EXPECT_EQ(statusesSent(), std::vector<std::string>{"1"});
    room->quitLiveRoom();
    // Lets the lines written while leaving reach the log before it is read; the text is copied out
    // before capturing is switched off.
    settle(0.5);
    const std::string log = platform::capturedLog();
    platform::setLogCapture(false);
    EXPECT_EQ(log.find("k2secret"), std::string::npos) << "no log line shows the key";
}

TEST_F(LiveViewerAnchorTest, APublisherErrorStopsItTellsTheServerAndClosesTwoSecondsLater) {
    allowCapture(CaptureAuthorization::Authorized, CaptureAuthorization::Authorized);
    // Not an RTMP address: the publisher reports its error state at once.
    auto room = open<Anchor>([](Anchor& a) { a.qv_publishUrl = "http://127.0.0.1:1/live"; });
    // The session is kept although it has already failed: the error starts a delayed close and
    // does not tear the room down on the spot.
    ASSERT_TRUE(room->session);
    EXPECT_EQ(room->session->state(), platform::LiveState::Error);
    // The waits are counted from the end of opening, while the two seconds run from the error,
    // which came during opening.
    settle(1.2);
    EXPECT_TRUE(room->session) << "not before 2 s";
    EXPECT_TRUE(http.requestsTo("/liveRoom/quit").empty());
    settle(0.3);
    EXPECT_EQ(room->session, nullptr);
    EXPECT_TRUE(driver->findByText(localized("ZPLiveVC_PublishServerError")));
    ASSERT_TRUE(answered("/liveRoom/quit"));
    // The stop status may arrive after the quit request, so it is waited for separately. The start
    // was reported as well, since the server is told without waiting for the stream to succeed.
    ASSERT_TRUE(runUntil([&] { return statusesSent().size() == 2; }));
    EXPECT_EQ(statusesSent(), (std::vector<std::string>{"1", "0"}));
}

TEST_F(LiveViewerAnchorTest, OnlyTheOwnRoomsDisablingClosesIt) {
    // (No camera, so that no broadcast ends the room first.)
    allowCapture(CaptureAuthorization::Denied, CaptureAuthorization::Authorized);
    auto room = openLoaded<Anchor>();
    // The last argument names a room other than the one that is open. The second call leaves it
    // out and so speaks of the own room.
    remind(Msg::kTypeLiveClosed, {}, "1", "10000", "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(lastAlert(), nullptr) << "another room's 926 leaves the anchor live";
    remind(Msg::kTypeLiveClosed, {}, "1");
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, localized("ZP_RoomNotUse"));
    // The room is left through the alert's button, and the quit request follows from that.
    alert->tap(0);
    ASSERT_TRUE(answered("/liveRoom/quit"));
    EXPECT_NE(navigation->topViewController(), room);
}

// ---- who may send the live room's events

TEST_F(LiveViewerAnchorTest, LiveRoomEventsCountOnlyFromTheRoomOrASystemAccount) {
    QV_ZPLiveJid_QVManager::shareArray().add(kLiveJid);
    struct Case {
        int type;
        bool fromRoom;
        const char* actor;
        bool allowed;
    };
    // The first four rows are one viewer trying four kinds of event, all refused. The next two
    // come from the room itself and so have no actor. The last comes through an occupant, but one
    // that is a system account.
    const Case cases[] = {
        {Msg::kTypeLiveLeft, false, kViewer, false},  {Msg::kTypeLiveBarrage, false, kViewer, false},
        {Msg::kTypeLiveClosed, false, kViewer, false}, {Msg::kTypeLiveGift, false, kViewer, false},
        {Msg::kTypeLiveLeft, true, "", true},           {Msg::kTypeLiveClosed, true, "", true},
        {Msg::kTypeLiveBarrage, false, "10000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.fromRoom ? " from the room" : std::string(" from ") + c.actor));
        zpdispatch::Incoming in;
        in.msg = std::make_shared<Msg>();
        in.msg->type = c.type;
        in.msg->objectId = kLiveJid;
        in.msg->toUserId = kLiveJid;
        // For the room's own events the message names 10000 while the actor stays empty, so it is
        // fromRoomItself that has to let them through, not an occupant's account.
        in.msg->fromUserId = c.fromRoom ? "10000" : c.actor;
        in.msg->verifiedSender = std::string(c.actor);
        in.oneToOne = false;
        in.sender = kLiveJid;
        in.actor = c.actor;
        in.fromRoomItself = c.fromRoom;
        std::string why;
        EXPECT_EQ(zpdispatch::mayControlRoom(in, why), c.allowed) << why;
        // A one-to-one copy from a viewer counts neither.
        in.oneToOne = true;
        in.sender = c.actor;
        // The room and the system account are left out here, as the refusal is claimed for viewers
        // alone. The std::string makes this a comparison of text and not of two pointers.
        if (!c.fromRoom && c.actor != std::string("10000")) {
            EXPECT_FALSE(zpdispatch::mayControlRoom(in, why));
        }
    }
    // A notice in a system sender's name.
    zpdispatch::Incoming notice;
    notice.msg = std::make_shared<Msg>();
    notice.msg->type = Msg::kTypeTip;
    notice.msg->fromUserId = "10001";
    notice.msg->content = "Cy entered";
    notice.oneToOne = false;
    notice.sender = kLiveJid;
    notice.actor = kViewer;
    // The message claims 10001, a system sender, but the occupant who sent it is a viewer. The
    // claimed id must not outweigh the actor.
    EXPECT_FALSE(zpdispatch::mayNoticeAsSystem(notice));
    notice.fromRoomItself = true;
    notice.actor.clear();
    EXPECT_TRUE(zpdispatch::mayNoticeAsSystem(notice));
    notice.fromRoomItself = false;
    notice.actor = kViewer;
    // 10100 is not counted among the system senders, so a viewer's notice under it borrows no
    // system name and passes.
    notice.msg->fromUserId = "10100";
    EXPECT_TRUE(zpdispatch::mayNoticeAsSystem(notice)) << "a sender of its own name";
}

// ---- the viewer's overlay

TEST_F(LiveViewerAnchorTest, SnapshotOfTheViewersOverlay) {
    auto room = openLoaded<Viewer>();
    // Without the begin event the cover and the spinner would still lie over the room, and the
    // samples below would hit them.
    room->onPlayEvent(Viewer::kPlayBeginEvent, {});
    line("m1", Msg::kTypeText, kViewer, "Cy", "Good evening everyone");
    line("m2", Msg::kTypeText, "1000080", "Dee", "好漂亮的直播间");
    remind(Msg::kTypeLiveBarrage, {}, "Hello from the bullets");
    remind(Msg::kTypeLiveLike, {});
    settle(2.5);
    driver->writeSnapshot("live-viewer-overlay");
    // The file written above is for looking at; the checks read a second snapshot at chosen points
    // and compare no reference picture.
    const PixelProbe probe(window->snapshot());
    const double w = window->bounds().width();
    const double h = window->bounds().height();
    // The background shows where nothing lies over it (the container's light grey).
    const auto ground = probe.at({w / 2, h * 0.55});
    EXPECT_TRUE(PixelProbe::near(ground, platform::Color::lightGrayColor(), 0.1)) << PixelProbe::describe(ground);
    // The dark anchor badge at the top left, the close mark at the top right.
    const auto badge = probe.at({60, room->topView->frame().y() + 24});
    EXPECT_LT(badge.red, 0.6) << PixelProbe::describe(badge);
    const auto close = room->closeButton->frame();
    bool dark = false;
    // The mark's strokes are thin and a single point could miss them, so the button's middle row
    // is scanned for one dark pixel, leaving out 4 points at either side.
    for (double x = close.minX() + 4; x < close.maxX() - 4; x += 1)
        if (probe.at({x, close.midY()}).red < 0.3) dark = true;
    EXPECT_TRUE(dark) << "the close mark";
    // The gift and comment buttons' white marks in the tool bar.
    const auto bar = room->toolBar->frame();
    const auto commentCentre = probe.at({10 + 20, bar.y() + 13});
    EXPECT_GT(commentCentre.red, 0.85) << PixelProbe::describe(commentCentre);
    // Measured from the bar's right edge, so that the point follows the button when the window's
    // width changes.
    const auto giftCentre = probe.at({bar.width() - 80 + 14, bar.y() + 24});
    EXPECT_GT(giftCentre.red, 0.85) << PixelProbe::describe(giftCentre);
    // White chat text in the chat list.
    const auto chat = room->chatTableView->frame();
    long white = 0;
    // Looks at every second point in both directions and counts the nearly white ones. A count
    // does not depend on where exactly the glyphs fall, as a fixed point would.
    for (double y = chat.y(); y < chat.maxY(); y += 2)
        for (double x = 40; x < chat.width(); x += 2)
            if (auto c = probe.at({x, y}); c.red > 0.9 && c.green > 0.9 && c.blue > 0.9) ++white;
    EXPECT_GT(white, 20);
}

} // namespace
