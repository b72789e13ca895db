#pragma once

// Fixture of the group member screens: the chat screen's fixture (a
// signed-in user kMe, the real per-user database, the loopback API server,
// the manual clock, the window with the navigation stack) with a room whose
// members are stored in its member table and held in its room record, as
// the information page hands them over.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "BMChineseSortSetting.h"
#include "QV_RoomData.h"
#include "memberData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class GroupMembersTest : public ChatScreenTest {
protected:
    // The signed-in user (kMe) and the other members.
    static constexpr int64_t kMeId = 10050;
    static constexpr int64_t kOwner = 20000;
    static constexpr int64_t kBob = 20001;
    static constexpr int64_t kCy = 20002;
    static constexpr int64_t kDee = 20003;
    static constexpr int64_t kEve = 20004;
    struct Person {
        int64_t id;
        std::string name;
        int role;
    };

    void SetUp() override {
        ChatScreenTest::SetUp();
        BMChineseSortSetting::resetForTesting();
        room = std::make_shared<QV_RoomData>();
        room->roomId = kRoomId;
        room->roomJid = kRoomJid;
        room->showMember = true;
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    void TearDown() override {
        AppDelegateHooks::shared().toast = nullptr;
        ChatScreenTest::TearDown();
    }

    static std::shared_ptr<memberData> member(const Person& p) {
        auto m = std::make_shared<memberData>();
        m->userId = p.id;
        m->userNickName = p.name;
        m->cardName = p.name;
        m->role = p.role;
        m->roomId = kRoomId;
        m->createTime = static_cast<double>(p.id);
        return m;
    }
    // The people stored in the member table and held by the room record.
    void giveRoom(const std::vector<Person>& people, int64_t owner) {
        room->userId = owner;
        std::vector<std::shared_ptr<memberData>> held;
        for (const auto& p : people) {
            EXPECT_TRUE(member(p)->insert()) << p.id;
            held.push_back(member(p));
        }
        room->setMembers(std::move(held));
    }
    // A member object as "room/member/getMemberListByPage" sends it.
    static nlohmann::json serverMember(const Person& p) {
        return {{"userId", p.id}, {"nickname", p.name}, {"role", p.role}, {"createTime", p.id}};
    }
    void serveMembers(const std::vector<Person>& people) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& p : people) list.push_back(serverMember(p));
        http.reply("POST", "/room/member/getMemberListByPage",
                   TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", list}}.dump()));
    }
    static std::vector<std::string> namesOf(const std::vector<std::shared_ptr<memberData>>& members) {
        std::vector<std::string> names;
        for (const auto& m : members) names.push_back(m->userNickName.value_or(""));
        return names;
    }
    static int storedRole(int64_t id) {
        for (const auto& m : memberData::fetchAllMembers(kRoomId).value_or(memberData::MemberList{}))
            if (m->userId == id) return m->role;
        return -1;
    }

    std::shared_ptr<QV_RoomData> room;
    // The toasts shown, in order.
    std::vector<std::string> toasts;
};
