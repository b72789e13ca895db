// End to end through the local server stack (tests/support/stack: the
// development API server and a real Prosody with our modules and the
// archive feed) and the client's own classes, without screens.
//
// Alice is this process (ZPServer, ZPXMPP, her SQLite file). Bob is
// zpchat-e2e-client, the same classes in a process of their own, since the
// API client and the session are one per process and Bob's messages must
// land in his own SQLite file through the client's store. Alice's second
// device is a raw XMPP client: on that side only the copies it gets
// matter, and what relays them is Alice's session here.

#include "TestRun.h"
#include "ClientProcess.h"
#include "TestPaths.h"
#include "LocalStack.h"
#include "StackClient.h"

#include "../model/StoreTestSupport.h"
#include "ApiTestSupport.h"
#include "ZPServer+Friend.h"
#include "ZPServer+History.h"
#include "ZPServer+Room.h"

#include "AppPaths.h"
#include "Database.h"
#include "DesktopNotifications.h"
#include "FileSystem.h"
#include "Hex.h"
#include "NotificationTestServer.h"
#include "PhoneContacts.h"
#include "PushTestSupport.h"
#include "QV_RoomData.h"
#include "QV_ZPMessageObject.h"
#include "SecureStore.h"
#include "UserDefaults.h"
#include "ZPAddressBook.h"
#include "ZPDevice.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPMultipleLogin.h"
#include "ZPSharedDatabaseCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

// The whole local stack, two client processes.
ZPCHAT_TEST_TIME_LIMIT("StackEndToEndTest", 240);


namespace {

using Msg = QV_ZPMessageObject;
using json = nlohmann::json;

constexpr const char* kApiKey = "end-to-end-key";
// Milliseconds: the end of a history window that takes everything.
constexpr int64_t kEndOfTime = 4102444800000;

class StackEndToEndTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        resetStoreObjects();
        ZPMultipleLogin::resetForTesting();
        shell.install();
        platform::UserDefaults::standard().set("kLocalLanguage", "en");
        QV_ZPConstant::sharedConstant().resetlocalized();
        LocalStack::Options options;
        options.apiKey = kApiKey;
        stack = std::make_unique<LocalStack>(options);
        auto& settings = BuildSettings::shared();
        settings.set("apiKey", kApiKey);
        settings.set("xmppCaFile", stack->caFile());
        // Loopback is always reachable.
        settings.set("reachabilityProbeHost", "127.0.0.1");
        alice = std::make_unique<StackClient>(clock);
    }

    void TearDown() override {
        if (bob) {
            if (HasFailure()) std::fprintf(stderr, "--- Bob's log ---\n%s\n", bob->logText().c_str());
            bob.reset();
        }
        // The session goes before the servers, so it never sees them die.
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        platform::DesktopNotifications::resetForTesting();
        if (stack && HasFailure())
            std::fprintf(stderr, "--- end of the Prosody log ---\n%s\n", tail(stack->xmpp().logText()).c_str());
        stack.reset();
        resetStoreObjects();
        ApiTest::TearDown();
    }

    static std::string tail(const std::string& text, std::size_t bytes = 6000) {
        return text.size() > bytes ? text.substr(text.size() - bytes) : text;
    }

    void startBob() {
        bob = std::make_unique<ClientProcess>(
            (zpchat::testing::executableDir() / "zpchat-e2e-client").string(), std::vector<std::string>{"--api-key", kApiKey, "--ca-file", stack->caFile()},
            home() + "/bob-home");
    }

    // One command to Bob; Alice's side keeps running while he works. Bob's
    // own waits for a command (two at most) have the same bound as hers.
    json ask(const json& command, double seconds = 3 * StackClient::kPatienceSeconds) {
        bob->send(command);
        std::optional<json> answer;
        alice->runUntil([&] { return (answer = bob->poll()).has_value(); }, seconds);
        EXPECT_TRUE(answer.has_value()) << "Bob did not answer " << command.dump();
        return answer.value_or(json::object());
    }
    bool bobDoes(const json& command, double seconds = 3 * StackClient::kPatienceSeconds) {
        const json answer = ask(command, seconds);
        EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer.value("ok", false);
    }

    // A column of a row in Alice's database once it holds `value`.
    bool aliceStores(const std::string& peer, const std::string& id, const std::string& column, const json& value) {
        return alice->runUntil([&] {
            const auto got = StackClient::storedValue(StackClient::myDbFile(), peer, id, column);
            return got && *got == value;
        });
    }

    // A raw client of a user, logged in and online (the server has its
    // presence: it came back to it); what it receives goes to `got`.
    std::unique_ptr<platform::XmppStream> rawClient(const std::string& userId, const std::string& password,
                                                    std::vector<platform::XmlElement>& got) {
        platform::XmppStream::Config c;
        c.host = stack->xmpp().host();
        c.port = stack->xmpp().port();
        c.domain = stack->xmpp().domain();
        c.jid = stack->xmpp().jid(userId) + "/phone";
        c.password = password;
        c.caFile = stack->caFile();
        c.connectTimeout = 20.0;
        c.reconnectDelays = {};
        auto stream = std::make_unique<platform::XmppStream>(std::move(c));
        bool available = false;
        stream->onMessage = [&got](const platform::XmlElement& e) { got.push_back(e); };
        stream->onPresence = [&available, me = stack->xmpp().jid(userId)](const platform::XmlElement& p) {
            available = available || (p.type().empty() && platform::xmppstanza::bareJid(p.from()) == me);
        };
        stream->connect();
        EXPECT_TRUE(alice->runUntil([&] { return stream->isConnected(); })) << userId << " could not log in to XMPP";
        stream->send(platform::XmlElement::presence());
        EXPECT_TRUE(alice->runUntil([&] { return available; })) << userId << " did not come online";
        stream->onPresence = nullptr;
        return stream;
    }

    // A user registered from this device who talks over a raw client: the
    // new id and the XMPP password the client derives.
    bool signUpForRawClient(const std::string& phone, const std::string& password, const std::string& nickname,
                            std::string& userId, std::string& xmppPassword) {
        const auto up = alice->signUp(phone, password, nickname);
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        userId = std::to_string(up.dict.value("userId", int64_t{0}));
        xmppPassword = ZPXMPP::getXMPPLoginPwsWith(ZPServer::QV_getMD5StringWithStr(password),
                                                   up.dict.value("salt", std::string()));
        return up.ok();
    }

    // A text of `from` to `to` as the client sends it, on a raw client.
    static std::shared_ptr<Msg> sendRawText(platform::XmppStream& stream, const std::string& from,
                                            const std::string& to, const std::string& toJid,
                                            const std::string& text) {
        auto m = std::make_shared<Msg>();
        m->type = Msg::kTypeText;
        m->content = text;
        m->fromUserId = from;
        m->toUserId = to;
        m->setTimeSend(platform::wallNow() + ZPServer::sharedServer().timeDifference / 1000.0);
        m->setMsgId();
        auto stanza = platform::XmlElement::message("chat", toJid, *m->messageId);
        platform::xmppstanza::addReceiptRequest(stanza);
        stanza.setBody(m->toBodyText());
        stream.send(stanza);
        return m;
    }

    // A raw client of Alice's account: her second device ("android").
    std::unique_ptr<platform::XmppStream> secondDevice(const std::string& aliceId, const std::string& password) {
        platform::XmppStream::Config c;
        c.host = stack->xmpp().host();
        c.port = stack->xmpp().port();
        c.domain = stack->xmpp().domain();
        c.jid = stack->xmpp().jid(aliceId) + "/android";
        c.password = password;
        c.caFile = stack->caFile();
        c.connectTimeout = 20.0;
        c.reconnectDelays = {};
        auto stream = std::make_unique<platform::XmppStream>(std::move(c));
        stream->onMessage = [this](const platform::XmlElement& e) { deviceGot.push_back(e); };
        return stream;
    }
    bool deviceGotCopy(const std::string& id) const {
        return std::any_of(deviceGot.begin(), deviceGot.end(), [&](const platform::XmlElement& e) {
            return e.id() == id && !e.body().empty();
        });
    }

    // Alice signed up and in with that phone number, her session online:
    // her id (empty when any step failed).
    std::string aliceOnline(const std::string& phone) {
        const bool up = alice->signUp(phone, "alice-pw", "Alice").ok() && alice->signIn(phone, "alice-pw").ok();
        EXPECT_TRUE(up) << "Alice could not sign up and in";
        EXPECT_TRUE(up && alice->loginXmpp()) << "Alice's session did not come online";
        return up ? StackClient::myUserId() : std::string();
    }
    static std::string newRoomJid() {
        Msg named;
        named.setMsgId();
        return *named.messageId;
    }

    // A message record of `from` as a client sends it, in a stanza of its
    // own id, on a raw client: to a user (`toJid` a bare JID) or into a
    // room ("groupchat" to the room's bare JID).
    static void sendRawRecord(platform::XmppStream& stream, Msg& m, const std::string& toJid,
                              const std::string& stanzaId, bool toRoom = false) {
        m.setTimeSend(platform::wallNow() + ZPServer::sharedServer().timeDifference / 1000.0);
        if (!m.messageId) m.setMsgId();
        auto stanza = platform::XmlElement::message(toRoom ? "groupchat" : "chat", toJid, stanzaId);
        if (!toRoom) platform::xmppstanza::addReceiptRequest(stanza);
        stanza.setBody(m.toBodyText());
        stream.send(stanza);
    }
    static Msg rawRecord(int type, const std::string& from, const std::string& to, const std::string& content) {
        Msg m;
        m.type = type;
        m.content = content;
        m.fromUserId = from;
        m.fromUserName = "N" + from;
        m.toUserId = to;
        return m;
    }
    // A raw client of `userId` enters the room under its own id (no
    // history); true once the room has it in.
    bool rawEntersRoom(platform::XmppStream& stream, const std::string& userId, const std::string& roomJid) {
        const std::string self = roomJid + "@" + stack->xmpp().mucDomain() + "/" + userId;
        bool in = false;
        bool refused = false;
        stream.onPresence = [&](const platform::XmlElement& p) {
            if (p.from() != self) return;
            if (p.type().empty()) in = true;
            if (p.type() == "error") refused = true;
        };
        // A room its owner has just made stays locked until her client has
        // configured it: an entry refused meanwhile is tried again.
        bool entered = false;
        for (int attempt = 0; attempt < 5 && !entered; ++attempt) {
            refused = false;
            auto presence = platform::XmlElement::presence({}, self);
            presence.addChild("x", platform::xmppns::kMuc).addChild("history").setAttribute("maxstanzas", "0");
            stream.send(presence);
            alice->runUntil([&] { return in || refused; });
            entered = in;
            if (!entered && !refused) break;
            if (!entered) alice->settle(0.2);
        }
        stream.onPresence = nullptr;
        return entered;
    }
    // A room of Alice's with those members, made through the API and
    // joined by her session, stored with its members as the groups
    // screens leave it: its server id.
    std::string aliceMakesRoom(const std::string& roomJid, const std::string& title, const json& members) {
        QV_RoomData room;
        room.roomJid = roomJid;
        room.name = title;
        const auto created = alice->request([&](ZPServer& s, const auto& to) {
            s.rooms().addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(room, members, false, false, 0, to);
        });
        EXPECT_TRUE(created.ok()) << created.dict.dump();
        EXPECT_TRUE(alice->enterRoom(roomJid, title, true)) << "Alice's session did not create the room";
        QV_RoomData stored;
        stored.QV_getDataFromDict(created.dict);
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
        EXPECT_TRUE(row && stored.roomId) << "the room was not stored";
        if (!row || !stored.roomId) return {};
        row->roomId = stored.roomId;
        EXPECT_TRUE(row->update());
        return *stored.roomId;
    }
    // The last chats and the history of a conversation as the next start
    // brings them in: the messages tab merges the list, the chat screen
    // stores the archive's page.
    json lastChatsMerged() {
        const auto recent = alice->request(
            [](ZPServer& s, const auto& to) { s.history().QV_getLastChatListWithStartTime(0.0, to); });
        EXPECT_TRUE(recent.ok()) << recent.dict.dump();
        QV_ZPUserObject::sharedUserInstance()->QV_updateUserLastChatList(recent.array);
        return recent.array;
    }
    void historyImported(const std::string& conversation, bool inRoom) {
        const auto page = alice->request([&](ZPServer& s, const auto& to) {
            if (inRoom)
                s.history().QV_vornelMucMsgsWithRoomId(conversation, 0, kEndOfTime, 0, 100, to);
            else
                s.history().QV_vornelMsgsWithReceiver(conversation, 0, kEndOfTime, 0, to);
        });
        EXPECT_TRUE(page.ok()) << page.dict.dump();
        EXPECT_FALSE(page.array.empty());
        Msg::sharedInstance()->getHistory(page.array, conversation);
    }
    static std::string preview(const std::string& conversation) {
        const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(conversation);
        return row ? row->content.value_or("") : "<no row>";
    }
    // Whether the server has Alice's acknowledgement of that id.
    bool aliceAcknowledged(const std::string& id) {
        return alice->runUntil([&] {
            for (const auto& batch : stack->xmpp().ackBatches())
                if (std::find(batch.ids.begin(), batch.ids.end(), id) != batch.ids.end()) return true;
            return false;
        });
    }
    static std::string fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> alice;
    std::unique_ptr<ClientProcess> bob;
    std::vector<platform::XmlElement> deviceGot;
};

TEST_F(StackEndToEndTest, TwoUsersBecomeFriendsAndChatOneToOneAndInARoom) {
    // ---- registration and sign-in over HTTP --------------------------------------------
    startBob();
    ASSERT_TRUE(bobDoes({{"op", "fetchConfig"}, {"url", stack->configUrl()}}));
    ASSERT_TRUE(bobDoes({{"op", "signUp"}, {"phone", "13900000002"}, {"password", "bob-pw"}, {"nickname", "Bob"}}));
    const json bobIn = ask({{"op", "signIn"}, {"phone", "13900000002"}, {"password", "bob-pw"}});
    ASSERT_TRUE(bobIn.value("ok", false)) << bobIn.dump();
    const std::string bobId = bobIn.value("userId", "");

    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    const auto& config = *ZPServer::sharedServer().config;
    EXPECT_EQ(config.XMPPHost, stack->xmpp().host());
    EXPECT_EQ(config.XMPPHostPort, stack->xmpp().port());
    EXPECT_EQ(config.XMPPDomain, stack->xmpp().domain());
    const auto registered = alice->signUp("13900000001", "alice-pw", "Alice");
    ASSERT_TRUE(registered.ok()) << registered.dict.dump();
    ASSERT_TRUE(alice->signIn("13900000001", "alice-pw").ok());
    const std::string aliceId = StackClient::myUserId();
    ASSERT_FALSE(aliceId.empty());
    ASSERT_NE(aliceId, bobId);

    // ---- friends: Alice asks, Bob (who verifies requests) accepts ----------------------
    const auto asked = alice->addFriend(bobId, 6);
    ASSERT_TRUE(asked.ok()) << asked.dict.dump();
    EXPECT_EQ(asked.dict.value("type", 0), 1) << "the request waits for Bob";
    const json accepted = ask({{"op", "addFriend"}, {"userId", aliceId}, {"fromAddType", 0}});
    ASSERT_TRUE(accepted.value("ok", false)) << accepted.dump();
    EXPECT_EQ(accepted["data"].value("type", 0), 4) << "now friends";
    const auto friends = alice->request(
        [&](ZPServer& s, const auto& to) { s.friends().QV_listAttentionWithPage(0, aliceId, to); });
    ASSERT_TRUE(friends.ok());
    ASSERT_EQ(friends.array.size(), 1u);
    EXPECT_EQ(friends.array[0].value("toUserId", int64_t{0}), std::stoll(bobId));
    EXPECT_EQ(friends.array[0].value("status", 0), 2);

    // ---- XMPP: both sessions online, and Alice's second device -------------------------
    ASSERT_TRUE(alice->loginXmpp()) << "Alice's session did not come online";
    ASSERT_TRUE(bobDoes({{"op", "loginXmpp"}}));
    const std::string aliceXmppPassword = ZPXMPP::getXMPPLoginPwsWith(
        platform::SecureStore::app().get("myUserPassword"),
        platform::UserDefaults::standard().string("myUserPasswordSalt"));
    auto device = secondDevice(aliceId, aliceXmppPassword);
    device->connect();
    ASSERT_TRUE(alice->runUntil([&] { return device->isConnected(); })) << "the second device did not connect";
    device->send(platform::XmlElement::presence());
    {
        // A client announces itself to the user's other clients.
        Msg online;
        online.type = Msg::kTypeDeviceOnline;
        online.content = "1";
        online.fromUserId = aliceId;
        online.toUserId = aliceId;
        online.setTimeSend(platform::wallNow());
        online.setMsgId();
        auto stanza = platform::XmlElement::message("chat", stack->xmpp().jid(aliceId), *online.messageId);
        platform::xmppstanza::addReceiptRequest(stanza);
        stanza.setBody(online.toBodyText());
        device->send(stanza);
    }
    ASSERT_TRUE(alice->runUntil([&] {
        const auto rows = ZPDevice::sharedInstance()->fetchAllDeviceFromLocal();
        return rows && std::any_of(rows->begin(), rows->end(), [&](const auto& d) {
                   return d->userId == aliceId + "_android" && d->isOnLine == 1;
               });
    })) << "Alice's session did not take the second device as online";

    // ---- a text each way, each delivered with its receipt ------------------------------
    auto toBob = alice->sendText(bobId, "Hello Bob");
    ASSERT_TRUE(bobDoes({{"op", "waitStored"}, {"peer", aliceId}, {"messageId", *toBob->messageId},
                         {"column", "content"}, {"value", "Hello Bob"}}));
    EXPECT_TRUE(aliceStores(bobId, *toBob->messageId, "isSend", 1)) << "no receipt for Alice's text";

    const json sent = ask({{"op", "sendText"}, {"to", aliceId}, {"text", "Hello Alice"}});
    ASSERT_TRUE(sent.value("ok", false));
    const std::string toAliceId = sent.value("messageId", "");
    EXPECT_TRUE(aliceStores(bobId, toAliceId, "content", "Hello Alice"));
    EXPECT_TRUE(bobDoes({{"op", "waitStored"}, {"peer", aliceId}, {"messageId", toAliceId},
                         {"column", "isSend"}, {"value", 1}}))
        << "no receipt for Bob's text";

    // Both messages in both users' own SQLite files.
    const std::string bobDb = ask({{"op", "dbFile"}}).value("path", "");
    for (const auto& [db, peer] : {std::pair{StackClient::myDbFile(), bobId}, std::pair{bobDb, aliceId}}) {
        EXPECT_EQ(StackClient::storedValue(db, peer, *toBob->messageId, "content"), json("Hello Bob")) << db;
        EXPECT_EQ(StackClient::storedValue(db, peer, toAliceId, "content"), json("Hello Alice")) << db;
    }

    // The second device got Alice's copies of both: her own text and Bob's.
    EXPECT_TRUE(alice->runUntil([&] { return deviceGotCopy(*toBob->messageId) && deviceGotCopy(toAliceId); }))
        << "the second device got no relayed copy";

    // The archive has both, from what Prosody routed.
    StackClient::Result history;
    EXPECT_TRUE(alice->runUntil([&] {
        history = alice->request([&](ZPServer& s, const auto& to) {
            s.history().QV_vornelMsgsWithReceiver(bobId, 0, kEndOfTime, 0, to);
        });
        return history.ok() && history.array.size() >= 2;
    })) << history.dict.dump();
    std::vector<std::string> archived;
    for (const auto& item : history.array) archived.push_back(item.value("messageId", ""));
    EXPECT_NE(std::find(archived.begin(), archived.end(), *toBob->messageId), archived.end());
    EXPECT_NE(std::find(archived.begin(), archived.end(), toAliceId), archived.end());

    // ---- a group room: Alice creates it with Bob as a member, both talk ----------------
    Msg named;
    named.setMsgId();
    const std::string roomJid = *named.messageId;
    QV_RoomData room;
    room.roomJid = roomJid;
    room.name = "Weekend";
    room.desc = "plans";
    const auto created = alice->request([&](ZPServer& s, const auto& to) {
        s.rooms().addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(room, json::array({bobId}), false, false,
                                                                     0, to);
    });
    ASSERT_TRUE(created.ok()) << created.dict.dump();
    ASSERT_TRUE(alice->enterRoom(roomJid, "Weekend", true)) << "Alice's session did not create the room";
    const json joined = ask({{"op", "joinRoom"}, {"room", roomJid}, {"title", "Weekend"}});
    ASSERT_TRUE(joined.value("ok", false)) << joined.dump();
    EXPECT_EQ(joined["rooms"], json::array({roomJid})) << "the API lists the room for Bob";

    auto toRoom = alice->sendText(roomJid, "Saturday?", true);
    EXPECT_TRUE(bobDoes({{"op", "waitStored"}, {"peer", roomJid}, {"messageId", *toRoom->messageId},
                         {"column", "content"}, {"value", "Saturday?"}}));
    EXPECT_TRUE(aliceStores(roomJid, *toRoom->messageId, "isSend", 1)) << "no receipt from the room";
    const json answer = ask({{"op", "sendText"}, {"to", roomJid}, {"text", "Saturday!"}, {"room", true}});
    ASSERT_TRUE(answer.value("ok", false));
    const std::string fromBobId = answer.value("messageId", "");
    EXPECT_TRUE(aliceStores(roomJid, fromBobId, "content", "Saturday!"));
    EXPECT_TRUE(bobDoes({{"op", "waitStored"}, {"peer", roomJid}, {"messageId", fromBobId},
                         {"column", "isSend"}, {"value", 1}}));
    for (const auto& [db, id] : {std::pair{bobDb, *toRoom->messageId}, std::pair{StackClient::myDbFile(), fromBobId}})
        EXPECT_TRUE(StackClient::storedValue(db, roomJid, id, "content").has_value()) << db;

    // The room's history comes from the archive as well.
    StackClient::Result roomHistory;
    EXPECT_TRUE(alice->runUntil([&] {
        roomHistory = alice->request([&](ZPServer& s, const auto& to) {
            s.history().QV_vornelMucMsgsWithRoomId(roomJid, 0, kEndOfTime, 0, 50, to);
        });
        return roomHistory.ok() && roomHistory.array.size() >= 2;
    })) << roomHistory.dict.dump();

    device->disconnect();
    EXPECT_EQ(bob->quit(), 0) << "Bob's process did not end cleanly";
}

TEST_F(StackEndToEndTest, AfterARestartUsersSignInAgainAndTheirHistoryComesBack) {
    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    // Bob registers from this device too, then talks over a raw client.
    std::string bobId, bobXmppPassword;
    ASSERT_TRUE(signUpForRawClient("13900000012", "bob-pw", "Bob", bobId, bobXmppPassword));
    ASSERT_TRUE(alice->signUp("13900000011", "alice-pw", "Alice").ok());
    ASSERT_TRUE(alice->signIn("13900000011", "alice-pw").ok());
    const std::string aliceId = StackClient::myUserId();
    ASSERT_TRUE(alice->loginXmpp());

    std::vector<platform::XmlElement> bobGot;
    auto bob = rawClient(bobId, bobXmppPassword, bobGot);

    const Msg fromBob = *sendRawText(*bob, bobId, aliceId, stack->xmpp().jid(aliceId), "Before the restart");
    ASSERT_TRUE(aliceStores(bobId, *fromBob.messageId, "content", "Before the restart"));
    auto mine = alice->sendText(bobId, "And after it");
    ASSERT_TRUE(aliceStores(bobId, *mine->messageId, "isSend", 1));
    ASSERT_TRUE(alice->runUntil([&] { return stack->archived(*fromBob.messageId) && stack->archived(*mine->messageId); }))
        << "the archive feed did not bring both messages";
    // Alice's acknowledgement of Bob's message has reached the server, which
    // then keeps nothing for her.
    ASSERT_TRUE(alice->runUntil([&] {
        for (const auto& batch : stack->xmpp().ackBatches())
            if (std::find(batch.ids.begin(), batch.ids.end(), *fromBob.messageId) != batch.ids.end()) return true;
        return false;
    }));

    // ---- the stack stops and starts again on its data; Alice's device is new -----------
    bob->disconnect();
    bob.reset();
    const std::string aliceDb = StackClient::myDbFile();
    ZPXMPP::resetForTesting();
    ZPMultipleLogin::resetForTesting();
    platform::HttpClient::shared().resetForTesting();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(aliceDb + suffix);
    stack->restart();

    // Both sign in again, over HTTP and over XMPP.
    const auto bobAgain = alice->request([](ZPServer& s, const auto& to) {
        QV_ZPUserObject u;
        u.profile().phone = "13900000012";
        u.profile().areaCode = "86";
        u.profile().password = *ZPServer::QV_getMD5StringWithStr(std::string("bob-pw"));
        s.isLogin = false;
        s.login(u, 0, to);
    });
    ASSERT_TRUE(bobAgain.ok()) << bobAgain.dict.dump();
    EXPECT_EQ(std::to_string(bobAgain.dict.value("userId", int64_t{0})), bobId);
    bob = rawClient(bobId, bobXmppPassword, bobGot);
    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    ASSERT_TRUE(alice->signIn("13900000011", "alice-pw").ok());
    EXPECT_EQ(StackClient::myUserId(), aliceId);

    // The history comes back through the history endpoints into the new store.
    const auto recent = alice->request(
        [](ZPServer& s, const auto& to) { s.history().QV_getLastChatListWithStartTime(0.0, to); });
    ASSERT_TRUE(recent.ok());
    ASSERT_EQ(recent.array.size(), 1u);
    EXPECT_EQ(recent.array[0].value("jid", ""), bobId);
    EXPECT_EQ(recent.array[0].value("content", ""), "And after it");
    const auto history = alice->request([&](ZPServer& s, const auto& to) {
        s.history().QV_vornelMsgsWithReceiver(bobId, 0, kEndOfTime, 0, to);
    });
    ASSERT_TRUE(history.ok());
    ASSERT_EQ(history.array.size(), 2u);
    EXPECT_FALSE(StackClient::storedValue(aliceDb, bobId, *fromBob.messageId, "content").has_value());
    Msg::sharedInstance()->getHistory(history.array, bobId);
    EXPECT_EQ(StackClient::storedValue(aliceDb, bobId, *fromBob.messageId, "content"), json("Before the restart"));
    EXPECT_EQ(StackClient::storedValue(aliceDb, bobId, *mine->messageId, "content"), json("And after it"));
    EXPECT_EQ(StackClient::storedValue(aliceDb, bobId, *fromBob.messageId, "fromUserId"), json(bobId));

    EXPECT_TRUE(alice->loginXmpp()) << "Alice's XMPP account did not survive the restart";
    auto later = alice->sendText(bobId, "Still here");
    EXPECT_TRUE(aliceStores(bobId, *later->messageId, "isSend", 1));
    bob->disconnect();
}

// Prosody keeps what it routed while the API server is away and posts it
// when the server is back.
TEST_F(StackEndToEndTest, TheArchiveFeedCatchesUpAfterTheApiServerWasAway) {
    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    std::vector<std::string> ids, passwords;
    for (const char* phone : {"13900000021", "13900000022"}) {
        const auto up = alice->signUp(phone, "pw", "User");
        ASSERT_TRUE(up.ok()) << up.dict.dump();
        ids.push_back(std::to_string(up.dict.value("userId", int64_t{0})));
        passwords.push_back(ZPXMPP::getXMPPLoginPwsWith(ZPServer::QV_getMD5StringWithStr(std::string("pw")),
                                                        up.dict.value("salt", std::string())));
    }
    std::vector<platform::XmlElement> firstGot, secondGot;
    auto first = rawClient(ids[0], passwords[0], firstGot);
    auto second = rawClient(ids[1], passwords[1], secondGot);

    platform::HttpClient::shared().resetForTesting();
    stack->api().stop();
    const auto m = sendRawText(*first, ids[0], ids[1], stack->xmpp().jid(ids[1]), "while the archive is away");
    ASSERT_TRUE(alice->runUntil([&] {
        return std::any_of(secondGot.begin(), secondGot.end(),
                           [&](const platform::XmlElement& e) { return e.id() == *m->messageId; });
    })) << "Prosody did not deliver the message";
    EXPECT_FALSE(stack->archived(*m->messageId));

    stack->api().start();
    EXPECT_TRUE(alice->runUntil([&] { return stack->archived(*m->messageId); }))
        << "the feed did not post the message again";
    first->disconnect();
    second->disconnect();
}

TEST_F(StackEndToEndTest, AMessageToAUserOffXmppIsPushedToTheDeviceTheSignInBoundAndKeptWhileItIsAway) {
    auto& notifications = NotificationTestServer::shared();
    notifications.clear();
    platform::DesktopNotifications::resetForTesting();
    auto& push = platform::PushService::shared();
    auto app = RecordingPushApp::install();
    push.setServiceUrl(stack->api().baseUrl() + "push/");
    push.registerForRemoteNotifications();
    ASSERT_TRUE(alice->runUntil([&] { return app->tokens.size() == 1 && push.isReceiving(); }));
    // As the app delegate keeps it for the sign-in.
    const std::string token = platform::hexEncode(app->tokens[0]);
    platform::UserDefaults::standard().set("apnsToken", token);

    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    std::string bobId, bobXmppPassword;
    ASSERT_TRUE(signUpForRawClient("13900000032", "bob-pw", "Bob", bobId, bobXmppPassword));
    ASSERT_TRUE(alice->signUp("13900000031", "alice-pw", "Alice").ok());
    ASSERT_TRUE(alice->signIn("13900000031", "alice-pw").ok());
    const std::string aliceId = StackClient::myUserId();

    // What the stack holds, read on a connection of its own.
    auto stored = [&](const std::string& sql, const std::string& key) -> std::optional<std::string> {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return std::nullopt;
        auto rs = opened.database->executeQuery(sql, key);
        return rs.next() ? std::optional<std::string>(rs.stringForColumn(0)) : std::nullopt;
    };
    // The sign-in binds the token at once and the channel id two seconds later.
    ASSERT_TRUE(alice->runUntil([&] {
        return stored("SELECT token FROM push_tokens WHERE userId = ? AND isVoip = 0 AND deviceId = '2'", aliceId) ==
                   token &&
               stored("SELECT channelId FROM push_channels WHERE userId = ? AND deviceId = '2'", aliceId) ==
                   platform::PushService::channelId();
    })) << "the stack did not record what the sign-in bound";

    // Alice is not on XMPP: Bob's message is pushed to her device.
    std::vector<platform::XmlElement> bobGot;
    auto bob = rawClient(bobId, bobXmppPassword, bobGot);
    const Msg text = *sendRawText(*bob, bobId, aliceId, stack->xmpp().jid(aliceId), "Are you there?");
    ASSERT_TRUE(alice->runUntil([&] { return !app->delivered.empty() && !notifications.shown().empty(); }));
    const auto shown = notifications.shown().front();
    EXPECT_EQ(shown.summary, "Bob");
    EXPECT_EQ(shown.body, "Are you there?");
    const json payload = app->delivered[0].payload;
    EXPECT_EQ(app->delivered[0].delivery, platform::PushDelivery::Received);
    EXPECT_EQ(payload.value("from", ""), bobId);
    EXPECT_EQ(payload.value("messageType", ""), "1");
    EXPECT_EQ(payload.value("messageId", ""), *text.messageId);

    notifications.click(shown.id);
    ASSERT_TRUE(alice->runUntil([&] { return app->delivered.size() == 2; }));
    EXPECT_EQ(app->delivered[1].delivery, platform::PushDelivery::Tapped);
    EXPECT_EQ(app->delivered[1].payload, payload);

    // While no process of the app receives, the next one is kept, and the
    // next start gets it as its launch payload.
    push.unregisterForRemoteNotifications();
    sendRawText(*bob, bobId, aliceId, stack->xmpp().jid(aliceId), "Still there?");
    ASSERT_TRUE(alice->runUntil([&] { return stored("SELECT count(*) FROM push_kept WHERE token = ?", token) == "1"; }))
        << "the stack did not keep the payload";
    push.registerForRemoteNotifications();
    ASSERT_TRUE(alice->runUntil([&] { return app->delivered.size() == 3; }));
    EXPECT_EQ(app->tokens.size(), 2u);
    EXPECT_EQ(app->tokens.back(), app->tokens.front()) << "one install keeps its token";
    EXPECT_EQ(app->delivered[2].delivery, platform::PushDelivery::Launch);
    EXPECT_EQ(app->delivered[2].payload["aps"]["alert"].value("body", ""), "Still there?");
    EXPECT_EQ(stored("SELECT count(*) FROM push_kept WHERE token = ?", token), "0");
}

// The phone book's numbers go up at sign-in and when the phone book
// changes; those of users of the stack come back as unseen contacts.
TEST_F(StackEndToEndTest, NumbersOfStackUsersInThePhoneBookComeBackAsUnseenContacts) {
    const auto writeBook = [](const std::string& text) {
        ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::library()));
        ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::PhoneContacts::filePath(), text));
    };
    const auto unseen = [] {
        std::set<std::string> names;
        for (const auto& row : ZPAddressBook::sharedInstance()->doFetchUnread())
            names.insert(row->toUserName + "/" + row->addressBookName);
        return names;
    };
    // The numbers the stack keeps for a user.
    const auto storedNumbers = [&](const std::string& userId) {
        std::set<std::string> numbers;
        auto opened =
            platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return numbers;
        auto rs = opened.database->executeQuery("SELECT toTelephone FROM address_books WHERE userId = ?", userId);
        while (rs.next()) numbers.insert(rs.stringForColumn(0));
        return numbers;
    };
    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    ASSERT_TRUE(alice->signUp("13900000082", "bob-pw", "Bob").ok());
    ASSERT_TRUE(alice->signUp("13900000083", "carol-pw", "Carol").ok());
    const auto up = alice->signUp("13900000081", "alice-pw", "Alice");
    ASSERT_TRUE(up.ok()) << up.dict.dump();
    const std::string aliceId = std::to_string(up.dict.value("userId", int64_t{0}));

    writeBook("139 0000 0082\tBob\n13800000000\tStranger\n");
    ASSERT_TRUE(alice->signIn("13900000081", "alice-pw").ok());
    ASSERT_TRUE(alice->runUntil([&] { return unseen() == std::set<std::string>{"Bob/Bob "}; }))
        << "unseen: " << unseen().size();
    EXPECT_EQ(storedNumbers(aliceId), (std::set<std::string>{"8613900000082", "8613800000000"}));

    // Carol joins the phone book: she is uploaded and comes back too.
    writeBook("139 0000 0082\tBob\n13800000000\tStranger\n+86 139 0000 0083\tCarol\n");
    ASSERT_TRUE(alice->runUntil([&] { return unseen().size() == 2; })) << "unseen: " << unseen().size();
    EXPECT_TRUE(unseen().count("Carol/Carol "));
    EXPECT_EQ(storedNumbers(aliceId), (std::set<std::string>{"8613900000082", "8613800000000", "8613900000083"}));
}

// A friend's read-once text that burnt here comes back by no road, in a
// chat or a room: not as the last chat the server lists at the next start,
// not from the archive's history, not when it is delivered again; and no
// file keeps its text. The friend's client names its stanzas by other ids
// than its bodies do, so the archive names the messages by ids the burn
// never saw.
TEST_F(StackEndToEndTest, ABurntReadOnceTextComesBackByNoRoadAndNoFileKeepsIt) {
    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    std::string bobId, bobXmppPassword;
    ASSERT_TRUE(signUpForRawClient("13900000092", "bob-pw", "Bob", bobId, bobXmppPassword));
    const std::string aliceId = aliceOnline("13900000091");
    ASSERT_FALSE(aliceId.empty());
    std::vector<platform::XmlElement> bobGot;
    auto bob = rawClient(bobId, bobXmppPassword, bobGot);
    const std::string roomJid = newRoomJid();
    ASSERT_FALSE(aliceMakesRoom(roomJid, "Secrets", json::array({bobId})).empty());
    ASSERT_TRUE(rawEntersRoom(*bob, bobId, roomJid));

    constexpr const char* kSecret = "SECRET-BURN-7731";
    struct Road {
        const char* name;
        std::string conversation;
        std::string toJid;
        bool inRoom;
    };
    const Road roads[] = {
        {"a chat", bobId, stack->xmpp().jid(aliceId), false},
        {"a room", roomJid, roomJid + "@" + stack->xmpp().mucDomain(), true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string& chat = road.conversation;
        Msg earlier = rawRecord(Msg::kTypeText, bobId, road.inRoom ? roomJid : aliceId, "an earlier line");
        sendRawRecord(*bob, earlier, road.toJid, platform::xmppstanza::newId(), road.inRoom);
        ASSERT_TRUE(aliceStores(chat, *earlier.messageId, "content", "an earlier line"));

        Msg secret = rawRecord(Msg::kTypeText, bobId, road.inRoom ? roomJid : aliceId, kSecret);
        secret.isReadDel = 1;
        const std::string stanzaId = platform::xmppstanza::newId();
        sendRawRecord(*bob, secret, road.toJid, stanzaId, road.inRoom);
        ASSERT_TRUE(aliceStores(chat, *secret.messageId, "content", kSecret));
        ASSERT_TRUE(alice->runUntil([&] { return stack->archived(stanzaId); }));

        // Opened, and its countdown ends.
        ZPXMPP::sharedInstance().readDelete(ZPXMPP::sharedInstance().findMessageWithUserId(chat, *secret.messageId));
        ASSERT_FALSE(StackClient::storedValue(StackClient::myDbFile(), chat, *secret.messageId, "content"));
        EXPECT_NE(preview(chat).find("an earlier line"), std::string::npos) << preview(chat);

        // The next start: the server's last chat of the conversation is the
        // burnt one, by the archive's id.
        const json recent = lastChatsMerged();
        const auto item = std::find_if(recent.begin(), recent.end(),
                                       [&](const json& i) { return i.value("jid", "") == chat; });
        ASSERT_NE(item, recent.end());
        EXPECT_EQ(item->value("messageId", ""), stanzaId);
        EXPECT_NE(preview(chat).find("an earlier line"), std::string::npos) << preview(chat);
        // The chat screen's history sync.
        historyImported(chat, road.inRoom);
        EXPECT_TRUE(StackClient::storedValue(StackClient::myDbFile(), chat, *earlier.messageId, "content"));
        EXPECT_FALSE(StackClient::storedValue(StackClient::myDbFile(), chat, *secret.messageId, "content"));
        EXPECT_FALSE(StackClient::storedValue(StackClient::myDbFile(), chat, stanzaId, "content"));
        // Delivered again (as the server does before it has the
        // acknowledgement; in a room as a replayed history), then a text.
        sendRawRecord(*bob, secret, road.toJid, stanzaId, road.inRoom);
        Msg after = rawRecord(Msg::kTypeText, bobId, road.inRoom ? roomJid : aliceId, "a later line");
        sendRawRecord(*bob, after, road.toJid, platform::xmppstanza::newId(), road.inRoom);
        ASSERT_TRUE(aliceStores(chat, *after.messageId, "content", "a later line"));
        EXPECT_FALSE(StackClient::storedValue(StackClient::myDbFile(), chat, *secret.messageId, "content"));
        EXPECT_EQ(preview(chat).find(kSecret), std::string::npos);
    }

    // Neither the database, its log nor the extensions' copy holds the text.
    ZPSharedDatabaseCopy::shared().flush();
    alice->settle(0.5);
    const std::string db = StackClient::myDbFile();
    const std::string copy = platform::AppPaths::sharedContainer() + "/" + aliceId + ".db";
    ASSERT_FALSE(fileBytes(copy).empty());
    for (const std::string& file : {db, db + "-wal", copy})
        EXPECT_EQ(fileBytes(file).find(kSecret), std::string::npos) << file;
    bob->disconnect();
}

// What the server's last-chat list and history pages bring passes the
// admission a delivered message passes: a plain member's dissolution of
// the room, a stranger's one-to-one "member joined" command and his forged
// feed reminder, each refused when it came, leave no preview and no stored
// message by those roads either.
TEST_F(StackEndToEndTest, MessagesRefusedWhenTheyCameStayOutOfTheLastChatsAndTheHistory) {
    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    std::string cyId, cyXmppPassword, danId, danXmppPassword;
    ASSERT_TRUE(signUpForRawClient("13900000102", "cy-pw", "Cy", cyId, cyXmppPassword));
    ASSERT_TRUE(signUpForRawClient("13900000103", "dan-pw", "Dan", danId, danXmppPassword));
    const std::string aliceId = aliceOnline("13900000101");
    ASSERT_FALSE(aliceId.empty());
    std::vector<platform::XmlElement> cyGot, danGot;
    auto cy = rawClient(cyId, cyXmppPassword, cyGot);
    auto dan = rawClient(danId, danXmppPassword, danGot);
    const std::string roomJid = newRoomJid();
    // Alice owns the room; Cy is a plain member.
    ASSERT_FALSE(aliceMakesRoom(roomJid, "Club", json::array({cyId})).empty());
    ASSERT_TRUE(rawEntersRoom(*cy, cyId, roomJid));
    const std::string roomAddress = roomJid + "@" + stack->xmpp().mucDomain();

    Msg hello = rawRecord(Msg::kTypeText, cyId, roomJid, "hello club");
    sendRawRecord(*cy, hello, roomAddress, platform::xmppstanza::newId(), true);
    ASSERT_TRUE(aliceStores(roomJid, *hello.messageId, "content", "hello club"));
    const std::string roomPreview = preview(roomJid);

    Msg dissolved = rawRecord(Msg::kTypeRoomDissolved, cyId, roomJid, "");
    dissolved.objectId = roomJid;
    const std::string dissolvedId = platform::xmppstanza::newId();
    sendRawRecord(*cy, dissolved, roomAddress, dissolvedId, true);
    Msg joined = rawRecord(Msg::kTypeRoomMemberJoined, danId, aliceId, "invited");
    joined.objectId = roomJid;
    const std::string joinedId = platform::xmppstanza::newId();
    sendRawRecord(*dan, joined, stack->xmpp().jid(aliceId), joinedId);
    Msg reminder = rawRecord(Msg::kTypeBlogMention, danId, aliceId, "forged reminder 304");
    const std::string reminderId = platform::xmppstanza::newId();
    sendRawRecord(*dan, reminder, stack->xmpp().jid(aliceId), reminderId);
    // Handled (and refused) as they came, and archived.
    for (const std::string* id : {&dissolvedId, &joinedId, &reminderId}) {
        ASSERT_TRUE(aliceAcknowledged(*id)) << *id;
        ASSERT_TRUE(alice->runUntil([&] { return stack->archived(*id); })) << *id;
    }
    EXPECT_EQ(preview(roomJid), roomPreview);
    EXPECT_EQ(preview(danId).find("invited"), std::string::npos);

    // The next start: the last chats of the room and of Dan are those.
    const json recent = lastChatsMerged();
    std::set<std::string> lastIds;
    for (const auto& item : recent) lastIds.insert(item.value("messageId", ""));
    EXPECT_TRUE(lastIds.count(dissolvedId) && lastIds.count(reminderId)) << recent.dump();
    alice->settle(3); // any opening line of a conversation without a row
    EXPECT_EQ(preview(roomJid), roomPreview);
    EXPECT_EQ(ZPInteger(QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid)->groupStatus), 0);
    for (const char* text : {"invited", "forged reminder 304"}) EXPECT_EQ(preview(danId).find(text), std::string::npos);
    EXPECT_FALSE(QV_ZPMessageObject::isRecentChat(danId));

    // The chat screen's history sync of both; the member's text, gone from
    // this device, comes back from it.
    ASSERT_TRUE(ZPXMPP::sharedInstance().deleteMessageWithUserId(roomJid, *hello.messageId));
    historyImported(roomJid, true);
    historyImported(danId, false);
    EXPECT_EQ(StackClient::storedValue(StackClient::myDbFile(), roomJid, *hello.messageId, "fromUserId"), json(cyId));
    EXPECT_FALSE(StackClient::storedValue(StackClient::myDbFile(), roomJid, *dissolved.messageId, "type"));
    for (const Msg* m : {&joined, &reminder})
        EXPECT_FALSE(StackClient::storedValue(StackClient::myDbFile(), danId, *m->messageId, "type"));
    EXPECT_EQ(preview(roomJid), roomPreview);
    cy->disconnect();
    dan->disconnect();
}

} // namespace
