// The friend circle's post and reaction records: the post object and its
// media, reactions and counters as parsed (malformed objects included), the
// likes line with friends' remarks from a real per-user friend table, the
// heights the rows use, and the shared, evictable layouts, built on the
// worker pool and handed back on the main loop.

#include "model/StoreTestSupport.h"

#include "Cache.h"
#include "MatchParser.h"
#include "MemoryWarning.h"
#include "RunLoop.h"
#include "Screen.h"
#include "StatementTrace.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"
#include "WorkerPool.h"
#include "ZPServer+Avatar.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// minHeightForComment is set before the object is read, because the parse itself copies it into
// each comment's addHeight and lays the comments out; set afterwards it would reach neither. The
// post is held by a shared pointer since off-loop layouts can only be handed back to a record
// owned that way.
std::shared_ptr<WeiboData> parsedPost(const json& object, int minHeightForComment = 0) {
    auto post = std::make_shared<WeiboData>();
    post->minHeightForComment = minHeightForComment;
    post->QV_getDataFromDict(object);
    return post;
}

// Keys in extra are merged at the top level, next to body, which is where praises, gifts and
// comments belong. A key that already exists is replaced, so extra can also override msgId or
// userId.
json postObject(json body, json extra = json::object()) {
    json post = {{"msgId", "m1"}, {"userId", 20001}, {"nickname", "Ann"}, {"time", 1700000000}, {"body", body}};
    post.update(extra);
    return post;
}

// The commentId is built from the user id alone, so comment("20001", ...) has id "c20001" every
// time. Two calls with the same arguments therefore describe the same comment, which the layout
// sharing test relies on.
json comment(const std::string& userId, const std::string& nickname, const std::string& text, int time = 1700000100) {
    return {{"userId", userId}, {"nickname", nickname}, {"body", text}, {"time", time}, {"commentId", "c" + userId}};
}

// Ids run from 30001 and names from fan1, so the n-th like is user 30000 + n named "fan" + n.
// addFriend rows with ids such as 30001 match these likes.
json likes(int count) {
    json list = json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"userId", std::to_string(30000 + i)}, {"nickname", "fan" + std::to_string(i)},
                        {"time", 1700000000 + i}, {"praiseId", "p" + std::to_string(i)}});
    return list;
}

// The newline goes before every number but the first, so there is no trailing line: lines(3) is
// "1\n2\n3", exactly three lines. An extra empty line would shift the line counts checked at the
// limit.
std::string lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + std::to_string(i);
    return text;
}

} // namespace

// Fixture for tests that need the friend table, a fixed screen and empty layout caches. The screen
// profile and both caches are shared by the whole process, so each test sets them up and puts them
// back; otherwise the cache counts and widths would depend on which tests ran before.
class FeedRecordsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Layout widths are the screen width minus an inset, so one fixed profile keeps line
        // breaks and heights the same from test to test.
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        WeiboData::shareCacheForWeibo().removeAllObjects();
        WeiboReplyData::shareCacheForReply().removeAllObjects();
    }
    void TearDown() override {
        // Layout jobs still on the pool must end before the caches are emptied; one that finished
        // later would put its entry back and spoil the next test's counts. The base class is torn
        // down last, in reverse order of SetUp.
        platform::WorkerPool::shared().waitIdle();
        WeiboData::shareCacheForWeibo().removeAllObjects();
        WeiboReplyData::shareCacheForReply().removeAllObjects();
        platform::Screen::resetForTesting();
        StoreTest::TearDown();
    }

    // A friend row of the signed-in user's table.
    void addFriend(const std::string& id, const std::string& nickname, const std::optional<std::string>& remark) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = nickname;
        // An empty optional stores a row without a remark, which reads back through
        // WeiboFriendNames as an empty string.
        row->remarkName = remark;
        row->status = 2;
        // A fatal assertion in a helper only leaves the helper, so after a failed insert the test
        // itself carries on without that friend.
        ASSERT_TRUE(row->insert()) << id;
    }

    // Runs the main loop until `done` holds (the worker pool's results come
    // back as main-loop tasks).
    static bool pumpUntil(const std::function<bool()>& done) {
        // Waiting for the pool first means the jobs have run before the loop starts turning, so
        // the loop has only their results to deliver. The 5 bounds the wait, so a result that
        // never comes fails the test instead of hanging it.
        platform::WorkerPool::shared().waitIdle();
        return platform::RunLoop::main().runUntil(done, 5);
    }
};

TEST_F(FeedRecordsTest, ThePostObjectFillsEveryField) {
    // The eight counters carry different values, 1 to 8, so that two swapped fields show up as a
    // mismatch. Several values are given in another kind than the field has: userId is a number
    // but is read as text, and isCollect is 1 but is read as true.
    const json object = {
        {"msgId", "m7"}, {"userId", 20001}, {"nickname", "Ann"}, {"time", 1700000000}, {"model", "iPhone"},
        {"location", "Lisbon"}, {"flag", 3}, {"visible", 4}, {"isPraise", true}, {"isCollect", 1},
        {"isAllowComment", 1},
        {"count",
         {{"collect", 1}, {"share", 2}, {"play", 3}, {"forward", 4}, {"praise", 5}, {"comment", 6}, {"money", 7},
          {"total", 8}}},
        {"body",
         {{"title", "T"}, {"type", 2}, {"text", "hello"}, {"time", "t"}, {"address", "a"}, {"remark", "r"},
          {"images", {{{"tUrl", "http://h/t1.jpg"}, {"oUrl", "http://h/o1.jpg"}},
                      {{"tUrl", "http://h/t2.jpg"}, {"oUrl", "http://h/o2.jpg"}}}}}},
    };
    auto post = parsedPost(object);
    EXPECT_EQ(post->messageId, "m7");
    EXPECT_EQ(post->userId, "20001");
    EXPECT_EQ(post->userNickName, "Ann");
    EXPECT_EQ(post->createTime, 1700000000.0);
    EXPECT_EQ(post->deviceModel, "iPhone");
    EXPECT_EQ(post->location, "Lisbon");
    EXPECT_EQ(std::vector<int>({post->flag, post->visible, post->isAllowComment}), std::vector<int>({3, 4, 1}));
    EXPECT_TRUE(post->isPraise);
    EXPECT_TRUE(post->isCollect);
    // Some counters do not share a name with their key: "collect" fills loveCount, "money" fills
    // giftCount and "total" fills giftTotalPrice.
    EXPECT_EQ(std::vector<int>({post->loveCount, post->shareCount, post->playCount, post->forwardCount,
                                post->praiseCount, post->commentCount, post->giftCount, post->giftTotalPrice}),
              std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(post->type, WeiboData::kTypeImages);
    EXPECT_EQ(std::vector<std::string>({post->title, post->content, post->time, post->address, post->remark}),
              std::vector<std::string>({"T", "hello", "t", "a", "r"}));
    // images keeps the list just as it was received, while smalls and larges are built from it,
    // one entry per picture, from tUrl and oUrl. The three have to stay in the same order, since
    // index 1 must mean the same picture in each.
    EXPECT_EQ(post->images, object["body"]["images"]);
    ASSERT_EQ(post->smalls.size(), 2u);
    ASSERT_EQ(post->larges.size(), 2u);
    EXPECT_EQ(post->smalls[1].url, "http://h/t2.jpg");
    EXPECT_EQ(post->larges[1].url, "http://h/o2.jpg");
    for (const auto* list : {&post->smalls, &post->larges})
        for (const auto& item : *list) EXPECT_EQ(item.mime, "image/pic");
    // For a picture post the first media address is the large picture, not the thumbnail.
    // getMediaURL has no value here, as it answers for sound and video.
    EXPECT_EQ(post->firstMediaUrl(), "http://h/o1.jpg");
    EXPECT_FALSE(post->getMediaURL());
}

TEST_F(FeedRecordsTest, MediaItemsCoversAndLinkFields) {
    // The expected cover is asked for with id 20001, the author that postObject puts into every
    // post.
    const std::string avatar = ZPServer::sharedServer().avatars().QV_getHeadImageOUrlWithUserId("20001");
    const json clip = {{"oUrl", "http://h/v/clip.mp4"}, {"size", 1234}, {"length", 8}};
    const json image = {{"tUrl", "http://h/t.jpg"}, {"oUrl", "http://h/o.jpg"}};
    struct Case {
        const char* name;
        json body;
        std::vector<std::string> smalls;
        size_t larges;
        std::optional<std::string> mediaUrl;
    };
    // A cover goes into smalls only, so a clip without pictures has one small and no large item.
    // As soon as the post brings its own pictures the avatar is not added: one image gives one
    // small and one large.
    const std::vector<Case> cases = {
        {"a video post gets the author's cover", {{"type", 4}, {"videos", {clip}}}, {avatar}, 0,
         "http://h/v/clip.mp4"},
        {"a voice post gets the author's cover", {{"type", 3}, {"audios", {clip}}}, {avatar}, 0,
         "http://h/v/clip.mp4"},
        {"a video with pictures keeps the pictures", {{"type", 4}, {"videos", {clip}}, {"images", {image}}},
         {"http://h/t.jpg"}, 1, "http://h/v/clip.mp4"},
        {"a text post has no media", {{"type", 1}, {"text", "hi"}}, {}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto post = parsedPost(postObject(c.body));
        std::vector<std::string> smalls;
        for (const auto& s : post->smalls) smalls.push_back(s.url);
        EXPECT_EQ(smalls, c.smalls);
        EXPECT_EQ(post->larges.size(), c.larges);
        EXPECT_EQ(post->getMediaURL(), c.mediaUrl);
        // Only type 4 counts as video. A voice post has a cover and a media address too, yet
        // isVideo is false for it.
        EXPECT_EQ(post->isVideo(), c.body["type"] == 4);
    }
    auto video = parsedPost(postObject({{"type", 4}, {"videos", {clip}}}));
    EXPECT_EQ(video->videos[0].fileSize, 1234);
    EXPECT_EQ(video->videos[0].timeLen, 8);
    // The item in smalls is the cover, so it counts as a picture although the post is a video.
    EXPECT_TRUE(video->smalls[0].isPicture());
}

TEST_F(FeedRecordsTest, FileNamesComeFromTheObjectElseTheAddress) {
    struct Case {
        json file;
        std::string name;
    };
    // The name is the last part of the address, percent-decoded and without the query:
    // "%E4%B8%AD.txt?sig=1" gives "中.txt". Text that is no proper address still yields what
    // follows its last slash.
    const std::vector<Case> cases = {
        {{{"oUrl", "http://h/f/report.pdf"}, {"oFileName", "Q3 report.pdf"}}, "Q3 report.pdf"},
        {{{"oUrl", "http://h/f/report.pdf"}}, "report.pdf"},
        {{{"oUrl", "http://h/f/%E4%B8%AD.txt?sig=1"}}, "中.txt"},
        // A name of the wrong kind counts as missing.
        {{{"oUrl", "http://h/f/notes.txt"}, {"oFileName", 42}}, "notes.txt"},
        {{{"oUrl", "not a url/x/data.bin"}}, "data.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.dump());
        auto post = parsedPost(postObject({{"type", 5}, {"files", {c.file}}}));
        ASSERT_EQ(post->files.size(), 1u);
        EXPECT_EQ(post->files[0].name, c.name);
        // Only the name is decoded and cut; the address used for loading stays as received, query
        // included.
        EXPECT_EQ(post->firstMediaUrl(), c.file["oUrl"]);
    }
}

TEST_F(FeedRecordsTest, LinkFieldsOnlyForLinkPosts) {
    // The body is the same for each type, so the type alone decides whether the link fields are
    // taken. For other posts they stay empty even though the object carries them.
    for (int type : {1, 2, 5, 6}) {
        SCOPED_TRACE(type);
        auto post = parsedPost(postObject(
            {{"type", type}, {"sdkUrl", "https://x.example/p"}, {"sdkIcon", "https://x/i.png"}, {"sdkTitle", "P"}}));
        const bool link = type == WeiboData::kTypeLink;
        EXPECT_EQ(post->sdkUrl, link ? "https://x.example/p" : "");
        EXPECT_EQ(post->sdkIcon, link ? "https://x/i.png" : "");
        EXPECT_EQ(post->sdkTitle, link ? "P" : "");
    }
}

TEST_F(FeedRecordsTest, MalformedObjectsAreReadAsFarAsTheyGo) {
    struct Case {
        const char* name;
        json object;
        std::string messageId;
        int type;
        size_t smalls, files, replys;
    };
    // Each level is checked on its own, so one bad value does not lose its neighbours. Without a
    // body the comments are still read; an object where a list is expected counts as an empty
    // list; and in a mixed list only the objects survive, so {1, {"oUrl": 3}} leaves one file and
    // {1, "c", comment} one comment.
    const std::vector<Case> cases = {
        {"no object", json::array({1, 2}), "", 0, 0, 0, 0},
        {"a text", "post", "", 0, 0, 0, 0},
        {"null", nullptr, "", 0, 0, 0, 0},
        {"no body", {{"msgId", "m1"}, {"comments", {comment("20002", "Bob", "hi")}}}, "m1", 0, 0, 0, 1},
        {"a body of the wrong kind", {{"msgId", "m1"}, {"body", "text"}, {"count", 5}}, "m1", 0, 0, 0, 0},
        {"lists of the wrong kind",
         {{"msgId", 77}, {"body", {{"type", "2"}, {"images", {{"tUrl", "x"}}}, {"files", "f"}, {"videos", 3}}},
          {"comments", {{"a", 1}}}, {"praises", "p"}},
         "77", 2, 0, 0, 0},
        {"entries of the wrong kind",
         {{"msgId", "m1"}, {"userId", {{"x", 1}}}, {"nickname", 5}, {"time", "soon"}, {"isPraise", json::array()},
          {"body", {{"type", 5}, {"text", 12}, {"images", {1, "x", nullptr}}, {"files", {1, {{"oUrl", 3}}}}}},
          {"comments", {1, "c", comment("20002", "Bob", "hi")}}},
         "m1", 5, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto post = parsedPost(c.object);
        EXPECT_EQ(post->messageId, c.messageId);
        EXPECT_EQ(post->type, c.type);
        EXPECT_EQ(post->smalls.size(), c.smalls);
        EXPECT_EQ(post->files.size(), c.files);
        EXPECT_EQ(post->replys.size(), c.replys);
        // Conversion depends on the field: a numeric msgId of 77 becomes "77" and a type of "2"
        // becomes 2, but a numeric text of 12 is not turned into content.
        EXPECT_TRUE(post->content.empty());
        EXPECT_EQ(post->heightForReply() >= 0, true);
        // With no content, laying out must be harmless and leave the height at 0, so a row can
        // call it without checking the text first.
        post->setMatch();
        EXPECT_EQ(post->height, 0);
    }
}

TEST_F(FeedRecordsTest, ReactionsByKind) {
    // Ids come both as numbers and as text, as do the gift's count, id and price; all of them end
    // up as strings in the records.
    const json object = postObject(
        {{"type", 1}, {"text", "hi"}},
        {{"praises", {{{"userId", 20002}, {"nickname", "Bob"}, {"time", 1700000001}, {"praiseId", "p1"}}}},
         {"gifts",
          {{{"userId", "20003"}, {"nickname", "Cy"}, {"time", 1700000002}, {"giftId", "rose"}, {"count", 3},
            {"id", 9}, {"price", "1.5"}}}},
         {"comments",
          {{{"userId", 20004}, {"nickname", "Dee"}, {"time", 1700000003}, {"body", "nice"}, {"commentId", "c1"},
            {"toUserId", 20002}, {"toNickname", "Bob"}, {"toBody", "hello"}},
           // A plain comment as the server sends it: an empty reply target.
           {{"userId", 20005}, {"nickname", "Eve"}, {"time", 1700000004}, {"body", "plain"}, {"commentId", "c2"},
            {"toUserId", ""}, {"toNickname", ""}, {"toBody", ""}}}}});
    // The 60 is the minimum comment height handed to the parse. It must reach the comments as
    // addHeight but leave the likes at 0.
    auto post = parsedPost(object, 60);
    ASSERT_EQ(post->praises.size(), 1u);
    ASSERT_EQ(post->gifts.size(), 1u);
    ASSERT_EQ(post->replys.size(), 2u);

    const auto& like = post->praises[0];
    EXPECT_EQ(like->type, WeiboReplyData::kTypePraise);
    EXPECT_EQ(like->messageId, "m1");
    EXPECT_EQ(like->replyId, "p1");
    EXPECT_EQ(like->userId, "20002");
    EXPECT_EQ(like->createTime, 1700000001.0);
    EXPECT_EQ(like->addHeight, 0);

    const auto& gift = post->gifts[0];
    EXPECT_EQ(gift->type, WeiboReplyData::kTypeGift);
    // The gift's "giftId" key fills both replyId and giftName, while the giftId field comes from
    // the plain "id" key, here 9.
    EXPECT_EQ(gift->replyId, "rose");
    EXPECT_EQ(gift->giftName, "rose");
    EXPECT_EQ(gift->giftCount, "3");
    EXPECT_EQ(gift->giftId, "9");
    EXPECT_EQ(gift->giftPrice, "1.5");
    // A gift brings no body of its own; the text is put together from the localized word and the
    // gift's name.
    EXPECT_EQ(gift->body, text("ZPLiveVC_Give") + "rose");

    const auto& reply = post->replys[0];
    EXPECT_EQ(reply->type, WeiboReplyData::kTypeComment);
    EXPECT_EQ(reply->replyId, "c1");
    EXPECT_EQ(reply->body, "nice");
    EXPECT_EQ(reply->toUserId, "20002");
    EXPECT_EQ(reply->toNickName, "Bob");
    EXPECT_EQ(reply->toBody, "hello");
    EXPECT_EQ(reply->addHeight, 60);

    // Laid out as "name: text", "name" + reply word + "name: text", and a
    // like's body alone.
    struct Case {
        std::shared_ptr<WeiboReplyData> record;
        std::string title, source;
    };
    // The title holds the names and the parser's source only what follows, starting with the
    // colon. Eve's record has reply keys, but they are empty, so no reply word may appear. A like
    // has a title and an empty source.
    const std::vector<Case> cases = {
        {reply, "Dee reply Bob", ": nice"},
        {post->replys[1], "Eve", ": plain"},
        {like, "Bob", ""},
        {gift, "Cy", ": " + text("ZPLiveVC_Give") + "rose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The record refers to its layout weakly and the cache keeps it alive. No test code has
        // asked for a layout yet, so a successful lock also shows that parsing made it.
        auto parser = c.record->match.lock();
        ASSERT_TRUE(parser);
        ASSERT_TRUE(c.record->title);
        EXPECT_EQ(c.record->title->string(), c.title);
        EXPECT_EQ(parser->source(), c.source);
        EXPECT_EQ(parser->width, platform::Screen::width() - WeiboReplyData::kTextInset);
        EXPECT_EQ(parser->data.lock(), c.record);
        // The layout height is cut to a whole number before addHeight is added: a layout of 16.7
        // with addHeight 60 would give 76.
        EXPECT_EQ(c.record->height, static_cast<int>(parser->height) + c.record->addHeight);
    }
    const auto title = reply->title->attributesAt(0);
    EXPECT_EQ(title.foregroundColor, platform::Color::rgba(87 / 255.0, 107 / 255.0, 149 / 255.0));
    EXPECT_EQ(title.font->pointSize(), 14);
}

TEST_F(FeedRecordsTest, TheLikesLineNamesTwentyWithFriendsRemarks) {
    // Only a real remark replaces the name. An empty remark and the literal text "(null)" both
    // count as none, and then the nickname sent with the like is used, not the one stored in the
    // friend table: "fan2", not "fan2 stored".
    addFriend("30001", "fan1", "Best fan");
    addFriend("30002", "fan2 stored", "");
    addFriend("30003", "fan3 stored", "(null)");
    // Names can come from a lookup per person or from a set read for the whole page. Both ways
    // must give the same line.
    for (bool pageNames : {false, true}) {
        SCOPED_TRACE(pageNames ? "names read for the page" : "names read one by one");
        auto post = parsedPost(postObject({{"type", 1}, {"text", "hi"}}, {{"praises", likes(25)}}));
        ASSERT_EQ(post->praises.size(), 25u);
        if (pageNames) {
            platform::StatementTrace trace(db());
            post->friendNames = WeiboFriendNames::forPosts({post});
            // All 26 people of the post, its author and 25 likers, are looked up with a single
            // statement; one statement per person would be costly on a page of posts.
            EXPECT_EQ(trace.statements().size(), 1u);
        }
        // The names are joined with a full-width comma. Of the 25 likes the line stops after the
        // twentieth, so it ends with fan20 and fan21 to fan25 are left out.
        std::string expected = "Best fan，fan2，fan3";
        for (int i = 4; i <= 20; ++i) expected += "，fan" + std::to_string(i);
        EXPECT_EQ(post->getAllPraiseUsers(), expected);
    }
    // Without likes there is no value at all, rather than an empty line, so a caller can tell that
    // no likes line is needed.
    EXPECT_FALSE(parsedPost(postObject({{"type", 1}}))->getAllPraiseUsers());
}

TEST_F(FeedRecordsTest, PageFriendNamesCoverEveryoneThePostsName) {
    addFriend("20001", "Ann stored", "Annie");
    addFriend("20002", "Bob stored", std::nullopt);
    addFriend("20003", "Cy stored", "Cyrus");
    // This friend is in the table but no post names him, so he must not be loaded. User 20004 is
    // the opposite: named by a comment, but not a friend.
    addFriend("20009", "not named", "Nope");
    json reply = comment("20004", "Dee", "hi");
    reply["toUserId"] = "20003";
    auto post = parsedPost(postObject({{"type", 1}}, {{"praises", {{{"userId", 20002}, {"nickname", "Bob"}}}},
                                                      {"comments", {reply}}}));
    // A null entry in the page is skipped. The three friends found are the author 20001, the liker
    // 20002 and the person replied to, 20003.
    auto names = WeiboFriendNames::forPosts({post, nullptr});
    EXPECT_EQ(names->friends.size(), 3u);
    ASSERT_TRUE(names->find("20001"));
    EXPECT_EQ(names->find("20001")->remarkName, "Annie");
    EXPECT_EQ(names->find("20002")->remarkName, "");
    EXPECT_EQ(names->find("20002")->userNickname, "Bob stored");
    EXPECT_EQ(names->find("20003")->remarkName, "Cyrus");
    EXPECT_FALSE(names->find("20004"));
    EXPECT_FALSE(names->find("20009"));

    // The record reads from the page's names when it has them.
    post->friendNames = names;
    EXPECT_EQ(post->friendOf("20003")->remarkName, "Cyrus");
    // While page names are attached they are the only source: 20009 is not found although the
    // table has the row. Once they are dropped, friendOf reads the table again and finds "Nope".
    EXPECT_FALSE(post->friendOf("20009"));
    post->friendNames.reset();
    EXPECT_EQ(post->friendOf("20009")->remarkName, "Nope");
    EXPECT_FALSE(post->friendOf("20004"));
}

TEST_F(FeedRecordsTest, ReplyAreaHeights) {
    auto post = parsedPost(postObject({{"type", 1}}, {{"comments", {comment("20002", "Bob", "hi")}}}));
    // The height is set by hand so that the sums below do not depend on the font.
    post->replys[0]->height = 20;
    // Without likes, one comment of 20 gives 20 + 10 = 30. With a likes line above it the same
    // comment adds only 20 + 4.
    EXPECT_EQ(post->heightForReply(), 30);
    EXPECT_EQ(post->storedHeightPraise, 0);

    // The likes are borrowed from a second post, so the same record can be measured without and
    // then with likes while its comment height stays at 20.
    post->praises = parsedPost(postObject({{"type", 1}}, {{"praises", likes(1)}}))->praises;
    // heightPraise also keeps its result in storedHeightPraise, which was 0 as long as there were
    // no likes.
    const int praise = post->heightPraise();
    EXPECT_EQ(praise, post->storedHeightPraise);
    // A likes line laid out as a like, plus 6.
    WeiboReplyData line;
    line.type = WeiboReplyData::kTypePraise;
    line.body = post->getAllPraiseUsers();
    EXPECT_EQ(praise, static_cast<int>(line.createMatchType1()->height) + 6);
    // A likes line of 30 (with the 6) gives 30 + 24 = 54; here it is as
    // high as the likes line's font makes it.
    EXPECT_EQ(post->heightForReply(), praise + 20 + 4);

    post->replys.clear();
    // With likes but no comments the area is just the likes height; the extra 4 belongs to the
    // comments.
    EXPECT_EQ(post->heightForReply(), praise);
}

TEST_F(FeedRecordsTest, SixLinesExtendFiveDoNot) {
    struct Case {
        int lines;
        bool extend;
    };
    // Five and six lines sit on either side of the limit: a text that just fills it must not be
    // marked as extendable.
    for (const Case c : {Case{5, false}, Case{6, true}, Case{1, false}}) {
        SCOPED_TRACE(c.lines);
        auto post = parsedPost(postObject({{"type", 1}, {"text", lines(c.lines)}}));
        post->setMatch();
        // The total counts every line of the text, also those beyond the limit, while
        // heightOflimit is the height of the cut text. The two heights differ only when something
        // is cut.
        EXPECT_EQ(post->numberOfLinesTotal, c.lines);
        EXPECT_EQ(post->numberOfLineLimit, WeiboData::kLineLimit);
        EXPECT_EQ(post->shouldExtend, c.extend);
        if (c.extend)
            EXPECT_LT(post->heightOflimit, post->height);
        else
            EXPECT_EQ(post->heightOflimit, post->height);
        auto parser = post->match.lock();
        ASSERT_TRUE(parser);
        EXPECT_EQ(parser->width, platform::Screen::width() - WeiboData::kTextInset);
        EXPECT_EQ(parser->keyWorkColor, platform::Color::blueColor());
    }
}

TEST_F(FeedRecordsTest, RecordsOfOnePostShareALayoutAndGetAFreshOneAfterAPurge) {
    // Seven lines exceed the limit, so the shared layout also has to carry the limited height. The
    // link and the mention share the last line.
    const json object = postObject({{"type", 1}, {"text", lines(7) + " http://x.example/a @bob"}});
    auto feed = parsedPost(object);
    auto userFeed = parsedPost(object);
    feed->setMatch();
    userFeed->setMatch(nullptr);
    userFeed->setMatch();
    auto shared = feed->match.lock();
    ASSERT_TRUE(shared);
    EXPECT_EQ(userFeed->match.lock(), shared);
    // One layout serves both records but points back to a single one, the last to attach. Code
    // that goes from the parser to its record therefore reaches userFeed here, not feed.
    EXPECT_EQ(shared->data.lock(), userFeed);
    EXPECT_EQ(WeiboData::shareCacheForWeibo().count(), 1u);
    EXPECT_EQ(WeiboData::shareCacheForWeibo().totalCostLimit(), 104857u);
    EXPECT_EQ(WeiboReplyData::shareCacheForReply().totalCostLimit(), 314572u);
    // Links are found; the mention is never coloured.
    ASSERT_EQ(shared->links().size(), 1u);
    const float height = feed->height, limited = feed->heightOflimit, mini = feed->miniWidth;
    // This local pointer would keep the layout alive after the cache lets go of it, and the expiry
    // check below would fail.
    shared.reset();

    const std::vector<std::pair<const char*, std::function<void()>>> purges = {
        {"memory warning", [] { platform::receiveMemoryWarning(); }},
        {"emptied cache", [] { WeiboData::shareCacheForWeibo().removeAllObjects(); }},
    };
    for (const auto& [name, purge] : purges) {
        SCOPED_TRACE(name);
        purge();
        EXPECT_TRUE(feed->match.expired());
        // The heights are cleared so that matching values afterwards prove the new layout wrote
        // them, rather than being left over from the old one.
        feed->height = feed->heightOflimit = 0;
        feed->setMatch(nullptr);
        feed->setMatch();
        ASSERT_FALSE(feed->match.expired());
        // The rebuilt layout goes back under the same key, so the count returns to one.
        EXPECT_EQ(WeiboData::shareCacheForWeibo().count(), 1u);
        EXPECT_EQ(std::vector<float>({feed->height, feed->heightOflimit, feed->miniWidth}),
                  std::vector<float>({height, limited, mini}));
        EXPECT_TRUE(feed->shouldExtend);
    }
    // A local copy or an edited text is another layout.
    auto local = parsedPost(object);
    local->local = true;
    EXPECT_NE(local->layoutCacheKey(), feed->layoutCacheKey());
    // The key is made of the message id, the local flag and the full text. A change to any of them
    // leads to another cache entry, which is how an edited post avoids its old layout.
    EXPECT_EQ(feed->layoutCacheKey(), "m1:local=0:content=" + feed->content);
}

TEST_F(FeedRecordsTest, SameTextCommentsOfTwoAuthorsKeepTheirNames) {
    json reply = comment("20003", "Cy", "same");
    reply["toUserId"] = "20002";
    reply["toNickname"] = "Bob";
    // All three comments have the same text, so a cache key made from the text alone would give
    // Bob and Cy the layout with Ann's name.
    auto post = parsedPost(postObject({{"type", 1}}, {{"comments", {comment("20001", "Ann", "same"),
                                                                    comment("20002", "Bob", "same"), reply}}}));
    ASSERT_EQ(post->replys.size(), 3u);
    const std::vector<std::string> titles = {"Ann: same", "Bob: same", "Cy reply Bob: same"};
    for (size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        auto parser = post->replys[i]->getMatch();
        ASSERT_TRUE(parser);
        EXPECT_EQ(parser->attrString.string(), titles[i]);
    }
    EXPECT_EQ(WeiboReplyData::shareCacheForReply().count(), 3u);

    // Equal reactions of one person share one layout, also parsed anew.
    auto first = post->replys[0]->match.lock();
    // The parse finds Ann's layout in the cache, since id, name and text are equal. The new record
    // must still build its own title, because the title belongs to the record and not to the
    // shared layout.
    auto again = parsedPost(postObject({{"type", 1}}, {{"comments", {comment("20001", "Ann", "same")}}}));
    EXPECT_EQ(again->replys[0]->match.lock(), first);
    ASSERT_TRUE(again->replys[0]->title);
    EXPECT_EQ(again->replys[0]->title->string(), "Ann");
    EXPECT_EQ(WeiboReplyData::shareCacheForReply().count(), 3u);

    // The short-video comments' own font and colour are layouts of their own.
    auto styled = std::make_shared<WeiboReplyData>(*post->replys[0]);
    // The copy takes over the weak reference and the title. Both must be dropped before setMatch,
    // or it would keep using the layout made with the default font and colour.
    styled->match.reset();
    styled->title.reset();
    styled->font = platform::Font::systemFont(16);
    styled->textColor = platform::Color::whiteColor();
    styled->setMatch();
    auto own = styled->match.lock();
    ASSERT_TRUE(own);
    EXPECT_NE(own, first);
    EXPECT_EQ(own->font.pointSize(), 16);
    EXPECT_EQ(own->textColor, platform::Color::whiteColor());
    // An explicit text colour also applies to the name, which otherwise has its own blue.
    EXPECT_EQ(styled->title->attributesAt(0).foregroundColor, platform::Color::whiteColor());
}

TEST_F(FeedRecordsTest, AddedHeightCountsHoweverTheLayoutIsFound) {
    auto post = parsedPost(postObject({{"type", 1}}, {{"comments", {comment("20002", "Bob", "hi")}}}), 60);
    auto made = post->replys[0];
    auto layout = made->match.lock();
    ASSERT_TRUE(layout);
    // This strong reference also keeps the layout alive through all the cases, so the weak
    // references of made stay valid.
    const int expected = static_cast<int>(layout->height) + 60;

    auto fromCache = std::make_shared<WeiboReplyData>(*made);
    // Without a reference the copy has to go through the cache, and with the height at 0 the
    // expected value can only come from that lookup.
    fromCache->match.reset();
    fromCache->height = 0;
    struct Case {
        const char* name;
        std::shared_ptr<WeiboReplyData> record;
        std::function<std::shared_ptr<MatchParser>()> find;
    };
    // Each way of finding a layout has to set the height again, addHeight included. The first case
    // reads the height left by the parse; the others start from 0, so a path that returned the
    // parser without updating the record would show.
    const std::vector<Case> cases = {
        {"new layout", made, [made] { return made->match.lock(); }},
        {"cache hit", fromCache, [fromCache] { return fromCache->getMatch(); }},
        {"weak reference (getMatch)", made, [made] { made->height = 0; return made->getMatch(); }},
        {"weak reference (setMatch)", made, [made] { made->height = 0; made->setMatch(); return made->match.lock(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.find(), layout);
        EXPECT_EQ(c.record->height, expected);
    }
}

TEST_F(FeedRecordsTest, LayoutsMissingAreBuiltOffTheLoopAndHandedBack) {
    auto post = parsedPost(postObject({{"type", 1}, {"text", lines(6)}}, {{"comments", {comment("20002", "Bob", "hi")}}}),
                           10);
    auto reply = post->replys[0];
    // Parsing has already laid out the comment, unlike the post's own text. Its reference, its
    // height and the cache entry all have to go, or getMatchData would find a layout at once and
    // never use the pool.
    reply->match.reset();
    reply->height = 0;
    WeiboReplyData::shareCacheForReply().removeAllObjects();
    struct Case {
        const char* name;
        std::shared_ptr<MatchParserDelegate> record;
        std::function<bool()> attached;
        std::function<size_t()> cached;
    };
    // The checks look for what only a finished layout sets. Six lines make the post extendable,
    // and a comment height above 10 is more than the addHeight of 10 alone.
    const std::vector<Case> cases = {
        {"post", post, [post] { return post->height > 0 && post->shouldExtend; },
         [] { return WeiboData::shareCacheForWeibo().count(); }},
        {"comment", reply, [reply] { return reply->height > 10; },
         [] { return WeiboReplyData::shareCacheForReply().count(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MatchParser> handed;
        std::any passed;
        int calls = 0;
        auto completion = [&](std::shared_ptr<MatchParser> parser, std::any data) {
            ++calls;
            handed = std::move(parser);
            passed = std::move(data);
        };
        // A null result means the layout is on its way. Even if the worker is already done, the
        // record stays untouched and the handler silent until the main loop turns, so rows change
        // on the main loop only.
        EXPECT_EQ(c.record->getMatchData(completion, std::string("row 3")), nullptr);
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(c.attached());
        ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(handed);
        // The second argument is passed through to the handler unchanged, so a caller can use it
        // to tell which row a late layout belongs to.
        EXPECT_EQ(std::any_cast<std::string>(passed), "row 3");
        EXPECT_EQ(c.record->getMatch(), handed);
        EXPECT_EQ(handed->data.lock(), c.record);
        EXPECT_TRUE(c.attached());
        EXPECT_EQ(c.cached(), 1u);

        // Held now: the layout comes at once and the handler is not called.
        EXPECT_EQ(c.record->getMatchData(completion, std::any()), handed);
        // One turn without waiting would run a call that had been queued by mistake; the count
        // staying at 1 shows there was none.
        platform::RunLoop::main().runOnce(0);
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(reply->height, static_cast<int>(reply->match.lock()->height) + 10);
}

TEST_F(FeedRecordsTest, UpdatingAMatchReparsesWithTheLinkHandler) {
    auto post = parsedPost(postObject({{"type", 1}, {"text", "see http://x.example/a now"}},
                                      {{"comments", {comment("20002", "Bob", "call 13800138000")}}}));
    // The post's text is not laid out by parsing, so it is done here; the comment already has its
    // layout.
    post->setMatch();
    const std::vector<std::shared_ptr<MatchParserDelegate>> records = {post, post->replys[0]};
    for (const auto& record : records) {
        auto parser = record->getMatch();
        ASSERT_TRUE(parser);
        const std::string before = parser->attrString.string();
        int links = 0;
        // The handler runs once for each link found while parsing again. The web address counts in
        // the post and the phone number in the comment, so each record gives one.
        record->updateMatch([&](platform::AttributedString&, platform::TextRange) { ++links; });
        EXPECT_EQ(links, 1) << before;
        // The update works on the same parser, held here since before the call. The handler
        // receives the text by reference and may change it; this one only counts, so the text must
        // come out as it was.
        EXPECT_EQ(parser->attrString.string(), before);
    }
}

TEST_F(FeedRecordsTest, OffLoopLayoutsNeedARecordToHandThemTo) {
    int calls = 0;
    auto count = [&](std::shared_ptr<MatchParser>, std::any) { ++calls; };

    // A record no shared pointer holds cannot be called back: it lays out
    // at once.
    WeiboData onStack;
    onStack.content = "hello";
    auto parser = onStack.getMatchData(count, std::any());
    ASSERT_TRUE(parser);
    EXPECT_GT(onStack.height, 0);

    // A record gone before the main loop's turn: the layout is cached, the
    // handler not called.
    auto post = parsedPost(postObject({{"type", 1}, {"text", "gone soon"}}));
    // The key is taken now because the record will be gone when the cache is checked.
    const std::string key = post->layoutCacheKey();
    EXPECT_EQ(post->getMatchData(count, std::any()), nullptr);
    // This drops the last owner before the main loop has turned, so the result finds no record to
    // attach to, whether or not the worker has finished by then.
    post.reset();
    // A task posted after the worker's result runs after it.
    platform::WorkerPool::shared().waitIdle();
    bool turned = false;
    platform::RunLoop::main().post([&] { turned = true; });
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return turned; }, 5));
    EXPECT_EQ(calls, 0);
    // The work is not lost: a post with the same id, flag and text parsed later can pick this
    // layout up from the cache.
    EXPECT_TRUE(WeiboData::shareCacheForWeibo().objectForKey(key));
}
