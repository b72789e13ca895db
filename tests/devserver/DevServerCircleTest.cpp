// The friend circle ("b/circle/msg/..."): the feed of the reader and his
// friends and one user's feed in pages, newest first; who may see a post;
// deleted posts; the comments a post carries and their pages; and what a
// new post must hold.

#include "DevServerTestSupport.h"

#include "Circle.h"
#include "Database.h"
#include "LiveRooms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Tests the reading side of the circle: posts are made through the API, read back as different
// users and mostly compared by their text. What a test may expect follows from the friendships
// made in SetUp, where Ann is at the centre and the stranger is tied to nobody. The small helpers
// each wrap one endpoint with its page size fixed, and a page is continued by handing over the id
// of the last post read. Deleted posts and large numbers of comments are written straight into the
// server's database, and one test fills the feed by a stack command.
class DevServerCircleTest : public DevServerTest {
protected:
    // The accounts come first because befriend needs both user ids. Bob and Cy are friends of Ann
    // but not of each other, so a test must not expect the posts of one in the feed of the other.
    void SetUp() override {
        DevServerTest::SetUp();
        stranger = signedInAccount("13700000404", "Dee");
        cy = signedInAccount("13700000403", "Cy");
        bob = signedInAccount("13700000402", "Bob");
        ann = signedInAccount("13700000401", "Ann");
        befriend(ann, bob);
        befriend(ann, cy);
    }

    // A friendship takes an "attention" from each side, so both are sent. A failed ASSERT leaves
    // only this helper, and the caller goes on.
    void befriend(const Account& a, const Account& b) {
        ASSERT_EQ(codeOf(as(a, "friends/attention/add", {{"toUserId", std::to_string(b.userId)}})), 1);
        ASSERT_EQ(codeOf(as(b, "friends/attention/add", {{"toUserId", std::to_string(a.userId)}})), 1);
    }

    // A new post of `who`; its id.
    std::string post(const Account& who, const std::string& text, int visible = 1, const Form& more = {}) {
        // `more` is appended and replaces nothing: a key already in this list, such as "visible",
        // would stand in the form twice. Visibility therefore has its own parameter.
        Form fields = {{"type", 1}, {"flag", 3}, {"visible", visible}, {"cityId", 1}, {"text", text}, {"isAllowComment", 0}};
        fields.insert(fields.end(), more.begin(), more.end());
        const auto r = as(who, "b/circle/msg/add", fields);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // After a refusal the id is normally empty and the test runs on.
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        return r.dict.value("msgId", std::string());
    }

    // The texts of a page of posts, in the order given.
    static std::vector<std::string> texts(const RecordingCaller::Event& r) {
        // Each post must have a "body": operator[] on a const JSON object does not add a missing
        // key, it requires the key to be there. A body without "text" gives an empty string.
        std::vector<std::string> out;
        for (const auto& p : r.array) out.push_back(p["body"].value("text", std::string()));
        return out;
    }
    // `after` is the id of the last post already read, and empty starts at the newest. The page
    // size travels in the query, apart from the form fields.
    RecordingCaller::Event feedPage(const Account& who, const std::string& after = "") {
        return as(who, "b/circle/msg/list", {{"messageId", after}, {"type", 0}}, "?pageSize=12");
    }
    // Takes the same `after` as feedPage, but lists the posts of `whose` as far as `who` may see
    // them, sixty at a time.
    RecordingCaller::Event userPage(const Account& who, const Account& whose, const std::string& after = "") {
        return as(who, "b/circle/msg/user", {{"messageId", after}, {"userId", std::to_string(whose.userId)}},
                  "?pageSize=60");
    }
    // A post that is deleted or hidden from `who` still comes back as a success, only without
    // "msgId". Callers must look for the id, as the kind tells them nothing.
    RecordingCaller::Event get(const Account& who, const std::string& msgId) {
        return as(who, "b/circle/msg/get", {{"messageId", msgId}});
    }

    template <typename F>
    void onDatabase(F f) {
        // A second connection to the file the running server uses, so the change shows in the
        // server's next answer. The connection ends with this call, so `f` must not keep the
        // reference. If opening fails, `f` is not run.
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite");
        ASSERT_TRUE(opened.database);
        f(*opened.database);
    }

    Account ann, bob, cy, stranger;
};

TEST_F(DevServerCircleTest, TheFeedPagesThroughTheReaderAndHisFriendsNewestFirst) {
    // Ann, Bob and Cy take turns: Ann writes 0, 3, 6, 9 and 12, Bob 1, 4, 7, 10 and 13, Cy the
    // rest. The clock moves on after each post, so no two of them share a time.
    for (int i = 0; i < 14; ++i) {
        const Account& author = i % 3 == 0 ? ann : i % 3 == 1 ? bob : cy;
        post(author, "post " + std::to_string(i));
        serverTime = serverTime.load() + 1;
    }
    post(stranger, "not a friend");
    befriend(bob, stranger); // a friend's friend is no friend of the reader

    const auto first = feedPage(ann);
    ASSERT_EQ(first.kind, "success");
    // Fourteen posts at twelve a page put 13 down to 2 on the first page and leave two for the
    // second. The stranger's post is the newest of all and would stand in front if it leaked in.
    std::vector<std::string> expected;
    for (int i = 13; i >= 2; --i) expected.push_back("post " + std::to_string(i));
    EXPECT_EQ(texts(first), expected);
    // The default of -1 makes a missing count fail, since a post without comments must say 0.
    EXPECT_EQ(first.array[0]["count"].value("comment", -1), 0);

    const auto second = feedPage(ann, first.array.back().value("msgId", std::string()));
    EXPECT_EQ(texts(second), (std::vector<std::string>{"post 1", "post 0"}));

    // Asking for what follows the oldest post is no error: the client gets an empty page and knows
    // that it is at the end.
    const auto third = feedPage(ann, second.array.back().value("msgId", std::string()));
    EXPECT_EQ(third.kind, "success");
    EXPECT_TRUE(third.array.empty());
}

TEST_F(DevServerCircleTest, OneUsersFeedHoldsOnlyHisPostsSixtyAPage) {
    // Unlike the feed test, this one leaves the clock alone between posts, and newest first is
    // still expected. The first page holds 61 down to 2, the second the remaining two.
    for (int i = 0; i < 62; ++i) post(bob, "bob " + std::to_string(i));
    post(cy, "cy");
    const auto first = userPage(ann, bob);
    ASSERT_EQ(first.array.size(), 60u);
    EXPECT_EQ(texts(first).front(), "bob 61");
    const auto second = userPage(ann, bob, first.array.back().value("msgId", std::string()));
    EXPECT_EQ(texts(second), (std::vector<std::string>{"bob 1", "bob 0"}));
}

TEST_F(DevServerCircleTest, EveryReadAppliesThePostsVisibility) {
    const std::string bobId = std::to_string(bob.userId);
    struct Case {
        const char* name;
        int visible;
        Form audience;
        // Whether each of the four readers gets the post. The author gets it in each row, even
        // when a list names somebody else.
        bool author, bob, cy, stranger;
    };
    const Case cases[] = {
        {"public", 1, {}, true, true, true, true},
        {"private", 2, {}, true, false, false, false},
        {"only listed", 3, {{"userLook", bobId}}, true, true, false, false},
        {"all but listed", 4, {{"userNotLook", bobId}}, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("visible ") + c.name;
        const std::string id = post(ann, text, c.visible, c.audience);
        // Looks for the post in two ways, by its id and in a feed, and expects both to agree
        // before answering. The stranger is no friend of Ann, so even her public posts stay out of
        // his own feed, and for him her user page is read instead.
        const auto seen = [&](const Account& reader) {
            const auto got = get(reader, id);
            EXPECT_EQ(got.kind, "success");
            const bool gotIt = got.dict.value("msgId", std::string()) == id;
            const auto feed = reader.userId == stranger.userId ? userPage(reader, ann) : feedPage(reader);
            const auto listed = texts(feed);
            const bool inFeed = std::find(listed.begin(), listed.end(), text) != listed.end();
            EXPECT_EQ(gotIt, inFeed) << reader.phone;
            return gotIt;
        };
        EXPECT_EQ(seen(ann), c.author);
        EXPECT_EQ(seen(bob), c.bob);
        EXPECT_EQ(seen(cy), c.cy);
        EXPECT_EQ(seen(stranger), c.stranger);
    }
    // A public post of someone who is no friend stays out of the reader's feed.
    post(stranger, "stranger's");
    const auto listed = texts(feedPage(ann));
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "stranger's"), listed.end());
}

TEST_F(DevServerCircleTest, ADeletedPostIsNeitherListedNorReturned) {
    const std::string kept = post(bob, "kept");
    const std::string gone = post(bob, "gone");
    // Removed through the database function, so that this test covers reading alone. Post ids are
    // text in the API and numbers in the database.
    onDatabase([&](platform::Database& db) { devserver::deleteCirclePost(db, std::stoll(gone)); });
    // Bob is asked too, because the author gets no special view of a deleted post. The kept post
    // is the only one left in either feed, as nobody else has written.
    for (const Account* reader : {&ann, &bob}) {
        EXPECT_EQ(texts(feedPage(*reader)).size(), 1u);
        EXPECT_EQ(texts(userPage(*reader, bob)), std::vector<std::string>{"kept"});
        const auto got = get(*reader, gone);
        EXPECT_EQ(got.kind, "success");
        EXPECT_FALSE(got.dict.contains("msgId"));
        EXPECT_EQ(get(*reader, kept).dict.value("msgId", std::string()), kept);
    }
}

TEST_F(DevServerCircleTest, APostCarriesItsNewestCommentsAndTheRestComeInPages) {
    const std::string id = post(ann, "commented");
    std::vector<int64_t> ids;
    // All 45 comments get the same time, so newest first cannot come from the time alone. ids[i]
    // belongs to the comment "c" plus i, which is used below to page from "c3".
    onDatabase([&](platform::Database& db) {
        for (int i = 0; i < 45; ++i)
            ids.push_back(devserver::addCircleComment(db, std::stoll(id), bob.userId, "c" + std::to_string(i), kStartTime));
    });
    const auto got = get(cy, id);
    const auto& carried = got.dict["comments"];
    ASSERT_EQ(carried.size(), 20u);
    EXPECT_EQ(carried[0].value("body", std::string()), "c44");
    EXPECT_EQ(carried[0].value("nickname", std::string()), "Bob");
    // The count covers all 45 comments, while the post itself carries no more than the newest 20.
    EXPECT_EQ(got.dict["count"].value("comment", 0), 45);

    // "commentId" is sent with page 0 only, where it marks the comment to go on from. Later pages
    // are counted from the newest: page 1 skips 20 and starts at c24, page 2 skips 40 and holds
    // the last five.
    const auto page = [&](int index, const std::string& commentId = "") {
        Form fields = {{"messageId", id}, {"pageIndex", index}, {"pageSize", 20}};
        if (index == 0) fields.emplace_back("commentId", commentId);
        const auto r = as(cy, "b/circle/msg/comment/list", fields);
        std::vector<std::string> bodies;
        for (const auto& c : r.array) bodies.push_back(c.value("body", std::string()));
        return bodies;
    };
    EXPECT_EQ(page(0).front(), "c44");
    const auto second = page(1);
    ASSERT_EQ(second.size(), 20u);
    EXPECT_EQ(second.front(), "c24");
    EXPECT_EQ(page(2), (std::vector<std::string>{"c4", "c3", "c2", "c1", "c0"}));
    // Page 0 from a given comment: the older ones after it.
    EXPECT_EQ(page(0, std::to_string(ids[3])), (std::vector<std::string>{"c2", "c1", "c0"}));

    // The comments of a post the reader may not see are refused.
    const std::string hidden = post(ann, "private", 2);
    EXPECT_NE(codeOf(as(cy, "b/circle/msg/comment/list", {{"messageId", hidden}, {"pageIndex", 0}, {"pageSize", 20}})),
              1);
}

TEST_F(DevServerCircleTest, APostKeepsItsMediaAndLink) {
    const auto pictures = as(ann, "b/circle/msg/add",
                             {{"type", 2}, {"flag", 3}, {"visible", 1}, {"text", "look"},
                              {"images", R"([{"tUrl":"http://x/t.jpg","oUrl":"http://x/o.jpg","extra":1},{"tUrl":"t"}])"}});
    ASSERT_EQ(pictures.kind, "success") << pictures.dict.dump();
    const auto got = feedPage(ann);
    ASSERT_EQ(got.array.size(), 1u);
    // Only the keys a post carries, and no entry without an address.
    const auto& body = got.array[0]["body"];
    // The second entry had a "tUrl" but no "oUrl", so "oUrl" is the address an entry cannot do
    // without.
    ASSERT_EQ(body["images"].size(), 1u);
    EXPECT_EQ(body["images"][0], (nlohmann::json{{"tUrl", "http://x/t.jpg"}, {"oUrl", "http://x/o.jpg"}}));

    const auto link = as(bob, "b/circle/msg/add",
                         {{"type", 6}, {"flag", 3}, {"visible", 1}, {"text", "read"}, {"sdkUrl", "http://x/page"},
                          {"sdkIcon", "http://x/i.png"}, {"sdkTitle", "A page"}});
    ASSERT_EQ(link.kind, "success") << link.dict.dump();
    const auto linked = get(ann, link.dict.value("msgId", std::string())).dict;
    EXPECT_EQ(linked["body"].value("sdkTitle", std::string()), "A page");
    EXPECT_EQ(linked.value("nickname", std::string()), "Bob");
}

TEST_F(DevServerCircleTest, AUsersAlbumHoldsThePicturesOfHisPostsTheReaderMaySee) {
    // The ASSERT leaves only this lambda. A refused post would show up later as a difference in
    // the album.
    const auto pictures = [&](const char* text, int visible, const char* images) {
        const auto r = as(bob, "b/circle/msg/add",
                          {{"type", 2}, {"flag", 3}, {"visible", visible}, {"text", text}, {"images", images}});
        ASSERT_EQ(r.kind, "success") << r.dict.dump();
    };
    pictures("first", 1, R"([{"tUrl":"http://x/t1.jpg","oUrl":"http://x/1.jpg"}])");
    pictures("hidden", 2, R"([{"tUrl":"http://x/th.jpg","oUrl":"http://x/h.jpg"}])");
    // The last entry has no "tUrl" and is still expected in the album, which is read by "oUrl".
    pictures("second", 1, R"([{"tUrl":"http://x/t2.jpg","oUrl":"http://x/2.jpg"},{"oUrl":"http://x/3.jpg"}])");
    post(bob, "no pictures");
    post(cy, "cy's");
    const auto album = [&](const Account& reader) {
        std::vector<std::string> out;
        const auto r = as(reader, "user/photo/list", {{"userId", std::to_string(bob.userId)}});
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        for (const auto& p : r.array) out.push_back(p.value("oUrl", std::string()));
        return out;
    };
    // Posts run newest first, but the pictures inside one post keep their own order: 2 and 3 come
    // from the newer post, then 1. Bob also finds his private picture, in its place between them.
    EXPECT_EQ(album(ann), (std::vector<std::string>{"http://x/2.jpg", "http://x/3.jpg", "http://x/1.jpg"}));
    EXPECT_EQ(album(bob), (std::vector<std::string>{"http://x/2.jpg", "http://x/3.jpg", "http://x/h.jpg",
                                                    "http://x/1.jpg"}));
    EXPECT_TRUE(as(cy, "user/photo/list", {{"userId", std::to_string(stranger.userId)}}).array.empty());
}

TEST_F(DevServerCircleTest, AddRefusesIncompletePosts) {
    struct Case {
        const char* name;
        Form fields;
    };
    // The media rows show that the list has to fit the type: the voice row sends a good picture
    // list and is refused all the same, and so is a video row whose list is empty. The last row
    // lists an id that belongs to no account.
    const Case cases[] = {
        {"no type", {{"visible", 1}, {"text", "x"}}},
        {"unknown type", {{"type", 9}, {"visible", 1}, {"text", "x"}}},
        {"unknown visibility", {{"type", 1}, {"visible", 5}, {"text", "x"}}},
        {"empty text post", {{"type", 1}, {"visible", 1}, {"text", ""}}},
        {"pictures without pictures", {{"type", 2}, {"visible", 1}, {"text", "x"}}},
        {"media no JSON", {{"type", 2}, {"visible", 1}, {"text", "x"}, {"images", "[{"}}},
        {"video without video", {{"type", 4}, {"visible", 1}, {"text", "x"}, {"videos", "[]"}}},
        {"voice without voice", {{"type", 3}, {"visible", 1}, {"text", "x"}, {"images", R"([{"oUrl":"http://x/o.jpg"}])"}}},
        {"file without file", {{"type", 5}, {"visible", 1}, {"text", "x"}}},
        {"pictures without addresses", {{"type", 2}, {"visible", 1}, {"text", "x"}, {"images", R"([{"tUrl":"t"}])"}}},
        {"link without address", {{"type", 6}, {"visible", 1}, {"text", "x"}}},
        {"only listed without list", {{"type", 1}, {"visible", 3}, {"text", "x"}}},
        {"listed user unknown", {{"type", 1}, {"visible", 3}, {"text", "x"}, {"userLook", "99999999"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent without post(), whose defaults would fill in the very fields that some rows leave
        // out.
        const auto r = as(ann, "b/circle/msg/add", c.fields);
        EXPECT_EQ(r.kind, "failed");
        EXPECT_FALSE(r.dict.value("resultMsg", std::string()).empty());
    }
    // A refused post must leave nothing behind, so the feed is still empty after all the rows.
    EXPECT_TRUE(feedPage(ann).array.empty());
}

TEST_F(DevServerCircleTest, EveryRequestWantsAValidToken) {
    for (const char* path : {"b/circle/msg/list", "b/circle/msg/user", "b/circle/msg/get", "b/circle/msg/comment/list",
                             "b/circle/msg/add"}) {
        SCOPED_TRACE(path);
        // Most of these paths lack fields they need, and "1" is no post here. The token error must
        // come back all the same, so the token is judged before the rest of the request.
        const auto r = rawPost(path, signedFields({{"access_token", "no-such-token"}, {"messageId", "1"}}));
        EXPECT_EQ(r.reply.value("resultCode", int64_t{0}), devserver::code::kTokenInvalid);
    }
}

TEST_F(DevServerCircleTest, PostSamplesMakesAPostOfEachKindWithAFriendsComments) {
    // The stack command needs the port the running server reports, so it is set on a copy of the
    // server's options.
    auto options = dev->options();
    options.port = dev->port();
    nlohmann::json data;
    std::string error;
    ASSERT_TRUE(devserver::sendStackCommand(options, {"post-samples", {{"userId", std::to_string(ann.userId)}}}, &data,
                                            &error))
        << error;
    const auto page = feedPage(bob);
    ASSERT_EQ(page.array.size(), 6u);
    std::set<int> kinds;
    for (const auto& p : page.array) {
        const auto& body = p["body"];
        kinds.insert(body.value("type", 0));
        for (const char* list : {"images", "audios", "videos", "files"})
            for (const auto& item : body[list]) {
                // The address is absolute and rawGet takes a path, so the base URL is cut off and
                // a slash put in front. An address shorter than the base URL would make substr
                // throw, which also fails the test.
                const auto file = rawGet("/" + item.value("oUrl", std::string()).substr(dev->baseUrl().size()));
                EXPECT_EQ(file.status, 200) << item.dump();
            }
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // The feed is newest first, so the last entry is the sample that was posted first, the text
    // post. Its 25 comments are more than the 20 a post carries, which leaves some for a second
    // page.
    const auto& text = page.array.back();
    EXPECT_EQ(text["body"].value("type", 0), 1);
    EXPECT_EQ(text["count"].value("comment", 0), 25);
    // The two defaults differ, so the check cannot pass when the id is missing on both sides.
    EXPECT_EQ(text["comments"][0].value("userId", int64_t{0}), data.value("commenter", int64_t{-1}));

    // Somebody without friends gets a clear refusal.
    ASSERT_FALSE(devserver::sendStackCommand(options, {"post-samples", {{"userId", std::to_string(stranger.userId)}}},
                                             &data, &error));
    EXPECT_NE(error.find("friend"), std::string::npos) << error;
}

} // namespace
