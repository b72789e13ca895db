// The searches for someone to add, as the add-friend page and the
// public-account search send them: people by nickname or number, public
// accounts by name, a page at a time.

#include "DevServerTestSupport.h"

#include "PublicAccounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three accounts sign up through the real stack, then a search goes out and its reply is compared
// with the names or ids expected. The searcher is signed in last, so a test starts as them; after
// signing in anyone else it has to call actAs(me) again. Joanna signs up before Anne, and the
// expected lists rely on that order.
class DevServerUserSearchTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        joanna = signedInAccount("13700000041", "Joanna");
        anne = signedInAccount("13700000042", "Anne");
        me = signedInAccount("13700000040", "Searcher");
    }

    // The page size is fixed at 12 and pages count from 0. Both travel in the query string, while
    // the keyword and token go in the body.
    RecordingCaller::Event findPeople(const std::string& keyword, int page = 0) {
        return send("nearby/user", {{"nickname", keyword}, {"access_token", tokenField()}},
                    "?pageSize=12&pageIndex=" + std::to_string(page));
    }
    // The names keep the order of the reply, so comparing them checks the sorting as well. A
    // failed search is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    std::vector<std::string> nicknamesFound(const std::string& keyword) {
        auto r = findPeople(keyword);
        EXPECT_EQ(r.kind, "success") << keyword;
        std::vector<std::string> names;
        for (const auto& item : r.array) names.push_back(item.value("nickname", std::string()));
        return names;
    }
    // Unlike the search for people, limit and page go in the body here, so a test can also send
    // values out of range.
    RecordingCaller::Event findPublic(const std::string& keyword, int limit, int page) {
        return send("public/search/list",
                    {{"keyWorld", keyword}, {"limit", limit}, {"page", page}, {"access_token", tokenField()}});
    }
    // More public accounts, written while the server is stopped.
    void addPublicAccounts(const std::vector<std::pair<int64_t, std::string>>& accounts) {
        stopServer();
        {
            // The inner block closes this second connection before the server is started again on
            // the same file.
            auto opened = platform::Database::open(dataFolder + "/devserver.sqlite", platform::OpenMode::ReadWrite);
            // ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(opened.database);
            // The ids are given rather than assigned, so a test can name them in its expected
            // lists. The userType of 2 is what makes a row a public account to the search.
            for (const auto& [id, name] : accounts)
                ASSERT_TRUE(opened.database->executeUpdate(
                    "INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, userType, "
                    "createTime, modifyTime) VALUES (?, 1, '', '!', '', ?, 2, 0, 0)",
                    id, name));
        }
        // The searcher signed up before the stop and is used again after it, so this relies on
        // accounts lasting in the database file.
        startServer();
        actAs(me);
    }

    Account joanna, anne, me;
};

TEST_F(DevServerUserSearchTest, PeopleAreFoundByANicknamePartOrTheirExactNumber) {
    struct Case {
        std::string keyword;
        std::vector<std::string> found;
    };
    // Matching a name minds the case: "ann" is inside "Joanna" but not in "Anne", and "Ann" the
    // other way round. A number must be whole, with or without the 86 in front: "1370000004"
    // begins all three numbers and finds nobody. The searcher and the public account stay out,
    // even for the empty keyword, which finds everyone else.
    for (const Case& c : {Case{"ann", {"Joanna"}}, Case{"Ann", {"Anne"}}, Case{"n", {"Joanna", "Anne"}},
                          Case{"13700000042", {"Anne"}}, Case{"8613700000041", {"Joanna"}},
                          Case{"1370000004", {}}, Case{"Searcher", {}}, Case{"zpchat Service", {}},
                          Case{"", {"Joanna", "Anne"}}}) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(nicknamesFound(c.keyword), c.found);
    }
    // A result is a user object as the profile reads it, without the number.
    auto r = findPeople("Joanna");
    // Exactly one result is required before the element is read, as indexing an empty array would
    // be invalid.
    ASSERT_EQ(r.array.size(), 1u);
    EXPECT_EQ(r.array[0].value("userId", int64_t{0}), joanna.userId);
    EXPECT_FALSE(r.array[0].contains("telephone"));
}

// Each of the two people turns off one kind of search. Looking both up by name and by number then
// shows that a setting hides its owner from that kind only: Anne is still found by name and Joanna
// by number.
TEST_F(DevServerUserSearchTest, PrivacySettingsHideAPersonFromThatSearch) {
    // The update carries no user id, only the token, so the client has to act as the person whose
    // setting is changed.
    actAs(anne);
    ASSERT_EQ(send("user/settings/update", {{"phoneSearch", 0}, {"access_token", tokenField()}}).kind, "success");
    actAs(joanna);
    ASSERT_EQ(send("user/settings/update", {{"nameSearch", 0}, {"access_token", tokenField()}}).kind, "success");
    actAs(me);
    EXPECT_EQ(nicknamesFound("13700000042"), std::vector<std::string>{});
    EXPECT_EQ(nicknamesFound("Anne"), std::vector<std::string>{"Anne"});
    EXPECT_EQ(nicknamesFound("Joanna"), std::vector<std::string>{});
    EXPECT_EQ(nicknamesFound("13700000041"), std::vector<std::string>{"Joanna"});
}

TEST_F(DevServerUserSearchTest, PeopleComeInPagesOfTheAskedSize) {
    std::vector<int64_t> ids;
    // Thirteen people are one more than a page holds. Counting from 100 keeps the numbers at
    // eleven digits, 13900000100 to 13900000112.
    for (int i = 0; i < 13; ++i) ids.push_back(signedInAccount("13900000" + std::to_string(100 + i), "Pat " + std::to_string(i)).userId);
    actAs(me);
    auto first = findPeople("Pat", 0);
    auto second = findPeople("Pat", 1);
    ASSERT_EQ(first.array.size(), 12u);
    ASSERT_EQ(second.array.size(), 1u);
    // The last to sign up is alone on the second page, so the pages follow the order of the ids.
    EXPECT_EQ(second.array[0].value("userId", int64_t{0}), ids.back());
    // A page past the end is empty.
    EXPECT_EQ(findPeople("Pat", 2).array.size(), 0u);
}

TEST_F(DevServerUserSearchTest, APersonFoundIsAddedWithHowTheyWereFound) {
    // The lower-case keyword matches Joanna alone, so the id taken from the result can only be
    // hers.
    auto found = findPeople("ann");
    ASSERT_EQ(found.array.size(), 1u);
    const std::string id = std::to_string(found.array[0].value("userId", int64_t{0}));
    // The 5 is sent with the request and must come back unchanged in the list read below.
    auto r = send("friends/attention/add", {{"toUserId", id}, {"fromAddType", 5}, {"access_token", tokenField()}});
    ASSERT_EQ(r.kind, "success");
    EXPECT_EQ(r.dict.value("type", 0), 1);
    auto list = send("friends/attention/list", {{"userId", server().myself->userId}, {"access_token", tokenField()}},
                     "?pageIndex=0&pageSize=12");
    ASSERT_EQ(list.array.size(), 1u);
    EXPECT_EQ(list.array[0].value("fromAddType", 0), 5);
    EXPECT_EQ(list.array[0].value("toNickname", std::string()), "Joanna");
}

TEST_F(DevServerUserSearchTest, PublicAccountsAreSearchedByNameAPageAtATime) {
    addPublicAccounts({{100101, "Weather Service"}, {100102, "News Service"}, {100103, "Weather Alerts"}});
    struct Case {
        std::string keyword;
        int limit, page;
        std::vector<int64_t> found;
    };
    // With a limit of 2 the three "Service" accounts split into two, one and none over pages 0, 1
    // and 2. Case counts here too, so "weather" finds nothing, and "Joanna" finds nothing because
    // she is a person.
    for (const Case& c : {Case{"Service", 20, 0, {devserver::kPublicAccountId, 100101, 100102}},
                          Case{"Service", 2, 0, {devserver::kPublicAccountId, 100101}},
                          Case{"Service", 2, 1, {100102}}, Case{"Service", 2, 2, {}},
                          Case{"Weather", 20, 0, {100101, 100103}}, Case{"weather", 20, 0, {}},
                          Case{"", 20, 0, {devserver::kPublicAccountId, 100101, 100102, 100103}},
                          Case{"Joanna", 20, 0, {}}}) {
        SCOPED_TRACE(c.keyword + " " + std::to_string(c.limit) + " " + std::to_string(c.page));
        auto r = findPublic(c.keyword, c.limit, c.page);
        ASSERT_EQ(r.kind, "success") << r.dict.dump();
        std::vector<int64_t> ids;
        for (const auto& item : r.array) {
            ids.push_back(item.value("userId", int64_t{0}));
            // People share the table with public accounts, so the kind of each result is checked
            // as well as its id.
            EXPECT_EQ(item.value("userType", 0), 2);
        }
        EXPECT_EQ(ids, c.found);
    }
}

TEST_F(DevServerUserSearchTest, ASearchNeedsTheTokenAndSensibleNumbers) {
    // A limit of 0 and a negative page are refused rather than answered with an empty list.
    EXPECT_EQ(findPublic("Service", 0, 0).kind, "failed");
    EXPECT_EQ(findPublic("Service", 20, -1).kind, "failed");
    // The token is replaced last, so that the two requests above fail for their numbers alone.
    server().access_token = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(findPeople("ann").kind, "failed");
}

// The last position a login or logout carried, kept per person.
class DevServerNearbyTest : public DevServerUserSearchTest {
protected:
    // The client is left signed in as this account, so a test returns to the searcher with
    // actAs(me). The account comes by reference because its token is replaced by the one this
    // login issued.
    void loginAt(Account& a, double latitude, double longitude) {
        auto r = send("user/login", {{"telephone", md5(a.phone)},
                                     {"areaCode", "86"},
                                     {"password", md5(a.password)},
                                     {"latitude", latitude},
                                     {"longitude", longitude},
                                     {"loginType", 0}});
        ASSERT_EQ(r.kind, "success") << r.dict.dump();
        signIn(r);
        a.token = r.dict.value("access_token", std::string());
    }
    // Logs out whoever the client is acting as, so the caller chooses the person beforehand.
    void logoutAt(double latitude, double longitude) {
        ASSERT_EQ(send("user/logout", {{"latitude", latitude}, {"longitude", longitude},
                                       {"access_token", tokenField()}})
                      .kind,
                  "success");
    }
    // The default comparison takes the doubles exactly, so a position has to come back just as it
    // was sent.
    struct Found {
        std::string nickname;
        double lat, lng;
        bool operator==(const Found&) const = default;
    };
    // Without a point the coordinates are left out of the request, which is a different request
    // from sending 0, 0. The call is more than a query: a point given here also becomes the
    // caller's own place.
    std::vector<Found> near(std::optional<std::pair<double, double>> at, const std::string& keyword = "",
                            const std::string& path = "nearby/user", const std::string& page = "?pageSize=12&pageIndex=0") {
        auto r = at ? send(path,
                           {{"nickname", keyword},
                            {"latitude", at->first},
                            {"longitude", at->second},
                            {"access_token", tokenField()}},
                           page)
                    : send(path, {{"nickname", keyword}, {"access_token", tokenField()}}, page);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        std::vector<Found> found;
        // Someone without "loc" is recorded at 0, 0, which is how the expected lists write a
        // person with no position.
        for (const auto& item : r.array)
            found.push_back({item.value("nickname", ""), item.contains("loc") ? item["loc"].value("lat", 0.0) : 0.0,
                             item.contains("loc") ? item["loc"].value("lng", 0.0) : 0.0});
        return found;
    }
};

// Latitude comes first. The searches at 22.55, 113.91 are close to this point, and those at 22.30,
// 114.20 are close to the next one.
constexpr std::pair<double, double> kQianhai{22.543096, 113.900000};
constexpr std::pair<double, double> kNorthPoint{22.290664, 114.195304};

TEST_F(DevServerNearbyTest, PeopleNearAPointComeNearestFirstWithTheirPositions) {
    loginAt(joanna, kQianhai.first, kQianhai.second);
    // Anne logs in second and so is the one the logout below belongs to.
    loginAt(anne, kNorthPoint.first, kNorthPoint.second);
    // A logout without a position keeps the one before.
    logoutAt(0, 0);
    actAs(me);
    const Found j{"Joanna", kQianhai.first, kQianhai.second}, a{"Anne", kNorthPoint.first, kNorthPoint.second};
    EXPECT_EQ(near(std::pair{22.30, 114.20}), (std::vector<Found>{a, j}));
    EXPECT_EQ(near(std::pair{22.55, 113.91}), (std::vector<Found>{j, a}));
    EXPECT_EQ(near(std::pair{22.55, 113.91}, "Ann"), (std::vector<Found>{a}));
    // No position, or exactly 0, 0: by name, in id order, a person without
    // a position too.
    signedInAccount("13700000043", "Nobody");
    actAs(me);
    const Found nobody{"Nobody", 0, 0};
    EXPECT_EQ(near(std::nullopt), (std::vector<Found>{j, a, nobody}));
    EXPECT_EQ(near(std::pair{0.0, 0.0}), (std::vector<Found>{j, a, nobody}));
    // Nobody has no position and drops out once a point is given, though the two searches above
    // list them.
    EXPECT_EQ(near(std::pair{22.30, 114.20}), (std::vector<Found>{a, j}));

    // A logout's position is the last one.
    actAs(joanna);
    // This puts Joanna about 0.008 degrees of latitude from the searched point against Anne's
    // 0.009, and closer in longitude too, so the order turns round.
    logoutAt(22.2917, 114.1966);
    actAs(me);
    EXPECT_EQ(near(std::pair{22.30, 114.20}),
              (std::vector<Found>{{"Joanna", 22.2917, 114.1966}, a}));
}

TEST_F(DevServerNearbyTest, SomeoneIsPlacedWhereTheyLastLookedAround) {
    actAs(joanna);
    // The result is of no interest; the search is made to place Joanna. Anne never gives a
    // position in this test and so is missing from the lists below.
    near(kQianhai);
    actAs(me);
    const Found j{"Joanna", kQianhai.first, kQianhai.second};
    EXPECT_EQ(near(std::pair{22.30, 114.20}), (std::vector<Found>{j}));
    // A later search elsewhere moves the place; one without a position
    // leaves it.
    actAs(joanna);
    near(kNorthPoint);
    near(std::nullopt);
    actAs(me);
    const Found north{"Joanna", kNorthPoint.first, kNorthPoint.second};
    EXPECT_EQ(near(std::pair{22.55, 113.91}), (std::vector<Found>{north}));
    // A sign-in's position counts over it, one at 0, 0 does not.
    loginAt(joanna, kQianhai.first, kQianhai.second);
    actAs(me);
    EXPECT_EQ(near(std::pair{22.55, 113.91}), (std::vector<Found>{j}));
    loginAt(joanna, 0, 0);
    actAs(me);
    EXPECT_EQ(near(std::pair{22.55, 113.91}), (std::vector<Found>{j}));
}

TEST_F(DevServerNearbyTest, NewPeopleComeNewestFirstAPageAtATime) {
    loginAt(anne, kNorthPoint.first, kNorthPoint.second);
    actAs(me);
    const Found j{"Joanna", 0, 0}, a{"Anne", kNorthPoint.first, kNorthPoint.second};
    // Anne signed up after Joanna and comes first. Joanna is listed without a position, and the
    // searcher, though newest, is left out.
    EXPECT_EQ(near(std::nullopt, "", "nearby/newUser", "?pageSize=12&pageIndex=0"), (std::vector<Found>{a, j}));
    EXPECT_EQ(near(std::nullopt, "", "nearby/newUser", "?pageSize=1&pageIndex=1"), (std::vector<Found>{j}));
    EXPECT_EQ(near(std::nullopt, "", "nearby/newUser", "?pageSize=1&pageIndex=2"), (std::vector<Found>{}));
    // Only Anne has a position, so a search around a point has no second person to put on page 1.
    EXPECT_EQ(near(std::pair{22.30, 114.20}, "", "nearby/user", "?pageSize=1&pageIndex=1"), (std::vector<Found>{}));
    // Everyone here signed up as sex 1.
    for (const auto& [sex, count] : {std::pair{-1, 2u}, std::pair{0, 0u}, std::pair{1, 2u}}) {
        SCOPED_TRACE(sex);
        // A sex of -1 filters nobody out and counts both people, while 0 matches neither.
        auto r = send("nearby/newUser", {{"sex", sex}, {"access_token", tokenField()}}, "?pageSize=12&pageIndex=0");
        EXPECT_EQ(r.array.size(), count);
    }
}

} // namespace
