// The friend-circle reminder list, headless: reminders in the signed-in
// user's real database, "b/circle/msg/get" answered by the loopback test
// server, the navigation stack in a window on the manual clock.

#include "FeedScreenTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPTabMenuView.h"
#include "ZPBlogRemindVC.h"
#include "ZPTabButton.h"
#include "Image.h"


namespace {

using Remind = ZPBlogRemind;
using Cell = ZPBlogRemindCell;

// Drives the reminder list against real storage: a test stores reminders, opens the list through
// openList(), acts through the table's own methods, and compares the rows, the requests made, the
// top of the navigation stack and the toasts. Reminders must be stored before openList(), because
// the unread ones are fetched there and handed over. Network work moves only while the run loop
// turns and the manual clock advances, so taps that ask the server go through tapRow(), which
// pumps both. The later tests go from single cells and rows to the pixels of the whole window.
class ReminderListTest : public FeedScreenTest {
protected:
    static constexpr int kLike = QV_ZPMessageObject::kTypeBlogLike;
    static constexpr int kComment = QV_ZPMessageObject::kTypeBlogComment;
    static constexpr int kMention = QV_ZPMessageObject::kTypeBlogMention;

    // A reminder as the session stores it; `post` its post id, `kind` the
    // post's type, `preview` the preview text or address.
    static std::shared_ptr<Remind> reminder(const std::string& messageId, int type, const std::string& post = "p1",
                                            int kind = 1, const std::string& preview = "A walk by the sea",
                                            const std::string& content = "Lovely", const std::string& replied = "") {
        auto r = std::make_shared<Remind>();
        r->objectId = post;
        // The sender id depends only on the length of the message id: "c1" gives "20072" and
        // "new3" gives "20074", so ids of equal length share a sender.
        r->fromUserId = "2007" + std::to_string(messageId.size() % 10);
        r->fromUserName = "Bob";
        r->messageId = messageId;
        r->type = type;
        r->msgType = kind;
        r->url = preview;
        r->content = content;
        r->toUserName = replied;
        // The same time for every reminder, so the last-stored-first order the tests expect cannot
        // come from differing times.
        r->timeSend = 1700000000;
        return r;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
    // recorded.
    static void store(const std::shared_ptr<Remind>& r) { ASSERT_TRUE(r->insertObj()); }
    static void storeComments(int count, const std::string& prefix = "c") {
        // Ids count from 1, so prefix "new" with 3 stores new1, new2, new3. A test that stores two
        // batches gives each its own prefix to keep the ids distinct.
        for (int i = 1; i <= count; ++i) store(reminder(prefix + std::to_string(i), kComment));
    }

    // Opened as the feed opens it: the unread ones handed over, or all.
    std::shared_ptr<ZPBlogRemindVC> openList(bool showAll) {
        auto list = std::make_shared<ZPBlogRemindVC>();
        // The flag or the array is set before init(), so the list already knows its mode when it
        // is built. Pushing without animation, settling and laying out then leave frames that can
        // be measured.
        if (showAll)
            list->qv_isShowAll = true;
        else
            list->qv_remindArray = Remind::sharedInstance().doFetchUnread();
        list->init();
        navigation->pushViewController(list, false);
        settle();
        window->layoutIfNeeded();
        return list;
    }
    static std::shared_ptr<Cell> rowCell(ZPBlogRemindVC& list, int row) {
        // Asks the list itself for the cell, whether or not the row is on screen. The result is
        // null when the row's cell is not a reminder cell, so callers check it first.
        return std::dynamic_pointer_cast<Cell>(list.cellForRow(*list.tableView, {0, row}));
    }
    static std::vector<std::string> shownIds(const ZPBlogRemindVC& list) {
        std::vector<std::string> out;
        for (const auto& r : list.qv_remindArray) out.push_back(r->messageId.value_or(""));
        return out;
    }
    // Counts the row that loads earlier reminders too: three unread ones give 4.
    static int rows(ZPBlogRemindVC& list) { return list.numberOfRows(*list.tableView, 0); }
    // Taps the row and runs its request through.
    void tapRow(ZPBlogRemindVC& list, int row, bool expectRequest = true) {
        // Counted before the tap, so requests from an earlier tap cannot satisfy the wait: with 2
        // already made, it waits for the third.
        const size_t before = http.requestsTo(kGetPath).size();
        list.didSelectRow(*list.tableView, {0, row});
        if (expectRequest) {
            EXPECT_TRUE(waitForRequests(kGetPath, before + 1));
        }
        // Time on the manual clock stands still unless advanced, so each check moves it by 0.01.
        // The loop ends once the server holds no request of this list, or when the patience runs
        // out.
        platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.01);
                return !ZPServer::sharedServer().hasRequestsOf(list.weak_from_this());
            },
            kPatienceSeconds);
        // Lets whatever the reply set off, such as a pushed screen or a toast, finish before the
        // caller looks.
        settle();
    }
    static std::vector<std::string> toasts() {
        std::vector<std::string> out;
        // Only toasts are collected; a test that must rule out every kind of presentation looks at
        // items() instead.
        for (const auto& t : platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::Toast}))
            out.push_back(t->message());
        return out;
    }
};

TEST_F(ReminderListTest, eachRowShowsWhoDidWhatWhenAndThePostsPreview) {
    struct Case {
        const char* name;
        std::shared_ptr<Remind> remind;
        std::string comment; // the label's text ("<key>|<rest>": the key's text, then the rest); "" hidden
        bool heart;
        std::string previewText; // "" hidden
        bool previewImage;
    };
    // Each post type from 1 to 6 appears once: type 1 shows its preview as text, types 2, 3 and 4
    // as an image, and types 5 and 6 show neither.
    const Case cases[] = {
        {"like of a text post", reminder("l1", kLike, "p1", 1, "A walk"), "", true, "A walk", false},
        {"comment on a picture post", reminder("c1", kComment, "p2", 2, "http://127.0.0.1:1/a.jpg", "Lovely"),
         "Lovely", false, "", true},
        {"reply on a voice post", reminder("c2", kComment, "p3", 3, "http://127.0.0.1:1/v.amr", "Sure", "Cy"),
         "Reply Cy: Sure", false, "", true},
        {"mention in a video post", reminder("m1", kMention, "p4", 4, "http://127.0.0.1:1/v.mp4"),
         "ZP_AndMentionYouAtTheAameTime|", false, "", true},
        {"comment on a link post", reminder("c3", kComment, "p5", 6, "http://127.0.0.1:1/page"), "Lovely", false, "",
         false},
        {"comment on a file post", reminder("c4", kComment, "p6", 5, "plan.pdf"), "Lovely", false, "", false},
    };
    for (const auto& c : cases) store(c.remind);
    auto list = openList(true);
    // Text before a bar is a key looked up in the current language, and what follows is appended.
    // Text without a bar, such as "Reply Cy: Sure", is compared as it stands, which ties those
    // cases to English.
    const auto expectedComment = [&](const std::string& text) {
        const size_t bar = text.find('|');
        return bar == std::string::npos ? text : localized(text.substr(0, bar)) + text.substr(bar + 1);
    };
    ASSERT_EQ(rows(*list), 6) << "every reminder, no row for earlier ones";
    // The last stored first; one cell refilled over and over shows each
    // row from its own reminder alone.
    auto reused = std::make_shared<Cell>();
    reused->init();
    for (int i = 0; i < 6; ++i) {
        // The list runs opposite to the storing order: row 0 is cases[5], the file post, and row 5
        // is cases[0], the like.
        const Case& c = cases[5 - i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list->qv_remindArray[static_cast<size_t>(i)]->messageId, c.remind->messageId);
        auto cell = rowCell(*list, i);
        ASSERT_TRUE(cell);
        // Only the first row shows the line along its top.
        EXPECT_EQ(cell->qv_toplineView->isHidden(), i != 0);
        // Both cells face the same checks. The reused one still carries the previous row's state,
        // so a heart, image or play button that a refresh fails to hide shows up here.
        for (const auto& shown : {cell, reused}) {
            if (shown == reused) reused->QV_doRefresh(*c.remind);
            EXPECT_EQ(shown->nameLabel->text(), "Bob");
            EXPECT_EQ(shown->commentLabel->isHidden(), c.comment.empty());
            if (!c.comment.empty()) {
                EXPECT_EQ(shown->commentLabel->text(), expectedComment(c.comment));
            }
            EXPECT_EQ(shown->praiseImageView->isHidden(), !c.heart);
            EXPECT_FALSE(shown->timeLabel->text().empty());
            EXPECT_EQ(shown->descLabel->isHidden(), c.previewText.empty());
            if (!c.previewText.empty()) {
                EXPECT_EQ(shown->descLabel->text(), c.previewText);
            }
            EXPECT_EQ(shown->descImageView->isHidden(), !c.previewImage);
            EXPECT_FALSE(shown->descImageView->isUserInteractionEnabled());
            // The button may not exist at all in a cell, so a null one counts as not shown. In the
            // reused cell it may exist from an earlier row and must then be hidden.
            EXPECT_EQ(shown->pauseBtn && !shown->pauseBtn->isHidden(), c.remind->msgType == 3);
            EXPECT_EQ(shown->videoPlayBtn && !shown->videoPlayBtn->isHidden(), c.remind->msgType == 4);
            EXPECT_DOUBLE_EQ(shown->lineView->frame().y(), Cell::kBaseHeight - 0.5);
            EXPECT_DOUBLE_EQ(shown->suSeparateLine->frame().height(), shown->lineView->frame().y());
        }
    }
    // The reply's name in its own colour.
    const auto reply = Cell::commentText(*cases[2].remind);
    // Index of the first letter of the name: with "Reply Cy: Sure" the word takes 5 characters and
    // the space 1, so 6 is the "C". Index 0 lies in the word itself and serves as the colour to
    // differ from.
    const size_t nameAt = localized("ZP_Reply").size() + 1;
    EXPECT_NE(reply.attributesAt(nameAt).foregroundColor, reply.attributesAt(0).foregroundColor);
}

TEST_F(ReminderListTest, aLongCommentMakesTheRowTallerAndAShortOneInTheSameCellIsBackTo85) {
    std::string longText;
    // Twelve copies of 26 characters make 312, far more than one line of the label holds.
    for (int i = 0; i < 12; ++i) longText += "a long comment that wraps ";
    const auto tall = reminder("c1", kComment, "p1", 1, "x", longText);
    const auto shortOne = reminder("c2", kComment);
    const auto like = reminder("l1", kLike);
    const double tallHeight = Cell::rowHeight(*tall);
    EXPECT_GT(tallHeight, Cell::kBaseHeight);
    // A tall row is the measured comment plus a fixed extra, while a short comment and a like,
    // which has no comment, both keep the base height.
    EXPECT_DOUBLE_EQ(tallHeight, Cell::commentHeight(*tall) + Cell::kTallExtra);
    EXPECT_DOUBLE_EQ(Cell::rowHeight(*shortOne), Cell::kBaseHeight);
    EXPECT_DOUBLE_EQ(Cell::rowHeight(*like), Cell::kBaseHeight);

    auto cell = std::make_shared<Cell>();
    cell->init();
    // The order matters: the tall reminder goes first, so the short one has to undo both the moved
    // bottom line and the enlarged comment label.
    cell->QV_doRefresh(*tall);
    EXPECT_DOUBLE_EQ(cell->lineView->frame().y(), tallHeight - 0.5);
    cell->QV_doRefresh(*shortOne);
    EXPECT_DOUBLE_EQ(cell->lineView->frame().y(), Cell::kBaseHeight - 0.5);
    EXPECT_DOUBLE_EQ(cell->commentLabel->frame().height(), Cell::kCommentLineHeight);
}

TEST_F(ReminderListTest, theUnreadHandedOverComeWithARowThatLoadsEveryReminder) {
    storeComments(2, "old");
    // Marks the first batch as read, so only the three stored after it are handed over as unread.
    ASSERT_TRUE(Remind::sharedInstance().updateUnread());
    storeComments(3, "new");
    auto list = openList(false);
    // Rows 0 to 2 are the unread reminders and row 3 is the one that loads the rest.
    ASSERT_EQ(rows(*list), 4);
    EXPECT_TRUE(list->isMoreRow(3));
    EXPECT_DOUBLE_EQ(list->heightForRow(*list->tableView, {0, 3}), ZPBlogRemindVC::kMoreRowHeight);
    auto more = list->cellForRow(*list->tableView, {0, 3});
    ASSERT_TRUE(more && !more->contentView()->subviews().empty());
    auto label = std::dynamic_pointer_cast<platform::Label>(more->contentView()->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), localized("ZP_GetPreviousMessage"));
    EXPECT_EQ(Remind::sharedInstance().countUnread(), 3) << "opening the list marks nothing read";

    // The earlier reminders come from the local store, so no request is expected and tapRow() must
    // not wait for one.
    tapRow(*list, 3, false);
    EXPECT_TRUE(http.requestsTo(kGetPath).empty());
    EXPECT_EQ(shownIds(*list), (std::vector<std::string>{"new3", "new2", "new1", "old2", "old1"}));
    // Three new and two old ones; the loading row has gone, otherwise this would be 6.
    EXPECT_EQ(rows(*list), 5);
    EXPECT_FALSE(list->isHaveMore);

    // Nothing unread: the one row that loads them all.
    ASSERT_TRUE(Remind::sharedInstance().updateUnread());
    auto empty = openList(false);
    EXPECT_EQ(rows(*empty), 1);
    EXPECT_TRUE(empty->isMoreRow(0));
}

TEST_F(ReminderListTest, a150ReminderListShowsThemAllAndTheFeedAndTabCount150And99Plus) {
    storeComments(150);
    // The tab menu is in place before the feed opens, so its third button can take the count. The
    // feed's label gives the exact number, while the badge stops at "99+".
    auto main = installMainTabMenu();

    script(kListPath, {posts(5, 2)});
    auto feed = openFeed(me(), kListPath);
    ASSERT_TRUE(feed->qv_remindLabel);
    EXPECT_EQ(feed->qv_remindLabel->text(), "150" + localized("ZP_PieceNewMessage"));
    EXPECT_EQ(main->tb->arrayBtns[2]->qv_bage(), "99+");

    auto list = openList(false);
    // 150 unread reminders plus the loading row; the list opened with everything has no such row
    // and stays at 150.
    EXPECT_EQ(rows(*list), 151);
    auto all = openList(true);
    EXPECT_EQ(rows(*all), 150);
    // Neither opening the feed nor opening the list in either mode marks anything as read.
    EXPECT_EQ(Remind::sharedInstance().countUnread(), 150);
}

TEST_F(ReminderListTest, aTapOpensThePostInDetailModeAndAGonePostShowsTheToast) {
    store(reminder("c1", kComment, "p7"));
    store(reminder("c2", kComment, "p8"));
    store(reminder("c3", kComment, ""));
    auto list = openList(true);
    ASSERT_EQ(shownIds(*list), (std::vector<std::string>{"c3", "c2", "c1"}));

    // Without a post id nothing is asked.
    tapRow(*list, 0, false);
    EXPECT_TRUE(http.requestsTo(kGetPath).empty());
    EXPECT_EQ(navigation->topViewController(), list);

    // The post is there: the list asks, then the feed opens it and asks again.
    script(kGetPath, {post(7, kFriend)});
    tapRow(*list, 2);
    EXPECT_EQ(list->detailMsgId, "p7");
    // The total is counted here: one request from the list checking that the post exists, and one
    // from the detail screen that then opens.
    ASSERT_TRUE(waitForRequests(kGetPath, 2));
    auto detail = std::dynamic_pointer_cast<QV_WeiboViewControlle>(navigation->topViewController());
    ASSERT_TRUE(detail);
    pump(*detail);
    EXPECT_TRUE(detail->isDetail);
    EXPECT_EQ(detail->qv_detailMsgId, "p7");
    // The field "messageId" carries the post's id, p7, not the reminder's own id, c1.
    for (const auto& asked : http.requestsTo(kGetPath)) EXPECT_EQ(asked.formValue("messageId"), "p7");
    EXPECT_EQ(ids(*detail), (std::vector<std::string>{"p7"}));
    EXPECT_TRUE(toasts().empty());
    // Takes the detail screen off the stack and drops the test's hold on it, so the list is on top
    // again for the part that follows.
    navigation->popViewController(false);
    detail.reset();
    settle();

    // Gone meanwhile: an empty reply (an object or null) gives the toast and
    // the list stays as it is.
    for (const nlohmann::json& gone : {nlohmann::json::object(), nlohmann::json()}) {
        // Cleared in each round, so the check below sees exactly the one toast of this reply and
        // not the previous round's.
        platform::PresentationList::shared().resetForTesting();
        script(kGetPath, {gone});
        const auto askedFor = [&](const std::string& id) {
            size_t n = 0;
            // The comparison adds 1 or 0, so only requests for the given post count; those for p7
            // made earlier are left out.
            for (const auto& asked : http.requestsTo(kGetPath)) n += asked.formValue("messageId") == id;
            return n;
        };
        const size_t before = askedFor("p8");
        tapRow(*list, 1);
        EXPECT_EQ(askedFor("p8"), before + 1);
        EXPECT_EQ(navigation->topViewController(), list);
        EXPECT_EQ(toasts(), (std::vector<std::string>{localized("ZP_FriendCircleDeleted")}));
        EXPECT_EQ(rows(*list), 3);
    }
    // The language setting and the loaded texts are changed together, and both are put back to
    // English afterwards because other expectations contain English text.
    platform::UserDefaults::standard().set("kLocalLanguage", std::string("zh"));
    QV_ZPConstant::sharedConstant().resetlocalized();
    EXPECT_EQ(localized("ZP_FriendCircleDeleted"), "该朋友圈已被删除！");
    platform::UserDefaults::standard().set("kLocalLanguage", std::string("en"));
    QV_ZPConstant::sharedConstant().resetlocalized();
}

TEST_F(ReminderListTest, aFailedPostRequestShowsNothing) {
    store(reminder("c1", kComment, "p7"));
    http.on("POST", kGetPath, [](const RecordedRequest&, TestReply& reply) {
        reply = TestReply::json(nlohmann::json{{"resultCode", 0}, {"resultMsg", "no such post"}}.dump());
    });
    auto list = openList(true);
    // Cleared after the list has opened, so anything found at the end can only come from the tap.
    platform::PresentationList::shared().resetForTesting();
    tapRow(*list, 0);
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_TRUE(platform::PresentationList::shared().items().empty());
}

TEST_F(ReminderListTest, clearEmptiesTheListAndTheStore) {
    storeComments(3);
    auto list = openList(false);
    ASSERT_TRUE(list->qv_clearButton);
    EXPECT_EQ(list->qv_clearButton->title(), localized("ZP_Clear"));
    EXPECT_TRUE(driver->tap(list->qv_clearButton));
    settle();
    // Zero means that the loading row is gone as well, not just the three reminders.
    EXPECT_EQ(rows(*list), 0);
    EXPECT_FALSE(list->isHaveMore);
    // doFetch() is asked rather than the unread count, since reminders merely marked as read would
    // also leave that at 0.
    EXPECT_TRUE(Remind::sharedInstance().doFetch().empty());
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(rows(*openList(true)), 0) << "and stays empty when opened again";
}

TEST_F(ReminderListTest, picturePreviewsLoadOnlyFromWebAddresses) {
    ScopedDesktopImageLoader loader;
    const auto placeholder = QV_SkinManage::imageNamed(Cell::kPlaceholderImage);
    // Checked first, because two null images would compare equal below and prove nothing.
    ASSERT_TRUE(placeholder);
    // The second address contains "http" without starting with it, so a plain search for that word
    // would wrongly accept it.
    const std::string refused[] = {"file:///etc/passwd", "javascript:alert('http')", "ftp://127.0.0.1/a.jpg",
                                   "/tmp/a.jpg", ""};
    auto cell = std::make_shared<Cell>();
    cell->init();
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(Cell::isLoadablePreview(url));
        cell->QV_doRefresh(*reminder("c1", kComment, "p1", 2, url));
        EXPECT_FALSE(cell->descImageView->isHidden());
        EXPECT_EQ(cell->descImageView->image(), placeholder);
    }
    // A web address is asked for.
    http.reply("GET", "/pic/a.jpg", TestReply::text("not really a picture"));
    const std::string web = http.baseUrl() + "/pic/a.jpg";
    EXPECT_TRUE(Cell::isLoadablePreview(web));
    cell->QV_doRefresh(*reminder("c2", kComment, "p1", 2, web));
    EXPECT_TRUE(waitForRequests("/pic/a.jpg", 1));
}

// The list as it shows: a like, a comment on a picture post (a picture
// served by the test server), a reply on a text post, a mention in a voice
// post; pixel-checked, the PNG written under the snapshot folder.
TEST_F(ReminderListTest, aSnapshotOfTheList) {
    ScopedDesktopImageLoader loader;
    TestReply png;
    // As fractions this red is about 0.88 red and 0.19 green, which meets the limits of the pixel
    // check below: above 0.8 and below 0.3.
    png.body = platform::Image::solidColor(platform::Color::fromRgb(0xE03030), {120, 120})->pngData();
    png.contentType = "image/png";
    http.reply("GET", "/pic/red.png", png);

    // Stored from the bottom row up, so the like ends in row 0 and the mention in row 3; row 4 is
    // the loading row.
    store(reminder("m1", kMention, "p4", 3, http.baseUrl() + "/v/voice.amr"));
    store(reminder("c2", kComment, "p3", 1, "Rain, wind, and then sun", "Sure, see you there", "Cy"));
    store(reminder("c1", kComment, "p2", 2, http.baseUrl() + "/pic/red.png", "What a view"));
    store(reminder("l1", kLike, "p1", 1, "A walk by the sea"));
    auto list = openList(false);
    ASSERT_EQ(rows(*list), 5);
    EXPECT_TRUE(waitForRequests("/pic/red.png", 1));
    // The wait above shows only that the picture was asked for. The condition never becomes true,
    // so each round runs its full 0.1 seconds, giving the picture time to arrive, decode and be
    // drawn.
    for (int round = 0; round < 5; ++round) {
        platform::RunLoop::main().runUntil([&] {
            clock->advance(0.02);
            return false;
        }, 0.1);
        settle();
    }
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("reminder_list");
    if (!path.empty()) std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const auto frameOf = [&](const std::shared_ptr<platform::View>& v) {
        // A missing or hidden view gives an empty area, so a pixel count over it fails the check
        // instead of measuring whatever lies in its place.
        return v && !v->isHidden() ? driver->visibleFrame(*v) : platform::Rect();
    };
    const auto inked = [&](const platform::Rect& area) {
        // Any pixel clearly different from white counts as ink, whatever its colour.
        return probe.count(area, [](platform::Color c) { return !PixelProbe::near(c, platform::Color::whiteColor(), 0.1); });
    };
    const auto cellAt = [&](int row) {
        // Taken from the table, unlike rowCell(), because the pixels must belong to the cells
        // actually on screen.
        return std::dynamic_pointer_cast<Cell>(list->tableView->cellForRowAtIndexPath({0, row}));
    };
    // The like: the name inked, the heart in the names' blue.
    auto like = cellAt(0);
    ASSERT_TRUE(like);
    EXPECT_GT(inked(frameOf(like->nameLabel)), 20);
    const auto heart = frameOf(like->praiseImageView);
    ASSERT_GT(heart.width(), 0);
    EXPECT_GT(probe.count(heart, [](platform::Color c) { return c.blue > c.red + 0.15; }), 20) << "the heart";
    EXPECT_GT(inked(frameOf(like->descLabel)), 20) << "the text preview";
    // The comment on the picture post: its comment inked, the picture red.
    auto picture = cellAt(1);
    ASSERT_TRUE(picture);
    EXPECT_GT(inked(frameOf(picture->commentLabel)), 20);
    const auto preview = frameOf(picture->descImageView);
    ASSERT_GT(preview.width(), 0);
    const int redPixels = probe.count(preview, [](platform::Color c) { return c.red > 0.8 && c.green < 0.3; });
    EXPECT_GT(redPixels, preview.width() * preview.height() * 0.8) << PixelProbe::describe(probe.at(preview.center()));
    // The reply: the replied-to name in its own colour among the text.
    auto reply = cellAt(2);
    ASSERT_TRUE(reply);
    // Thin, smoothed letters hold few pixels of the pure colour, hence the loose tolerance and the
    // low count.
    EXPECT_GT(probe.count(frameOf(reply->commentLabel),
                          [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x5B6998), 0.12); }),
              5);
    // The mention in a voice post: the play mark over the avatar.
    auto voice = cellAt(3);
    ASSERT_TRUE(voice && voice->pauseBtn);
    EXPECT_GT(inked(frameOf(voice->pauseBtn)), 100);
    // Each row closes with its light line; the clear button's title in the
    // header title's colour.
    const auto line = frameOf(like->lineView);
    // The line begins half a point above the row's end, so 0.25 further down hits its middle. 0xF0
    // is about 0.94, which puts pure white just outside the 0.05 tolerance.
    EXPECT_TRUE(PixelProbe::near(probe.at({line.center().x, line.y() + 0.25}), platform::Color::fromRgb(0xF0F0F0), 0.05))
        << PixelProbe::describe(probe.at({line.center().x, line.y() + 0.25}));
    const auto clear = frameOf(list->qv_clearButton);
    ASSERT_GT(clear.width(), 0);
    const auto titleColor = list->qv_headerTitle->textColor();
    // The corner pixel stands for the button's background. If the title had nearly that colour,
    // the count below would pass on background alone.
    EXPECT_FALSE(PixelProbe::near(titleColor, probe.at({clear.x() + 1, clear.y() + 1}), 0.3)) << "a title that shows";
    EXPECT_GT(probe.count(clear, [&](platform::Color c) { return PixelProbe::near(c, titleColor, 0.15); }), 20);
}

} // namespace
