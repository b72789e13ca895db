#pragma once

// A person of a stack test in a zpchat-e2e-client process of his own, and
// the commands a test gives it while its own loop runs (`runUntil`, the
// caller's loop taking a predicate).

#include "ClientProcess.h"
#include "LocalStack.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// One command; its answer, an empty object (and a failure) when none came.
template <class RunUntil>
nlohmann::json askStackPeer(ClientProcess& process, const nlohmann::json& command, RunUntil&& runUntil) {
    const auto answer = process.ask(command, [&](const auto& done) { return runUntil(done); });
    EXPECT_TRUE(answer) << "no answer to " << command.dump();
    return answer.value_or(nlohmann::json::object());
}

// One command that should succeed.
template <class RunUntil>
bool stackPeerDoes(ClientProcess& process, const nlohmann::json& command, RunUntil&& runUntil) {
    const auto answer = askStackPeer(process, command, runUntil);
    EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
    return answer.value("ok", false);
}

// That stack account signed in and online in a process whose app home is
// "<home>/<name>-home".
template <class RunUntil>
std::unique_ptr<ClientProcess> startStackPeer(LocalStack& stack, const std::string& apiKey, const std::string& phone,
                                              const std::string& password, const std::string& home,
                                              const std::string& name, RunUntil&& runUntil) {
    auto process = std::make_unique<ClientProcess>(
        (zpchat::testing::buildDir() / "tests/e2e/zpchat-e2e-client").string(),
        std::vector<std::string>{"--api-key", apiKey, "--ca-file", stack.caFile()}, home + "/" + name + "-home");
    const bool online = stackPeerDoes(*process, {{"op", "fetchConfig"}, {"url", stack.configUrl()}}, runUntil) &&
                        stackPeerDoes(*process, {{"op", "signIn"}, {"phone", phone}, {"password", password}}, runUntil) &&
                        stackPeerDoes(*process, {{"op", "loginXmpp"}}, runUntil);
    EXPECT_TRUE(online) << name << " is not online";
    return process;
}
