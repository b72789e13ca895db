// Face-to-face groups on the stack: which queries meet in one room (code,
// place, time), the 933 to the others waiting there, the refresh, the limit
// of queries, joining (the first joiner owns the group and its chat room is
// made; later ones become members, told by 907) and the exit.

#include "DevServerTestSupport.h"
#include "HttpTestServer.h"

#include <gtest/gtest.h>

namespace {

// Runs the server with a small HTTP server in the place of the XMPP one, so a test sees both the
// answer to a request and what the server posted to tell others. Reading the posts also clears
// them: a test calls posted() after a step to check it, or to discard what it caused before the
// next. The server's clock is moved by hand through serverTime, so limits of time are reached
// without waiting.
class DevServerFaceRoomsTest : public DevServerTest {
protected:
    static constexpr const char* kPath = "/zin_room_messages/";
    static constexpr double kLatitude = 31.2304;
    static constexpr double kLongitude = 121.4737;

    void SetUp() override {
        // The reply is set up before any server that could post here is running.
        xmpp.reply("POST", kPath, TestReply::json("{}"));
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kPath);
        // The base SetUp has already started a server; it is started again with the address to
        // post to. The accounts sign in afterwards, with the server the tests then use.
        startServer(options);
        carol = signedInAccount("13700000302", "Carol");
        bob = signedInAccount("13700000301", "Bob");
        alice = signedInAccount("13700000300", "Alice");
        // Drops whatever the start and the sign-ins may have posted, so the first posted() of a
        // test holds just that test's entries.
        xmpp.clearRequests();
    }

    // With isQuery 0 the user enters the room that fits, or a new one; with 1 the request reads
    // the room the user already waits in and puts nobody into it.
    RecordingCaller::Event query(const Account& who, const std::string& code, int isQuery = 0,
                                 double latitude = kLatitude, double longitude = kLongitude) {
        actAs(who);
        return send("room/location/query", {{"longitude", longitude},
                                            {"latitude", latitude},
                                            {"isQuery", isQuery},
                                            {"password", code},
                                            {"access_token", tokenField()}});
    }
    RecordingCaller::Event call(const Account& who, const std::string& path, const std::string& jid) {
        actAs(who);
        return send(path, {{"jid", jid}, {"access_token", tokenField()}});
    }
    // Keeps the order of the answer, so the comparisons below also check who is listed first. An
    // answer without members gives an empty list.
    static std::vector<int64_t> memberIds(const nlohmann::json& answer) {
        std::vector<int64_t> ids;
        for (const auto& m : answer.value("members", nlohmann::json::array())) ids.push_back(m.value("userId", int64_t{0}));
        return ids;
    }
    // The entries posted to the XMPP server since the last call.
    std::vector<nlohmann::json> posted() {
        std::vector<nlohmann::json> entries;
        for (const auto& request : xmpp.requestsTo(kPath))
            for (auto& entry : nlohmann::json::parse(request.body, nullptr, false)) {
                // The body travels as JSON text inside the entry. It is parsed here so that tests
                // can read its fields; an entry without one, such as that for a new chat room, is
                // left as it is.
                if (entry.contains("body")) entry["body"] = nlohmann::json::parse(entry["body"].get<std::string>());
                entries.push_back(entry);
            }
        // Without this the next call would return the same entries again, and the checks that
        // nobody was told would fail.
        xmpp.clearRequests();
        return entries;
    }
    std::string jidOf(const Account& a) const { return std::to_string(a.userId) + "@localhost"; }

    HttpTestServer xmpp;
    Account alice, bob, carol;
};

TEST_F(DevServerFaceRoomsTest, QueriesMeetByCodePlaceAndTime) {
    const auto first = query(alice, "1234");
    ASSERT_EQ(first.kind, "success") << first.dict.dump();
    const std::string jid = first.dict.value("jid", "");
    EXPECT_EQ(jid.size(), 32u);
    EXPECT_EQ(memberIds(first.dict), std::vector<int64_t>{alice.userId});
    struct Case {
        const char* name;
        std::string code;
        double northMetres;
        double laterSeconds;
        bool same;
    };
    // About 111 km to a degree of latitude; the clock moves on from case
    // to case, and the last query in the room was the first case's.
    for (const Case& c : {Case{"the same code nearby", "1234", 300, 60, true},
                          Case{"another code", "4321", 0, 0, false},
                          Case{"too far", "1234", 5000, 0, false},
                          Case{"too late", "1234", 0, 601, false}}) {
        SCOPED_TRACE(c.name);
        // The steps add up over the cases. Bob's first query comes 60 seconds after Alice's and
        // meets her room; the last one comes 601 seconds after that, 661 after Alice's, and gets
        // another.
        serverTime = serverTime.load() + c.laterSeconds;
        // Turns metres into degrees of latitude: 300 m is about 0.0027 degrees and still meets,
        // 5000 m is about 0.045 and does not.
        const auto r = query(bob, c.code, 0, kLatitude + c.northMetres / 111000.0);
        ASSERT_EQ(r.kind, "success") << r.dict.dump();
        EXPECT_EQ(r.dict.value("jid", "") == jid, c.same);
    }
    // Bad codes and positions.
    for (const char* code : {"123", "12345", "12a4", ""})
        EXPECT_EQ(resultCode(query(alice, code).dict), 1010101) << code;
    // The code is a good one; a latitude of 95 lies beyond the pole at 90.
    EXPECT_EQ(resultCode(query(alice, "1234", 0, 95).dict), 1010101);
}

TEST_F(DevServerFaceRoomsTest, ANewcomerIsToldToTheOthersWaiting) {
    const std::string jid = query(alice, "5678").dict.value("jid", "");
    EXPECT_TRUE(posted().empty()) << "nobody else waits";
    const auto second = query(bob, "5678");
    EXPECT_EQ(second.dict.value("jid", ""), jid);
    // Alice comes first, as she was waiting when Bob came.
    EXPECT_EQ(memberIds(second.dict), (std::vector<int64_t>{alice.userId, bob.userId}));
    auto told = posted();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].contains("room")) << "one-to-one, from the system account";
    // The newcomer is not among the receivers; he learns of the others from his own answer.
    EXPECT_EQ(told[0]["to"], nlohmann::json::array({jidOf(alice)}));
    EXPECT_EQ(told[0]["body"]["type"], 933);
    EXPECT_EQ(told[0]["body"]["objectId"], jid);
    // The refresh and a second query of a waiting user tell nobody.
    const auto refresh = query(alice, "5678", 1);
    EXPECT_EQ(memberIds(refresh.dict), (std::vector<int64_t>{alice.userId, bob.userId}));
    EXPECT_EQ(query(bob, "5678").dict.value("jid", ""), jid);
    EXPECT_TRUE(posted().empty());
    // A refresh without a code reads the room the user waits in; Carol waits in none.
    EXPECT_EQ(query(alice, "", 1).dict.value("jid", ""), jid);
    // The right code is not enough for a refresh: Carol never entered with isQuery 0, so for her
    // there is no room to read.
    EXPECT_EQ(resultCode(query(carol, "5678", 1).dict), 1040201);
    // The exit takes Bob off the list.
    EXPECT_EQ(call(bob, "room/location/exit", jid).kind, "success");
    EXPECT_EQ(memberIds(query(alice, "5678", 1).dict), std::vector<int64_t>{alice.userId});
}

TEST_F(DevServerFaceRoomsTest, QueriesAreLimitedPerUser) {
    // Thirty queries pass and the next is refused, all at one moment of the server's clock.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(query(alice, "1111").kind, "success") << i;
    EXPECT_EQ(resultCode(query(alice, "1111").dict), 1040307);
    EXPECT_EQ(query(bob, "1111").kind, "success") << "another user's queries count apart";
    // Sixty-one seconds on, the earlier queries no longer count against Alice.
    serverTime = serverTime.load() + 61;
    EXPECT_EQ(query(alice, "1111").kind, "success");
}

TEST_F(DevServerFaceRoomsTest, TheFirstToJoinOwnsTheGroup) {
    const std::string jid = query(alice, "2468").dict.value("jid", "");
    query(bob, "2468");
    // Discards the notice of Bob's arrival, so the entries read after the join belong to the join.
    posted();
    // Knowing the room's jid does not let a user in; one has to have come in by a query first.
    EXPECT_EQ(resultCode(call(carol, "room/location/join", jid).dict), 1040301) << "Carol typed no code";

    const auto made = call(alice, "room/location/join", jid);
    ASSERT_EQ(made.kind, "success") << made.dict.dump();
    EXPECT_EQ(made.dict.value("jid", ""), jid);
    EXPECT_EQ(made.dict.value("userId", int64_t{0}), alice.userId);
    EXPECT_EQ(made.dict.value("nickname", ""), "Alice");
    // The name is put together from the nicknames of those waiting, in their order, so Bob is in
    // it before he has joined.
    EXPECT_EQ(made.dict.value("name", ""), "Alice、Bob");
    EXPECT_EQ(made.dict.value("showMember", 0), 1);
    const std::string roomId = made.dict.value("id", "");
    ASSERT_FALSE(roomId.empty());
    auto told = posted();
    ASSERT_EQ(told.size(), 1u);
    // One entry makes the chat room under the jid of the waiting room and sets Alice as its owner.
    // It has no body, so nobody is sent a message.
    EXPECT_EQ(told[0]["room"], jid + "@muc.localhost");
    EXPECT_EQ(told[0]["create"], true);
    EXPECT_EQ(told[0]["affiliations"], (nlohmann::json{{jidOf(alice), "owner"}}));
    EXPECT_FALSE(told[0].contains("body"));

    const auto joined = call(bob, "room/location/join", jid);
    ASSERT_EQ(joined.kind, "success");
    EXPECT_EQ(joined.dict.value("id", ""), roomId);
    EXPECT_EQ(joined.dict.value("userId", int64_t{0}), alice.userId) << "the creator, not the joiner";
    told = posted();
    ASSERT_EQ(told.size(), 1u);
    // A later join is one entry doing two things: the message that names Bob as the new member,
    // and his affiliation in the chat room.
    EXPECT_EQ(told[0]["body"]["type"], 907);
    EXPECT_EQ(told[0]["body"]["toUserId"], std::to_string(bob.userId));
    EXPECT_EQ(told[0]["affiliations"], (nlohmann::json{{jidOf(bob), "member"}}));
    // The group is an ordinary room now.
    actAs(bob);
    const auto room = send("room/get", {{"roomId", roomId}, {"pageSize", 20000}, {"access_token", tokenField()}});
    ASSERT_EQ(room.kind, "success");
    // Alice and Bob are counted once each; Carol's refused join left no trace.
    EXPECT_EQ(room.dict.value("userSize", 0), 2);
    // A second join changes nothing.
    EXPECT_EQ(call(bob, "room/location/join", jid).kind, "success");
    EXPECT_TRUE(posted().empty());
}

} // namespace
