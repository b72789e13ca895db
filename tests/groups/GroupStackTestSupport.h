#pragma once

// Fixture of the group roads against the whole local server stack (the
// development API server and a real Prosody with its multi-user chat): the
// chat screen's fixture signed in as a stack user (Ann), the other users in
// client processes of their own (tests/e2e/ClientProcess), the new-group
// picker making a group as the messages tab does, and the stack's request
// lines, stored values and Prosody's room deletions read back.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "ClientProcess.h"
#include "StackPeerProcess.h"
#include "GroupsTestSupport.h"

#include "Database.h"
#include "LocalStack.h"
#include "Log.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "StackClientSetup.h"
#include "TestPaths.h"
#include "ZPMultipleLogin.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

class GroupStackTest : public ChatScreenTest {
protected:
    static constexpr const char* kGroupStackKey = "group-creation-key";

    void SetUp() override {
        ChatScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = kGroupStackKey;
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
        return startStackPeer(*stack, kGroupStackKey, phone, "pw-" + phone, AppHomeTest::home(), name, runLoop());
    }
    // One command to a member's process, this process's loop running while
    // it works.
    nlohmann::json ask(ClientProcess& process, const nlohmann::json& command) {
        return askStackPeer(process, command, runLoop());
    }
    bool does(ClientProcess& process, const nlohmann::json& command) {
        return stackPeerDoes(process, command, runLoop());
    }
    std::function<bool(const std::function<bool()>&)> runLoop() {
        return [this](const std::function<bool()>& done) { return client->runUntil(done); };
    }

    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // Waits until no request holds the wait indicator and the loop is quiet.
    bool idle() {
        if (!client->runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); })) return false;
        settle(0.5);
        driver->layout();
        return true;
    }
    // Taps once the wait indicator, which takes every touch while it is up,
    // has gone: the reply to another screen's request (the chat beneath
    // fetching the room's messages) may still hold it on a busy machine.
    bool tapWhenFree(platform::View& view) {
        if (!client->runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); })) return false;
        settle();
        return driver->tap(view);
    }

    // Signs in as Ann, online, with the friends made so far stored.
    void signInAsAnn(const std::string& phone) {
        ASSERT_TRUE(client->signIn(phone, "pw-" + phone).ok());
        ASSERT_TRUE(client->loginXmpp());
        annId = StackClient::myUserId();
        for (const auto& [id, name] : friends) storeGroupFriend(id, name);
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

    // The picker as the messages tab's plus menu opens it: me as the owner
    // of a room still to be made.
    std::shared_ptr<QV_ZPSelectFriends_QVVC> openNewGroupPicker() {
        auto picker = pushNewGroupPicker(*navigation, std::stoll(annId), "Ann");
        EXPECT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
        return picker;
    }
    // Taps the row of that user, in whichever section it is.
    static void tick(QV_ZPSelectFriends_QVVC& picker, const std::string& id) {
        ASSERT_TRUE(tapPickerRow(picker, id)) << id << " is not offered";
    }

    // Whether Prosody's multi-user chat deleted the room (a destroy it
    // carried out).
    bool prosodyDeleted(const std::string& roomJid) const {
        return stack->xmpp().logText().find("Deleting " + roomJid + "@muc.") != std::string::npos;
    }
    // Ann's new group with Bob and Cy, made on the new-group picker, Bob
    // online in a client process of his own: the phones are the prefix
    // and 1 (Bob), 2 (Cy), 3 (Ann). The group's chat is on top and Bob's
    // client has joined its room.
    struct AnnsGroup {
        std::string bob, cy, jid;
        std::unique_ptr<ClientProcess> bobsClient;
        std::shared_ptr<QV_ZPSelectFriends_QVVC> picker;
    };
    AnnsGroup makeAnnsGroup(const std::string& phonePrefix) {
        AnnsGroup group;
        group.bob = makeUser(phonePrefix + "1", "Bob");
        group.cy = makeUser(phonePrefix + "2", "Cy");
        makeUser(phonePrefix + "3", "Ann", false);
        group.bobsClient = startMember(phonePrefix + "1", "Bob");
        signInAsAnn(phonePrefix + "3");
        group.picker = openNewGroupPicker();
        tick(*group.picker, group.bob);
        tick(*group.picker, group.cy);
        group.picker->onAdd();
        group.jid = group.picker->room->roomJid.value_or("");
        EXPECT_TRUE(groupChatOnTop(group.jid));
        EXPECT_TRUE(does(*group.bobsClient, {{"op", "waitRoom"}, {"room", group.jid}}));
        return group;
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

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::vector<std::pair<std::string, std::string>> friends;
    std::string annId;
};
