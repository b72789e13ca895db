#pragma once

// The development server's fixture with a real Prosody behind it: every new
// account is registered there, and a test can log in to XMPP as the client
// does.

#include "DevServerTestSupport.h"

#include "ProsodyServer.h"
#include "XmppRoom.h"
#include "XmppStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Options of a development server that registers its accounts with `prosody`.
inline devserver::Options withProsody(devserver::Options options, const ProsodyServer& prosody) {
    options.prosodyConfig = prosody.configFile();
    options.xmppDomain = prosody.domain();
    options.xmppHost = prosody.host();
    options.xmppPort = prosody.port();
    return options;
}

// The password the client logs in to XMPP with: made from its password
// digest and the salt of the login reply.
inline std::string xmppPasswordOf(const std::string& password, const std::string& salt) {
    const auto md5 = [](const std::string& text) { return platform::md5Hex(text); };
    const std::string p = md5(password);
    return md5(md5(salt + md5(p + salt)));
}

// A client stream of the user to `prosody` (resource "test").
inline platform::XmppStream::Config xmppClientConfig(const ProsodyServer& prosody, int64_t userId,
                                                     const std::string& xmppPassword) {
    platform::XmppStream::Config c;
    c.host = prosody.host();
    c.port = prosody.port();
    c.domain = prosody.domain();
    c.jid = std::to_string(userId) + "@" + prosody.domain() + "/test";
    c.caFile = prosody.caFile();
    c.connectTimeout = kPatienceSeconds;
    c.password = xmppPassword;
    return c;
}

// Whether an XMPP login of the user with that password gets through;
// nullopt when it neither connects nor fails in time.
inline std::optional<bool> xmppLogsIn(const ProsodyServer& prosody, int64_t userId, const std::string& xmppPassword) {
    // The XMPP stream ticks on the run loop's clock: back to real time.
    platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
    platform::XmppStream stream(xmppClientConfig(prosody, userId, xmppPassword));
    bool connected = false;
    std::optional<platform::XmppStream::DisconnectReason> lost;
    stream.onConnected = [&] { connected = true; };
    stream.onDisconnected = [&](platform::XmppStream::DisconnectReason r, const std::string&) { lost = r; };
    stream.connect();
    if (!platform::RunLoop::main().runUntil([&] { return connected || lost.has_value(); }, kPatienceSeconds))
        return std::nullopt;
    stream.disconnect();
    if (!connected) {
        EXPECT_EQ(lost, platform::XmppStream::DisconnectReason::AuthenticationFailed);
    }
    return connected;
}

class DevServerProsodyTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        startServer(withProsody(serverOptions(), prosody));
    }

    std::optional<bool> xmppLogsIn(int64_t userId, const std::string& xmppPassword) {
        return ::xmppLogsIn(prosody, userId, xmppPassword);
    }

    ProsodyServer prosody;
};

// One user's XMPP client, its presences and messages handed to the room it
// is in.
struct RoomCommandsClient {
    RoomCommandsClient(const ProsodyServer& prosody, int64_t userId, const std::string& xmppPassword,
                       const std::string& roomJid) {
        stream = std::make_unique<platform::XmppStream>(xmppClientConfig(prosody, userId, xmppPassword));
        room = std::make_unique<platform::XmppRoom>(*stream, roomJid + "@" + prosody.mucDomain(),
                                                     std::to_string(userId));
        stream->onConnected = [this] { connected = true; };
        stream->onPresence = [this](const platform::XmlElement& p) { room->handlePresence(p); };
        stream->onMessage = [this](const platform::XmlElement& m) {
            if (!room->handleMessage(m)) direct.push_back(m.deepCopy());
        };
        room->onJoined = [this](const platform::XmppRoom::Presence& p) {
            joined = true;
            affiliation = p.affiliation;
        };
        room->onPresence = [this](const platform::XmppRoom::Presence& p) {
            if (p.isSelf) affiliation = p.affiliation;
        };
        room->onDestroyed = [this](const std::string&) { destroyed = true; };
        room->onMessage = [this](const platform::XmppRoom::Message& m) {
            // (Besides the server's own notices of the room, in plain text.)
            auto body = nlohmann::json::parse(m.body, nullptr, false);
            if (m.nick.empty() && !m.isDelayed && body.is_object()) fromRoom.push_back(std::move(body));
        };
        stream->connect();
    }
    std::unique_ptr<platform::XmppStream> stream;
    std::unique_ptr<platform::XmppRoom> room;
    bool connected = false;
    bool joined = false;
    bool destroyed = false;
    // The user's own affiliation in the room, as its presences tell.
    std::string affiliation;
    // The records the room itself sent (no occupant's nickname).
    std::vector<nlohmann::json> fromRoom;
    std::vector<platform::XmlElement> direct;
};

// A new client of the user in `clients`, once its stream is connected (a
// failure of the test when it is not in time).
inline RoomCommandsClient& connectedRoomClient(std::vector<std::unique_ptr<RoomCommandsClient>>& clients,
                                               const ProsodyServer& prosody, int64_t userId,
                                               const std::string& xmppPassword, const std::string& roomJid) {
    clients.push_back(std::make_unique<RoomCommandsClient>(prosody, userId, xmppPassword, roomJid));
    auto& client = *clients.back();
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return client.connected; }, kPatienceSeconds));
    return client;
}


// The development server with one Prosody for the whole suite, which sends
// the server's room messages: every test's server takes the same API port,
// which Prosody's archive feed names, and runs on real time (the XMPP
// streams tick on the run loop's clock).
class DevServerStackSuite : public DevServerTest {
protected:
    static void SetUpTestSuite() {
        apiPort = ProsodyServer::freeLoopbackPort();
        const int httpPort = ProsodyServer::freeLoopbackPort();
        secretFolder = std::make_unique<zpchat::testing::ScratchFolder>("zpchat-devserver-stack");
        const std::string secretFile = secretFolder->pathOf("stack.secret");
        std::ofstream(secretFile) << kFeedSecret << "\n";
        ProsodyServer::Options x;
        x.stack = devserver::ProsodyConfig::Stack{devserver::archiveFeedUrl("127.0.0.1", apiPort), secretFile, "",
                                                  httpPort};
        x.logLevel = "info";
        prosody = std::make_unique<ProsodyServer>(x);
        messagesUrl = devserver::roomMessagesUrl(prosody->host(), httpPort);
    }
    static void TearDownTestSuite() {
        prosody.reset();
        secretFolder.reset();
    }

    // The options of each test's server; a suite adds its own.
    virtual devserver::Options stackOptions() {
        auto options = withProsody(serverOptions(), *prosody);
        options.port = apiPort;
        options.roomMessagesUrl = messagesUrl;
        return options;
    }
    void SetUp() override {
        DevServerTest::SetUp();
        startServer(stackOptions());
        platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
    }
    void TearDown() override {
        clients.clear();
        DevServerTest::TearDown();
    }
    bool wait(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done, kPatienceSeconds); }

    // The user's XMPP client, connected, in (but not yet joined to) the room.
    RoomCommandsClient& connect(const Account& who, const std::string& roomJid) {
        return connectedRoomClient(clients, *prosody, who.userId, xmppPasswordOf(who.password, who.salt), roomJid);
    }

    static inline int apiPort = 0;
    static inline std::string messagesUrl;
    static inline std::unique_ptr<zpchat::testing::ScratchFolder> secretFolder;
    static inline std::unique_ptr<ProsodyServer> prosody;
    std::vector<std::unique_ptr<RoomCommandsClient>> clients;
};
