// A face-to-face group against the whole local server stack: Ann (this
// process, the screen) and Bob (a client process) placed side by side by
// the location stand-in type 1234; Bob's query makes the stack tell Ann
// (933), whose screen asks again; Ann joins first and owns the group, whose
// chat room the stack made on Prosody; Bob joins it as a member, both in
// the chat room. Cancel's exit reaches the stack after the screen closed.

#include "GroupStackTestSupport.h"

#include "QV_HWTFCodeView.h"
#include "QV_RoomData.h"
#include "QV_ZPFaceCreateRoom_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "TestRun.h"
#include "TextField.h"

#include <fstream>
#include <sstream>

ZPCHAT_TEST_TIME_LIMIT("FaceToFaceStackTest", 120);

namespace {

using Face = QV_ZPFaceCreateRoom_QVVC;

class FaceToFaceStackTest : public GroupStackTest {
protected:
    // Prosody's stored configuration of a persistent room (its affiliations
    // among it); empty when it keeps none.
    std::string prosodyRoomConfig(const std::string& roomJid) const {
        std::string escaped;
        for (char c : "muc." + stack->xmpp().domain()) escaped += c == '.' ? std::string("%2e") : std::string(1, c);
        std::ifstream file(stack->xmpp().dataFolder() + "/" + escaped + "/config/" + roomJid + ".dat");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::shared_ptr<Face> openAndType(const std::string& code) {
        auto face = std::make_shared<Face>();
        face->init();
        navigation->pushViewController(face, false);
        settle();
        auto field = face->codeView->textField.lock();
        EXPECT_TRUE(field && field->isFirstResponder());
        EXPECT_TRUE(driver->typeText(code));
        EXPECT_TRUE(client->runUntil([&] { return !face->joinTip->isHidden(); })) << "no answer shown";
        return face;
    }
    static std::vector<int64_t> ids(const nlohmann::json& members) {
        std::vector<int64_t> out;
        for (const auto& m : members) out.push_back(m.value("userId", int64_t{0}));
        return out;
    }
};

TEST_F(FaceToFaceStackTest, TwoUsersSideBySideMeetByCodeAndTheFirstToJoinOwnsTheGroup) {
    const std::string bobId = makeUser("13900000701", "Bob", false);
    makeUser("13900000702", "Ann", false);
    auto bob = startMember("13900000701", "Bob");
    signInAsAnn("13900000702");
    const std::string geocoder = stack->api().baseUrl();
    // Side by side in Shanghai.
    ASSERT_TRUE(client->locate(31.2304, 121.4737, geocoder));
    ASSERT_TRUE(does(*bob, {{"op", "locate"}, {"latitude", 31.2306}, {"longitude", 121.4739}, {"geocoder", geocoder}}));

    auto face = openAndType("1234");
    const std::string jid = face->jid;
    ASSERT_EQ(jid.size(), 32u);
    EXPECT_EQ(ids(face->array), std::vector<int64_t>{std::stoll(annId)});

    const auto bobs = ask(*bob, {{"op", "faceQuery"}, {"isQuery", 0}, {"password", "1234"}});
    ASSERT_TRUE(bobs.value("ok", false)) << bobs.dump();
    EXPECT_EQ(bobs["data"].value("jid", ""), jid);
    // The stack's 933 makes Ann's screen ask again.
    ASSERT_TRUE(client->runUntil([&] { return face->array.size() == 2; })) << "Ann's grid did not follow";
    EXPECT_EQ(ids(face->array), (std::vector<int64_t>{std::stoll(annId), std::stoll(bobId)}));
    EXPECT_EQ(served({"room/location/query"}).size(), 3u) << "Ann's, Bob's, Ann's refresh";

    // Ann joins first: hers is the group, its chat room made on Prosody.
    ASSERT_TRUE(tapWhenFree(*face->btn));
    ASSERT_TRUE(client->runUntil([&] {
        auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
        return chat && chat->roomJid == jid;
    })) << "the group's chat is not on top";
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    EXPECT_EQ(chat->room->userId, std::stoll(annId));
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->createUserId.value_or(""), annId);
    EXPECT_TRUE(client->runUntil([&] {
        auto pooled = ZPXMPP::sharedInstance().roomPool().getRoom(jid);
        return pooled && pooled->isConnected;
    })) << "Ann is not in the chat room";
    const std::string config = prosodyRoomConfig(jid);
    EXPECT_NE(config.find(annId + "@"), std::string::npos) << "Prosody keeps no such room: " << config;
    EXPECT_NE(config.find("owner"), std::string::npos) << config;

    // Bob joins the group Ann owns, and its chat room.
    const auto joined = ask(*bob, {{"op", "faceJoin"}, {"jid", jid}});
    ASSERT_TRUE(joined.value("ok", false)) << joined.dump();
    EXPECT_EQ(std::to_string(joined["data"].value("userId", int64_t{0})), annId) << "the creator, not the joiner";
    EXPECT_TRUE(does(*bob, {{"op", "joinRoom"}, {"room", jid}, {"title", joined["data"].value("name", "")}}));
    EXPECT_EQ(stored("SELECT group_concat(userId || ':' || role, ',') FROM (SELECT m.userId, m.role FROM room_members m "
                     "JOIN rooms r ON r.id = m.roomId WHERE r.jid = ? ORDER BY m.role)",
                     {jid}),
              annId + ":1," + bobId + ":3");
}

TEST_F(FaceToFaceStackTest, CancelsExitReachesTheStack) {
    makeUser("13900000703", "Ann", false);
    signInAsAnn("13900000703");
    ASSERT_TRUE(client->locate(31.2304, 121.4737, stack->api().baseUrl()));
    auto face = openAndType("9876");
    const std::string jid = face->jid;
    EXPECT_EQ(stored("SELECT COUNT(*) FROM face_room_waiting WHERE jid = ?", {jid}), "1");
    ASSERT_TRUE(tapWhenFree(*face->cancelBtn));
    ASSERT_TRUE(client->runUntil([&] { return served({"room/location/exit"}).size() == 1; }));
    EXPECT_EQ(served({"room/location/exit"}), std::vector<std::string>{"room/location/exit ok"});
    EXPECT_EQ(stored("SELECT COUNT(*) FROM face_room_waiting WHERE jid = ?", {jid}), "0");
    EXPECT_NE(navigation->topViewController(), face);
}

} // namespace
