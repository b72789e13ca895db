// Calls through the whole local stack: the development API server with its
// conference service and its Prosody. I am one side, on the app's screens;
// the other side is a raw client of another account, answering as that
// user's app does at the message level, and joining the conference itself.

#include "CallsTestSupport.h"

#include "AppInfo.h"
#include "AudioPlayer.h"
#include "ConferenceView.h"
#include "QV_ZPAVCall_QVCell.h"
#include "QV_ZPSelectImageView.h"
#include "Screen.h"
#include "ZPChatComposer.h"
#include "LocalStack.h"
#include "StackClientSetup.h"
#include "TestRun.h"
#include "XMPPMessage+XEP_0184.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "Platform/media/MediaAudioTestSupport.h"
#include "ZPMultipleLogin.h"
#include "memberData.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <string>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("CallStackTest", 150);

namespace {

using Msg = QV_ZPMessageObject;

constexpr const char* kCallStackKey = "call-stack-key";

class CallStackTest : public CallsTest {
protected:
    // One stack for the suite; each test has two new accounts on it.
    static void SetUpTestSuite() {
        LocalStack::Options options;
        options.apiKey = kCallStackKey;
        options.xmppLogLevel = "info";
        options.conference = true;
        stack = std::make_unique<LocalStack>(options);
    }
    static void TearDownTestSuite() { stack.reset(); }

    void SetUp() override {
        // What sounds is written to a file of the test's own.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound.pathOf("device.raw").c_str(), 1);
        platform::AudioOutput::shared().resetForTesting();
        CallsTest::SetUp();
        ASSERT_TRUE(stack);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        static int accounts = 0;
        const std::string annPhone = "139000004" + std::to_string(10 + 2 * accounts);
        const std::string bobPhone = "139000004" + std::to_string(11 + 2 * accounts);
        ++accounts;
        ann = stack->signedInUser(annPhone, "Ann");
        annId = std::to_string(ann.userId);
        ASSERT_TRUE(client->signUp(bobPhone, "bob-pw", "Bob").ok());
        ASSERT_TRUE(client->signIn(bobPhone, "bob-pw").ok());
        ASSERT_TRUE(client->loginXmpp());
        me = StackClient::myUserId();

        platform::XmppStream::Config c;
        c.host = stack->xmpp().host();
        c.port = stack->xmpp().port();
        c.domain = stack->xmpp().domain();
        c.jid = stack->xmpp().jid(annId) + "/phone";
        c.password = ann.xmppPassword;
        c.caFile = stack->caFile();
        c.connectTimeout = 20.0;
        c.reconnectDelays = {};
        partner = std::make_unique<platform::XmppStream>(std::move(c));
        partner->onMessage = [this](const platform::XmlElement& e) {
            // Ann's app acknowledges what it gets.
            if (platform::xmppstanza::receiptRequest(e)) partner->send(generateReceiptResponse(e));
            Msg m;
            if (!e.body().empty() && m.fromBodyText(e.body())) annGot.push_back(std::make_shared<Msg>(m));
        };
        partner->connect();
        ASSERT_TRUE(client->runUntil([&] { return partner->isConnected(); }));
        partner->send(platform::XmlElement::presence());
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = annId;
        row->userNickname = "Ann";
        row->status = 2;
        ASSERT_TRUE(row->insert());
    }
    void TearDown() override {
        if (meeting && meeting->meetingScreen()) meeting->meetingScreen()->hangUp();
        if (partner) partner->disconnect();
        partner.reset();
        // The session goes before the servers, so it never sees them die.
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        client.reset();
        CallsTest::TearDown();
        platform::AudioOutput::shared().resetForTesting();
    }

    // A message of Ann's to me, sent now by the server's clock, under the
    // name she gives (a meeting invitation with its room; a text with its
    // content).
    MsgRef annSends(int type, const std::string& name = "Ann", const std::string& meetingRoom = {},
                    const std::string& content = {}, double timeLen = 0) {
        auto m = std::make_shared<Msg>();
        m->setMsgId();
        m->type = type;
        m->fromUserId = annId;
        m->fromUserName = name;
        if (!meetingRoom.empty()) {
            m->objectId = meetingRoom;
            m->setFileName("0");
        }
        if (!content.empty()) m->content = content;
        m->toUserId = me;
        m->toUserName = "Bob";
        m->timeLen = timeLen;
        m->timeSend = platform::wallNow() + server().timeDifference / 1000.0;
        auto stanza = platform::XmlElement::message("chat", stack->xmpp().jid(me), *m->messageId);
        platform::xmppstanza::addReceiptRequest(stanza);
        stanza.setBody(m->toBodyText());
        partner->send(stanza);
        return m;
    }
    std::vector<MsgRef> annGotOf(int type) const {
        std::vector<MsgRef> found;
        for (const auto& m : annGot)
            if (m->typeValue() == type && m->fromUserId == me) found.push_back(m);
        return found;
    }
    // Ann in her own room of the conference service, as her call screen
    // joins it.
    bool annJoinsHerRoom() {
        httplib::Client c("127.0.0.1", stack->api().conferencePort());
        c.set_read_timeout(30);
        const auto r = c.Post("/conference/join", httplib::Params{{"userId", annId},
                                                                   {"token", ann.token},
                                                                   {"room", annId},
                                                                   {"displayName", "Ann"},
                                                                   {"email", ""},
                                                                   {"avatar", ""},
                                                                   {"audioMuted", "0"},
                                                                   {"videoMuted", "1"}});
        return r && r->status == 200;
    }

    // My chat with Ann, opened from the home screen.
    std::shared_ptr<Chat> openAnnsChat() {
        auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(annId));
        settle(0.4);
        return chat;
    }
    // The voice call a person places from the chat: the more panel's call
    // key, then the sheet's voice row; the ringing screen it opens.
    std::shared_ptr<AskCallViewController> callAnnByTaps(Chat& chat) {
        EXPECT_TRUE(driver->tap(chat.composer().shareMoreBtn));
        settle(0.6);
        std::shared_ptr<platform::View> key;
        for (const auto& item : chat.composer().selectImageView->items())
            if (item.title == "ZP_VideoChat") key = item.view;
        EXPECT_TRUE(key && driver->tap(key)) << "no call key in the more panel";
        settle();
        EXPECT_TRUE(driver->tap(driver->findByText(localized("ZP_VoiceChat")))) << "no voice row";
        settle(1.0);
        return outgoingScreen();
    }
    // The chat's last row, a call record: its words and its side.
    void expectLastRecord(Chat& chat, const std::string& text, bool mySide) {
        ASSERT_FALSE(chat.array.empty());
        auto row = std::dynamic_pointer_cast<QV_ZPAVCall_QVCell>(cellAt(chat, static_cast<int>(chat.array.size()) - 1));
        ASSERT_TRUE(row) << "the last row is no call record";
        EXPECT_EQ(row->avLabel->text(), text);
        EXPECT_EQ(row->standsOnMySide(), mySide);
        EXPECT_EQ(row->headImage->frame().x() > platform::Screen::width() / 2, mySide);
    }
    // The chat's back key: one tap leaves it for the home screen.
    void leaveByBackTap(Chat& chat) {
        ASSERT_EQ(navigation->topViewController().get(), &chat);
        ASSERT_TRUE(driver->tap(chat.qv_gotoBackBtn));
        settle(1);
        EXPECT_EQ(navigation->topViewController(), home);
    }
    static std::string endedText(int seconds) {
        return localized("ZPSip_finished") + localized("ZPSip_Audiocall") + "," + localized("ZPSip_timeLenth") + ":" +
               std::to_string(seconds) + localized("ZP_second");
    }

    static inline std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    LocalStack::SignedInUser ann;
    std::string annId;
    std::string me;
    std::unique_ptr<platform::XmppStream> partner;
    std::vector<MsgRef> annGot;
    zpchat::testing::ScratchFolder sound{"call-ring"};
};

TEST_F(CallStackTest, AnnCallsBobHisScreenRingsHalfASecondLaterHeAcceptsOnceAndBothMeetInAnnsRoom) {
    ASSERT_TRUE(annJoinsHerRoom());
    annSends(Msg::kTypeAudioCallInvite);
    // The clock stands still while it comes, so the half second counts
    // from its arrival.
    ASSERT_TRUE(SessionTest::runUntil([&] { return meeting->isInCall; }, kPatienceSeconds, 0.0))
        << "the invitation did not come";
    EXPECT_FALSE(incomingScreen());
    settle(0.4);
    EXPECT_FALSE(incomingScreen());
    settle(0.15);
    auto screen = incomingScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->toUserId, annId);
    EXPECT_EQ(screen->roomNum, annId);
    ASSERT_TRUE(screen->ringPlayer());
    EXPECT_TRUE(screen->ringPlayer()->isPlaying());
    EXPECT_EQ(screen->ringPlayer()->path(), platform::AppInfo::resourcesFolder() + "/dial.m4a");
    // A tenth of a second of the ring reaches the sound device.
    settle(0.2);
    const std::size_t tenth = platform::AudioOutput::kSampleRate / 10 * platform::AudioOutput::kChannels;
    EXPECT_GE(waitForSoundedSamplesIn(sound.pathOf("device.raw"), tenth).size(), tenth) << "the ring is not heard";

    ASSERT_TRUE(driver->tap(screen->buttonAccept));
    ASSERT_TRUE(client->runUntil([&] { return !annGotOf(Msg::kTypeAudioCallAccepted).empty(); }));
    const auto& callScreen = meeting->meetingScreen();
    ASSERT_TRUE(callScreen);
    EXPECT_EQ(callScreen->roomNum, annId);
    const auto conference = callScreen->conferenceView()->client();
    ASSERT_TRUE(client->runUntil([&] {
        const auto& people = conference->participants();
        return conference->state() == platform::ConferenceClient::State::Joined &&
               std::any_of(people.begin(), people.end(), [&](const auto& p) { return p.userId == annId; });
    })) << "Bob did not meet Ann in her room";
    client->settle(1.0);
    EXPECT_EQ(annGotOf(Msg::kTypeAudioCallAccepted).size(), 1u);
    EXPECT_EQ(annGotOf(Msg::kTypeAudioCallCancelled).size(), 0u);
}

TEST_F(CallStackTest, BobCallsAnnAndHangsUpSheGetsTheInvitationThenTheCancelAndHisChatTheRow) {
    auto call = std::make_shared<AskCallViewController>();
    call->toUserId = annId;
    call->toUserName = "Ann";
    call->type = AskCallViewController::kVideoCall;
    call->meetUrl = "https://meet.example/r/2";
    call->init();
    ZPNavigation::push(call, false);
    ASSERT_TRUE(client->runUntil([&] { return !annGotOf(Msg::kTypeVideoCallInvite).empty(); }));
    EXPECT_EQ(annGotOf(Msg::kTypeVideoCallInvite)[0]->fileName(), std::optional<std::string>("https://meet.example/r/2"));
    ASSERT_TRUE(driver->tap(call->buttonHangup));
    ASSERT_TRUE(client->runUntil([&] { return !annGotOf(Msg::kTypeVideoCallCancelled).empty(); }));
    const auto cancel = annGotOf(Msg::kTypeVideoCallCancelled)[0];
    EXPECT_EQ(cancel->timeLen, std::optional<double>(0));
    EXPECT_FALSE(meeting->isMeeting());
    // Delivered (the server's receipt), and a row of my chat.
    ASSERT_TRUE(client->runUntil([&] {
        const auto got = StackClient::storedValue(StackClient::myDbFile(), annId, *cancel->messageId, "isSend");
        return got && *got == 1;
    }));
    client->settle(1.0);
    EXPECT_EQ(annGotOf(Msg::kTypeVideoCallInvite).size(), 1u);
    EXPECT_EQ(annGotOf(Msg::kTypeVideoCallCancelled).size(), 1u);
}

// Ann is no friend of mine and no member of my group: neither her video
// call nor her invitation into my group's meeting, under names of her
// choosing, rings (no incoming screen on the stack, no ring) or leaves a
// row. Once the group holds her, her invitation rings in meeting form.
TEST_F(CallStackTest, AStrangersCallAndAMeetingInvitationIntoMyGroupFromANonMemberNeverRing) {
    const auto ownRow = QV_ZPUserObject::sharedUserInstance()->getUserById(annId);
    ASSERT_TRUE(ownRow);
    ASSERT_TRUE(ownRow->deleteRow());
    const std::string group = "bobsgroup";
    auto room = std::make_shared<QV_ZPUserObject>();
    room->userId = group;
    room->userNickname = "Bob's group";
    room->roomId = "rid-bobsgroup";
    ASSERT_TRUE(room->insertRoom());
    ASSERT_TRUE(memberData::storeRoomMembers(*room->roomId, namedRoomMembers(*room->roomId, {{me, 1}})));
    auto noIncomingScreen = [&] {
        const auto& stack = navigation->viewControllers();
        return std::none_of(stack.begin(), stack.end(), [](const auto& screen) {
            return std::dynamic_pointer_cast<acceptCallViewController>(screen) != nullptr;
        });
    };

    annSends(Msg::kTypeVideoCallInvite, "Your bank");
    annSends(Msg::kTypeVideoMeetingInvite, "Your boss", group);
    // Her text after them is stored: they were handled.
    const auto marker = annSends(Msg::kTypeText, "Ann", {}, "hello");
    ASSERT_TRUE(client->runUntil([&] {
        return StackClient::storedValue(StackClient::myDbFile(), annId, *marker->messageId, "type").has_value();
    })) << "the marker did not come";
    // Past the ring's half second.
    settle(0.7);
    EXPECT_TRUE(noIncomingScreen());
    EXPECT_FALSE(meeting->isInCall);
    EXPECT_FALSE(meeting->isMeeting());
    EXPECT_TRUE(soundedSamplesIn(sound.pathOf("device.raw")).empty()) << "a ring was heard";
    // Her row is her text's, under her name, not one the tries chose.
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(annId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userNickname, "Ann");

    ASSERT_TRUE(memberData::storeRoomMembers(*room->roomId, namedRoomMembers(*room->roomId, {{me, 1}, {annId, 3}})));
    annSends(Msg::kTypeVideoMeetingInvite, "Ann", group);
    ASSERT_TRUE(client->runUntil([&] { return incomingScreen() != nullptr; })) << "the member's invitation did not ring";
    auto screen = incomingScreen();
    EXPECT_TRUE(screen->isGroup);
    EXPECT_EQ(screen->roomNum, group);
    EXPECT_EQ(screen->toUserId, annId);
    ASSERT_TRUE(driver->tap(screen->buttonHangup));
    client->settle(0.7);
    EXPECT_TRUE(noIncomingScreen());
}

// Ann offline: the stack keeps the invitation and confirms it, so it is
// not sent again; the call gives up at the 33-second limit.
TEST_F(CallStackTest, ACallToAnOfflineUserIsKeptByTheStackSentOnceAndCancelledAtTheLimit) {
    partner->disconnect();
    ASSERT_TRUE(client->runUntil([&] { return !partner->isConnected(); }));
    auto call = std::make_shared<AskCallViewController>();
    call->toUserId = annId;
    call->toUserName = "Ann";
    call->type = AskCallViewController::kAudioCall;
    call->init();
    ZPNavigation::push(call, false);
    const std::string inviteId = *call->invitation()->messageId;
    ASSERT_TRUE(client->runUntil([&] { return stack->archived(inviteId); }));
    // Past the session's 20-second receipt time-out, short of the limit.
    settle(25);
    EXPECT_EQ(outgoingScreen(), call);
    EXPECT_EQ(session().poolSend.count(inviteId), 0u) << "the invitation waits for a receipt";
    EXPECT_EQ(sent(Msg::kTypeAudioCallCancelled).size(), 0u);
    settle(8.5);
    const auto cancels = sent(Msg::kTypeAudioCallCancelled);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0]->timeLen, std::optional<double>(0));
    EXPECT_NE(outgoingScreen(), call);
    ASSERT_TRUE(client->runUntil([&] { return stack->archived(*cancels[0]->messageId); }));

    // The invitation went once: the stack's receipt settled it.
    EXPECT_EQ(sent(Msg::kTypeAudioCallInvite).size(), 1u);
    EXPECT_EQ(session().poolSend.count(inviteId), 0u);
}

// Voice calls I place from the chat by taps, Ann on her own client: she
// declines the first and accepts the second, which I end on the call
// screen's hang-up. Both rows stand on my side (I called) in the words of
// what happened, and each time the chat's first back tap leaves it.
TEST_F(CallStackTest, MyVoiceCallsFromTheChatDeclinedAndAcceptedReadSoOnMySide) {
    {
        SCOPED_TRACE("declined");
        auto chat = openAnnsChat();
        auto ask = callAnnByTaps(*chat);
        ASSERT_TRUE(ask);
        ASSERT_TRUE(client->runUntil([&] { return annGotOf(Msg::kTypeAudioCallInvite).size() == 1; }));
        settle(3);
        annSends(Msg::kTypeAudioCallCancelled, "Ann", {}, {}, 1);
        ASSERT_TRUE(client->runUntil([&] { return outgoingScreen() == nullptr; })) << "the ringing did not stop";
        settle(1);
        EXPECT_FALSE(meeting->isMeeting());
        ASSERT_NO_FATAL_FAILURE(expectLastRecord(*chat, localized("ZPSip_Declined"), true));
        driver->writeSnapshot("stack-call-declined-caller");
        leaveByBackTap(*chat);
    }
    {
        SCOPED_TRACE("accepted");
        auto chat = openAnnsChat();
        auto ask = callAnnByTaps(*chat);
        ASSERT_TRUE(ask);
        ASSERT_TRUE(client->runUntil([&] { return annGotOf(Msg::kTypeAudioCallInvite).size() == 2; }));
        annSends(Msg::kTypeAudioCallAccepted);
        ASSERT_TRUE(client->runUntil([&] {
            const auto& screen = meeting->meetingScreen();
            return screen && screen->conferenceView()->client()->state() == platform::ConferenceClient::State::Joined;
        })) << "the call did not join";
        settle(4.2);
        ASSERT_TRUE(driver->tap(meeting->meetingScreen()->conferenceView()->hangUpButton()));
        ASSERT_TRUE(client->runUntil([&] { return annGotOf(Msg::kTypeAudioCallEnded).size() == 1; }));
        const auto ended = annGotOf(Msg::kTypeAudioCallEnded)[0];
        ASSERT_TRUE(ended->timeLen);
        EXPECT_GE(*ended->timeLen, 4);
        settle(1.5);
        EXPECT_FALSE(meeting->meetingScreen());
        ASSERT_NO_FATAL_FAILURE(
            expectLastRecord(*chat, endedText(static_cast<int>(*ended->timeLen)), true));
        driver->writeSnapshot("stack-call-ended-caller");
        leaveByBackTap(*chat);
    }
}

// Ann's voice calls to me: I decline the first on the ringing screen, accept
// the second, and she ends it. Both rows stand on her side (she called):
// "You declined", then the ended call with its length.
TEST_F(CallStackTest, AnnsVoiceCallsDeclinedAndAcceptedReadSoOnHerSide) {
    ASSERT_TRUE(annJoinsHerRoom());
    {
        SCOPED_TRACE("declined");
        annSends(Msg::kTypeAudioCallInvite);
        ASSERT_TRUE(client->runUntil([&] { return incomingScreen() != nullptr; })) << "no ringing";
        ASSERT_TRUE(driver->tap(incomingScreen()->buttonHangup));
        ASSERT_TRUE(client->runUntil([&] { return annGotOf(Msg::kTypeAudioCallCancelled).size() == 1; }));
        EXPECT_EQ(annGotOf(Msg::kTypeAudioCallCancelled)[0]->timeLen, std::optional<double>(1));
        settle(1);
        auto chat = openAnnsChat();
        ASSERT_NO_FATAL_FAILURE(expectLastRecord(*chat, localized("ZP_MeetingHangUpToMe"), false));
        driver->writeSnapshot("stack-call-declined-callee");
        leaveByBackTap(*chat);
    }
    {
        SCOPED_TRACE("accepted");
        annSends(Msg::kTypeAudioCallInvite);
        ASSERT_TRUE(client->runUntil([&] { return incomingScreen() != nullptr; })) << "no ringing";
        ASSERT_TRUE(driver->tap(incomingScreen()->buttonAccept));
        ASSERT_TRUE(client->runUntil([&] { return annGotOf(Msg::kTypeAudioCallAccepted).size() == 1; }));
        ASSERT_TRUE(client->runUntil([&] {
            const auto& screen = meeting->meetingScreen();
            return screen && screen->conferenceView()->client()->state() == platform::ConferenceClient::State::Joined;
        })) << "the call did not join";
        settle(3);
        annSends(Msg::kTypeAudioCallEnded, "Ann", {}, {}, 3);
        ASSERT_TRUE(client->runUntil([&] { return !meeting->meetingScreen(); })) << "the call screen stayed";
        settle(1.5);
        auto chat = openAnnsChat();
        ASSERT_NO_FATAL_FAILURE(expectLastRecord(*chat, endedText(3), false));
        driver->writeSnapshot("stack-call-ended-callee");
        leaveByBackTap(*chat);
    }
}

} // namespace
