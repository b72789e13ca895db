/*
 * Checks how a post's JSON becomes the record that the video pages show. One sample post is built
 * afresh for each use, changed where a test needs it, and mapped into a model whose fields are
 * then compared. The avatar address depends on the shared server configuration, so the fixture
 * swaps that base address in before each of its tests and puts the old one back afterwards.
 * Mapping is also repeated on one model, because a second call must replace what the first left
 * behind.
 */
#include "QV_GKDYVideoModel.h"

#include "QV_VersionManageTool.h"
#include "WeiboReplyData.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Numbers and strings are mixed on purpose, as in praise 3 and comment "2", since the model holds
// both as strings. One entry among the comments is plain text.
nlohmann::json gkdyModelPost() {
    return nlohmann::json::parse(R"({
        "msgId": 9001, "userId": 20005, "nickname": "Ann", "isPraise": 1,
        "count": {"praise": 3, "comment": "2", "share": 0},
        "body": {"text": "A walk by the lake",
                 "images": [{"oUrl": "http://h/cover.jpg", "tUrl": "http://h/cover-t.jpg"}],
                 "videos": [{"oUrl": "http://h/v.mp4", "size": 123456, "length": 2500}]},
        "comments": [{"commentId": "1", "userId": 20006, "nickname": "Bob", "body": "nice"},
                     "not a comment",
                     {"commentId": "2", "userId": 20005, "nickname": "Ann", "body": "thanks"}]
    })");
}

class GKDYVideoModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& server = ZPServer::sharedServer();
        // The configuration is shared by the whole process; without this copy, later tests would
        // build avatar addresses on the test's base.
        keptBase_ = server.config->downloadAvatarUrl;
        server.config->downloadAvatarUrl = "http://avatars.test/";
    }
    void TearDown() override { ZPServer::sharedServer().config->downloadAvatarUrl = keptBase_; }

private:
    std::string keptBase_;
};

TEST_F(GKDYVideoModelTest, MapsAPostsFieldsAsThePagesShowThem) {
    QV_GKDYVideoModel model;
    model.QV_getDataFromDict(gkdyModelPost());
    EXPECT_EQ(model.title, "A walk by the lake");
    EXPECT_EQ(model.first_frame_cover, "http://h/cover.jpg");
    // The thumbnail also takes the image's oUrl, not its tUrl.
    EXPECT_EQ(model.thumbnail_url, "http://h/cover.jpg");
    EXPECT_EQ(model.video_url, "http://h/v.mp4");
    // Despite its name this is the video's size; the play time comes from length and goes into
    // video_duration.
    EXPECT_EQ(model.video_length, "123456");
    EXPECT_EQ(model.video_duration, "2");
    EXPECT_EQ(model.post_id, "9001");
    EXPECT_EQ(model.msgId, "9001");
    EXPECT_EQ(model.userId, "20005");
    EXPECT_EQ(model.agree_num, "3");
    EXPECT_EQ(model.comment_num, "2");
    EXPECT_EQ(model.share_num, "0");
    EXPECT_TRUE(model.isPraise);
    ASSERT_TRUE(model.author);
    EXPECT_EQ(model.author->qv_portrait, "http://avatars.test/avatar/o/5/20005.jpg");
    EXPECT_EQ(model.author->qv_name_show, "Ann");
    // The sender's id is in model.userId alone, so an author page opened through the author record
    // gets an empty id.
    EXPECT_TRUE(model.author->qv_user_id.empty());
    // The element that is no object is dropped; the order stays.
    ASSERT_EQ(model.replys.size(), 2u);
    EXPECT_EQ(model.replys[0]->body.value_or(""), "nice");
    EXPECT_EQ(model.replys[1]->body.value_or(""), "thanks");
    EXPECT_EQ(model.replys[0]->type, WeiboReplyData::kTypeComment);
    EXPECT_EQ(model.replys[0]->messageId.value_or(""), "9001");
    EXPECT_GT(model.height, 0);
    EXPECT_LE(model.height, QV_GKDYVideoModel::kCaptionMaxHeight);

    // Mapped again: a new author record and a new comment list.
    const auto firstAuthor = model.author;
    nlohmann::json bare = gkdyModelPost();
    bare.erase("comments");
    model.QV_getDataFromDict(bare);
    EXPECT_NE(model.author, firstAuthor);
    EXPECT_TRUE(model.replys.empty());
}

TEST_F(GKDYVideoModelTest, EdgeValuesOfDurationsCoversAndCaptions) {
    // Thousandths are cut off, not rounded: 999 gives 0 and 2500 gives 2. A number in a string
    // counts as a number, and null counts as 0.
    const struct {
        nlohmann::json length;
        const char* duration;
    } lengths[] = {{999, "0"}, {2500, "2"}, {60000, "60"}, {"61000", "61"}, {nullptr, "0"}};
    for (const auto& c : lengths) {
        nlohmann::json post = gkdyModelPost();
        post["body"]["videos"][0]["length"] = c.length;
        QV_GKDYVideoModel model;
        model.QV_getDataFromDict(post);
        EXPECT_EQ(model.video_duration, c.duration) << c.length.dump();
    }

    nlohmann::json post = gkdyModelPost();
    post["body"]["images"] = nlohmann::json::array();
    // Far more text than the caption has room for, so the height must stop exactly at its maximum.
    post["body"]["text"] = std::string(4000, 'w') + " and more words to wrap over many lines";
    post.erase("count");
    QV_GKDYVideoModel model;
    model.QV_getDataFromDict(post);
    EXPECT_TRUE(model.first_frame_cover.empty());
    EXPECT_TRUE(model.thumbnail_url.empty());
    EXPECT_EQ(model.height, QV_GKDYVideoModel::kCaptionMaxHeight);
    EXPECT_EQ(model.agree_num, "0");

    post["body"]["text"] = "";
    // The same model again, whose height was at the maximum; an empty caption has to bring it down
    // to 0.
    model.QV_getDataFromDict(post);
    EXPECT_EQ(model.height, 0);

    // Malformed posts leave an empty model and never throw.
    for (const auto& bad : {nlohmann::json("text"), nlohmann::json::array(), nlohmann::json::parse(R"({"body": 3})")}) {
        QV_GKDYVideoModel empty;
        empty.QV_getDataFromDict(bad);
        EXPECT_TRUE(empty.video_url.empty());
        EXPECT_TRUE(empty.replys.empty());
    }
    // The bare 2 is skipped without leaving a gap, so the post with msgId 3 moves up to index 1.
    const auto models = QV_GKDYVideoModel::modelsFromArray(nlohmann::json::parse(R"([{"msgId": 1}, 2, {"msgId": 3}])"));
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[1]->post_id, "3");
}

} // namespace
