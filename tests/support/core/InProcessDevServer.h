#pragma once

// The development server in the test's own process as the app's API, for
// the screens' roads that need the server's real answers. Header only: the
// targets that include it link devserver_lib.

#include "BuildSettings.h"
#include "Database.h"
#include "DevServer.h"
#include "Md5.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace zpchat::testing {

inline constexpr const char* kInProcessDevServerApiKey = "devserver-test-key";

// Started on a free port with its data in `dataFolder` (made when missing),
// quiet, the app's builds set to sign with its API key.
inline std::unique_ptr<devserver::DevServer> startInProcessDevServer(const std::string& dataFolder) {
    std::filesystem::create_directories(dataFolder);
    devserver::Options o;
    o.dataFolder = dataFolder;
    o.port = 0;
    o.apiKey = kInProcessDevServerApiKey;
    o.logRequests = false;
    o.printSmsCodes = false;
    auto server = std::make_unique<devserver::DevServer>(o);
    server->start();
    BuildSettings::shared().set("apiKey", kInProcessDevServerApiKey);
    return server;
}

// A user of the server's store with a login token the test knows.
inline void addSignedInDevServerUser(platform::Database& db, int64_t userId, const std::string& phone,
                                     const std::string& nickname, const std::string& token) {
    EXPECT_TRUE(db.executeUpdate("INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, "
                                 "createTime, modifyTime) VALUES (?, 0, ?, '-', '-', ?, 0, 0)",
                                 {userId, phone, nickname}));
    EXPECT_TRUE(db.executeUpdate("INSERT INTO tokens (tokenDigest, userId, createTime, expireTime) VALUES (?, ?, 0, 4e12)",
                                 {platform::md5Hex(token), userId}));
}

} // namespace zpchat::testing
