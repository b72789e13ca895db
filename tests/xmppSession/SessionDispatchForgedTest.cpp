// Privileged messages from senders that may not send them change nothing
// beyond what an ordinary message of their type does; each case sits beside
// the rightful sender, whose message keeps working. A body can claim any
// sender: only what the server vouches for counts (the account of a chat
// stanza, the occupant's nickname or the room itself in a room).
//
// One server, one session and one set of rooms serve the whole table, in an
// order where no case disturbs the next; the forced sign-out comes last.

#include "TestRun.h"
#include "SessionDispatchTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "PhoneContacts.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomRemind.h"
#include "SecureStore.h"
#include "ZPSessionNotifications.h"

#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Many forged senders through Prosody.
ZPCHAT_TEST_TIME_LIMIT("SessionDispatchForgedTest", 180);

namespace {

std::string textObject(const std::any& object) {
    const auto* s = std::any_cast<std::string>(&object);
    return s ? *s : std::string("<not a text>");
}

} // namespace

class SessionDispatchForgedTest : public SessionDispatchTest {
protected:
    // A user I have never heard of: no row of his in my database.
    static constexpr const char* kStranger = "10080";

    void configureServer(ProsodyServer::Options& options) override {
        SessionDispatchTest::configureServer(options);
        options.users.push_back({kStranger, std::string(kStranger) + "-secret"});
    }

    // The tables whose contents differ between two readings, joined.
    static std::string changedTables(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after) {
        std::string changed;
        for (const auto& [name, rows] : after) {
            const auto it = before.find(name);
            if (it == before.end()) changed += " new table <" + name.substr(0, 80) + ">";
            else if (it->second != rows) changed += " " + name;
        }
        for (const auto& [name, rows] : before)
            if (!after.count(name)) changed += " dropped " + name;
        return changed;
    }
    // A message that a sender rule refuses (sent by `send`, which gives its
    // id): acknowledged, never announced, and my database as it was.
    void expectRefused(const std::function<std::string()>& send) {
        NotificationRecorder news(Msg::kNewMsgNotification);
        const auto before = databaseContents();
        const std::string id = send();
        ASSERT_TRUE(runUntilFlushed([&] { return acknowledged(id); })) << prosody().logText();
        EXPECT_EQ(changedTables(before, databaseContents()), "");
        EXPECT_FALSE(std::any_of(news.objects.begin(), news.objects.end(),
                                 [&](const auto& m) { return m && m->messageId == id; }));
    }
    // A text of mine to `to`, stored as the chat screen stores it.
    std::string storedTextOfMine(const std::string& to, const std::string& content) {
        auto m = std::make_shared<Msg>();
        m->type = Msg::kTypeText;
        m->fromUserId = kMe;
        m->fromUserName = "Me";
        m->toUserId = to;
        m->content = content;
        m->setTimeSend(platform::wallNow());
        m->setMsgId();
        EXPECT_TRUE(m->insert());
        return *m->messageId;
    }
    // A text from a raw client, stored; its id.
    std::string receivedChat(SessionPeer& from, const std::string& fromId, const std::string& content) {
        const std::string id = sendChat(from, text(fromId, kMe, content));
        EXPECT_TRUE(waitForRow(fromId, id)) << prosody().logText();
        return id;
    }
    std::string receivedInRoom(SessionPeer& from, const std::string& fromId, const Room& room,
                               const std::string& content) {
        const std::string id = sendGroupchat(from, room, text(fromId, room.name, content));
        EXPECT_TRUE(waitForRow(room.name, id)) << prosody().logText();
        return id;
    }
    // A text from the room itself, stored: what the room sent before it is
    // handled.
    bool roomMarker(const Room& room) {
        const std::string id = platform::xmppstanza::newId();
        return roomSends(room, text(kPeer, room.name, "marker"), id) && waitForRow(room.name, id);
    }
    bool stillText(const std::string& conversation, const std::string& id) {
        auto m = row(conversation, id);
        return m && m->typeValue() == Msg::kTypeText;
    }
    // The message was replaced by a recall notice with a text.
    bool recalledNotice(const std::string& conversation, const std::string& id) {
        auto m = row(conversation, id);
        return m && m->typeValue() == Msg::kTypeTip && m->content && !m->content->empty() && *m->content != " ";
    }
    static Json recallOf(const std::string& from, const std::string& to, const std::string& id) {
        return record(Msg::kTypeRecall, from, to, id);
    }
    int apiClearsOfRoom(const Room& room) {
        int n = 0;
        for (const auto& r : apiCalls("vornel/emptyMyMsg"))
            if (r.formValue("roomId") == room.roomId) ++n;
        return n;
    }

    void recallOneToOne();
    void recallInRoom();
    void clearRoomHistory();
    void clearRoomRecord();
    void peerClearedChat();
    void paymentNotices();
    void roomControl();
    void oneToOneRoomCommands();
    void refusedFriendMessages();
    void contactRegistered();
    void profileChanges();
    void roomNamingNotices();
    void callInvitations();
    void refusedLeaveNothing();
    void forcedSignOut();

    std::unique_ptr<SessionPeer> myPc;
};

// Recall: the recalled message's own sender, or in a room its owner, an
// administrator or the room itself.
void SessionDispatchForgedTest::recallOneToOne() {
    NotificationRecorder withdrawn(zpsession::kWithdrawNotification);
    const std::string mine = storedTextOfMine(kPeer, "mine to keep");
    const std::string theirs = receivedChat(peer(), kPeer, "theirs to recall");
    const bool theirsRead = row(kPeer, theirs)->isRead.value_or(1) != 0;

    // The peer recalls my message.
    sendChat(peer(), recallOf(kPeer, kMe, mine));
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    EXPECT_TRUE(stillText(kPeer, mine));
    EXPECT_EQ(withdrawn.count, 0);

    // The peer recalls its own.
    sendChat(peer(), recallOf(kPeer, kMe, theirs));
    ASSERT_TRUE(waitFor(withdrawn)) << prosody().logText();
    EXPECT_TRUE(recalledNotice(kPeer, theirs));
    auto notice = withdrawn.objects[0];
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->messageId, theirs);
    EXPECT_EQ(notice->isRead.value_or(1) != 0, theirsRead);
}

void SessionDispatchForgedTest::recallInRoom() {
    const Room room = makeRoom("recall");
    NotificationRecorder withdrawn(zpsession::kWithdrawNotification);
    const std::string owners = receivedInRoom(peer(), kPeer, room, "the owner's");
    const std::string members = receivedInRoom(member(), kThird, room, "the member's");
    const std::string later = receivedInRoom(member(), kThird, room, "the member's second");

    // A plain member recalls the owner's message, in its own name and in
    // the owner's.
    sendGroupchat(member(), room, recallOf(kThird, room.name, owners));
    sendGroupchat(member(), room, recallOf(kPeer, room.name, owners));
    ASSERT_TRUE(groupMarker(member(), kThird, room));
    EXPECT_TRUE(stillText(room.name, owners));
    EXPECT_EQ(withdrawn.count, 0);

    // The owner recalls the member's message; the member its own.
    sendGroupchat(peer(), room, recallOf(kPeer, room.name, members));
    ASSERT_TRUE(waitFor(withdrawn, 1)) << prosody().logText();
    EXPECT_TRUE(recalledNotice(room.name, members));
    sendGroupchat(member(), room, recallOf(kThird, room.name, later));
    ASSERT_TRUE(waitFor(withdrawn, 2)) << prosody().logText();
    EXPECT_TRUE(recalledNotice(room.name, later));
}

// 932 clears a room's history only when it names a stored room and comes
// through that room from the room itself, a system account or its owner
// or an administrator; without "roomJid" it clears nothing.
void SessionDispatchForgedTest::clearRoomHistory() {
    // The peer owns both rooms.
    const Room room = makeRoom("cleared");
    const Room other = makeRoom("other");
    NotificationRecorder cleared(zpsession::kReadDelRefreshNotification);
    const std::string kept = receivedInRoom(member(), kThird, room, "history");

    Json clear = record(Msg::kTypeRoomMsgDelTime, kThird, room.name, "0");
    clear["roomJid"] = room.name;
    clear["objectId"] = room.name;
    // From a plain member, through the room.
    sendGroupchat(member(), room, clear);
    ASSERT_TRUE(groupMarker(member(), kThird, room));
    // From its owner, through another room.
    Json elsewhere = clear;
    elsewhere["fromUserId"] = kPeer;
    const std::string crossed = sendGroupchat(peer(), other, elsewhere);
    ASSERT_TRUE(groupMarker(peer(), kPeer, other));
    // Nor is its notice written into the room it names.
    EXPECT_EQ(row(room.name, crossed), nullptr);
    EXPECT_EQ(row(other.name, crossed), nullptr);
    // From the room itself, without "roomJid" (the automatic deletion period).
    Json period = record(Msg::kTypeRoomMsgDelTime, kPeer, room.name, "7");
    period["objectId"] = room.name;
    ASSERT_TRUE(roomSends(room, period, platform::xmppstanza::newId()));
    ASSERT_TRUE(roomMarker(room));
    EXPECT_TRUE(stillText(room.name, kept));
    EXPECT_EQ(cleared.count, 0);
    EXPECT_EQ(apiClearsOfRoom(room), 0);

    // From the room itself, naming it.
    Json real = clear;
    real["fromUserId"] = kPeer;
    ASSERT_TRUE(roomSends(room, real, platform::xmppstanza::newId()));
    ASSERT_TRUE(waitFor(cleared)) << prosody().logText();
    EXPECT_EQ(textObject(cleared.objects[0]), room.name);
    EXPECT_EQ(row(room.name, kept), nullptr);
    EXPECT_TRUE(runUntil([&] { return apiClearsOfRoom(room) == 1; }));
    const auto calls = apiCalls("vornel/emptyMyMsg");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().formValue("type"), "3");

    // From its owner, through the room.
    sendGroupchat(peer(), room, elsewhere);
    ASSERT_TRUE(waitFor(cleared, 2)) << prosody().logText();
    EXPECT_TRUE(runUntil([&] { return apiClearsOfRoom(room) == 2; }));
}

// 935 names a stored room; its sender is a system account, my own client,
// or that room's owner or an administrator.
void SessionDispatchForgedTest::clearRoomRecord() {
    const Room room = makeRoom("record");
    NotificationRecorder cleared(zpsession::kClearRoomRecordNotification);
    auto clearing = [&](const std::string& from, const std::string& roomName) {
        Json body = record(Msg::kTypeRoomHistoryCleared, from, kMe);
        body["objectId"] = roomName;
        return body;
    };

    // A plain member, and a system account naming a room I do not have.
    sendChat(member(), clearing(kThird, room.name));
    ASSERT_TRUE(chatMarker(member(), kThird));
    sendChat(system(), clearing(kSystem, "nosuchroom"));
    ASSERT_TRUE(chatMarker(system(), kSystem));
    EXPECT_EQ(cleared.count, 0);

    // The system account, the owner, my own other client.
    sendChat(system(), clearing(kSystem, room.name));
    ASSERT_TRUE(waitFor(cleared, 1)) << prosody().logText();
    sendChat(peer(), clearing(kPeer, room.name));
    ASSERT_TRUE(waitFor(cleared, 2)) << prosody().logText();
    myPc->sendChat(myJid(), clearing(kMe, room.name).dump());
    ASSERT_TRUE(waitFor(cleared, 3)) << prosody().logText();
    for (const auto& object : cleared.objects) EXPECT_EQ(textObject(object), room.name);
}

// 96 empties the conversation with its verified sender; relayed by my own
// client, the one its "toUserId" names.
void SessionDispatchForgedTest::peerClearedChat() {
    const std::string thirds = receivedChat(member(), kThird, "with the third");
    const std::string peers = receivedChat(peer(), kPeer, "with the peer");

    // The peer claims to be the third user: not believed at all.
    sendChat(peer(), record(Msg::kTypeClearChatHistory, kThird, kMe));
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    EXPECT_TRUE(stillText(kThird, thirds));

    // The peer clears our chat: only ours.
    sendChat(peer(), record(Msg::kTypeClearChatHistory, kPeer, kMe));
    ASSERT_TRUE(runUntil([&] { return row(kPeer, peers) == nullptr; })) << prosody().logText();
    EXPECT_TRUE(stillText(kThird, thirds));
    auto toUserIds = [&] {
        std::vector<std::string> ids;
        for (const auto& r : apiCalls("vornel/emptyMyMsg"))
            if (r.formValue("roomId").empty()) ids.push_back(r.formValue("toUserId"));
        return ids;
    };
    ASSERT_TRUE(runUntil([&] { return toUserIds().size() == 1; }));
    EXPECT_EQ(toUserIds()[0], kPeer);

    // My other client cleared its chat with the third user.
    myPc->sendChat(myJid(), record(Msg::kTypeClearChatHistory, kMe, kThird).dump());
    ASSERT_TRUE(runUntil([&] { return row(kThird, thirds) == nullptr; })) << prosody().logText();
    ASSERT_TRUE(runUntil([&] { return toUserIds().size() == 2; }));
    EXPECT_EQ(toUserIds()[1], kThird);
}

// Payment and bank notices: the wallet hears of them only from the payment
// account or a system account; from anyone else they are stored as
// ordinary messages, but for a transfer's receipt, which is dropped.
void SessionDispatchForgedTest::paymentNotices() {
    struct Notice {
        int type;
        platform::Name<std::shared_ptr<QV_ZPMessageObject>> notification;
    };
    const std::vector<Notice> notices = {
        {Msg::kTypeTransferRefunded, zpsession::kTransferBackNotification},
        {Msg::kTypePaymentCodePaid, zpsession::kQrPaymentNotification},
        {Msg::kTypePaymentCodeReceived2, zpsession::kQrPaymentNotification},
        {Msg::kTypeRechargeNotice, zpsession::kBankCardNotification},
        {Msg::kTypeWebPayNotice, zpsession::kH5PaymentNotification},
    };
    for (const auto& n : notices) {
        SCOPED_TRACE(n.type);
        NotificationRecorder wallet(n.notification);
        Json body = record(n.type, kPeer, kMe, "12.50");
        body["fileSize"] = 1;
        const std::string forged = sendChat(peer(), body);
        ASSERT_TRUE(chatMarker(peer(), kPeer));
        EXPECT_EQ(wallet.count, 0);

        body["fromUserId"] = kPayment;
        const std::string paid = sendChat(payment(), body);
        EXPECT_TRUE(waitFor(wallet)) << prosody().logText();
        // Stored (or not) as the rightful one is.
        ASSERT_TRUE(chatMarker(payment(), kPayment));
        EXPECT_EQ(row(kPeer, forged) != nullptr, row(kPayment, paid) != nullptr);
        body["fromUserId"] = kSystem;
        sendChat(system(), body);
        EXPECT_TRUE(waitFor(wallet, 2)) << prosody().logText();
    }

    // A transfer's receipt, which is kept as the tip that the transfer was
    // received: from the peer, even in its own name, it is dropped, with no
    // wallet notice and no tip; the payment account's leaves both.
    NotificationRecorder received(zpsession::kTransferReceiveNotification);
    const std::string forged = sendChat(peer(), record(Msg::kTypeTransferReceived, kPeer, kMe, "12.50"));
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    EXPECT_EQ(received.count, 0);
    EXPECT_TRUE(row(kPeer, forged) == nullptr) << "no tip in the chat with the peer";
    const std::string paid = sendChat(payment(), record(Msg::kTypeTransferReceived, kPayment, kMe, "12.50"));
    EXPECT_TRUE(waitFor(received)) << prosody().logText();
    ASSERT_TRUE(waitForRow(kPayment, paid));
    EXPECT_EQ(row(kPayment, paid)->typeValue(), Msg::kTypeTip);

    // My own transfer to the peer is marked received, with a line in our
    // chat, only by the payment account's receipt of that transfer to him:
    // not by the peer's own word, not by a receipt naming another payee.
    const std::string transferId = "transfer-of-mine";
    auto mine = std::make_shared<Msg>();
    mine->type = Msg::kTypeTransfer;
    mine->fromUserId = kMe;
    mine->toUserId = kPeer;
    mine->objectId = transferId;
    mine->content = "12.50";
    mine->setTimeSend(platform::wallNow());
    mine->setMsgId();
    ASSERT_TRUE(mine->insert());
    auto receipt = [&](SessionPeer& from, const std::string& fromId, const std::string& payee) {
        const Json transfer = {{"id", transferId}, {"userId", kMe}, {"toUserId", payee}, {"status", 2}};
        Json body = record(Msg::kTypeTransferReceived, fromId, kMe, transfer.dump());
        body["objectId"] = transferId;
        return sendChat(from, body);
    };
    auto receivedLines = [&] {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(kPeer);
        const std::string said = localized("ZP_ReceivedYourTransfer");
        return list ? std::count_if(list->begin(), list->end(),
                                    [&](const std::shared_ptr<Msg>& m) {
                                        return m->typeValue() == Msg::kTypeTip &&
                                               m->content.value_or("").find(said) != std::string::npos;
                                    })
                    : 0;
    };
    auto markedReceived = [&] {
        const auto stored = Msg::getMyTransferTo(kPeer, transferId);
        return stored && stored->fileSize.value_or(0) == 2;
    };
    receipt(peer(), kPeer, kPeer);
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    ASSERT_TRUE(waitForRow(kPayment, receipt(payment(), kPayment, kThird)));
    EXPECT_FALSE(markedReceived());
    EXPECT_EQ(receivedLines(), 0);
    ASSERT_TRUE(waitForRow(kPayment, receipt(payment(), kPayment, kPeer)));
    EXPECT_TRUE(markedReceived());
    EXPECT_EQ(receivedLines(), 1);
}

// Role, lock, membership and setting changes, renames and announcements:
// from the room itself or a system account, or what an owner or
// administrator may do from them; one-to-one only from the acting user the
// body names.
void SessionDispatchForgedTest::roomControl() {
    const Room room = makeRoom("control");
    NotificationRecorder events(QV_ZPRoomRemind::kRoomNotification);
    struct Change {
        const char* what;
        int type;
        const char* content;
        const char* target;
        bool ownerMay;
    };
    const std::vector<Change> changes = {
        {"an administrator named", Msg::kTypeRoomAdmin, "1", kThird, true},
        {"a member muted", Msg::kTypeRoomMute, "1999999999", kThird, true},
        {"everyone muted", Msg::kTypeRoomMuteAll, "1", kThird, true},
        {"a member removed", Msg::kTypeRoomMemberLeft, "", kPeer, true},
        {"the room disabled", Msg::kTypeRoomDisabled, "1", kThird, false},
        {"the room renamed", Msg::kTypeRoomName, "New name", kThird, true},
        {"an announcement", Msg::kTypeRoomNotice, "Tomorrow at nine", kThird, true},
        {"messages read once switched on", Msg::kTypeRoomReadMode, "1", kThird, true},
    };
    // Through the room about the change's target; one-to-one about me.
    auto change = [&](const Change& c, const std::string& actor, bool inRoom = true) {
        const std::string target = inRoom ? std::string(c.target) : std::string(kMe);
        Json body = record(c.type, actor, target, c.content);
        body["toUserName"] = "N" + target;
        body["objectId"] = room.name;
        return body;
    };
    // The session applies what it admits to the store and the room pool; each
    // sender is judged against the room as made, so that is put back.
    auto asMade = [&] {
        EXPECT_TRUE(memberData::storeRoomMembers(
            room.roomId, namedRoomMembers(room.roomId, {{kPeer, kOwner}, {kMe, kPlain}, {kThird, kPlain}})));
        if (!session().roomPool().getRoom(room.name)) {
            EXPECT_TRUE(sessionEnters(room));
        }
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const int before = events.count;
        // A plain member through the room, in its own name and in the owner's.
        sendGroupchat(member(), room, change(c, kThird));
        sendGroupchat(member(), room, change(c, kPeer));
        ASSERT_TRUE(groupMarker(member(), kThird, room));
        // A plain member, one-to-one.
        sendChat(member(), change(c, kThird, false));
        ASSERT_TRUE(chatMarker(member(), kThird));
        // The peer one-to-one in the name of the third user.
        sendChat(peer(), change(c, kThird, false));
        ASSERT_TRUE(chatMarker(peer(), kPeer));
        if (!c.ownerMay) {
            // The owner, for what only the server may do.
            sendGroupchat(peer(), room, change(c, kPeer));
            ASSERT_TRUE(groupMarker(peer(), kPeer, room));
        }
        EXPECT_EQ(events.count, before);

        // The room itself; a system account, one-to-one.
        ASSERT_TRUE(roomSends(room, change(c, kPeer), platform::xmppstanza::newId()));
        EXPECT_TRUE(waitFor(events, before + 1)) << prosody().logText();
        asMade();
        sendChat(system(), change(c, kSystem, false));
        EXPECT_TRUE(waitFor(events, before + 2)) << prosody().logText();
        asMade();
        if (c.ownerMay) {
            // The owner, through the room and one-to-one.
            sendGroupchat(peer(), room, change(c, kPeer));
            EXPECT_TRUE(waitFor(events, before + 3)) << prosody().logText();
            asMade();
            sendChat(peer(), change(c, kPeer, false));
            EXPECT_TRUE(waitFor(events, before + 4)) << prosody().logText();
            asMade();
        }
    }
}

// A room command that comes one-to-one and names a stored room changes and
// files nothing there unless its sender holds the role its kind needs in
// that room. The join request to a room's owner is the one kind a stranger
// sends one-to-one.
void SessionDispatchForgedTest::oneToOneRoomCommands() {
    // The payment account is a plain member of this room by my stored roles.
    const Room room = makeRoom("guarded", {{kThird, kAdmin}, {kPayment, kPlain}});
    // A room I own, of which the member is no member.
    const Room mine{"mine", "rid-mine", "mine@" + prosody().mucDomain()};
    storeRoom(mine, {{kMe, kOwner}, {kPeer, kPlain}});
    // A room I do not have, and an id that is no room's: the payment notices'.
    const Room elsewhere{"elsewhere", "rid-elsewhere", "elsewhere@" + prosody().mucDomain()};
    const Room payments{kPayment, {}, {}};
    struct Summary {
        std::int64_t unread = 0;
        std::string preview;
        bool operator==(const Summary&) const = default;
    };
    auto summaryOf = [](const Room& r) {
        const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(r.name);
        return row ? Summary{ZPInteger(row->msgsNew), row->content.value_or("")} : Summary{};
    };
    struct Command {
        const char* what;
        SessionPeer* from;
        std::string fromId;
        const Room* room;
        Json body;
        bool filed;
    };
    auto keepTime = [&](const std::string& from, const Room& r) {
        Json b = record(Msg::kTypeRoomMsgDelTime, from, kMe, "7");
        b["objectId"] = r.name;
        b["roomJid"] = r.name;
        return b;
    };
    auto notice = [&](const std::string& from, const Room& r) {
        Json b = record(Msg::kTypeRoomNotice, from, kMe, "Notice of " + from);
        b["objectId"] = r.name;
        return b;
    };
    // Someone asking for himself (the ids his own) or a member inviting.
    auto joinRequest = [&](const std::string& from, const Room& r, const std::string& content,
                           const std::string& ids = {}) {
        Json b = record(Msg::kTypeRoomJoinVerify, from, kMe, content);
        b["objectId"] = Json{{"roomJid", r.name}, {"userIds", ids.empty() ? from : ids}, {"isInvite", ids.empty()}}
                            .dump();
        return b;
    };
    const std::vector<Command> commands = {
        {"a stranger's keep time", &member(), kThird, &mine, keepTime(kThird, mine), false},
        {"a stranger's announcement", &member(), kThird, &mine, notice(kThird, mine), false},
        {"a plain member's keep time", &payment(), kPayment, &room, keepTime(kPayment, room), false},
        {"a plain member's announcement", &payment(), kPayment, &room, notice(kPayment, room), false},
        {"the owner's announcement", &peer(), kPeer, &room, notice(kPeer, room), true},
        {"an administrator's announcement", &member(), kThird, &room, notice(kThird, room), true},
        {"the owner's keep time", &peer(), kPeer, &room, keepTime(kPeer, room), true},
        {"a join request for a room I do not own", &payment(), kPayment, &room, joinRequest(kPayment, room, ""),
         false},
        {"a join request for my room", &payment(), kPayment, &mine, joinRequest(kPayment, mine, ""), true},
        {"a join request in another's name", &payment(), kPayment, &mine, joinRequest(kThird, mine, ""), false},
        {"a join request for a room I do not have", &payment(), kPayment, &elsewhere,
         joinRequest(kPayment, elsewhere, ""), false},
        {"a member's invitation into my room", &peer(), kPeer, &mine, joinRequest(kPeer, mine, "", kThird), true},
        {"a request to join for someone else", &payment(), kPayment, &mine,
         [&] {
             Json b = joinRequest(kPayment, mine, "");
             b["objectId"] = Json{{"roomJid", mine.name}, {"userIds", kThird}, {"isInvite", true}}.dump();
             return b;
         }(),
         false},
        {"the verification switched one-to-one", &peer(), kPeer, &room, joinRequest(kPeer, room, "1"), false},
        {"an announcement for a room I do not have", &member(), kThird, &elsewhere, notice(kThird, elsewhere),
         false},
        {"an announcement into the payment notices", &peer(), kPeer, &payments, notice(kPeer, payments), false},
        {"a keep time for a room I do not have", &peer(), kPeer, &elsewhere, keepTime(kPeer, elsewhere), false},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        const Summary before = summaryOf(*c.room);
        const std::string id = sendChat(*c.from, c.body);
        ASSERT_TRUE(chatMarker(*c.from, c.fromId));
        if (c.filed) {
            EXPECT_TRUE(waitForRow(c.room->name, id)) << prosody().logText();
            continue;
        }
        EXPECT_FALSE(row(c.room->name, id));
        EXPECT_FALSE(row(c.fromId, id));
        EXPECT_EQ(summaryOf(*c.room), before);
    }
}

// A friend-protocol message about a party its sender may not act for
// changes nothing: no request row, no unread count, no preview.
void SessionDispatchForgedTest::refusedFriendMessages() {
    // The new-friends entry of the conversation list.
    auto newFriends = [] {
        const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById("10001");
        return row ? std::make_pair(ZPInteger(row->msgsNew), row->content.value_or(""))
                   : std::make_pair(std::int64_t(0), std::string());
    };
    // The entry as the app makes it at sign-in; a rightful request first,
    // which it counts.
    QV_ZPUserObject::sharedUserInstance()->QV_createSystemFriend();
    const auto empty = newFriends();
    sendChat(member(), record(Msg::kTypeFriendRequest, kThird, kMe, "Hello"));
    ASSERT_TRUE(chatMarker(member(), kThird));
    ASSERT_NE(newFriends(), empty);
    for (const int type : {512, 513, 515}) {
        SCOPED_TRACE(type);
        const auto before = newFriends();
        // The peer about the third user's relation with me.
        Json body = record(type, kPeer, kMe);
        body["objectId"] = type == 512 ? Json(kThird).get<std::string>()
                                       : Json{{"fromUserId", kThird}, {"toUserId", kMe}}.dump();
        sendChat(peer(), body);
        ASSERT_TRUE(chatMarker(peer(), kPeer));
        EXPECT_EQ(newFriends(), before);
    }
}

// 511 (a phone contact registered) is announced from a system account, or
// from that contact itself when its number is in my phone book.
void SessionDispatchForgedTest::contactRegistered() {
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::library()));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::PhoneContacts::filePath(), "+86 139 0000 0070\tThird\n"));
    NotificationRecorder announced(zpsession::kContactRegisteredNotification);
    auto about = [](const std::string& from, const std::string& contact, const std::string& number) {
        const Json content = {{"toUserId", contact}, {"toUserName", "N" + contact}, {"toTelephone", number},
                              {"telephone", number.substr(2)}, {"registerEd", 1}, {"registerTime", 1700000000}};
        return record(Msg::kTypeFriendContactRegistered, from, kMe, content.dump());
    };
    struct Case {
        const char* what;
        SessionPeer* from;
        std::string fromId;
        Json body;
        bool announced;
    };
    const std::vector<Case> cases = {
        {"a user about another", &peer(), kPeer, about(kPeer, kThird, "8613900000070"), false},
        {"the contact under a number not in the book", &member(), kThird, about(kThird, kThird, "8613911111111"),
         false},
        {"the contact in the book", &member(), kThird, about(kThird, kThird, "8613900000070"), true},
        {"the system account", &system(), kSystem, about(kSystem, "200077", "8613977777777"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = announced.count;
        sendChat(*c.from, c.body);
        ASSERT_TRUE(chatMarker(*c.from, c.fromId));
        EXPECT_EQ(announced.count, before + (c.announced ? 1 : 0));
    }
    platform::FileSystem::removeItem(platform::PhoneContacts::filePath());
}

// 1000 and 2000 (my information, my profile changed) count only from
// another client of my own account: a friend's or a system account's are
// neither announced nor passed on as news.
void SessionDispatchForgedTest::profileChanges() {
    NotificationRecorder profile(zpsession::kUserInfoChangedNotification);
    NotificationRecorder news(Msg::kNewMsgNotification);
    const auto announced = [&](const std::string& id) {
        return std::any_of(news.objects.begin(), news.objects.end(),
                           [&](const auto& m) { return m && m->messageId == id; });
    };
    const std::vector<std::string> refused = {
        sendChat(peer(), record(Msg::kTypeUserProfileChanged, kPeer, kMe)),
        sendChat(peer(), record(Msg::kTypeMyProfileChanged, kPeer, kMe, "1")),
        sendChat(system(), record(Msg::kTypeUserProfileChanged, kSystem, kMe)),
    };
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    ASSERT_TRUE(chatMarker(system(), kSystem));
    EXPECT_EQ(profile.count, 0);
    for (const auto& id : refused) EXPECT_FALSE(announced(id));

    // The positive control: the same from my own other client.
    myPc->sendChat(myJid(), record(Msg::kTypeUserProfileChanged, kMe, kMe).dump());
    ASSERT_TRUE(waitFor(profile, 1)) << prosody().logText();
    const std::string mine = platform::xmppstanza::newId();
    myPc->sendChat(myJid(), record(Msg::kTypeMyProfileChanged, kMe, kMe, "1").dump(), mine);
    ASSERT_TRUE(runUntil([&] { return announced(mine); })) << prosody().logText();
    EXPECT_EQ(profile.count, 1);
}

// A notice that names a room (a red packet taken or expired, a group file)
// is filed there only when its sender may name that room: through a room
// only that room, one-to-one a stored room of which the sender is a member.
// An id that names no room of mine (SQL, a thousand characters, a path, a
// control character, the payment notices' "1100", a room he is no member
// of, a room I do not have) leaves my database as it was.
void SessionDispatchForgedTest::roomNamingNotices() {
    const Room room = makeRoom("packets");
    // A room of mine of which the member is no member.
    const Room other{"others", "rid-others", "others@" + prosody().mucDomain()};
    storeRoom(other, {{kPeer, kOwner}, {kMe, kPlain}});
    auto notice = [](int type, const std::string& to, const std::optional<std::string>& named) {
        Json body = record(type, kThird, to, "packet-1");
        body["fileName"] = "plan.pdf";
        if (named) body["objectId"] = *named;
        return body;
    };
    const std::vector<int> types = {Msg::kTypeRedPacketTaken, Msg::kTypeRedPacketExpired,
                                    Msg::kTypeGroupFileUpload, Msg::kTypeGroupFileDelete};
    const std::vector<std::string> named = {"msg_x\"; DROP TABLE friend; --", std::string(1000, 'a'),
                                            "msg_../../etc", std::string("bad\x01") + "id", kPayment, other.name,
                                            "nosuchroom"};
    for (const int type : types) {
        for (const auto& id : named) {
            SCOPED_TRACE(std::to_string(type) + " naming " + id.substr(0, 40));
            expectRefused([&] { return sendChat(member(), notice(type, kMe, id)); });
        }
        // Through a room, naming another.
        SCOPED_TRACE(type);
        expectRefused([&] { return sendGroupchat(member(), room, notice(type, room.name, other.name)); });
    }

    // The member about his room, one-to-one and through it; about his own chat.
    for (const int type : types) {
        SCOPED_TRACE(type);
        const std::string oneToOne = sendChat(member(), notice(type, kMe, room.name));
        EXPECT_TRUE(waitForRow(room.name, oneToOne)) << prosody().logText();
        const std::string through = sendGroupchat(member(), room, notice(type, room.name, room.name));
        EXPECT_TRUE(waitForRow(room.name, through)) << prosody().logText();
        EXPECT_EQ(row(room.name, through)->typeValue(), Msg::kTypeTip);
    }
    const std::string own = sendChat(member(), notice(Msg::kTypeRedPacketTaken, kMe, std::nullopt));
    EXPECT_TRUE(waitForRow(kThird, own)) << prosody().logText();
}

// A call rings (is announced to the call service) only from a friend; a
// meeting invitation only from a stored member of the room it names, or
// from a friend into his own room. Anything else is acknowledged and
// leaves nothing.
void SessionDispatchForgedTest::callInvitations() {
    const Room room = makeRoom("meetings");
    // The peer is my friend, the member is not.
    auto asFriend = std::make_shared<QV_ZPUserObject>();
    asFriend->userId = kPeer;
    asFriend->userNickname = "N" + std::string(kPeer);
    asFriend->status = 2;
    ASSERT_TRUE(asFriend->insert());
    auto invitation = [](int type, const std::string& from, const std::optional<std::string>& meetingRoom) {
        Json body = record(type, from, kMe);
        if (meetingRoom) {
            body["objectId"] = *meetingRoom;
            body["fileName"] = "0";
        }
        return body;
    };
    for (const int type : {Msg::kTypeAudioCallInvite, Msg::kTypeVideoCallInvite}) {
        SCOPED_TRACE(type);
        expectRefused([&] { return sendChat(member(), invitation(type, kThird, std::nullopt)); });
    }
    // The member's meeting in his own room, a meeting of a room I do not
    // have, and the friend into a room of which he is no member.
    const Room other{"strange", "rid-strange", "strange@" + prosody().mucDomain()};
    storeRoom(other, {{kThird, kOwner}, {kMe, kPlain}});
    struct Refused {
        const char* what;
        SessionPeer* from;
        std::string fromId;
        std::string meetingRoom;
    };
    for (const auto& r : {Refused{"a stranger into his own room", &member(), kThird, kThird},
                          Refused{"into a room I do not have", &peer(), kPeer, "nosuchroom"},
                          Refused{"into another user's room", &peer(), kPeer, kThird},
                          Refused{"into a room of which he is no member", &peer(), kPeer, other.name}}) {
        SCOPED_TRACE(r.what);
        expectRefused([&] {
            return sendChat(*r.from, invitation(Msg::kTypeVideoMeetingInvite, r.fromId, r.meetingRoom));
        });
    }

    // The rightful ones.
    NotificationRecorder news(Msg::kNewMsgNotification);
    const std::vector<std::string> rung = {
        sendChat(peer(), invitation(Msg::kTypeVideoCallInvite, kPeer, std::nullopt)),
        sendChat(peer(), invitation(Msg::kTypeAudioMeetingInvite, kPeer, kPeer)),
        sendChat(member(), invitation(Msg::kTypeVideoMeetingInvite, kThird, room.name)),
        sendChat(member(), invitation(Msg::kTypeAudioMeetingInvite, kThird, other.name)),
    };
    EXPECT_TRUE(runUntil([&] {
        return std::all_of(rung.begin(), rung.end(), [&](const std::string& id) {
            return std::any_of(news.objects.begin(), news.objects.end(),
                               [&](const auto& m) { return m && m->messageId == id; });
        });
    })) << prosody().logText();
}

// A message a rule refuses leaves nothing behind, not even a row for its
// sender under the name it chose: a room command, a friend-protocol message
// about another, a profile change, a call, a meeting invitation into my
// room, a feed reminder, a red packet naming a room. The same sender's
// plain text then makes his row.
void SessionDispatchForgedTest::refusedLeaveNothing() {
    const Room room = makeRoom("quiet");
    auto stranger = connectPeer(kStranger);
    ASSERT_TRUE(stranger->stream().isConnected());
    auto named = [](int type, const std::string& objectId, const std::string& content = {}) {
        Json body = record(type, kStranger, kMe, content);
        body["fromUserName"] = "x";
        if (!objectId.empty()) body["objectId"] = objectId;
        return body;
    };
    const std::vector<std::pair<const char*, Json>> refused = {
        {"a room's rename", named(Msg::kTypeRoomName, room.name, "Mine now")},
        {"a friend-protocol message about another", named(Msg::kTypeFriendDeletedForMe, kThird)},
        {"a profile change", named(Msg::kTypeUserProfileChanged, {})},
        {"a call", named(Msg::kTypeVideoCallInvite, {})},
        {"a meeting in my room", named(Msg::kTypeVideoMeetingInvite, room.name)},
        {"a feed reminder", named(Msg::kTypeBlogLike, "post-9,1,x")},
        {"a red packet taken in my room", named(Msg::kTypeRedPacketTaken, room.name, "packet-2")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.first);
        expectRefused([&] { return sendChat(*stranger, r.second); });
    }
    EXPECT_FALSE(QV_ZPUserObject::sharedUserInstance()->getUserById(kStranger));

    const std::string hello = sendChat(*stranger, named(Msg::kTypeText, {}, "hello"));
    ASSERT_TRUE(waitForRow(kStranger, hello)) << prosody().logText();
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(kStranger);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userNickname, "x");
}

// 516 signs the user out only from a system account or the server's domain.
void SessionDispatchForgedTest::forcedSignOut() {
    NotificationRecorder signedOut(ZPXMPP::kSystemLogoutNotification);
    sendChat(peer(), record(Msg::kTypeFriendBanned, kPeer, kMe));
    sendChat(member(), record(Msg::kTypeFriendBanned, kThird, kMe));
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    ASSERT_TRUE(chatMarker(member(), kThird));
    settle(0.3);
    EXPECT_TRUE(apiCalls("user/logout").empty());
    EXPECT_EQ(signedOut.count, 0);
    EXPECT_TRUE(platform::SecureStore::app().get("myUserPassword"));
    EXPECT_EQ(session().isLogined, 1);

    sendChat(system(), record(Msg::kTypeFriendBanned, kSystem, kMe));
    ASSERT_TRUE(runUntil([&] { return !apiCalls("user/logout").empty(); })) << prosody().logText();
    ASSERT_TRUE(waitFor(signedOut)) << prosody().logText();
    EXPECT_FALSE(platform::SecureStore::app().get("myUserPassword"));
    EXPECT_FALSE(platform::SecureStore::app().get("myToken"));
}

TEST_F(SessionDispatchForgedTest, PrivilegedMessagesTakeEffectOnlyFromTheirRightfulSenders) {
    myPc = connectPeer(kMe, "pc");
    ASSERT_TRUE(myPc->stream().isConnected());
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"recall, one-to-one", [this] { recallOneToOne(); }},
        {"recall, in a room", [this] { recallInRoom(); }},
        {"room history cleared (932)", [this] { clearRoomHistory(); }},
        {"room record cleared (935)", [this] { clearRoomRecord(); }},
        {"chat cleared by the peer (96)", [this] { peerClearedChat(); }},
        {"payment notices", [this] { paymentNotices(); }},
        {"room control", [this] { roomControl(); }},
        {"room commands one-to-one", [this] { oneToOneRoomCommands(); }},
        {"refused friend-protocol messages", [this] { refusedFriendMessages(); }},
        {"phone contact registered (511)", [this] { contactRegistered(); }},
        {"profile changes (1000, 2000)", [this] { profileChanges(); }},
        {"notices naming a room (83, 86, 401 to 403)", [this] { roomNamingNotices(); }},
        {"call and meeting invitations", [this] { callInvitations(); }},
        {"refused messages leave nothing", [this] { refusedLeaveNothing(); }},
        // Last: the session is gone after it.
        {"forced sign-out (516)", [this] { forcedSignOut(); }},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        run();
    }
    myPc.reset();
}

// On a server that lets anyone take any nickname (a plain Prosody), the
// client's own check holds: an occupant counts as the account its nickname
// names only when the room shows that account as its real JID.
class SessionRoomImpostorTest : public SessionDispatchForgedTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        SessionDispatchForgedTest::configureServer(options);
        options.roomIdentity = false;
    }

    // The owner shows every occupant's real JID to everyone; true once the
    // room took it.
    bool showRealJids(const Room& room) {
        auto iq = platform::XmlElement::iq("set", {}, room.address);
        auto form = iq.addChild("query", platform::xmppns::kMucOwner).addChild("x", platform::xmppns::kDataForms);
        form.setAttribute("type", "submit");
        for (const auto& [var, value] : {std::pair<const char*, const char*>{"FORM_TYPE",
                                                                           "http://jabber.org/protocol/muc#roomconfig"},
                                         {"muc#roomconfig_whois", "anyone"}}) {
            auto field = form.addChild("field");
            field.setAttribute("var", var);
            field.addChild("value").setText(value);
        }
        std::optional<bool> ok;
        peer().stream().sendIq(iq, kPatienceSeconds,
                               [&](std::optional<platform::XmlElement> reply) { ok = reply && reply->type() == "result"; });
        return peer().waitFor([&] { return ok.has_value(); }) && *ok;
    }
};

TEST_F(SessionRoomImpostorTest, NobodyActsAsAnotherMemberUnderItsNickname) {
    const Room room{"open", "rid-open", "open@" + prosody().mucDomain()};
    ASSERT_TRUE(enter(peer(), room, kPeer));
    ASSERT_TRUE(showRealJids(room));
    ASSERT_TRUE(sessionEnters(room));
    ASSERT_TRUE(enter(member(), room, kThird));
    storeRoom(room, {{kPeer, kOwner}, {kMe, kPlain}, {kThird, kPlain}});
    NotificationRecorder withdrawn(zpsession::kWithdrawNotification);
    const std::string first = receivedInRoom(member(), kThird, room, "first");
    const std::string second = receivedInRoom(member(), kThird, room, "second");
    const std::string kept = receivedInRoom(member(), kThird, room, "kept");

    // The owner, shown as herself, may recall a member's message.
    sendGroupchat(peer(), room, recallOf(kPeer, room.name, first));
    ASSERT_TRUE(waitFor(withdrawn, 1)) << prosody().logText();
    EXPECT_TRUE(recalledNotice(room.name, first));

    // She leaves; the member's other client takes her id, and a system
    // account's, as nicknames, which this server allows.
    peer().send(platform::XmlElement::presence("unavailable", room.address + "/" + kPeer));
    auto impostor = connectPeer(kThird, "second");
    ASSERT_TRUE(enter(*impostor, room, kPeer));
    auto system = connectPeer(kThird, "third");
    ASSERT_TRUE(enter(*system, room, kSystem));

    Json clear = record(Msg::kTypeRoomMsgDelTime, kPeer, room.name, "0");
    clear["roomJid"] = room.name;
    clear["objectId"] = room.name;
    Json notice = record(Msg::kTypeRoomNotice, kPeer, room.name, "Forged notice");
    notice["objectId"] = room.name;
    const std::string recall = sendGroupchat(*impostor, room, recallOf(kPeer, room.name, second));
    const std::string cleared = sendGroupchat(*impostor, room, clear);
    const std::string announced = sendGroupchat(*impostor, room, notice);
    clear["fromUserId"] = kSystem;
    const std::string systemClear = sendGroupchat(*system, room, clear);
    // What the impostor writes as plain text is kept under the nickname it
    // took, as a text and nothing more.
    const std::string plain = sendGroupchat(*impostor, room, text(kPeer, room.name, "I am the owner"));
    ASSERT_TRUE(waitForRow(room.name, plain)) << prosody().logText();
    ASSERT_TRUE(groupMarker(member(), kThird, room));

    EXPECT_EQ(withdrawn.count, 1);
    EXPECT_TRUE(stillText(room.name, second));
    EXPECT_TRUE(stillText(room.name, kept));
    for (const auto& id : {recall, cleared, announced, systemClear}) EXPECT_FALSE(row(room.name, id)) << id;
    EXPECT_EQ(apiClearsOfRoom(room), 0);
    EXPECT_FALSE(row(room.name, plain)->verifiedSender);
}
