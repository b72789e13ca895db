// The signed-in user logged in from this client and as "pc" (a raw client
// of the same account) against a real Prosody: device presence from
// announcements and receipts, copies of a third user's message, the silence
// timers on the manual clock, and announcements from other users.

#include "SessionSendTestSupport.h"

#include <algorithm>

using platform::XmlElement;

class SessionMultiDeviceTest : public SessionSendTest {
protected:
    void SetUp() override {
        SessionSendTest::SetUp();
        storeDeviceRows();
        ASSERT_EQ(onlineColumn("pc"), 0);
    }

    // A device announcement (type 200) from `client`, to this client (or to
    // another address: a client announces itself to the user's bare JID).
    void announce(SessionPeer& client, const std::string& fromUserId, const char* state,
                  std::string to = {}) {
        auto m = textFrom(fromUserId, state);
        m->type = Msg::kTypeDeviceOnline;
        m->toUserId = fromUserId;
        client.sendChat(to.empty() ? session().myJid() : to, m->toBodyText(), *m->messageId);
    }

    void pcAnnouncesItself(const std::string& to);
    void silence(bool answersWhenAsked);
};

// The pc announces itself online, then offline, to `to`.
void SessionMultiDeviceTest::pcAnnouncesItself(const std::string& to) {
    auto pc = connectDevice("pc");
    NotificationRecorder changed(QV_ZPUserObject::kMultipointOnLineNotification);
    announce(*pc, kMe, "1", to);
    ASSERT_TRUE(runUntil([&] { return onlineColumn("pc") == 1; }));
    EXPECT_EQ(ZPInteger(deviceRow("pc")->isSendRecipt), 1);
    EXPECT_EQ(changed.count, 1);
    // The session answers the announcement with a receipt.
    ASSERT_TRUE(runUntil([&] {
        return std::any_of(pc->messages.begin(), pc->messages.end(), [&](const auto& s) {
            return hasReceiptResponse(s) && platform::xmppstanza::bareJid(s.from()) == prosody().jid(kMe);
        });
    }));
    // The other kinds stay as they were.
    EXPECT_EQ(onlineColumn("android"), 0);

    announce(*pc, kMe, "0", to);
    ASSERT_TRUE(runUntil([&] { return onlineColumn("pc") == 0; }));
    EXPECT_EQ(changed.count, 2);
}

TEST_F(SessionMultiDeviceTest, ThePcsAnnouncementToThisClientMarksItOnline) {
    ASSERT_TRUE(loginAndWait());
    pcAnnouncesItself(session().myJid());
}

// As clients announce themselves: to my bare JID, which the server hands on
// without a "to" (it names the sender's own account). The receive path has
// to take such a stanza as addressed to me.
TEST_F(SessionMultiDeviceTest, ThePcsAnnouncementToMyBareJidMarksItOnline) {
    ASSERT_TRUE(loginAndWait());
    pcAnnouncesItself(prosody().jid(kMe));
}

TEST_F(SessionMultiDeviceTest, ThePcAnsweringMyAnnouncementIsOnline) {
    auto pc = connectDevice("pc");
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(runUntil([&] { return !ofType(*pc, Msg::kTypeDeviceOnline).empty(); }));
    // To my bare JID (which the server leaves out when it hands a message
    // of mine to another of my clients).
    const auto announcement = ofType(*pc, Msg::kTypeDeviceOnline)[0];
    EXPECT_EQ(announcement.type(), "chat");
    EXPECT_TRUE(announcement.to().empty() || announcement.to() == prosody().jid(kMe)) << announcement.to();
    EXPECT_TRUE(hasReceiptRequest(announcement));
    EXPECT_EQ(bodyOf(announcement)->content, "1");
    EXPECT_EQ(bodyOf(announcement)->fromUserId, kMe);
    EXPECT_EQ(bodyOf(announcement)->toUserId, kMe);
    pcAnswers(*pc);
    ASSERT_TRUE(runUntil([&] { return onlineColumn("pc") == 1; }));

    // Every device at once, stored, with a notice for each.
    NotificationRecorder changed(QV_ZPUserObject::kMultipointOnLineNotification);
    ZPMultipleLogin::sharedInstance()->upDateAllDeviceOnline(0);
    EXPECT_EQ(onlineColumn("pc"), 0);
    EXPECT_EQ(ZPInteger(deviceRow("pc")->isSendRecipt), 0);
    EXPECT_EQ(changed.count, 4);

    // The profile-changed notice goes the way of the announcements.
    ZPMultipleLogin::sharedInstance()->sendUpdateMyInfoMsg();
    ASSERT_TRUE(runUntil([&] { return !ofType(*pc, Msg::kTypeMyProfileChanged).empty(); }));
    EXPECT_EQ(bodyOf(ofType(*pc, Msg::kTypeMyProfileChanged)[0])->content, "1");
}

TEST_F(SessionMultiDeviceTest, AThirdUsersMessageIsCopiedToThePc) {
    auto pc = pcKnownOnline();

    auto third = connectOnline(kThird, "phone");
    auto theirs = textFrom(kThird, "hello from the third user");
    third->sendChat(prosody().jid(kMe), theirs->toBodyText(), *theirs->messageId);

    ASSERT_TRUE(runUntil([&] { return fromMyClients(*pc, *theirs->messageId).size() == 1; }));
    const auto copy = fromMyClients(*pc, *theirs->messageId)[0];
    EXPECT_EQ(copy.to(), prosody().jid(kMe) + "/pc");
    EXPECT_EQ(copy.type(), "chat");
    EXPECT_TRUE(hasReceiptRequest(copy));
    EXPECT_EQ(bodyOf(copy)->content, "hello from the third user");
    EXPECT_EQ(bodyOf(copy)->fromUserId, kThird);

    // Taken offline: no more copies.
    announce(*pc, kMe, "0");
    ASSERT_TRUE(runUntil([&] { return onlineColumn("pc") == 0; }));
    auto second = theirs->copy();
    second->setMsgId();
    third->sendChat(prosody().jid(kMe), second->toBodyText(), *second->messageId);
    ASSERT_TRUE(runUntil([&] { return withId(*pc, *second->messageId).size() == 1; })); // the original
    settle(0.3);
    EXPECT_TRUE(fromMyClients(*pc, *second->messageId).empty());
}

// 300 silent seconds: the pc is asked again; 300 more: it is online when it
// answered, offline (with the notification) when it did not.
void SessionMultiDeviceTest::silence(bool answersWhenAsked) {
    auto pc = pcKnownOnline();
    NotificationRecorder changed(QV_ZPUserObject::kMultipointOnLineNotification);
    const std::size_t asked = ofType(*pc, Msg::kTypeDeviceOnline).size();

    clock->advance(ZPMultipleLogin::kSilenceTicks - 1);
    settle(0.2);
    EXPECT_EQ(ofType(*pc, Msg::kTypeDeviceOnline).size(), asked);
    clock->advance(1);
    ASSERT_TRUE(runUntil([&] { return ofType(*pc, Msg::kTypeDeviceOnline).size() == asked + 1; }));
    EXPECT_EQ(ZPInteger(deviceRow("pc")->isSendRecipt), 0);
    EXPECT_EQ(onlineColumn("pc"), 1);
    if (answersWhenAsked) {
        pcAnswers(*pc);
        ASSERT_TRUE(runUntil([&] { return ZPInteger(deviceRow("pc")->isSendRecipt) == 1; }));
    }

    clock->advance(ZPMultipleLogin::kSilenceTicks);
    settle(0.3);
    if (answersWhenAsked) {
        // Asked again.
        EXPECT_TRUE(runUntil([&] { return ofType(*pc, Msg::kTypeDeviceOnline).size() >= asked + 2; }));
        EXPECT_EQ(onlineColumn("pc"), 1);
        EXPECT_EQ(ofType(*pc, Msg::kTypeDeviceOnline).size(), asked + 2);
        EXPECT_EQ(changed.count, 1); // its answer only
        return;
    }
    EXPECT_EQ(onlineColumn("pc"), 0);
    EXPECT_EQ(changed.count, 1);
    // Offline: nothing asks it any more.
    clock->advance(2 * ZPMultipleLogin::kSilenceTicks);
    settle(0.2);
    EXPECT_EQ(ofType(*pc, Msg::kTypeDeviceOnline).size(), asked + 1);
}

TEST_F(SessionMultiDeviceTest, AnAnsweringPcStaysOnlineThroughTheSilences) { silence(true); }
TEST_F(SessionMultiDeviceTest, ASilentPcIsOfflineAfter600Seconds) { silence(false); }

TEST_F(SessionMultiDeviceTest, TrafficFromThePcResetsItsSilence) {
    auto pc = pcKnownOnline();
    const std::size_t asked = ofType(*pc, Msg::kTypeDeviceOnline).size();

    clock->advance(ZPMultipleLogin::kSilenceTicks - 10);
    // A text from the pc to a peer, copied to this client.
    auto mine = newText(kPeer, "sent from the pc");
    pc->sendChat(session().myJid(), mine->toBodyText(), *mine->messageId);
    ASSERT_TRUE(pc->sync(session().myJid())) << "the session did not read the pc's text";
    clock->advance(20);
    settle(0.2);
    EXPECT_EQ(ofType(*pc, Msg::kTypeDeviceOnline).size(), asked);
    EXPECT_EQ(onlineColumn("pc"), 1);
}

TEST_F(SessionMultiDeviceTest, AnAnnouncementFromAnotherUserChangesNothing) {
    ASSERT_TRUE(loginAndWait());
    // Another user whose client calls itself "pc".
    auto other = connectOnline(kPeer, "pc");
    NotificationRecorder changed(QV_ZPUserObject::kMultipointOnLineNotification);
    announce(*other, kMe, "1");
    announce(*other, kPeer, "1");
    settle(0.5);
    EXPECT_EQ(onlineColumn("pc"), 0);
    EXPECT_EQ(changed.count, 0);

    // Nor does a receipt of mine from them for my announcement.
    auto pc = connectDevice("pc");
    ZPMultipleLogin::sharedInstance()->sendOnlineMessage();
    ASSERT_TRUE(runUntil([&] { return !ofType(*pc, Msg::kTypeDeviceOnline).empty(); }));
    auto forged = XmlElement::message("chat", session().myJid(), "");
    forged.addChild("received", platform::xmppns::kReceipts)
        .setAttribute("id", ofType(*pc, Msg::kTypeDeviceOnline)[0].id());
    other->send(forged);
    settle(0.5);
    EXPECT_EQ(onlineColumn("pc"), 0);

    // Positive control: the pc itself.
    announce(*pc, kMe, "1");
    ASSERT_TRUE(runUntil([&] { return onlineColumn("pc") == 1; }));
}
