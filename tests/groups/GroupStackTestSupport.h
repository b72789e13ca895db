#pragma once

// Fixture of the group screens against the whole local server stack (the
// development API server and a real Prosody with its multi-user chat): the
// chat screen's fixture with the stack, this process's client of it, stack
// users, a second user online in a client process of its own, and what the
// stack and Prosody kept.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "ClientProcess.h"

#include "Database.h"
#include "LocalStack.h"
#include "Log.h"
#include "StackClientSetup.h"
#include "TestPaths.h"
#include "ZPMultipleLogin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

class GroupStackTest : public ChatScreenTest {
protected:
    virtual const char* apiKey() const = 0;

    void SetUp() override {
        ChatScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = apiKey();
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

    // A stack user; its id.
    std::string makeUser(const std::string& phone, const std::string& name) {
        const auto up = client->signUp(phone, "pw-" + phone, name);
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        return std::to_string(up.dict.value("userId", int64_t{0}));
    }
    // This process signed in as that user, online; its id.
    std::string signInHere(const std::string& phone) {
        EXPECT_TRUE(client->signIn(phone, "pw-" + phone).ok());
        EXPECT_TRUE(client->loginXmpp());
        return StackClient::myUserId();
    }
    // That stack user signed in and online in a client process of its own.
    std::unique_ptr<ClientProcess> startMember(const std::string& phone, const std::string& name) {
        auto process = std::make_unique<ClientProcess>(
            (zpchat::testing::buildDir() / "tests/e2e/zpchat-e2e-client").string(),
            std::vector<std::string>{"--api-key", apiKey(), "--ca-file", stack->caFile()},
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

    // The requests of those paths the stack served, in order: "<path> ok"
    // or "<path> failed".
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

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
};
