// The searches for someone to add, as the add-friend page and the
// public-account search send them: people by nickname or number, public
// accounts by name, a page at a time.

#include "DevServerTestSupport.h"

#include "PublicAccounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DevServerUserSearchTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        joanna = signedInAccount("13700000041", "Joanna");
        anne = signedInAccount("13700000042", "Anne");
        me = signedInAccount("13700000040", "Searcher");
    }

    RecordingCaller::Event findPeople(const std::string& keyword, int page = 0) {
        return send("nearby/user", {{"nickname", keyword}, {"access_token", tokenField()}},
                    "?pageSize=12&pageIndex=" + std::to_string(page));
    }
    std::vector<std::string> nicknamesFound(const std::string& keyword) {
        auto r = findPeople(keyword);
        EXPECT_EQ(r.kind, "success") << keyword;
        std::vector<std::string> names;
        for (const auto& item : r.array) names.push_back(item.value("nickname", std::string()));
        return names;
    }
    RecordingCaller::Event findPublic(const std::string& keyword, int limit, int page) {
        return send("public/search/list",
                    {{"keyWorld", keyword}, {"limit", limit}, {"page", page}, {"access_token", tokenField()}});
    }
    // More public accounts, written while the server is stopped.
    void addPublicAccounts(const std::vector<std::pair<int64_t, std::string>>& accounts) {
        stopServer();
        {
            auto opened = platform::Database::open(dataFolder + "/devserver.sqlite", platform::OpenMode::ReadWrite);
            ASSERT_TRUE(opened.database);
            for (const auto& [id, name] : accounts)
                ASSERT_TRUE(opened.database->executeUpdate(
                    "INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, userType, "
                    "createTime, modifyTime) VALUES (?, 1, '', '!', '', ?, 2, 0, 0)",
                    id, name));
        }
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
    for (const Case& c : {Case{"ann", {"Joanna"}}, Case{"Ann", {"Anne"}}, Case{"n", {"Joanna", "Anne"}},
                          Case{"13700000042", {"Anne"}}, Case{"8613700000041", {"Joanna"}},
                          Case{"1370000004", {}}, Case{"Searcher", {}}, Case{"zpchat Service", {}},
                          Case{"", {"Joanna", "Anne"}}}) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(nicknamesFound(c.keyword), c.found);
    }
    // A result is a user object as the profile reads it, without the number.
    auto r = findPeople("Joanna");
    ASSERT_EQ(r.array.size(), 1u);
    EXPECT_EQ(r.array[0].value("userId", int64_t{0}), joanna.userId);
    EXPECT_FALSE(r.array[0].contains("telephone"));
}

TEST_F(DevServerUserSearchTest, PrivacySettingsHideAPersonFromThatSearch) {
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
    for (int i = 0; i < 13; ++i) ids.push_back(signedInAccount("13900000" + std::to_string(100 + i), "Pat " + std::to_string(i)).userId);
    actAs(me);
    auto first = findPeople("Pat", 0);
    auto second = findPeople("Pat", 1);
    ASSERT_EQ(first.array.size(), 12u);
    ASSERT_EQ(second.array.size(), 1u);
    EXPECT_EQ(second.array[0].value("userId", int64_t{0}), ids.back());
    EXPECT_EQ(findPeople("Pat", 2).array.size(), 0u);
}

TEST_F(DevServerUserSearchTest, APersonFoundIsAddedWithHowTheyWereFound) {
    auto found = findPeople("ann");
    ASSERT_EQ(found.array.size(), 1u);
    const std::string id = std::to_string(found.array[0].value("userId", int64_t{0}));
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
            EXPECT_EQ(item.value("userType", 0), 2);
        }
        EXPECT_EQ(ids, c.found);
    }
}

TEST_F(DevServerUserSearchTest, ASearchNeedsTheTokenAndSensibleNumbers) {
    EXPECT_EQ(findPublic("Service", 0, 0).kind, "failed");
    EXPECT_EQ(findPublic("Service", 20, -1).kind, "failed");
    EXPECT_EQ(send("nearby/user", {{"nickname", "ann"}, {"latitude", 22.5}, {"longitude", 114.0},
                                   {"access_token", tokenField()}})
                  .kind,
              "failed");
    server().access_token = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(findPeople("ann").kind, "failed");
}

} // namespace
