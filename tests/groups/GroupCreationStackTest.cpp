// Making a group against the whole local server stack (the development API
// server and a real Prosody with its multi-user chat): the friend picker's
// new group from two picks (the chat room Prosody keeps, "room/add" with
// the picks, "room/member/update", the stored row, the chat on top, the
// default name as the interface language lists names); a member's mention
// of Ann marked in her new group's chat; a refused "room/add" that takes
// its chat room away again, and the second confirm that makes the one
// room; nine picks with Chinese names in the Chinese interface; and the
// create-group form's group of phone contacts (category 510).

#include "GroupStackTestSupport.h"

#include "Database.h"
#include "LocalStack.h"
#include "PixelProbe.h"
#include "QV_ZPEmoji.h"
#include "QV_ZPMessage_QVCell.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPNewRoom_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "StackClientSetup.h"
#include "TestPaths.h"
#include "TestRun.h"
#include "TextField.h"
#include "ZPAddressBook.h"
#include "ZPGroupCreation.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+Room.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

ZPCHAT_TEST_TIME_LIMIT("GroupCreationStackTest", 150);

namespace {

class GroupCreationStackTest : public GroupStackTest {
protected:
    // Whether Prosody keeps the room as a persistent one (its stored
    // configuration).
    bool prosodyKeeps(const std::string& roomJid) const {
        std::string host = "muc." + stack->xmpp().domain();
        std::string escaped;
        for (char c : host) escaped += c == '.' ? std::string("%2e") : std::string(1, c);
        return std::filesystem::exists(stack->xmpp().dataFolder() + "/" + escaped + "/config/" + roomJid + ".dat");
    }
    std::string storedMembers(const std::string& roomJid) const {
        return stored("SELECT group_concat(m.nickname, ',') FROM (SELECT m.nickname FROM room_members m JOIN rooms r "
                      "ON r.id = m.roomId WHERE r.jid = ? ORDER BY m.nickname) m",
                      {roomJid});
    }

};

TEST_F(GroupCreationStackTest, TwoPicksMakeAKeptRoomTheServerHoldsWithThemAndItsChatOpens) {
    const std::string bob = makeUser("13900000591", "Bob");
    const std::string cy = makeUser("13900000592", "Cy");
    makeUser("13900000593", "Ann", false);
    auto bobsClient = startMember("13900000591", "Bob");
    signInAsAnn("13900000593");
    auto picker = openNewGroupPicker();
    // A single pick is not a group.
    tick(*picker, bob);
    picker->onAdd();
    EXPECT_TRUE(picker->creation == nullptr);
    settle(1.2);
    tick(*picker, cy);
    EXPECT_EQ(picker->userIds, (std::vector<std::string>{bob, cy}));
    picker->onAdd();

    const std::string jid = picker->room->roomJid.value_or("");
    EXPECT_TRUE(std::regex_match(jid, std::regex("[0-9a-f]{32}"))) << jid;
    ASSERT_TRUE(groupChatOnTop(jid)) << "the group's chat is not on top";
    EXPECT_EQ(served({"room/add", "room/member/update"}),
              (std::vector<std::string>{"room/add ok", "room/member/update ok"}));
    EXPECT_EQ(stored("SELECT name FROM rooms WHERE jid = ?", {jid}), "Ann, Bob, Cy");
    EXPECT_EQ(storedMembers(jid), "Ann,Bob,Cy");
    EXPECT_TRUE(prosodyKeeps(jid)) << "Prosody keeps no configuration of the room";
    auto pooled = ZPXMPP::sharedInstance().roomPool().getRoom(jid);
    ASSERT_TRUE(pooled);
    EXPECT_TRUE(pooled->isConnected);

    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    ASSERT_TRUE(row);
    EXPECT_EQ(ZPInteger(row->roomFlag), 1);
    // The row's preview is the chat's first notice: my own invitation.
    std::string invited = localized("ZPGroup_YouInvited");
    invited.replace(invited.find("%@"), 2, "Bob, Cy");
    EXPECT_EQ(row->content.value_or(""), invited);
    EXPECT_EQ(row->roomId, picker->room->roomId);
    EXPECT_EQ(row->userNickname, "Ann, Bob, Cy");
    // Bob, online elsewhere, is told by the room and joins it under its name.
    const auto bobs = ask(*bobsClient, {{"op", "waitRoom"}, {"room", jid}});
    EXPECT_TRUE(bobs.value("ok", false)) << bobs.dump() << "\n" << bobsClient->logText();
    EXPECT_EQ(bobs.value("name", std::string()), "Ann, Bob, Cy");
    // Ann, who made it, keeps her row's preview: the room told her nothing.
    settle(0.5);
    row = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content.value_or(""), invited);

    // Ann renames the group, then removes Bob: his row follows the name
    // (902), then marks him out of the group and his client leaves the
    // chat room (904).
    const auto renamed = client->request([&](ZPServer& s, const auto& to) {
        s.rooms().updateRoom(*picker->room, "roomName", "Weekend", to);
    });
    ASSERT_TRUE(renamed.ok()) << renamed.dict.dump();
    EXPECT_TRUE(does(*bobsClient, {{"op", "waitRoom"}, {"room", jid}, {"name", "Weekend"}}));
    const auto removed = client->request([&](ZPServer& s, const auto& to) {
        s.rooms().qv_deleteMembersWithRoomId(*picker->room->roomId, {bob}, to);
    });
    ASSERT_TRUE(removed.ok()) << removed.dict.dump();
    EXPECT_TRUE(does(*bobsClient, {{"op", "waitRoom"}, {"room", jid}, {"groupStatus", 1}}));
}

TEST_F(GroupCreationStackTest, AMembersMentionOfAnnInTheNewGroupStandsOutInHerChat) {
    auto group = makeAnnsGroup("1390000062");
    ASSERT_FALSE(HasFailure());
    auto chat = top<Chat>();
    ASSERT_TRUE(chat);
    const std::string text = "@Ann the plan is ready";
    const auto sent = ask(*group.bobsClient,
                          {{"op", "sendText"}, {"to", group.jid}, {"room", true}, {"text", text}, {"mentions", annId}});
    ASSERT_TRUE(sent.value("ok", false)) << sent.dump();
    const std::string id = sent.value("messageId", "");
    int row = -1;
    ASSERT_TRUE(client->runUntil([&] {
        const auto ids = shownIds(*chat);
        const auto at = std::find(ids.begin(), ids.end(), id);
        row = at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
        return row >= 0;
    })) << "Bob's message is not in Ann's chat";
    ASSERT_TRUE(idle());
    auto cell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(cellAt(*chat, row));
    ASSERT_TRUE(cell);
    const auto colour = cell->messageConent->attributedText().attributesAt(1).foregroundColor;
    ASSERT_TRUE(colour.has_value()) << "the mention is not marked";
    EXPECT_TRUE(PixelProbe::near(*colour, QV_ZPEmoji::mentionColor()));
    EXPECT_FALSE(cell->messageConent->attributedText().attributesAt(text.find("plan")).foregroundColor.has_value());
    driver->writeSnapshot("mention-in-group");
}

TEST_F(GroupCreationStackTest, ARefusedRoomAddTakesItsChatRoomAwayAndTheNextConfirmMakesOneRoom) {
    const std::string bob = makeUser("13900000594", "Bob");
    const std::string cy = makeUser("13900000595", "Cy");
    makeUser("13900000596", "Ann", false);
    // A friend the server does not know: "room/add" is refused.
    friends.emplace_back("99999990", "Ghost");
    signInAsAnn("13900000596");
    auto picker = openNewGroupPicker();
    tick(*picker, bob);
    tick(*picker, "99999990");
    picker->onAdd();
    const std::string first = picker->room->roomJid.value_or("");
    ASSERT_FALSE(first.empty());
    // The stack logs its answer before the client has read it.
    ASSERT_TRUE(client->runUntil([&] { return !ZPXMPP::sharedInstance().roomPool().getRoom(first); }))
        << "the refused room stays in the pool";
    EXPECT_EQ(served({"room/add"}), std::vector<std::string>{"room/add failed"});
    // The destroy is carried out. (Prosody 0.12 may still write the
    // room's configuration to its storage once more after it: the file is
    // no sign.)
    EXPECT_TRUE(client->runUntil([&] { return prosodyDeleted(first); })) << "Prosody did not destroy the room";
    EXPECT_EQ(navigation->topViewController(), picker);

    settle(1.2);
    tick(*picker, "99999990");
    tick(*picker, cy);
    picker->onAdd();
    const std::string second = picker->room->roomJid.value_or("");
    EXPECT_NE(second, first);
    ASSERT_TRUE(groupChatOnTop(second));
    EXPECT_EQ(stored("SELECT count(*) FROM rooms WHERE userId = ?", {std::stoll(annId)}), "1");
    EXPECT_EQ(stored("SELECT name FROM rooms WHERE userId = ?", {std::stoll(annId)}), "Ann, Bob, Cy");
    EXPECT_TRUE(prosodyKeeps(second));
    EXPECT_EQ(ZPXMPP::sharedInstance().roomPool().pool().size(), 1u);
}

TEST_F(GroupCreationStackTest, FromAOneToOneChatThePartnerJoinsWithoutBeingNamed) {
    const std::string bob = makeUser("13900000581", "Bob");
    const std::string dan = makeUser("13900000582", "Dan");
    makeUser("13900000583", "Ann", false);
    signInAsAnn("13900000583");
    auto partner = QV_ZPUserObject::sharedUserInstance()->getUserById(dan);
    ASSERT_TRUE(partner);
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->room = std::make_shared<QV_RoomData>();
    picker->isNewRoom = true;
    picker->isForRoom = true;
    picker->forRoomUser = partner;
    picker->init();
    navigation->pushViewController(picker, false);
    ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
    tick(*picker, bob);
    picker->onAdd();
    EXPECT_EQ(picker->userIdsArray, (std::vector<std::string>{bob, dan}));
    const std::string jid = picker->room->roomJid.value_or("");
    ASSERT_TRUE(groupChatOnTop(jid));
    EXPECT_EQ(stored("SELECT name FROM rooms WHERE jid = ?", {jid}), "Ann, Bob");
    EXPECT_EQ(storedMembers(jid), "Ann,Bob,Dan");
    // My invitation names everyone I brought in, the partner too.
    std::string invited = localized("ZPGroup_YouInvited");
    invited.replace(invited.find("%@"), 2, "Bob, Dan");
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_TRUE(runUntil([&] {
        return std::any_of(chat->array.begin(), chat->array.end(),
                           [&](const auto& m) { return m && m->tipText() == invited; });
    }));
}

TEST_F(GroupCreationStackTest, NinePicksWithChineseNamesMakeOneRoomNamedInPickingOrder) {
    // Three characters each: the room's name runs past 100 bytes, which the
    // picker's name may.
    const std::vector<std::string> names = {"张伟明", "王芳华", "李娜娜", "刘洋洋", "陈静怡",
                                            "杨磊磊", "赵敏敏", "黄勇强", "周杰伦"};
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < names.size(); ++i) ids.push_back(makeUser("1390000060" + std::to_string(i), names[i]));
    makeUser("13900000610", "Ann", false);
    signInAsAnn("13900000610");
    // In the Chinese interface the names are listed with its own comma.
    GroupsLanguageScope language("zh");
    auto picker = openNewGroupPicker();
    for (const auto& id : ids) tick(*picker, id);
    EXPECT_EQ(picker->userIds, ids);
    picker->onAdd();
    const std::string jid = picker->room->roomJid.value_or("");
    ASSERT_TRUE(groupChatOnTop(jid));
    std::string name = "Ann";
    for (const auto& n : names) name += "\u3001" + n;
    EXPECT_EQ(stored("SELECT name FROM rooms WHERE jid = ?", {jid}), name);
    EXPECT_EQ(stored("SELECT count(*) FROM rooms", {}), "1");
    EXPECT_EQ(stored("SELECT count(*) FROM room_members m JOIN rooms r ON r.id = m.roomId WHERE r.jid = ?", {jid}),
              "10");
}

TEST_F(GroupCreationStackTest, TheFormsGroupOfPhoneContactsIsCategory510AndTakesThemAsMembers) {
    const std::string bob = makeUser("13900000597", "Bob", false);
    const std::string cy = makeUser("13900000598", "Cy", false);
    makeUser("13900000599", "Ann", false);
    signInAsAnn("13900000599");
    auto form = std::make_shared<QV_ZPNewRoom_QVVC>();
    form->isAddressBook = true;
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{bob, "Bob"}, {cy, "Cy"}}) {
        auto contact = std::make_shared<ZPAddressBook>();
        contact->toUserId = id;
        contact->toUserName = name;
        form->addressBookArr.push_back(contact);
    }
    form->init();
    form->roomName->setText("Phone friends");
    navigation->pushViewController(form, false);
    settle();
    form->onInsert();
    const std::string jid = form->room->roomJid.value_or("");
    std::shared_ptr<QV_ZPSelectFriends_QVVC> picker;
    ASSERT_TRUE(client->runUntil([&] {
        picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
        return picker != nullptr;
    })) << "no picker after the form";
    const auto& views = navigation->subViews();
    EXPECT_EQ(std::find(views.begin(), views.end(), form), views.end()) << "the form stays";
    EXPECT_EQ(stored("SELECT category FROM rooms WHERE jid = ?", {jid}), "510");
    EXPECT_EQ(stored("SELECT name FROM rooms WHERE jid = ?", {jid}), "Phone friends");
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    ASSERT_TRUE(row);
    EXPECT_EQ(ZPInteger(row->category), 510);
    EXPECT_EQ(row->createUserId.value_or(""), annId);
    EXPECT_EQ(picker->room->roomId, row->roomId);
    // Every contact starts picked.
    EXPECT_EQ(picker->userIds, (std::vector<std::string>{bob, cy}));

    picker->onAdd();
    ASSERT_TRUE(groupChatOnTop(jid));
    EXPECT_EQ(served({"room/add", "room/member/update"}),
              (std::vector<std::string>{"room/add ok", "room/member/update ok"}));
    EXPECT_EQ(storedMembers(jid), "Ann,Bob,Cy");
}

} // namespace
