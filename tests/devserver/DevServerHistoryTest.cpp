// The chat archive as the history endpoints give it, filled the way the
// XMPP feed fills it.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DevServerHistoryTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        bob = signedInAccount("13700000051", "Bob");
        alice = signedInAccount("13700000050", "Alice");
    }

    bool record(const std::string& id, const Account& from, const Account& to, const std::string& text, double time) {
        devserver::ChatRecord r;
        r.messageId = id;
        r.fromUserId = from.userId;
        r.toUserId = to.userId;
        r.body = nlohmann::json{{"type", 1},
                                {"content", text},
                                {"fromUserId", std::to_string(from.userId)},
                                {"fromUserName", "n"},
                                {"toUserId", std::to_string(to.userId)},
                                {"timeSend", time},
                                {"messageId", id}}
                     .dump();
        return dev->recordChatMessage(r);
    }

    // The message ids of the one-to-one history with `peer` between the
    // two times (seconds), as the acting user sees it.
    std::vector<std::string> history(const Account& peer, double from = 0, double to = 1e10) {
        auto r = send("vornel/zin_msgs", {{"pageIndex", 0},
                                          {"pageSize", 10000},
                                          {"startTime", static_cast<int64_t>(from * 1000)},
                                          {"endTime", static_cast<int64_t>(to * 1000)},
                                          {"receiver", std::to_string(peer.userId)},
                                          {"access_token", tokenField()}});
        EXPECT_EQ(r.kind, "success");
        std::vector<std::string> ids;
        for (const auto& item : r.array) ids.push_back(item.value("messageId", std::string()));
        return ids;
    }

    Account alice, bob;
};

TEST_F(DevServerHistoryTest, ArchiveAnswersTheRecentListAndHistoryPages) {
    ASSERT_TRUE(record("m1", alice, bob, "hi", kStartTime - 30));
    ASSERT_TRUE(record("m2", bob, alice, "hello", kStartTime - 20));
    ASSERT_TRUE(record("m3", alice, bob, "bye", kStartTime - 10));
    EXPECT_FALSE(record("m3", alice, bob, "again", kStartTime)) << "a stored id is not stored twice";
    EXPECT_FALSE(dev->recordChatMessage({"m4", alice.userId, 0, "", "{}", ""})) << "no receiver";
    EXPECT_FALSE(dev->recordChatMessage({"m5", alice.userId, bob.userId, "", "not json", ""}));

    auto recent = send("vornel/getLastChatList", {{"startTime", 0}, {"access_token", tokenField()}});
    ASSERT_EQ(recent.kind, "success");
    ASSERT_EQ(recent.array.size(), 1u);
    EXPECT_EQ(recent.array[0].value("jid", std::string()), std::to_string(bob.userId));
    EXPECT_EQ(recent.array[0].value("content", std::string()), "bye");
    EXPECT_EQ(recent.array[0].value("messageId", std::string()), "m3");

    EXPECT_EQ(history(bob), (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_EQ(history(bob, kStartTime - 25, kStartTime - 15), (std::vector<std::string>{"m2"}));
    auto page = send("vornel/zin_msgs", {{"receiver", std::to_string(bob.userId)}, {"access_token", tokenField()}});
    ASSERT_FALSE(page.array.empty());
    const auto body = nlohmann::json::parse(page.array[0].value("body", std::string()));
    EXPECT_EQ(body.value("content", std::string()), "hi");
    EXPECT_NE(page.array[0].value("message", std::string()).find("<body>"), std::string::npos);
}

TEST_F(DevServerHistoryTest, DeletingHidesForOneAndRecallingForBoth) {
    ASSERT_TRUE(record("m1", alice, bob, "one", kStartTime - 30));
    ASSERT_TRUE(record("m2", bob, alice, "two", kStartTime - 20));
    ASSERT_TRUE(record("m3", alice, bob, "three", kStartTime - 10));
    auto remove = [&](const std::string& ids, int kind) {
        auto r = send("vornel/deleteMsg", {{"messageId", ids}, {"type", 1}, {"delete", kind}, {"access_token", tokenField()}});
        return r.kind == "success" ? 1 : resultCode(r.dict);
    };

    EXPECT_EQ(remove("m1", 1), 1);
    EXPECT_EQ(history(bob), (std::vector<std::string>{"m2", "m3"}));
    EXPECT_EQ(remove("m2", 2), 1040301) << "only the sender recalls";
    EXPECT_EQ(remove("m3", 2), 1);
    EXPECT_EQ(remove("m9", 1), 1040201);

    actAs(bob);
    EXPECT_EQ(history(alice), (std::vector<std::string>{"m1", "m2"})) << "Alice's deletion is hers alone";
    ASSERT_EQ(send("vornel/emptyMyMsg", {{"toUserId", std::to_string(alice.userId)}, {"type", 0}, {"access_token", tokenField()}})
                  .kind,
              "success");
    EXPECT_TRUE(history(alice).empty());
    actAs(alice);
    EXPECT_EQ(history(bob), (std::vector<std::string>{"m2"}));
}

} // namespace
