// Sending through a real Prosody: the stanza, delivery receipts, resends
// on the manual clock, the final failure, late receipts, the pool across a
// logout, copies for the user's other devices, typing notices, read
// receipts, delivered friend requests, and sends to an offline friend.

#include "TestRun.h"
#include "SessionSendTestSupport.h"

#include "NetworkReachability.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPUserObject.h"

#include <nlohmann/json.hpp>

// Resends through Prosody and its restarts.
ZPCHAT_TEST_TIME_LIMIT("SessionSendTest", 120);

using platform::SqlValue;
using platform::XmlElement;

namespace {

constexpr double kWait = 20.0; // the send time-out

const std::string& idOf(const std::shared_ptr<QV_ZPMessageObject>& m) { return *m->messageId; }

} // namespace

TEST_F(SessionSendTest, ATextToAPeerIsDeliveredByItsReceipt) {
    ASSERT_TRUE(loginAndWait());
    auto peer = connectOnline(kPeer, "phone");
    NotificationRecorder receipts(Msg::kReceiptNotification);
    NotificationRecorder lastSend(Msg::kMyLastSendNotification);
    NotificationRecorder timeouts(Msg::kSendTimeOutNotification);

    auto m = storedText(kPeer, "hello");
    session().sendMessage(m, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));

    const auto stanza = withId(*peer, idOf(m))[0];
    EXPECT_EQ(stanza.type(), "chat");
    EXPECT_EQ(platform::xmppstanza::bareJid(stanza.from()), prosody().jid(kMe));
    EXPECT_TRUE(hasReceiptRequest(stanza));
    const auto body = bodyOf(stanza);
    EXPECT_EQ(body->content, "hello");
    EXPECT_EQ(body->fromUserId, kMe);
    EXPECT_EQ(body->toUserId, kPeer);
    EXPECT_EQ(body->messageId, m->messageId);

    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; }));
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(1));
    EXPECT_EQ(m->isSend, 1);
    EXPECT_EQ(lastSend.count, 1);
    ASSERT_EQ(receipts.objects.size(), 1u);
    EXPECT_EQ(receipts.objects[0], m);
    EXPECT_EQ(session().poolSend.count(idOf(m)), 0u);

    // Settled: its time-out sends nothing more.
    clock->advance(kWait);
    settle();
    EXPECT_EQ(withId(*peer, idOf(m)).size(), 1u);
    EXPECT_EQ(timeouts.count, 0);
}

TEST_F(SessionSendTest, WithoutAReceiptSixSendsOfOneTimeThenFailed) {
    // The server's clock is 7.5 s ahead of this device's.
    server().timeDifference = 7500;
    ASSERT_TRUE(loginAndWait());
    silenceReceipts(true);
    auto peer = connectOnline(kPeer, "phone");
    NotificationRecorder timeouts(Msg::kSendTimeOutNotification);
    NotificationRecorder receipts(Msg::kReceiptNotification);

    const double typedAt = platform::wallNow();
    auto m = storedText(kPeer, "anyone there?");
    const double storedTime = number(stored(kPeer, idOf(m), "timeSend"));
    EXPECT_DOUBLE_EQ(storedTime, typedAt + 7.5);

    session().sendMessage(m, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));
    for (std::size_t resent = 1; resent <= 5; ++resent) {
        clock->advance(kWait);
        ASSERT_TRUE(waitForCopies(*peer, idOf(m), resent + 1)) << "resend " << resent;
        EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(0));
        EXPECT_EQ(m->sendCount, static_cast<int>(5 - resent));
    }
    EXPECT_EQ(timeouts.count, 0);

    clock->advance(kWait);
    settle();
    EXPECT_EQ(withId(*peer, idOf(m)).size(), 6u);
    EXPECT_EQ(timeouts.count, 1);
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(-2));
    EXPECT_EQ(m->sendCount, 0);
    EXPECT_EQ(receipts.count, 0);

    // Every send carried the stored send time: the offset went in once.
    for (const auto& s : withId(*peer, idOf(m))) EXPECT_DOUBLE_EQ(*bodyOf(s)->timeSend, storedTime);

    // Failed is final: nothing more goes out.
    clock->advance(3 * kWait);
    settle();
    EXPECT_EQ(withId(*peer, idOf(m)).size(), 6u);
}

TEST_F(SessionSendTest, TheClockOffsetCorrectsTheSendTimeOnceWhicheverComesFirst) {
    server().timeDifference = -4000;
    ASSERT_TRUE(loginAndWait());
    auto peer = connectOnline(kPeer, "phone");
    // Sent first, stored afterwards: the row takes the time the stanza had.
    const double typedAt = platform::wallNow();
    auto m = newText(kPeer, "sent, then stored");
    session().sendMessage(m, std::nullopt);
    EXPECT_TRUE(m->insert());
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));
    const double sent = *bodyOf(withId(*peer, idOf(m))[0])->timeSend;
    EXPECT_DOUBLE_EQ(sent, typedAt - 4.0);
    EXPECT_DOUBLE_EQ(number(stored(kPeer, idOf(m), "timeSend")), sent);
}

TEST_F(SessionSendTest, AReceiptAfterTheFailureStillMarksTheMessageDelivered) {
    ASSERT_TRUE(loginAndWait());
    silenceReceipts(true);
    auto peer = connectOnline(kPeer, "phone");
    auto third = connectOnline(kThird, "phone");
    NotificationRecorder timeouts(Msg::kSendTimeOutNotification);
    NotificationRecorder receipts(Msg::kReceiptNotification);

    auto m = storedText(kPeer, "late?");
    m->sendCount = 1; // one resend, then failed
    session().sendMessage(m, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));
    clock->advance(kWait);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 2));
    clock->advance(kWait);
    ASSERT_TRUE(runUntil([&] { return timeouts.count == 1; }));
    ASSERT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(-2));

    // A receipt from someone the message did not go to settles nothing.
    auto forged = XmlElement::message("chat", session().myJid(), "");
    forged.addChild("received", platform::xmppns::kReceipts).setAttribute("id", idOf(m));
    third->send(forged);
    settle(0.5);
    EXPECT_EQ(receipts.count, 0);
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(-2));

    // The peer's late receipt does.
    answer(*peer, withId(*peer, idOf(m))[0]);
    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; }));
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(1));
    EXPECT_EQ(session().poolSend.count(idOf(m)), 0u);
}

TEST_F(SessionSendTest, TheFriendsReadReceiptDeliversAMessageStillWaitingAndTheReceiptAfterItChangesNothing) {
    ASSERT_TRUE(loginAndWait());
    silenceReceipts(true);
    auto peer = connectOnline(kPeer, "phone");
    auto third = connectOnline(kThird, "phone");
    auto conversation = std::make_shared<QV_ZPUserObject>();
    conversation->userId = kPeer;
    conversation->userNickname = "Peer";
    conversation->status = 2;
    ASSERT_TRUE(conversation->insert());
    NotificationRecorder receipts(Msg::kReceiptNotification);
    NotificationRecorder lastSend(Msg::kMyLastSendNotification);

    auto m = storedText(kPeer, "seen before its receipt");
    session().sendMessage(m, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));

    // Someone the message did not go to cannot have read it.
    third->sendChat(session().myJid(), readReceiptBody(kThird, idOf(m)));
    ASSERT_TRUE(third->sync(session().myJid()));
    settle(0.2);
    EXPECT_EQ(receipts.count, 0);
    EXPECT_EQ(session().poolSend.count(idOf(m)), 1u);

    // The friend's client read it before its receipt came.
    peer->sendChat(session().myJid(), readReceiptBody(kPeer, idOf(m)));
    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; }));
    EXPECT_EQ(lastSend.count, 1);
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(1));
    EXPECT_EQ(stored(kPeer, idOf(m), "isRead"), SqlValue(1));
    EXPECT_EQ(session().poolSend.count(idOf(m)), 0u);
    EXPECT_EQ(QV_ZPUserObject::sharedUserInstance()->getUserById(kPeer)->content.value_or(""),
              "seen before its receipt");

    // Its receipt, after the read, settles nothing more.
    answer(*peer, withId(*peer, idOf(m))[0]);
    ASSERT_TRUE(peer->sync(session().myJid()));
    settle(0.2);
    EXPECT_EQ(receipts.count, 1);
    EXPECT_EQ(lastSend.count, 1);
}

TEST_F(SessionSendTest, FailedMessagesAreKeptBoundedForLateReceipts) {
    ASSERT_TRUE(loginAndWait());
    silenceReceipts(true);
    auto peer = connectOnline(kPeer, "phone");
    // Messages without resends (a hidden type keeps its count of 0).
    std::vector<std::shared_ptr<Msg>> sent;
    for (std::size_t i = 0; i < ZPXMPP::kMaxFailedKept + 3; ++i) {
        auto m = newText(kPeer, "call " + std::to_string(i));
        m->type = Msg::kTypeAudioCallInvite;
        session().sendMessage(m, std::nullopt);
        sent.push_back(m);
    }
    clock->advance(kWait);
    EXPECT_EQ(session().poolSend.size(), ZPXMPP::kMaxFailedKept);
    EXPECT_EQ(session().poolSend.count(idOf(sent.front())), 0u);
    EXPECT_EQ(session().poolSend.count(idOf(sent.back())), 1u);
    for (const auto& m : sent) EXPECT_EQ(m->isSend, -2);
}

TEST_F(SessionSendTest, AMessageSentJustBeforeALogoutIsResentAfterTheNextLogin) {
    ASSERT_TRUE(loginAndWait());
    silenceReceipts(true);
    auto peer = connectOnline(kPeer, "phone");
    NotificationRecorder receipts(Msg::kReceiptNotification);
    auto m = storedText(kPeer, "just before the logout");
    session().sendMessage(m, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));

    // The network goes, the session logs out; the time-out finds the stream
    // down, and the message waits for it.
    platform::NetworkReachability::setStateForTesting(0);
    ASSERT_TRUE(logoutAndWait());
    clock->advance(kWait);
    settle(0.3);
    EXPECT_EQ(withId(*peer, idOf(m)).size(), 1u);
    EXPECT_EQ(m->isSend, 0);
    EXPECT_EQ(m->sendCount, 5);

    platform::NetworkReachability::setStateForTesting(std::nullopt);
    silenceReceipts(false);
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 2));
    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; }));
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(1));
    EXPECT_EQ(m->sendCount, 4);
}

TEST_F(SessionSendTest, AMessageSentWhileLoggedOutGoesAtTheNextLogin) {
    ASSERT_TRUE(loginAndWait());
    auto peer = connectOnline(kPeer, "phone");
    session().setIsReconnect(false);
    ASSERT_TRUE(logoutAndWait());
    NotificationRecorder receipts(Msg::kReceiptNotification);
    NotificationRecorder timeouts(Msg::kSendTimeOutNotification);

    auto m = storedText(kPeer, "while logged out");
    session().sendMessage(m, std::nullopt);
    settle(0.3);
    EXPECT_TRUE(withId(*peer, idOf(m)).empty());
    EXPECT_EQ(session().poolSend.count(idOf(m)), 1u);

    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));
    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; }));
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(1));
    // Its first send, not a resend.
    EXPECT_EQ(m->sendCount, 5);
    EXPECT_EQ(timeouts.count, 0);
}

TEST_F(SessionSendTest, ATypingNoticeGoesOnceAndIsNeverPooled) {
    ASSERT_TRUE(loginAndWait());
    silenceReceipts(true);
    auto peer = connectOnline(kPeer, "phone");
    NotificationRecorder timeouts(Msg::kSendTimeOutNotification);
    auto typing = newText(kPeer, "");
    typing->type = Msg::kTypeTyping;
    session().sendMessage(typing, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(typing), 1));
    EXPECT_EQ(session().poolSend.count(idOf(typing)), 0u);
    EXPECT_TRUE(session().poolSendRead.empty());
    clock->advance(3 * kWait);
    settle();
    EXPECT_EQ(withId(*peer, idOf(typing)).size(), 1u);
    EXPECT_EQ(timeouts.count, 0);
}

TEST_F(SessionSendTest, TheSameReadReceiptTwiceIsPooledOnceAndConfirmsTheRead) {
    ASSERT_TRUE(loginAndWait());
    auto peer = connectOnline(kPeer, "phone");
    // The peer's message, stored and shown.
    auto theirs = std::make_shared<Msg>();
    theirs->messageId = "theirs-1";
    theirs->type = Msg::kTypeText;
    theirs->content = "read me";
    theirs->fromUserId = kPeer;
    theirs->toUserId = kMe;
    theirs->isRead = 0;
    theirs->setTimeSend(platform::wallNow() - 30);
    ASSERT_TRUE(theirs->insert());
    NotificationRecorder confirmed(ZPXMPP::kReadReceiptConfirmedNotification);

    silenceReceipts(true);
    auto receipt = newText(kPeer, "theirs-1");
    receipt->type = Msg::kTypeReadReceipt;
    session().sendMessage(receipt, std::nullopt);
    session().sendMessage(receipt, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(receipt), 2));
    EXPECT_EQ(session().poolSendRead.size(), 1u);
    EXPECT_EQ(session().poolSend.count(idOf(receipt)), 0u);
    // Read receipts are not resent.
    clock->advance(kWait);
    settle();
    EXPECT_EQ(withId(*peer, idOf(receipt)).size(), 2u);

    answer(*peer, withId(*peer, idOf(receipt))[0]);
    answer(*peer, withId(*peer, idOf(receipt))[1]);
    ASSERT_TRUE(runUntil([&] { return confirmed.count == 1; }));
    settle(0.3);
    EXPECT_EQ(confirmed.count, 1);
    EXPECT_TRUE(session().poolSendRead.empty());
    EXPECT_EQ(stored(kPeer, "theirs-1", "isRead"), SqlValue(1));
}

TEST_F(SessionSendTest, ADeliveredFriendRequestBecomesAReadTextAndARequestRow) {
    ASSERT_TRUE(loginAndWait());
    auto peer = connectOnline(kPeer, "phone");
    NotificationRecorder receipts(Msg::kReceiptNotification);
    auto request = newText(kPeer, "hello, add me");
    request->type = Msg::kTypeFriendRequest;
    request->toUserName = "Peer";
    session().sendMessage(request, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(request), 1));
    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; }));

    EXPECT_EQ(request->typeValue(), Msg::kTypeFriendRequest);
    // In the chat with the peer: a delivered, read text.
    EXPECT_EQ(stored(kPeer, idOf(request), "type"), SqlValue(1));
    EXPECT_EQ(stored(kPeer, idOf(request), "isSend"), SqlValue(1));
    EXPECT_EQ(stored(kPeer, idOf(request), "isRead"), SqlValue(1));
    EXPECT_EQ(stored(kPeer, idOf(request), "content"), SqlValue("hello, add me"));
    // The request row of the new-friends list.
    auto row = QV_ZPFriendObject::sharedInstance()->getFriendById(kPeer);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ZPInteger(row->type), Msg::kTypeFriendRequest);
    EXPECT_EQ(request->content, row->getLastContent());
}

TEST_F(SessionSendTest, ARoomMessageIsDeliveredByTheRoomsReceipt) {
    const std::string room = "0123456789abcdef0123456789abcdef";
    const std::string roomJid = room + "@" + prosody().mucDomain();
    ASSERT_TRUE(loginAndWait());
    // The session and a peer in the room.
    auto join = XmlElement::presence({}, roomJid + "/" + kMe);
    join.addChild("x", platform::xmppns::kMuc);
    session().stream()->send(join);
    auto peer = connectOnline(kPeer, "phone");
    auto peerJoin = XmlElement::presence({}, roomJid + "/" + kPeer);
    peerJoin.addChild("x", platform::xmppns::kMuc);
    peer->send(peerJoin);
    // Both in: the room tells the peer of itself and of the session.
    auto inRoom = [&](const std::string& nick) {
        return std::any_of(peer->presences.begin(), peer->presences.end(), [&](const XmlElement& p) {
            return p.from() == roomJid + "/" + nick && p.type().empty();
        });
    };
    ASSERT_TRUE(runUntil([&] { return inRoom(kMe) && inRoom(kPeer); })) << prosody().logText();
    NotificationRecorder receipts(Msg::kReceiptNotification);

    auto m = newText(room, "hello, room");
    m->isGroup = true;
    ASSERT_TRUE(m->insert(room));
    session().sendMessage(m, room);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));
    const auto got = withId(*peer, idOf(m))[0];
    EXPECT_EQ(got.type(), "groupchat");
    EXPECT_EQ(got.from(), roomJid + "/" + kMe);
    EXPECT_EQ(bodyOf(got)->content, "hello, room");

    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; }));
    EXPECT_EQ(stored(room, idOf(m), "isSend"), SqlValue(1));
    EXPECT_EQ(session().poolSend.count(idOf(m)), 0u);
}

// ---- copies for my other devices ---------------------------------------------------------------

using SessionSendRelayTest = SessionSendTest;

TEST_F(SessionSendRelayTest, MyMessageIsCopiedToMyPcAndOnlyThePeersReceiptDelivers) {
    auto pc = pcKnownOnline();
    auto peer = connectOnline(kPeer, "phone");
    silenceReceipts(true);
    NotificationRecorder receipts(Msg::kReceiptNotification);

    auto m = storedText(kPeer, "to the peer, copied to my pc");
    session().sendMessage(m, std::nullopt);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));
    ASSERT_TRUE(waitForCopies(*pc, idOf(m), 1));
    const auto copy = withId(*pc, idOf(m))[0];
    EXPECT_EQ(copy.to(), prosody().jid(kMe) + "/pc");
    EXPECT_EQ(bodyOf(copy)->toUserId, kPeer);
    EXPECT_EQ(bodyOf(copy)->content, "to the peer, copied to my pc");

    // My pc's receipt settles the copy, not the message.
    answer(*pc, copy);
    ASSERT_TRUE(pc->sync(session().myJid())) << "the session did not read the pc's receipt";
    settle(0.5);
    EXPECT_EQ(receipts.count, 0);
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(0));
    ASSERT_EQ(session().poolSend.count(idOf(m)), 1u);

    // The resend goes to the peer only.
    clock->advance(kWait);
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 2));
    settle(0.3);
    EXPECT_EQ(withId(*pc, idOf(m)).size(), 1u);

    answer(*peer, withId(*peer, idOf(m))[1]);
    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; }));
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(1));
}

TEST_F(SessionSendRelayTest, AnUnansweredCopyOfMineIsResentToThePcAlone) {
    auto pc = pcKnownOnline();
    auto peer = connectOnline(kPeer, "phone");
    silenceReceipts(true);
    auto m = storedText(kPeer, "copy me");
    session().sendMessage(m, std::nullopt);
    ASSERT_TRUE(waitForCopies(*pc, idOf(m), 1));
    ASSERT_TRUE(waitForCopies(*peer, idOf(m), 1));
    answer(*peer, withId(*peer, idOf(m))[0]);
    ASSERT_TRUE(runUntil([&] { return m->isSend == 1; }));

    clock->advance(kWait);
    ASSERT_TRUE(waitForCopies(*pc, idOf(m), 2));
    settle(0.3);
    EXPECT_EQ(withId(*peer, idOf(m)).size(), 1u);
    EXPECT_EQ(stored(kPeer, idOf(m), "isSend"), SqlValue(1));
}

TEST_F(SessionSendRelayTest, AReceivedMessageIsCopiedOnceAndNeverTakenForMine) {
    auto pc = pcKnownOnline();
    auto third = connectOnline(kThird, "phone");
    silenceReceipts(true);
    NotificationRecorder timeouts(Msg::kSendTimeOutNotification);
    NotificationRecorder receipts(Msg::kReceiptNotification);

    auto theirs = textFrom(kThird, "from a third user");
    third->sendChat(prosody().jid(kMe), theirs->toBodyText(), idOf(theirs));

    // The pc gets the message itself (it was sent to my bare JID) and the
    // session's copy.
    ASSERT_TRUE(runUntil([&] { return fromMyClients(*pc, idOf(theirs)).size() == 1; }));
    const auto copy = fromMyClients(*pc, idOf(theirs))[0];
    EXPECT_EQ(copy.to(), prosody().jid(kMe) + "/pc");
    EXPECT_EQ(bodyOf(copy)->fromUserId, kThird);
    ASSERT_TRUE(runUntil([&] { return stored(kThird, idOf(theirs), "isSend") == SqlValue(1); }));

    // No receipt from the pc: the copy is not sent again, and the received
    // message is not one of mine waiting for delivery.
    clock->advance(3 * kWait);
    settle(0.3);
    EXPECT_EQ(fromMyClients(*pc, idOf(theirs)).size(), 1u);
    EXPECT_EQ(session().poolSend.count(idOf(theirs)), 0u);
    EXPECT_EQ(stored(kThird, idOf(theirs), "isSend"), SqlValue(1));
    EXPECT_EQ(timeouts.count, 0);
    EXPECT_EQ(receipts.count, 0);
}

// The news that my profile changed goes to myself, with my devices
// online: to my bare JID (which reaches my other clients) and a copy to
// each such device. It stays a message to myself, never a chat with the
// pc, and going unanswered is no failure I am told of.
TEST_F(SessionSendRelayTest, AMessageToMyselfStaysMineWithACopyForMyPc) {
    auto pc = pcKnownOnline();
    silenceReceipts(true);
    NotificationRecorder timeouts(Msg::kSendTimeOutNotification);
    auto m = std::make_shared<Msg>();
    m->setTimeSend(platform::wallNow());
    m->fromUserId = kMe;
    m->fromUserName = "Me";
    m->toUserId = kMe;
    m->isGroup = false;
    m->type = Msg::kTypeUserProfileChanged;
    session().sendMessage(m, std::nullopt);
    EXPECT_EQ(m->toUserId, kMe);
    ASSERT_EQ(session().poolSend.count(idOf(m)), 1u);
    EXPECT_EQ(session().poolSend.at(idOf(m))->toUserId, kMe);

    // The pc gets it as sent to my bare JID, and the session's copy.
    ASSERT_TRUE(waitForCopies(*pc, idOf(m), 2));
    const auto got = withId(*pc, idOf(m));
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [&](const auto& s) { return s.to() == prosody().jid(kMe) + "/pc"; }),
              1);
    for (const auto& s : got) {
        EXPECT_EQ(bodyOf(s)->typeValue(), Msg::kTypeUserProfileChanged);
        EXPECT_EQ(bodyOf(s)->fromUserId, kMe);
        EXPECT_EQ(bodyOf(s)->toUserId, kMe);
    }

    clock->advance(3 * kWait);
    settle(0.3);
    EXPECT_EQ(timeouts.count, 0);
    EXPECT_EQ(m->toUserId, kMe);
}

TEST_F(SessionSendRelayTest, MyDeviceIdsNameTheirResource) {
    struct Case {
        const char* device; // the device id after "<me>_", or "" for "<me>"
        const char* resource;
        bool throughSend;   // sendMessage with the device as receiver
    };
    const Case cases[] = {
        {"pc", "pc", true},
        {"x_y", "x_y", false},
        {"", "1", false},
    };
    ASSERT_TRUE(loginAndWait());
    std::vector<std::unique_ptr<SessionPeer>> devices;
    for (const auto& c : cases) devices.push_back(connectDevice(c.resource));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.resource);
        const std::string deviceId = *c.device ? std::string(kMe) + "_" + c.device : std::string(kMe);
        auto m = newText(deviceId, "to my device");
        if (c.throughSend) {
            session().sendMessage(m, std::nullopt);
        } else {
            m->toUserId = kMe;
            session().relaySendMessage(m, deviceId, std::nullopt);
        }
        // Pooled as a chat with that device.
        ASSERT_EQ(session().poolSend.count(idOf(m)), 1u);
        EXPECT_EQ(session().poolSend.at(idOf(m))->toUserId, deviceId);
        ASSERT_TRUE(waitForCopies(*devices[i], idOf(m), 1));
        const auto got = withId(*devices[i], idOf(m))[0];
        EXPECT_EQ(got.to(), prosody().jid(kMe) + "/" + c.resource);
        EXPECT_EQ(bodyOf(got)->toUserId, kMe);
        settle(0.2);
        for (std::size_t j = 0; j < devices.size(); ++j) {
            if (j == i) continue;
            EXPECT_TRUE(withId(*devices[j], idOf(m)).empty()) << cases[j].resource;
        }
        // The server answers for the device; that delivers the chat.
        ASSERT_TRUE(runUntil([&] { return m->isSend == 1; }));
    }
}

// Sending to a friend who is offline, with the stack's keeping of messages
// (mod_zin_redeliver): a message the server keeps for the friend is answered
// like one it hands over, so it is sent once and never resent; one the
// server does not answer is still resent and fails; after a restart a failed
// message goes again under its own id, and the friend gets it once.

class SessionSendOfflineTest : public SessionSendTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        SessionSendTest::configureServer(options);
        options.modules.push_back("zin_redeliver");
    }

    // The friend's client switches the batched acknowledgement on, as ours
    // does after login: from then on the server keeps the friend's messages
    // until the friend acknowledges them.
    bool enableKeeping(SessionPeer& client) {
        const std::string id = platform::xmppstanza::newId();
        auto iq = XmlElement::iq("set", id, prosody().domain());
        iq.addChild("enable", "xmpp:zin:ack").setText("enable");
        client.send(iq);
        return client.waitFor([&] {
            return std::any_of(client.iqs.begin(), client.iqs.end(), [&](const XmlElement& e) { return e.id() == id; });
        });
    }

    // The friend has used a client that acknowledges and is now offline: the
    // client that stays connected (same resource, which ends the first
    // session at the server) has not switched the acknowledgement on, so the
    // server has no session to hand the friend's messages to.
    std::unique_ptr<SessionPeer> offlineFriend() {
        {
            auto before = connectOnline(kPeer, "phone");
            EXPECT_TRUE(enableKeeping(*before)) << "the server did not switch the acknowledgement on";
        }
        auto later = connectPeer(kPeer, "phone");
        EXPECT_TRUE(later->sync());
        return later;
    }

    // The friend comes online: its client asks for the acknowledgement and
    // the server hands over what it kept.
    void friendComesOnline(SessionPeer& client) {
        EXPECT_TRUE(enableKeeping(client));
        EXPECT_TRUE(client.sync());
        settle(0.3);
    }

    // The manual clock well past several send time-outs.
    void pastSeveralResends() {
        for (int i = 0; i < 4; ++i) {
            clock->advance(kWait);
            settle(0.2);
        }
    }
};

TEST_F(SessionSendOfflineTest, AMessageToAnOfflineFriendIsSentByTheServersReceiptElseResentAndFailed) {
    struct Case {
        const char* name;
        bool serverAnswers;
        int sendCount;        // resends allowed
        int sendCountAfter;   // left once the clock is past several time-outs
        int isSend;           // stored then
        int receipts;
        int timeouts;
    };
    const Case cases[] = {
        // The server keeps it for the friend and says so: sent, never resent.
        {"kept and answered", true, 5, 5, 1, 1, 0},
        // The server never answers: resent, then failed.
        {"not answered", false, 2, 0, -2, 0, 1},
    };
    ASSERT_TRUE(loginAndWait());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto friendClient = offlineFriend();
        silenceReceipts(!c.serverAnswers);
        NotificationRecorder receipts(Msg::kReceiptNotification);
        NotificationRecorder timeouts(Msg::kSendTimeOutNotification);

        auto m = storedText(kPeer, c.name);
        m->sendCount = c.sendCount;
        session().sendMessage(m, std::nullopt);
        if (c.serverAnswers) {
            ASSERT_TRUE(runUntil([&] { return receipts.count == 1; })) << prosody().logText();
            EXPECT_EQ(session().poolSend.count(*m->messageId), 0u);
        }
        pastSeveralResends();
        EXPECT_EQ(m->sendCount, c.sendCountAfter);
        EXPECT_EQ(stored(kPeer, *m->messageId, "isSend"), SqlValue(c.isSend));
        EXPECT_EQ(receipts.count, c.receipts);
        EXPECT_EQ(timeouts.count, c.timeouts);
        EXPECT_TRUE(withId(*friendClient, *m->messageId).empty());

        // Whatever the server kept of the sends reaches the friend once.
        silenceReceipts(false);
        friendComesOnline(*friendClient);
        EXPECT_EQ(withId(*friendClient, *m->messageId).size(), 1u);
    }
}

TEST_F(SessionSendOfflineTest, AMessageToAFriendWhoHasNeverSignedInIsKeptAnsweredAndHandedOverAtTheFirstSignIn) {
    ASSERT_TRUE(loginAndWait());
    NotificationRecorder receipts(Msg::kReceiptNotification);
    NotificationRecorder timeouts(Msg::kSendTimeOutNotification);
    auto m = storedText(kThird, "before your first sign-in");
    m->sendCount = 5;
    session().sendMessage(m, std::nullopt);
    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; })) << prosody().logText();
    pastSeveralResends();
    EXPECT_EQ(m->sendCount, 5);
    EXPECT_EQ(stored(kThird, *m->messageId, "isSend"), SqlValue(1));
    EXPECT_EQ(timeouts.count, 0);

    auto friendClient = connectPeer(kThird, "phone");
    ASSERT_TRUE(friendClient->sync());
    friendComesOnline(*friendClient);
    EXPECT_EQ(withId(*friendClient, *m->messageId).size(), 1u);
}

TEST_F(SessionSendOfflineTest, AfterARestartAFailedMessageGoesAgainUnderItsIdAndArrivesOnce) {
    ASSERT_TRUE(loginAndWait());
    auto friendClient = offlineFriend();
    silenceReceipts(true);
    auto m = storedText(kPeer, "failed before the restart");
    const std::string id = *m->messageId;
    m->sendCount = 1;
    session().sendMessage(m, std::nullopt);
    pastSeveralResends();
    ASSERT_EQ(stored(kPeer, id, "isSend"), SqlValue(-2));

    // The app ends and starts again; the chat shows the message from the
    // store, failed, and the user sends it again.
    session().setIsReconnect(false);
    ASSERT_TRUE(logoutAndWait());
    ZPXMPP::resetForTesting();
    QV_ZPMessageObject::resetForTesting();
    pointSessionAtServer();
    silenceReceipts(false);
    ASSERT_TRUE(loginAndWait());
    auto again = QV_ZPMessageObject::sharedInstance()->getMsgWithMsgIdToUserId(id, kPeer);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->isSend, -2);
    NotificationRecorder receipts(Msg::kReceiptNotification);
    again->updateIsSend(0);
    session().sendMessage(again, std::nullopt);
    EXPECT_EQ(again->messageId, id);
    ASSERT_TRUE(runUntil([&] { return receipts.count == 1; })) << prosody().logText();
    EXPECT_EQ(stored(kPeer, id, "isSend"), SqlValue(1));
    pastSeveralResends();
    EXPECT_EQ(again->sendCount, 5);

    friendComesOnline(*friendClient);
    const auto copies = withId(*friendClient, id);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(bodyOf(copies[0])->content, "failed before the restart");
}
