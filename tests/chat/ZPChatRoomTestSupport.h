#pragma once

// Fixture of the tests of a group chat's room state over a real Prosody:
// the session signed in as kMe, a room kRoomJid on the MUC host with the
// owner (kFriend, a raw client) and a plain member (kThird, a raw client)
// in it besides the session, the room's row and roles stored as the group
// screens leave them, and its chat open. The owner and the member send
// room commands as occupants; the room itself sends through the test
// module mod_zin_room_control, as the chat server sends its own.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ZPChatRoomState.h"
#include "ZPGroupNotifications.h"
#include "ZPMemberRole.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

// A raw client enters the room at that bare address as `nick`, asking for
// no history (making the room when it is new and the server lets it);
// true once in.
inline bool occupyRoom(SessionPeer& client, const std::string& address, const std::string& nick) {
    const std::string self = address + "/" + nick;
    const std::size_t before = client.presences.size();
    auto presence = platform::XmlElement::presence({}, self);
    presence.addChild("x", platform::xmppns::kMuc).addChild("history").setAttribute("maxstanzas", "0");
    client.send(presence);
    bool in = false;
    client.waitFor([&] {
        for (std::size_t i = before; i < client.presences.size(); ++i)
            if (client.presences[i].from() == self) in = client.presences[i].type() != "error";
        return in;
    });
    return in;
}

class ZPChatRoomTest : public ChatScreenTest {
protected:
    using Json = nlohmann::json;
    static constexpr const char* kRoomName = "Team";

    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        ChatScreenTest::configureServer(options);
        options.mucModules.push_back("zin_room_control");
        options.extraConfig.push_back("muc_room_locking = false");
    }
    void TearDown() override {
        owner.reset();
        member.reset();
        ChatScreenTest::TearDown();
    }

    std::string roomAddress() { return std::string(kRoomJid) + "@" + prosody().mucDomain(); }

    // Signed in, the three of us in the room, its row and roles stored.
    void enterRoom(int myRole = zpmember::kMember) {
        ASSERT_TRUE(loginAndWait()) << prosody().logText();
        owner = connectPeer(kFriend, "phone");
        member = connectPeer(kThird, "phone");
        ASSERT_TRUE(occupy(*owner, kFriend)) << prosody().logText();
        const std::size_t before = owner->presences.size();
        chatRoom = session().roomPool().joinRoom(kRoomJid, kRoomName, false);
        ASSERT_TRUE(chatRoom);
        const std::string mine = roomAddress() + "/" + kMe;
        ASSERT_TRUE(runUntil([&] {
            for (std::size_t i = before; i < owner->presences.size(); ++i)
                if (owner->presences[i].from() == mine && owner->presences[i].type().empty()) return true;
            return false;
        })) << "the session did not enter the room";
        ASSERT_TRUE(occupy(*member, kThird));
        roomRow = std::make_shared<QV_ZPUserObject>();
        roomRow->userId = kRoomJid;
        roomRow->userNickname = kRoomName;
        roomRow->roomId = kRoomId;
        ASSERT_TRUE(roomRow->insertRoom());
        ASSERT_TRUE(memberData::storeRoomMembers(
            kRoomId, namedRoomMembers(kRoomId, {{kFriend, zpmember::kOwner},
                                                {kMe, myRole},
                                                {kThird, zpmember::kMember}})));
    }

    // The group's chat, opened as a group list opens it.
    std::shared_ptr<Chat> openRoomChat() {
        auto chat = std::make_shared<Chat>();
        chat->title = kRoomName;
        chat->roomJid = std::string(kRoomJid);
        chat->roomId = std::string(kRoomId);
        chat->chatRoom = chatRoom;
        chat->room = std::make_shared<QV_RoomData>();
        chat->room->roomId = std::string(kRoomId);
        chat->setChatPerson(QV_ZPUserObject::sharedUserInstance()->getUserById(kRoomJid));
        chat->init();
        push(chat);
        return chat;
    }

    // A raw client enters the room as `nick`; true once in.
    bool occupy(SessionPeer& client, const std::string& nick) { return occupyRoom(client, roomAddress(), nick); }

    // A room command of that type as its wire record.
    static Json command(int type, const std::string& from, const std::string& content, const std::string& to = {}) {
        Json body = {{"type", type},         {"fromUserId", from},       {"fromUserName", "N" + from},
                     {"objectId", kRoomJid}, {"fileName", kRoomId},      {"content", content},
                     {"timeSend", platform::wallNow()}, {"deleteTime", 0}};
        if (!to.empty()) {
            body["toUserId"] = to;
            body["toUserName"] = "N" + to;
        }
        return body;
    }
    // An occupant sends the command into the room.
    void occupantSends(SessionPeer& from, const Json& body) {
        auto message = platform::XmlElement::message("groupchat", roomAddress(), platform::xmppstanza::newId());
        message.setBody(body.dump());
        from.send(message);
    }
    // The room itself sends it (the owner's client gives the test module
    // the order); true once the server confirmed it.
    bool roomSends(const Json& body) {
        const std::string id = platform::xmppstanza::newId();
        const std::size_t before = owner->messages.size();
        owner->send(roomControlOrder(prosody().mucDomain(), kRoomJid, id, body.dump()));
        return owner->waitFor([&] { return roomControlConfirmed(owner->messages, before, id); });
    }
    // Waits until the session posted one more room event than `before`.
    template <class Payload>
    bool eventArrived(const NotificationRecorder<Payload>& events, int before) {
        return runUntil([&] { return events.count > before; });
    }
    // A text from the member after a case: once it is stored the case
    // before it has been handled.
    bool memberMarker() {
        const std::string id = platform::xmppstanza::newId();
        Json body = {{"type", Msg::kTypeText}, {"fromUserId", kThird}, {"fromUserName", "N10070"},
                     {"toUserId", kRoomJid},   {"content", "marker"},  {"timeSend", platform::wallNow()},
                     {"deleteTime", 0}};
        auto message = platform::XmlElement::message("groupchat", roomAddress(), id);
        message.setBody(body.dump());
        member->send(message);
        return runUntil([&] { return session().findMessageWithUserId(kRoomJid, id) != nullptr; });
    }

    static int storedRole(const std::string& userId) {
        memberData lookup;
        lookup.roomId = std::string(kRoomId);
        auto found = lookup.getCardNameById(userId);
        return found ? found->role : 0;
    }
    // Whether the input takes text and the keys work (the hold-to-talk
    // button apart).
    static bool inputOpen(Chat& chat) {
        auto& c = chat.composer();
        return c.messageText->isEditable() && c.shareMoreBtn->isEnabled() && c.recordBtnLeft->isEnabled() &&
               c.btnFace->isEnabled() && c.talkTimeLabel->isHidden();
    }
    static bool inputShut(Chat& chat) {
        auto& c = chat.composer();
        return !c.messageText->isEditable() && !c.shareMoreBtn->isEnabled() && !c.recordBtnLeft->isEnabled() &&
               !c.btnFace->isEnabled() && !c.talkTimeLabel->isHidden();
    }

    std::unique_ptr<SessionPeer> owner;
    std::unique_ptr<SessionPeer> member;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    std::shared_ptr<QV_ZPUserObject> roomRow;
};
