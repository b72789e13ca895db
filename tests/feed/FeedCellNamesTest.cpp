// Names in the post row from the signed-in user's friend rows (a real
// per-user database): the author's remark, the likes line with its
// tappable names on one's own posts, and the comment titles rewritten with
// remark names, read from the page's friend names or a query per name.

#include "FeedCellTestSupport.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserInfo_QVVC.h"

#include <gtest/gtest.h>

namespace {

// A name can reach a row in two ways: from friendNames, gathered once for the page's posts, or by
// a query per name when the post has none. The tests store friend rows, build a post and show it
// in a real cell, then read the text from its labels.
class FeedCellNamesTest : public FeedCellTest {
protected:
    static constexpr const char* kCy = "10070";

    // A comment object as the server sends it (toUserId 0: no target).
    static nlohmann::json commentObject(int id, const std::string& from, const std::string& fromName,
                                        const std::string& body, const std::string& to = "",
                                        const std::string& toName = "") {
        // The user ids go in as numbers and the comment id as a string. stoll throws on anything
        // that does not start with a number, so callers must pass numeric ids.
        nlohmann::json c = {{"commentId", std::to_string(id)}, {"userId", std::stoll(from)}, {"nickname", fromName},
                            {"body", body}, {"time", 1700000000}};
        // Without a target both fields are left out altogether, and the comment is then titled
        // with its author alone.
        if (!to.empty()) {
            c["toUserId"] = std::stoll(to);
            c["toNickname"] = toName;
        }
        return c;
    }
    // Goes through the same parsing as a server reply instead of filling the fields by hand. The
    // type is set beforehand, as the object carries none.
    static Reply parsedComment(const nlohmann::json& object) {
        auto r = std::make_shared<WeiboReplyData>();
        r->type = WeiboReplyData::kTypeComment;
        r->QV_getDataFromDict(object);
        return r;
    }
    static void useLanguage(const std::string& language) {
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::sharedConstant().resetlocalized();
    }
};

// The third argument is the remark. An empty one counts as none, and so do the texts "(null)" and
// "<null>", which are an absent value once written out as words.
TEST_F(FeedCellNamesTest, TheAuthorsNameIsARealRemarkElseTheFriendsNickname) {
    storeFriend("10061", "Ann", "(null)");
    storeFriend("10062", "Bob", "Bobby");
    storeFriend("10063", "Cy", "");
    storeFriend("10064", "Dee", "<null>");
    struct Case {
        const char* author;
        const char* postNickname;
        const char* shown;
    };
    // With a friend row the name on the post is not used: 10062 shows the remark "Bobby", and
    // 10061 has no real remark and shows the stored "Ann" instead of "ann-post". Without a row, as
    // for 10099, the post's own nickname stays.
    const Case cases[] = {
        {"10061", "ann-post", "Ann"}, {"10062", "bob-post", "Bobby"}, {"10063", "cy-post", "Cy"},
        {"10064", "dee-post", "Dee"}, {"10099", "Stranger", "Stranger"}, {kMe, "Me myself", "Me myself"},
    };
    // The cases run once by query and once with the page's names, as both ways have to give the
    // same result.
    for (bool pageNames : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.author << (pageNames ? " with the page's names" : " by query"));
            auto p = makePost(WeiboData::kTypeText, c.author, c.postNickname);
            if (pageNames) p->friendNames = WeiboFriendNames::forPosts({p});
            auto cell = show(p);
            EXPECT_EQ(cell->title->text(), c.shown);
        }
    }
}

TEST_F(FeedCellNamesTest, CommentTitlesTakeRemarkNames) {
    storeFriend(kBob, "Bob", "Bobby");
    storeFriend(kCy, "Cy", "Cici");
    storeFriend("10071", "Dan", "");
    struct Case {
        const char* language;
        nlohmann::json comment;
        const char* line;
    };
    const Case cases[] = {
        // A plain comment by a friend with a remark.
        {"zh", commentObject(1, kBob, "Bob", "hi"), "Bobby: hi"},
        {"en", commentObject(2, kBob, "Bob", "hi"), "Bobby: hi"},
        // Mine and a friend's without a remark stay.
        {"zh", commentObject(3, kMe, "Me", "mine"), "Me: mine"},
        {"zh", commentObject(4, "10071", "Dan", "yo"), "Dan: yo"},
        // Replies in Chinese: to me, by me, between two friends.
        {"zh", commentObject(5, kBob, "Bob", "ok", kMe, "Me"), "Bobby回复Me: ok"},
        {"zh", commentObject(6, kMe, "Me", "ok", kCy, "Cy"), "Me回复Cici: ok"},
        {"zh", commentObject(7, kBob, "Bob", "ok", kCy, "Cy"), "Bobby回复Cici: ok"},
        {"zh", commentObject(8, "10071", "Dan", "ok", "10099", "Eve"), "Dan回复Eve: ok"},
        // Another language's reply word is never rewritten; its words are
        // spaced.
        {"en", commentObject(9, kBob, "Bob", "ok", kCy, "Cy"), "Bob reply Cy: ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment.dump());
        useLanguage(c.language);
        auto p = makePost(WeiboData::kTypeText);
        // The order counts: the comment has to be in the post before the names are collected, and
        // the height is worked out last, when the names that the titles will show are known.
        p->replys.push_back(parsedComment(c.comment));
        p->friendNames = WeiboFriendNames::forPosts({p});
        p->replyHeight = static_cast<float>(p->heightForReply());
        auto cell = show(p);
        // The line is checked twice, as the function builds it and as the comment row displays it.
        EXPECT_EQ(cell->getLabelText(*p->replys.front()), c.line);
        auto row = std::dynamic_pointer_cast<ReplyCell>(cell->qv_tableReply->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->label()->text(), c.line);
    }
    // Puts the language back for the tests that follow, as the setting is shared.
    useLanguage("en");
}

// Of 25 likes the line names the first twenty, "Liker0" to "Liker19", with the first one shown by
// its remark "Zed". The names react to a tap when the post is one's own and stay plain text on
// somebody else's.
TEST_F(FeedCellNamesTest, TheLikesLineNamesTwentyAndItsNamesOpenProfilesOnOwnPosts) {
    storeFriend("20000", "Liker0", "Zed");
    auto likes = [](WeiboData& p) {
        for (int i = 0; i < 25; ++i)
            p.praises.push_back(makeLike(std::to_string(20000 + i), "Liker" + std::to_string(i)));
    };
    struct Case {
        const char* author;
        bool opens;
    };
    for (const Case& c : {Case{kMe, true}, Case{kBob, false}}) {
        SCOPED_TRACE(c.author);
        // The first case leaves a profile on top of the stack. Without going back to the root, the
        // second case would find it there and take it for one of its own.
        navigation->popToRootViewController(false);
        auto p = makePost(WeiboData::kTypeText, c.author);
        likes(*p);
        p->replyHeight = static_cast<float>(p->heightForReply());
        auto cell = show(p);
        ASSERT_TRUE(cell->praiseLabel);
        const std::string line = cell->praiseLabel->text();
        EXPECT_EQ(line.rfind("Zed，Liker1，", 0), 0u) << line;
        EXPECT_NE(line.find("Liker19"), std::string::npos);
        EXPECT_EQ(line.find("Liker20"), std::string::npos);
        EXPECT_GT(cell->praiseHeaderHeight(), 0);
        EXPECT_TRUE(cell->qv_tableReply->tableHeaderView());

        // The first name, "Zed", stands at the label's start.
        const auto at = cell->praiseLabel->frameInWindow();
        // A few units in from the corner of the label, which falls on the first of the names.
        driver->tapAt({at.x() + 6, at.y() + 8});
        driver->wait(0.5);
        auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
        // Checked in both cases, so on a friend's post the same tap must leave no profile on top.
        EXPECT_EQ(static_cast<bool>(profile), c.opens);
        if (profile) {
            EXPECT_EQ(profile->qv_userId, "20000");
        }
    }
}

} // namespace
