#pragma once

// The chat's sending roads: the development server in this process for
// uploads (the signed-in user and its token known to it, its object store
// as the chat's storage, its objects refused when `storeFails`, and its own
// upload service as the fallback), and a fixture with Prosody, the friend
// online as a raw peer client, and what the peer received.

#include "OBSHanderToolTestSupport.h"
#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "XMPPMessage+XEP_0184.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "CosServices.h"
#include "Database.h"
#include "DevServer.h"
#include "HttpClient.h"
#include "Md5.h"
#include "QV_VersionManageTool.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline std::unique_ptr<devserver::DevServer> startChatUploadServer(const std::string& userId, const std::string& token,
                                                                   std::shared_ptr<platform::CosSignatureProvider> signer,
                                                                   bool storeFails = false) {
    const std::string folder = platform::AppPaths::home() + "/devserver";
    std::filesystem::create_directories(folder);
    devserver::Options o;
    o.dataFolder = folder;
    o.port = 0;
    o.apiKey = "devserver-test-key";
    o.logRequests = false;
    o.printSmsCodes = false;
    o.objectStorage = true;
    o.objectStorageFails = storeFails;
    auto dev = std::make_unique<devserver::DevServer>(o);
    dev->start();
    auto opened = platform::Database::open(folder + "/devserver.sqlite");
    EXPECT_TRUE(opened) << opened.error;
    if (!opened) return dev;
    EXPECT_TRUE(opened.database->executeUpdate(
        "INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, createTime, "
        "modifyTime) VALUES (?, 0, '8613700000342', '-', '-', 'Me', 0, 0)",
        {std::stoll(userId)}));
    EXPECT_TRUE(opened.database->executeUpdate(
        "INSERT INTO tokens (tokenDigest, userId, createTime, expireTime) VALUES (?, ?, 0, 4e12)",
        {platform::md5Hex(token), std::stoll(userId)}));
    BuildSettings::shared().set("apiKey", "devserver-test-key");
    ZPServer::sharedServer().config->uploadUrl = dev->baseUrl();
    obsHanderToolUseLocalObjectStorage(*dev, std::move(signer));
    return dev;
}

class ChatOnlineTest : public ChatScreenTest {
protected:
    bool startServerInSetUp() const override { return true; }

    void TearDown() override {
        peer.reset();
        // The client's idle connections go first: the development server's
        // stop waits for every open connection to end (up to its keep-alive
        // time).
        platform::HttpClient::shared().resetForTesting();
        dev.reset();
        platform::CosServices::shared().resetForTesting();
        ChatScreenTest::TearDown();
    }

    // Signed in, the peer online, the friend's chat open.
    std::shared_ptr<Chat> openOnline() {
        peer = signInWithFriendOnline();
        return openChat(friendRow());
    }

    // The peer's message stanzas with that id (receipts aside).
    std::vector<platform::XmlElement> stanzasWithId(const std::string& id) const {
        std::vector<platform::XmlElement> found;
        for (const auto& s : peer->messages)
            if (s.id() == id && !hasReceiptResponse(s)) found.push_back(s);
        return found;
    }
    static MsgRef bodyOf(const platform::XmlElement& stanza) {
        auto m = std::make_shared<Msg>();
        m->fromBodyText(stanza.body());
        return m;
    }
    static std::string idOf(const MsgRef& m) { return m && m->messageId ? *m->messageId : std::string(); }

    std::unique_ptr<SessionPeer> peer;
    std::unique_ptr<devserver::DevServer> dev;
};
