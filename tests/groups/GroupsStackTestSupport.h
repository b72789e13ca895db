#pragma once

// Fixture of the group screens against the whole local server stack (the
// development API server and a real Prosody with its multi-user chat): me
// (Ann) signed in and online in this process, other stack users as
// friends, a member online in a client process of his own
// (zpchat-e2e-client), the new-group picker, and readers of what the stack
// served and stored.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "ClientProcess.h"
#include "GroupsTestSupport.h"

#include "Database.h"
#include "LocalStack.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "StackClientSetup.h"
#include "TestPaths.h"
#include "ZPMultipleLogin.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* kGroupsStackKey = "groups-stack-key";

class GroupsStackTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = kGroupsStackKey;
        // Prosody's debug log tells which rooms its multi-user chat deleted.
        options.xmppLogLevel = "debug";
        options.logRequests = true;
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        // The stack's request lines ("devserver <path>: ok") are read back.
        platform::setLogCapture(true);
    }
    void TearDown() override {
        if (HasFailure()) {
            const std::string log = platform::capturedLog();
            std::fprintf(stderr, "--- end of the captured log ---\n%s\n",
                         log.substr(log.size() > 12000 ? log.size() - 12000 : 0).c_str());
        }
        platform::setLogCapture(false);
        platform::clearCapturedLog();
        // The session goes before the servers, so it never sees them die.
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        client.reset();
        ChatScreenTest::TearDown();
    }

    // A stack user, as a friend row of mine when `befriend`; its id.
    std::string makeUser(const std::string& phone, const std::string& name, bool befriend = true) {
        const auto up = client->signUp(phone, "pw-" + phone, name);
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        const std::string id = std::to_string(up.dict.value("userId", int64_t{0}));
        if (befriend) friends.emplace_back(id, name);
        return id;
    }
    // That stack user signed in and online in a client process of its own.
    std::unique_ptr<ClientProcess> startMember(const std::string& phone, const std::string& name) {
        auto process = std::make_unique<ClientProcess>(
            (zpchat::testing::buildDir() / "tests/e2e/zpchat-e2e-client").string(),
            std::vector<std::string>{"--api-key", kGroupsStackKey, "--ca-file", stack->caFile()},
            AppHomeTest::home() + "/" + name + "-home");
        const bool online = does(*process, {{"op", "fetchConfig"}, {"url", stack->configUrl()}}) &&
                            does(*process, {{"op", "signIn"}, {"phone", phone}, {"password", "pw-" + phone}}) &&
                            does(*process, {{"op", "loginXmpp"}});
        EXPECT_TRUE(online) << name << " is not online";
        return process;
    }
    // One command to a member's process, this process's loop running while
    // it works.
    nlohmann::json ask(ClientProcess& process, const nlohmann::json& command) {
        const auto answer = process.ask(command, [&](const auto& done) { return client->runUntil(done); });
        EXPECT_TRUE(answer) << "no answer to " << command.dump();
        return answer.value_or(nlohmann::json::object());
    }
    bool does(ClientProcess& process, const nlohmann::json& command) {
        const auto answer = ask(process, command);
        EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer.value("ok", false);
    }

    // Signs in as Ann, online, with the friends made so far stored.
    void signInAsAnn(const std::string& phone) {
        ASSERT_TRUE(client->signIn(phone, "pw-" + phone).ok());
        ASSERT_TRUE(client->loginXmpp());
        annId = StackClient::myUserId();
        for (const auto& [id, name] : friends) storeGroupFriend(id, name);
    }

    // The picker as the messages tab's plus menu opens it: me as the owner
    // of a room still to be made.
    std::shared_ptr<QV_ZPSelectFriends_QVVC> openNewGroupPicker() {
        auto room = std::make_shared<QV_RoomData>();
        auto me = std::make_shared<memberData>();
        me->userId = std::stoll(annId);
        me->userNickName = "Ann";
        me->role = 1;
        room->members.push_back(me);
        auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
        picker->room = room;
        picker->isNewRoom = true;
        picker->init();
        navigation->pushViewController(picker, false);
        EXPECT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
        return picker;
    }
    // Taps the row of that user, in whichever section it is.
    static void tick(QV_ZPSelectFriends_QVVC& picker, const std::string& id) {
        ASSERT_TRUE(tapPickerRow(picker, id)) << id << " is not offered";
    }

    // The requests the stack served, in order: "<path> ok" or
    // "<path> failed <code>".
    std::vector<std::string> served(const std::vector<std::string>& paths) const {
        std::vector<std::string> out;
        static const std::regex line(R"(devserver ([^ :]+): (ok|failed (\d+)))");
        const std::string log = platform::capturedLog();
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
            const std::string path = (*it)[1].str();
            if (std::find(paths.begin(), paths.end(), path) != paths.end())
                out.push_back(path + ((*it)[3].matched ? " failed" : " ok"));
        }
        return out;
    }
    // A value of the stack's database.
    std::string stored(const std::string& sql, const std::vector<platform::SqlValue>& keys) const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return "(no database)";
        auto rs = opened.database->executeQuery(sql, keys);
        return rs.next() ? rs.stringForColumn(0) : "(none)";
    }
    // Whether Prosody keeps the room as a persistent one (its stored
    // configuration).
    bool prosodyKeeps(const std::string& roomJid) const {
        std::string host = "muc." + stack->xmpp().domain();
        std::string escaped;
        for (char c : host) escaped += c == '.' ? std::string("%2e") : std::string(1, c);
        return std::filesystem::exists(stack->xmpp().dataFolder() + "/" + escaped + "/config/" + roomJid + ".dat");
    }
    // Whether Prosody's multi-user chat deleted the room (a destroy it
    // carried out).
    bool prosodyDeleted(const std::string& roomJid) const {
        return stack->xmpp().logText().find("Deleting " + roomJid + "@muc.") != std::string::npos;
    }
    // Waits for the group's chat on top and the picker gone.
    bool groupChatOnTop(const std::string& roomJid) {
        return client->runUntil([&] {
            auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
            const auto& views = navigation->subViews();
            const bool pickerGone = std::none_of(views.begin(), views.end(), [](const auto& v) {
                return std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(v) != nullptr;
            });
            return chat && chat->roomJid == roomJid && pickerGone;
        });
    }
    std::string storedMembers(const std::string& roomJid) const {
        return stored("SELECT group_concat(m.nickname, ',') FROM (SELECT m.nickname FROM room_members m JOIN rooms r "
                      "ON r.id = m.roomId WHERE r.jid = ? ORDER BY m.nickname) m",
                      {roomJid});
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::vector<std::pair<std::string, std::string>> friends;
    std::string annId;
};
