// The live rooms ("liveRoom/..."): the rooms, their members and roles, the
// paid bullet comments and gifts in whole cents, the stack's own commands,
// and the live-room messages each accepted request has the room send (an
// HTTP server stands in for the XMPP server's side that takes them).

#include "DevServerTestSupport.h"

#include "HttpTestServer.h"
#include "LiveRooms.h"
#include "PercentEncoding.h"
#include "RtmpConfig.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr const char* kLiveRoomsRtmpUrl = "rtmp://127.0.0.1:19350/live";
constexpr const char* kLiveRoomsMessagesPath = "/zin_room_messages/";
// 32 hex digits, the form of jid that room creation accepts here; "Room@muc" is refused. Tests
// needing another valid jid change one character of it, because two rooms may not share a chat.
constexpr const char* kLiveRoomJid = "5d1c0e4a9b8f47a3a1c2d3e4f5a6b7c8";

// Ann is the anchor in these tests; Bob, Cy and Dee start outside her room, and each test decides
// who enters. Nobody has money until setBalance() gives it.
class DevServerLiveRoomsTest : public DevServerTest {
protected:
    void SetUp() override {
        xmpp.reply("POST", kLiveRoomsMessagesPath, TestReply::json("{}"));
        DevServerTest::SetUp();
        startServer(liveOptions());
        dee = signedInAccount("13700000304", "Dee");
        cy = signedInAccount("13700000303", "Cy");
        bob = signedInAccount("13700000302", "Bob");
        ann = signedInAccount("13700000301", "Ann");
        const auto created = as(ann, "liveRoom/create",
                                {{"userId", std::to_string(ann.userId)},
                                 {"nickName", "Ann"},
                                 {"name", "Ann live"},
                                 {"notice", "Hello"},
                                 {"jid", kLiveRoomJid}});
        ASSERT_EQ(created.kind, "success") << created.dict.dump();
        // This is the reply to the anchor's own create request, so it carries publishUrl and
        // publishKey. Tests compare later replies with it, to see both that the values last and
        // that other users are not given them.
        room = created.dict;
        roomId = room.value("roomId", std::string());
        // Tests count posted messages exactly, so whatever set-up caused must not be left in the
        // record.
        xmpp.clearRequests();
    }

    // Also used to restart the server in the middle of a test; the same options keep the message
    // address and the RTMP address unchanged across the restart.
    devserver::Options liveOptions() {
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kLiveRoomsMessagesPath);
        options.rtmpUrl = kLiveRoomsRtmpUrl;
        return options;
    }

    // Appends Ann's roomId to the given fields, so callers must not pass one themselves. A request
    // about another room, or about none, goes through as() instead.
    RecordingCaller::Event inRoom(const Account& who, const std::string& path, Form fields = {}) {
        fields.emplace_back("roomId", roomId);
        return as(who, path, fields);
    }

    // A command of the stack, posted to the running server as the command
    // line posts it; its data, or null when refused (*error says why).
    nlohmann::json command(const std::string& name, std::vector<std::pair<std::string, std::string>> fields,
                           std::string* error = nullptr) {
        auto options = dev->options();
        // The command has to go to the port the running server reports, not to whatever the copied
        // options hold.
        options.port = dev->port();
        nlohmann::json data;
        std::string reason;
        if (!devserver::sendStackCommand(options, {name, std::move(fields)}, &data, &reason)) {
            // *error is written only on refusal and only when the caller passed a pointer; after a
            // success it keeps its old value.
            if (error) *error = reason;
            return nullptr;
        }
        return data;
    }
    // Takes whole cents, while balanceOf() reads yuan: 150 set here is read back as 1.5. The
    // assertion ends only this helper when it fails; the calling test is marked failed but runs
    // on.
    void setBalance(const Account& who, int64_t cents) {
        ASSERT_FALSE(command("set-balance", {{"userId", std::to_string(who.userId)}, {"cents", std::to_string(cents)}})
                         .is_null());
    }
    // Returns the JSON value itself, so a reply without a balance gives null, which equals no
    // expected number, rather than a 0 that could pass for an empty purse.
    nlohmann::json balanceOf(const Account& who) {
        return as(who, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json());
    }

    std::vector<nlohmann::json> posted() { return postedRoomMessages(xmpp, kLiveRoomsMessagesPath, kFeedSecret); }

    // The start has to come first, since entering a room that is not broadcasting is refused with
    // kConflict. Clearing the record at the end removes the messages about the viewers entering,
    // so a test can count from zero.
    void startAndEnter(std::initializer_list<const Account*> viewers) {
        ASSERT_EQ(codeOf(inRoom(ann, "liveRoom/start", {{"status", 1}})), 1);
        for (const Account* viewer : viewers) ASSERT_EQ(codeOf(inRoom(*viewer, "liveRoom/enterInto")), 1);
        xmpp.clearRequests();
    }

    // What the RTMP server's publish check answers for the stream and key.
    int publishCheck(const std::string& name, const std::string& key) const {
        httplib::Client rtmp("127.0.0.1", dev->port());
        const std::string check = std::string("/") + devserver::kRtmpPublishCheckPath + "?secret=" + kFeedSecret;
        // Name and key go into the form body unescaped, so they must hold no characters that a
        // form encodes.
        const auto reply = rtmp.Post(check, "call=publish&name=" + name + "&key=" + key, "application/x-www-form-urlencoded");
        // -1 stands for no HTTP reply at all, which keeps a dead connection apart from a refusal
        // such as 403.
        return reply ? reply->status : -1;
    }

    // Asked as Ann and returned as a set, so tests compare who is in the room without depending on
    // the order of the list.
    std::set<int64_t> memberIds() {
        std::set<int64_t> ids;
        for (const auto& m : inRoom(ann, "liveRoom/memberList").array) ids.insert(m.value("userId", int64_t{0}));
        return ids;
    }

    HttpTestServer xmpp;
    Account ann, bob, cy, dee;
    nlohmann::json room;
    std::string roomId;
};

TEST_F(DevServerLiveRoomsTest, RoomItemsGiveThePlayAddressAndOnlyTheAnchorThePublishKey) {
    const std::string url = room.value("url", std::string());
    // rfind with position 0 can match only at the start, so this is a "starts with" check: the
    // play address is the configured RTMP address, a slash and the stream's name.
    EXPECT_EQ(url.rfind(std::string(kLiveRoomsRtmpUrl) + "/", 0), 0u) << url;
    EXPECT_EQ(room.value("publishUrl", std::string()), url + "?key=" + room.value("publishKey", std::string()));
    EXPECT_EQ(room.value("jid", std::string()), kLiveRoomJid);
    EXPECT_EQ(room.value("userId", int64_t{0}), ann.userId);
    EXPECT_EQ(room.value("status", -1), 0);
    EXPECT_EQ(room.value("currentState", -1), 0);

    // The status field filters to broadcasting rooms, while paging travels in the query string.
    // The same call is used before and after the start to show the room appearing.
    const auto live = [&](const Account& who) { return as(who, "liveRoom/list", {{"status", 1}}, "?pageSize=12&pageIndex=0").array; };
    EXPECT_TRUE(live(bob).empty()) << "not broadcasting yet";
    startAndEnter({&bob, &cy});
    const auto listed = live(bob);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].value("url", std::string()), url);
    EXPECT_EQ(listed[0].value("numbers", 0), 2) << "the viewers, the anchor not counted";
    EXPECT_FALSE(listed[0].contains("publishUrl") || listed[0].contains("publishKey"));
    // Even the anchor gets no key from the list; it comes only in replies about her own room, such
    // as create and getLiveRoom.
    EXPECT_FALSE(live(ann)[0].contains("publishKey")) << "the list is no own-room reply";

    // `who` asks for the room of `of`, so one lambda covers the owner's view, a stranger's view
    // and a user without a room.
    const auto own = [&](const Account& who, const Account& of) {
        return as(who, "/liveRoom/getLiveRoom", {{"userId", of.userId}}).dict;
    };
    EXPECT_EQ(own(ann, ann).value("publishKey", std::string()), room.value("publishKey", std::string()));
    EXPECT_EQ(own(bob, ann).value("roomId", std::string()), roomId);
    EXPECT_FALSE(own(bob, ann).contains("publishKey"));
    EXPECT_FALSE(own(bob, bob).contains("roomId")) << "Bob has no room";
    EXPECT_FALSE(inRoom(bob, "liveRoom/enterInto").dict.contains("publishKey"));

    // After a restart the room is there and its key still publishes.
    startServer(liveOptions());
    EXPECT_EQ(own(ann, ann).value("publishUrl", std::string()), room.value("publishUrl", std::string()));
    // The part after the last slash of the play address is the stream name the RTMP side reports.
    // A 200 after the restart shows that both the room and its key were stored, not just held in
    // memory.
    EXPECT_EQ(publishCheck(url.substr(url.rfind('/') + 1), room.value("publishKey", std::string())), 200);
}

TEST_F(DevServerLiveRoomsTest, TheListPagesTheBroadcastingRoomsNewestFirst) {
    ASSERT_EQ(codeOf(inRoom(ann, "liveRoom/start", {{"status", 1}})), 1);
    // The clock moves on between creations so that the rooms have distinct times: Ann's at
    // kStartTime, Bob's 10 later and Cy's 20 later. Without that, "newest first" would have ties.
    serverTime = kStartTime + 10;
    for (const Account* anchor : {&bob, &cy}) {
        // Keeps the first 31 characters and replaces the last one, 8, with 1 for Bob or 2 for Cy.
        // The results keep the accepted form and differ from each other and from Ann's.
        const std::string jid = std::string(kLiveRoomJid).substr(0, 31) + std::to_string(anchor == &bob ? 1 : 2);
        const auto made = as(*anchor, "liveRoom/create",
                             {{"userId", std::to_string(anchor->userId)}, {"name", "Room"}, {"notice", ""}, {"jid", jid}});
        ASSERT_EQ(made.kind, "success") << made.dict.dump();
        serverTime = serverTime + 10;
        // Cy's room is made but never started, so it must be missing from the filtered list and
        // present in the unfiltered one.
        if (anchor == &bob) {
            ASSERT_EQ(codeOf(as(bob, "liveRoom/start", {{"roomId", made.dict.value("roomId", std::string())}, {"status", 1}})), 1);
        }
    }
    // Returns the anchors' ids in list order. pageIndex counts from 0: with two broadcasting rooms
    // and a size of 1, pages 0 and 1 hold one room each and page 2 is empty, not an error.
    const auto page = [&](int index, int size) {
        std::vector<int64_t> anchors;
        for (const auto& r : as(dee, "liveRoom/list", {{"status", 1}},
                                "?pageSize=" + std::to_string(size) + "&pageIndex=" + std::to_string(index))
                                 .array)
            anchors.push_back(r.value("userId", int64_t{0}));
        return anchors;
    };
    EXPECT_EQ(page(0, 12), (std::vector<int64_t>{bob.userId, ann.userId})) << "Cy's room does not broadcast";
    EXPECT_EQ(page(0, 1), std::vector<int64_t>{bob.userId});
    EXPECT_EQ(page(1, 1), std::vector<int64_t>{ann.userId});
    EXPECT_TRUE(page(2, 1).empty());
    EXPECT_EQ(as(dee, "liveRoom/list", {}, "?pageSize=12&pageIndex=0").array.size(), 3u) << "without status: all";
}

TEST_F(DevServerLiveRoomsTest, RequestsAreRefusedWithAClearMessage) {
    using namespace resultCodes;
    // `message` is a piece of the expected resultMsg, not the whole text, so wording around it may
    // change without breaking the case.
    struct Case {
        const char* what;
        const Account* who;
        std::string path;
        Form fields;
        int64_t code;
        std::string message;
    };
    // Differs from Ann's jid in the first character. Her second room is therefore refused because
    // she already has one, and not because the chat is taken.
    const std::string otherJid = "0d1c0e4a9b8f47a3a1c2d3e4f5a6b7c8";
    // The cases rely on the state set-up leaves: the room has not been started and Bob is not in
    // it. The gift cases still expect the recipient and catalogue refusals, so a complaint about
    // Bob being outside must not come ahead of those.
    const Case cases[] = {
        {"a room for somebody else", &bob, "liveRoom/create",
         {{"userId", std::to_string(ann.userId)}, {"name", "X"}, {"jid", otherJid}}, kNotPermitted, "signed-in user"},
        {"a second room", &ann, "liveRoom/create",
         {{"userId", std::to_string(ann.userId)}, {"name", "X"}, {"jid", otherJid}}, kConflict, "already"},
        {"another room's chat", &bob, "liveRoom/create", {{"userId", std::to_string(bob.userId)}, {"name", "X"}, {"jid", kLiveRoomJid}},
         kConflict, "belongs to another room"},
        {"a jid the client never makes", &bob, "liveRoom/create",
         {{"userId", std::to_string(bob.userId)}, {"name", "X"}, {"jid", "Room@muc"}}, kBadParameter, "jid"},
        {"no name", &bob, "liveRoom/create", {{"userId", std::to_string(bob.userId)}, {"jid", otherJid}}, kBadParameter,
         "name"},
        {"starting another's room", &bob, "liveRoom/start", {{"roomId", roomId}, {"status", 1}}, kNotPermitted, "anchor"},
        {"deleting another's room", &bob, "liveRoom/delete", {{"roomId", roomId}}, kNotPermitted, "anchor"},
        {"changing another's room", &bob, "liveRoom/update", {{"roomId", roomId}, {"name", "Mine"}}, kNotPermitted,
         "anchor"},
        {"entering before the broadcast", &bob, "liveRoom/enterInto", {{"roomId", roomId}}, kConflict, "not broadcasting"},
        {"no such room", &bob, "liveRoom/memberList", {{"roomId", "ffff"}}, kNotFound, "No such live room"},
        {"a like from outside", &bob, "liveRoom/praise", {{"roomId", roomId}}, kNotPermitted, "Enter the live room"},
        {"an admin named by a member", &bob, "liveRoom/setmanage", {{"roomId", roomId}, {"userId", bob.userId}, {"type", 2}},
         kNotPermitted, "anchor"},
        {"somebody else's quit", &bob, "liveRoom/quit", {{"roomId", roomId}, {"userId", cy.userId}}, kNotPermitted,
         "signed-in user"},
        {"a gift to a viewer", &bob, "liveRoom/give",
         {{"roomId", roomId}, {"userId", bob.userId}, {"toUserId", cy.userId}, {"giftId", 1}, {"price", 1}, {"count", 1}},
         kNotPermitted, "anchor"},
        {"a gift the catalogue lacks", &bob, "liveRoom/give",
         {{"roomId", roomId}, {"userId", bob.userId}, {"toUserId", ann.userId}, {"giftId", 999}, {"count", 1}}, kNotFound,
         "No such gift"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = as(*c.who, c.path, c.fields);
        EXPECT_EQ(codeOf(r), c.code) << r.dict.dump();
        EXPECT_NE(r.dict.value("resultMsg", std::string()).find(c.message), std::string::npos) << r.dict.dump();
    }
    // Comes last because the cases above need a signed-in client.
    server().isLogin = false;
    EXPECT_EQ(codeOf(send("liveRoom/list", {})), kTokenInvalid) << "every path wants the token";
    EXPECT_TRUE(posted().empty()) << "a refused request is not told";
}

TEST_F(DevServerLiveRoomsTest, OnlyTheAnchorNamesAdminsAndAdminsManageOnlyMembers) {
    startAndEnter({&bob, &cy, &dee});
    using resultCodes::kNotPermitted;
    // Sends each path only the field it knows: setmanage gets `type` (2 makes an admin, 3 a plain
    // member), shutup gets `state` (1 mutes, 0 lifts), and for kick the value is ignored. The
    // result is the reply's code, 1 meaning accepted.
    const auto manage = [&](const Account& who, const char* path, const Account& target, int value = 1) {
        Form fields = {{"userId", target.userId}};
        if (std::string(path) == "liveRoom/setmanage") fields.emplace_back("type", value);
        if (std::string(path) == "liveRoom/shutup") fields.emplace_back("state", value);
        return codeOf(inRoom(who, path, fields));
    };
    // Two admins are needed to try one admin against another.
    ASSERT_EQ(manage(ann, "liveRoom/setmanage", dee, 2), 1);
    ASSERT_EQ(manage(ann, "liveRoom/setmanage", cy, 2), 1);
    struct Case {
        const char* what;
        const Account* who;
        const char* path;
        const Account* target;
        int value;
        int64_t code;
    };
    // The order matters. Refusals come first, while all four are present and the roles are fixed.
    // The accepted steps then build on each other: Bob is muted, unmuted and kicked by Dee; Cy is
    // muted as an admin, loses the role and only then is kicked.
    const Case cases[] = {
        {"an admin naming admins", &dee, "liveRoom/setmanage", &bob, 2, kNotPermitted},
        {"the anchor's own role", &ann, "liveRoom/setmanage", &ann, 3, kNotPermitted},
        {"a member muting", &bob, "liveRoom/shutup", &cy, 1, kNotPermitted},
        {"an admin muting the anchor", &dee, "liveRoom/shutup", &ann, 1, kNotPermitted},
        {"an admin muting an admin", &dee, "liveRoom/shutup", &cy, 1, kNotPermitted},
        {"a member kicking", &bob, "liveRoom/kick", &dee, 1, kNotPermitted},
        {"an admin kicking an admin", &dee, "liveRoom/kick", &cy, 1, kNotPermitted},
        {"the anchor kicking themselves", &ann, "liveRoom/kick", &ann, 1, kNotPermitted},
        {"an admin muting a member", &dee, "liveRoom/shutup", &bob, 1, 1},
        {"an admin lifting it", &dee, "liveRoom/shutup", &bob, 0, 1},
        {"the anchor muting an admin", &ann, "liveRoom/shutup", &cy, 1, 1},
        {"an admin kicking a member", &dee, "liveRoom/kick", &bob, 1, 1},
        {"the anchor revoking an admin", &ann, "liveRoom/setmanage", &cy, 3, 1},
        {"the anchor kicking a former admin", &ann, "liveRoom/kick", &cy, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(manage(*c.who, c.path, *c.target, c.value), c.code);
    }
    EXPECT_EQ(memberIds(), (std::set<int64_t>{ann.userId, dee.userId}));
    // A kicked user is gone from memberList, yet get/member still answers for him with his role,
    // mute state and online 0. That is how the checks below can look at Bob and Cy after their
    // removal.
    const auto member = [&](const Account& who) {
        return inRoom(ann, "liveRoom/get/member", {{"userId", who.userId}}).dict;
    };
    EXPECT_EQ(member(dee).value("type", 0), 2);
    EXPECT_EQ(member(cy).value("type", 0), 3);
    // Cy was muted while an admin; neither losing the role nor being kicked clears the mute.
    EXPECT_EQ(member(cy).value("state", -1), 1) << "muted until lifted";
    EXPECT_EQ(member(bob).value("state", -1), 0);
    EXPECT_EQ(member(bob).value("online", -1), 0);
}

TEST_F(DevServerLiveRoomsTest, BulletsAndGiftsArePaidInWholeCentsAtTheCataloguePrice) {
    startAndEnter({&bob});
    // A bullet costs 100 cents: a balance of 100 drops to 0, and 99 is refused with nothing taken.
    const auto bullet = [&] { return inRoom(bob, "liveRoom/barrage", {{"text", "hi"}, {"userId", bob.userId}}); };
    // `price` is what the client claims. The calls pass wrong values on purpose, to show that the
    // charge comes from the catalogue.
    const auto give = [&](int giftId, const std::string& price, int count = 1) {
        return inRoom(bob, "liveRoom/give", {{"userId", bob.userId},
                                             {"toUserId", ann.userId},
                                             {"giftId", giftId},
                                             {"price", price},
                                             {"count", count}});
    };
    EXPECT_EQ(balanceOf(bob), 0);
    setBalance(bob, 100);
    EXPECT_EQ(balanceOf(bob), 1);
    auto r = bullet();
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_EQ(r.dict.value("balance", nlohmann::json()), 0);
    setBalance(bob, 99);
    EXPECT_EQ(balanceOf(bob), 0.99);
    r = bullet();
    EXPECT_EQ(codeOf(r), resultCodes::kBalanceLow);
    EXPECT_NE(r.dict.value("resultMsg", std::string()).find("balance is too low"), std::string::npos);
    EXPECT_EQ(balanceOf(bob), 0.99) << "nothing taken";

    // The catalogue: prices in yuan, pictures served by the stack.
    const auto gifts = inRoom(bob, "liveRoom/giftlist", {{"pageSize", 50}}).array;
    ASSERT_GE(gifts.size(), 9u) << "more than one page of the chooser";
    std::map<std::string, nlohmann::json> price;
    for (const auto& gift : gifts) {
        price[gift.value("giftId", std::string())] = gift["price"];
        const std::string photo = gift.value("photo", std::string());
        // Must hold before the substr below, which throws if the picture's address is shorter than
        // the base address.
        ASSERT_EQ(photo.rfind(dev->baseUrl(), 0), 0u) << photo;
        auto c = rawClient();
        const auto picture = c.Get(("/" + photo.substr(dev->baseUrl().size())).c_str());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->status, 200) << photo;
        // A PNG file begins with one non-text byte followed by the letters PNG, so characters 1 to
        // 3 identify the format whatever the picture shows.
        EXPECT_EQ(picture->body.substr(1, 3), "PNG") << photo;
    }
    EXPECT_EQ(price["1"], 1);
    EXPECT_EQ(price["3"], 5);

    setBalance(bob, 500);
    // Gift 3 costs 5 yuan, so all 500 cents go although 0.01 was sent.
    r = give(3, "0.01");
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_EQ(r.dict.value("giftId", std::string()), "3");
    EXPECT_EQ(r.dict.value("balance", nlohmann::json()), 0) << "5 yuan, whatever price was sent";
    // Exactly 5: the yuan Bob paid for his bullet earlier did not go to the anchor.
    EXPECT_EQ(balanceOf(ann), 5) << "the anchor is given what the gift cost";
    // 150 cents cannot pay for two roses at 100 each, and the refusal takes nothing. One rose then
    // succeeds despite a claimed price of 0, leaving 50 cents, read as 0.5.
    setBalance(bob, 150);
    EXPECT_EQ(codeOf(give(1, "1", 2)), resultCodes::kBalanceLow) << "two roses cost 2 yuan";
    EXPECT_EQ(codeOf(give(1, "0")), 1);
    EXPECT_EQ(balanceOf(bob), 0.5);
    actAs(ann);
    EXPECT_EQ(codeOf(inRoom(ann, "liveRoom/give", {{"userId", ann.userId}, {"toUserId", ann.userId}, {"giftId", 1}})),
              resultCodes::kNotPermitted)
        << "no gifts to oneself";

    std::string error;
    EXPECT_TRUE(command("set-balance", {{"userId", "99999"}, {"cents", "1"}}, &error).is_null());
    EXPECT_NE(error.find("No such user"), std::string::npos) << error;
}

TEST_F(DevServerLiveRoomsTest, TheRoomTellsItsChatWhatHappens) {
    // Neither the start nor setBalance() may post a message to the chat, since the first step
    // below expects to find a single entry.
    ASSERT_EQ(codeOf(inRoom(ann, "liveRoom/start", {{"status", 1}})), 1);
    setBalance(bob, 1000);
    const auto id = [](const Account& a) { return std::to_string(a.userId); };
    // One request and the message it must cause. The request is stored as a function because it
    // may run only when its turn comes in the loop.
    struct Step {
        const char* what;
        std::function<RecordingCaller::Event()> request;
        int type;
        std::string from;
        std::string to;
        std::string content; // "*" any
        std::vector<std::string> kick;
    };
    // Each step needs the ones before it: Bob must have entered to like, pay or be managed, and
    // the admin role and the mute are set before they are undone. The content carries the new
    // state: 1 or 0 for the admin role, the gift's id for a gift, and for a mute the time it ends,
    // 30 days (2592000 seconds) after kStartTime, or 0 once lifted.
    const std::vector<Step> steps = {
        {"entering", [&] { return inRoom(bob, "liveRoom/enterInto"); }, 914, id(bob), id(bob), "", {}},
        {"a like", [&] { return inRoom(bob, "liveRoom/praise"); }, 912, id(bob), "", "", {}},
        {"a bullet", [&] { return inRoom(bob, "liveRoom/barrage", {{"text", "so good"}}); }, 910, id(bob), "", "so good", {}},
        {"a gift", [&] { return inRoom(bob, "liveRoom/give", {{"toUserId", ann.userId}, {"giftId", 2}}); }, 911, id(bob), "",
         "2", {}},
        {"an admin", [&] { return inRoom(ann, "liveRoom/setmanage", {{"userId", bob.userId}, {"type", 2}}); }, 929,
         id(ann), id(bob), "1", {}},
        {"no admin", [&] { return inRoom(ann, "liveRoom/setmanage", {{"userId", bob.userId}, {"type", 3}}); }, 929,
         id(ann), id(bob), "0", {}},
        {"a mute", [&] { return inRoom(ann, "liveRoom/shutup", {{"userId", bob.userId}, {"state", 1}}); }, 928, id(ann),
         id(bob), std::to_string(static_cast<int64_t>(kStartTime) + 30 * 24 * 3600), {}},
        {"no mute", [&] { return inRoom(ann, "liveRoom/shutup", {{"userId", bob.userId}, {"state", 0}}); }, 928, id(ann),
         id(bob), "0", {}},
        {"a kick", [&] { return inRoom(ann, "liveRoom/kick", {{"userId", bob.userId}}); }, 927, id(ann), id(bob), "",
         {id(bob) + "@localhost"}},
        {"the anchor leaving", [&] { return inRoom(ann, "liveRoom/quit", {{"userId", ann.userId}}); }, 927, id(ann),
         id(ann), "", {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto r = step.request();
        ASSERT_EQ(r.kind, "success") << r.dict.dump();
        const auto entries = posted();
        // One entry per step without clearing in between, so posted() is relied on to give only
        // what arrived since its last call.
        ASSERT_EQ(entries.size(), 1u);
        const auto& entry = entries[0];
        EXPECT_EQ(entry.value("room", std::string()), std::string(kLiveRoomJid) + "@muc.localhost");
        const auto& body = entry["body"];
        EXPECT_EQ(body.value("type", 0), step.type);
        EXPECT_EQ(body.value("fromUserId", std::string()), step.from);
        EXPECT_EQ(body.value("toUserId", std::string()), step.to);
        EXPECT_EQ(body.value("content", std::string()), step.content);
        // The body names the room twice: objectId is the jid of its chat, fileName the server's
        // own roomId.
        EXPECT_EQ(body.value("objectId", std::string()), kLiveRoomJid);
        EXPECT_EQ(body.value("fileName", std::string()), roomId);
        std::vector<std::string> kicked;
        // Only the kick step lists an address to put out of the chat, Bob's id at localhost. The
        // anchor's leaving has the same type, 927, but an empty list.
        for (const auto& k : entry.value("kick", nlohmann::json::array())) kicked.push_back(k.get<std::string>());
        EXPECT_EQ(kicked, step.kick);
    }
    EXPECT_EQ(inRoom(ann, "/liveRoom/getLiveRoom", {{"userId", ann.userId}}).dict.value("status", -1), 0)
        << "the anchor gone, the room no longer broadcasts";
}

TEST_F(DevServerLiveRoomsTest, ADisabledRoomIsToldAndCannotStartOrBeEntered) {
    startAndEnter({&bob});
    std::string error;
    // The refused command must post nothing, because exactly one entry is expected after the real
    // one.
    EXPECT_TRUE(command("disable-live-room", {{"roomId", "nosuchroom"}}, &error).is_null());
    EXPECT_NE(error.find("No such live room"), std::string::npos);
    const auto done = command("disable-live-room", {{"roomId", roomId}});
    EXPECT_EQ(done.value("currentState", 0), 1);
    const auto entries = posted();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["body"].value("type", 0), 926);
    EXPECT_EQ(entries[0]["body"].value("content", std::string()), "1");
    // The sender is a fixed id, not Ann's, as the stack and not a member disabled the room.
    EXPECT_EQ(entries[0]["body"].value("fromUserId", std::string()), "10000");

    const auto item = inRoom(bob, "/liveRoom/getLiveRoom", {{"userId", ann.userId}}).dict;
    EXPECT_EQ(item.value("currentState", 0), 1);
    // Disabling also ends the broadcast, which is why the room drops out of the filtered list.
    EXPECT_EQ(item.value("status", -1), 0);
    EXPECT_TRUE(as(bob, "liveRoom/list", {{"status", 1}}, "?pageSize=12&pageIndex=0").array.empty());
    // kNotPermitted even for the anchor, so she cannot undo the disabling by starting again.
    EXPECT_EQ(codeOf(inRoom(ann, "liveRoom/start", {{"status", 1}})), resultCodes::kNotPermitted);
    EXPECT_EQ(codeOf(inRoom(cy, "liveRoom/enterInto")), resultCodes::kNotPermitted);

    // Only the stack may ask.
    auto c = rawClient();
    // The body is a well-formed command, so the 403 is about the wrong secret in the header and
    // not about bad input.
    const auto forged = c.Post((std::string("/") + devserver::kStackCommandPath).c_str(),
                               {{"X-Zin-Feed-Secret", "not-the-secret-of-the-stack"}},
                               R"({"command":"set-balance","userId":"1","cents":"100"})", "application/json");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
}

TEST_F(DevServerLiveRoomsTest, TheAnchorUpdatesAndDeletesTheRoom) {
    const std::string url = room.value("url", std::string());
    const std::string name = url.substr(url.rfind('/') + 1);
    // An empty field and an absent one differ: the empty notice replaces "Hello", while nickName
    // is not sent and keeps its value.
    auto r = inRoom(ann, "liveRoom/update", {{"name", "Evening"}, {"notice", ""}});
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_EQ(r.dict.value("name", std::string()), "Evening");
    // The default "?" makes a reply without any notice fail here instead of passing as empty.
    EXPECT_EQ(r.dict.value("notice", std::string("?")), "");
    EXPECT_EQ(r.dict.value("nickName", std::string()), "Ann") << "kept";
    // The room was never started; deleting does not need a broadcast.
    ASSERT_EQ(codeOf(inRoom(ann, "liveRoom/delete")), 1);
    const auto entries = posted();
    // The single entry belongs to the deletion, so the update before it told the chat nothing.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].value("destroy", false)) << "the chat room goes too";
    EXPECT_EQ(entries[0]["body"].value("type", 0), 927);
    EXPECT_FALSE(as(ann, "/liveRoom/getLiveRoom", {{"userId", ann.userId}}).dict.contains("roomId"));
    // kNotFound and not the kConflict of a room that is merely not broadcasting: the room itself
    // is gone.
    EXPECT_EQ(codeOf(inRoom(ann, "liveRoom/enterInto")), resultCodes::kNotFound);
    // The stream name and key were taken before the deletion, and the same kind of pair publishes
    // with 200 while its room exists.
    EXPECT_EQ(publishCheck(name, room.value("publishKey", std::string())), 403) << "its stream is gone";
}

} // namespace
