// Group rooms: members and their roles.

#include "ApiCall.h"
#include "DevServerTestSupport.h"
#include "HttpTestServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Changes a group room through the API as accounts of different rank, and checks the replies and
// the messages the server posts as a result. SetUp makes a room owned by Alice with Bob and Carol
// as members; tests switch the session with actAs, and roleOf and removeMember send as whichever
// account is current. The derived fixture repeats this, then starts the server with a local HTTP
// server to post room messages to, and its tests drain them with posted(). State builds up within
// a test, so the order of steps matters.
class DevServerRoomsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        carol = signedInAccount("13700000042", "Carol");
        bob = signedInAccount("13700000041", "Bob");
        // Alice signs in last, so the room/add below goes out with her token and makes her the
        // owner.
        alice = signedInAccount("13700000040", "Alice");
        // The member list is a JSON array sent as text, with Bob's id as a number and Carol's as a
        // string. Both end up as members, so the server has to read either form.
        auto created = send("room/add", {{"jid", "4f2a9c0d1e3b4a5c6d7e8f9011223344"},
                                         {"name", "Team"},
                                         {"desc", "our room"},
                                         {"isLook", 1},
                                         {"isNeedVerify", 0},
                                         {"showMember", 1},
                                         {"category", 0},
                                         {"text", nlohmann::json::array({bob.userId, std::to_string(carol.userId)}).dump()},
                                         {"access_token", tokenField()}});
        ASSERT_EQ(created.kind, "success");
        roomId = created.dict.value("id", std::string());
    }

    // Role of each member as room/get lists them; 0 for a non-member.
    int64_t roleOf(const Account& who) {
        // The large page size brings the whole member list in one reply, so a 0 from this helper
        // means the user is not a member and not that he is on a later page.
        auto r = send("room/get", {{"roomId", roomId}, {"pageSize", 20000}, {"access_token", tokenField()}});
        EXPECT_EQ(r.kind, "success");
        for (const auto& m : r.dict["members"])
            if (m.value("userId", int64_t{0}) == who.userId) return m.value("role", int64_t{0});
        return 0;
    }

    // Gives 1 for success and the result code otherwise, so one comparison covers both outcomes.
    // With the current account's own id the same request means leaving the room.
    int64_t removeMember(const Account& who) {
        auto r = send("room/member/delete", {{"roomId", roomId}, {"userId", who.userId}, {"access_token", tokenField()}});
        return r.kind == "success" ? 1 : resultCode(r.dict);
    }

    Account alice, bob, carol;
    std::string roomId;
};

// The roles are 1 for the owner, 2 for an administrator and 3 for a plain member. The test moves
// Bob from 3 through 2 to 1 and checks at each rank what he or the others may do.
TEST_F(DevServerRoomsTest, RolesDecideWhoMayChangeTheRoom) {
    EXPECT_EQ(roleOf(alice), 1);
    EXPECT_EQ(roleOf(bob), 3);
    EXPECT_EQ(roleOf(carol), 3);

    actAs(carol);
    EXPECT_EQ(removeMember(bob), 1040301) << "a member removes nobody";
    EXPECT_EQ(resultCode(send("room/update", {{"roomId", roomId}, {"roomName", "Mine"}, {"access_token", tokenField()}}).dict),
              1040301);

    actAs(alice);
    ASSERT_EQ(send("room/set/admin", {{"roomId", roomId}, {"touserId", std::to_string(bob.userId)}, {"type", 2},
                                      {"access_token", tokenField()}})
                  .kind,
              "success");
    actAs(bob);
    EXPECT_EQ(removeMember(alice), 1040301) << "an administrator cannot remove the owner";
    // The request that Carol was refused as a plain member, room/update, is accepted from an
    // administrator for a notice.
    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"notice", "Meeting at ten"}, {"allowForceNotice", "1"},
                                   {"access_token", tokenField()}})
                  .kind,
              "success");
    EXPECT_EQ(removeMember(carol), 1);
    EXPECT_EQ(roleOf(carol), 0);

    auto room = send("room/getRoom", {{"roomId", roomId}, {"access_token", tokenField()}});
    EXPECT_EQ(room.dict["notice"].value("text", std::string()), "Meeting at ten");
    // Three members less Carol, removed just above, leaves two.
    EXPECT_EQ(room.dict.value("userSize", 0), 2);
    EXPECT_FALSE(room.dict.contains("members"));
    EXPECT_EQ(room.dict.value("s", 0), 1) << "a room in use, as the chat's lock reads it";

    actAs(alice);
    // The owner gets 1040302 here and not 1040301: leaving is possible, but only after the
    // transfer that follows. Bob's role then reads 1, and the same call succeeds for Alice.
    EXPECT_EQ(removeMember(alice), 1040302) << "the owner hands the room over before leaving";
    ASSERT_EQ(send("room/transfer", {{"roomId", roomId}, {"toUserId", std::to_string(bob.userId)}, {"access_token", tokenField()}})
                  .kind,
              "success");
    EXPECT_EQ(roleOf(bob), 1);
    EXPECT_EQ(removeMember(alice), 1) << "now Alice may leave";
    // The query string goes in as a separate argument of send. Type and page size aside, an empty
    // array shows that the room Alice left is no longer listed as hers.
    auto mine = send("room/list/his", {{"type", 0}, {"access_token", tokenField()}}, "?pageSize=1000&pageIndex=0");
    EXPECT_EQ(mine.kind, "success");
    EXPECT_TRUE(mine.array.empty());
}

TEST_F(DevServerRoomsTest, JoiningFollowsTheRoomsVerificationSwitch) {
    auto dave = signedInAccount("13700000043", "Dave");
    // Dave names himself in userId, which makes this a join and not an invitation. The caller has
    // to switch to Dave first, because the lambda sends as the current account.
    auto join = [&] {
        auto r = send("room/member/update",
                      {{"roomId", roomId}, {"userId", std::to_string(dave.userId)}, {"nickname", "D"}, {"access_token", tokenField()}});
        return r.kind == "success" ? 1 : resultCode(r.dict);
    };
    actAs(alice);
    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"isNeedVerify", 1}, {"access_token", tokenField()}}).kind, "success");
    actAs(dave);
    EXPECT_EQ(join(), 1040301);
    actAs(alice);
    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"isNeedVerify", 0}, {"access_token", tokenField()}}).kind, "success");
    actAs(dave);
    EXPECT_EQ(join(), 1);
    auto member = send("room/member/get", {{"roomId", roomId}, {"userId", dave.userId}, {"access_token", tokenField()}});
    EXPECT_EQ(member.dict.value("nickname", std::string()), "D");
    EXPECT_EQ(member.dict.value("role", 0), 3);
    // Searching for "Tea" finds the room named "Team", so part of the name is enough.
    auto found = send("room/list", {{"roomName", "Tea"}, {"access_token", tokenField()}}, "?pageIndex=0");
    ASSERT_EQ(found.array.size(), 1u);
    EXPECT_EQ(found.array[0].value("jid", std::string()), "4f2a9c0d1e3b4a5c6d7e8f9011223344");
}

TEST_F(DevServerRoomsTest, RemovingSeveralMembersRemovesThoseTheUserRanksAbove) {
    auto dave = signedInAccount("13700000043", "Dave");
    actAs(alice);
    ASSERT_EQ(send("room/member/update", {{"roomId", roomId}, {"text", nlohmann::json::array({dave.userId}).dump()},
                                          {"access_token", tokenField()}})
                  .kind,
              "success");
    ASSERT_EQ(send("room/set/admin", {{"roomId", roomId}, {"touserId", std::to_string(bob.userId)}, {"type", 2},
                                      {"access_token", tokenField()}})
                  .kind,
              "success");
    // Joins the ids with commas and none in front of the first, so 5 and 7 become "5,7".
    const auto removeSeveral = [&](const std::vector<int64_t>& ids) {
        std::string list;
        for (int64_t id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
        return send("room/members/delete", {{"roomId", roomId}, {"userId", list}, {"access_token", tokenField()}});
    };

    actAs(carol);
    // A plain member has the whole request refused, while an administrator below gets a success
    // that covers just the users he may remove.
    EXPECT_EQ(resultCode(removeSeveral({dave.userId}).dict), 1040301) << "a member removes nobody";
    actAs(bob);
    // Of these six entries two removals remain. Alice outranks Bob, Bob himself does not rank
    // below Bob, 99999999 is no member, and the second mention of Carol finds her already counted.
    // The reply lists Carol before Dave, in the order they were asked for.
    const auto r = removeSeveral({alice.userId, carol.userId, bob.userId, 99999999, dave.userId, carol.userId});
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    // The client hands this path's whole reply on.
    EXPECT_EQ(r.dict["data"].value("delSucceedUserId", std::string("?")),
              std::to_string(carol.userId) + "," + std::to_string(dave.userId));
    EXPECT_EQ(r.dict.value("resultMsg", std::string()), "2 members removed");
    EXPECT_EQ(roleOf(alice), 1);
    EXPECT_EQ(roleOf(bob), 2);
    EXPECT_EQ(roleOf(carol), 0);
    EXPECT_EQ(roleOf(dave), 0);
    // Nobody removable gives an empty list in the reply. The default "?" keeps a missing field
    // from passing as an empty one.
    EXPECT_EQ(removeSeveral({alice.userId}).dict["data"].value("delSucceedUserId", std::string("?")), "");
}

TEST_F(DevServerRoomsTest, InARoomThatVerifiesJoinsOnlyTheOwnerAddsOthers) {
    auto dave = signedInAccount("13700000043", "Dave");
    actAs(alice);
    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"isNeedVerify", 1}, {"access_token", tokenField()}}).kind, "success");
    ASSERT_EQ(send("room/set/admin", {{"roomId", roomId}, {"touserId", std::to_string(bob.userId)}, {"type", 2},
                                      {"access_token", tokenField()}})
                  .kind,
              "success");
    // The two lambdas reach the same path in its two forms, a JSON list in "text" and a single
    // "userId". Both are tried because a check made for one form alone would leave the other open
    // to Bob and Carol.
    const auto addByList = [&] {
        auto r = send("room/member/update", {{"roomId", roomId}, {"text", nlohmann::json::array({dave.userId}).dump()},
                                             {"access_token", tokenField()}});
        return r.kind == "success" ? 1 : resultCode(r.dict);
    };
    const auto addById = [&] {
        auto r = send("room/member/update",
                      {{"roomId", roomId}, {"userId", std::to_string(dave.userId)}, {"access_token", tokenField()}});
        return r.kind == "success" ? 1 : resultCode(r.dict);
    };
    for (const Account* who : {&bob, &carol}) {
        actAs(*who);
        EXPECT_EQ(addByList(), 1040301) << who->userId;
        EXPECT_EQ(addById(), 1040301) << who->userId;
    }
    // Confirms that the four refused requests added nobody before Alice's turn; otherwise her
    // success would prove little.
    EXPECT_EQ(roleOf(dave), 0);
    actAs(alice);
    EXPECT_EQ(addById(), 1);
    EXPECT_EQ(roleOf(dave), 3);
}

TEST_F(DevServerRoomsTest, NamesTakeThirtyCharactersInAnyScript) {
    const auto repeat = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    // The limits are tried with characters of one, three and four bytes, since a count of bytes
    // and a count of characters give different answers for them.
    const std::string han = "\xe7\xbe\xa4";        // 3 bytes
    const std::string emoji = "\xf0\x9f\x98\x80"; // 4 bytes
    struct Case {
        const char* field;
        std::string value;
        bool taken;
    };
    // The rows fit one rule: a text is taken if it has at most 30 characters, or if it stays
    // within a byte limit, 100 for roomName and 64 for the nickname. Thirty emoji are 120 bytes
    // and pass by their character count; 34 han are 102 bytes and fail both ways. A hundred
    // letters pass by bytes, 101 do not. The last row is 21 * 3 + 2 = 65 bytes but 23 characters,
    // so it passes.
    const Case cases[] = {
        {"roomName", repeat("a", 100), true},    {"roomName", repeat("a", 101), false},
        {"roomName", repeat(han, 30), true},     {"roomName", repeat(emoji, 30), true},
        {"roomName", repeat(han, 34), false},    {"nickname", repeat("n", 64), true},
        {"nickname", repeat("n", 65), false},    {"nickname", repeat(han, 30), true},
        {"nickname", repeat(han, 31), false},    {"remarkName", repeat(emoji, 30), true},
        {"remarkName", repeat(emoji, 31), false}, {"remarkName", repeat(han, 21) + "ab", true},
    };
    actAs(alice);
    for (const auto& c : cases) {
        const std::string field = c.field;
        // The fields belong to different requests and targets: the room's name goes to
        // room/update, a nickname is set by Alice for herself, and a remark name is set by her for
        // Bob.
        const auto r = field == "roomName"
                           ? send("room/update", {{"roomId", roomId}, {c.field, c.value}, {"access_token", tokenField()}})
                           : send("room/member/update",
                                  {{"roomId", roomId},
                                   {"userId", std::to_string(field == "nickname" ? alice.userId : bob.userId)},
                                   {c.field, c.value},
                                   {"access_token", tokenField()}});
        EXPECT_EQ(r.kind == "success", c.taken) << c.field << " of " << c.value.size() << " bytes: " << r.dict.dump();
    }

    // A room the friend picker names after its members: any length.
    std::string picked;
    // Forty names of four han with 39 separators come to 160 + 39 = 199 characters, or 480 + 117 =
    // 597 bytes. That is beyond what room/update takes for roomName, yet room/add has to accept it
    // and return it uncut.
    for (int i = 0; i < 40; ++i) picked += (picked.empty() ? "" : "\xe3\x80\x81") + repeat(han, 4);
    const auto created = send("room/add", {{"jid", "5f2a9c0d1e3b4a5c6d7e8f9011223344"},
                                           {"name", picked},
                                           {"access_token", tokenField()}});
    ASSERT_EQ(created.kind, "success") << created.dict.dump();
    EXPECT_EQ(created.dict.value("name", std::string()), picked);
}

TEST_F(DevServerRoomsTest, AReportNamesOneUserRoomOrPage) {
    actAs(bob);
    struct Case {
        nlohmann::json toUserId, room, webUrl;
        int64_t result;
    };
    // A default-constructed json is null, and a null field is left out of the request, so none
    // stands for a target that was not given.
    const nlohmann::json none;
    // Exactly one target has to be given: none at all and two at once both give 1010101. A
    // well-formed id that matches no room or user gives 1040201 instead, so the two kinds of
    // refusal stay apart.
    const Case cases[] = {
        {std::to_string(carol.userId), none, none, 1},
        {none, roomId, none, 1},
        {none, none, "https://example.com/page", 1},
        {none, none, none, 1010101},
        {std::to_string(carol.userId), roomId, none, 1010101},
        {none, "000000000000000000000000", none, 1040201},
        {"99999999", none, none, 1040201},
    };
    for (const auto& c : cases) {
        const auto r = send("user/report", {{"toUserId", c.toUserId},
                                            {"roomId", c.room},
                                            {"webUrl", c.webUrl},
                                            {"reason", 3},
                                            {"access_token", tokenField()}});
        EXPECT_EQ(r.kind == "success" ? 1 : resultCode(r.dict), c.result)
            << c.toUserId.dump() << " " << c.room.dump() << " " << c.webUrl.dump();
    }
    // Joins each stored report into one text, user:target user:room:page:reason. A target that was
    // not given is stored as 0 for the user and as empty text for the room or page, so a report on
    // a room reads "bob:0:room::3". A NULL in a column would make that row's text NULL and drop it
    // from the result. The four refused reports must leave no row.
    EXPECT_EQ(storedText("SELECT group_concat(userId || ':' || toUserId || ':' || roomId || ':' || webUrl || ':' || "
                         "reason, ' ') FROM reports WHERE userId = ? ORDER BY id",
                         std::to_string(bob.userId)),
              std::to_string(bob.userId) + ":" + std::to_string(carol.userId) + "::" + ":3 " +
                  std::to_string(bob.userId) + ":0:" + roomId + "::3 " + std::to_string(bob.userId) +
                  ":0::https://example.com/page:3");
    // The stack command lists each of them, and the command line one a line.
    const auto listed = stackCommand({{"command", "reports"}});
    // Fatal, because the indexing below relies on an object; the size check after it guards
    // reports[0] to reports[2] in the same way.
    ASSERT_TRUE(listed.is_object()) << listed.dump();
    const auto& reports = listed["data"]["reports"];
    ASSERT_EQ(reports.size(), 3u) << listed.dump();
    EXPECT_EQ(reports[0]["toUserId"], carol.userId);
    EXPECT_EQ(reports[1]["roomId"], roomId);
    EXPECT_EQ(reports[2]["webUrl"], "https://example.com/page");
    for (const auto& r : reports) {
        EXPECT_EQ(r["userId"], bob.userId);
        EXPECT_EQ(r["reason"], 3);
    }
    const std::string by = "user " + std::to_string(bob.userId) + " reported ";
    const std::string lines = devserver::reportLines(listed["data"]);
    // The third element is spelled as std::string because a braced list in a range-for needs one
    // element type. Each target is looked for as a whole phrase, such as "user 7 reported room x,
    // reason 3".
    for (const std::string& target :
         {"user " + std::to_string(carol.userId), "room " + roomId, std::string("page https://example.com/page")})
        EXPECT_NE(lines.find(by + target + ", reason 3"), std::string::npos) << lines;
}

// The room's control messages, with an HTTP server standing in for the XMPP
// server's side that takes them.
class DevServerRoomMessagesTest : public DevServerRoomsTest {
protected:
    // The same path is used to register the answer, to build the server's URL and to pick out the
    // posted requests, so these three cannot drift apart.
    static constexpr const char* kPath = "/zin_room_messages/";

    void SetUp() override {
        // The answer is registered before the API server learns of this URL, so the first message
        // it posts already gets a reply.
        xmpp.reply("POST", kPath, TestReply::json("{}"));
        DevServerRoomsTest::SetUp();
        // The accounts and the room were made by the base SetUp, and the tests go on using them
        // after this start with the message URL added.
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kPath);
        startServer(options);
        // Leaves the record empty, so the first posted() of a test returns what the test itself
        // caused.
        xmpp.clearRequests();
    }

    // The messages posted since the last call, each entry with its body
    // parsed.
    std::vector<nlohmann::json> posted() { return postedRoomMessages(xmpp, kPath, kFeedSecret); }

    HttpTestServer xmpp;
};

TEST_F(DevServerRoomMessagesTest, EveryAcceptedChangeIsToldByTheRoom) {
    auto dave = signedInAccount("13700000043", "Dave");
    // The jid given to room/add in the base SetUp. Messages carry it as objectId and, with the
    // chat domain added, as the room's address, while fileName carries the API's own roomId.
    const std::string jid = "4f2a9c0d1e3b4a5c6d7e8f9011223344";
    const auto id = [](const Account& a) { return std::to_string(a.userId); };
    const auto userJid = [&](const Account& a) { return id(a) + "@localhost"; };
    struct Expected {
        int type;
        const Account* from;
        const Account* member; // nullptr: the whole room
        std::string content;
    };
    // Up to two fields besides the room and the token (a null one is not sent).
    struct Case {
        std::string what;
        const Account* actor;
        std::string path;
        const char* key1;
        nlohmann::json value1;
        const char* key2;
        nlohmann::json value2;
        std::vector<Expected> messages;
        bool destroy = false;
    };
    const nlohmann::json none;
    // The rows run in order on one room and lean on each other: the rename supplies "Tea room" for
    // the later add, Bob's two attempts fall between his promotion and demotion, Dave is added
    // before he is removed, and dissolving comes last because it ends the room. An empty message
    // list marks a request that must be refused. The key "-" with a null value fills an unused
    // slot.
    const std::vector<Case> cases = {
        {"rename", &alice, "room/update", "roomName", "Tea room", "-", none, {{902, &alice, nullptr, "Tea room"}}},
        {"a member may not rename", &carol, "room/update", "roomName", "Mine", "-", none, {}},
        {"member list hidden", &alice, "room/update", "showMember", 0, "-", none, {{918, &alice, nullptr, "0"}}},
        {"two switches", &alice, "room/update", "isNeedVerify", 1, "isShowSignIn", "1",
         {{916, &alice, nullptr, "1"}, {934, &alice, nullptr, "1"}}},
        {"verification off", &alice, "room/update", "isNeedVerify", 0, "-", none, {{916, &alice, nullptr, "0"}}},
        {"administrator", &alice, "room/set/admin", "touserId", id(bob), "type", 2, {{913, &alice, &bob, "1"}}},
        {"an administrator changes no switch", &bob, "room/update", "allowUploadFile", 0, "-", none, {}},
        {"an administrator mutes all", &bob, "room/update", "talkTime", "1700008000", "-", none,
         {{920, &bob, nullptr, "1700008000"}}},
        {"administrator no more", &alice, "room/set/admin", "touserId", id(bob), "type", 3, {{913, &alice, &bob, "0"}}},
        {"mute all", &alice, "room/update", "talkTime", "1700009000", "-", none, {{920, &alice, nullptr, "1700009000"}}},
        {"mute one", &alice, "room/member/update", "userId", id(bob), "talkTime", "1700000500",
         {{906, &alice, &bob, "1700000500"}}},
        {"own nickname", &bob, "room/member/update", "userId", id(bob), "nickname", "Bobby", {{901, &bob, &bob, "Bobby"}}},
        {"add", &alice, "room/member/update", "text", nlohmann::json::array({dave.userId}).dump(), "-", none,
         {{907, &alice, &dave, "Tea room"}}},
        {"remove two", &alice, "room/members/delete", "userId", id(carol) + "," + id(dave), "-", none,
         {{904, &alice, &carol, ""}, {904, &alice, &dave, ""}}},
        {"leave", &bob, "room/member/delete", "userId", id(bob), "-", none, {{904, &bob, &bob, ""}}},
        {"dissolve", &alice, "room/delete", "-", none, "-", none, {{903, &alice, nullptr, ""}}, true},
    };
    // SCOPED_TRACE adds the row's name to a failure, which matters here since one failed row can
    // upset those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        actAs(*c.actor);
        const auto reply = send(c.path, {{"roomId", roomId}, {c.key1, c.value1}, {c.key2, c.value2},
                                         {"access_token", tokenField()}});
        EXPECT_EQ(reply.kind == "success", !c.messages.empty()) << reply.dict.dump();
        // Drained after refused requests too, so a message posted by mistake is blamed on its own
        // row and not on the next.
        const auto entries = posted();
        // Fatal, because the loop pairs entries with expectations by index. The order counts as
        // well: the row with two switches expects 916 before 934.
        ASSERT_EQ(entries.size(), c.messages.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            const auto& body = entry["body"];
            const auto& want = c.messages[i];
            EXPECT_EQ(entry.value("room", std::string()), jid + "@muc.localhost");
            EXPECT_EQ(entry.value("destroy", false), c.destroy);
            EXPECT_EQ(body.value("type", 0), want.type);
            EXPECT_EQ(body.value("fromUserId", std::string()), id(*want.from));
            // A message to the whole room must carry toUserId as empty text. The default "?" makes
            // a missing field fail, and content is read in the same way.
            EXPECT_EQ(body.value("toUserId", std::string("?")), want.member ? id(*want.member) : "");
            EXPECT_EQ(body.value("content", std::string("?")), want.content);
            EXPECT_EQ(body.value("objectId", std::string()), jid);
            EXPECT_EQ(body.value("fileName", std::string()), roomId);
            EXPECT_EQ(body.value("messageId", std::string()).size(), 32u);
            // The member concerned must be among the direct recipients, whatever others are
            // listed. For messages to the whole room the list is not checked here; the test of a
            // dissolved room does that.
            const auto to = entry.value("to", nlohmann::json::array());
            if (want.member) {
                EXPECT_NE(std::find(to.begin(), to.end(), userJid(*want.member)), to.end()) << to.dump();
            }
        }
    }
}

TEST_F(DevServerRoomMessagesTest, AnAnnouncementIsToldAndAStrongOneShownWhenTheRoomAllowsIt) {
    actAs(alice);
    ASSERT_EQ(send("room/set/admin", {{"roomId", roomId}, {"touserId", std::to_string(bob.userId)}, {"type", 2},
                                      {"access_token", tokenField()}})
                  .kind,
              "success");
    // Drops the message about Bob's promotion, so announce() returns just what the announcement
    // caused.
    posted();
    // Expects success and returns the messages of this one request, so an announcement that should
    // be refused has to be sent without it.
    const auto announce = [&](const Account& who, const std::string& text, const char* force) {
        actAs(who);
        EXPECT_EQ(send("room/update", {{"roomId", roomId}, {"notice", text}, {"allowForceNotice", force},
                                       {"access_token", tokenField()}})
                      .kind,
                  "success");
        return posted();
    };
    // An administrator's, with the reminder asked for: the notice, then the
    // reminder from the room, carrying what the full-screen view shows.
    auto entries = announce(bob, "Meeting at ten", "1");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["body"].value("type", 0), 905);
    EXPECT_EQ(entries[0]["body"].value("content", std::string()), "Meeting at ten");
    const auto& tip = entries[1]["body"];
    EXPECT_EQ(tip.value("type", 0), 10);
    EXPECT_EQ(tip.value("fromUserId", std::string()), std::to_string(bob.userId));
    EXPECT_EQ(entries[1].value("room", std::string()), "4f2a9c0d1e3b4a5c6d7e8f9011223344@muc.localhost");
    // The reminder's content is JSON stored as text inside a body that was itself parsed from
    // JSON, hence the second parse. With exceptions off, broken text yields a discarded value
    // instead of throwing at this point.
    const auto content = nlohmann::json::parse(tip.value("content", std::string()), nullptr, false);
    EXPECT_EQ(content.value("noticeType", 0), 1);
    EXPECT_EQ(content.value("text", std::string()), "Meeting at ten");
    EXPECT_EQ(content.value("nickname", std::string()), "Bob");
    EXPECT_EQ(content.value("userId", std::string()), std::to_string(bob.userId));
    EXPECT_GT(content.value("time", int64_t{0}), 0);
    // The flag went with the announcement; the room's switch is as it was.
    auto room = send("room/getRoom", {{"roomId", roomId}, {"access_token", tokenField()}});
    EXPECT_EQ(room.dict.value("allowForceNotice", -1), 1);

    // The notice itself is still told, so one message is left where the reminder would have made
    // two.
    EXPECT_EQ(announce(bob, "No reminder", "0").size(), 1u) << "not asked for";
    actAs(alice);
    // Without a notice in the request, allowForceNotice sets the room's own switch. Sent along
    // with a notice, it asks for a reminder for that announcement, and the switch decides whether
    // it is given.
    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"allowForceNotice", 0}, {"access_token", tokenField()}}).kind,
              "success");
    // Clears whatever the switch change posted before the next announcement is counted.
    posted();
    entries = announce(alice, "Switched off", "1");
    ASSERT_EQ(entries.size(), 1u) << "the room's switch is off";
    EXPECT_EQ(entries[0]["body"].value("type", 0), 905);
    actAs(carol);
    EXPECT_NE(send("room/update", {{"roomId", roomId}, {"notice", "Mine"}, {"allowForceNotice", "1"},
                                   {"access_token", tokenField()}})
                  .kind,
              "success");
    EXPECT_TRUE(posted().empty()) << "a member announces nothing";
}

TEST_F(DevServerRoomMessagesTest, ANewOwnerIsToldAndOwnsTheChatRoom) {
    actAs(alice);
    ASSERT_EQ(send("room/transfer", {{"roomId", roomId}, {"toUserId", std::to_string(bob.userId)},
                                     {"access_token", tokenField()}})
                  .kind,
              "success");
    const auto entries = posted();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["body"].value("type", 0), 925);
    EXPECT_EQ(entries[0]["body"].value("toUserId", std::string()), std::to_string(bob.userId));
    // nlohmann::json turns a braced list of pairs that start with a string into an object, so this
    // compares two keys with their values and not an ordered list. Both sides of the handover are
    // needed: the new owner gains "owner" and the former one drops to "member".
    EXPECT_EQ(entries[0]["affiliations"],
              (nlohmann::json{{std::to_string(bob.userId) + "@localhost", "owner"},
                              {std::to_string(alice.userId) + "@localhost", "member"}}));
    // The new owner changes the switches; the former one no longer.
    EXPECT_NE(send("room/update", {{"roomId", roomId}, {"showMember", 0}, {"access_token", tokenField()}}).kind,
              "success");
    // The same request that was refused to Alice now succeeds for Bob, so the API's own roles
    // moved along with those of the chat room.
    actAs(bob);
    EXPECT_EQ(send("room/update", {{"roomId", roomId}, {"showMember", 0}, {"access_token", tokenField()}}).kind,
              "success");
}

TEST_F(DevServerRoomMessagesTest, ANewRoomTellsEachInvitedMemberAloneWithItsNameAndSwitches) {
    auto dave = signedInAccount("13700000043", "Dave");
    actAs(alice);
    const std::string jid = "6f2a9c0d1e3b4a5c6d7e8f9011223344";
    // The literals are split after each \x81 because a hex escape takes in every hex digit that
    // follows, and the B of Bob and the D of Dave are such digits. Joined into one literal, the
    // name would not come out as intended.
    const auto created = send("room/add", {{"jid", jid},
                                           {"name", "Alice\xe3\x80\x81" "Bob\xe3\x80\x81" "Dave"},
                                           {"showMember", 0},
                                           {"text", nlohmann::json::array({bob.userId, dave.userId}).dump()},
                                           {"access_token", tokenField()}});
    ASSERT_EQ(created.kind, "success") << created.dict.dump();
    // A set, so the check at the end does not depend on the order in which the two invitations are
    // posted.
    std::set<std::string> told;
    for (const auto& entry : posted()) {
        const auto& body = entry["body"];
        EXPECT_EQ(body.value("type", 0), 907);
        EXPECT_EQ(entry.value("room", std::string()), jid + "@muc.localhost");
        // Alice, the only occupant, did it herself.
        EXPECT_EQ(entry.value("occupants", true), false);
        EXPECT_EQ(body.value("fromUserId", std::string()), std::to_string(alice.userId));
        EXPECT_EQ(body.value("content", std::string()), "Alice\xe3\x80\x81" "Bob\xe3\x80\x81" "Dave");
        // The switches travel as JSON text in "other". The default -1 tells a missing showMember
        // from the 0 that was asked for.
        const auto other = nlohmann::json::parse(body.value("other", std::string()), nullptr, false);
        EXPECT_EQ(other.value("showMember", -1), 0) << body.dump();
        const auto to = entry.value("to", nlohmann::json::array());
        // One recipient per entry, and the next check ties it to the toUserId in the body, so
        // nobody receives an invitation meant for another.
        ASSERT_EQ(to.size(), 1u);
        EXPECT_EQ(to[0].get<std::string>(), body.value("toUserId", std::string()) + "@localhost");
        told.insert(body.value("toUserId", std::string()));
    }
    EXPECT_EQ(told, (std::set<std::string>{std::to_string(bob.userId), std::to_string(dave.userId)}));
}

TEST_F(DevServerRoomMessagesTest, ADissolvedRoomIsToldToEveryMember) {
    actAs(alice);
    ASSERT_EQ(send("room/delete", {{"roomId", roomId}, {"access_token", tokenField()}}).kind, "success");
    const auto entries = posted();
    ASSERT_EQ(entries.size(), 1u);
    // Alice is on the list although she dissolved the room herself, unlike the invitations to a
    // new room, which go just to those invited. The comparison as sets ignores the order of the
    // recipients but fails on a missing or an extra one.
    const auto to = entries[0].value("to", nlohmann::json::array());
    std::set<std::string> names(to.begin(), to.end());
    EXPECT_EQ(names, (std::set<std::string>{std::to_string(alice.userId) + "@localhost",
                                            std::to_string(bob.userId) + "@localhost",
                                            std::to_string(carol.userId) + "@localhost"}));
}

} // namespace
