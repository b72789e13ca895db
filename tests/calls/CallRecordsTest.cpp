// The chat rows a one-to-one call leaves on either side: declined,
// unanswered, cancelled and ended calls, each with the words of its side and
// standing on the side of whoever placed the call, with that person's
// avatar, in the chat as it is opened afterwards.

#include "CallsTestSupport.h"

#include "QV_ZPAVCall_QVCell.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "UserDefaults.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Msg = QV_ZPMessageObject;

// Tests here drive a call to its end through the screens and messages, then look at what the chat
// holds. ringing() and arrives() play the friend's part, and afterRoad() strings them into one
// finished call.
class CallRecordsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        Msg::clearCallsForTesting();
        friendRow();
    }
    void TearDown() override {
        Msg::clearCallsForTesting();
        CallsTest::TearDown();
    }
    // Seen from this side: the first two and FriendCancels are calls the friend placed, the others
    // are mine. Every value needs its case in afterRoad(); one without would merely reopen the
    // emptied chat.
    enum class Road { IDecline, IRingOut, FriendDeclines, FriendRingsOut, ICancel, FriendCancels, FriendEndsMine };
    // Writes the setting before the reset, so that whatever QV_ZPConstant loads next finds the new
    // language. Texts fetched through localized() earlier keep the old one.
    static void useLanguage(const char* column) {
        platform::UserDefaults::standard().set("kLocalLanguage", column);
        QV_ZPConstant::resetForTesting();
    }
    // The call of that road with the friend from an empty chat, then the
    // chat opened afresh.
    std::shared_ptr<Chat> afterRoad(Road road) {
        // Remembered calls and stored rows both go, so the single row found later is the one this
        // road left. The message object below serves as a key: its two users pick the conversation
        // that deleteAll() empties.
        Msg::clearCallsForTesting();
        Msg table;
        table.fromUserId = kFriend;
        table.toUserId = kMe;
        EXPECT_TRUE(table.deleteAll());
        switch (road) {
        case Road::IDecline: {
            auto screen = ringing(Msg::kTypeAudioCallInvite);
            EXPECT_TRUE(screen && driver->tap(screen->buttonHangup));
            break;
        }
        case Road::IRingOut:
            EXPECT_TRUE(ringing(Msg::kTypeVideoCallInvite));
            // ringing() has already let 0.6 s pass, of which the screen was up for 0.1 s. With
            // 31.5 s more it has rung for 31.6 s, beyond the 31 s after which it declines by
            // itself.
            settle(31.5);
            break;
        case Road::FriendDeclines:
            call(AskCallViewController::kAudioCall);
            settle(4);
            arrives(Msg::kTypeAudioCallCancelled, 1);
            break;
        case Road::FriendRingsOut:
            call(AskCallViewController::kAudioCall);
            // The same message with the same length 1 as a refusal follows, so the time waited is
            // what separates the two: 4 s there, 31.6 s here. It must stay under the 33 s at which
            // the outgoing screen cancels by itself.
            settle(31.6);
            arrives(Msg::kTypeAudioCallCancelled, 1);
            break;
        case Road::ICancel: {
            auto screen = call(AskCallViewController::kVideoCall);
            EXPECT_TRUE(driver->tap(screen->buttonHangup));
            break;
        }
        case Road::FriendCancels:
            EXPECT_TRUE(ringing(Msg::kTypeAudioCallInvite));
            // Length 0 says the caller withdrew the call; 1, as in the cases above, says the
            // callee did not take it.
            arrives(Msg::kTypeAudioCallCancelled, 0);
            break;
        case Road::FriendEndsMine:
            call(AskCallViewController::kAudioCall);
            receive(Msg::kTypeAudioCallAccepted);
            settle(2);
            EXPECT_TRUE(meeting->meetingScreen());
            // An ended call carries its duration, so the 65 comes back in the row's text as 65
            // seconds.
            arrives(Msg::kTypeAudioCallEnded, 65);
            break;
        }
        // One second outlasts the half-second delay with which the incoming screen leaves, so no
        // late removal disturbs the stack while the chat is reopened.
        settle(1);
        navigation->popToRootViewController(false);
        settle();
        return openChat(friendRow());
    }
    // A call step of the friend's as the session takes it in: stored, then
    // announced.
    MsgRef arrives(int type, double timeLen) {
        auto m = callMessage(type);
        m->timeLen = timeLen;
        m->isMultipleRelay = false;
        EXPECT_TRUE(m->insert());
        return receive(m);
    }
    // The friend's invitation ringing here.
    std::shared_ptr<acceptCallViewController> ringing(int type) {
        receive(callMessage(type));
        // A one-to-one invitation rings 0.5 s after it came, so 0.6 s is enough for the screen.
        settle(0.6);
        return incomingScreen();
    }
};

TEST_F(CallRecordsTest, EachSideReadsWhatHappenedOnTheSideOfWhoeverCalled) {
    const auto voice = [] { return localized("ZPSip_Audiocall"); };
    const auto video = [] { return localized("ZPSip_Videocall"); };
    struct Case {
        const char* name;
        Road road;
        bool iCalled;
        std::function<std::string()> text;
    };
    // The expected texts are functions because the language changes after the table is built;
    // strings made here would stay in the language of this moment.
    const std::vector<Case> cases = {
        {"I decline the friend's call", Road::IDecline, false, [] { return localized("ZP_MeetingHangUpToMe"); }},
        {"I let the friend's video call ring out", Road::IRingOut, false,
         [&] { return localized("ZPSip_Missed") + video(); }},
        {"the friend declines my call", Road::FriendDeclines, true, [] { return localized("ZPSip_Declined"); }},
        {"the friend lets my call ring out", Road::FriendRingsOut, true, [] { return localized("ZPSip_noanswer"); }},
        {"I cancel my call", Road::ICancel, true, [&] { return localized("ZPSip_Canceled") + video(); }},
        {"the friend cancels the call", Road::FriendCancels, false,
         [&] { return localized("ZPSip_Canceled") + voice(); }},
        {"the friend ends the call I placed", Road::FriendEndsMine, true,
         [&] {
             return localized("ZPSip_finished") + voice() + "," + localized("ZPSip_timeLenth") + ":65" +
                    localized("ZP_second");
         }},
    };
    const double W = platform::Screen::width();
    for (const char* language : {"en", "zh"}) {
        useLanguage(language);
        for (const auto& c : cases) {
            const bool declined = c.road == Road::IDecline || c.road == Road::FriendDeclines;
            // The second language is tried for the two declined roads alone, which makes 7 + 2 = 9
            // rounds.
            if (std::string(language) != "en" && !declined) continue;
            SCOPED_TRACE(std::string(c.name) + " in " + language);
            auto chat = afterRoad(c.road);
            auto row = std::dynamic_pointer_cast<QV_ZPAVCall_QVCell>(cellAt(*chat, 0));
            ASSERT_TRUE(row);
            EXPECT_EQ(chat->array.size(), 1u);
            EXPECT_EQ(row->avLabel->text(), c.text());
            EXPECT_EQ(row->standsOnMySide(), c.iCalled);
            // Right of the middle on my side, left of it on the friend's,
            // with the caller's avatar beside it.
            const platform::Rect bubble = row->bubbleBg->frame();
            const platform::Rect avatar = row->headImage->frame();
            EXPECT_EQ(avatar.x() > W / 2, c.iCalled);
            // My bubble ends where the avatar begins or before it; the friend's starts at the
            // avatar's right edge or beyond.
            EXPECT_TRUE(c.iCalled ? bubble.maxX() <= avatar.x() : bubble.x() >= avatar.maxX());
            EXPECT_TRUE(row->avImageView->image());
            // Delivered, no mark of the sender's lies over the caller's avatar.
            row->msg->isSend = 1;
            row->drawIsSend();
            if (row->readImage && !row->readImage->isHidden()) {
                EXPECT_FALSE(row->readImage->frame().intersects(avatar)) << "a mark over the avatar";
            }
            if (declined)
                driver->writeSnapshot(std::string("call-record-") + (c.iCalled ? "caller-" : "callee-") + language);
            navigation->popToRootViewController(false);
            settle();
        }
    }
    useLanguage(nullptr);
}

TEST_F(CallRecordsTest, TheRingingScreensRefusalReadsDecline) {
    auto screen = ringing(Msg::kTypeAudioCallInvite);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->buttonHangup->title(), localized("ZPMeeting_Decline"));
    EXPECT_TRUE(driver->findByText(localized("ZPMeeting_Decline")));
    // The title check above uses the same lookup on both sides and would pass with any wording;
    // this one pins the English word.
    EXPECT_EQ(localized("ZPMeeting_Decline"), "Decline");
    ASSERT_TRUE(driver->tap(screen->buttonHangup));
    settle(0.6);
}

} // namespace

namespace {

TEST_F(CallRecordsTest, AfterACallTheChatsFirstBackTapLeavesIt) {
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "an ended call" : "a declined call");
        auto chat = openChat(friendRow());
        call(AskCallViewController::kAudioCall);
        if (accepted) {
            receive(Msg::kTypeAudioCallAccepted);
            settle(2);
            ASSERT_TRUE(meeting->meetingScreen());
            meeting->meetingScreen()->hangUp();
        } else {
            arrives(Msg::kTypeAudioCallCancelled, 1);
        }
        settle(2);
        // The very chat opened before the call must be on top again. A call screen left above it
        // would take the first Back tap for itself.
        ASSERT_EQ(navigation->topViewController(), chat);
        ASSERT_TRUE(chat->qv_gotoBackBtn);
        ASSERT_TRUE(driver->tap(chat->qv_gotoBackBtn));
        settle(1);
        EXPECT_EQ(navigation->topViewController(), home);
        navigation->popToRootViewController(false);
        settle();
    }
}

} // namespace
