// The call and meeting screen on the real window and the manual clock: the
// mini window's clock, its shrinking, dragging and snapping, the keep-alive
// pings with the end of a call and its row in the chat (over a scripted XMPP
// server), the invite button's pickers and invitations, meeting links that
// ask first, and what the screen and the mini window look like.

#include "chat/QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "AppDelegateState.h"
#include "AudioSession.h"
#include "Button.h"
#include "ConferenceComponent.h"
#include "ConferenceView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "ScriptedXmppServer.h"
#include "ZPAVCallViewController.h"
#include "ZPChatNotifications.h"
#include "ZPNetworkMonitor.h"
#include "ZPStoreNotifications.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace {

using Screen = ZPAVCallViewController;

// Fixture for the offline call tests. SetUp gives the shared app delegate a fresh meeting object,
// open() shows a screen that registers with it, and TearDown takes both down again. Tests report
// the join themselves through conferenceJoined() and move time with the manual clock, so each
// expected second can be worked out by hand.
class CallScreenTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        AppDelegate::shared().meetingObject = std::make_shared<QV_ZPMeetingObject>();
    }
    void TearDown() override {
        // A test may end, or stop at a failed assertion, with its call still up. The screen has to
        // quit while the meeting object is still there, so this comes before the reset.
        if (auto& meeting = AppDelegate::shared().meetingObject; meeting && meeting->meetingScreen())
            meeting->meetingScreen()->actionQuit();
        AppDelegate::shared().meetingObject.reset();
        // The component's default server and the monitor's network state are shared by the whole
        // process. Tests here change both, so they are put back before the next test.
        platform::ConferenceComponent::resetForTesting();
        ZPNetworkMonitor::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // Reads through the shared pointer unchecked, so it may be called only between SetUp and
    // TearDown.
    static bool isMeeting() { return AppDelegate::shared().meetingObject->isMeeting(); }

    // A screen shown as its openers show it, joined half a second later.
    std::shared_ptr<Screen> open(const std::string& room, bool group, bool audio = true,
                                 const std::string& peer = kFriend) {
        // The fields are set before show(), and the settling afterwards carries the clock past the
        // join delay. Tests that need the moments before the join, or a field not set here, build
        // their screen by hand.
        auto screen = std::make_shared<Screen>();
        screen->roomNum = room;
        screen->isGroup = group;
        screen->isAudio = audio;
        // A meeting has no single peer, so toUserId stays unset and the peer argument is ignored
        // for a group.
        if (!group) screen->toUserId = peer;
        screen->toUserName = group ? "Team" : kFriendName;
        screen->show();
        settle();
        return screen;
    }
    // The smallest message the screen can judge: a type, a sender and me as the receiver. Passing
    // another sender checks that strangers' messages leave the call alone.
    static std::shared_ptr<QV_ZPMessageObject> fromPeer(int type, const std::string& sender = kFriend) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->type = type;
        m->fromUserId = sender;
        m->toUserId = SessionTest::kMe;
        return m;
    }
    // Hands the message straight to the notification's observers with no server in between, so the
    // moment of arrival on the manual clock is exact.
    static void receive(const std::shared_ptr<QV_ZPMessageObject>& m) {
        platform::post(zpstore::kNewMsgNotification, m);
    }
};

TEST_F(CallScreenTest, TheMiniWindowClockReadsMinutesAndSecondsSinceTheJoin) {
    auto screen = open("5f0c1d2e3a4b", true);
    ASSERT_TRUE(screen->suspensionLabel);
    // The time spent settling in open() does not count: the clock starts from zero at
    // conferenceJoined().
    EXPECT_EQ(screen->suspensionLabel->text(), "00:00");
    screen->conferenceJoined();
    // The times are counted from the join, not from the previous case. 3725 seconds read 62:05
    // because 62 * 60 + 5 = 3725: minutes run on past the hour.
    struct Case {
        double at;
        const char* reads;
    } cases[] = {{59, "00:59"}, {60, "01:00"}, {3725, "62:05"}};
    double now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads);
        // Advances by the difference to the previous case, ending 0.01 s past the whole second so
        // that its tick has fired. From 59.01 to the second case that is 60 - 59.01 + 0.01 = 1 s,
        // which lands on 60.01.
        clock->advance(c.at - now + 0.01);
        now = c.at + 0.01;
        EXPECT_EQ(screen->suspensionLabel->text(), c.reads);
        // The full screen shows the same running clock.
        ASSERT_TRUE(screen->callClockLabel);
        EXPECT_FALSE(screen->callClockLabel->isHidden());
        EXPECT_EQ(screen->callClockLabel->text(), c.reads);
        // timerIndex holds the whole seconds behind the text, the number that the end of a call
        // reports as its length.
        EXPECT_EQ(screen->timerIndex, static_cast<int64_t>(c.at));
    }
    // From a hundred minutes on, the minutes simply take a third digit: 6000 / 60 = 100.
    EXPECT_EQ(Screen::callTimeText(6000), "100:00");
}

// A screen without a room goes half a second after its join; one whose
// meeting ended while it was joining goes at the join.
TEST_F(CallScreenTest, NoRoomOrAMeetingEndedWhileJoiningClosesTheScreen) {
    // Built by hand because open() would set a room and settle past the moments checked here.
    auto screen = std::make_shared<Screen>();
    screen->isGroup = true;
    screen->show();
    // Stops 0.05 s short of the two delays added together; the next step of 0.1 s ends 0.05 s
    // beyond them. The pair pins the closing moment from both sides.
    clock->advance(Screen::kJoinDelay + Screen::kNoRoomQuitDelay - 0.05);
    EXPECT_FALSE(screen->hasQuit());
    clock->advance(0.1);
    EXPECT_TRUE(screen->hasQuit());
    EXPECT_FALSE(isMeeting());

    screen = open("5f0c1d2e3a4b", true);
    // The meeting ends before the join is reported, so the late report must close the screen and
    // leave no timer running and no view in the window.
    AppDelegate::shared().meetingObject->meetingDidEnd(*screen);
    screen->conferenceJoined();
    EXPECT_TRUE(screen->hasQuit());
    EXPECT_FALSE(screen->timer);
    EXPECT_FALSE(screen->view()->superview());
}

// Shrinking slides the call away and shows the mini window; a tap on it
// brings the call back. The invite button is a meeting's.
TEST_F(CallScreenTest, ShrinkingShowsTheMiniWindowAndItsTapBringsTheCallBack) {
    struct Case {
        const char* what;
        bool group;
    } cases[] = {{"one-to-one", false}, {"meeting", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(c.group ? "5f0c1d2e3a4b" : kMe, c.group);
        ASSERT_TRUE(screen->recorderBtn);
        // Only a meeting can take in more people, so a one-to-one call keeps the button but hides
        // it.
        EXPECT_EQ(screen->recorderBtn->isHidden(), !c.group);
        EXPECT_EQ(screen->recorderBtn->frame(), platform::Rect(24, 88, 30, 30));
        EXPECT_EQ(screen->hideBtn->frame(), platform::Rect(20, 30, 38, 38));
        const auto box = screen->subWindow;
        ASSERT_TRUE(box);
        // The mini window is the container that AppDelegateState hands out, not a view private to
        // the screen, which is why its removal is checked again after the call.
        EXPECT_EQ(box, AppDelegateState::subWindow());
        EXPECT_TRUE(box->isHidden());
        const double width = platform::Screen::bounds().width();
        // 80 wide with a margin of 10 to the right edge, hence width - 90.
        EXPECT_EQ(box->frame(), platform::Rect(width - 90, 50, 80, 100));

        ASSERT_TRUE(driver->tap(screen->hideBtn));
        // Half way through the slide the mini window must still be hidden; the remaining half plus
        // 0.01 s takes the clock past the end of the animation.
        clock->advance(Screen::kSlideDuration / 2);
        EXPECT_TRUE(box->isHidden()) << "shown once the call has slid away";
        clock->advance(Screen::kSlideDuration / 2 + 0.01);
        EXPECT_FALSE(box->isHidden());
        EXPECT_TRUE(screen->view()->isHidden());

        // The way back is not the mirror of shrinking: the mini window goes and the call's view is
        // visible at once, and only the slide takes time.
        ASSERT_TRUE(driver->tap(screen->suspensionBtn));
        EXPECT_TRUE(box->isHidden());
        EXPECT_FALSE(screen->view()->isHidden());
        clock->advance(Screen::kSlideDuration + 0.01);
        // The presentation frame is where the view is drawn during an animation, so this proves
        // that the slide has arrived and not merely that its target was set.
        EXPECT_EQ(screen->view()->presentationFrame(), platform::Screen::bounds());

        screen->actionQuit();
        EXPECT_FALSE(box->superview());
        EXPECT_NE(AppDelegateState::subWindow(), box) << "the container goes with the call";
        // The accessor has just handed out another container. It is removed and dropped so that
        // the next case starts without it.
        AppDelegateState::subWindow()->removeFromSuperview();
        AppDelegateState::dropSubWindow();
    }
}

TEST_F(CallScreenTest, TheDraggedMiniWindowSnapsToASideAndAboveTheBottom) {
    auto screen = open("5f0c1d2e3a4b", true);
    screen->hideAudioView();
    clock->advance(Screen::kSlideDuration + 0.01);
    const auto box = screen->subWindow;
    ASSERT_FALSE(box->isHidden());
    const platform::Size size = platform::Screen::bounds().size;
    // The drag starts at (60, 350), the centre of this frame, so the window's origin ends at the
    // finger's point minus (40, 50).
    const platform::Rect start(20, 300, 80, 100);
    // The left edge decides the side, not the finger. Released at half the width plus 40, the left
    // edge is exactly at half the width and the window goes left. Vertically the origin is kept
    // within 10 of the top and bottom: a finger at -20 gives -70, which becomes 10.
    struct Case {
        const char* what;
        platform::Point to; // where the finger lifts, from (60, 350) in the window
        platform::Point snapped;
    } cases[] = {
        {"released in the right half", {300, 400}, {size.width - 80 - 10, 350}},
        {"released at half the width", {size.width / 2 + 40, 400}, {10, 350}},
        {"released in the left half", {150, 200}, {10, 150}},
        {"above the top", {100, -20}, {10, 10}},
        {"past the bottom", {330, size.height + 20}, {size.width - 80 - 10, size.height - 100 - 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same place again; otherwise the next drag would begin beside
        // the window that the last one had snapped away.
        box->setFrame(start);
        driver->drag({60, 350}, c.to, 8);
        // subWindowFrame keeps the frame from the beginning of the drag, so it still reads the
        // start after the finger has lifted.
        EXPECT_EQ(screen->subWindowFrame, start);
        const platform::Rect expected(c.snapped.x, c.snapped.y, 80, 100);
        EXPECT_NE(box->presentationFrame(), expected) << "it moves there over half a second";
        clock->advance(Screen::kSnapDuration + 0.01);
        EXPECT_EQ(box->presentationFrame(), expected);
        // The drag begins on the same button whose tap restores the call, so the two gestures must
        // not be confused.
        EXPECT_TRUE(screen->view()->isHidden()) << "a drag is no tap";
        EXPECT_FALSE(box->isHidden());
    }
}

TEST_F(CallScreenTest, TheCallScreenAndTheMiniWindowAsSeen) {
    auto screen = open("5f0c1d2e3a4b", true, false);
    ASSERT_FALSE(driver->writeSnapshot("call_screen_meeting").empty());
    // Allows some tolerance in each channel, as the edges of drawn icons and letters blend with
    // what is behind them.
    const auto white = [](platform::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; };
    {
        const PixelProbe probe(window->snapshot());
        EXPECT_EQ(driver->visibleFrame(*screen->conferenceView()), window->bounds());
        // The shrink button's arrows and the invite button's person, white
        // on their dark discs.
        EXPECT_GT(probe.count(driver->visibleFrame(*screen->hideBtn), white), 30);
        EXPECT_GT(probe.count(driver->visibleFrame(*screen->recorderBtn), white), 30);
    }
    screen->conferenceJoined();
    // 65.01 s after the join the clock reads 01:05. The mini window is compared with the same text
    // below, so the slide in between must end before second 66.
    clock->advance(65.01);
    window->layoutIfNeeded();
    ASSERT_FALSE(driver->writeSnapshot("call_screen_clock").empty());
    {
        const PixelProbe probe(window->snapshot());
        EXPECT_GT(probe.count(driver->visibleFrame(*screen->callClockLabel), white), 15) << "the call time";
    }
    screen->hideAudioView();
    clock->advance(Screen::kSlideDuration + 0.01);
    window->layoutIfNeeded();
    ASSERT_FALSE(driver->writeSnapshot("call_mini_window").empty());
    const PixelProbe probe(window->snapshot());
    const auto frame = driver->visibleFrame(*screen->subWindow);
    EXPECT_EQ(frame, platform::Rect(platform::Screen::bounds().width() - 90, 50, 80, 100));
    const auto green = [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x2FB36B), 0.1); };
    // The picture is 50 wide and inset by 15, which centres it in the 80 wide window.
    const auto picture = platform::Rect(frame.x() + 15, frame.y() + 15, 50, 50);
    // A full disc of diameter 50 covers about 1963 of the 2500 in its square. Asking for more than
    // 1250 leaves room for the white handset on top of it.
    EXPECT_GT(probe.count(picture, green), 50 * 50 / 2) << "the handset's disc";
    EXPECT_GT(probe.count(picture, white), 60) << "the handset";
    EXPECT_EQ(screen->suspensionLabel->text(), "01:05");
    const platform::Color theme = QV_SkinManage::sharedInstance().themeColor();
    const auto themed = [theme](platform::Color c) { return PixelProbe::near(c, theme, 0.15); };
    EXPECT_GT(probe.count(driver->visibleFrame(*screen->suspensionLabel), themed), 15) << "the call time";
    // The page around the picture is the button's white.
    EXPECT_GT(probe.count(platform::Rect(frame.x() + 2, frame.y() + 2, 76, 10), white), 76 * 10 * 9 / 10);
}

// The invite button: the friends for a meeting in one's own room (type 4),
// the room's members otherwise (type 3); the picks get one invitation
// each, call id "0", to this room.
TEST_F(CallScreenTest, TheInviteButtonOffersFriendsOrMembersAndInvitesThePicks) {
    // The room decides the picker's type, and the kind of call decides the invitation's type; the
    // two cases vary both.
    struct Case {
        const char* what;
        std::string room;
        bool audio;
        int pickerType;
        int invitation;
    } cases[] = {
        {"own room, audio", kMe, true, QV_ZPSelectFriends_QVVC::kTypeLabelMembers, QV_ZPMeetingObject::kAudioMeetingInvite},
        {"a group's room, video", kRoomJid, false, QV_ZPSelectFriends_QVVC::kTypeRoomMembers,
         QV_ZPMeetingObject::kVideoMeetingInvite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(c.room, true, c.audio);
        ASSERT_TRUE(driver->tap(screen->recorderBtn));
        settle();
        auto picker = screen->selVC;
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->type, c.pickerType);
        EXPECT_FALSE(picker->isShowMySelf);
        EXPECT_FALSE(picker->isNewRoom);
        EXPECT_TRUE(picker->existSet.empty());
        // The picker hangs in the window itself and not in the call's view, so removing the call's
        // view would not take it along. The last check of the loop depends on this.
        EXPECT_EQ(picker->view()->superview().get(), window.get());

        // The picks as the picker keeps them (the "set" numbers are not read).
        picker->pickedRows.clear();
        for (const char* id : {"10061", "10062"}) {
            auto row = std::make_shared<QV_ZPUserObject>();
            row->userId = id;
            row->userNickname = std::string("N") + id;
            picker->pickedRows.push_back(row);
        }
        // A number that matches none of the picks: a screen that went by it would not produce the
        // two invitations expected below.
        picker->set = {999999};
        // Starts recording just before the picks are confirmed, so that nothing posted while the
        // screen opened is counted.
        NotificationRecorder shown(zpchat::kShowMsgNotification);
        ASSERT_TRUE(picker->didSelect);
        // Calls the picker's own callback, the one the screen set when it opened the picker.
        picker->didSelect(*picker);
        std::vector<std::string> invited;
        for (const auto& object : shown.objects) {
            // The cast needs exactly this pointer type; a notification posted with anything else
            // throws and fails the test.
            const auto msg = std::any_cast<std::shared_ptr<QV_ZPMessageObject>>(object);
            invited.push_back(msg->toUserId.value_or("") + "/" + msg->toUserName.value_or(""));
            EXPECT_EQ(msg->typeValue(), c.invitation);
            EXPECT_EQ(msg->objectId, c.room);
            EXPECT_EQ(msg->fileName(), std::string("0"));
        }
        // One invitation for each pick, in the order picked, with both id and name carried over.
        EXPECT_EQ(invited, (std::vector<std::string>{"10061/N10061", "10062/N10062"}));
        screen->actionQuit();
        EXPECT_FALSE(picker->view()->superview()) << "the picker goes with the call";
    }
}

// Links come as the app delegate routes opened URLs: past the conference
// component, whose handler the delegate's URL set-up registers.
TEST_F(CallScreenTest, AMeetingLinkAsksFirstAndOpensItsRoomsMeeting) {
    server().config->meetingHost = "meet.test";
    AppDelegate::shared().registerUrlHandlers();
    // Three reasons to refuse: a host other than the configured one, no room at all, and a room
    // name with path characters. None of them may even raise the question.
    struct Refused {
        const char* url;
    } refused[] = {{"zpchat://elsewhere.test/?room=r-5"}, {"zpchat://meet.test/?type=video"},
                   {"zpchat://meet.test/?room=../x"}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.url);
        EXPECT_FALSE(platform::ConferenceComponent::openURL(r.url));
    }
    EXPECT_TRUE(shell.alerts.empty());

    // The host matches whatever its letter case, and a link without a type opens an audio meeting.
    // The first two cases share a link, so only the answer makes the difference.
    struct Case {
        const char* url;
        bool accept;
        bool audio;
    } cases[] = {
        {"zpchat://meet.test/?room=r-5&type=video", false, false},
        {"zpchat://meet.test/?room=r-5&type=video", true, false},
        {"zpchat://MEET.test/?room=r-6", true, true},
        {"zpchat://meet.test/?room=r-7&type=audio", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied for every case, because the count of one below is meant for this link alone.
        shell.alerts.clear();
        (void)AppDelegate::shared().applicationOpenURLOptions(c.url, nlohmann::json::object());
        settle();
        EXPECT_FALSE(isMeeting()) << "nothing joins before the answer";
        ASSERT_EQ(shell.alerts.size(), 1u);
        const std::string room = Screen::meetingLinkOf(c.url)->room;
        EXPECT_NE(shell.alerts[0]->message.find(room), std::string::npos) << shell.alerts[0]->message;
        ASSERT_EQ(shell.alerts[0]->buttons.size(), 2u);
        // The second button accepts and the first declines.
        shell.alerts[0]->tap(c.accept ? 1 : 0);
        settle();
        EXPECT_EQ(isMeeting(), c.accept);
        if (!c.accept) continue;
        const auto screen = AppDelegate::shared().meetingObject->meetingScreen();
        EXPECT_EQ(screen->roomNum, room);
        EXPECT_TRUE(screen->isGroup);
        EXPECT_EQ(screen->isAudio, c.audio);
        // A link carries no title, so the room's name stands in for it.
        EXPECT_EQ(screen->toUserName, room);
        EXPECT_EQ(screen->view()->superview().get(), window.get());
        // The next case checks that no meeting is on before its answer, so this one has to end
        // here.
        screen->actionQuit();
    }
}

// A one-to-one call joins the caller's room on the component's default
// server whatever address its invitation carried.
TEST_F(CallScreenTest, AOneToOneCallJoinsOnTheDefaultServerNotTheCarriedAddress) {
    // The default server is the test's own HTTP server, so the join request can be inspected.
    platform::ConferenceComponent::setDefaultServer(http.url("/conf/"));
    http.reply("POST", "/conf/conference/join", TestReply::text("", 503));
    auto screen = std::make_shared<Screen>();
    screen->roomNum = kFriend;
    screen->toUserId = kFriend;
    screen->toUserName = kFriendName;
    // Differs from the default server in port and path. Had the screen used it, the wait for a
    // request at /conf/conference/join would run out and fail.
    screen->meetUrl = "http://127.0.0.1:9/elsewhere/";
    screen->show();
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/conf/conference/join").size() == 1; }));
    const auto join = http.requestsTo("/conf/conference/join")[0];
    EXPECT_EQ(join.formValue("room"), kFriend);
    EXPECT_EQ(join.formValue("displayName"), kFriendName);
    // A refused join changes nothing on the screen.
    settle();
    EXPECT_TRUE(isMeeting());
    EXPECT_FALSE(screen->hasQuit());
}

// The call is the microphone's first use: the screen asks, in the call's
// words, once; a refusal is told and the call goes on.
TEST_F(CallScreenTest, TheCallAsksForTheMicrophoneOnceAndARefusalIsTold) {
    auto& audio = platform::AudioSession::shared();
    // Puts the permission back to undecided; with an answer already given there would be no
    // question to observe.
    audio.resetForTesting();
    std::vector<std::string> asked;
    // Stands in for the system's dialog and only notes the wording, so the test decides when and
    // how to answer.
    audio.setRecordPermissionPresenter([&] { asked.push_back(audio.recordPermissionPurpose()); });
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "the second call" : "the first call");
        // The toasts are cleared for each call but the questions are not. One question and one
        // toast in both passes therefore mean that the second call repeats the refusal without
        // asking again.
        shell.toasts.clear();
        auto screen = open("5f0c1d2e3a4b", true);
        if (!second) {
            ASSERT_TRUE(audio.isAskingRecordPermission());
            audio.answerRecordPermission(false);
            settle(0.1);
        }
        EXPECT_EQ(asked, std::vector<std::string>{localized("ZPDesktop_CallMicrophoneQuestion")});
        EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_CanNotOpenMicr")});
        EXPECT_FALSE(screen->hasQuit()) << "calls can still be placed";
        screen->actionQuit();
        settle(1.2);
    }
    // The audio session is shared, so the refusal must not carry over into other tests.
    audio.resetForTesting();
}

// Over a scripted server, so that what the screen sends is on the wire.
class CallScreenOnlineTest : public CallScreenTest {
protected:
    // The session is pointed at the scripted server before it logs in, and tests start only once
    // it is logged in. If that fails, the traffic received so far is printed.
    void SetUp() override {
        CallScreenTest::SetUp();
        pointSessionAt(scripted);
        session().login();
        ASSERT_TRUE(runUntil([&] { return session().isLogined == 1; })) << scripted.received();
    }
    // The call messages of that type on the wire so far.
    int sent(int type) {
        const std::string wire = scripted.received();
        // The message is JSON inside an XML stanza, so its quotes arrive escaped and the search
        // text has to be escaped the same way.
        const std::string needle = "&quot;type&quot;:" + std::to_string(type);
        int n = 0;
        for (auto at = wire.find(needle); at != std::string::npos; at = wire.find(needle, at + 1)) ++n;
        return n;
    }
    // Waits for a minimum but returns the actual count. Callers compare it for equality, so a
    // message too many fails just as one too few does; after a timeout the lower count comes back.
    int sentSoon(int type, int atLeast) {
        runUntil([&] { return sent(type) >= atLeast; }, 5, 0);
        return sent(type);
    }
    // The stored records of that type in the chat with the peer.
    std::vector<std::shared_ptr<QV_ZPMessageObject>> rows(int type) {
        std::vector<std::shared_ptr<QV_ZPMessageObject>> found;
        const auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(kFriend);
        // No list counts as no records, so a chat without any messages gives an empty result.
        if (!list) return found;
        for (const auto& m : *list)
            if (m && m->typeValue() == type) found.push_back(m);
        return found;
    }

    // As a member it outlives TearDown, so a call that quits there still has its server.
    ScriptedXmppServer scripted;
};

TEST_F(CallScreenOnlineTest, APeerThatNeverPingsIsNotLostAndAHangUpSendsTheLength) {
    auto screen = open(kMe, false, true);
    EXPECT_EQ(sentSoon(QV_ZPMessageObject::kTypeCallPing, 1), 1) << "one ping at once";
    screen->conferenceJoined();
    // 36 s is more than ten pings need. After the one at the load, ten more go at 3 to 30 s,
    // making 11; those due at 33 and 36 s must not be sent.
    for (int i = 0; i < 12; ++i) clock->advance(Screen::kPingSeconds);
    EXPECT_EQ(sentSoon(QV_ZPMessageObject::kTypeCallPing, 11), 11) << "every 3 seconds until ten went unanswered";
    clock->advance(30);
    EXPECT_TRUE(isMeeting()) << "never declared lost";
    EXPECT_TRUE(shell.alerts.empty());

    // The end of somebody else is not this call's.
    receive(fromPeer(QV_ZPMessageObject::kTypeAudioCallEnded, kThird));
    // Received messages are handled on the next turn, so without this the check would pass before
    // the screen had looked at the message.
    settle(0.1);
    EXPECT_TRUE(isMeeting());

    screen->hangUp();
    EXPECT_FALSE(isMeeting());
    EXPECT_EQ(sentSoon(QV_ZPMessageObject::kTypeAudioCallEnded, 1), 1);
    const auto ended = rows(QV_ZPMessageObject::kTypeAudioCallEnded);
    ASSERT_EQ(ended.size(), 1u) << "the call's row in the chat";
    // Twelve steps of 3 s, then 30 s and the 0.1 s of settling make 66.1 s since the join, sent as
    // whole seconds.
    EXPECT_EQ(ended[0]->timeLen.value_or(-1), 66.0);
    EXPECT_EQ(ended[0]->toUserId, std::string(kFriend));
    EXPECT_FALSE(ended[0]->content.value_or("").empty());
    // Hanging up again must neither store a second row nor disturb the first.
    screen->hangUp();
    EXPECT_EQ(rows(QV_ZPMessageObject::kTypeAudioCallEnded).size(), 1u) << "once";
    EXPECT_TRUE(rows(QV_ZPMessageObject::kTypeCallPing).empty()) << "pings are not stored";

    // The chat with the peer shows the call's row.
    auto chat = openChat(friendRow());
    std::vector<int> shown;
    for (const auto& m : chat->array)
        if (m) shown.push_back(m->typeValue());
    // The list is compared whole, so a ping that had slipped into the chat would show up here too.
    EXPECT_EQ(shown, std::vector<int>{QV_ZPMessageObject::kTypeAudioCallEnded});
}

TEST_F(CallScreenOnlineTest, APeerSilentForTenPingsAfterPingingEndsTheCallWithTheAlert) {
    auto screen = open(kMe, false, false);
    screen->conferenceJoined();
    // About 4.6 s after the load, between the pings at 3 and 6 s. The peer's ping arrives here and
    // the count of unanswered ones starts afresh.
    clock->advance(4.01);
    receive(fromPeer(QV_ZPMessageObject::kTypeCallPing));
    // Once the peer has pinged, its silence means something. In this state ten unanswered pings
    // end the call, while a peer that never pinged is left alone.
    EXPECT_FALSE(screen->isOldVersion);
    // Nine pings unanswered: still up.
    for (int i = 0; i < 9; ++i) clock->advance(Screen::kPingSeconds);
    // The clock is now at about 31.6 s after the load, and the pings at 6, 9 and so on up to 30 s
    // are the nine without an answer.
    EXPECT_TRUE(isMeeting());
    // A ping from someone else resets nothing.
    receive(fromPeer(QV_ZPMessageObject::kTypeCallPing, kThird));
    // Passes 33 s, when the tenth ping goes. Had the stranger's ping reset the count, the call
    // would still be up.
    clock->advance(Screen::kPingSeconds);
    EXPECT_FALSE(isMeeting());
    EXPECT_EQ(sentSoon(QV_ZPMessageObject::kTypeVideoCallEnded, 1), 1);
    const auto ended = rows(QV_ZPMessageObject::kTypeVideoCallEnded);
    ASSERT_EQ(ended.size(), 1u);
    // Pinged since the load, joined 0.6 s after it: the tenth unanswered
    // ping goes 33 s after the load, 32 whole seconds into the call.
    EXPECT_EQ(ended[0]->timeLen.value_or(-1), 32.0);
    EXPECT_EQ(screen->timerIndex, 32);
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts[0]->message, localized("ZP_AVAbnormalDisconnection"));
    EXPECT_EQ(shell.alerts[0]->tag, Screen::kAbnormalAlertTag);
    // There is nothing to choose, as the call is already over when the alert appears.
    EXPECT_EQ(shell.alerts[0]->buttons.size(), 1u);
    shell.alerts[0]->tap(0);
}

// The peer's end or cancel, and the loss of the network, close the screen
// without an end message of its own.
TEST_F(CallScreenOnlineTest, ThePeersEndAndANetworkLossCloseWithoutAnEndMessage) {
    // The network loss comes last because the monitor stays unreachable until TearDown resets it,
    // which would affect any case after it.
    struct Case {
        const char* what;
        int type; // 0: the network goes
    } cases[] = {{"103", 103}, {"114", 114}, {"no network", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(kMe, false, true);
        screen->conferenceJoined();
        clock->advance(5);
        if (c.type)
            receive(fromPeer(c.type));
        else
            ZPNetworkMonitor::shared().deliver(ZPNetworkMonitor::kNotReachable);
        // A network loss closes the screen within the delivery itself, while a message from the
        // peer waits for the next turn. The call is therefore still on in the first two cases.
        EXPECT_EQ(isMeeting(), c.type != 0) << "the peer's end is handled on the next turn";
        settle(0.1);
        EXPECT_FALSE(isMeeting());
        EXPECT_TRUE(screen->hasQuit());
        EXPECT_FALSE(screen->view()->superview());
    }
    // Checked after the loop, so it covers all three endings: neither a row in the chat nor a
    // message on the wire.
    EXPECT_TRUE(rows(QV_ZPMessageObject::kTypeAudioCallEnded).empty());
    EXPECT_EQ(sent(QV_ZPMessageObject::kTypeAudioCallEnded), 0);
}

} // namespace
