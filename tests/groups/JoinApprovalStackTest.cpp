// Letting a stranger into a group that verifies joins, against the whole
// local server stack: Bob (in a client process of his own) finds Ann's
// group by name ("room/list") and asks to join; Ann's client files the
// request as a notice in the group's chat; its link opens the request
// screen, whose confirm sends "room/member/update" with the id; the stack
// tells Bob (907) and his client joins the room; the notice stays confirmed
// in Ann's store. A stranger's invitation and a request for someone else
// are not filed; a member Ann's table misses is fetched, then filed.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "QV_RoomData.h"
#include "QV_ZPRemind_QVCell.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPVerifyDetail_QVVC.h"
#include "TestRun.h"
#include "ZPGroupJoinRequest.h"
#include "ZPGroupNotifications.h"
#include "ZPServer+Room.h"
#include "memberData.h"

ZPCHAT_TEST_TIME_LIMIT("JoinApprovalStackTest", 120);

namespace {

class JoinApprovalStackTest : public GroupStackTest {
protected:
    // Ann's group that verifies joins, made as the group screens make one:
    // on the server, its chat room on Prosody, its row and members stored;
    // the server's room object.
    nlohmann::json makeVerifyRoom(const std::string& name) {
        Msg named;
        named.setMsgId();
        QV_RoomData room;
        room.roomJid = *named.messageId;
        room.name = name;
        room.desc = "by approval";
        const auto created = client->request([&](ZPServer& s, const auto& to) {
            s.rooms().addRoomIsPublicIsNeedVerifyCategoryToView(room, true, true, 0, to);
        });
        EXPECT_TRUE(created.ok()) << created.dict.dump();
        const nlohmann::json entry = created.dict.contains("data") ? created.dict["data"] : created.dict;
        EXPECT_TRUE(client->enterRoom(*room.roomJid, name, true));
        auto row = zpGroupRowOfEntry(entry);
        row->createUserId = annId;
        EXPECT_TRUE(row->insertRoom());
        QV_RoomData stored;
        stored.QV_getDataFromDict(entry);
        return entry;
    }
};

TEST_F(JoinApprovalStackTest, AStrangersRequestFromTheSearchIsFiledConfirmedAndLetsHimIn) {
    const std::string bob = makeUser("13900000681", "Bob", false);
    const std::string cy = makeUser("13900000683", "Cy", false);
    makeUser("13900000682", "Ann", false);
    auto bobsClient = startMember("13900000681", "Bob");
    auto cysClient = startMember("13900000683", "Cy");
    signInAsAnn("13900000682");
    const nlohmann::json entry = makeVerifyRoom("Chess club");
    const std::string jid = entry.value("jid", "");
    const std::string roomId = entry.value("id", "");
    ASSERT_FALSE(jid.empty());
    auto askAs = [&](ClientProcess& who, const std::string& ids, bool isInvite) {
        const auto asked = ask(who, {{"op", "askToJoin"}, {"roomName", "Chess club"}, {"reason", "hello"},
                                     {"userIds", ids}, {"isInvite", isInvite}});
        EXPECT_TRUE(asked.value("ok", false)) << asked.dump();
        return asked.value("messageId", "");
    };

    // Not filed: Cy's invitation (the stack says he is no member), Bob
    // asking for Cy.
    const std::string fromStranger = askAs(*cysClient, bob, false);
    ASSERT_TRUE(client->runUntil([&] {
        return platform::capturedLog().find("a message from \"" + cy + "\", who is no member") != std::string::npos;
    }));
    EXPECT_EQ(served({"room/member/get"}), std::vector<std::string>{"room/member/get failed"});
    const std::string forAnother = askAs(*bobsClient, cy, true);
    const auto marker = ask(*bobsClient, {{"op", "sendText"}, {"to", annId}, {"text", "after the request"}});
    ASSERT_TRUE(client->runUntil([&] { return storedRow(bob, marker.value("messageId", "")) != nullptr; }));
    EXPECT_FALSE(storedRow(jid, fromStranger));
    EXPECT_FALSE(storedRow(jid, forAnother));

    // Bob finds the group and asks; Ann's client files the notice.
    const auto asked = ask(*bobsClient, {{"op", "askToJoin"}, {"roomName", "Chess club"}, {"reason", "I play"}});
    ASSERT_TRUE(asked.value("ok", false)) << asked.dump();
    EXPECT_EQ(asked.value("room", ""), jid);
    const std::string requestId = asked.value("messageId", "");
    ASSERT_TRUE(client->runUntil([&] { return storedRow(jid, requestId) != nullptr; })) << "no notice filed";

    // The group's chat shows it; its link opens the request.
    zpGroupOpenChat(entry, ZPXMPP::sharedInstance().roomPool().getRoom(jid));
    settle();
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(chat);
    const auto shown = std::find_if(chat->array.begin(), chat->array.end(),
                                    [&](const MsgRef& m) { return m && m->messageId == requestId; });
    ASSERT_NE(shown, chat->array.end());
    auto cell = std::dynamic_pointer_cast<QV_ZPRemind_QVCell>(cellAt(*chat, static_cast<int>(shown - chat->array.begin())));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(tapWhenFree(*cell->confirmBtn));
    settle();
    auto request = std::dynamic_pointer_cast<QV_ZPVerifyDetail_QVVC>(navigation->topViewController());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userIds, std::vector<std::string>{bob});
    EXPECT_EQ(request->userNames, std::vector<std::string>{"Bob"});

    // Confirmed: the stack adds him and tells him; his client joins.
    bool toldOfBob = false;
    auto told = platform::observe(zpgroups::kRoomNotification, [&](const std::shared_ptr<QV_ZPRoomRemind>& r) {
        if (r && r->type == 907 && r->objectId == jid && r->toUserId == bob) toldOfBob = true;
    });
    platform::clearCapturedLog();
    ASSERT_TRUE(tapWhenFree(*request->confirmBtn));
    ASSERT_TRUE(client->runUntil([&] { return !request->confirmBtn->isEnabled(); }));
    EXPECT_EQ(served({"room/member/update"}), std::vector<std::string>{"room/member/update ok"});
    EXPECT_EQ(stored("SELECT role FROM room_members WHERE roomId = ? AND userId = ?", {roomId, std::stoll(bob)}),
              "3");
    const auto joined = ask(*bobsClient, {{"op", "waitRoom"}, {"room", jid}, {"name", "Chess club"}, {"seconds", 30}});
    EXPECT_TRUE(joined.value("ok", false)) << joined.dump();

    // Ann's store keeps him as a member and the notice as confirmed.
    memberData finder;
    finder.roomId = roomId;
    const auto member = finder.getCardNameById(bob);
    ASSERT_TRUE(member);
    EXPECT_EQ(member->role, 3);
    const auto notice = storedRow(jid, requestId);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->fileName().value_or(""), "1");
    EXPECT_NE(notice->content.value_or("").find(localized("ZP_VerifyConfirmed")), std::string::npos);

    // A member my table misses: his invitation is filed after one fetch.
    // (Once the room's 907 about him is in and what it asked for is
    // answered: its handling and the chat's refetch store him too.)
    ASSERT_TRUE(client->runUntil([&] { return toldOfBob; })) << "no 907 about Bob";
    ASSERT_TRUE(client->runUntil([] { return ZPServer::sharedServer().arrayConnections.empty(); }));
    settle();
    ASSERT_TRUE(member->remove());
    platform::clearCapturedLog();
    const std::string invitation = askAs(*bobsClient, cy, false);
    ASSERT_TRUE(client->runUntil([&] { return storedRow(jid, invitation) != nullptr; })) << "not filed";
    EXPECT_EQ(served({"room/member/get"}), std::vector<std::string>{"room/member/get ok"});
}

} // namespace
