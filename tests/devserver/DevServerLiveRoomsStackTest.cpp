// A live room's messages on their way through a real Prosody: the anchor's
// client made the room's chat, a viewer is in it; what the two do through
// the API reaches both as the room's own messages, and a kicked viewer is
// put out of the chat room too.

#include "DevServerProsodySupport.h"

#include "LiveRooms.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class DevServerLiveRoomsStackTest : public DevServerStackSuite {
protected:
    devserver::Options stackOptions() override {
        auto options = DevServerStackSuite::stackOptions();
        options.rtmpUrl = "rtmp://127.0.0.1:19351/live";
        return options;
    }

    RoomCommandsClient& connect(const Account& who) { return DevServerStackSuite::connect(who, kRoom); }

    RecordingCaller::Event as(const Account& who, const std::string& path, const std::vector<ZPServer::Field>& fields) {
        actAs(who);
        auto caller = makeCaller();
        server().call(path, fields, caller);
        return waitFor(caller);
    }

    // A stack command, as the command line posts it; its data.
    nlohmann::json command(const std::string& name, std::vector<std::pair<std::string, std::string>> fields) {
        auto options = dev->options();
        options.port = dev->port();
        nlohmann::json data;
        std::string error;
        EXPECT_TRUE(devserver::sendStackCommand(options, {name, std::move(fields)}, &data, &error)) << error;
        return data;
    }

    static std::vector<int> types(const RoomCommandsClient& client) {
        std::vector<int> seen;
        for (const auto& body : client.fromRoom) seen.push_back(body.value("type", 0));
        return seen;
    }

    static constexpr const char* kRoom = "7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e";
};

TEST_F(DevServerLiveRoomsStackTest, TheRoomsMessagesReachItsOccupantsAndAKickedViewerLeavesTheChat) {
    auto bob = signedInAccount("13700000402", "Bob");
    auto ann = signedInAccount("13700000401", "Ann");

    // Ann's client makes the room's chat, then the live room; Bob's joins.
    auto& anchor = connect(ann);
    bool configured = false;
    anchor.room->createAndConfigure({}, [&](bool ok) { configured = ok; });
    ASSERT_TRUE(wait([&] { return configured; }));
    const auto created = as(ann, "liveRoom/create",
                            {{"userId", std::to_string(ann.userId)}, {"name", "Ann live"}, {"notice", ""}, {"jid", kRoom}});
    ASSERT_EQ(created.kind, "success") << created.dict.dump();
    const std::string roomId = created.dict.value("roomId", std::string());
    ASSERT_EQ(as(ann, "liveRoom/start", {{"roomId", roomId}, {"status", 1}}).kind, "success");
    auto& viewer = connect(bob);
    bool left = false;
    bool kicked = false;
    viewer.room->onLeft = [&](const platform::XmppRoom::Presence& p) {
        left = true;
        kicked = p.hasStatus(307);
    };
    viewer.room->join();
    ASSERT_TRUE(wait([&] { return viewer.joined; }));

    ASSERT_EQ(as(bob, "liveRoom/enterInto", {{"roomId", roomId}}).kind, "success");
    ASSERT_TRUE(
        command("set-balance", {{"userId", std::to_string(bob.userId)}, {"cents", "100"}}).value("balance", 0) == 1);
    ASSERT_EQ(as(bob, "liveRoom/barrage", {{"text", "hello"}, {"userId", bob.userId}, {"roomId", roomId}}).kind, "success");
    ASSERT_EQ(as(bob, "liveRoom/praise", {{"roomId", roomId}}).kind, "success");
    ASSERT_TRUE(wait([&] { return types(anchor).size() >= 3 && types(viewer).size() >= 3; }));
    EXPECT_EQ(types(anchor), (std::vector<int>{914, 910, 912}));
    EXPECT_EQ(types(viewer), (std::vector<int>{914, 910, 912}));
    EXPECT_EQ(anchor.fromRoom[1].value("content", std::string()), "hello");
    EXPECT_EQ(anchor.fromRoom[0].value("toUserId", std::string()), std::to_string(bob.userId));

    ASSERT_EQ(as(ann, "liveRoom/kick", {{"roomId", roomId}, {"userId", bob.userId}}).kind, "success");
    ASSERT_TRUE(wait([&] { return left; }));
    EXPECT_TRUE(kicked) << "removed by the room";
    ASSERT_EQ(types(viewer).size(), 4u);
    EXPECT_EQ(types(viewer).back(), 927) << "told before being put out";
    ASSERT_TRUE(wait([&] { return types(anchor).size() >= 4; }));
    EXPECT_EQ(types(anchor).back(), 927);
}

} // namespace
