// The feed screen and one user's feed, headless: paging by the last post's
// id, detail mode, the bar's switch, the page preparation, the observed
// notifications, the cover address rules and the comment input, against
// scripted replies on loopback HTTP.

#include "FeedScreenTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_FindViewController.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_webpage_QVVC.h"
#include "ZPTabButton.h"
#include "QV_ZPMessageObject.h"
#include "TypedNotification.h"
#include "Window.h"
#include "ZPAccountNotifications.h"
#include "ZPAppShellNotifications.h"
#include "ProgressHud.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_WeiboCell.h"
#include "ZPChatNotifications.h"
#include "ZPLabel.h"
#include "ZPSessionNotifications.h"
#include "ZPServerNotifications.h"
#include "ZPTextView.h"

namespace {

// An unread reminder from `from` about post p1.
void storeFeedReminder(const std::string& messageId, const std::string& from) {
    // Fills in a whole record and stores it without posting a notification; tests post that
    // themselves when the feed should notice. Reminders stored in one test need different message
    // ids to count separately.
    ZPBlogRemind remind;
    remind.objectId = "p1";
    remind.fromUserId = from;
    remind.fromUserName = "N" + from;
    remind.messageId = messageId;
    remind.type = QV_ZPMessageObject::kTypeBlogComment;
    remind.msgType = 1;
    remind.timeSend = 1700000000;
    remind.content = "nice";
    // Fatal for this helper alone: on failure it returns, the test is marked failed, and its body
    // carries on.
    ASSERT_TRUE(remind.insertObj());
}

} // namespace

// A page is full at exactly the 12 posts asked for: 12 leaves the pull up on, while 11 and 0 turn
// it off.
TEST_F(FeedScreenTest, aFullPageTurnsThePullUpOnAndAShortOneOff) {
    struct Case {
        int count;
        bool pullUp;
    } cases[] = {{12, true}, {11, false}, {0, false}};
    for (const auto& c : cases) {
        script(kListPath, {posts(100, c.count)});
        auto feed = openFeed(me(), kListPath);
        EXPECT_EQ(feed->qv_isShowFooterPull(), c.pullUp) << c.count;
        EXPECT_EQ(feed->datas.size(), static_cast<size_t>(c.count));
        // Requests pile up over the cases, so the last one is the one this feed sent.
        const auto first = http.requestsTo(kListPath).back();
        // The page size travels in the query, the other values in the form. An empty messageId
        // asks for the newest posts.
        EXPECT_EQ(first.queryValue("pageSize"), "12");
        EXPECT_EQ(first.formValue("messageId"), "");
        EXPECT_EQ(first.formValue("type"), "0");
        // Leaves the feed before the next one opens, so two feeds are not alive on the same
        // scripted path.
        feed->actionQuit();
        settle();
    }
}

TEST_F(FeedScreenTest, pullUpAsksAfterTheLastPostAndAppends) {
    // posts(n, count) counts down from n: the first page is p100 to p89 and the second p88 to p77.
    script(kListPath, {posts(100, 12), posts(88, 12)});
    auto feed = openFeed(me(), kListPath);
    ASSERT_EQ(ids(*feed).back(), "p89");
    // The action is passed to load() so that the request it causes is the one waited for.
    load(*feed, kListPath, [&] { feed->QV_scrollToPageDown(); });
    const auto asked = http.requestsTo(kListPath);
    ASSERT_GE(asked.size(), 2u);
    // The id of the oldest post held is the paging position: the server is asked for what follows
    // p89.
    EXPECT_EQ(asked[1].formValue("messageId"), "p89");
    ASSERT_GE(feed->datas.size(), 24u);
    EXPECT_EQ(ids(*feed)[0], "p100");
    // Index 12 is the first row of the second page, so the new posts were added behind the old
    // ones without a gap or a repeat.
    EXPECT_EQ(ids(*feed)[12], "p88");
}

// The replies are used in order: one for opening, two for the pull ups, and the five newest posts
// for the pull down.
TEST_F(FeedScreenTest, pullingDownOnPageThreeAsksForTheNewestAndReplacesTheList) {
    script(kListPath, {posts(100, 12), posts(88, 12), posts(76, 12), posts(200, 5)});
    auto feed = openFeed(me(), kListPath);
    for (int page = 1; page <= 2; ++page) load(*feed, kListPath, [&] { feed->QV_scrollToPageDown(); });
    // Pages count from 0, so two pull ups after opening give 2, and three pages of 12 make 36
    // posts.
    ASSERT_EQ(feed->_page, 2);
    ASSERT_EQ(feed->datas.size(), 36u);
    // Forgets the paging requests so that front() below is the reload.
    http.clearRequests();
    load(*feed, kListPath, [&] { feed->QV_scrollToPageUp(); });
    EXPECT_EQ(http.requestsTo(kListPath).front().formValue("messageId"), "");
    EXPECT_EQ(ids(*feed), (std::vector<std::string>{"p200", "p199", "p198", "p197", "p196"}));
    // Five posts are fewer than a page, so the pull up that the earlier full pages had left on
    // must go off.
    EXPECT_FALSE(feed->qv_isShowFooterPull());
}

// Three replies: the page at opening, the reload that is already out, and the extra reload the
// notification must cause. The second still lacks p101, so a feed that stopped there would not
// show the new post.
TEST_F(FeedScreenTest, aPostPublishedWhileAPageIsOutIsShownWhenThatPageHasCome) {
    script(kListPath, {posts(100, 3), posts(100, 3), posts(101, 4)});
    auto feed = openFeed(me(), kListPath);
    ASSERT_EQ(ids(*feed).front(), "p100");
    // A reload goes out; before its answer, a post is published elsewhere.
    const size_t before = http.requestsTo(kListPath).size();
    // Called directly and not through load(), which would wait for the answer; the notification
    // has to arrive while the request is still pending.
    feed->QV_scrollToPageUp();
    ZPFeedChange added;
    added.kind = ZPFeedChange::Kind::PostAdded;
    added.messageId = "p101";
    platform::post(zpserver::kFeedChangedNotification, added);
    // The page that was out comes, then the first page once more.
    EXPECT_TRUE(waitForRequests(kListPath, before + 2));
    pump(*feed);
    EXPECT_EQ(ids(*feed), (std::vector<std::string>{"p101", "p100", "p99", "p98"}));
}

// In this mode the feed asks for one post by id. A deleted post comes back as an empty object,
// which must give no row rather than a blank one.
TEST_F(FeedScreenTest, detailModeShowsTheOnePostOrNothingWhenItIsGone) {
    struct Case {
        nlohmann::json reply;
        size_t rows;
    } cases[] = {{post(7), 1}, {nlohmann::json::object(), 0}};
    for (const auto& c : cases) {
        script(kGetPath, {c.reply});
        auto feed = openFeed(me(), kGetPath, true, "p7");
        EXPECT_EQ(lastFormValue(kGetPath, "messageId"), "p7");
        EXPECT_EQ(feed->datas.size(), c.rows);
        EXPECT_EQ(feed->title(), localized("ZP_Detail"));
        EXPECT_TRUE(feed->isBarWhite());
        EXPECT_FALSE(feed->titleL->isHidden());
        EXPECT_FALSE(feed->qv_isShowFooterPull());
        // No cover header here, and the line below checks that the list address was not asked at
        // all.
        EXPECT_EQ(feed->tableView->tableHeaderView(), nullptr);
        EXPECT_TRUE(http.requestsTo(kListPath).empty());
        feed->actionQuit();
        settle();
    }
}

// The switch includes its edge: at 0.3 of the view's height plus 20 the bar is white, half a point
// less and it is not. In a view 800 high that edge is 260.
TEST_F(FeedScreenTest, theBarTurnsWhitePastThreeTenthsOfTheViewAndBack) {
    script(kListPath, {posts(100, 12)});
    auto feed = openFeed(me(), kListPath);
    EXPECT_EQ(feed->title(), localized("ZP_LifeCircle"));
    ASSERT_TRUE(feed->bar_rightBtn);
    // The cover starts under the bar and the last row clears the tab bar.
    const auto inset = feed->tableView->contentInset();
    // A negative inset pulls the content up under the bar: on a screen 375 wide it is -135.
    EXPECT_DOUBLE_EQ(inset.top, -(platform::Screen::width() / 5 * 1.8));
    EXPECT_DOUBLE_EQ(inset.bottom, 49);
    const double edge = 0.3 * feed->view()->bounds().height() + 20;
    struct Case {
        double y;
        bool white;
    } cases[] = {{0, false}, {edge - 0.5, false}, {edge, true}, {edge + 300, true}, {edge - 1, false}};
    // The order matters. The offsets go up past the edge and then back below it, so the last case
    // checks that the white state is undone and not merely never entered.
    for (const auto& c : cases) {
        feed->updateBarForOffset(c.y);
        // Lays out before the snapshot below, so the pixels match the state just set.
        feed->view()->window()->layoutIfNeeded();
        EXPECT_EQ(feed->isBarWhite(), c.white) << c.y;
        // The shaded background shows exactly when the title and the separator do not; all of them
        // have to flip together.
        EXPECT_EQ(feed->bar_bgImageV->isHidden(), c.white) << c.y;
        EXPECT_EQ(feed->titleL->isHidden(), !c.white) << c.y;
        EXPECT_EQ(feed->separateLine->isHidden(), !c.white) << c.y;
        // The bar's middle, above the cover: white, or the cover's grey under
        // the dark shade.
        PixelProbe probe(window->snapshot());
        const auto colour = probe.at({150, 5});
        EXPECT_EQ(PixelProbe::near(colour, platform::Color::whiteColor()), c.white)
            << c.y << " " << PixelProbe::describe(colour);
    }
    // Scrolling the table runs the same switch.
    feed->tableView->setContentOffset({0, edge + 10});
    EXPECT_TRUE(feed->isBarWhite());
    feed->tableView->setContentOffset({0, 0});
    EXPECT_FALSE(feed->isBarWhite());
}

// Row heights are asked for while the table lays out, so box heights, folding, reply height and
// friend names must already be on each post when the page shows. A file, a link and a plain text
// cover the three cases.
TEST_F(FeedScreenTest, aPageIsPreparedBeforeItShows) {
    script(kListPath, {nlohmann::json::array({post(3, kMe, WeiboData::kTypeFile), post(2, kMe, WeiboData::kTypeLink),
                                              post(1)})});
    auto feed = openFeed(me(), kListPath);
    ASSERT_EQ(feed->datas.size(), 3u);
    // Expected values by row: the file post has a file box, the link post a share box, the text
    // post neither.
    const float file[] = {WeiboData::kFileBoxHeight, 0, 0};
    const float share[] = {0, WeiboData::kShareBoxHeight, 0};
    for (size_t i = 0; i < 3; ++i) {
        const auto& p = *feed->datas[i];
        EXPECT_EQ(p.fileHeight, file[i]) << i;
        EXPECT_EQ(p.shareHeight, share[i]) << i;
        EXPECT_TRUE(p.linesLimit) << i;
        // The stored height is a float, so the computed one is narrowed the same way before an
        // exact comparison.
        EXPECT_EQ(p.replyHeight, static_cast<float>(feed->datas[i]->heightForReply())) << i;
        ASSERT_TRUE(p.friendNames) << i;
        // One lookup for the whole page.
        EXPECT_EQ(p.friendNames, feed->datas[0]->friendNames) << i;
        // A row is its content height plus the gap under it; the table and the cell must agree on
        // this or rows overlap.
        const double row = feed->heightForRow(*feed->tableView, {0, static_cast<int>(i)});
        EXPECT_EQ(row, QV_WeiboCell::getHeightByContent(p) + QV_WeiboViewControlle::kRowGap) << i;
    }
    // The file row must be taller than the text row by at least its box, with one point left for
    // rounding.
    EXPECT_GE(feed->heightForRow(*feed->tableView, {0, 0}) - feed->heightForRow(*feed->tableView, {0, 2}),
              WeiboData::kFileBoxHeight - 1);
}

// Two pages are loaded first, so the reload has to drop both of them and not just refresh the top.
TEST_F(FeedScreenTest, aChangedUserRebuildsTheHeaderAndReloadsTheFirstPage) {
    script(kListPath, {posts(100, 12), posts(88, 12), posts(300, 3)});
    auto feed = openFeed(me(), kListPath);
    load(*feed, kListPath, [&] { feed->QV_scrollToPageDown(); });
    ASSERT_EQ(feed->datas.size(), 24u);
    const auto header = feed->tableView->tableHeaderView();
    http.clearRequests();
    // The notification stands in for a changed profile. It carries no data, so the feed must work
    // from what it already has.
    load(*feed, kListPath, [&] { platform::post(zpaccount::kUpdateUserNotification, nullptr); });
    EXPECT_EQ(http.requestsTo(kListPath).front().formValue("messageId"), "");
    EXPECT_EQ(ids(*feed), (std::vector<std::string>{"p300", "p299", "p298"}));
    // A different view object shows the header was built anew and not merely updated.
    EXPECT_NE(feed->tableView->tableHeaderView(), header);
}

// The header gains a button when unread reminders exist, and grows by a fixed extra height to hold
// it.
TEST_F(FeedScreenTest, aReminderRebuildsTheHeaderWithItsButtonAndReloadsTheFirstPage) {
    script(kListPath, {posts(100, 12), posts(88, 12), posts(400, 2)});
    auto feed = openFeed(me(), kListPath);
    load(*feed, kListPath, [&] { feed->QV_scrollToPageDown(); });
    EXPECT_FALSE(feed->qv_remindButton);
    // Taken before any reminder is stored, as the base for the height check below.
    const double plainHeight = feed->tableView->tableHeaderView()->frame().height();
    // Both are about the same post p1, so the expected count of 2 is one of reminders, not of
    // posts.
    storeFeedReminder("r1", kFriend);
    storeFeedReminder("r2", kThird);
    http.clearRequests();
    // The reminders are stored first: the notification carries nothing, so the count has to be
    // read from the store when it arrives.
    load(*feed, kListPath, [&] { platform::post(zpsession::kBlogRemindNotification, nullptr); });
    ASSERT_TRUE(feed->qv_remindButton);
    EXPECT_EQ(feed->qv_remindLabel->text(), "2" + localized("ZP_PieceNewMessage"));
    EXPECT_EQ(feed->tableView->tableHeaderView()->frame().height(),
              plainHeight + QV_WeiboViewControlle::kRemindExtraHeight);
    EXPECT_EQ(http.requestsTo(kListPath).front().formValue("messageId"), "");
    EXPECT_EQ(ids(*feed), (std::vector<std::string>{"p400", "p399"}));
}

// Runs for a friend and for the signed-in user. The camera button appears in one's own feed alone;
// the address, page size and title follow the same rule in both.
TEST_F(FeedScreenTest, oneUsersFeedAsksForHisPostsSixtyAPageAndKeepsItsHeaderOnAReminder) {
    struct Case {
        std::shared_ptr<QV_ZPUserObject> user;
        bool camera;
    } cases[] = {{person(kFriend, "Ann"), false}, {me(), true}};
    for (const auto& c : cases) {
        script(kUserPath, {posts(100, 12)});
        auto feed = openFeed<userWeiboVC>(c.user, kUserPath);
        const auto asked = http.requestsTo(kUserPath).back();
        EXPECT_EQ(asked.queryValue("pageSize"), "60");
        EXPECT_EQ(asked.formValue("userId"), c.user->userId);
        EXPECT_EQ(asked.formValue("messageId"), "");
        EXPECT_EQ(feed->title(), c.user->userNickname);
        EXPECT_EQ(static_cast<bool>(feed->bar_rightBtn), c.camera);
        // Twelve posts are far fewer than the sixty asked for, and the pull up still stays on in
        // this feed.
        EXPECT_TRUE(feed->qv_isShowFooterPull());
        EXPECT_TRUE(http.requestsTo(kListPath).empty());

        const auto header = feed->tableView->tableHeaderView();
        // The id holds the user's id, so the second case stores a record of its own.
        storeFeedReminder("r-" + c.user->userId, kThird);
        load(*feed, kUserPath, [&] { platform::post(zpsession::kBlogRemindNotification, nullptr); });
        // The same object as before: unlike the main feed, this one reloads its posts on a
        // reminder but leaves its header alone.
        EXPECT_EQ(feed->tableView->tableHeaderView(), header);
        EXPECT_EQ(lastFormValue(kUserPath, "messageId"), "");
        ZPBlogRemind::sharedInstance().updateUnread();
        feed->actionQuit();
        settle();
    }
}

// The stored address belongs to the signed-in user. The test first checks that a friend's feed
// neither reads nor overwrites it, then that one's own feed does both, and last that signing out
// removes it.
TEST_F(FeedScreenTest, theStoredCoverIsTheSignedInUsersOwnOnly) {
    const std::string mine = "http://127.0.0.1:1/cover/mine.jpg";
    const std::string his = "http://127.0.0.1:1/cover/his.jpg";
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(zpblog::kFeedCoverDefaultsKey, mine);

    // Another person's feed neither shows the stored cover first nor writes his.
    http.reply("POST", "/user/get", TestReply::json(nlohmann::json{{"resultCode", 1},
                                                                   {"data", {{"userId", kFriend}, {"msgBackGroundUrl", his}}}}
                                                        .dump()));
    script(kUserPath, {posts(5, 1)});
    // Built by hand instead of with openFeed(), to look at topImageUrl between init() and the
    // profile's answer.
    auto other = std::make_shared<userWeiboVC>();
    other->user = person(kFriend, "Ann");
    other->init();
    EXPECT_EQ(other->topImageUrl, "");
    navigation->pushViewController(other, false);
    ASSERT_TRUE(waitForRequests("/user/get", 1));
    pump(*other);
    EXPECT_EQ(other->topImageUrl, his);
    // The friend's cover is shown in his feed, yet the stored address is still mine.
    EXPECT_EQ(defaults.string(zpblog::kFeedCoverDefaultsKey).value_or(""), mine);
    other->actionQuit();
    settle();

    // My feed shows the stored one first and stores what my profile names.
    const std::string fresh = "http://127.0.0.1:1/cover/fresh.jpg";
    // The same route now answers with my own profile, for the second feed.
    http.reply("POST", "/user/get", TestReply::json(nlohmann::json{{"resultCode", 1},
                                                                   {"data", {{"userId", kMe}, {"msgBackGroundUrl", fresh}}}}
                                                        .dump()));
    script(kListPath, {posts(5, 1)});
    auto own = std::make_shared<QV_WeiboViewControlle>();
    own->user = me();
    own->init();
    // The stored cover shows at once, before any request has been answered; the fresh one replaces
    // it below.
    EXPECT_EQ(own->topImageUrl, mine);
    navigation->pushViewController(own, false);
    // Two, because the friend's feed has already sent one request to this address in the same
    // test.
    ASSERT_TRUE(waitForRequests("/user/get", 2));
    pump(*own);
    EXPECT_EQ(own->topImageUrl, fresh);
    EXPECT_EQ(defaults.string(zpblog::kFeedCoverDefaultsKey).value_or(""), fresh);

    // Signing out forgets it.
    ZPServer::sharedServer().clearLoginCredentials();
    EXPECT_FALSE(defaults.contains(zpblog::kFeedCoverDefaultsKey));
}

// Runs twice on one feed, so the second round also shows that the input opens again after it was
// hidden.
TEST_F(FeedScreenTest, theCommentInputShowsWithItsPlaceholderAndHidesWithTheKeyboard) {
    script(kListPath, {posts(100, 3)});
    auto feed = openFeed(me(), kListPath);
    ASSERT_TRUE(feed->qv_inputBar);
    EXPECT_TRUE(feed->qv_inputBar->isHidden());
    // No placeholder means the general hint; a given one is shown unchanged.
    struct Case {
        std::optional<std::string> placeholder;
        std::string shown;
    } cases[] = {{std::nullopt, localized("ZPAlert_InputSomething")}, {std::string("Reply Ann"), "Reply Ann"}};
    for (const auto& c : cases) {
        feed->QV_doShowAddMyCustomComment(c.placeholder);
        settle(0.1);
        EXPECT_FALSE(feed->qv_inputBar->isHidden());
        EXPECT_FALSE(feed->clearBackGround->isHidden());
        EXPECT_EQ(feed->qv_inputView->placeHolderStr(), c.shown);
        EXPECT_TRUE(feed->qv_inputView->isFirstResponder());
        // The bar sits on the keyboard.
        const double top = feed->qv_inputBar->frame().y();
        // At rest on the bottom edge the bar would start at the screen's height less its own. With
        // 800 and 50 that is 750, so a smaller value means the keyboard has lifted it.
        EXPECT_LT(top, platform::Screen::height() - QV_WeiboViewControlle::kInputBarHeight) << top;
        // Losing the keyboard is enough to put the bar and the layer behind it away; nothing else
        // is called to hide them.
        feed->qv_inputView->resignFirstResponder();
        settle(0.1);
        EXPECT_TRUE(feed->qv_inputBar->isHidden());
        EXPECT_TRUE(feed->clearBackGround->isHidden());
    }
}

// Goes in through the screen a user would come from, checking that it hands over the signed-in
// user and the list mode, not a single post.
TEST_F(FeedScreenTest, theFindTabOpensTheSignedInUsersFeed) {
    script(kListPath, {posts(10, 2)});
    auto find = std::make_shared<QV_FindViewController>();
    find->init();
    navigation->pushViewController(find, false);
    window->layoutIfNeeded();
    const auto entry = find->entryButton(QV_FindViewController::kLifeCircleTag);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->tag(), QV_FindViewController::kLifeCircleTag);
    EXPECT_EQ(find->entryLabel(QV_FindViewController::kLifeCircleTag)->text(), localized("Quvo_LifeCircle_Quvo"));
    // Calls the handler with the entry's tag, which is how the screen tells its entries apart.
    find->buttonClick(QV_FindViewController::kLifeCircleTag);
    ASSERT_TRUE(waitForRequests(kListPath, 1));
    // The cast fails if the entry opened some other kind of screen.
    auto feed = std::dynamic_pointer_cast<QV_WeiboViewControlle>(navigation->topViewController());
    ASSERT_TRUE(feed);
    pump(*feed);
    EXPECT_EQ(feed->user->userId, kMe);
    EXPECT_FALSE(feed->isDetail);
    EXPECT_EQ(feed->datas.size(), 2u);
}

// Own and friend's posts alternate, so a delete button left over from a neighbouring row would be
// noticed.
TEST_F(FeedScreenTest, rowsKeepOneSeparatorAndShowTheDeleteButtonOnOwnPostsOnly) {
    script(kListPath, {nlohmann::json::array({post(3, kMe), post(2, kFriend), post(1, kMe)})});
    auto feed = openFeed(me(), kListPath);
    ASSERT_EQ(feed->datas.size(), 3u);
    const bool own[] = {true, false, true};
    for (int row = 0; row < 3; ++row) {
        // Twice: a reused cell keeps its one separator.
        for (int pass = 0; pass < 2; ++pass) {
            // Asks the data source directly, which hands out and fills a cell without the table
            // having to scroll.
            auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->cellForRow(*feed->tableView, {0, row}));
            ASSERT_TRUE(cell && cell->delBtn) << row;
            EXPECT_EQ(cell->delBtn->isHidden(), !own[row]) << row;
            EXPECT_EQ(cell->tag(), row);
            // Compares the pointers: the cell shows the very record the feed holds, not a copy.
            EXPECT_EQ(cell->weibo(), feed->datas[static_cast<size_t>(row)]);
            int separators = 0;
            // Each comparison adds 1 or 0, so the sum is the number of separators in the cell.
            for (const auto& v : cell->contentView()->subviews()) separators += v->tag() == QV_WeiboViewControlle::kSeparatorTag;
            EXPECT_EQ(separators, 1) << row;
            const auto line = cell->contentView()->viewWithTag(QV_WeiboViewControlle::kSeparatorTag);
            // The line ends exactly at the row's height, so it must follow the height when a
            // reused cell gets another post.
            EXPECT_DOUBLE_EQ(line->frame().maxY(), feed->heightForRow(*feed->tableView, {0, row})) << row;
        }
    }
}

TEST_F(FeedScreenTest, theDiscoverBadgeShowsTheUnreadRemindersAndIsSetAgainTwoSecondsLater) {
    auto main = installMainTabMenu();
    // Reads the badge afresh at each call, from the tab button at index 2.
    const auto badge = [&] { return main->tb->arrayBtns[2]->qv_bage(); };
    storeFeedReminder("r1", kFriend);
    storeFeedReminder("r2", kThird);
    // Both feeds set the badge on opening, but only the main feed sets it a second time; for one
    // user's feed it stays as it was cleared.
    struct Case {
        bool oneUser;
        std::string again;
    } cases[] = {{false, "2"}, {true, ""}};
    for (const auto& c : cases) {
        script(kListPath, {posts(5, 2)});
        script(kUserPath, {posts(5, 2)});
        // userWeiboVC derives from the main feed's class, so both branches give a pointer to that
        // base.
        auto feed = c.oneUser ? openFeed<userWeiboVC>(me(), kUserPath) : openFeed(me(), kListPath);
        EXPECT_EQ(badge(), "2");
        // The header built at creation shows the button in both.
        ASSERT_TRUE(feed->qv_remindButton);
        EXPECT_EQ(feed->qv_remindLabel->text(), "2" + localized("ZP_PieceNewMessage"));
        // Cleared by hand, so a "2" found afterwards can only come from the second setting.
        main->tb->qv_setBadge(2, "");
        // A little longer than the delay, so the timer has certainly come due.
        settle(QV_WeiboViewControlle::kBadgeAgainSeconds + 0.2);
        EXPECT_EQ(badge(), c.again) << c.oneUser;
        feed->actionQuit();
        settle();
    }
}

// Covers what leaves the feed: files, shared pages, the owner's profile and the action bar.
// Addresses of other schemes come from the server's data too and must leave the feed on top.
TEST_F(FeedScreenTest, filesPagesAndTheActionBarOpenOnlyWhatExists) {
    auto file = post(4, kFriend, WeiboData::kTypeFile);
    auto localFile = post(3, kFriend, WeiboData::kTypeFile);
    // Changes just the address of an otherwise normal file post, so the refusal below rests on the
    // scheme.
    localFile["body"]["files"][0]["oUrl"] = "file:///etc/passwd";
    script(kListPath, {nlohmann::json::array({file, localFile, post(2, kFriend)})});
    auto feed = openFeed(me(), kListPath);
    ASSERT_EQ(feed->datas.size(), 3u);
    const auto top = [&] { return navigation->topViewController(); };

    // A file with a web address opens its page, titled by its name.
    feed->fileAction(feed->datas[0]);
    settle();
    auto page = std::dynamic_pointer_cast<QV_webpage_QVVC>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "http://127.0.0.1:1/f/plan.pdf");
    EXPECT_EQ(page->titleString, "plan.pdf");
    EXPECT_TRUE(page->isSend);
    // Back to the feed, so that a page opened wrongly in the next step would show as a different
    // top screen.
    page->actionQuit();
    settle();
    ASSERT_EQ(top(), feed);
    // Neither a local file nor a page of another scheme opens.
    feed->fileAction(feed->datas[1]);
    // Row 2 is the plain text post; the same cell is used for the action bar at the end.
    auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->cellForRow(*feed->tableView, {0, 2}));
    ASSERT_TRUE(cell);
    feed->QV_WeiboCellShareUrlActionWithUrl(*cell, "javascript:alert(1)", "x");
    settle();
    EXPECT_EQ(top(), feed);

    // The avatar opens the feed owner's profile, kept by the feed.
    feed->avatarTapped();
    settle();
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(top());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, kMe);
    EXPECT_EQ(profile->qv_fromAddType, 6);
    // The feed holds on to the profile it opened, exactly one after one tap.
    EXPECT_EQ(feed->qv_openedProfiles.size(), 1u);
    profile->actionQuit();
    settle();

    // The action bar: the comment button opens the input on that post;
    // the others leave the screen as it was (the report screen is pushed
    // over it: see FeedActionsTest).
    struct Case {
        // The comment action comes last in the list because it opens the input; before it, the
        // others can be checked to leave the bar hidden.
        int kind;
        bool input;
    } cases[] = {{QV_WeiboCell::kActionLike, false}, {QV_WeiboCell::kActionCollect, false},
                 {QV_WeiboCell::kActionMore, false}, {QV_WeiboCell::kActionComment, true}};
    for (const auto& c : cases) {
        platform::Button button;
        // A multiple of 1000 plus the kind of action, here with the row as the multiple.
        button.setTag(1000 * 2 + c.kind);
        feed->btnReplyActionWithCell(button, *cell);
        settle(0.1);
        // The same post (a reload of page 0 meanwhile may have made new
        // records for it).
        ASSERT_TRUE(feed->qv_selectWeiboData) << c.kind;
        EXPECT_EQ(feed->qv_selectWeiboData->messageId, feed->datas[2]->messageId) << c.kind;
        // The feed remembers the cell as well as the post, whichever action was pressed.
        EXPECT_EQ(feed->lastCell, cell) << c.kind;
        EXPECT_EQ(feed->qv_inputBar->isHidden(), !c.input) << c.kind;
        EXPECT_EQ(top(), feed) << c.kind;
    }
}

// Leaving the feed sends the stop notification if a player was opened. Counting it tells whether
// one was: 1 for the web address, 0 for a bare path and for a file address.
TEST_F(FeedScreenTest, aVideoPlaysOnlyFromAWebAddressAndIsStoppedWhenTheFeedIsLeft) {
    struct Case {
        std::string address;
        int cancels;
    } cases[] = {{http.url("/v/clip.mp4"), 1}, {"/tmp/clip.mp4", 0}, {"file:///tmp/clip.mp4", 0}};
    for (const auto& c : cases) {
        auto video = post(1, kFriend, WeiboData::kTypeVideo);
        // Replaces the whole list of videos, so the address under test is the only one the post
        // has.
        video["body"]["videos"] = nlohmann::json::array({{{"oUrl", c.address}, {"size", 10}, {"length", 3}}});
        script(kListPath, {nlohmann::json::array({video})});
        auto feed = openFeed(me(), kListPath);
        ASSERT_EQ(feed->datas.size(), 1u);
        auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->cellForRow(*feed->tableView, {0, 0}));
        ASSERT_TRUE(cell);
        // Created for each case before the tap, so stops sent by an earlier case are not counted.
        NotificationRecorder<void> cancels(zpchat::kCancelVideoPlayNotification);
        feed->QV_WeiboCellClickVideoWithIndex(*cell, 0);
        settle(0.3);
        feed->actionQuit();
        settle();
        // The player opened here is told to stop when the feed is left.
        EXPECT_EQ(cancels.count, c.cancels) << c.address;
    }
}

namespace {

// Expanding a long text and folding it again changes the row's height in
// the table: the end of the list stays reachable.
TEST_F(FeedScreenTest, anExpandedTextGrowsItsRowInTheTable) {
    // Twelve sentences make the text long enough to fold, and the comments below it are what would
    // be cut off if the row did not grow.
    nlohmann::json longPost = post(1);
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "Line " + std::to_string(i) + " of a long post, long enough to fold. ";
    longPost["body"]["text"] = text;
    nlohmann::json comments = nlohmann::json::array();
    // Runs from 25 down to 6: the newest 20 comments, while the count set below says 25.
    for (int i = 25; i > 5; --i)
        comments.push_back({{"userId", kMe}, {"nickname", "Me"}, {"time", 1700000000 + i}, {"commentId", "c" + std::to_string(i)},
                            {"body", "Comment " + std::to_string(i)}, {"toNickname", ""}});
    longPost["comments"] = comments;
    longPost["count"]["comment"] = 25;
    // The long post comes last, so a row that did not grow would hide its end past the end of the
    // list.
    script(kListPath, {nlohmann::json::array({post(2), longPost})});
    auto feed = openFeed(me(), kListPath);
    ASSERT_EQ(feed->datas.size(), 2u);
    const auto& p = feed->datas[1];
    // The test makes sense only if the text is folded to begin with.
    ASSERT_TRUE(p->shouldExtend);
    // The last row has to be on screen, or the table has no cell for it.
    feed->tableView->setContentOffset(feed->tableView->maximumContentOffset());
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    const double folded = feed->tableView->contentSize().height;
    auto link = std::dynamic_pointer_cast<platform::Button>(cell->contentView()->viewWithTag(QV_WeiboCell::kExpandLinkTag));
    // Checks that the user has a link to press; the action behind it is then called directly.
    ASSERT_TRUE(link);
    cell->limitAction();
    window->layoutIfNeeded();
    EXPECT_FALSE(p->linesLimit);
    // The whole list grows by what the row gains: a text 240 high that was folded to 100 adds 140.
    // Anything less would put the end of the list out of reach.
    EXPECT_NEAR(feed->tableView->contentSize().height - folded, p->height - p->heightOflimit, 0.5);
    EXPECT_NEAR(feed->tableView->rectForRow({0, 1}).height(),
                feed->heightForRow(*feed->tableView, {0, 1}), 0.5);
    // The row holds all it draws: the comment area ends inside it.
    feed->tableView->setContentOffset(feed->tableView->maximumContentOffset());
    window->layoutIfNeeded();
    // Looked up again, since the table may have given the row another cell when it was laid out at
    // its new height.
    cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_LE(cell->qv_replyContent->frame().maxY(), cell->bounds().height()) << cell->bounds().height();
    // The comments sit in a table of their own, which must be tall enough to show them all without
    // scrolling.
    EXPECT_LE(cell->qv_tableReply->contentSize().height, cell->qv_tableReply->frame().height() + 0.5);
    // The same call folds the text again, and the list must return to its first height.
    cell->limitAction();
    window->layoutIfNeeded();
    EXPECT_NEAR(feed->tableView->contentSize().height, folded, 0.5);
}

} // namespace

// Each way of coming back is tried in turn on one feed, with a different page each time, so a
// reload that did not happen leaves the previous posts and fails.
TEST_F(FeedScreenTest, anOpenFeedShowsWhatChangedElsewhereWhenItsOwnerReturnsToIt) {
    // Posts added and deleted elsewhere (another device, a friend): the
    // feed reads its first page again when it is shown again, without a
    // pull.
    script(kListPath, {posts(100, 3)});
    auto feed = openFeed(me(), kListPath);
    pump(*feed);
    ASSERT_EQ(ids(*feed), (std::vector<std::string>{"p100", "p99", "p98"}));
    // Reads the ids from the cells on screen and not from datas, to prove that the table was
    // redrawn as well. Rows without a cell are left out; a cell without a post gives an empty id.
    const auto rowsShown = [&] {
        std::vector<std::string> shown;
        for (int row = 0; row < feed->tableView->numberOfRows(0); ++row)
            if (auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, row})))
                shown.push_back(cell->weibo() ? cell->weibo()->messageId : "");
        return shown;
    };
    auto over = std::make_shared<platform::ViewController>();
    // How the user comes back, the act that brings it about, and the page the server then has. The
    // first page, for instance, gains p101 and has lost p99.
    struct Return {
        const char* how;
        std::function<void()> come;
        nlohmann::json page;
    } returns[] = {
        // Back from the background, from another window, from a screen
        // opened over it.
        {"foreground", [] { platform::post(zpappshell::kApplicationWillEnterForeground); },
         nlohmann::json::array({post(101), post(100), post(98)})},
        {"window", [] { platform::NotificationCenter::defaultCenter().post(platform::kWindowDidBecomeKeyNotification); },
         nlohmann::json::array({post(102), post(101)})},
        {"pop", [&] { navigation->popViewController(false); }, nlohmann::json::array({post(103)})},
    };
    for (const auto& r : returns) {
        SCOPED_TRACE(r.how);
        // A pop needs something to pop: the other screen is pushed first, and its transition ends
        // before the reply is scripted.
        if (std::string(r.how) == "pop") {
            navigation->pushViewController(over, false);
            settle(platform::ViewController::kTransitionDuration);
        }
        // Scripted before the return, as that is what sends the request.
        script(kListPath, {r.page});
        load(*feed, kListPath, r.come);
        pump(*feed);
        std::vector<std::string> expected;
        // The expected ids come from the scripted page itself, so the order is checked as well.
        for (const auto& p : r.page) expected.push_back(p["msgId"]);
        EXPECT_EQ(ids(*feed), expected);
        window->layoutIfNeeded();
        EXPECT_EQ(rowsShown(), expected);
        // An empty id means the first page was read again, not the one after the last post.
        EXPECT_EQ(http.requestsTo(kListPath).back().formValue("messageId"), "");
    }
}
