// The rooms' messages on their way through a real Prosody: the API server
// hands each room change it accepts to the XMPP server, whose room sends it
// to its occupants and to the member just added who is not in it yet; a
// dissolved room is destroyed there too.

#include "DevServerProsodySupport.h"
#include "RoomMessages.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class DevServerRoomMessagesStackTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        const int apiPort = ProsodyServer::freeLoopbackPort();
        const int httpPort = ProsodyServer::freeLoopbackPort();
        const std::string secretFile = scratch.pathOf("stack.secret");
        std::ofstream(secretFile) << kFeedSecret << "\n";
        ProsodyServer::Options x;
        x.stack = devserver::ProsodyConfig::Stack{devserver::archiveFeedUrl("127.0.0.1", apiPort), secretFile, "",
                                                  httpPort};
        prosody = std::make_unique<ProsodyServer>(x);
        auto options = withProsody(serverOptions(), *prosody);
        options.port = apiPort;
        options.roomMessagesUrl = devserver::roomMessagesUrl(prosody->host(), httpPort);
        startServer(options);
        platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
    }
    void TearDown() override {
        clients.clear();
        DevServerTest::TearDown();
        prosody.reset();
    }
    bool wait(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done, kPatienceSeconds); }

    RoomCommandsClient& connect(const Account& who) {
        return connectedRoomClient(clients, *prosody, who.userId, xmppPasswordOf(who.password, who.salt), kRoom);
    }

    // The types of the records the room sent the client, in or out of it.
    static std::vector<int> typesFromRoom(const RoomCommandsClient& client) {
        std::vector<int> types;
        for (const auto& body : client.fromRoom) types.push_back(body.value("type", 0));
        for (const auto& m : client.direct) {
            if (m.attribute("from") != std::string(kRoom) + "@muc.localhost") continue;
            const auto body = nlohmann::json::parse(m.body(), nullptr, false);
            if (body.is_object()) types.push_back(body.value("type", 0));
        }
        return types;
    }

    static constexpr const char* kRoom = "8b8b8b8b8b8b8b8b8b8b8b8b8b8b8b8b";
    std::unique_ptr<ProsodyServer> prosody;
    std::vector<std::unique_ptr<RoomCommandsClient>> clients;
};

TEST_F(DevServerRoomMessagesStackTest, OccupantsAndTheMemberJustAddedHearTheRoomsChanges) {
    auto bob = signedInAccount("13700000201", "Bob");
    auto carol = signedInAccount("13700000202", "Carol");
    auto alice = signedInAccount("13700000200", "Alice");
    auto created = send("room/add", {{"jid", kRoom},
                                     {"name", "Team"},
                                     {"text", nlohmann::json::array({bob.userId}).dump()},
                                     {"access_token", tokenField()}});
    ASSERT_EQ(created.kind, "success") << created.dict.dump();
    const std::string roomId = created.dict.value("id", std::string());

    // Alice's client makes the chat room, Bob's joins it; Carol's is online
    // but in no room.
    auto& owner = connect(alice);
    bool configured = false;
    owner.room->createAndConfigure({}, [&](bool ok) { configured = ok; });
    ASSERT_TRUE(wait([&] { return configured; }));
    auto& member = connect(bob);
    member.room->join();
    ASSERT_TRUE(wait([&] { return member.joined; }));
    auto& added = connect(carol);

    ASSERT_EQ(send("room/member/update", {{"roomId", roomId},
                                          {"text", nlohmann::json::array({carol.userId}).dump()},
                                          {"access_token", tokenField()}})
                  .kind,
              "success");
    ASSERT_TRUE(wait([&] { return !typesFromRoom(added).empty() && !typesFromRoom(member).empty(); }));
    EXPECT_EQ(typesFromRoom(added), std::vector<int>{907});
    ASSERT_FALSE(member.fromRoom.empty());
    EXPECT_EQ(member.fromRoom.back().value("toUserId", std::string()), std::to_string(carol.userId));
    EXPECT_EQ(member.fromRoom.back().value("fileName", std::string()), roomId);

    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"roomName", "Tea"}, {"access_token", tokenField()}}).kind,
              "success");
    ASSERT_TRUE(wait([&] { return member.fromRoom.size() >= 2; }));
    EXPECT_EQ(member.fromRoom.back().value("type", 0), 902);
    EXPECT_EQ(member.fromRoom.back().value("content", std::string()), "Tea");
    EXPECT_EQ(typesFromRoom(added), std::vector<int>{907}) << "out of the room, only what concerns her";

    // Bob takes the room over: he owns the chat room too, and dissolves it.
    ASSERT_EQ(send("room/transfer", {{"roomId", roomId}, {"toUserId", std::to_string(bob.userId)},
                                     {"access_token", tokenField()}})
                  .kind,
              "success");
    ASSERT_TRUE(wait([&] { return member.affiliation == "owner" && owner.affiliation == "member"; }))
        << member.affiliation << " " << owner.affiliation;
    EXPECT_EQ(member.fromRoom.back().value("type", 0), 925);
    actAs(bob);
    ASSERT_EQ(send("room/delete", {{"roomId", roomId}, {"access_token", tokenField()}}).kind, "success");
    ASSERT_TRUE(wait([&] { return member.destroyed && owner.destroyed; }));
    EXPECT_EQ(member.fromRoom.back().value("type", 0), 903);
    EXPECT_EQ(typesFromRoom(added), (std::vector<int>{907, 903}));
    actAs(alice);

    // A room nobody made on the XMPP server: the system account tells her.
    const std::string other = "9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c";
    auto second = send("room/add", {{"jid", other}, {"name", "Later"}, {"access_token", tokenField()}});
    ASSERT_EQ(second.kind, "success") << second.dict.dump();
    ASSERT_EQ(send("room/member/update", {{"roomId", second.dict.value("id", std::string())},
                                          {"text", nlohmann::json::array({carol.userId}).dump()},
                                          {"access_token", tokenField()}})
                  .kind,
              "success");
    const auto fromSystem = [&]() -> std::optional<nlohmann::json> {
        for (const auto& m : added.direct)
            if (m.attribute("from") == "10000@localhost" && m.type() == "chat")
                return nlohmann::json::parse(m.body(), nullptr, false);
        return std::nullopt;
    };
    ASSERT_TRUE(wait([&] { return fromSystem().has_value(); }));
    EXPECT_EQ(fromSystem()->value("type", 0), 907);
    EXPECT_EQ(fromSystem()->value("objectId", std::string()), other);
}

// A room the API server makes by itself (a face-to-face group): the XMPP
// server makes the chat room, unlocked, with the members it names, and
// another client can join it at once.
TEST_F(DevServerRoomMessagesStackTest, TheApiServerMakesAChatRoomWithItsMembers) {
    auto alice = signedInAccount("13700000210", "Alice");
    devserver::RoomMessage made;
    made.roomJid = kRoom;
    made.body = nullptr;
    made.create = true;
    made.affiliations = {{alice.userId, "owner"}};
    devserver::sendRoomMessages(dev->options(), {made});
    auto& client = connect(alice);
    client.room->join();
    ASSERT_TRUE(wait([&] { return client.joined; }));
    EXPECT_EQ(client.affiliation, "owner");
}

} // namespace
