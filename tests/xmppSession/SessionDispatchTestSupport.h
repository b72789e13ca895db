#pragma once

// Fixture of the tests of what received messages do by type and sender: the
// session signed in as kMe against a real Prosody, with raw clients for the
// other parties:
//   peer()    kPeer, an ordinary user, the owner of the rooms made here;
//   member()  kThird, an ordinary user, a plain member of those rooms;
//   system()  kSystem ("10000"), the system account of the build settings;
//   payment() kPayment ("1100"), the payment account.
// The system and payment accounts are ordinary Prosody users: only the
// build settings (set here as the built-in ones have them) make them special.
//
// A room (makeRoom) is made on the MUC host with raw XEP-0045 presences: the
// owner enters first (an instant room: "muc_room_locking = false"), then the
// session and the member; its row and its members' roles are stored in the
// session user's database as the groups screens leave them. The room itself
// speaks through mod_zin_room_control (roomSends): a group-chat message from
// the room's bare JID, as the chat server sends its room-control messages.
//
// The API client talks to the fixture's loopback HTTP server (`http`), which
// answers "vornel/emptyMyMsg" and "user/logout" with {"resultCode":1};
// apiCalls() shows what reached it.
//
// Waits run the loop (real time bounded, the manual clock moved on by the
// streams' 50 ms tick each round); nothing sleeps. An outcome that should
// not happen is checked after a marker: an ordinary text sent the same way
// after the case, whose arrival shows the case was handled.

#include "SessionTestSupport.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "Database.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "XmppStanza.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SessionDispatchTest : public SessionTest {
protected:
    using Msg = QV_ZPMessageObject;
    using Json = nlohmann::json;

    static constexpr const char* kSystem = "10000";
    static constexpr const char* kPayment = "1100";
    // The test module's namespace.
    static constexpr const char* kRoomControlNs = "urn:zin:test:room-control";
    // Stored member roles.
    static constexpr int kOwner = 1;
    static constexpr int kAdmin = 2;
    static constexpr int kPlain = 3;

    struct Room {
        std::string name;   // the room's JID as the app names it (its node)
        std::string roomId; // the server's id of the room (member table)
        std::string address; // the bare JID on the MUC host
    };

    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        options.users.push_back({kSystem, std::string(kSystem) + "-secret"});
        options.users.push_back({kPayment, std::string(kPayment) + "-secret"});
        options.mucModules.push_back("zin_room_control");
        // New rooms take occupants and messages at once.
        options.extraConfig.push_back("muc_room_locking = false");
    }

    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure()) return;
        BuildSettings::shared().set("systemAccounts", Json::array({kSystem}));
        BuildSettings::shared().set("paymentAccounts", Json::array({kPayment}));
        for (const char* path : {"/vornel/emptyMyMsg", "/user/logout"})
            http.reply("POST", path, TestReply::json(R"({"resultCode":1})"));
        ASSERT_TRUE(loginAndWait()) << prosody().logText();
        peer_ = connectPeer(kPeer);
        member_ = connectPeer(kThird);
        system_ = connectPeer(kSystem);
        payment_ = connectPeer(kPayment);
        ASSERT_TRUE(peer_->stream().isConnected() && member_->stream().isConnected() &&
                    system_->stream().isConnected() && payment_->stream().isConnected());
    }

    void TearDown() override {
        peer_.reset();
        member_.reset();
        system_.reset();
        payment_.reset();
        SessionTest::TearDown();
    }

    SessionPeer& peer() { return *peer_; }
    SessionPeer& member() { return *member_; }
    SessionPeer& system() { return *system_; }
    SessionPeer& payment() { return *payment_; }
    // The session's own full JID.
    std::string myJid() { return session().stream()->config().jid; }

    // ---- message records -------------------------------------------------------------------

    // A message record body (the wire format of QV_ZPMessageObject), sent now.
    static Json record(int type, const std::string& from, const std::string& to, const std::string& content = {}) {
        Json body = {{"type", type},
                     {"fromUserId", from},
                     {"fromUserName", "N" + from},
                     {"toUserId", to},
                     {"timeSend", platform::wallNow()},
                     {"deleteTime", 0}};
        if (!content.empty()) body["content"] = content;
        return body;
    }
    static Json text(const std::string& from, const std::string& to, const std::string& content) {
        return record(Msg::kTypeText, from, to, content);
    }

    // A chat stanza from a raw client to the session; its id.
    std::string sendChat(SessionPeer& from, const Json& body, const std::string& id = {}) {
        const std::string messageId = id.empty() ? platform::xmppstanza::newId() : id;
        from.sendChat(myJid(), body.dump(), messageId);
        return messageId;
    }
    // A group-chat stanza from a raw client (an occupant) to the room; its id.
    std::string sendGroupchat(SessionPeer& from, const Room& room, const Json& body, const std::string& id = {}) {
        const std::string messageId = id.empty() ? platform::xmppstanza::newId() : id;
        auto message = platform::XmlElement::message("groupchat", room.address, messageId);
        message.setBody(body.dump());
        from.send(message);
        return messageId;
    }
    // The room itself sends the body to every occupant (through the test
    // module; the owner's client gives the command). True once the server
    // confirmed it.
    bool roomSends(const Room& room, const Json& body, const std::string& id) {
        const std::size_t before = peer_->messages.size();
        peer_->send(roomControlOrder(prosody().mucDomain(), room.name, id, body.dump()));
        return peer_->waitFor([&] { return roomControlConfirmed(peer_->messages, before, id); });
    }

    // ---- rooms -----------------------------------------------------------------------------

    // A room owned by peer() with the session and member() as occupants,
    // stored in my database with the given roles (the others' roles are
    // kOwner for the peer, kPlain for me and the member unless given).
    Room makeRoom(const std::string& name, std::vector<std::pair<std::string, int>> roles = {}) {
        Room room{name, "rid-" + name, name + "@" + prosody().mucDomain()};
        EXPECT_TRUE(enter(*peer_, room, kPeer)) << "the owner could not make room " << name;
        EXPECT_TRUE(sessionEnters(room)) << "the session could not enter room " << name;
        EXPECT_TRUE(enter(*member_, room, kThird)) << "the member could not enter room " << name;
        std::vector<std::pair<std::string, int>> all = {{kPeer, kOwner}, {kMe, kPlain}, {kThird, kPlain}};
        for (const auto& [user, role] : roles) {
            bool found = false;
            for (auto& entry : all) {
                if (entry.first != user) continue;
                entry.second = role;
                found = true;
            }
            if (!found) all.emplace_back(user, role);
        }
        storeRoom(room, all);
        return room;
    }

    // The room's row and its members' roles in my database.
    static void storeRoom(const Room& room, const std::vector<std::pair<std::string, int>>& roles) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = room.name;
        row->userNickname = "Room " + room.name;
        row->roomId = room.roomId;
        EXPECT_TRUE(row->insertRoom()) << "room row " << room.name;
        EXPECT_TRUE(memberData::storeRoomMembers(room.roomId, namedRoomMembers(room.roomId, roles))) << "members of " << room.name;
    }

    // A raw client enters the room as `nick` with no history; true once in.
    bool enter(SessionPeer& client, const Room& room, const std::string& nick) {
        const std::string self = room.address + "/" + nick;
        const std::size_t before = client.presences.size();
        client.send(joinPresence(self));
        std::optional<platform::XmlElement> answer;
        client.waitFor([&] {
            for (std::size_t i = before; i < client.presences.size(); ++i)
                if (client.presences[i].from() == self) answer = client.presences[i];
            return answer.has_value();
        });
        return answer && answer->type() != "error";
    }
    // The session enters the room as the app does (its room pool, which
    // keeps the occupants the room shows); true once the owner sees it in.
    bool sessionEnters(const Room& room) {
        const std::string self = room.address + "/" + kMe;
        const std::size_t before = peer_->presences.size();
        if (!session().roomPool().joinRoom(room.name, "Room " + room.name, false)) return false;
        return runUntil([&] {
            for (std::size_t i = before; i < peer_->presences.size(); ++i)
                if (peer_->presences[i].from() == self && peer_->presences[i].type().empty()) return true;
            return false;
        });
    }
    static platform::XmlElement joinPresence(const std::string& occupant) {
        auto presence = platform::XmlElement::presence({}, occupant);
        presence.addChild("x", platform::xmppns::kMuc).addChild("history").setAttribute("maxstanzas", "0");
        return presence;
    }

    // ---- the store and the API server ---------------------------------------------------------

    // The stored message of a conversation (a peer id or a room's name), or null.
    std::shared_ptr<Msg> row(const std::string& conversation, const std::string& id) {
        return session().findMessageWithUserId(conversation, id);
    }
    // Waits until the conversation holds that message.
    bool waitForRow(const std::string& conversation, const std::string& id, double seconds = kPatienceSeconds) {
        return runUntil([&] { return row(conversation, id) != nullptr; }, seconds);
    }
    // Waits until a notification was posted (at least `count` times).
    template <class Payload>
    bool waitFor(const NotificationRecorder<Payload>& recorder, int count = 1, double seconds = kPatienceSeconds) {
        return runUntil([&] { return recorder.count >= count; }, seconds);
    }
    // A text after a case, sent the same way; true once it is stored, so
    // the case before it has been handled.
    bool chatMarker(SessionPeer& from, const std::string& fromId) {
        const std::string id = sendChat(from, text(fromId, kMe, "marker"));
        return waitForRow(fromId, id);
    }
    bool groupMarker(SessionPeer& from, const std::string& fromId, const Room& room) {
        const std::string id = sendGroupchat(from, room, text(fromId, room.name, "marker"));
        return waitForRow(room.name, id);
    }

    // The requests the API server got for a path ("vornel/emptyMyMsg").
    std::vector<RecordedRequest> apiCalls(const std::string& path) { return http.requestsTo("/" + path); }

    // Whether the server has received the acknowledgement of that id.
    bool acknowledged(const std::string& id) {
        for (const auto& batch : prosody().ackBatches())
            if (std::find(batch.ids.begin(), batch.ids.end(), id) != batch.ids.end()) return true;
        return false;
    }
    // What my database file holds, table by table (every row, every value
    // as text), read on a connection of the test's own: what the app finds
    // when it starts again.
    static std::map<std::string, std::string> databaseContents() {
        std::map<std::string, std::string> contents;
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + kMe + ".db",
                                               platform::OpenMode::ReadOnly);
        EXPECT_TRUE(opened) << opened.error;
        if (!opened) return contents;
        auto& db = *opened.database;
        std::vector<std::string> names;
        auto tables = db.executeQuery("SELECT name FROM sqlite_master WHERE type='table'");
        while (tables.next()) names.push_back(tables.stringForColumn(0));
        tables.close();
        for (const auto& name : names) {
            std::string& rows = contents[name];
            auto rs = db.executeQuery("SELECT * FROM " + platform::Database::quoteIdentifier(name));
            while (rs.next()) {
                for (int i = 0; i < rs.columnCount(); ++i) rows += rs.stringForColumn(i) + '\x1f';
                rows += '\n';
            }
        }
        return contents;
    }

private:
    std::unique_ptr<SessionPeer> peer_;
    std::unique_ptr<SessionPeer> member_;
    std::unique_ptr<SessionPeer> system_;
    std::unique_ptr<SessionPeer> payment_;
};
