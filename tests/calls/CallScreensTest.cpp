// The outgoing and incoming call screens on the manual clock: what each
// sends when it is hung up, times out, or is answered, which messages close
// them, the ring, and how they look.

#include "CallsTestSupport.h"

#include "AudioPlayer.h"
#include "ImageView.h"
#include "NetworkReachability.h"
#include "PixelProbe.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Msg = QV_ZPMessageObject;

// The outgoing screen is put up by call(), the incoming one by ringing(); each test then lets
// messages, taps or the manual clock act on it and reads what was sent. Tests that run several
// rounds empty shown->objects between them, because the counts are exact.
class CallScreensTest : public CallsTest {
protected:
    // The incoming screen of a fresh invitation of that type from the friend.
    std::shared_ptr<acceptCallViewController> ringing(int type, const std::string& room = {}) {
        auto invite = callMessage(type);
        if (!room.empty()) invite->objectId = room;
        receive(invite);
        // Covers the half second a one-to-one invitation waits before it rings; a meeting's screen
        // is up at once and has then stood for the whole 0.6 s.
        settle(0.6);
        return incomingScreen();
    }
    // The screen has gone from the stack (after its half-second delay for
    // the incoming screen) and the call flag is down.
    void expectClosed() {
        settle(0.6);
        EXPECT_EQ(navigation->topViewController(), home);
        EXPECT_FALSE(meeting->isMeeting());
    }
    // The bounds keep the colours apart: white fails isRed because its green is not below 0.4, and
    // a dark page pixel fails all three, since each wants a channel above 0.6 at least.
    static bool isRed(platform::Color c) { return c.red > 0.8 && c.green < 0.4 && c.blue < 0.4; }
    static bool isGreen(platform::Color c) { return c.green > 0.6 && c.red < 0.4 && c.blue < 0.5; }
    static bool isWhite(platform::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; }
};

// ---- the outgoing screen -------------------------------------------------------------------

TEST_F(CallScreensTest, CallingSendsOneInvitationWithTheAddressRingsAndHangingUpCancels) {
    auto screen = call(AskCallViewController::kVideoCall, "https://meet.example/r/1");
    EXPECT_TRUE(meeting->isMeeting());
    const auto invites = sent(Msg::kTypeVideoCallInvite);
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites[0]->toUserId, kFriend);
    // The room's address travels as the invitation's file name and is kept in meetUrl as well.
    EXPECT_EQ(invites[0]->fileName(), std::optional<std::string>("https://meet.example/r/1"));
    EXPECT_EQ(invites[0]->sendCount, 1);
    EXPECT_EQ(screen->invitation(), invites[0]);
    EXPECT_EQ(meeting->meetUrl, "https://meet.example/r/1");
    ASSERT_TRUE(screen->ringPlayer());
    EXPECT_TRUE(screen->ringPlayer()->isPlaying());
    EXPECT_EQ(screen->ringPlayer()->numberOfLoops(), ZPCallScreenViews::kRingLoops);
    EXPECT_EQ(screen->views.labelRemoteParty->text(), kFriendName);
    EXPECT_EQ(screen->views.labelStatus->text(), localized("AskCallVC_Wait"));

    ASSERT_TRUE(driver->tap(screen->buttonHangup));
    const auto cancels = sent(Msg::kTypeVideoCallCancelled);
    ASSERT_EQ(cancels.size(), 1u);
    // Length 0 marks a call withdrawn by its caller. The tests below expect 1 where the call could
    // not be delivered or the callee did not take it.
    EXPECT_EQ(cancels[0]->timeLen, std::optional<double>(0));
    EXPECT_EQ(sentCount(), 2u);
    EXPECT_FALSE(screen->ringPlayer());
    expectClosed();
    // The cancel is the chat's "cancelled" row.
    const auto row = storedRow(kFriend, *cancels[0]->messageId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content, localized("ZPSip_Canceled") + localized("ZPSip_Videocall"));
}

TEST_F(CallScreensTest, AnUnansweredCallIsCancelledAfter33SecondsAlsoWhenTheCalleeIsMuted) {
    auto row = friendRow();
    for (const bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "ringing");
        row->offlineNoPushMsg = muted ? 1 : 0;
        // The mute has to be stored before call(), since the ring is already decided when that
        // returns.
        ASSERT_TRUE(row->updateOfflineNoPushMsg());
        shown->objects.clear();
        auto screen = call();
        EXPECT_EQ(screen->ringPlayer() != nullptr, !muted);
        // 31.8 s is past the 31 s of an incoming screen, so the callee's side can give its answer
        // first; the further 1.2 s reach 33 s, where the caller's side gives up.
        settle(31.8);
        EXPECT_EQ(outgoingScreen(), screen);
        EXPECT_TRUE(sent(Msg::kTypeAudioCallCancelled).empty());
        settle(1.2);
        const auto cancels = sent(Msg::kTypeAudioCallCancelled);
        ASSERT_EQ(cancels.size(), 1u);
        // Giving up counts as withdrawing, hence the same 0 as a tap on the button.
        EXPECT_EQ(cancels[0]->timeLen, std::optional<double>(0));
        expectClosed();
    }
}

TEST_F(CallScreensTest, TheCalleesAnswersAndMyOtherDevicesEndsDecideTheOutgoingScreen) {
    struct Case {
        const char* name;
        int type;
        const char* from;
        // Whether the screen is still up at once, and a second later.
        bool upAtOnce;
        bool upAfterASecond;
        bool opensCall;
    };
    // Two rules meet here: answers count from the callee and not from a third user, and an end or
    // cancel from my own account means another of my devices settled the call. A busy answer
    // leaves the screen up for a moment, so it is still there at once but gone after 1.1 s.
    const std::vector<Case> cases = {
        {"the callee's 102", Msg::kTypeAudioCallAccepted, kFriend, false, false, true},
        {"another user's 102", Msg::kTypeAudioCallAccepted, kThird, true, true, false},
        {"the callee's busy answer", Msg::kTypeCallBusy, kFriend, true, false, false},
        {"another user's busy answer", Msg::kTypeCallBusy, kThird, true, true, false},
        {"the callee's 103", Msg::kTypeAudioCallCancelled, kFriend, false, false, false},
        {"another user's 103", Msg::kTypeAudioCallCancelled, kThird, true, true, false},
        {"my other device's 104", Msg::kTypeAudioCallEnded, kMe, false, false, false},
        {"my other device's 113", Msg::kTypeVideoCallCancelled, kMe, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = call();
        // The invitation of this round is dropped from the record, so a count of 0 below means
        // that no reply went out.
        shown->objects.clear();
        // The std::string makes this a comparison of text; two bare char pointers would compare
        // addresses. My other device's message goes to the friend, all others come to me.
        receive(c.type, c.from, c.from == std::string(kMe) ? kFriend : kMe);
        EXPECT_EQ(outgoingScreen() == screen, c.upAtOnce);
        settle(1.1);
        EXPECT_EQ(outgoingScreen() == screen, c.upAfterASecond);
        EXPECT_EQ(meeting->meetingScreen() != nullptr, c.opensCall);
        EXPECT_EQ(meeting->isMeeting(), c.upAfterASecond || c.opensCall);
        if (c.type == Msg::kTypeCallBusy && !c.upAfterASecond) {
            EXPECT_EQ(shell.overlays, std::vector<std::string>{localized("ZP_TheOtherBusy")});
        }
        // Nothing is sent back for any of them.
        EXPECT_EQ(sentCount(), 0u);
        if (c.opensCall) {
            const auto& callScreen = meeting->meetingScreen();
            // A one-to-one call runs in the caller's room, and here the caller is me.
            EXPECT_EQ(callScreen->roomNum, kMe);
            EXPECT_TRUE(callScreen->isAudio);
            EXPECT_FALSE(callScreen->isGroup);
            EXPECT_EQ(callScreen->toUserName, kFriendName);
            callScreen->hangUp();
        }
        // Cases with a third user as sender leave the screen up, so it is closed by hand and the
        // flag lowered; the overlays are emptied because the busy case compares the whole list.
        if (auto left = outgoingScreen()) left->actionQuit();
        settle(0.1);
        meeting->setIsMeeting(false);
        shell.overlays.clear();
    }
}

// Only the screen's own invitation failing ends it: a late time-out of an
// earlier call's leaves the current one ringing.
TEST_F(CallScreensTest, OnlyItsOwnInvitationsSendTimeOutEndsTheCallAsNotAnswered) {
    // Same type, same two people: nothing but the message itself tells it from the current call's
    // invitation, so matching by peer or type would end the wrong call.
    auto earlier = callMessage(Msg::kTypeAudioCallInvite, kMe, kFriend);
    auto screen = call();
    platform::post(zpstore::kSendTimeOutNotification, earlier);
    settle(0.1);
    EXPECT_EQ(outgoingScreen(), screen);
    EXPECT_TRUE(sent(Msg::kTypeAudioCallCancelled).empty());
    platform::post(zpstore::kSendTimeOutNotification, screen->invitation());
    const auto noAnswer = sent(Msg::kTypeAudioCallCancelled);
    ASSERT_EQ(noAnswer.size(), 1u);
    // 1 and not 0: the callee could not be reached, which is recorded as no answer rather than as
    // my cancelling.
    EXPECT_EQ(noAnswer[0]->timeLen, std::optional<double>(1));
    expectClosed();
}

TEST_F(CallScreensTest, WithoutANetworkTheCallEndsAtOnceAsNotAnswered) {
    // Must come before call(), because the refusal is already sent when that returns. The state is
    // put back before the first assertion can leave the test, so later tests keep their network.
    platform::NetworkReachability::setStateForTesting(0u);
    auto screen = call(AskCallViewController::kVideoCall);
    const auto noAnswer = sent(Msg::kTypeVideoCallCancelled);
    platform::NetworkReachability::resetForTesting();
    ASSERT_EQ(noAnswer.size(), 1u);
    EXPECT_EQ(noAnswer[0]->timeLen, std::optional<double>(1));
    EXPECT_EQ(screen->invitation()->isSend, std::optional<int>(-2));
    expectClosed();
}

// ---- the incoming screen -------------------------------------------------------------------

TEST_F(CallScreensTest, DecliningSendsOneNoAnswerForACallAndNothingForAMeeting) {
    struct Case {
        const char* name;
        int type;
        bool timeOut;
        int expectedType;
    };
    // An expected type of 0 stands for no message. A call is refused with the cancel of its own
    // kind, voice or video, while a declined meeting sends nothing.
    const std::vector<Case> cases = {
        {"hanging up a voice call", Msg::kTypeAudioCallInvite, false, Msg::kTypeAudioCallCancelled},
        {"a video call unanswered for 31 s", Msg::kTypeVideoCallInvite, true, Msg::kTypeVideoCallCancelled},
        {"hanging up a meeting", Msg::kTypeVideoMeetingInvite, false, 0},
        {"a meeting unanswered for 31 s", Msg::kTypeAudioMeetingInvite, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown->objects.clear();
        auto screen = ringing(c.type, kRoomJid);
        ASSERT_TRUE(screen);
        if (c.timeOut) {
            // The screen came 0.1 s before the end of ringing().
            settle(29.8);
            EXPECT_EQ(incomingScreen(), screen);
            EXPECT_EQ(sentCount(), 0u);
            // A call's screen has now stood for 0.1 + 29.8 + 1.3 = 31.2 s, a meeting's, up from
            // the start, for 31.7 s. Before this step they were at 29.9 and 30.4 s, so both cross
            // the 31 s limit here.
            settle(1.3);
        } else {
            ASSERT_TRUE(driver->tap(screen->buttonHangup));
        }
        if (c.expectedType) {
            ASSERT_EQ(sentCount(), 1u);
            const auto declined = sent(c.expectedType);
            ASSERT_EQ(declined.size(), 1u);
            EXPECT_EQ(declined[0]->timeLen, std::optional<double>(1));
            EXPECT_EQ(declined[0]->toUserId, kFriend);
        } else {
            EXPECT_EQ(sentCount(), 0u);
        }
        EXPECT_FALSE(screen->ringPlayer());
        expectClosed();
    }
}

TEST_F(CallScreensTest, AMutedCallersInvitationShowsSilentlyAndStillDeclinesAfter31Seconds) {
    auto row = friendRow();
    row->offlineNoPushMsg = 1;
    ASSERT_TRUE(row->updateOfflineNoPushMsg());
    auto screen = ringing(Msg::kTypeAudioCallInvite);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->ringPlayer());
    // Muting takes away the sound and nothing else: with the 0.1 s from ringing() the screen
    // reaches 31.3 s and declines as usual.
    settle(31.2);
    const auto declined = sent(Msg::kTypeAudioCallCancelled);
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0]->timeLen, std::optional<double>(1));
    expectClosed();
}

TEST_F(CallScreensTest, TheCallersEndOrMyOtherDevicesAnswerWithdrawsTheIncomingScreen) {
    struct Case {
        const char* name;
        int type;
        const char* from;
        bool closes;
    };
    // The rule is who sent it: the caller can withdraw the call, and my own account can settle it
    // on another device. A third user's messages concern some other call.
    const std::vector<Case> cases = {
        {"the caller's 103", Msg::kTypeAudioCallCancelled, kFriend, true},
        {"the caller's 104", Msg::kTypeAudioCallEnded, kFriend, true},
        {"my other device's 102", Msg::kTypeAudioCallAccepted, kMe, true},
        {"my other device's 103", Msg::kTypeAudioCallCancelled, kMe, true},
        {"a third user's 103", Msg::kTypeAudioCallCancelled, kThird, false},
        {"a third user's 102", Msg::kTypeAudioCallAccepted, kThird, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = ringing(Msg::kTypeAudioCallInvite);
        ASSERT_TRUE(screen);
        shown->objects.clear();
        receive(c.type, c.from, c.from == std::string(kMe) ? kFriend : kMe);
        settle(0.6);
        EXPECT_EQ(incomingScreen() == screen, !c.closes);
        EXPECT_EQ(sentCount(), 0u);
        if (c.closes) {
            EXPECT_FALSE(screen->ringPlayer());
            EXPECT_FALSE(meeting->isMeeting());
        } else {
            EXPECT_TRUE(screen->ringPlayer());
            // Quitting here sends a refusal of its own, which is why the count was checked first.
            screen->actionQuit();
            settle(0.6);
        }
        meeting->setIsMeeting(false);
    }
}

// Leaving a ringing screen any other way (the base screen's back swipe)
// hangs up as its button does: the call flag never stays up.
TEST_F(CallScreensTest, LeavingARingingScreenOtherwiseHangsUpAsItsButtonDoes) {
    auto outgoing = call();
    outgoing->actionQuit();
    const auto cancels = sent(Msg::kTypeAudioCallCancelled);
    ASSERT_EQ(cancels.size(), 1u);
    // Quitting means different things on the two screens: the caller's sends 0 for a cancelled
    // call, the callee's further down 1 for a refused one.
    EXPECT_EQ(cancels[0]->timeLen, std::optional<double>(0));
    expectClosed();

    shown->objects.clear();
    auto incoming = ringing(Msg::kTypeVideoCallInvite);
    ASSERT_TRUE(incoming);
    incoming->actionQuit();
    const auto declined = sent(Msg::kTypeVideoCallCancelled);
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0]->timeLen, std::optional<double>(1));
    expectClosed();
}

// ---- how they look -------------------------------------------------------------------------

TEST_F(CallScreensTest, SnapshotsOfTheOutgoingAndIncomingScreens) {
    // No avatar on the server: the name's tile stands for it.
    server().config->downloadAvatarUrl = http.url("/");
    const ScopedDesktopImageLoader loader;
    auto outgoing = call(AskCallViewController::kVideoCall);
    // Waits for the picture itself instead of a fixed time, since a snapshot taken earlier would
    // lack the avatar.
    ASSERT_TRUE(SessionTest::runUntil([&] { return outgoing->views.headerImage->image() != nullptr; }));
    settle(0.1);
    ASSERT_FALSE(driver->writeSnapshot("call_outgoing").empty());
    {
        const PixelProbe probe(window->snapshot());
        const auto frame = driver->visibleFrame(*outgoing->buttonHangup);
        EXPECT_NEAR(frame.x() + frame.width() / 2, platform::Screen::bounds().width() / 2, 6);
        const platform::Rect disc(frame.x() + 5, frame.y() + 5, 70, 70);
        // Half of 70 x 70 = 4900 is 2450 pixels. The rest is left for the corners outside the disc
        // and for anything drawn over it.
        EXPECT_GT(probe.count(disc, isRed), 70 * 70 / 2);
        EXPECT_GT(probe.count(driver->visibleFrame(*outgoing->views.labelRemoteParty), isWhite), 40) << "no name";
        EXPECT_GT(probe.count(driver->visibleFrame(*outgoing->views.labelStatus), isWhite), 20) << "no status";
        // The page's own dark colour around.
        const auto page = probe.at({10, 10});
        EXPECT_LT(page.red + page.green + page.blue, 0.5);
        // The avatar's tile, centred above the name.
        const auto avatar = driver->visibleFrame(*outgoing->views.headerImage);
        EXPECT_NEAR(avatar.width(), ZPCallScreenViews::kAvatarSide, 0.5);
        EXPECT_NEAR(avatar.x() + avatar.width() / 2, platform::Screen::bounds().width() / 2, 1);
        EXPECT_LT(avatar.y() + avatar.height(), driver->visibleFrame(*outgoing->views.labelRemoteParty).y() + 1);
        // A pixel belongs to the tile when its three channel differences from the page add up to
        // more than 0.3: 0.15 in each gives 0.45 and counts, 0.05 in each gives 0.15 and does not.
        EXPECT_GT(probe.count(avatar, [&](platform::Color c) {
            return std::abs(c.red - page.red) + std::abs(c.green - page.green) + std::abs(c.blue - page.blue) > 0.3;
        }), static_cast<int>(avatar.width() * avatar.height() / 2)) << "no avatar";
    }
    outgoing->actionQuit();
    settle(0.2);
    // Were the flag still up, the invitation below would be answered busy and bring no screen.
    meeting->setIsMeeting(false);

    auto incoming = ringing(Msg::kTypeAudioCallInvite);
    ASSERT_TRUE(incoming);
    ASSERT_TRUE(SessionTest::runUntil([&] { return incoming->views.headerImage->image() != nullptr; }));
    settle(0.1);
    ASSERT_FALSE(driver->writeSnapshot("call_incoming").empty());
    const PixelProbe probe(window->snapshot());
    const auto hangUp = driver->visibleFrame(*incoming->buttonHangup);
    const auto accept = driver->visibleFrame(*incoming->buttonAccept);
    EXPECT_LT(hangUp.x(), accept.x());
    EXPECT_DOUBLE_EQ(hangUp.y(), accept.y());
    EXPECT_GT(probe.count(platform::Rect(hangUp.x() + 5, hangUp.y() + 5, 70, 70), isRed), 70 * 70 / 2);
    EXPECT_GT(probe.count(platform::Rect(accept.x() + 5, accept.y() + 5, 70, 70), isGreen), 70 * 70 / 2);
    EXPECT_TRUE(driver->findByText(localized("ZPMeeting_Accept")));
    EXPECT_TRUE(driver->findByText(localized("ZPMeeting_Decline")));
    EXPECT_TRUE(driver->findByText(localized("ZPMeeting_AudioCall_title")));
    EXPECT_GT(probe.count(driver->visibleFrame(*incoming->views.labelRemoteParty), isWhite), 40) << "no name";
}

} // namespace
