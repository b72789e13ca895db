// The friend circle's reminders on their way through a real Prosody: what
// Bob does to Ann's posts through the API reaches Ann's XMPP client as
// one-to-one messages of the system account, a like (301), a comment (302)
// and a mention (304), each naming Bob and the post.

#include "DevServerProsodySupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class DevServerCircleRemindersStackTest : public DevServerStackSuite {
protected:
    // The bodies of the chat messages the system account sent the client.
    static std::vector<nlohmann::json> fromSystem(const RoomCommandsClient& client) {
        std::vector<nlohmann::json> bodies;
        for (const auto& m : client.direct) {
            if (m.attribute("from") != "10000@localhost" || m.type() != "chat") continue;
            auto body = nlohmann::json::parse(m.body(), nullptr, false);
            if (body.is_object()) bodies.push_back(std::move(body));
        }
        return bodies;
    }

    static constexpr const char* kRoom = "5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d";
};

TEST_F(DevServerCircleRemindersStackTest, BobsLikeCommentAndMentionReachAnnFromTheSystemAccount) {
    auto bob = signedInAccount("13700000602", "Bob");
    auto ann = signedInAccount("13700000601", "Ann");
    for (const auto& [a, b] : {std::pair<const Account*, const Account*>{&ann, &bob}, {&bob, &ann}})
        ASSERT_EQ(codeOf(as(*a, "friends/attention/add", {{"toUserId", std::to_string(b->userId)}})), 1);
    auto& annsClient = connect(ann, kRoom);
    auto& bobsClient = connect(bob, kRoom);

    const Form text = {{"type", 1}, {"flag", 3}, {"visible", 1}, {"cityId", 1}, {"isAllowComment", 0}};
    Form annsFields = text;
    annsFields.emplace_back("text", "Ann's walk");
    const auto annsPost = as(ann, "b/circle/msg/add", annsFields);
    ASSERT_EQ(annsPost.kind, "success") << annsPost.dict.dump();
    const std::string postId = annsPost.dict.value("msgId", std::string());

    ASSERT_EQ(codeOf(as(bob, "b/circle/msg/praise/add", {{"messageId", postId}})), 1);
    ASSERT_EQ(codeOf(as(bob, "b/circle/msg/comment/add", {{"messageId", postId}, {"body", "Lovely"}})), 1);
    Form bobsFields = text;
    bobsFields.emplace_back("text", "With Ann");
    bobsFields.emplace_back("userRemindLook", std::to_string(ann.userId));
    const auto bobsPost = as(bob, "b/circle/msg/add", bobsFields);
    ASSERT_EQ(bobsPost.kind, "success") << bobsPost.dict.dump();

    ASSERT_TRUE(wait([&] { return fromSystem(annsClient).size() >= 3; })) << fromSystem(annsClient).size();
    std::map<int, nlohmann::json> byType;
    for (const auto& body : fromSystem(annsClient)) byType[body.value("type", 0)] = body;
    ASSERT_EQ(byType.size(), 3u);
    for (const auto& [type, body] : byType) {
        SCOPED_TRACE(type);
        EXPECT_EQ(body.value("fromUserId", std::string()), std::to_string(bob.userId));
        EXPECT_EQ(body.value("fromUserName", std::string()), "Bob");
        EXPECT_EQ(body.value("toUserId", std::string()), std::to_string(ann.userId));
    }
    EXPECT_EQ(byType[301].value("objectId", std::string()), postId + ",1,Ann's walk");
    EXPECT_EQ(byType[302].value("objectId", std::string()), postId + ",1,Ann's walk");
    EXPECT_EQ(byType[302].value("content", std::string()), "Lovely");
    EXPECT_EQ(byType[304].value("objectId", std::string()),
              bobsPost.dict.value("msgId", std::string()) + ",1,With Ann");
    // Bob, the actor, is told nothing.
    EXPECT_TRUE(fromSystem(bobsClient).empty());
}

} // namespace
