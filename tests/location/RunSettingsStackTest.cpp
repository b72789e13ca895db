// The settings scripts/run hands the app for a local server stack started on
// ports of its own: every address they name on loopback, built-in or
// written, is one the stack listens on (a setting added to the built-in file
// later is checked too).

#include "ChildProcess.h"
#include "LocalStack.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

nlohmann::json runSettingsReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The port of a loopback address ("http://127.0.0.1:8092/config"), -1 when
// the value names no loopback host; a loopback address without a port
// gets its scheme's.
int runSettingsLoopbackPort(const std::string& value) {
    static const std::regex loopback(R"(^(https?)://(127\.0\.0\.1|localhost)(:([0-9]+))?([/?#].*)?$)");
    std::smatch m;
    if (!std::regex_match(value, m, loopback)) return -1;
    if (m[4].matched) return std::stoi(m[4].str());
    return m[1].str() == "https" ? 443 : 80;
}

} // namespace

TEST(RunSettingsStackTest, EveryLoopbackAddressOfTheSettingsIsOnTheStacksPorts) {
    LocalStack::Options options;
    options.apiKey = "run-settings-key";
    options.conference = true;
    LocalStack stack(options);
    const int apiPort = runSettingsLoopbackPort(stack.configUrl());
    const int conferencePort = runSettingsLoopbackPort(stack.conferenceUrl());
    ASSERT_GT(apiPort, 0);
    ASSERT_GT(conferencePort, 0);
    const std::set<int> stackPorts{apiPort, conferencePort};

    const zpchat::testing::ScratchFolder folder("run-settings");
    const std::string written = folder.pathOf("run-settings.json");
    const std::string log = folder.pathOf("run-settings.log");
    const auto source = zpchat::testing::sourceDir();
    const pid_t pid = zpchat::testing::spawnInGroup(
        {"/usr/bin/env", "ZPCHAT_API_PORT=" + std::to_string(apiPort),
         "ZPCHAT_CONFERENCE_PORT=" + std::to_string(conferencePort), "ZPCHAT_POSITION=22.543096,113.9",
         (source / "scripts/run-settings").string(), written, stack.caFile()},
        log);
    int status = -1;
    ASSERT_TRUE(zpchat::testing::waitForChild(pid, 30, &status));
    ASSERT_EQ(status, 0) << std::ifstream(log).rdbuf();

    // The app's settings: the built-in ones, replaced key by key.
    nlohmann::json settings = runSettingsReadJson((source / "Resources/settings.json").string());
    const nlohmann::json replaced = runSettingsReadJson(written);
    ASSERT_TRUE(settings.is_object());
    ASSERT_TRUE(replaced.is_object()) << "scripts/run-settings wrote no JSON object";
    for (const auto& [key, value] : replaced.items()) settings[key] = value;
    EXPECT_EQ(settings["xmppCaFile"], stack.caFile());

    std::set<std::string> addressed;
    for (const auto& [key, value] : settings.items()) {
        if (!value.is_string()) continue;
        const int port = runSettingsLoopbackPort(value.get<std::string>());
        if (port < 0) continue;
        addressed.insert(key);
        EXPECT_TRUE(stackPorts.count(port)) << key << " names " << value << ", not the stack's ports";
        EXPECT_TRUE(zpchat::testing::loopbackPortAccepts(port)) << key << ": nothing listens at " << value;
    }
    // The places, the address lookups, the discover page and the API itself
    // are among them.
    for (const char* key : {"defaultConfigUrl", "geocoderBaseUrl", "webGeocoderBaseUrl", "ipLocationBaseUrl",
                            "discoverDefaultUrl", "pushServiceUrl", "objectStorageEndpoint"}) {
        EXPECT_TRUE(addressed.count(key)) << key << " names no address on the stack";
    }
}
