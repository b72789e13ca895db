// The meeting object's side of the call signalling: which received
// invitations ring, after how long, which are answered busy, which cancels
// stop a ringing, and what accepting opens and sends; on the manual clock.

#include "CallsTestSupport.h"

#include "AudioSession.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Msg = QV_ZPMessageObject;

// Invitations are fed in through receive(), and the outcome is judged by three things: the
// incoming screen, the flags of the meeting object and the messages sent.
class CallSignallingTest : public CallsTest {
protected:
    // After a case: no screen, the flags as at the start.
    void clearCall() {
        // Quitting an incoming call sends a refusal, so the screen goes first and the records are
        // emptied after it. A friend left registered as a live room would silence later
        // invitations, and a time difference left standing would shift their ages by 90 s.
        if (auto screen = incomingScreen()) screen->actionQuit();
        settle(0.6);
        meeting->setIsMeeting(false);
        meeting->isInCall = false;
        meeting->pendingInvitation.reset();
        session().poolSend.clear();
        QV_ZPLiveJid_QVManager::resetForTesting();
        server().timeDifference = 0;
    }
};

// The freshness table: what rings 0.5 s after it came, and what is
// answered busy instead.
TEST_F(CallSignallingTest, InvitationsRingHalfASecondLaterWhenFreshAndNotCancelledByTheirCaller) {
    struct Case {
        const char* name;
        std::function<void()> run;
        bool rings;
        int busy;
    };
    const std::vector<Case> cases = {
        {"30.9 s old by the server's clock, 90 s ahead",
         [this] {
             // 90000 ms is the 90 s of the case's name. The age given to receive() counts on the
             // server's clock, so a check that ignored the difference would be 90 s off.
             server().timeDifference = 90000;
             receive(Msg::kTypeAudioCallInvite, kFriend, kMe, 30.9);
         },
         true, 0},
        {"31 s old",
         [this] {
             server().timeDifference = 90000;
             // The limit itself is already too old: 30.9 s rings, 31 s does not.
             receive(Msg::kTypeAudioCallInvite, kFriend, kMe, 31);
         },
         false, 0},
        {"my own invitation from another device",
         [this] { receive(Msg::kTypeVideoCallInvite, kMe, kFriend); }, false, 0},
        {"from a live room's jid",
         [this] {
             QV_ZPLiveJid_QVManager::shareArray().add(kFriend);
             receive(Msg::kTypeAudioCallInvite);
         },
         false, 0},
        {"a third user's 103 within the half second",
         [this] {
             receive(Msg::kTypeAudioCallInvite);
             // 0.2 s lies inside the half-second wait, so the cancel meets an invitation that has
             // not rung yet; the sender then decides whether it still will.
             settle(0.2);
             receive(Msg::kTypeAudioCallCancelled, kThird, kMe);
         },
         true, 0},
        {"the caller's 113 within the half second",
         [this] {
             receive(Msg::kTypeVideoCallInvite);
             settle(0.2);
             receive(Msg::kTypeVideoCallCancelled);
         },
         false, 0},
        {"my other device's 103 within the half second",
         [this] {
             receive(Msg::kTypeAudioCallInvite);
             settle(0.2);
             receive(Msg::kTypeAudioCallCancelled, kMe, kFriend);
         },
         false, 0},
        {"while a call screen is up, however old",
         [this] {
             meeting->setIsMeeting(true);
             // At 600 s it is far too old to ring, yet busy is still answered, so a running call
             // takes precedence over the invitation's age.
             receive(Msg::kTypeAudioCallInvite, kFriend, kMe, 600);
         },
         false, 1},
        {"a relayed copy while a call screen is up",
         [this] {
             meeting->setIsMeeting(true);
             auto m = callMessage(Msg::kTypeVideoCallInvite);
             // The relay mark suppresses the busy answer that a direct invitation gets in the case
             // before.
             m->isMultipleRelay = true;
             receive(m);
         },
         false, 0},
        {"a call screen comes up within the half second",
         [this] {
             receive(Msg::kTypeVideoCallInvite);
             settle(0.2);
             // The flag was down when the invitation came, so it must be looked at again when the
             // half second is over.
             meeting->setIsMeeting(true);
         },
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        settle(0.6);
        const auto screen = incomingScreen();
        EXPECT_EQ(screen != nullptr, c.rings);
        EXPECT_EQ(busySentTo(kFriend), c.busy);
        if (screen) {
            EXPECT_FALSE(screen->isGroup);
            EXPECT_EQ(screen->toUserId, kFriend);
            // In a one-to-one call the room is named after the caller.
            EXPECT_EQ(screen->roomNum, kFriend);
            EXPECT_TRUE(meeting->isMeeting());
        }
        clearCall();
    }
}

TEST_F(CallSignallingTest, TheRingComesOnlyAfterHalfASecondAndTakesTheInvitationsAddress) {
    auto invite = callMessage(Msg::kTypeVideoCallInvite);
    invite->setFileName(std::string("https://meet.example/r/4"));
    receive(invite);
    // Goes up as soon as the message is taken in, ahead of any screen.
    EXPECT_TRUE(meeting->isInCall);
    // 0.4 s is before the half second, 0.4 + 0.15 = 0.55 s just after it.
    settle(0.4);
    EXPECT_FALSE(incomingScreen());
    settle(0.15);
    const auto screen = incomingScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->type, Msg::kTypeVideoCallInvite);
    EXPECT_EQ(screen->title, localized("ZPMeeting_VideoCall_title"));
    EXPECT_EQ(screen->views.labelStatus->text(), localized("ZPMeeting_VideoCall_title"));
    EXPECT_EQ(screen->views.labelRemoteParty->text(), kFriendName);
    EXPECT_EQ(meeting->meetUrl, "https://meet.example/r/4");
    // The invitation is held while its screen rings; accepting it clears this again.
    EXPECT_EQ(meeting->pendingInvitation, invite);
    EXPECT_EQ(sentCount(), 0u);
}

// Meeting invitations ring at once; while a call screen is up they are
// dropped without an answer (a repeat of one that rings among them).
TEST_F(CallSignallingTest, MeetingInvitationsRingAtOnceAndAreDroppedWhileAScreenIsUp) {
    auto invite = callMessage(Msg::kTypeVideoMeetingInvite);
    invite->objectId = std::string(kRoomJid);
    invite->setFileName(std::string("0"));
    receive(invite);
    // No clock step in between: unlike a one-to-one call, a meeting has no half-second wait.
    auto screen = incomingScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isGroup);
    EXPECT_EQ(screen->roomNum, kRoomJid);
    EXPECT_EQ(screen->title, localized("ZPMeeting_InviteVideoMeeting"));
    EXPECT_TRUE(meeting->isMeeting());
    // The same invitation again (same call id) and another one.
    auto repeat = callMessage(Msg::kTypeVideoMeetingInvite);
    repeat->objectId = std::string(kRoomJid);
    repeat->setFileName(std::string("0"));
    receive(repeat);
    auto other = callMessage(Msg::kTypeAudioMeetingInvite, kThird, kMe);
    other->objectId = std::string("otherroom");
    receive(other);
    settle(0.6);
    EXPECT_EQ(incomingScreen(), screen);
    EXPECT_EQ(meeting->pendingInvitation, invite);
    // One-to-one invitations would be answered busy in this state; a meeting's sender hears
    // nothing.
    EXPECT_EQ(busySentTo(kFriend) + busySentTo(kThird), 0);
    // Too old, or from me on another device: nothing.
    screen->actionQuit();
    settle(0.6);
    // With the flag down again, age and sender are the remaining reasons for the next two to be
    // dropped.
    meeting->setIsMeeting(false);
    auto stale = callMessage(Msg::kTypeAudioMeetingInvite, kFriend, kMe, 31);
    stale->objectId = std::string(kRoomJid);
    receive(stale);
    auto mine = callMessage(Msg::kTypeAudioMeetingInvite, kMe, kFriend);
    mine->objectId = std::string(kRoomJid);
    receive(mine);
    EXPECT_FALSE(incomingScreen());
}

TEST_F(CallSignallingTest, AcceptingACallSendsOne102AndOpensTheCallInTheCallersRoom) {
    auto invite = callMessage(Msg::kTypeAudioCallInvite);
    invite->setFileName(std::string("https://meet.example/r/9"));
    receive(invite);
    settle(0.6);
    auto screen = incomingScreen();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->tap(screen->buttonAccept));
    settle(0.1);
    ASSERT_EQ(sentCount(), 1u);
    const auto accepted = sent(Msg::kTypeAudioCallAccepted);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0]->toUserId, kFriend);
    EXPECT_EQ(accepted[0]->fromUserId, kMe);
    const auto& callScreen = meeting->meetingScreen();
    ASSERT_TRUE(callScreen);
    // The friend placed the call, so it is the friend's room that is joined.
    EXPECT_EQ(callScreen->roomNum, kFriend);
    EXPECT_TRUE(callScreen->isAudio);
    EXPECT_FALSE(callScreen->isGroup);
    EXPECT_EQ(callScreen->toUserName, kFriendName);
    // The call's view sits directly in the window and not on the navigation stack, so the incoming
    // screen can leave the stack without touching it.
    EXPECT_EQ(callScreen->view()->superview().get(), window.get());
    EXPECT_TRUE(meeting->isMeeting());
    EXPECT_FALSE(meeting->pendingInvitation);
    EXPECT_FALSE(screen->ringPlayer());
    // The incoming screen leaves the stack half a second later.
    EXPECT_EQ(navigation->topViewController(), screen);
    settle(0.6);
    EXPECT_EQ(navigation->topViewController(), home);
    // Hanging up ends the call with the peer (one 104); my own 102 from
    // another device afterwards is no acceptance here.
    meeting->meetingScreen()->hangUp();
    receive(Msg::kTypeAudioCallAccepted, kMe, kFriend);
    settle(0.6);
    EXPECT_FALSE(meeting->meetingScreen());
    EXPECT_EQ(sent(Msg::kTypeAudioCallAccepted).size(), 1u);
    const auto ended = sent(Msg::kTypeAudioCallEnded);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->toUserId, kFriend);
    // The 102 and the 104: the accepted screen's own departure sent no refusal.
    EXPECT_EQ(sentCount(), 2u);
}

TEST_F(CallSignallingTest, AcceptingAMeetingSendsNothingAndJoinsTheInvitationsRoom) {
    auto invite = callMessage(Msg::kTypeAudioMeetingInvite);
    invite->objectId = std::string(kRoomJid);
    receive(invite);
    auto screen = incomingScreen();
    ASSERT_TRUE(screen);
    // Calls the handler directly, without a tap or a clock step, as the meeting's screen is
    // already up.
    screen->onAcceptCall();
    settle(0.1);
    EXPECT_EQ(sentCount(), 0u);
    const auto& callScreen = meeting->meetingScreen();
    ASSERT_TRUE(callScreen);
    // A meeting takes its room from the invitation's objectId, not from the caller as a one-to-one
    // call does.
    EXPECT_EQ(callScreen->roomNum, kRoomJid);
    EXPECT_TRUE(callScreen->isGroup);
    EXPECT_TRUE(callScreen->isAudio);
}

} // namespace

namespace {

// Signing in asks nothing: the microphone is asked for by the call
// screen, at its first use (CallScreenTest).
TEST_F(CallSignallingTest, SigningInAsksNothingAndCallsCanBePlaced) {
    auto& audio = platform::AudioSession::shared();
    audio.resetForTesting();
    int asked = 0;
    // Counts the times permission is asked for. The lambda refers to a local variable, so it must
    // not outlive the test; the reset at the end comes while the counter still exists.
    audio.setRecordPermissionPresenter([&] { ++asked; });
    meeting->QV_startMeeting();
    settle(0.1);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(audio.isAskingRecordPermission());
    EXPECT_TRUE(toasts.empty());
    // No permission has been asked for by now, and the invitation goes out all the same.
    call();
    EXPECT_EQ(sent(Msg::kTypeAudioCallInvite).size(), 1u);
    audio.resetForTesting();
}

} // namespace
