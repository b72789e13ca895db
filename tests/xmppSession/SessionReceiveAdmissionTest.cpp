// The receive path fed stanzas directly, as the stream hands them over:
// which are admitted, whose sender is believed, what is stored in the real
// database, what is announced and which ids are acknowledged. Stanzas here
// include what a server would never pass on.

#include "../model/FriendTestSupport.h"

#include "BuildSettings.h"
#include "NotificationCenter.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "ZPJsonRead.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The store's test hook: insert() fails as a failed write does while it
// answers true.
extern std::function<bool(const QV_ZPMessageObject&)> zpMessageInsertFailureForTesting;

namespace {

// Builds message stanzas by hand and passes them to didReceiveMessage() with no server in between,
// so a test can set any sender, receiver or body. Each outcome is read in up to three places: the
// database through stored(), the posted notifications in announced, and the session's poolSendIQ
// through acknowledged(). Two tests run tables of stanzas, one for direct and relayed messages and
// one for room occupants; the others follow a single behaviour, such as a repeated delivery or a
// failed write. Rows and queued ids stay from one table case to the next, so every case needs an
// id of its own.
constexpr const char* kDomain = "localhost";
constexpr const char* kPeer = "10060";
constexpr const char* kThird = "10070";

// An empty resource gives the bare JID: jid("10000", "") is 10000@localhost, while jid("10060") is
// 10060@localhost/peer.
std::string jid(const std::string& user, const std::string& resource = "peer") {
    return user + "@" + kDomain + (resource.empty() ? "" : "/" + resource);
}

// The record of an ordinary text, type 1. It holds no message id, so the id has to come from the
// stanza; the cases overwrite or erase single fields to depart from this valid start.
nlohmann::json textBody(const std::string& from, const std::string& to, const std::string& text = "hi") {
    return {{"type", 1}, {"fromUserId", from}, {"toUserId", to}, {"content", text}, {"timeSend", 1700000000}};
}

platform::XmlElement stanzaOf(const std::string& from, const std::string& to, const std::string& id,
                              const std::string& body, const std::string& type = "chat") {
    // The sender is set by hand, the part a server would otherwise vouch for. A receipt is
    // requested each time, so a missing acknowledgement is the session's decision and not for want
    // of a request. An empty body string leaves the body element out altogether.
    auto s = platform::XmlElement::message(type, to, id);
    s.setFrom(from);
    platform::xmppstanza::addReceiptRequest(s);
    if (!body.empty()) s.setBody(body);
    return s;
}

} // namespace

// Collects what the session posts while a test runs. The observers are added after the base
// set-up, and their tokens are members, so they are held for as long as the fixture.
class SessionReceiveAdmissionTest : public FriendStoreTest {
protected:
    void SetUp() override {
        FriendStoreTest::SetUp();
        newMessages = platform::observe(
            QV_ZPMessageObject::kNewMsgNotification,
            [this](const std::shared_ptr<QV_ZPMessageObject>& m) { announced.push_back(m); });
        typing = platform::observe(
            zpsession::kTypingNotification, [this](const auto&) { ++typingPosts; });
    }
    void TearDown() override {
        // The hook is a global and would make writes fail in later tests. Clearing it here also
        // covers a test that an ASSERT ended early.
        zpMessageInsertFailureForTesting = nullptr;
        FriendStoreTest::TearDown();
    }

    ZPXMPP& session() { return ZPXMPP::sharedInstance(); }
    // The room shows an occupant under that nickname with that real JID.
    void occupantShown(const std::string& room, const std::string& nick, const std::string& realJid) {
        // Puts the occupant straight into the room's storage, as a presence would. An empty
        // realJid stands for a room that does not reveal it.
        session().roomPool().storage()->handlePresence(room, {nick, realJid, "member", "participant"}, true);
    }
    void receive(const platform::XmlElement& s) { session().didReceiveMessage(s); }
    bool acknowledged(const std::string& id) {
        // Looks for the id in the queue, so true means queued for acknowledgement, not that
        // anything has been sent.
        const auto& q = session().poolSendIQ;
        return std::find(q.begin(), q.end(), id) != q.end();
    }
    // Searches one conversation only. To show that a message was stored nowhere else, a test must
    // ask for each conversation in turn.
    std::shared_ptr<QV_ZPMessageObject> stored(const std::string& conversation, const std::string& id) {
        return session().findMessageWithUserId(conversation, id);
    }

    std::vector<std::shared_ptr<QV_ZPMessageObject>> announced;
    int typingPosts = 0;

private:
    platform::ObserverToken newMessages;
    platform::ObserverToken typing;
};

TEST_F(SessionReceiveAdmissionTest, ATextFromAPeerIsStoredAnnouncedAndAcknowledged) {
    auto b = textBody(kPeer, kMe, "hello");
    // The name in the body becomes the nickname of the row made for the sender, checked below.
    b["fromUserName"] = "Bea";
    receive(stanzaOf(jid(kPeer), jid(kMe, "tolmar"), "t1", b.dump()));
    auto row = stored(kPeer, "t1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content, "hello");
    EXPECT_EQ(row->fromId, kPeer);
    EXPECT_EQ(row->toId, kMe);
    EXPECT_TRUE(acknowledged("t1"));
    ASSERT_EQ(announced.size(), 1u);
    // verifiedSender is kept apart from the sender the body claims: it names the account the
    // envelope bears out, here 10060 from 10060@localhost/peer.
    EXPECT_EQ(announced[0]->verifiedSender, kPeer);
    EXPECT_FALSE(announced[0]->isMultipleRelay);
    EXPECT_FALSE(announced[0]->isDelay);
    // The sender's row is made, and counts one unread message.
    auto conversation = me()->getUserById(kPeer);
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->userNickname, "Bea");
    EXPECT_EQ(ZPInteger(conversation->msgsNew), 1);
    EXPECT_EQ(conversation->content, "hello");

    // The burst's one reload notice comes 0.7 s after the last message.
    int reloads = 0;
    // Added after the message was received and still in time, because the notice is put off; the
    // one-second advance then covers the 0.7 s.
    auto token = platform::observe(
        QV_ZPMessageObject::kAllMsgNotification, [&](const platform::Notification&) { ++reloads; });
    clock->advance(1);
    EXPECT_EQ(reloads, 1);
}

// One stanza each; where it ends up.
struct AdmissionCase {
    const char* name;
    // Called inside the loop. The lambdas capture the test's locals by reference, so these must
    // outlive the table.
    std::function<platform::XmlElement()> stanza;
    std::optional<std::string> storedIn; // conversation holding the id, or none anywhere
    bool acknowledged;
    // Left empty, this skips the check of the announcement. In the room test below, an empty value
    // is itself the expected result.
    std::optional<std::string> verifiedSender = std::nullopt;
};

TEST_F(SessionReceiveAdmissionTest, AdmissionAndTheVerifiedSender) {
    // One id is a string and the other a number on purpose: case a11 needs 1100 to match the
    // sender "1100".
    BuildSettings::shared().set("systemAccounts", nlohmann::json::array({"10000", 1100}));
    // Makes localhost the session's own server, which case a22 needs to speak as the bare domain.
    ZPServer::sharedServer().config->XMPPDomain = kDomain;
    // The row is written behind the session's back. Opening another user's database and then this
    // one again reloads the black list, and the assertion proves it before case a8 depends on it.
    ASSERT_TRUE(contact("10080", "Blocked", -1)->insert());
    ZPXMPP::sharedInstance().openUserDb("10061");
    ZPXMPP::sharedInstance().openUserDb(kMe); // the black list again, now with 10080
    ASSERT_EQ(session().blackList, std::vector<std::string>{"10080"});

    // Hides the fixture's me() for the rest of this test.
    const std::string me = kMe;
    const std::string toMe = jid(me, "tolmar");
    auto body = [](const nlohmann::json& b) { return b.dump(); };
    // Case a19 needs this: without a real JID on show, the room could not vouch for 10060 as the
    // sender.
    occupantShown("room1@muc.localhost", kPeer, jid(kPeer));
    // Refused and unacknowledged are different things. Only a1, a2 and a20 leave no id in the
    // queue; the other refused stanzas, such as the broken body of a3 or the black-listed sender
    // of a8, are acknowledged although nothing is stored.
    const AdmissionCase cases[] = {
        {"addressed to someone else", [&] { return stanzaOf(jid(kPeer), jid(kThird), "a1", body(textBody(kPeer, kThird))); },
         std::nullopt, false},
        {"not a chat stanza", [&] { return stanzaOf(jid(kPeer), toMe, "a2", body(textBody(kPeer, me)), "normal"); },
         std::nullopt, false},
        {"a body that is no record", [&] { return stanzaOf(jid(kPeer), toMe, "a3", "not json {"); },
         std::nullopt, true},
        {"no body at all", [&] { return stanzaOf(jid(kPeer), toMe, "a4", ""); }, std::nullopt, true},
        {"expired on the way", [&] {
             // 1600000000 lies before the timeSend of 1700000000, so the message has run out
             // before it arrives.
             auto b = textBody(kPeer, me);
             b["deleteTime"] = 1600000000;
             return stanzaOf(jid(kPeer), toMe, "a5", body(b));
         }, std::nullopt, true},
        {"a peer naming a third user as sender", [&] { return stanzaOf(jid(kPeer), toMe, "a6", body(textBody(kThird, me))); },
         std::nullopt, true},
        {"a peer naming another receiver", [&] { return stanzaOf(jid(kPeer), toMe, "a7", body(textBody(kPeer, kThird))); },
         std::nullopt, true},
        {"a black-listed sender", [&] { return stanzaOf(jid("10080"), toMe, "a8", body(textBody("10080", me))); },
         std::nullopt, true},
        {"a sender the body leaves out", [&] {
             // With no sender in the body, the stanza's own is used: 10060@localhost/peer gives
             // 10060.
             auto b = textBody(kPeer, me);
             b.erase("fromUserId");
             return stanzaOf(jid(kPeer), toMe, "a9", body(b));
         }, std::string(kPeer), true, std::string(kPeer)},
        {"a system account speaking for another", [&] { return stanzaOf(jid("10000", ""), toMe, "a10", body(textBody(kThird, me))); },
         std::string(kThird), true, std::string(kThird)},
        {"a numeric system account of the setting", [&] { return stanzaOf(jid("1100", ""), toMe, "a11", body(textBody(kThird, me))); },
         std::string(kThird), true, std::string(kThird)},
        {"my other client relaying a third user's message", [&] {
             // The same account under another resource may pass on a third user's message, which
             // is then filed under that user. When the body names my own account instead, the
             // resource decides: "pc" goes to the conversation ending in _pc (a13), while the
             // unknown "car" falls back to my plain id (a14).
             return stanzaOf(jid(me, "pc"), toMe, "a12", body(textBody(kThird, me)));
         }, std::string(kThird), true, std::string(kThird)},
        {"my other client writing to me", [&] { return stanzaOf(jid(me, "pc"), toMe, "a13", body(textBody(me, me))); },
         me + "_pc", true, me + "_pc"},
        {"my other client of an unknown kind", [&] { return stanzaOf(jid(me, "car"), toMe, "a14", body(textBody(me, me))); },
         me, true, me},
        {"a peer's own clients are not mine", [&] { return stanzaOf(jid(kPeer, "pc"), toMe, "a15", body(textBody(kPeer, kPeer))); },
         std::nullopt, true},
        {"a type that is not kept (call keep-alive)", [&] {
             auto b = textBody(kPeer, me);
             b["type"] = 123;
             return stanzaOf(jid(kPeer), toMe, "a16", body(b));
         }, std::nullopt, true},
        {"no type", [&] {
             auto b = textBody(kPeer, me);
             b.erase("type");
             return stanzaOf(jid(kPeer), toMe, "a17", body(b));
         }, std::nullopt, true},
        {"a read receipt is kept in the peer's conversation", [&] {
             // No verified sender is given, so for this case only storage and acknowledgement are
             // checked.
             auto b = textBody(kPeer, me, "t0");
             b["type"] = 26;
             return stanzaOf(jid(kPeer), toMe, "a18", body(b));
         }, std::string(kPeer), true},
        {"a group message is kept in the room's conversation", [&] {
             // The room's conversation is not among those the loop searches, so the empty storedIn
             // only says that the message is in none of them. That it was accepted shows in the
             // announcement, which must carry 10060.
             return stanzaOf("room1@muc.localhost/" + std::string(kPeer), toMe, "a19",
                             body(textBody(kPeer, "room1@muc.localhost")), "groupchat");
         }, std::nullopt, true, std::string(kPeer)},
        {"a receipt is no message", [&] {
             // Built without stanzaOf(), which would add a receipt request. A receipt is not
             // acknowledged in turn.
             auto s = platform::XmlElement::message("chat", toMe, "a20");
             s.setFrom(jid(kPeer));
             s.addChild("received", platform::xmppns::kReceipts).setAttribute("id", "sent-1");
             return s;
         }, std::nullopt, false},
        {"the server itself speaking for another", [&] { return stanzaOf(kDomain, toMe, "a22", body(textBody(kThird, me))); },
         std::string(kThird), true, std::string(kThird)},
        {"no \"to\": addressed to my account", [&] {
             // The attribute is removed outright, so the stanza has no "to" at all rather than an
             // empty one.
             auto s = stanzaOf(jid(me, "pc"), "", "a24", body(textBody(me, me)));
             s.removeAttribute("to");
             return s;
         }, me + "_pc", true, me + "_pc"},
        {"this very connection's own copy", [&] { return stanzaOf(toMe, jid(me, ""), "a23", body(textBody(me, me))); },
         std::nullopt, true},
        {"the id only in the body", [&] {
             // The stanza's id is empty here, so storing and acknowledging both have to use the
             // one in the body.
             auto b = textBody(kPeer, me);
             b["messageId"] = "a21";
             return stanzaOf(jid(kPeer), toMe, "", body(b));
         }, std::string(kPeer), true, std::string(kPeer)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only this case's messages for the count below.
        announced.clear();
        const auto s = c.stanza();
        // Only the last case has an empty stanza id, so the fallback repeats the id from its body.
        const std::string id = s.id().empty() ? "a21" : s.id();
        receive(s);
        // Every listed conversation is searched, so a message filed in the wrong place fails too:
        // a12 must be found under 10070 and be absent from 10060, my own id and the rest.
        for (const std::string& conversation : {std::string(kPeer), std::string(kThird), me, me + "_pc",
                                               std::string("10080"), std::string("1100")}) {
            const bool expected = c.storedIn && *c.storedIn == conversation;
            EXPECT_EQ(stored(conversation, id) != nullptr, expected) << "in " << conversation;
        }
        EXPECT_EQ(acknowledged(id), c.acknowledged);
        if (c.verifiedSender) {
            ASSERT_EQ(announced.size(), 1u);
            EXPECT_EQ(announced[0]->verifiedSender, c.verifiedSender);
        }
    }
}

// In a room the nickname is the member's user id, but only the room can
// vouch that the occupant under it is that account: by the real JID of its
// presence, or in replayed history by the real sender our room service
// names. An occupant it does not vouch for gets an ordinary text at most.
TEST_F(SessionReceiveAdmissionTest, ARoomOccupantCountsAsItsAccountOnlyWhenTheRoomVouchesForIt) {
    // Only 10000 is a system account here, the id the impostor takes as nickname. Its real JID
    // belongs to 10070, so the privilege must not follow from the nickname.
    BuildSettings::shared().set("systemAccounts", nlohmann::json::array({"10000"}));
    ZPServer::sharedServer().config->XMPPDomain = kDomain;
    const std::string room = "room2@muc.localhost";
    const std::string toMe = jid(kMe, "tolmar");
    occupantShown(room, kPeer, jid(kPeer));
    occupantShown(room, "10000", jid(kThird, "impostor")); // a system account's id taken as nickname
    occupantShown(room, kThird, "");                       // a room that hides real JIDs
    // Sends as room/nick with the nick also as the body's sender, so body and envelope agree in
    // each case and only the room's knowledge of the occupant can tell them apart.
    auto message = [&](const std::string& nick, const std::string& id, int type, bool delayed = false,
                       const std::string& ofrom = {}) {
        auto b = textBody(nick, room, "text " + id);
        b["type"] = type;
        if (type == QV_ZPMessageObject::kTypeRecall) b["content"] = "r-victim";
        auto s = stanzaOf(room + "/" + nick, toMe, id, b.dump(), "groupchat");
        if (delayed) s.addChild("delay", platform::xmppns::kDelay).setAttribute("stamp", "2023-11-14T22:13:20Z");
        if (!ofrom.empty()) {
            // In extended stanza addressing, "ofrom" names the original sender. For nickname
            // 10060, v2 names 10060@localhost and is verified; v3 names 10070@localhost and stays
            // unverified.
            auto address = s.addChild("addresses", "http://jabber.org/protocol/address").addChild("address");
            address.setAttribute("type", "ofrom");
            address.setAttribute("jid", ofrom);
        }
        return s;
    };
    struct Case {
        const char* name;
        platform::XmlElement stanza;
        bool stored;
        // Compared as it stands: an empty value demands that the announced message has no verified
        // sender.
        std::optional<std::string> verifiedSender; // of the announced message, when stored
    };
    // A replay is not judged by who is in the room now: v1 and v4 share a nickname whose real JID
    // is shown, yet the delayed v4 names no sender and stays unverified. The reverse holds for
    // v11, whose occupant shows no JID but whose replay names 10070. Without a verified sender a
    // text is still stored (v5), while commands, recalls and read receipts are not (v6 to v10).
    const Case cases[] = {
        {"a member the room shows with her real JID", message(kPeer, "v1", 1), true, std::string(kPeer)},
        {"her replayed history with our service's sender", message(kPeer, "v2", 1, true, jid(kPeer, "")), true,
         std::string(kPeer)},
        {"replayed history naming someone else", message(kPeer, "v3", 1, true, jid(kThird, "")), true, std::nullopt},
        {"replayed history naming nobody", message(kPeer, "v4", 1, true), true, std::nullopt},
        {"an impostor's text", message("10000", "v5", 1), true, std::nullopt},
        {"an impostor's room command", message("10000", "v6", QV_ZPMessageObject::kTypeRoomMsgDelTime), false,
         std::nullopt},
        {"an impostor's recall", message("10000", "v7", QV_ZPMessageObject::kTypeRecall), false, std::nullopt},
        {"an impostor's read receipt", message("10000", "v8", QV_ZPMessageObject::kTypeReadReceipt), false,
         std::nullopt},
        {"an occupant without a real JID", message(kThird, "v9", QV_ZPMessageObject::kTypeRoomNotice), false,
         std::nullopt},
        {"a replayed command naming nobody", message(kPeer, "v10", QV_ZPMessageObject::kTypeRoomNotice, true),
         false, std::nullopt},
        {"a replayed text of an occupant shown without JID, with our service's sender", message(kThird, "v11", 1, true, jid(kThird, "")), true,
         std::string(kThird)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        announced.clear();
        receive(c.stanza);
        // Holds for the refused stanzas as well.
        EXPECT_TRUE(acknowledged(c.stanza.id()));
        EXPECT_EQ(stored("room2", c.stanza.id()) != nullptr, c.stored);
        if (!c.stored) continue;
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0]->verifiedSender, c.verifiedSender);
        // Filed under the nickname it came with, whatever the body claims.
        EXPECT_EQ(announced[0]->fromUserId, platform::xmppstanza::resourceOf(c.stanza.from()));
    }
}

TEST_F(SessionReceiveAdmissionTest, TypingIsPostedNotStoredButHandled) {
    auto b = textBody(kPeer, kMe, "");
    // Replaces type 1, which would have been stored, and the content is empty. The id is
    // acknowledged even though no row exists for it.
    b["type"] = 201;
    receive(stanzaOf(jid(kPeer), jid(kMe, "tolmar"), "typ1", b.dump()));
    EXPECT_EQ(typingPosts, 1);
    EXPECT_FALSE(stored(kPeer, "typ1"));
    EXPECT_TRUE(acknowledged("typ1"));
}

TEST_F(SessionReceiveAdmissionTest, AMessageDeliveredTwiceIsStoredAndAnnouncedOnceAndQueuedOnce) {
    const auto s = stanzaOf(jid(kPeer), jid(kMe, "tolmar"), "dup1", textBody(kPeer, kMe).dump());
    receive(s);
    receive(s);
    EXPECT_TRUE(stored(kPeer, "dup1"));
    EXPECT_EQ(announced.size(), 1u);
    // Counted instead of asked through acknowledged(), which would also be true if the id were
    // queued twice.
    EXPECT_EQ(std::count(session().poolSendIQ.begin(), session().poolSendIQ.end(), "dup1"), 1);
}

TEST_F(SessionReceiveAdmissionTest, AFailedWriteIsNeitherAcknowledgedNorAnnouncedUntilItIsStored) {
    // Fails for w1 alone, so w2 can show that the store still works for others. As insert()
    // answers true all the same, the session cannot learn of the failure from that answer.
    zpMessageInsertFailureForTesting = [](const QV_ZPMessageObject& m) { return m.messageId == "w1"; };
    const auto s = stanzaOf(jid(kPeer), jid(kMe, "tolmar"), "w1", textBody(kPeer, kMe).dump());
    receive(s);
    EXPECT_FALSE(stored(kPeer, "w1"));
    EXPECT_FALSE(acknowledged("w1"));
    EXPECT_TRUE(announced.empty());
    // Other messages are not held up.
    receive(stanzaOf(jid(kPeer), jid(kMe, "tolmar"), "w2", textBody(kPeer, kMe).dump()));
    EXPECT_TRUE(acknowledged("w2"));

    // The server sends it again once the store works.
    zpMessageInsertFailureForTesting = nullptr;
    // The same id again: the failed first try must not make this delivery count as a duplicate.
    receive(s);
    EXPECT_TRUE(stored(kPeer, "w1"));
    EXPECT_TRUE(acknowledged("w1"));
    // w2 first and then w1; the failed try added nothing.
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(SessionReceiveAdmissionTest, OfflineHistoryIsMarkedDelayed) {
    auto s = stanzaOf(jid(kPeer), jid(kMe, "tolmar"), "d1", textBody(kPeer, kMe).dump());
    // This element is the only thing that sets the message apart from an ordinary text, so isDelay
    // has to come from it.
    s.addChild("delay", platform::xmppns::kDelay).setAttribute("stamp", "2023-11-14T22:00:00Z");
    receive(s);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_TRUE(announced[0]->isDelay);
}

TEST_F(SessionReceiveAdmissionTest, AnyMessageResetsTheMissedPings) {
    // Starts above zero so that a reset can be seen. The stanza is addressed to 10070 and would be
    // refused like case a1, so the counter must be cleared whether or not the message is admitted.
    session().pingTimeoutCount = 1;
    receive(stanzaOf(jid(kPeer), jid(kThird), "p1", textBody(kPeer, kThird).dump())); // not even mine
    EXPECT_EQ(session().pingTimeoutCount, 0);
}
