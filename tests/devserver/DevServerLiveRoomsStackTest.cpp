// A live room's messages on their way through a real Prosody: the anchor's
// client made the room's chat, a viewer is in it; what the two do through
// the API reaches both as the room's own messages; a kicked viewer is put
// out of the chat room and neither the room nor its chat takes him back,
// and a muted one cannot speak in the chat until the mute is lifted.

#include "DevServerProsodySupport.h"

#include "LiveRooms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

class DevServerLiveRoomsStackTest : public DevServerStackSuite {
protected:
    devserver::Options stackOptions() override {
        auto options = DevServerStackSuite::stackOptions();
        options.rtmpUrl = "rtmp://127.0.0.1:19351/live";
        return options;
    }

    // The user's client in the room's chat (each test's room its own: the
    // suite's Prosody keeps them).
    RoomCommandsClient& connect(const Account& who, const std::string& room = kRoom) {
        return DevServerStackSuite::connect(who, room);
    }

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

    // Ann's room, live, with its chat made by her client; its id.
    std::string liveRoomOf(const Account& ann, RoomCommandsClient& anchor, const std::string& jid) {
        bool configured = false;
        anchor.room->createAndConfigure({}, [&](bool ok) { configured = ok; });
        EXPECT_TRUE(wait([&] { return configured; }));
        const auto created = as(ann, "liveRoom/create", {{"userId", std::to_string(ann.userId)}, {"name", "Ann live"},
                                                         {"notice", ""}, {"jid", jid}});
        EXPECT_EQ(created.kind, "success") << created.dict.dump();
        const std::string roomId = created.dict.value("roomId", std::string());
        EXPECT_EQ(as(ann, "liveRoom/start", {{"roomId", roomId}, {"status", 1}}).kind, "success");
        return roomId;
    }
    // Joins the client's room; the error condition when the room refused.
    std::string joins(RoomCommandsClient& client) {
        client.joined = false;
        std::string refused;
        client.room->onError = [&](const std::string& condition) { refused = condition; };
        client.room->join();
        wait([&] { return client.joined || !refused.empty(); });
        client.room->onError = nullptr;
        return refused;
    }
    // The client says `text` in the room's chat: "" once `hearer` heard it,
    // else the error condition the room answered with.
    std::string says(RoomCommandsClient& client, RoomCommandsClient& hearer, const std::string& text) {
        std::vector<std::string> heard;
        hearer.room->onMessage = [&](const platform::XmppRoom::Message& m) {
            if (!m.nick.empty()) heard.push_back(m.body);
        };
        const std::size_t before = client.direct.size();
        const std::string id = client.room->sendMessage(text);
        std::string condition;
        wait([&] {
            for (std::size_t i = before; i < client.direct.size(); ++i)
                if (client.direct[i].id() == id && client.direct[i].type() == "error")
                    if (const auto error = client.direct[i].child("error"))
                        condition = error->children().empty() ? "error" : error->children().front().name();
            return !condition.empty() || std::find(heard.begin(), heard.end(), text) != heard.end();
        });
        hearer.room->onMessage = nullptr;
        return condition.empty() && std::find(heard.begin(), heard.end(), text) == heard.end() ? "unheard" : condition;
    }

    static constexpr const char* kRoom = "7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e";
    static constexpr const char* kMutedRoom = "7d7d7d7d7d7d7d7d7d7d7d7d7d7d7d7d";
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

    // Out for good: the room refuses him, and so does its chat.
    const auto again = as(bob, "liveRoom/enterInto", {{"roomId", roomId}});
    EXPECT_EQ(again.kind, "failed");
    EXPECT_NE(again.dict.dump().find("You were removed from this live room"), std::string::npos) << again.dict.dump();
    EXPECT_EQ(joins(viewer), "forbidden");
    EXPECT_FALSE(viewer.joined);
}

TEST_F(DevServerLiveRoomsStackTest, AMutedViewerCannotSpeakInTheRoomsChatUntilTheMuteIsLifted) {
    auto carol = signedInAccount("13700000403", "Carol");
    auto ann = signedInAccount("13700000401", "Ann");
    auto& anchor = connect(ann, kMutedRoom);
    const std::string roomId = liveRoomOf(ann, anchor, kMutedRoom);
    auto& viewer = connect(carol, kMutedRoom);
    ASSERT_EQ(joins(viewer), "");
    ASSERT_EQ(as(carol, "liveRoom/enterInto", {{"roomId", roomId}}).kind, "success");
    ASSERT_EQ(says(viewer, anchor, "before"), "");

    ASSERT_EQ(as(ann, "liveRoom/shutup", {{"roomId", roomId}, {"userId", carol.userId}, {"state", 1}}).kind, "success");
    ASSERT_TRUE(wait([&] { return !types(viewer).empty() && types(viewer).back() == 928; }));
    EXPECT_EQ(says(viewer, anchor, "muted"), "forbidden");
    command("set-balance", {{"userId", std::to_string(carol.userId)}, {"cents", "100"}});
    const auto bullet = as(carol, "liveRoom/barrage", {{"text", "hi"}, {"userId", carol.userId}, {"roomId", roomId}});
    EXPECT_EQ(bullet.kind, "failed");
    EXPECT_NE(bullet.dict.dump().find("You are muted in this live room"), std::string::npos) << bullet.dict.dump();
    // Coming back does not give the voice back.
    viewer.room->leave();
    ASSERT_TRUE(wait([&] { return !viewer.room->joined(); }));
    ASSERT_EQ(joins(viewer), "");
    EXPECT_EQ(says(viewer, anchor, "back"), "forbidden");

    ASSERT_EQ(as(ann, "liveRoom/shutup", {{"roomId", roomId}, {"userId", carol.userId}, {"state", 0}}).kind, "success");
    ASSERT_TRUE(wait([&] { return types(viewer).size() >= 2 && types(viewer).back() == 928; }));
    EXPECT_EQ(says(viewer, anchor, "free"), "");
}

} // namespace
