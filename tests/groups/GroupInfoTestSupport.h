#pragma once

// Fixture of the group information page: the chat screen's fixture (a
// signed-in user's real database, loopback HTTP as the API, the manual
// clock, the window with the navigation stack) with the group "Team"
// stored as the group screens leave it: its conversation row and members.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "HttpTestServer.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "UserDefaults.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

class GroupInfoTest : public ChatScreenTest {
protected:
    using Json = nlohmann::json;
    using Page = QV_ZPRoomMember_QVVC;
    struct Member {
        int64_t userId;
        std::string name;
        int role;
    };

    // A room JID as the client makes them (32 hexadecimal digits).
    static constexpr const char* kGroupJid = "5f0c1d2e3a4b4c5d8e9f00112233aabb";

    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        platform::UserDefaults::standard().set("myUserId", std::string(kMe));
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            toasts.push_back(text);
        };
    }

    static TestReply ok(const Json& data = Json::object()) {
        return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump());
    }
    static TestReply refused() { return TestReply::json(Json{{"resultCode", 0}, {"resultMsg", "no"}}.dump()); }
    static std::string text(const std::string& key) { return localized(key); }

    // The room's row and members stored; the room record as a chat holds it.
    std::shared_ptr<QV_RoomData> storeTeam(const std::vector<Member>& members, int64_t owner = 10060) {
        auto row = teamRow();
        row->userId = kGroupJid;
        EXPECT_TRUE(row->insertRoom());
        auto room = std::make_shared<QV_RoomData>();
        room->roomId = std::string(kRoomId);
        room->roomJid = std::string(kGroupJid);
        room->name = std::string("Team");
        room->userId = owner;
        room->showMember = true;
        room->allowSendCard = true;
        room->allowInviteFriend = true;
        memberData::MemberList list;
        for (const auto& m : members) {
            auto member = std::make_shared<memberData>();
            member->roomId = std::string(kRoomId);
            member->userId = m.userId;
            member->userNickName = m.name;
            member->role = m.role;
            list.push_back(member);
        }
        EXPECT_TRUE(memberData::storeRoomMembers(kRoomId, list));
        room->setMembers(list);
        return room;
    }
    // Me (10050) with that role, the owner 10060 and two more.
    std::shared_ptr<QV_RoomData> teamWithMe(int myRole) {
        std::vector<Member> members = {{10060, "Ann", 1}, {10061, "Bob", 3}, {10062, "Cy", 3}};
        if (myRole == 1) members[0].role = 3;
        members.push_back({10050, "Me", myRole});
        return storeTeam(members, myRole == 1 ? 10050 : 10060);
    }
    std::shared_ptr<Page> openPage(const std::shared_ptr<QV_RoomData>& room) {
        auto page = std::make_shared<Page>();
        page->qv_roomId = kRoomId;
        page->qv_room = room;
        page->init();
        navigation->pushViewController(page, false);
        (void)page->view();
        settle();
        return page;
    }
    bool answered(const std::string& path, size_t n = 1) {
        const bool got = runUntil([&] { return http.requestsTo(path).size() >= n; });
        settle(0.3);
        return got;
    }
    static std::vector<int64_t> storedIds() {
        std::vector<int64_t> ids;
        if (auto list = memberData::fetchAllMembers(kRoomId))
            for (const auto& m : *list) ids.push_back(m->userId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    static std::shared_ptr<QV_ZPUserObject> storedRoomRow() {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(kGroupJid);
    }

    std::vector<std::string> toasts;
};
