// The friend circle's writing endpoints: a new post with every field the
// composer sends, read back; deleting one's own post; likes, comments and
// replies with who may delete them; collecting a post through the
// favourites and undoing it; the discover list the stack is given; and the
// reminders (301, 302, 304) the stack has the XMPP server send from the
// system account, to whom.

#include "DevServerTestSupport.h"

#include "HttpTestServer.h"
#include "LiveRooms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>

namespace {

// Tests the writing side of the circle: one user acts through the API and the result is read back,
// often as somebody else. SetUp starts the dev server anew with a local HTTP server in the place
// of the XMPP server, so whatever it would have sent out is recorded there. reminders() turns that
// record into pairs of recipient and body. Tests that count reminders need the record to be empty
// when their action starts, so it is cleared after the set-up, and again by a test that prepares
// posts of its own.
class DevServerCircleWriteTest : public DevServerTest {
protected:
    // Used for the prepared reply, for the address given to the dev server and for reading the
    // record. The three must agree, or the requests would not be found.
    static constexpr const char* kPath = "/zin_room_messages/";

    void SetUp() override {
        // Prepared before any dev server knows the address, so that its first request already
        // finds an answer.
        xmpp.reply("POST", kPath, TestReply::json("{}"));
        DevServerTest::SetUp();
        // The base class has started a server with the usual options by now. It is started again
        // with the address of `xmpp`, and the accounts are made after that, on the server the
        // tests will use.
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kPath);
        startServer(options);
        dee = signedInAccount("13700000504", "Dee");
        cy = signedInAccount("13700000503", "Cy");
        bob = signedInAccount("13700000502", "Bob");
        ann = signedInAccount("13700000501", "Ann");
        // Each friendship needs an "attention" from both sides, so the two loops send four
        // requests: Ann to Bob, Bob to Ann, Ann to Cy and Cy to Ann.
        for (const Account* other : {&bob, &cy})
            for (const auto& [a, b] : {std::pair<const Account*, const Account*>{&ann, other}, {other, &ann}})
                ASSERT_EQ(codeOf(as(*a, "friends/attention/add", {{"toUserId", std::to_string(b->userId)}})), 1);
        // Anything sent out during sign-in and befriending is dropped, so that a test counts only
        // what its own actions cause.
        xmpp.clearRequests();
    }

    // The id as text, the form in which the request fields and the bodies of reminders hold it.
    std::string id(const Account& a) const { return std::to_string(a.userId); }

    // A new post of `who`; its id ("" when refused).
    std::string post(const Account& who, const Form& more = {}, const std::string& text = "hello") {
        Form fields = {{"type", 1}, {"flag", 3}, {"visible", 1}, {"cityId", 1}, {"text", text}, {"isAllowComment", 0}};
        // A field in `more` takes the place of the default with the same name, and other names are
        // added. So {"visible", 3} leaves one "visible" in the form. The replaced field keeps its
        // position.
        for (const auto& field : more) {
            const auto same = std::find_if(fields.begin(), fields.end(),
                                           [&](const auto& f) { return std::string_view(f.first) == field.first; });
            if (same != fields.end()) *same = field;
            else fields.push_back(field);
        }
        const auto r = as(who, "b/circle/msg/add", fields);
        // A refusal is no test failure here, since some tests expect one. Callers that need the
        // post must check that the id is not empty.
        return r.kind == "success" ? r.dict.value("msgId", std::string()) : std::string();
    }
    // For a post that is gone or hidden from `who` the object has no "msgId", which is how the
    // tests tell.
    nlohmann::json get(const Account& who, const std::string& msgId) {
        return as(who, "b/circle/msg/get", {{"messageId", msgId}}).dict;
    }
    // Gives back the result code alone: 1 is success, anything else is compared with a named
    // refusal.
    int64_t act(const Account& who, const std::string& path, const Form& fields) {
        return codeOf(as(who, path, fields));
    }
    RecordingCaller::Event comment(const Account& who, const std::string& msgId, const std::string& body,
                                   const Account* to = nullptr) {
        // With `to` the comment becomes a reply. The nickname is picked by comparing addresses
        // with the member `cy`, and any other account is called "Bob", so pass &cy or &bob and not
        // a copy. "toBody" is a fixed text and not the comment that is answered.
        Form fields = {{"messageId", msgId}, {"body", body}};
        if (to) fields.insert(fields.end(), {{"toUserId", id(*to)}, {"toNickname", to == &cy ? "Cy" : "Bob"},
                                             {"toBody", "earlier"}});
        return as(who, "b/circle/msg/comment/add", fields);
    }
    // The reminders sent since the last call: recipient id to the body.
    std::vector<std::pair<int64_t, nlohmann::json>> reminders() {
        std::vector<std::pair<int64_t, nlohmann::json>> sent;
        // A reminder goes to one person and names no room, so an action that tells two people
        // shows up as two entries. An entry with another number of recipients is reported and
        // skipped, because to[0] may not exist.
        for (const auto& entry : postedRoomMessages(xmpp, kPath, kFeedSecret)) {
            EXPECT_FALSE(entry.contains("room")) << entry.dump();
            const auto& to = entry["to"];
            EXPECT_EQ(to.size(), 1u) << entry.dump();
            if (to.size() != 1) continue;
            sent.emplace_back(std::stoll(to[0].get<std::string>()), entry["body"]);
        }
        return sent;
    }

    HttpTestServer xmpp;
    Account ann, bob, cy, dee;
};

TEST_F(DevServerCircleWriteTest, APostKeepsEveryFieldTheComposerSends) {
    const std::string images = R"([{"tUrl":"http://x/t1.jpg","oUrl":"http://x/o1.jpg"},{"tUrl":"http://x/t2.jpg","oUrl":"http://x/o2.jpg"}])";
    const std::string audio = R"([{"oUrl":"http://x/v.amr","size":300,"length":12}])";
    const std::string video = R"([{"oUrl":"http://x/v.mp4","size":9000,"length":5}])";
    const std::string file = R"([{"oUrl":"http://x/doc.pdf","size":120,"oFileName":"doc.pdf"}])";
    struct Case {
        const char* name;
        Form fields;
        // Body lists the post carries; the others are empty.
        std::set<std::string> lists;
    };
    // "type" must stay the first field of each row: the checks below read it as fields[0]. The
    // name of the row is also sent as the text of the post.
    const Case cases[] = {
        {"text", {{"type", 1}}, {}},
        {"pictures", {{"type", 2}, {"images", images}}, {"images"}},
        {"voice", {{"type", 3}, {"audios", audio}}, {"audios"}},
        {"video with its frame", {{"type", 4}, {"videos", video}, {"images", images}, {"lable", "8"}}, {"videos", "images"}},
        {"file", {{"type", 5}, {"files", file}}, {"files"}},
        {"link", {{"type", 6}, {"sdkUrl", "http://x/page"}, {"sdkIcon", "http://x/i.png"}, {"sdkTitle", "A page"}}, {}},
    };
    // "isAllowComment" is 1 because post() sends 0 by default, so reading back 1 proves that the
    // sent value was kept.
    const Form common = {{"model", "Phone 9"}, {"osVersion", "17.1"}, {"serialNumber", "SN-1"}, {"isAllowComment", 1},
                         {"location", "Lakeside"}, {"latitude", 31.25}, {"longitude", 121.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form fields = c.fields;
        fields.insert(fields.end(), common.begin(), common.end());
        const std::string msgId = post(ann, fields, c.name);
        ASSERT_FALSE(msgId.empty());
        const auto got = get(bob, msgId);
        const auto& body = got["body"];
        EXPECT_EQ(body.value("type", 0), c.fields[0].second.get<int>());
        EXPECT_EQ(body.value("text", std::string()), c.name);
        // All four lists must be present in the body, empty where the post has none: the object is
        // const, and a missing key may not be read with operator[].
        for (const char* list : {"images", "audios", "videos", "files"})
            EXPECT_EQ(body[list].empty(), !c.lists.count(list)) << list;
        EXPECT_EQ(got.value("flag", 0), 3);
        EXPECT_EQ(got.value("visible", 0), 1);
        EXPECT_EQ(got.value("model", std::string()), "Phone 9");
        EXPECT_EQ(got.value("osVersion", std::string()), "17.1");
        EXPECT_EQ(got.value("serialNumber", std::string()), "SN-1");
        EXPECT_EQ(got.value("cityId", 0), 1);
        EXPECT_EQ(got.value("isAllowComment", -1), 1);
        EXPECT_EQ(got.value("location", std::string()), "Lakeside");
        // 31.25 and 121.5 have exact binary forms, so they can come through JSON and the database
        // unchanged.
        EXPECT_DOUBLE_EQ(got.value("latitude", 0.0), 31.25);
        EXPECT_DOUBLE_EQ(got.value("longitude", 0.0), 121.5);
        // Only a link post has this key at all, unlike the media lists, which are there and empty.
        EXPECT_EQ(body.contains("sdkUrl"), c.fields[0].second.get<int>() == 6);
    }
    // A video post is also accepted without a picture of its frame. "lable" comes back as text, as
    // it was sent.
    const auto recorded = get(ann, post(ann, {{"type", 4}, {"videos", video}, {"lable", "8"}}));
    EXPECT_EQ(recorded.value("lable", std::string()), "8");
    EXPECT_EQ(recorded["body"]["videos"][0].value("length", 0), 5);
    // The reply is the new post's object, as "get" gives it back.
    const auto added = as(ann, "b/circle/msg/add", {{"type", 1}, {"visible", 1}, {"text", "answered"}, {"flag", 3}});
    ASSERT_EQ(added.kind, "success");
    EXPECT_EQ(added.dict, get(ann, added.dict.value("msgId", std::string())));
    // No place text: no coordinate, whatever was sent.
    const auto placeless = get(ann, post(ann, {{"latitude", 31.25}, {"longitude", 121.5}}));
    EXPECT_FALSE(placeless.contains("latitude"));
    // The default "?" tells a missing "location" from an empty one, and it is the empty one that
    // is expected.
    EXPECT_EQ(placeless.value("location", std::string("?")), "");
}

TEST_F(DevServerCircleWriteTest, APostsListsDecideWhoSeesAndWhoIsReminded) {
    // Visible to Bob only; Cy is reminded too but may not see it.
    const std::string onlyBob = post(ann, {{"visible", 3}, {"userLook", id(bob)}, {"userRemindLook", id(bob) + "," + id(cy)}});
    ASSERT_FALSE(onlyBob.empty());
    EXPECT_EQ(get(bob, onlyBob).value("msgId", std::string()), onlyBob);
    EXPECT_FALSE(get(cy, onlyBob).contains("msgId"));
    // Two people were named to be reminded, but the visibility list is applied as well, so Cy is
    // left out and a single message goes to Bob.
    auto sent = reminders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, bob.userId);
    EXPECT_EQ(sent[0].second.value("type", 0), 304);

    // Nobody is named to be reminded here. Neither this post nor the refused one below may send
    // anything, which the last check covers for both.
    const std::string allButBob = post(ann, {{"visible", 4}, {"userNotLook", id(bob)}});
    EXPECT_FALSE(get(bob, allButBob).contains("msgId"));
    EXPECT_EQ(get(cy, allButBob).value("msgId", std::string()), allButBob);
    // An unknown user to remind is refused, as an unknown listed one is.
    EXPECT_TRUE(post(ann, {{"userRemindLook", "99999999"}}).empty());
    EXPECT_TRUE(reminders().empty());
}

TEST_F(DevServerCircleWriteTest, OnlyItsAuthorDeletesAPost) {
    const std::string mine = post(ann);
    const std::string privateOne = post(ann, {{"visible", 2}});
    struct Case {
        const char* name;
        const Account* who;
        std::string msgId;
        int64_t code;
    };
    // The rows run in order and share one post: the author's delete must succeed before "the
    // author again" can find nothing. A friend who sees the post is told that he may not, while
    // for one who cannot see it the answer is the same as for a post that does not exist.
    const Case cases[] = {
        {"a friend", &bob, mine, resultCodes::kNotPermitted},
        {"one who may not see it", &bob, privateOne, resultCodes::kNotFound},
        {"no such post", &ann, "999999", resultCodes::kNotFound},
        {"the author", &ann, mine, 1},
        {"the author again", &ann, mine, resultCodes::kNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(act(*c.who, "b/circle/msg/delete", {{"messageId", c.msgId}}), c.code);
    }
    EXPECT_FALSE(get(bob, mine).contains("msgId"));
    // Bob's refused try must not have touched the private post.
    EXPECT_EQ(get(ann, privateOne).value("msgId", std::string()), privateOne);
}

TEST_F(DevServerCircleWriteTest, LikesCountOncePerReaderAndShowWhoLiked) {
    const std::string msgId = post(ann);
    // The second like is answered with success too but not counted, so a client can repeat the
    // request without harm. With Cy's like the count is 2, not 3.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(act(bob, "b/circle/msg/praise/add", {{"messageId", msgId}}), 1);
    EXPECT_EQ(act(cy, "b/circle/msg/praise/add", {{"messageId", msgId}}), 1);
    auto seen = get(bob, msgId);
    EXPECT_TRUE(seen.value("isPraise", false));
    EXPECT_EQ(seen["count"].value("praise", 0), 2);
    ASSERT_EQ(seen["praises"].size(), 2u);
    // Likes are listed newest first: Cy liked after Bob and stands in front.
    EXPECT_EQ(seen["praises"][0].value("nickname", std::string()), "Cy");
    EXPECT_EQ(seen["praises"][1].value("userId", int64_t{0}), bob.userId);
    // "isPraise" speaks of the reader and not of the post: two people liked it, but Ann did not.
    // The default of true makes a missing field fail.
    EXPECT_FALSE(get(ann, msgId).value("isPraise", true));

    EXPECT_EQ(act(bob, "b/circle/msg/praise/delete", {{"messageId", msgId}}), 1);
    seen = get(bob, msgId);
    EXPECT_FALSE(seen.value("isPraise", true));
    EXPECT_EQ(seen["count"].value("praise", 0), 1);
    // Unliking what one never liked changes nothing.
    EXPECT_EQ(act(bob, "b/circle/msg/praise/delete", {{"messageId", msgId}}), 1);
    EXPECT_EQ(get(ann, msgId)["count"].value("praise", 0), 1);

    // Cy is a friend but not on the list. Liking and unliking are both answered as if the post did
    // not exist, so he learns nothing of it, and the count stays 0.
    const std::string hidden = post(ann, {{"visible", 3}, {"userLook", id(bob)}});
    for (const char* path : {"b/circle/msg/praise/add", "b/circle/msg/praise/delete"})
        EXPECT_EQ(act(cy, path, {{"messageId", hidden}}), resultCodes::kNotFound) << path;
    EXPECT_EQ(get(bob, hidden)["count"].value("praise", -1), 0);
}

TEST_F(DevServerCircleWriteTest, CommentsAndRepliesOnlyWhereOpenAndSeen) {
    const std::string open = post(ann);
    // The value runs against the name of the field: 1 closes the comments and 0 leaves them open.
    // post() sends 0 unless told otherwise.
    const std::string closed = post(ann, {{"isAllowComment", 1}});
    const std::string hidden = post(ann, {{"visible", 3}, {"userLook", id(bob)}});
    struct Case {
        const char* name;
        const Account* who;
        std::string msgId;
        std::string body;
        int64_t code;
    };
    // Only the last row stores a comment. Together with the reply further down it makes the count
    // of 2.
    const Case cases[] = {
        {"closed", &bob, closed, "hi", resultCodes::kNotPermitted},
        {"hidden", &cy, hidden, "hi", resultCodes::kNotFound},
        {"empty body", &bob, open, "", resultCodes::kBadParameter},
        {"open", &bob, open, "first", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = comment(*c.who, c.msgId, c.body);
        EXPECT_EQ(codeOf(r), c.code);
        // A success must also name the new comment, because the client needs that id to delete it
        // later.
        if (c.code == 1) {
            EXPECT_FALSE(r.dict.value("commentId", std::string()).empty());
        }
    }
    const auto reply = comment(cy, open, "second", &bob);
    ASSERT_EQ(reply.kind, "success");
    const auto got = get(ann, open);
    EXPECT_EQ(got["count"].value("comment", 0), 2);
    // The newest comment comes first, so index 0 is Cy's reply and not Bob's "first".
    const auto& newest = got["comments"][0];
    // The defaults are "" and "?", so two missing ids would not pass as equal.
    EXPECT_EQ(newest.value("commentId", std::string()), reply.dict.value("commentId", std::string("?")));
    EXPECT_EQ(newest.value("toUserId", int64_t{0}), bob.userId);
    EXPECT_EQ(newest.value("toNickname", std::string()), "Bob");
    // Bob's comment said "first", but the reply was sent with "earlier" as the quoted text. The
    // server gives back the quote as the client sent it and does not look up the comment.
    EXPECT_EQ(newest.value("toBody", std::string()), "earlier");
    EXPECT_TRUE(get(ann, closed)["comments"].empty());
}

TEST_F(DevServerCircleWriteTest, ACommentIsDeletedByItsAuthorOrThePosts) {
    const std::string msgId = post(ann);
    const auto commentOf = [&](const Account& who) { return comment(who, msgId, "c").dict.value("commentId", std::string()); };
    // Bob comments twice, so that one of his comments is left to prove that a delete takes the
    // named comment and not all of its author's.
    const std::string bobs = commentOf(bob), cys = commentOf(cy), bobsToo = commentOf(bob);
    const std::string other = post(ann);
    struct Case {
        const char* name;
        const Account* who;
        std::string msgId, commentId;
        int64_t code;
    };
    // The order of the rows counts: the first two are refused while Bob's comment still exists,
    // the third deletes it, and the last finds it gone. In the second row the comment id is right
    // but the post is not, and the two must belong together.
    const Case cases[] = {
        {"somebody else's", &cy, msgId, bobs, resultCodes::kNotPermitted},
        {"under another post", &bob, other, bobs, resultCodes::kNotFound},
        {"the comment's author", &bob, msgId, bobs, 1},
        {"the post's author", &ann, msgId, cys, 1},
        {"gone already", &bob, msgId, bobs, resultCodes::kNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(act(*c.who, "b/circle/msg/comment/delete", {{"messageId", c.msgId}, {"commentId", c.commentId}}), c.code);
    }
    // Of three comments two were deleted. The one left shows that the refused tries removed
    // nothing.
    const auto got = get(ann, msgId);
    ASSERT_EQ(got["comments"].size(), 1u);
    EXPECT_EQ(got["comments"][0].value("commentId", std::string()), bobsToo);
}

TEST_F(DevServerCircleWriteTest, ACollectedPostIsMarkedForItsReaderUntilUndone) {
    const std::string msgId = post(ann, {}, "worth keeping");
    const auto collect = [&](const Account& who, const std::string& post) {
        // Collecting goes through the favourites endpoint, and "collectMsgId" is what ties the
        // favourite to the post. Inside this lambda the parameter `post` hides the method of that
        // name.
        const nlohmann::json entry = {{"msg", "worth keeping"}, {"type", 5}, {"collectContent", "worth keeping"},
                                      {"collectMsgId", post}, {"collectType", 1}};
        // The "emoji" field holds an array of entries as JSON text, so the array is dumped to a
        // string first.
        return as(who, "user/emoji/add", {{"emoji", nlohmann::json::array({entry}).dump()}});
    };
    // Counts the rows in the database, since the post alone would not show whether a favourite was
    // left behind. A failed query gives -1, which no check takes for an empty table.
    const auto favourites = [&](const Account& who) {
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite");
        EXPECT_TRUE(opened.database);
        auto rs = opened.database->executeQuery("SELECT COUNT(*) FROM favourites WHERE userId = ?", who.userId);
        return rs && rs.next() ? rs.int64ForColumn(0) : -1;
    };
    ASSERT_EQ(codeOf(collect(bob, msgId)), 1);
    EXPECT_TRUE(get(bob, msgId).value("isCollect", false));
    EXPECT_FALSE(get(cy, msgId).value("isCollect", true));
    // The count is the same for all readers, while "isCollect" is true only for the one who
    // collected: Cy sees 1 and false.
    EXPECT_EQ(get(cy, msgId)["count"].value("collect", 0), 1);
    EXPECT_EQ(favourites(bob), 1);

    EXPECT_EQ(act(bob, "b/circle/msg/deleteCollect", {{"messageId", msgId}}), 1);
    EXPECT_FALSE(get(bob, msgId).value("isCollect", true));
    EXPECT_EQ(get(bob, msgId)["count"].value("collect", -1), 0);
    // Undoing it from the circle has to remove the favourite as well, not just the mark on the
    // post.
    EXPECT_EQ(favourites(bob), 0);

    // A favourite removed from the favourites no longer marks the post.
    const auto again = collect(bob, msgId);
    ASSERT_EQ(again.kind, "success");
    // The reply gives the id of the new favourite as a number, and the delete request wants it as
    // text.
    const auto emojiId = std::to_string(again.dict.value("emojiId", int64_t{0}));
    EXPECT_EQ(act(bob, "user/emoji/delete", {{"emojiId", emojiId}}), 1);
    EXPECT_FALSE(get(bob, msgId).value("isCollect", true));

    // A post one may not see, or none at all, cannot be collected.
    const std::string hidden = post(ann, {{"visible", 2}});
    EXPECT_EQ(codeOf(collect(bob, hidden)), resultCodes::kNotFound);
    EXPECT_EQ(codeOf(collect(bob, "not-an-id")), resultCodes::kBadParameter);
    // Both refusals must come without a stored favourite. The one added before was deleted, so the
    // count is 0 again.
    EXPECT_EQ(favourites(bob), 0);
}

TEST_F(DevServerCircleWriteTest, TheDiscoverListIsWhatTheStackWasGiven) {
    const auto list = [&] { return as(ann, "console/appDiscoverList", {{"user", 1}}); };
    auto r = list();
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_TRUE(r.array.empty());

    // The command is sent to the running server, so the copied options get the port it really
    // listens on.
    auto options = dev->options();
    options.port = dev->port();
    nlohmann::json data;
    std::string error;
    // The first entry has a key that must be dropped. The second gives its number as the text "6",
    // which has to come back as the number 6, and lacks two keys, which have to stay absent and
    // not turn up empty.
    const std::string entries =
        R"([{"discoverNum":9,"discoverImg":"http://x/a.png","discoverName":"Games","discoverLinkURL":"http://x/g","extra":1},)"
        R"({"discoverNum":"6","discoverName":"Shop"}])";
    ASSERT_TRUE(devserver::sendStackCommand(options, {"set-discover", {{"list", entries}}}, &data, &error)) << error;
    r = list();
    ASSERT_EQ(r.array.size(), 2u);
    EXPECT_EQ(r.array[0], (nlohmann::json{{"discoverNum", 9}, {"discoverImg", "http://x/a.png"}, {"discoverName", "Games"},
                                          {"discoverLinkURL", "http://x/g"}}));
    EXPECT_EQ(r.array[1], (nlohmann::json{{"discoverNum", 6}, {"discoverName", "Shop"}}));

    // One list for each way to be wrong: no array, an entry without a number, a picture address
    // that is no text, and broken JSON. A refused list must leave the earlier two entries in
    // force.
    for (const char* bad : {"{}", R"([{"discoverName":"no number"}])", R"([{"discoverNum":1,"discoverImg":3}])", "[{"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(devserver::sendStackCommand(options, {"set-discover", {{"list", bad}}}, &data, &error));
        EXPECT_EQ(list().array.size(), 2u);
    }
    // An empty list is valid and clears the entries, unlike the refused ones above.
    ASSERT_TRUE(devserver::sendStackCommand(options, {"set-discover", {{"list", "[]"}}}, &data, &error)) << error;
    EXPECT_TRUE(list().array.empty());
}

TEST_F(DevServerCircleWriteTest, RemindersGoToWhoMaySeeThePostButNeverToTheActor) {
    const std::string annsPost = post(ann, {}, "Lunch, then a walk");
    const std::string forBob = post(ann, {{"visible", 3}, {"userLook", id(bob)}}, "Bob only");
    const std::string closed = post(ann, {{"isAllowComment", 1}}, "Closed");
    // Clears whatever the preparation sent, so that the first row counts its own messages only.
    xmpp.clearRequests();
    // `toUserName` is the person replied to and not the recipient: when Cy answers Bob, the
    // message to Ann carries "Bob" as well. It is empty for a like and for a plain comment.
    struct Expected {
        int64_t to;
        int type;
        std::string toUserName;
        std::string content;
    };
    struct Case {
        const char* name;
        std::function<void()> action;
        std::vector<Expected> sent;
        std::string post;
    };
    // The rows run in order on the same posts, and "liking again" needs the like of the first row.
    // The actions hold references to the local ids and run later in the loop, so those ids must
    // not be changed in between.
    const std::vector<Case> cases = {
        {"a like tells the author",
         [&] { act(bob, "b/circle/msg/praise/add", {{"messageId", annsPost}}); },
         {{ann.userId, 301, "", ""}}, annsPost},
        {"liking again tells nobody",
         [&] { act(bob, "b/circle/msg/praise/add", {{"messageId", annsPost}}); }, {}, annsPost},
        {"one's own like tells nobody",
         [&] { act(ann, "b/circle/msg/praise/add", {{"messageId", annsPost}}); }, {}, annsPost},
        {"a comment tells the author",
         [&] { comment(bob, annsPost, "Nice"); }, {{ann.userId, 302, "", "Nice"}}, annsPost},
        {"a reply tells the author and the replied-to",
         [&] { comment(cy, annsPost, "Agreed", &bob); },
         {{ann.userId, 302, "Bob", "Agreed"}, {bob.userId, 302, "Bob", "Agreed"}}, annsPost},
        {"the author's reply tells only the replied-to",
         [&] { comment(ann, annsPost, "Thanks", &bob); }, {{bob.userId, 302, "Bob", "Thanks"}}, annsPost},
        {"a refused comment tells nobody", [&] { comment(bob, closed, "Hello?"); }, {}, closed},
        {"a reply to one who may not see the post tells only the author",
         [&] { comment(bob, forBob, "Psst", &cy); }, {{ann.userId, 302, "Cy", "Psst"}}, forBob},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.action();
        auto sent = reminders();
        // ASSERT, because the loop below uses one index for both lists.
        ASSERT_EQ(sent.size(), c.sent.size());
        // The order in which two people are told is left open, so both lists are sorted by
        // recipient. Within one row no recipient occurs twice, which makes the pairs unambiguous.
        std::sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        auto expected = c.sent;
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.to < b.to; });
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const auto& [to, body] = sent[i];
            EXPECT_EQ(to, expected[i].to);
            EXPECT_EQ(body.value("type", 0), expected[i].type);
            EXPECT_EQ(body.value("toUserId", std::string()), std::to_string(to));
            EXPECT_EQ(body.value("toUserName", std::string("?")), expected[i].toUserName);
            EXPECT_EQ(body.value("content", std::string("?")), expected[i].content);
            // "Closed" needs no preview of its own, since the row on that post expects no message
            // and the loop does not run. The comma inside Ann's text comes through as it is, so
            // only the first two commas of "objectId" separate its parts.
            const std::string preview = c.post == annsPost ? "Lunch, then a walk" : "Bob only";
            EXPECT_EQ(body.value("objectId", std::string()), c.post + ",1," + preview);
            EXPECT_FALSE(body.value("messageId", std::string()).empty());
        }
    }
    // The actor is named in the body.
    act(cy, "b/circle/msg/praise/add", {{"messageId", annsPost}});
    const auto sent = reminders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second.value("fromUserId", std::string()), id(cy));
    EXPECT_EQ(sent[0].second.value("fromUserName", std::string()), "Cy");
}

TEST_F(DevServerCircleWriteTest, AReminderPreviewsAPicturePostsPictureAVideoPostsVideoElseTheText) {
    // The first row puts ten Chinese characters in front of this. Cut to 40 characters, ten of
    // them and thirty of the letters are left. In UTF-8 those ten take 30 bytes, so a cut by bytes
    // would leave ten letters only.
    const std::string longText = std::string(45, 'a') + "，中文";
    struct Case {
        const char* name;
        Form fields;
        std::string text;
        std::string preview;
    };
    // A picture post shows its "tUrl" and not the "oUrl", and does so even when there is a text. A
    // file post falls back to its text. As above, "type" has to be the first field of a row that
    // has fields.
    const Case cases[] = {
        {"a long text is cut to 40 characters", {}, "一二三四五六七八九十" + longText,
         "一二三四五六七八九十" + std::string(30, 'a')},
        {"a picture without text", {{"type", 2}, {"images", R"([{"tUrl":"http://x/t.jpg","oUrl":"http://x/o.jpg"}])"}}, "",
         "http://x/t.jpg"},
        {"a video without text", {{"type", 4}, {"videos", R"([{"oUrl":"http://x/v.mp4","length":3}])"}}, "",
         "http://x/v.mp4"},
        {"a picture with text", {{"type", 2}, {"images", R"([{"tUrl":"http://x/t.jpg","oUrl":"http://x/o.jpg"}])"}},
         "At the lake", "http://x/t.jpg"},
        {"a file with text", {{"type", 5}, {"files", R"([{"oUrl":"http://x/f.pdf","oFileName":"f.pdf"}])"}},
         "The plan", "The plan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so that the reminder field can be added without touching the row. Naming Bob is
        // what makes each post send a message at all.
        Form fields = c.fields;
        fields.emplace_back("userRemindLook", id(bob));
        const std::string msgId = post(ann, fields, c.text);
        ASSERT_FALSE(msgId.empty());
        const auto sent = reminders();
        // The messages of the row before were taken by its own call of reminders(), so one message
        // is expected each time.
        ASSERT_EQ(sent.size(), 1u);
        // The row without fields is posted with the default type 1. The type is the middle part of
        // "objectId", between the id of the post and the preview.
        const int type = c.fields.empty() ? 1 : c.fields[0].second.get<int>();
        EXPECT_EQ(sent[0].second.value("objectId", std::string()), msgId + "," + std::to_string(type) + "," + c.preview);
    }
}

TEST_F(DevServerCircleWriteTest, EveryWritingRequestWantsAValidToken) {
    for (const char* path : {"b/circle/msg/delete", "b/circle/msg/praise/add", "b/circle/msg/praise/delete",
                             "b/circle/msg/comment/add", "b/circle/msg/comment/delete", "b/circle/msg/deleteCollect"}) {
        SCOPED_TRACE(path);
        // Comment ids, texts and a real post are all lacking, and the token error is still the one
        // expected. None of these paths may answer with a complaint about its fields first.
        const auto r = rawPost(path, signedFields({{"access_token", "no-such-token"}, {"messageId", "1"}}));
        EXPECT_EQ(r.reply.value("resultCode", int64_t{0}), devserver::code::kTokenInvalid);
    }
}

} // namespace
