// What each kind of received message does, with real stanzas sent through
// Prosody by the other parties (a peer, a plain room member, the system
// account, my own other client) and by a room itself: what is stored in the
// real database, what is announced, which API calls reach the loopback
// server, and which ids are acknowledged.
//
// One server, one session and the rooms made here serve the whole table, in
// an order where no case disturbs the next; the forced sign-out comes last.

#include "TestRun.h"
#include "SessionDispatchTestSupport.h"

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "Database.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "SecureStore.h"
#include "SharedContainer.h"
#include "UserDefaults.h"
#include "ZPBlogRemind.h"
#include "ZPJsonRead.h"
#include "ZPSessionNotifications.h"

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

// Every message type through Prosody.
ZPCHAT_TEST_TIME_LIMIT("SessionDispatchTypesTest.EachKindOfMessageThroughTheServer", 240);

namespace {

// The announcements of one message id among the recorded ones.
std::vector<std::shared_ptr<QV_ZPMessageObject>>
announcementsOf(const NotificationRecorder<std::shared_ptr<QV_ZPMessageObject>>& news, const std::string& id) {
    std::vector<std::shared_ptr<QV_ZPMessageObject>> out;
    for (const auto& m : news.objects)
        if (m && m->messageId == id) out.push_back(m);
    return out;
}

} // namespace

class SessionDispatchTypesTest : public SessionDispatchTest {
protected:
    // A text of mine to `to`, stored as the chat screen stores it.
    std::string storedTextOfMine(const std::string& to, const std::string& content, bool burn) {
        auto m = std::make_shared<Msg>();
        m->type = Msg::kTypeText;
        m->fromUserId = kMe;
        m->fromUserName = "Me";
        m->toUserId = to;
        m->content = content;
        m->isReadDel = burn ? 1 : 0;
        m->setTimeSend(platform::wallNow());
        m->setMsgId();
        EXPECT_TRUE(m->insert());
        return *m->messageId;
    }
    std::string receivedChat(SessionPeer& from, const std::string& fromId, const Json& body) {
        const std::string id = sendChat(from, body);
        EXPECT_TRUE(waitForRow(fromId, id)) << prosody().logText();
        return id;
    }
    std::string receivedInRoom(SessionPeer& from, const std::string& fromId, const Room& room,
                               const std::string& content) {
        const std::string id = sendGroupchat(from, room, text(fromId, room.name, content));
        EXPECT_TRUE(waitForRow(room.name, id)) << prosody().logText();
        return id;
    }
    static Json text(const std::string& from, const std::string& to, const std::string& content) {
        return SessionDispatchTest::text(from, to, content);
    }
    // The session leaves the room; true once the owner sees it gone.
    bool leaveRoom(const Room& room) {
        const std::string self = room.address + "/" + kMe;
        const std::size_t seen = peer().presences.size();
        session().stream()->send(platform::XmlElement::presence("unavailable", self));
        return runUntil([&] {
            for (std::size_t i = seen; i < peer().presences.size(); ++i)
                if (peer().presences[i].from() == self && peer().presences[i].type() == "unavailable") return true;
            return false;
        });
    }
    // The session enters the room again, asking for its last 20 messages.
    void rejoinWithHistory(const Room& room) {
        auto join = platform::XmlElement::presence({}, room.address + "/" + kMe);
        join.addChild("x", platform::xmppns::kMuc).addChild("history").setAttribute("maxstanzas", "20");
        session().stream()->send(join);
    }
    // The unread count of a conversation's row; 0 without a row.
    static std::int64_t unreadOf(const std::string& conversation) {
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(conversation);
        return row ? ZPInteger(row->msgsNew) : 0;
    }
    // A column of a message's row read from the database file on a
    // connection of the test's own (what a fresh start of the app reads).
    std::string contentInFile(const std::string& conversation, const std::string& id) {
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + kMe + ".db");
        if (!opened) return "<no file>";
        auto rs = opened.database->executeQuery(
            "SELECT content FROM " + platform::Database::quoteIdentifier("msg_" + conversation) +
                " WHERE messageId=?",
            id);
        return rs.next() ? rs.stringForColumn(0) : "<no row>";
    }

public:
    // The cases, run in order by the one test below.
    void textAndDuplicate();
    void groupReplay();
    void replayLeavesThePreview();
    void readReceiptsAndBurning();
    void recall();
    void clearedHistories();
    void notStoredButAnnounced();
    void feedReminders();
    void friendRequests();
    void myOtherClientExpiredAndBlocked();
    void strongReminder();
    void groupChatNotFromARoom();
    void burst();
    void signedOutByTheSystem();

    std::unique_ptr<SessionPeer> myPc;
};

// A text: stored, one more unread, announced; the same id again changes
// nothing.
void SessionDispatchTypesTest::textAndDuplicate() {
    NotificationRecorder news(Msg::kNewMsgNotification);
    const auto unread = unreadOf(kPeer);
    const std::string id = receivedChat(peer(), kPeer, text(kPeer, kMe, "hello"));
    EXPECT_EQ(row(kPeer, id)->content, "hello");
    EXPECT_EQ(unreadOf(kPeer), unread + 1);
    ASSERT_EQ(announcementsOf(news, id).size(), 1u);
    EXPECT_FALSE(announcementsOf(news, id)[0]->isRepeat);

    sendChat(peer(), text(kPeer, kMe, "hello"), id);
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    EXPECT_EQ(announcementsOf(news, id).size(), 1u);
    EXPECT_EQ(unreadOf(kPeer), unread + 2); // the text and the marker
    EXPECT_TRUE(runUntilFlushed([&] { return acknowledged(id); }));
}

// The room replays its history on a join: a text stored already is
// announced again as a repeat, a room command stored already is not.
void SessionDispatchTypesTest::groupReplay() {
    const Room room = makeRoom("replay");
    NotificationRecorder news(Msg::kNewMsgNotification);
    const std::string said = receivedInRoom(member(), kThird, room, "said before");
    Json rename = record(Msg::kTypeRoomName, kPeer, room.name, "Renamed");
    rename["objectId"] = room.name;
    const std::string command = platform::xmppstanza::newId();
    ASSERT_TRUE(roomSends(room, rename, command));
    ASSERT_TRUE(waitForRow(room.name, command)) << prosody().logText();
    ASSERT_EQ(announcementsOf(news, said).size(), 1u);
    ASSERT_EQ(announcementsOf(news, command).size(), 1u);

    // Out of the room and back in, asking for its history.
    ASSERT_TRUE(leaveRoom(room)) << prosody().logText();
    rejoinWithHistory(room);
    ASSERT_TRUE(runUntil([&] { return announcementsOf(news, said).size() == 2; })) << prosody().logText();
    const auto replayed = announcementsOf(news, said)[1];
    EXPECT_TRUE(replayed->isRepeat);
    EXPECT_TRUE(replayed->isDelay);

    // My own read receipt, as the room sends it back to me, is dropped.
    auto receipt = platform::XmlElement::message("groupchat", room.address, platform::xmppstanza::newId());
    receipt.setBody(record(Msg::kTypeReadReceipt, kMe, room.name, said).dump());
    session().stream()->send(receipt);

    ASSERT_TRUE(groupMarker(member(), kThird, room));
    EXPECT_EQ(announcementsOf(news, command).size(), 1u);
    EXPECT_EQ(row(room.name, said)->content, "said before");
    EXPECT_EQ(row(room.name, receipt.id()), nullptr);
    EXPECT_TRUE(runUntilFlushed([&] { return acknowledged(receipt.id()); }));
}

// What the room replays on a join is its past: stored and announced (the
// chat shows it), but the conversation's preview and unread count stay
// with what came live.
void SessionDispatchTypesTest::replayLeavesThePreview() {
    const Room room = makeRoom("rejoin");
    NotificationRecorder news(Msg::kNewMsgNotification);
    receivedInRoom(member(), kThird, room, "the latest I saw");
    const auto before = QV_ZPUserObject::sharedUserInstance()->getUserById(room.name);
    ASSERT_TRUE(before);
    const auto preview = before->content;
    const auto unread = unreadOf(room.name);

    // While I am out the room goes on: a text and a notice.
    ASSERT_TRUE(leaveRoom(room)) << prosody().logText();
    const std::string away = sendGroupchat(member(), room, text(kThird, room.name, "said while you were out"));
    ASSERT_TRUE(member().waitFor([&] {
        for (const auto& m : member().messages)
            if (m.id() == away) return true;
        return false;
    }));
    Json rename = record(Msg::kTypeRoomName, kPeer, room.name, "Renamed while out");
    rename["objectId"] = room.name;
    const std::string notice = platform::xmppstanza::newId();
    ASSERT_TRUE(roomSends(room, rename, notice));

    rejoinWithHistory(room);
    ASSERT_TRUE(waitForRow(room.name, away)) << prosody().logText();
    ASSERT_TRUE(waitForRow(room.name, notice)) << prosody().logText();
    ASSERT_EQ(announcementsOf(news, away).size(), 1u);
    EXPECT_TRUE(announcementsOf(news, away)[0]->isDelay);
    const auto after = QV_ZPUserObject::sharedUserInstance()->getUserById(room.name);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->content, preview);
    EXPECT_EQ(unreadOf(room.name), unread);
}

// Read receipts: the read message marked; a burn-after-reading text of mine
// becomes the notice that it was seen, one I received and read on my other
// client goes.
void SessionDispatchTypesTest::readReceiptsAndBurning() {
    NotificationRecorder read(zpsession::kReadNotification);
    const std::string mine = storedTextOfMine(kPeer, "burns after reading", true);
    const std::string receipt = sendChat(peer(), record(Msg::kTypeReadReceipt, kPeer, kMe, mine));
    ASSERT_TRUE(waitFor(read)) << prosody().logText();
    EXPECT_TRUE(row(kPeer, receipt));
    auto seen = row(kPeer, mine);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->typeValue(), Msg::kTypeTip);
    EXPECT_EQ(seen->content, localized("ZP_OtherLookedYourReadingMsg"));
    EXPECT_EQ(seen->content->find("SQL"), std::string::npos);

    Json burning = text(kPeer, kMe, "burns on my pc");
    burning["isReadDel"] = 1;
    const std::string theirs = receivedChat(peer(), kPeer, burning);
    myPc->sendChat(myJid(), record(Msg::kTypeReadReceipt, kMe, kPeer, theirs).dump());
    ASSERT_TRUE(waitFor(read, 2)) << prosody().logText();
    EXPECT_EQ(row(kPeer, theirs), nullptr);

    // The same receipt again is dropped.
    sendChat(peer(), record(Msg::kTypeReadReceipt, kPeer, kMe, mine), receipt);
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    EXPECT_EQ(read.count, 2);
}

// A recall leaves a notice with a text in the recalled message's place,
// also in the file; the conversation's summary goes back to the message
// before. A recall of a message never stored posts nothing.
void SessionDispatchTypesTest::recall() {
    NotificationRecorder withdrawn(zpsession::kWithdrawNotification);
    receivedChat(peer(), kPeer, text(kPeer, kMe, "the one before"));
    const std::string recalled = receivedChat(peer(), kPeer, text(kPeer, kMe, "regretted"));
    sendChat(peer(), record(Msg::kTypeRecall, kPeer, kMe, recalled));
    ASSERT_TRUE(waitFor(withdrawn)) << prosody().logText();
    auto notice = withdrawn.objects[0];
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->messageId, recalled);
    EXPECT_EQ(notice->typeValue(), Msg::kTypeTip);
    ASSERT_TRUE(notice->content);
    EXPECT_EQ(*notice->content, "N" + std::string(kPeer) + localized("ZP_RecalledAMessage"));
    EXPECT_EQ(notice->isRead.value_or(-1), row(kPeer, recalled)->isRead.value_or(-2));
    EXPECT_EQ(contentInFile(kPeer, recalled), *notice->content);
    EXPECT_EQ(QV_ZPUserObject::sharedUserInstance()->getUserById(kPeer)->content, "the one before");

    sendChat(peer(), record(Msg::kTypeRecall, kPeer, kMe, "never-stored"));
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    EXPECT_EQ(withdrawn.count, 1);
}

// 96 empties the chat here and on the server; 935 my record of a room,
// with no API call; 932 from the room itself the room's history, here and
// on the server.
void SessionDispatchTypesTest::clearedHistories() {
    NotificationRecorder refresh(zpsession::kRefreshChatLogNotification);
    const std::size_t calls = apiCalls("vornel/emptyMyMsg").size();
    const std::string chat = receivedChat(peer(), kPeer, text(kPeer, kMe, "to be cleared"));
    const std::string clearing = sendChat(peer(), record(Msg::kTypeClearChatHistory, kPeer, kMe));
    ASSERT_TRUE(runUntil([&] { return row(kPeer, chat) == nullptr; })) << prosody().logText();
    ASSERT_TRUE(runUntil([&] { return apiCalls("vornel/emptyMyMsg").size() == calls + 1; }));
    EXPECT_EQ(apiCalls("vornel/emptyMyMsg").back().formValue("toUserId"), kPeer);
    EXPECT_EQ(apiCalls("vornel/emptyMyMsg").back().formValue("type"), "0");
    EXPECT_EQ(refresh.count, 1);
    // The clearing itself is kept in the chat.
    EXPECT_TRUE(waitForRow(kPeer, clearing));

    const Room room = makeRoom("cleanup");
    NotificationRecorder roomRecord(zpsession::kClearRoomRecordNotification);
    const std::string inRoom = receivedInRoom(member(), kThird, room, "room text");
    Json record935 = record(Msg::kTypeRoomHistoryCleared, kSystem, kMe);
    record935["objectId"] = room.name;
    const std::string cleared = sendChat(system(), record935);
    ASSERT_TRUE(waitFor(roomRecord)) << prosody().logText();
    EXPECT_EQ(row(room.name, inRoom), nullptr);
    EXPECT_EQ(row(kSystem, cleared), nullptr);
    EXPECT_EQ(refresh.count, 2);

    NotificationRecorder roomCleared(zpsession::kReadDelRefreshNotification);
    const std::string again = receivedInRoom(member(), kThird, room, "room text again");
    Json clear = record(Msg::kTypeRoomMsgDelTime, kPeer, room.name, "0");
    clear["roomJid"] = room.name;
    clear["objectId"] = room.name;
    ASSERT_TRUE(roomSends(room, clear, platform::xmppstanza::newId()));
    ASSERT_TRUE(waitFor(roomCleared)) << prosody().logText();
    EXPECT_EQ(row(room.name, again), nullptr);
    ASSERT_TRUE(runUntil([&] { return apiCalls("vornel/emptyMyMsg").size() == calls + 2; }));
    EXPECT_EQ(apiCalls("vornel/emptyMyMsg").back().formValue("roomId"), room.roomId);
    EXPECT_EQ(apiCalls("vornel/emptyMyMsg").back().formValue("type"), "3");
    EXPECT_EQ(refresh.count, 3);
}

// Typing, a call, a profile change, a face-to-face room and a registered
// contact: posted, never stored, all acknowledged; the call (which the
// call service learns of only this way) announced.
void SessionDispatchTypesTest::notStoredButAnnounced() {
    NotificationRecorder news(Msg::kNewMsgNotification);
    NotificationRecorder typing(zpsession::kTypingNotification);
    NotificationRecorder profile(zpsession::kUserInfoChangedNotification);
    NotificationRecorder face(zpsession::kRoomFaceNotification);
    NotificationRecorder registered(zpsession::kContactRegisteredNotification);
    // (A call rings only from a friend: see the sender rules.)
    auto asFriend = std::make_shared<QV_ZPUserObject>();
    asFriend->userId = kPeer;
    asFriend->userNickname = "N" + std::string(kPeer);
    asFriend->status = 2;
    ASSERT_TRUE(asFriend->insert());
    const std::vector<std::string> ids = {
        sendChat(peer(), record(Msg::kTypeTyping, kPeer, kMe)),
        sendChat(peer(), record(Msg::kTypeAudioCallInvite, kPeer, kMe)),
        sendChat(peer(), record(Msg::kTypeRoomFaceToFace, kPeer, kMe)),
        // (Announced by the system account: see the sender rules.)
        sendChat(system(), record(Msg::kTypeFriendContactRegistered, kSystem, kMe,
                                  Json{{"toUserId", kThird}, {"toTelephone", "8613900000070"}}.dump())),
    };
    // (A profile change counts from my own other client only: see the
    // sender rules.)
    const std::string profileChange = platform::xmppstanza::newId();
    myPc->sendChat(myJid(), record(Msg::kTypeUserProfileChanged, kMe, kMe).dump(), profileChange);
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    ASSERT_TRUE(chatMarker(system(), kSystem));
    ASSERT_TRUE(waitFor(profile)) << prosody().logText();
    for (const auto& id : ids) EXPECT_EQ(row(kPeer, id), nullptr);
    EXPECT_EQ(row(kSystem, ids.back()), nullptr);
    EXPECT_EQ(typing.count, 1);
    EXPECT_EQ(profile.count, 1);
    EXPECT_EQ(face.count, 1);
    EXPECT_EQ(registered.count, 1);
    ASSERT_EQ(announcementsOf(news, ids[1]).size(), 1u);
    EXPECT_EQ(announcementsOf(news, ids[1])[0]->typeValue(), Msg::kTypeAudioCallInvite);
    EXPECT_TRUE(announcementsOf(news, ids[0]).empty());
    EXPECT_TRUE(runUntilFlushed([&] {
        return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return acknowledged(id); });
    }));
}

// A like of a post: a reminder (a row of the reminder store, one more on
// the discover tab's badge) only as a system account relays it; a friend's
// or a stranger's own like is none. Never a chat message.
void SessionDispatchTypesTest::feedReminders() {
    NotificationRecorder reminders(zpsession::kBlogRemindNotification);
    auto unread = [] { return ZPBlogRemind::sharedInstance().doFetchUnread().size(); };
    const std::size_t badge = unread();
    Json like = record(Msg::kTypeBlogLike, kThird, kMe, "liked");
    like["objectId"] = "post-1,1,http://127.0.0.1/p/1";
    const std::string stranger = sendChat(member(), like);
    ASSERT_TRUE(chatMarker(member(), kThird));

    auto asFriend = std::make_shared<QV_ZPUserObject>();
    asFriend->userId = kThird;
    asFriend->userNickname = "N" + std::string(kThird);
    asFriend->status = 2;
    asFriend->userType = 0;
    asFriend->isDevice = 0;
    ASSERT_TRUE(asFriend->insert());
    const std::string fromFriend = sendChat(member(), like);
    ASSERT_TRUE(chatMarker(member(), kThird));
    EXPECT_EQ(reminders.count, 0);
    EXPECT_EQ(unread(), badge);
    EXPECT_EQ(row(kThird, stranger), nullptr);
    EXPECT_EQ(row(kThird, fromFriend), nullptr);

    // The system account relays the friend's like and a stranger's: kept.
    for (const char* liker : {kThird, "10000777"}) {
        Json relayed = record(Msg::kTypeBlogLike, liker, kMe, "liked");
        relayed["objectId"] = std::string("post-2,1,a, b by ") + liker;
        const int before = reminders.count;
        const std::string fromSystem = sendChat(system(), relayed);
        ASSERT_TRUE(runUntil([&] { return reminders.count > before; })) << prosody().logText();
        EXPECT_EQ(row(kSystem, fromSystem), nullptr);
    }
    EXPECT_EQ(unread(), badge + 2);
}

// 500 and 502 show in the chat as texts and reach the new-friends list; a
// request delivered again is not announced again.
void SessionDispatchTypesTest::friendRequests() {
    NotificationRecorder requests(QV_ZPFriendObject::kNewRequestNotification);
    const std::string asked = sendChat(member(), record(Msg::kTypeFriendRequest, kThird, kMe, "let me in"));
    const std::string replied = sendChat(member(), record(Msg::kTypeFriendReply, kThird, kMe, "please"));
    ASSERT_TRUE(runUntil([&] { return row(kThird, asked) && row(kThird, replied); })) << prosody().logText();
    EXPECT_EQ(row(kThird, asked)->typeValue(), Msg::kTypeText);
    EXPECT_EQ(row(kThird, asked)->content, "let me in");
    EXPECT_EQ(row(kThird, replied)->typeValue(), Msg::kTypeText);
    EXPECT_EQ(requests.count, 2);
    EXPECT_TRUE(QV_ZPFriendObject::sharedInstance()->getFriendById(kThird));

    sendChat(member(), record(Msg::kTypeFriendRequest, kThird, kMe, "let me in"), asked);
    ASSERT_TRUE(chatMarker(member(), kThird));
    EXPECT_EQ(requests.count, 2);
}

// My other client's own chat is filed under its conversation; a message
// whose deletion time has passed and one from a blocked sender are dropped
// (and acknowledged).
void SessionDispatchTypesTest::myOtherClientExpiredAndBlocked() {
    const std::string fromPc = platform::xmppstanza::newId();
    myPc->sendChat(myJid(), text(kMe, kMe, "note to self").dump(), fromPc);
    EXPECT_TRUE(waitForRow(std::string(kMe) + "_pc", fromPc)) << prosody().logText();

    Json late = text(kPeer, kMe, "too late");
    late["deleteTime"] = 1600000000;
    const std::string expired = sendChat(peer(), late);
    ASSERT_TRUE(chatMarker(peer(), kPeer));
    EXPECT_EQ(row(kPeer, expired), nullptr);

    auto blocked = std::make_shared<QV_ZPUserObject>();
    blocked->userId = kThird;
    blocked->userNickname = "N" + std::string(kThird);
    blocked->status = -1;
    ASSERT_TRUE(blocked->insert());
    session().getBlackList();
    const std::string dropped = sendChat(member(), text(kThird, kMe, "blocked"));
    EXPECT_TRUE(runUntilFlushed([&] { return acknowledged(dropped) && acknowledged(expired); })) << prosody().logText();
    EXPECT_EQ(row(kThird, dropped), nullptr);

    blocked->status = 2;
    ASSERT_TRUE(blocked->insert());
    session().getBlackList();
}

// A room notice of notice type 1 brings up the strong reminder when the
// room itself passes it on, unless it is switched off for the room; a
// plain member's notice of that type and my own do not.
void SessionDispatchTypesTest::strongReminder() {
    const Room room = makeRoom("notices");
    struct Shown {
        std::string name, avatar, room;
        Json notice;
    };
    std::vector<Shown> shown;
    AppDelegateHooks::shared().showStrongReminder = [&](const std::string& name, const std::string& avatar,
                                                        const Json& notice, const std::string& roomJid) {
        shown.push_back({name, avatar, roomJid, notice});
    };
    platform::SharedContainer::defaults().set("downloadAvatarUrl", "http://127.0.0.1/avatars/");
    const Json notice = {{"noticeType", 1}, {"nickname", "Bea"}, {"userId", "10070"}, {"text", "Read this"}};
    auto noticeFrom = [&](const std::string& from) {
        Json body = record(Msg::kTypeTip, from, room.name);
        body["content"] = notice;
        body["objectId"] = room.name;
        return body;
    };
    // The room itself sends it; true once a marker after it is stored.
    auto roomPasses = [&](const std::string& from) {
        return roomSends(room, noticeFrom(from), platform::xmppstanza::newId()) && groupMarker(member(), kThird, room);
    };

    const std::string first = sendGroupchat(member(), room, noticeFrom(kThird));
    ASSERT_TRUE(waitForRow(room.name, first)) << prosody().logText();
    EXPECT_TRUE(shown.empty()) << "a plain member cannot raise it";

    ASSERT_TRUE(roomPasses(kThird)) << prosody().logText();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "Bea");
    EXPECT_EQ(shown[0].avatar, "http://127.0.0.1/avatars/avatar/t/70/10070.jpg");
    EXPECT_EQ(shown[0].notice, notice);
    EXPECT_EQ(shown[0].room, room.name);

    const std::string off = std::string(kMe) + "_group_strong_reminder_" + room.name;
    platform::UserDefaults::standard().set(off, true);
    ASSERT_TRUE(roomPasses(kThird));
    platform::UserDefaults::standard().remove(off);

    // My own announcement, as the room passes it on.
    ASSERT_TRUE(roomPasses(kMe));
    EXPECT_EQ(shown.size(), 1u);
    AppDelegateHooks::shared().showStrongReminder = nullptr;
}

// A user's own group-chat message straight to me is no room's, whatever
// "occupant" its resource names: dropped (and acknowledged), a ban in it
// ignored.
void SessionDispatchTypesTest::groupChatNotFromARoom() {
    auto posing = connectPeer(kThird, kSystem);
    ASSERT_TRUE(posing->stream().isConnected());
    std::vector<std::string> ids;
    for (const Json& body : {text(kThird, kMe, "posing as a room"), record(Msg::kTypeFriendBanned, kSystem, kMe)}) {
        auto message = platform::XmlElement::message("groupchat", myJid(), platform::xmppstanza::newId());
        message.setBody(body.dump());
        posing->send(message);
        ids.push_back(message.id());
    }
    ASSERT_TRUE(runUntilFlushed([&] { return acknowledged(ids[0]) && acknowledged(ids[1]); })) << prosody().logText();
    EXPECT_EQ(row(kThird, ids[0]), nullptr);
    EXPECT_TRUE(apiCalls("user/logout").empty());
    EXPECT_TRUE(platform::SecureStore::app().get("myUserPassword"));
}

// Fifty messages at once: each announced, and one list-wide announcement
// 0.7 s (manual clock) after the last of them.
void SessionDispatchTypesTest::burst() {
    advance(1); // whatever was pending goes out first
    NotificationRecorder news(Msg::kNewMsgNotification);
    NotificationRecorder reloads(Msg::kAllMsgNotification);
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(sendChat(peer(), text(kPeer, kMe, "burst " + std::to_string(i))));
    // The clock stands still while they arrive.
    auto allStored = [&] {
        return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return row(kPeer, id) != nullptr; });
    };
    // Each one is a store write: slow disks on a loaded machine take their time.
    ASSERT_TRUE(runUntil(allStored, 120.0, 0)) << prosody().logText();
    EXPECT_EQ(news.count, 50);
    EXPECT_EQ(reloads.count, 0);
    advance(0.65);
    EXPECT_EQ(reloads.count, 0);
    advance(0.1);
    EXPECT_EQ(reloads.count, 1);
    advance(2);
    EXPECT_EQ(reloads.count, 1);
}

// The system account bans this device: the toast, the API logout, and on
// its success the sign-out with the credentials removed.
void SessionDispatchTypesTest::signedOutByTheSystem() {
    sendChat(system(), record(Msg::kTypeFriendBanned, kSystem, kMe));
    ASSERT_TRUE(runUntil([&] { return !apiCalls("user/logout").empty(); })) << prosody().logText();
    ASSERT_TRUE(runUntil([&] { return !platform::SecureStore::app().get("myUserPassword"); }));
    EXPECT_FALSE(platform::SecureStore::app().get("myToken"));
    EXPECT_EQ(std::count(shell.toasts.begin(), shell.toasts.end(), localized("ZP_DeviceOrIpBanned")), 1);
}

TEST_F(SessionDispatchTypesTest, EachKindOfMessageThroughTheServer) {
    myPc = connectPeer(kMe, "pc");
    ASSERT_TRUE(myPc->stream().isConnected());
    const std::vector<std::pair<const char*, void (SessionDispatchTypesTest::*)()>> cases = {
        {"a text and its duplicate", &SessionDispatchTypesTest::textAndDuplicate},
        {"a room's replay", &SessionDispatchTypesTest::groupReplay},
        {"a replay after re-joining", &SessionDispatchTypesTest::replayLeavesThePreview},
        {"read receipts and read-and-burn", &SessionDispatchTypesTest::readReceiptsAndBurning},
        {"a recall", &SessionDispatchTypesTest::recall},
        {"cleared histories (96, 935, 932)", &SessionDispatchTypesTest::clearedHistories},
        {"types that are posted, not stored", &SessionDispatchTypesTest::notStoredButAnnounced},
        {"feed reminders", &SessionDispatchTypesTest::feedReminders},
        {"friend requests", &SessionDispatchTypesTest::friendRequests},
        {"my other client, expired, blocked", &SessionDispatchTypesTest::myOtherClientExpiredAndBlocked},
        {"the strong reminder", &SessionDispatchTypesTest::strongReminder},
        {"a group-chat message not from a room", &SessionDispatchTypesTest::groupChatNotFromARoom},
        {"a burst", &SessionDispatchTypesTest::burst},
        // Last: the session is gone after it.
        {"signed out by the system account (516)", &SessionDispatchTypesTest::signedOutByTheSystem},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        (this->*run)();
        if (HasFatalFailure()) break;
    }
    myPc.reset();
}
