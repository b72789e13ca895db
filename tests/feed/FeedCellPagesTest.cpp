// The post row's further comment pages: "see more comments" asks the
// development server (in this process, over loopback HTTP) for the next
// page of 20, appends the comments not shown yet, and keeps the footer
// while pages come full; a page that fails leaves the counter where it was.

#include "FeedCellTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class FeedCellPagesTest : public FeedCellTest {
protected:
    // Taps "see more comments" and runs until the page is in (or has
    // failed): the row's post no longer waits for it.
    void seeMore(const std::shared_ptr<QV_WeiboCell>& cell, size_t expectRows) {
        ASSERT_TRUE(driver->tap(*cell->moreLabel));
        EXPECT_TRUE(runUntil([&] { return cell->weibo()->replys.size() >= expectRows; }, kPatienceSeconds, 0));
        driver->settle();
    }
};

TEST_F(FeedCellPagesTest, SeeMoreLoadsPageOneFromTheServerAndTheShortPageEndsTheFooter) {
    const std::string msgId = startCircleServer(25);
    auto p = fetchPost(msgId);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->replys.size(), 20u);
    EXPECT_EQ(p->commentCount, 25);
    auto cell = show(p);
    ASSERT_EQ(cell->qv_tableReply->tableFooterView(), cell->moreLabel);
    const float heightBefore = QV_WeiboCell::getHeightByContent(*p);
    const float replyHeightBefore = p->replyHeight;

    seeMore(cell, 25);
    EXPECT_EQ(p->page, 1);
    const auto shown = bodies(*p);
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shown.front(), "Comment 25");
    EXPECT_EQ(std::vector<std::string>(shown.end() - 5, shown.end()),
              (std::vector<std::string>{"Comment 5", "Comment 4", "Comment 3", "Comment 2", "Comment 1"}));
    EXPECT_EQ(cell->qv_tableReply->numberOfRows(0), 25);
    // Five came: the last page was short, the footer and its 23 points go.
    EXPECT_FALSE(cell->qv_tableReply->tableFooterView());
    float added = 0;
    for (size_t i = 20; i < 25; ++i) added += static_cast<float>(p->replys[i]->height + 4);
    EXPECT_FLOAT_EQ(p->replyHeight, replyHeightBefore + added);
    EXPECT_FLOAT_EQ(QV_WeiboCell::getHeightByContent(*p),
                    heightBefore + added - static_cast<float>(QV_WeiboCell::kMoreFooterHeight));
}

TEST_F(FeedCellPagesTest, AFurtherPageSkipsTheCommentsAlreadyShown) {
    const std::string msgId = startCircleServer(25);
    auto p = fetchPost(msgId);
    ASSERT_TRUE(p);
    // A new comment is shown on top and the pages start again, so page 1
    // overlaps what is shown by one.
    const int64_t newId = addServerComment(std::stoll(msgId), "New one");
    p->replys.insert(p->replys.begin(), makeComment(static_cast<int>(newId), kBob, "Bob", "New one"));
    p->replyHeight += 24;
    p->page = 0;
    auto cell = show(p);

    seeMore(cell, 26);
    const auto shown = bodies(*p);
    EXPECT_EQ(shown.size(), 26u);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 26u) << "a comment shown twice";
    EXPECT_EQ(shown.back(), "Comment 1");
}

TEST_F(FeedCellPagesTest, APageThatFailsKeepsTheCounterAndTheFooter) {
    struct Case {
        const char* name;
        bool reachable;
        TestReply reply;
    };
    const Case cases[] = {
        {"server error", true, TestReply::json("oops", 500)},
        {"refused", true, TestReply::json(R"({"resultCode":0,"resultMsg":"no"})")},
        {"unreachable", false, TestReply::json("{}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().config->apiUrl = c.reachable ? http.url("/") : std::string("http://127.0.0.1:1/");
        http.reply("POST", "/b/circle/msg/comment/list", c.reply);
        auto p = makePost(WeiboData::kTypeText);
        addComments(*p, 20);
        auto cell = show(p);
        const size_t before = http.requestsTo("/b/circle/msg/comment/list").size();
        ASSERT_TRUE(driver->tap(*cell->moreLabel));
        EXPECT_EQ(p->page, 1) << "asked for page 1";
        EXPECT_TRUE(runUntil([&] { return p->page == 0; }, kPatienceSeconds, 0));
        EXPECT_EQ(p->replys.size(), 20u);
        EXPECT_EQ(cell->qv_tableReply->tableFooterView(), cell->moreLabel);
        if (c.reachable) {
            const auto sent = http.requestsTo("/b/circle/msg/comment/list");
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back().formValue("pageIndex"), "1");
        }
        // The next tap asks for the same page again.
        ASSERT_TRUE(driver->tap(*cell->moreLabel));
        EXPECT_EQ(p->page, 1);
        EXPECT_TRUE(runUntil([&] { return p->page == 0; }, kPatienceSeconds, 0));
    }
}

} // namespace
