// JSON from outside nested deeper than the client's limit: the archive feed
// from the XMPP server and the requests' JSON fields take it up to the limit
// and refuse it past it, and the server keeps serving.

#include "DevServerTestSupport.h"

#include "JsonNesting.h"

#include <gtest/gtest.h>

namespace {

// An array nested `depth` deep ("[[…]]").
std::string nestedArray(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class DevServerNestingTest : public DevServerTest {
protected:
    void SetUp() override {
        // Room for a request field 100,000 deep, form-encoded.
        maxBodyBytes = 2 * 1024 * 1024;
        DevServerTest::SetUp();
        bob = signedInAccount("13700000071", "Bob");
        alice = signedInAccount("13700000070", "Alice");
    }

    // A chat message from Alice to Bob whose body nests `depth` deep (its
    // content an array one level less).
    nlohmann::json feedEntry(const std::string& id, std::size_t depth) const {
        const std::string body =
            R"({"type":1,"timeSend":1700000000,"content":)" + nestedArray(depth - 1) + "}";
        return {{"id", id},
                {"type", "chat"},
                {"from", std::to_string(alice.userId) + "@localhost/phone"},
                {"to", std::to_string(bob.userId) + "@localhost"},
                {"body", body}};
    }

    Account alice, bob;
};

TEST_F(DevServerNestingTest, TheArchiveFeedStoresBodiesUpToTheLimitAndDropsDeeperOnes) {
    ASSERT_EQ(platform::kMaxJsonNesting, 64u);
    struct Case {
        const char* id;
        std::size_t depth;
        int64_t stored;
    } cases[] = {{"n64", 64, 1}, {"n65", 65, 0}, {"n100000", 100000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto r = postFeed(nlohmann::json::array({feedEntry(c.id, c.depth)}).dump());
        ASSERT_EQ(r.status, 200);
        ASSERT_EQ(resultCode(r.reply), 1) << r.reply.dump();
        EXPECT_EQ(r.reply["data"].value("stored", -1), c.stored);
        EXPECT_EQ(r.reply["data"].value("skipped", -1), 1 - c.stored);
    }
    // A batch that is itself nested that deep is no batch.
    const auto deep = postFeed(nestedArray(100000));
    EXPECT_EQ(deep.status, 400);
    EXPECT_EQ(resultCode(deep.reply), 1010103);

    // The server still serves, and only the message within the limit is kept.
    actAs(bob);
    auto page = send("vornel/zin_msgs", {{"receiver", std::to_string(alice.userId)}, {"access_token", tokenField()}});
    ASSERT_EQ(page.kind, "success");
    ASSERT_EQ(page.array.size(), 1u);
    EXPECT_EQ(page.array[0].value("messageId", std::string()), "n64");
}

TEST_F(DevServerNestingTest, ARequestsJsonFieldIsTakenUpToTheLimitAndRefusedPastIt) {
    struct Case {
        std::size_t depth;
        int64_t code;
    } cases[] = {{64, 1}, {65, 1010101}, {100000, 1010101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // The list, its entry, then an extra member nested the rest.
        const std::string emoji = R"([{"type":1,"msg":"hi","extra":)" + nestedArray(c.depth - 2) + "}]";
        const auto r = rawPost("user/emoji/add",
                               signedFields({{"access_token", bob.token}, {"emoji", emoji}}));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(resultCode(r.reply), c.code) << r.reply.dump().substr(0, 200);
    }
    actAs(bob);
    EXPECT_EQ(send("user/emoji/list", {{"access_token", tokenField()}}).kind, "success");
}

} // namespace
