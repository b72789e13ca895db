// The group information page and its member list follow their room
// against the whole local server stack: the page opened from the group
// chat's header with the chat's member count, the list from its see-all
// button; a member who leaves on his own device is gone from the list, the
// grid and the see-all count once the room's 904 arrives, without either
// being opened again.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "TestRun.h"
#include "ZPServer+Room.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("GroupInfoFollowStackTest", 150);

namespace {

class GroupInfoFollowStackTest : public GroupStackTest {};

TEST_F(GroupInfoFollowStackTest, AMemberWhoLeavesElsewhereLeavesTheGridAndTheCount) {
    auto group = makeAnnsGroup("1390000069");
    ASSERT_FALSE(HasFailure());
    const int64_t bob = std::stoll(group.bob);

    // The page as the chat's header button opens it, once the chat holds
    // the room's three members.
    auto chat = top<Chat>();
    const std::string roomId = chat->roomId.value_or("");
    ASSERT_FALSE(roomId.empty());
    ASSERT_TRUE(client->runUntil([&] { return chat->room && chat->room->curCount() == 3; }));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(chat->memberBtn && tapWhenFree(*chat->memberBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPRoomMember_QVVC>() != nullptr; }));
    auto page = top<QV_ZPRoomMember_QVVC>();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(page->seeAllBtn);
    EXPECT_EQ(page->seeAllBtn->title(), seeAllMembersTitle(3));
    EXPECT_TRUE(page->nameLabels.count(bob));

    // The full member list opened from the page lists him.
    ASSERT_TRUE(tapWhenFree(*page->seeAllBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPRoomMemberList_QVVC>() != nullptr; }));
    auto list = top<QV_ZPRoomMemberList_QVVC>();
    const auto listed = [&] {
        std::vector<int64_t> ids;
        for (const auto& section : list->letterResultArr)
            for (const auto& member : section) ids.push_back(member->userId);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    ASSERT_TRUE(client->runUntil([&] { return listed().size() == 3; }));

    // Bob leaves the group on his own device: the room tells Ann's session.
    const auto left = ask(*group.bobsClient, {{"op", "roomCall"},
                                              {"path", "room/member/delete"},
                                              {"fields", {{"roomId", roomId}, {"userId", bob}}}});
    ASSERT_TRUE(left.value("ok", false)) << left.dump();
    EXPECT_TRUE(client->runUntil([&] {
        const auto ids = listed();
        return ids.size() == 2 && !std::binary_search(ids.begin(), ids.end(), bob);
    })) << "the open list keeps Bob";
    EXPECT_EQ(top<QV_ZPRoomMemberList_QVVC>(), list);

    // Back on the page beneath: his tile and the count have followed.
    ASSERT_TRUE(list->qv_gotoBackBtn && tapWhenFree(*list->qv_gotoBackBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPRoomMember_QVVC>() == page; }));
    EXPECT_EQ(page->seeAllBtn->title(), seeAllMembersTitle(2));
    EXPECT_FALSE(page->nameLabels.count(bob)) << "Bob's tile stays";
}

} // namespace
