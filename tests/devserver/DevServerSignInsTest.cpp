// Group sign-ins: days of the configured zone (a zone with summer time
// here), one sign-in a day, consecutive days counted by the server, the
// managers' prize exchange that reads only the ids and clears what it
// redeemed, and the month's records.

#include "DateFormatter.h"
#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Drives group sign-ins with the server's clock set by hand, so that day borders, runs, rights and
// exchanges are checked at chosen local times. The zone below goes into the server's options and
// also into the conversions between text and time; if the two differed, the expected days would
// shift. SetUp makes a room with sign-in switched on, and the tests then move the clock with at(),
// sign members in and read the result back through the details, records and month calls. The
// acting account is shared state: helpers that stand for a certain account switch it first, while
// call() uses whoever acted last.
constexpr const char* kSignInZone = "America/New_York";

// The room is made by Olga, whom the tests use as its manager, while Bob and Amy are plain
// members. The permission checks rest on this split.
class DevServerSignInsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.signInTimeZone = kSignInZone;
        // The zone is an option read at start, so the server is started with it before the
        // accounts and the room are made.
        startServer(options);
        bob = signedInAccount("13700000051", "Bob");
        amy = signedInAccount("13700000052", "Amy");
        // Olga signs in last because the room is created right after with the current token, which
        // makes the room hers.
        olga = signedInAccount("13700000050", "Olga");
        auto created = send("room/add", {{"jid", "7a2a9c0d1e3b4a5c6d7e8f9011223344"},
                                         {"name", "Team"},
                                         {"desc", ""},
                                         {"isLook", 1},
                                         {"isNeedVerify", 0},
                                         {"showMember", 1},
                                         {"category", 0},
                                         {"text", nlohmann::json::array({bob.userId, amy.userId}).dump()},
                                         {"access_token", tokenField()}});
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with an
        // empty roomId.
        ASSERT_EQ(created.kind, "success");
        roomId = created.dict.value("id", std::string());
        // Sign-in depends on this room switch; once it is set to 0, a member's attempt is refused
        // with 1040301.
        ASSERT_EQ(call("room/update", "isShowSignIn", 1).kind, "success");
    }

    // A request about the room, with one more field when `key` is given.
    RecordingCaller::Event call(const std::string& path, const char* key = nullptr, const nlohmann::json& value = {}) {
        if (!key) return send(path, {{"roomId", roomId}, {"access_token", tokenField()}});
        return send(path, {{"roomId", roomId}, {key, value}, {"access_token", tokenField()}});
    }
    // The server's clock at a local time of the sign-in zone.
    void at(const std::string& localTime) {
        const auto t = platform::DateFormatter::parsed(localTime, "yyyy-MM-dd HH:mm", kSignInZone, "en_US_POSIX");
        // A fatal failure leaves this helper but not the calling test, which would go on with the
        // clock at its former time.
        ASSERT_TRUE(t) << localTime;
        serverTime = *t;
    }
    // Folds both outcomes into one number: 1 for success, otherwise the server's result code, such
    // as 1040301. The account stays the acting one afterwards.
    int64_t signInToRoom(const Account& who) {
        actAs(who);
        auto r = call("room/signInRightNow", "nickName", "Nick");
        return r.kind == "success" ? 1 : resultCode(r.dict);
    }
    nlohmann::json details(const Account& who) {
        actAs(who);
        auto r = call("room/signInDetails");
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        return r.dict;
    }
    // Each member's count in the records list, as a manager reads it.
    std::map<int64_t, int64_t> counts() {
        // Olga remains the acting account after this, so a test that goes on as someone else has
        // to switch back.
        actAs(olga);
        auto r = call("room/signInDetailsRoom");
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        std::map<int64_t, int64_t> byUser;
        for (const auto& row : r.array) {
            EXPECT_EQ(row.value("roomId", std::string()), roomId);
            EXPECT_EQ(row.value("roomJid", std::string()), "7a2a9c0d1e3b4a5c6d7e8f9011223344");
            // The default of -1 tells a row without a count from a member whose count is really 0.
            byUser[row.value("userId", int64_t{0})] = row.value("serialCount", int64_t{-1});
        }
        return byUser;
    }
    // The room's ids and the entries travel as JSON text inside the single field requestData,
    // which is why this does not go through call(). The text is indented, so the server has to
    // accept whitespace in it.
    RecordingCaller::Event exchange(const Account& as, const nlohmann::json& data) {
        actAs(as);
        const nlohmann::json request = {{"roomId", roomId}, {"roomJid", "7a2a9c0d1e3b4a5c6d7e8f9011223344"}, {"data", data}};
        return send("room/exchangeGift", {{"requestData", request.dump(2)}, {"access_token", tokenField()}});
    }

    Account olga, bob, amy;
    std::string roomId;
};

TEST_F(DevServerSignInsTest, DaysOfTheZoneCountOnceAndInARow) {
    // Summer time begins on 2020-03-08: that day has 23 hours.
    at("2020-03-06 23:50");
    EXPECT_EQ(signInToRoom(bob), 1);
    at("2020-03-07 00:10");
    EXPECT_EQ(signInToRoom(bob), 1) << "twenty minutes later, but the next local day";
    at("2020-03-07 18:00");
    EXPECT_EQ(signInToRoom(bob), 1) << "the second sign-in of a day is taken and counts nothing";
    // Local midnights of 8 and 9 March are 82800 seconds apart, so counting days as blocks of
    // 86400 seconds would go wrong around here. The run is 6, 7 and 8 March, hence 3.
    at("2020-03-08 23:30");
    EXPECT_EQ(signInToRoom(bob), 1);
    auto d = details(bob);
    EXPECT_EQ(d.value("status", -1), 1);
    EXPECT_EQ(d.value("serialCount", -1), 3);

    at("2020-03-09 09:00");
    d = details(bob);
    EXPECT_EQ(d.value("status", -1), 0) << "not yet today";
    EXPECT_EQ(d.value("serialCount", -1), 3) << "yesterday's run still stands";
    // Nothing was signed on 9 March, so the count already reads 0 before the new sign-in, which
    // then starts a run of 1.
    at("2020-03-10 09:00");
    EXPECT_EQ(details(bob).value("serialCount", -1), 0) << "a missed day ends the run";
    EXPECT_EQ(signInToRoom(bob), 1);
    EXPECT_EQ(details(bob).value("serialCount", -1), 1);

    // The month's records: one per signed day, each at the time it was made.
    actAs(bob);
    // The month is given without a leading zero, and the server has to take it that way.
    auto month = call("room/getSignInDate", "monthStr", "2020-3");
    ASSERT_EQ(month.kind, "success");
    std::vector<std::string> days;
    // signInDate is in milliseconds while the formatter takes seconds, hence the division.
    for (const auto& r : month.array)
        days.push_back(platform::DateFormatter::formatted(r.value("signInDate", int64_t{0}) / 1000.0, "yyyy-MM-dd HH:mm",
                                                          kSignInZone, "en_US_POSIX"));
    // Five sign-ins succeeded but four records exist: 7 March keeps 00:10, and the one at 18:00
    // left no trace.
    EXPECT_EQ(days, (std::vector<std::string>{"2020-03-06 23:50", "2020-03-07 00:10", "2020-03-08 23:30", "2020-03-10 09:00"}));
    EXPECT_TRUE(call("room/getSignInDate", "monthStr", "2020-2").array.empty());
    // A month without sign-ins is an empty list, whereas month 13 is refused as a bad argument.
    EXPECT_EQ(resultCode(call("room/getSignInDate", "monthStr", "2020-13").dict), 1010101);
}

TEST_F(DevServerSignInsTest, WhoMaySignInAndReadTheRecords) {
    auto stranger = signedInAccount("13700000059", "Sam");
    at("2020-06-01 10:00");
    EXPECT_EQ(signInToRoom(stranger), 1040301) << "members only";
    actAs(bob);
    EXPECT_EQ(resultCode(call("room/signInDetailsRoom").dict), 1040301) << "the records are the managers'";
    // Bob's token is still in use here, so asking for Olga's id is a request for someone else's
    // days.
    EXPECT_EQ(resultCode(send("extend/getUserSignDateByMonth", {{"userId", olga.userId}, {"monthStr", "2020-6"},
                                                                {"access_token", tokenField()}})
                             .dict),
              1040301)
        << "only the own daily sign-ins";
    auto own = send("extend/getUserSignDateByMonth",
                    {{"userId", bob.userId}, {"monthStr", "2020-6"}, {"access_token", tokenField()}});
    EXPECT_EQ(own.kind, "success");
    actAs(olga);
    // The switch is turned off last, because the refusal that follows must come from it and not
    // from Bob's membership.
    ASSERT_EQ(call("room/update", "isShowSignIn", 0).kind, "success");
    EXPECT_EQ(signInToRoom(bob), 1040301) << "sign-in switched off";
}

TEST_F(DevServerSignInsTest, TheExchangeUsesTheServersCountsAndClearsThem) {
    for (const char* day : {"2020-06-01 10:00", "2020-06-02 10:00", "2020-06-03 10:00"}) {
        at(day);
        EXPECT_EQ(signInToRoom(bob), 1);
    }
    // The loop leaves the clock on 3 June, so Amy signs on that one day and gets 1 against Bob's
    // 3.
    EXPECT_EQ(signInToRoom(amy), 1);
    // Comparing whole maps also proves that Olga, who never signed in, has a row with 0 and that
    // nobody else is listed.
    EXPECT_EQ(counts(), (std::map<int64_t, int64_t>{{olga.userId, 0}, {bob.userId, 3}, {amy.userId, 1}}));

    // The entries claim a count of 99, sent as text, so that a server believing the request would
    // show it in the gift.
    const nlohmann::json asked = nlohmann::json::array(
        {{{"userId", std::to_string(bob.userId)}, {"serialCount", "99"}, {"nickName", "Bob"}},
         {{"userId", std::to_string(amy.userId)}, {"serialCount", "99"}, {"nickName", "Amy"}}});
    EXPECT_EQ(resultCode(exchange(bob, asked).dict), 1040301) << "a plain member exchanges nothing";
    // The refused exchange must leave the count untouched, or the successful one below would have
    // nothing to redeem.
    EXPECT_EQ(counts()[bob.userId], 3);

    auto r = exchange(olga, asked);
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_EQ(r.dict["exchanged"].size(), 2u);
    EXPECT_EQ(counts(), (std::map<int64_t, int64_t>{{olga.userId, 0}, {bob.userId, 0}, {amy.userId, 0}}));
    auto gifts = details(bob)["roomSignInGift"];
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0].value("serialCount", 0), 3) << "the server's count, not the 99 asked";
    EXPECT_EQ(gifts[0].value("status", 0), 1);
    // serverTime counts seconds and exchangeTime milliseconds, hence the factor 1000.
    EXPECT_EQ(gifts[0].value("exchangeTime", int64_t{0}), static_cast<int64_t>(serverTime.load()) * 1000);
    // The day's status and the count are separate: clearing the count to 0 does not open 3 June
    // for another sign-in.
    EXPECT_EQ(details(bob).value("status", -1), 1) << "today stays signed";

    // The same request again redeems nothing: the counts are gone.
    r = exchange(olga, asked);
    // Having nothing to redeem is no error: the call succeeds with an empty list, and no second
    // gift is recorded.
    ASSERT_EQ(r.kind, "success");
    EXPECT_TRUE(r.dict["exchanged"].empty());
    EXPECT_EQ(details(bob)["roomSignInGift"].size(), 1u);

    // The run starts again the next day.
    at("2020-06-04 10:00");
    // 4 June follows a signed day, yet the count is 1 and not 4, because redeemed days do not join
    // a new run.
    EXPECT_EQ(signInToRoom(bob), 1);
    EXPECT_EQ(counts()[bob.userId], 1);
    EXPECT_EQ(resultCode(exchange(olga, nlohmann::json::array({{{"nickName", "Bob"}}})).dict), 1010101)
        << "an entry without an id";
}

} // namespace
