// Received messages in their dictionary form (an event of the message feed,
// an element of the sync reply): the same admission as a stanza, the
// receiver included, and the points where this way in differs from the
// stream's. Fed straight to the session; the store is the real database
// file, the API server a loopback test server.

#include "../model/FriendTestSupport.h"

#include "HttpTestServer.h"
#include "NotificationCenter.h"
#include "QV_VersionManageTool.h"
#include "TestPatience.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"
#include "ZPSessionNotifications.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Msg = QV_ZPMessageObject;
using Json = nlohmann::json;

constexpr const char* kDispatchDictDomain = "localhost";
constexpr const char* kDispatchDictPeer = "10060";
constexpr const char* kRoom = "feedroom";

// An empty resource gives a bare JID: jid("10000", "") is "10000@localhost", while jid("10060") is
// "10060@localhost/peer".
std::string jid(const std::string& user, const std::string& resource = "peer") {
    return user + "@" + kDispatchDictDomain + (resource.empty() ? "" : "/" + resource);
}

// The tests overwrite single keys of this record to turn it into a recall, a clearing or a device
// announcement. The name "Bea" comes back at the start of the recall notice.
Json textBodyJson(const std::string& from, const std::string& to, const std::string& text = "hi") {
    return {{"type", 1},           {"fromUserId", from},  {"toUserId", to},
            {"content", text},     {"fromUserName", "Bea"}, {"timeSend", 1700000000}};
}

// The dictionary form of a message: "attributes" and a "body" child whose
// text has every double quote written as "&quot;" (as the feed sends it),
// or as it is.
Json record(const std::string& type, const std::string& id, const std::string& from, const std::string& to,
            const Json& body, bool quoted = true) {
    std::string text = body.dump();
    if (quoted) {
        std::string out;
        // With quoting, {"type":1} travels as {&quot;type&quot;:1}, so the session has to undo
        // this before the body parses as JSON.
        for (const char c : text) out += c == '"' ? std::string("&quot;") : std::string(1, c);
        text = out;
    }
    // Json::array keeps "children" a list even with a single element; two cases below replace that
    // list or insert into it.
    return {{"attributes", {{"type", type}, {"id", id}, {"from", from}, {"to", to}}},
            {"children", Json::array({{{"name", "body"}, {"cData", text}}})}};
}

} // namespace

// Each test hands dictionaries to the session with deal() and then looks at three separate
// results: the row in the store, the id in the acknowledgement queue, and the announcement
// collected by the observer. A refused message can still be acknowledged, so one result does not
// stand for another.
class SessionDispatchDictionaryTest : public FriendStoreTest {
protected:
    void SetUp() override {
        FriendStoreTest::SetUp();
        // This state is static and outlives a single test, so it is reset both here and in
        // TearDown.
        ZPMultipleLogin::resetForTesting();
        ZPServer::sharedServer().config->XMPPDomain = kDispatchDictDomain;
        ZPServer::sharedServer().config->apiUrl = http.url("/config");
        http.reply("POST", "/vornel/emptyMyMsg", TestReply::json(R"({"resultCode":1})"));
        newMessages = platform::observe(
            Msg::kNewMsgNotification, [this](const std::shared_ptr<Msg>& m) { announced.push_back(m); });
    }
    void TearDown() override {
        ZPMultipleLogin::resetForTesting();
        FriendStoreTest::TearDown();
    }

    ZPXMPP& session() { return ZPXMPP::sharedInstance(); }
    void deal(const Json& dict) { session().dealEventSourceMessageWithDict(dict); }
    // Tells that the id is queued for acknowledgement, not that an acknowledgement was sent.
    bool acknowledged(const std::string& id) {
        const auto& q = session().poolSendIQ;
        return std::find(q.begin(), q.end(), id) != q.end();
    }
    // Null when the id is not in this very conversation, even if another conversation holds it.
    std::shared_ptr<Msg> stored(const std::string& conversation, const std::string& id) {
        return session().findMessageWithUserId(conversation, id);
    }
    // The list is not emptied between the cases of one test, so ids must be unique within a test
    // for this to find the right message.
    std::shared_ptr<Msg> announcedOf(const std::string& id) {
        for (const auto& m : announced)
            if (m->messageId == id) return m;
        return nullptr;
    }

    HttpTestServer http;
    std::vector<std::shared_ptr<Msg>> announced;

private:
    // Being declared last, the token is destroyed before `announced`, which the observer's
    // callback appends to.
    platform::ObserverToken newMessages;
};

struct DictionaryCase {
    const char* name;
    // Built only when its case runs; the lambdas capture the test's locals by reference, so those
    // must be declared before the table and outlive it.
    std::function<Json()> dict;
    std::optional<std::string> storedIn; // conversation holding the id, or none of those looked at
    bool acknowledged;
};

TEST_F(SessionDispatchDictionaryTest, TheSameAdmissionAsAStanzaWithTheReceiverChecked) {
    // The blocked contact must be in the store before getBlackList() is called; case d4 depends on
    // both.
    ASSERT_TRUE(contact("10080", "Blocked", -1)->insert());
    session().getBlackList();
    // Starts at a value other than zero so that a reset on this path would show in the check at
    // the end.
    session().pingTimeoutCount = 1;
    const std::string me = kMe;
    const std::string toMe = jid(me, "tolmar");

    // All cases share one store and one queue, hence the distinct ids. The last column separates
    // two kinds of refusal: d4 is dropped yet acknowledged, whereas d3, meant for another
    // receiver, and d5, of a foreign type, are not acknowledged at all.
    const DictionaryCase cases[] = {
        {"quoted body", [&] { return record("chat", "d1", jid(kDispatchDictPeer), toMe, textBodyJson(kDispatchDictPeer, me, "same text")); },
         std::string(kDispatchDictPeer), true},
        {"plain body", [&] { return record("chat", "d2", jid(kDispatchDictPeer), toMe, textBodyJson(kDispatchDictPeer, me, "same text"), false); },
         std::string(kDispatchDictPeer), true},
        {"addressed to someone else",
         [&] { return record("chat", "d3", jid(kDispatchDictPeer), jid("10070"), textBodyJson(kDispatchDictPeer, "10070")); }, std::nullopt, false},
        {"a black-listed sender", [&] { return record("chat", "d4", jid("10080"), toMe, textBodyJson("10080", me)); },
         std::nullopt, true},
        {"neither chat nor group chat", [&] { return record("normal", "d5", jid(kDispatchDictPeer), toMe, textBodyJson(kDispatchDictPeer, me)); },
         std::nullopt, false},
        {"expired on the way", [&] {
             // 1600000000 lies before the record's own timeSend of 1700000000, so the message has
             // expired by the time it arrives.
             auto b = textBodyJson(kDispatchDictPeer, me);
             b["deleteTime"] = 1600000000;
             return record("chat", "d6", jid(kDispatchDictPeer), toMe, b);
         }, std::nullopt, true},
        {"a peer naming a third user as sender",
         [&] { return record("chat", "d7", jid(kDispatchDictPeer), toMe, textBodyJson("10070", me)); }, std::nullopt, true},
        {"no body child", [&] {
             auto d = record("chat", "d8", jid(kDispatchDictPeer), toMe, textBodyJson(kDispatchDictPeer, me));
             d["children"] = Json::array({{{"name", "subject"}, {"cData", "x"}}});
             return d;
         }, std::nullopt, true},
        {"the last body child counts", [&] {
             // The unreadable body goes in front, leaving the real one last. Were the first body
             // taken, nothing would parse and no row would appear.
             auto d = record("chat", "d9", jid(kDispatchDictPeer), toMe, textBodyJson(kDispatchDictPeer, me, "the last"));
             d["children"].insert(d["children"].begin(), Json{{"name", "body"}, {"cData", "not a record"}});
             return d;
         }, std::string(kDispatchDictPeer), true},
        {"a user's own group-chat message, not a room's",
         [&] { return record("groupchat", "d11", jid(kDispatchDictPeer, "10000"), toMe, textBodyJson(kDispatchDictPeer, kDispatchDictPeer)); },
         std::nullopt, true},
        {"my other client writing to me", [&] { return record("chat", "d10", jid(me, "pc"), toMe, textBodyJson(me, me)); },
         me + "_pc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json dict = c.dict();
        const std::string id = dict["attributes"]["id"];
        deal(dict);
        // Every conversation that could wrongly receive the message is checked, not just the
        // expected one. For d10 the row must be under the "_pc" conversation and not under my own
        // id; with no expected conversation all six must lack it.
        for (const std::string& conversation : {std::string(kDispatchDictPeer), std::string("10070"), std::string("10080"),
                                                me, me + "_pc", std::string("10000")})
            EXPECT_EQ(stored(conversation, id) != nullptr, c.storedIn && *c.storedIn == conversation)
                << "in " << conversation;
        EXPECT_EQ(acknowledged(id), c.acknowledged);
        if (c.storedIn) {
            auto m = announcedOf(id);
            ASSERT_TRUE(m);
            // The feed and the sync reply hand over what the server kept.
            EXPECT_TRUE(m->isDelay);
        }
    }
    EXPECT_EQ(stored(kDispatchDictPeer, "d1")->content, "same text");
    EXPECT_EQ(stored(kDispatchDictPeer, "d2")->content, "same text");
    EXPECT_EQ(stored(kDispatchDictPeer, "d9")->content, "the last");
    // No receipts and no ping bookkeeping on this way in.
    EXPECT_EQ(session().pingTimeoutCount, 1);
    // Garbage is dropped.
    deal(Json::array({1, 2}));
    // Here the keys exist but hold the wrong types. There is nothing to compare afterwards: the
    // calls pass by returning without an exception.
    deal(Json{{"attributes", "x"}, {"children", 5}});
}

TEST_F(SessionDispatchDictionaryTest, ADeviceAnnouncementChangesNoDeviceState) {
    me()->QV_createSystemFriend();
    int changes = 0;
    auto token = platform::observe(
        QV_ZPUserObject::kMultipointOnLineNotification, [&](const platform::Notification&) { ++changes; });
    // One body serves both ways in, so the transport is the only difference that can explain the
    // two outcomes.
    auto b = textBodyJson(kMe, kMe, "1");
    b["type"] = Msg::kTypeDeviceOnline;
    deal(record("chat", "dev1", jid(kMe, "pc"), jid(kMe, "tolmar"), b));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(acknowledged("dev1"));

    // The same announcement as a stanza does.
    auto s = platform::XmlElement::message("chat", jid(kMe, "tolmar"), "dev2");
    s.setFrom(jid(kMe, "pc"));
    s.setBody(b.dump());
    session().didReceiveMessage(s);
    // The count comes from dev2 alone. It also proves that the observer works, without which the
    // zero above would mean little.
    EXPECT_EQ(changes, 1);
}

TEST_F(SessionDispatchDictionaryTest, ARecallLeavesTheNoticeInTheRowAndTheSummary) {
    int withdrawn = 0;
    auto token = platform::observe(
        zpsession::kWithdrawNotification, [&](const auto&) { ++withdrawn; });
    deal(record("chat", "r1", jid(kDispatchDictPeer), jid(kMe, "tolmar"), textBodyJson(kDispatchDictPeer, kMe, "regretted")));
    ASSERT_TRUE(stored(kDispatchDictPeer, "r1"));

    // The content of a recall is the id of the message to withdraw, here r1; the recall itself
    // travels under its own id, r2.
    auto recall = textBodyJson(kDispatchDictPeer, kMe, "r1");
    recall["type"] = Msg::kTypeRecall;
    deal(record("chat", "r2", jid(kDispatchDictPeer), jid(kMe, "tolmar"), recall));
    EXPECT_EQ(withdrawn, 1);
    // Read again from the store: the row keeps the id r1, but its type and content are now those
    // of the notice.
    auto notice = stored(kDispatchDictPeer, "r1");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->typeValue(), Msg::kTypeTip);
    EXPECT_EQ(notice->content, "Bea" + text("ZP_RecalledAMessage"));
    EXPECT_EQ(me()->getUserById(kDispatchDictPeer)->content, notice->content);
    EXPECT_TRUE(acknowledged("r2"));

    // Again: nothing more.
    deal(record("chat", "r3", jid(kDispatchDictPeer), jid(kMe, "tolmar"), recall));
    // r3 names the same target, which is already a notice, so no second withdrawal is announced.
    EXPECT_EQ(withdrawn, 1);
}

TEST_F(SessionDispatchDictionaryTest, ARoomsHistoryIsClearedOnlyByAGroupRecordFromTheRoom) {
    // A room has two ids: userId is its name in JIDs and the key of its conversation, while roomId
    // is what member rows and the API request carry.
    auto room = std::make_shared<QV_ZPUserObject>();
    room->userId = kRoom;
    room->userNickname = "Feed room";
    room->roomId = "rid-feed";
    ASSERT_TRUE(room->insertRoom());
    // The peer posts in it as a member.
    memberData peer;
    peer.roomId = "rid-feed";
    peer.userId = memberData::userIdFromText(kDispatchDictPeer).value_or(0);
    peer.role = 3;
    ASSERT_TRUE(peer.insert());
    int cleared = 0;
    auto token = platform::observe(
        zpsession::kReadDelRefreshNotification, [&](const auto&) { ++cleared; });
    // With a nickname after the slash this address means an occupant, as for g1; bare, as for g3,
    // it means the room itself.
    const std::string roomJid = std::string(kRoom) + "@muc." + kDispatchDictDomain;
    deal(record("groupchat", "g1", roomJid + "/" + kDispatchDictPeer, jid(kMe, "tolmar"), textBodyJson(kDispatchDictPeer, kRoom, "in the room")));
    ASSERT_TRUE(stored(kRoom, "g1"));

    // One-to-one, even from the system account: an ordinary message.
    BuildSettings::shared().set("systemAccounts", Json::array({"10000"}));
    // The sender counts as a system account and the body names the room, so what keeps the history
    // here is the one-to-one type of the message.
    auto clear = textBodyJson("10000", kMe, "0");
    clear["type"] = Msg::kTypeRoomMsgDelTime;
    clear["roomJid"] = kRoom;
    deal(record("chat", "g2", jid("10000", ""), jid(kMe, "tolmar"), clear));
    EXPECT_TRUE(stored(kRoom, "g1"));
    EXPECT_EQ(cleared, 0);
    EXPECT_TRUE(acknowledged("g2"));

    // From the room itself.
    clear["fromUserId"] = kDispatchDictPeer;
    clear["toUserId"] = kRoom;
    deal(record("groupchat", "g3", roomJid, jid(kMe, "tolmar"), clear));
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(stored(kRoom, "g1"));
    EXPECT_TRUE(acknowledged("g3"));
    // The row is gone as soon as deal() returns, but the API request goes out later. Each poll
    // moves the test clock on by 0.05 to let delayed work come due, until the request arrives or
    // patience runs out.
    EXPECT_TRUE(platform::RunLoop::main().runUntil(
        [&] {
            clock->advance(0.05);
            return !http.requestsTo("/vornel/emptyMyMsg").empty();
        },
        kPatienceSeconds));
    EXPECT_EQ(http.requestsTo("/vornel/emptyMyMsg")[0].formValue("roomId"), "rid-feed");
}

// Stored inside a transaction the receive path did not begin, a message is
// queued for acknowledgement once that transaction commits, and never when
// it rolls back instead (then the server sends it again).
TEST_F(SessionDispatchDictionaryTest, InsideAnotherTransactionTheAcknowledgementFollowsItsCommit) {
    const std::string me = kMe;
    // The BEGIN below encloses the session's own writes only because they go through this same
    // connection.
    auto db = session().openUserDb(me);
    ASSERT_TRUE(db);
    for (const bool commits : {true, false}) {
        SCOPED_TRACE(commits ? "committed" : "rolled back");
        // Separate ids keep the row and queue entry left by the committed round from answering for
        // the rolled-back one.
        const std::string id = commits ? "w1" : "w2";
        ASSERT_TRUE(db->executeUpdate("BEGIN"));
        const Json text = record("chat", id, jid(kDispatchDictPeer), jid(me, "tolmar"),
                                 textBodyJson(kDispatchDictPeer, me));
        // A sync reply is a list of texts, each a whole dictionary serialized once more, unlike
        // the object that deal() passes.
        session().didReceiveSyncReply(Json::array({text.dump()}));
        EXPECT_TRUE(stored(kDispatchDictPeer, id)) << "written inside it";
        EXPECT_FALSE(acknowledged(id)) << "not before the commit";
        ASSERT_TRUE(db->executeUpdate(commits ? "COMMIT" : "ROLLBACK"));
        // Checked straight after the statement, without running the loop: the commit itself has to
        // put the id in the queue. After a rollback both the id and the row must be absent.
        EXPECT_EQ(acknowledged(id), commits);
        EXPECT_EQ(stored(kDispatchDictPeer, id) != nullptr, commits);
    }
}
