// The post row: counts on the buttons, the author's name from the friend
// rows, the footer and its height, the voice bar, the file and link cards,
// the comment rows and their taps, the avatar tap, the picture grid made a
// loop turn later, and the notifications of the text's links.

#include "FeedCellTestSupport.h"

#include "MatchParser.h"
#include "NotificationCenter.h"
#include "QV_WeiboCellNotifications.h"
#include "QV_SkinManage.h"
#include "QV_ZPUserInfo_QVVC.h"

#include <gtest/gtest.h>

namespace {

// Checks one post row at a time: a test builds a post, fills in its fields, shows it in a row,
// then reads the row's subviews or taps them and looks at what reached the host, the navigation, a
// delegate or a notification. Fields have to be set before the row gets the post, because the row
// derives its frames and titles from them. Tests that depend on what happens between two loop
// turns, or on a table reloading, build the cell by hand instead of calling show. Most tests walk
// a table of cases, each with a fresh post.
TEST_F(FeedCellTest, CountsFromAHundredShowNinetyNinePlus) {
    struct Case {
        int count;
        const char* shown;
    };
    for (const Case& c : {Case{0, "0"}, Case{99, "99"}, Case{100, "99+"}, Case{1234, "99+"}}) {
        EXPECT_EQ(QV_WeiboCell::getMaxValue(c.count), c.shown) << c.count;
        auto p = makePost(WeiboData::kTypeText);
        p->praiseCount = c.count;
        p->commentCount = c.count;
        auto cell = show(p);
        EXPECT_EQ(cell->qv_btnLike->title(), c.shown) << c.count;
        EXPECT_EQ(cell->qv_btnReply->title(), c.shown) << c.count;
    }
}

// Matching is case-sensitive: "pdf" gives 10, but "PDF" gives 9, the same value as an empty or
// unlisted extension.
TEST_F(FeedCellTest, FileTypesByExactExtension) {
    struct Case {
        const char* ext;
        int type;
    };
    for (const Case& c : {Case{"jpg", 1}, Case{"gif", 1}, Case{"mp3", 2}, Case{"mov", 3}, Case{"pptx", 4},
                          Case{"xls", 5}, Case{"docx", 6}, Case{"rar", 7}, Case{"txt", 8}, Case{"pdf", 10},
                          Case{"PDF", 9}, Case{"", 9}, Case{"exe", 9}})
        EXPECT_EQ(QV_WeiboCell::fileTypeWithExt(c.ext), c.type) << c.ext;
}

TEST_F(FeedCellTest, TheFooterShowsWhileTheLoadedCommentsFillTheirPages) {
    struct Case {
        int loaded;
        int counted;
        bool footer;
    };
    // The footer depends on the loaded comments alone. With 20 of 20 it still shows, since a full
    // page does not tell whether another follows; 19 is a short page, and 0 does not count as a
    // full one.
    for (const Case& c : {Case{20, 25, true}, Case{20, 20, true}, Case{19, 19, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.loaded << " loaded of " << c.counted);
        auto p = makePost(WeiboData::kTypeText);
        addComments(*p, c.loaded);
        p->commentCount = c.counted;
        // The like keeps the reply area in use even in the case without comments, so the 6 points
        // in the height below apply to all four cases. The expand test, which adds neither likes
        // nor comments, expects a height without them.
        p->praises.push_back(makeLike(kBob, "Bob"));
        auto cell = show(p);
        // The rows are the loaded comments, whatever the post counts.
        EXPECT_EQ(cell->qv_tableReply->numberOfRows(0), c.loaded);
        EXPECT_EQ(cell->qv_tableReply->tableFooterView() == cell->moreLabel, c.footer);
        EXPECT_EQ(QV_WeiboCell::showsMoreFooter(*p), c.footer);
        const double F = c.footer ? QV_WeiboCell::kMoreFooterHeight : 0;
        // With the footer the area is 23 points higher: 23 + replyHeight + 30, against replyHeight
        // + 30 without it.
        EXPECT_DOUBLE_EQ(cell->qv_replyContent->frame().height(), F + p->replyHeight + 30);
        // The row's height counts the footer's 23 points whenever it shows.
        ASSERT_FALSE(p->shouldExtend);
        const float withoutFooter = p->height + p->imageHeight + 80 + 6 + p->replyHeight;
        EXPECT_FLOAT_EQ(QV_WeiboCell::getHeightByContent(*p), withoutFooter + static_cast<float>(F));
    }
}

// The expected widths follow 70 + 8 per second, capped at 200: 5 seconds give 110, 16 give 198,
// and 17 would give 206 but stop at 200. Lengths of 0 and -3 are raised to 1 second, hence 78.
TEST_F(FeedCellTest, TheVoiceBarGrowsEightPointsASecondUpToAHundredThirtyMore) {
    // The widths in the table are those for a screen 375 points wide, so the test stops here on
    // any other width instead of failing case by case.
    ASSERT_EQ(platform::Screen::width(), 375);
    struct Case {
        double timeLen;
        int64_t shownSeconds;
        double width;
    };
    for (const Case& c : {Case{0, 1, 78}, Case{-3, 1, 78}, Case{5, 5, 110}, Case{16, 16, 198}, Case{17, 17, 200},
                          Case{120, 120, 200}}) {
        SCOPED_TRACE(c.timeLen);
        auto p = makePost(WeiboData::kTypeVoice);
        ObjUrlData clip;
        clip.url = "http://127.0.0.1:1/voice/a.amr";
        clip.timeLen = c.timeLen;
        p->audios.push_back(clip);
        auto cell = show(p);
        // The row writes the corrected length back into the post's own record: a clip that came
        // with -3 holds 1 after the row was shown.
        EXPECT_EQ(p->audios.front().timeLen, static_cast<double>(c.shownSeconds));
        EXPECT_EQ(cell->qv_audioPlayer->qv_timeLen(), c.shownSeconds);
        EXPECT_DOUBLE_EQ(cell->qv_audioPlayer->qv_frame().width(), c.width);
        EXPECT_DOUBLE_EQ(cell->qv_imageContent->frame().height(), weibocell::kVoiceBarHeight);
        EXPECT_EQ(cell->qv_audioPlayer->qv_tapView->superview(), cell->qv_imageContent);
    }
}

// Only the https address leaves the player with an audio file. A file: address, a bare local path
// and an empty address all leave it empty, so a post cannot make the row open something on the
// local disk.
TEST_F(FeedCellTest, VoiceLoadsOnlyFromAWebAddress) {
    struct Case {
        const char* url;
        bool loads;
    };
    for (const Case& c : {Case{"https://h.example/v/a.amr", true}, Case{"file:///etc/passwd", false},
                          Case{"/tmp/a.amr", false}, Case{"", false}}) {
        auto p = makePost(WeiboData::kTypeVoice);
        ObjUrlData clip;
        clip.url = c.url;
        clip.timeLen = 3;
        p->audios.push_back(clip);
        auto cell = show(p);
        EXPECT_EQ(cell->qv_audioPlayer->qv_audioFile().empty(), !c.loads) << c.url;
    }
}

TEST_F(FeedCellTest, AFileCardShowsTheNameOrTheAddressesLastComponent) {
    struct Case {
        const char* name;
        const char* url;
        const char* shown;
    };
    for (const Case& c : {Case{"Plan.docx", "http://h/f/x1", "Plan.docx"},
                          Case{"", "http://h/files/report.pdf", "report.pdf"},
                          Case{"", "http://h/files/report.pdf?sig=1#p2", "report.pdf"},
                          Case{"", "http://h/files/", "files"}}) {
        SCOPED_TRACE(c.url);
        auto p = makePost(WeiboData::kTypeFile);
        ObjUrlData file;
        file.name = c.name;
        file.url = c.url;
        p->files.push_back(file);
        auto cell = show(p);
        EXPECT_EQ(cell->qv_fileTitleLabel->text(), c.shown);
        EXPECT_FALSE(cell->fileView->isHidden());
        EXPECT_TRUE(cell->typeView->image());
    }
}

TEST_F(FeedCellTest, TheLinkCardIsSeventyAndTheFileCardAHundredPointsHigh) {
    struct Case {
        int type;
        double file, share;
    };
    for (const Case& c : {Case{WeiboData::kTypeLink, 0, 70}, Case{WeiboData::kTypeFile, 100, 0},
                          Case{WeiboData::kTypeText, 0, 0}}) {
        SCOPED_TRACE(c.type);
        // The link fields are filled for all three types and no file is added to any, so the
        // cards' heights are shown to follow the post's type and not which fields are set.
        auto p = makePost(c.type);
        p->sdkTitle = "A page";
        p->sdkUrl = "http://h/page";
        auto cell = show(p);
        EXPECT_DOUBLE_EQ(cell->fileView->frame().height(), c.file);
        EXPECT_DOUBLE_EQ(cell->shareView->frame().height(), c.share);
        EXPECT_EQ(cell->shareView->isHidden(), c.share == 0);
        EXPECT_EQ(cell->fileView->isHidden(), c.file == 0);
        if (c.share > 0) {
            EXPECT_EQ(cell->shareTitle->text(), "A page");
        }
        // The cards lie between the media and the action row.
        EXPECT_DOUBLE_EQ(cell->qv_replyContent->frame().y(), cell->qv_imageContent->frame().maxY() + 5 + c.file + c.share);
    }
}

TEST_F(FeedCellTest, TappingOnesOwnCommentShowsTheToastOthersOpenTheReply) {
    auto p = makePost(WeiboData::kTypeText);
    p->replys.push_back(makeComment(1, kMe, "Me", "mine"));
    p->replys.push_back(makeComment(2, kBob, "Bob", "his"));
    // Two rows of 24 points after the 6 at the top. The height is set by hand because the comments
    // were pushed straight into the list; the row's height relies on it.
    p->replyHeight = 6 + 48;
    auto cell = show(p);

    // One's own comment has to be tapped first: that no reply was opened can only be checked while
    // no other tap has filled qv_replyDataTemp. The post is still recorded as selected.
    ASSERT_TRUE(driver->tap(cell->qv_tableReply->cellForRowAtIndexPath({0, 0})));
    EXPECT_EQ(tips(), (std::vector<std::string>{localized("ZP_NoReplyMyself")}));
    EXPECT_FALSE(host->qv_replyDataTemp);
    EXPECT_EQ(host->qv_selectWeiboData, p);

    ASSERT_TRUE(driver->tap(cell->qv_tableReply->cellForRowAtIndexPath({0, 1})));
    ASSERT_TRUE(host->qv_replyDataTemp);
    // The reply runs from the reader to the comment's author: userId is the reader's, while
    // toUserId and toNickName are taken from the tapped comment.
    EXPECT_EQ(host->qv_replyDataTemp->userId, std::optional<std::string>(kMe));
    EXPECT_EQ(host->qv_replyDataTemp->toUserId, std::optional<std::string>(kBob));
    EXPECT_EQ(host->qv_replyDataTemp->toNickName, std::optional<std::string>("Bob"));
    EXPECT_EQ(host->qv_selectQV_WeiboCell, cell);
}

TEST_F(FeedCellTest, TheSystemAccountsAvatarOpensNoProfile) {
    struct Case {
        const char* author;
        bool opens;
    };
    for (const Case& c : {Case{"10000", false}, Case{kBob, true}}) {
        SCOPED_TRACE(c.author);
        // Takes away a profile that an earlier case pushed. Without it that profile would still be
        // on top and a case expecting none would fail, depending on the order of the cases.
        navigation->popToRootViewController(false);
        auto cell = show(makePost(WeiboData::kTypeText, c.author));
        ASSERT_TRUE(driver->tap(*cell->mLogo));
        driver->wait(0.5);
        auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
        // The cast gives null when some other controller is on top, which is how "no profile
        // opened" is seen.
        EXPECT_EQ(static_cast<bool>(profile), c.opens);
        if (profile) {
            EXPECT_EQ(profile->qv_userId, c.author);
            EXPECT_EQ(profile->qv_fromAddType, 6);
        }
    }
}

TEST_F(FeedCellTest, EmoticonCodesInCommentsStayAsTyped) {
    auto p = makePost(WeiboData::kTypeText);
    p->replys.push_back(makeComment(1, kBob, "Bob", "Nice [微笑][/smile] :)"));
    p->replyHeight = 30;
    auto cell = show(p);
    auto row = std::dynamic_pointer_cast<ReplyCell>(cell->qv_tableReply->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label()->text(), "Bob: Nice [微笑][/smile] :)");
    // The text alone could match while a picture stood in for a code, so each run is also checked
    // to carry no attachment.
    for (const auto& run : row->label()->attributedText().runs()) EXPECT_FALSE(run.attributes.attachment);
}

TEST_F(FeedCellTest, ThePictureGridIsMadeALoopTurnLaterForThePostStillShown) {
    auto pictures = makePost(WeiboData::kTypeImages);
    ObjUrlData picture;
    picture.url = "http://127.0.0.1:1/p/a.jpg";
    picture.mime = "image/pic";
    pictures->larges = {picture};
    pictures->smalls = {picture};
    pictures->imageHeight = 120;

    // Built by hand rather than with show, so that the loop does not run between setWeibo and the
    // check that no grid exists yet.
    auto cell = std::make_shared<QV_WeiboCell>();
    cell->init();
    cell->setWeibo(pictures);
    EXPECT_FALSE(cell->imageControl);
    driver->settle();
    ASSERT_TRUE(cell->imageControl);
    EXPECT_EQ(cell->imageControl->superview(), cell->qv_imageContent);
    EXPECT_EQ(cell->imageControl->qv_larges.size(), 1u);

    // Given another post before the turn, the row makes no grid.
    cell->setWeibo(pictures);
    // No loop turn passes between the two calls, so the grid work of the picture post is still
    // pending when the text post arrives. When it runs it must find that its post is gone, and the
    // grid made earlier must be gone too.
    cell->setWeibo(makePost(WeiboData::kTypeText));
    driver->settle();
    EXPECT_FALSE(cell->imageControl);
    EXPECT_TRUE(cell->qv_imageContent->subviews().empty());
}

TEST_F(FeedCellTest, LinksAndNumbersOfTheTextArePostedAsNotifications) {
    NotificationRecorder<std::string> urls(zpfeedcell::kCellTouchUrlNotification);
    NotificationRecorder<std::string> phones(zpfeedcell::kCellTouchPhoneNotification);
    auto cell = show(makePost(WeiboData::kTypeText));
    // Calls the label's callbacks directly, without layout or hit testing; a real tap on a link is
    // covered by a later test. Each recorder must hold just one entry, so an address is not posted
    // as a number as well, nor the reverse.
    cell->coreLabelLinkClick(*cell->content, "http://h.example/a");
    cell->coreLabelPhoneClick(*cell->content, "0755-1234567");
    EXPECT_EQ(urls.objects, (std::vector<std::string>{"http://h.example/a"}));
    EXPECT_EQ(phones.objects, (std::vector<std::string>{"0755-1234567"}));
}

} // namespace

namespace {

// What the row hands its delegate.
struct FeedCellDelegateRecorder : QV_WeiboCellDelegate {
    std::vector<std::pair<std::string, std::string>> shared;
    std::vector<int> videos;
    void QV_WeiboCellShareUrlActionWithUrl(QV_WeiboCell&, const std::string& url, const std::string& title) override {
        shared.emplace_back(url, title);
    }
    void QV_WeiboCellClickVideoWithIndex(QV_WeiboCell&, int index) override { videos.push_back(index); }
};

// A table of one row holding the post's row, as the feed screen's.
struct FeedCellOneRowTable : platform::TableViewDataSource, platform::TableViewDelegate {
    std::shared_ptr<QV_WeiboCell> cell;
    std::shared_ptr<WeiboData> post;
    // Counts how often the table asked for the row. It goes up once for the first layout and once
    // per reload, which is how the expand test sees that a tap reloaded it.
    int configured = 0;
    int numberOfRows(platform::TableView&, int) override { return 1; }
    // The same cell is handed back on each reload, so it has to replace what an earlier setup left
    // in it. setWeibo comes first, then setupData.
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override {
        ++configured;
        cell->setWeibo(post);
        cell->setupData();
        return cell;
    }
    // Read from the post alone, so the post's fold state has to be changed before the table asks
    // again, or the row keeps its old height.
    double heightForRow(platform::TableView&, const platform::IndexPath&) override {
        return QV_WeiboCell::getHeightByContent(*post);
    }
};

TEST_F(FeedCellTest, TheLinkCardAndThePlayButtonGoToTheDelegate) {
    auto recorder = std::make_shared<FeedCellDelegateRecorder>();
    auto link = makePost(WeiboData::kTypeLink);
    link->sdkUrl = "http://h.example/page";
    link->sdkTitle = "A page";
    // The 7 given to show is the index the delegate gets back below when the video is played.
    auto cell = show(link, 20, 7);
    cell->delegate = recorder;
    ASSERT_TRUE(driver->tap(*cell->shareView));
    EXPECT_EQ(recorder->shared, (std::vector<std::pair<std::string, std::string>>{{"http://h.example/page", "A page"}}));
    // Called directly on a link post, which has no video: the row passes on its index and leaves
    // finding the clip to the delegate.
    cell->showTheVideo();
    EXPECT_EQ(recorder->videos, (std::vector<int>{7}));
}

TEST_F(FeedCellTest, VideoCoversAndFirstFramesLoadOnlyFromWebAddresses) {
    ScopedDesktopImageLoader loader;
    auto p = makePost(WeiboData::kTypeVideo);
    ObjUrlData cover;
    cover.url = "file:///etc/hosts";
    cover.mime = "image/pic";
    p->larges = {cover};
    ObjUrlData video;
    video.url = "/tmp/not-a-web-video.mp4";
    p->videos = {video};
    p->imageHeight = 120;
    auto cell = show(p);
    // A fixed wait, because the test expects something not to happen and so has no condition to
    // wait for.
    settle(0.5);
    ASSERT_TRUE(cell->qv_imagePlayer);
    EXPECT_EQ(cell->qv_imagePlayer->image(), QV_SkinManage::imageNamed("avatar_normal"));
    EXPECT_TRUE(cell->qv_imagePlayer->subviews().empty()) << "no play button for a video without a web address";

    // A cover that cannot be loaded still gives a web video its play button.
    p->videos.front().url = "http://127.0.0.1:9/clip.mp4";
    // The same post is shown again with only the video's address changed, so the play button can
    // come from nothing else. The cover still falls back to the placeholder picture.
    cell = show(p);
    settle(0.5);
    ASSERT_TRUE(cell->qv_imagePlayer);
    EXPECT_EQ(cell->qv_imagePlayer->image(), QV_SkinManage::imageNamed("avatar_normal"));
    EXPECT_EQ(cell->qv_imagePlayer->subviews().size(), 1u) << "the play button";
}

TEST_F(FeedCellTest, TheExpandLinkTogglesTheTextAndReloadsTheRow) {
    auto p = makePost(WeiboData::kTypeText);
    p->content.clear();
    // Twelve sentences make a text higher than the folded limit; the assertions on shouldExtend
    // and heightOflimit below stop the test if it ever fits.
    for (int i = 1; i <= 12; ++i) p->content += "Line " + std::to_string(i) + " of a long post, long enough to fold. ";
    // Laid out before it shows, as the feed screen prepares a page.
    p->setMatch();
    auto rows = std::make_shared<FeedCellOneRowTable>();
    rows->post = p;
    rows->cell = std::make_shared<QV_WeiboCell>();
    rows->cell->init();
    rows->cell->controller = host;
    auto table = std::make_shared<platform::TableView>(platform::Rect(0, 20, 375, 700));
    table->setDataSource(rows);
    table->setDelegate(rows);
    rows->cell->qv_tableViewP = table;
    window->addSubview(table);
    driver->layout();
    ASSERT_EQ(rows->configured, 1);
    ASSERT_TRUE(p->shouldExtend);
    ASSERT_LT(p->heightOflimit, p->height);

    struct Step {
        bool limited;
        const char* title;
    };
    // Each step checks the state before its tap: folded, open, folded again. The third tap opens
    // the text once more, so three taps and the first layout make the 4 setups counted at the end.
    for (const Step& s : {Step{true, "Quvo_WeiboCell_AllText"}, Step{false, "Quvo_WeiboCell_Stop"},
                          Step{true, "Quvo_WeiboCell_AllText"}}) {
        SCOPED_TRACE(s.title);
        EXPECT_EQ(p->linesLimit, s.limited);
        const float text = s.limited ? p->heightOflimit : p->height;
        EXPECT_DOUBLE_EQ(rows->cell->content->frame().height(), text);
        // The text at its current height, 25 points for the link, and 80 more. This holds in both
        // states, since an open text keeps its link for folding it again.
        EXPECT_FLOAT_EQ(QV_WeiboCell::getHeightByContent(*p), text + 25 + 80);
        // Looked up again in each step, because the reload may have replaced the button. A missing
        // view or one that is not a button gives null and stops the test.
        auto link = std::dynamic_pointer_cast<platform::Button>(
            rows->cell->contentView()->viewWithTag(QV_WeiboCell::kExpandLinkTag));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->title(), localized(s.title));
        EXPECT_DOUBLE_EQ(link->frame().y(), rows->cell->content->frame().maxY() + 6);
        // Its title is never cut: "Full text" needs more than the 50 points.
        EXPECT_GE(link->frame().width(), 50);
        driver->layout();
        EXPECT_FALSE(link->titleLabel()->isTruncated()) << link->frame().width();
        ASSERT_TRUE(driver->tap(*link));
        driver->layout();
    }
    EXPECT_EQ(rows->configured, 4) << "each tap reloads the row";
    table->removeFromSuperview();
}

} // namespace

namespace {

TEST_F(FeedCellTest, ALayoutBuiltOffTheLoopReachesTheLabelOfTheRowStillShowingItsPost) {
    struct Case {
        const char* name;
        bool anotherPostMeanwhile;
    };
    for (const Case& c : {Case{"still shown", false}, Case{"another post meanwhile", true}}) {
        SCOPED_TRACE(c.name);
        // A text of its own each run: the layouts' cache outlives a test.
        static int run = 0;
        auto fresh = makePost(WeiboData::kTypeText);
        fresh->content = std::string("A text no layout was built for yet: ") + c.name + " " + std::to_string(++run);
        auto cell = std::make_shared<QV_WeiboCell>();
        cell->init();
        cell->setWeibo(fresh);
        // Has to come before anything runs the loop: the post was not laid out beforehand, so the
        // label has no layout until the one built by the workers arrives.
        EXPECT_FALSE(cell->content->qv_match());
        auto other = makePost(WeiboData::kTypeText);
        other->content = std::string("The other post, laid out before: ") + c.name;
        other->setMatch();
        // Swaps the post while the first one's layout may still be in the making. That late layout
        // must not replace the one belonging to the post now shown.
        if (c.anotherPostMeanwhile) cell->setWeibo(other);
        // Waiting for the workers first makes sure the layout is finished; settle then runs the
        // loop that hands it to the label.
        platform::WorkerPool::shared().waitIdle();
        driver->settle();
        ASSERT_TRUE(cell->content->qv_match());
        EXPECT_EQ(cell->content->qv_match()->source(), c.anotherPostMeanwhile ? other->content : fresh->content);
    }
}

} // namespace

namespace {

TEST_F(FeedCellTest, ATapOnALinkOfTheTextPostsItsNotification) {
    struct Case {
        const char* text;
        const char* link;
        bool web;
    };
    for (const Case& c : {Case{"see http://example.com/a now", "http://example.com/a", true},
                          Case{"call 13812345678 now", "13812345678", false}}) {
        SCOPED_TRACE(c.text);
        // Made anew for each case and before the tap, so the lists start empty and hold only what
        // this tap posted.
        NotificationRecorder<std::string> urls(zpfeedcell::kCellTouchUrlNotification);
        NotificationRecorder<std::string> phones(zpfeedcell::kCellTouchPhoneNotification);
        auto p = makePost(WeiboData::kTypeText);
        p->content = c.text;
        // Laid out before show, so the links and their rectangles are there at once and the test
        // need not wait for the workers.
        p->setMatch();
        auto cell = show(p);
        const auto match = cell->content->qv_match();
        ASSERT_TRUE(match);
        ASSERT_EQ(match->links().size(), 1u);
        EXPECT_EQ(match->links().front().string, c.link);
        const platform::Rect r = match->links().front().rects.at(0);
        const platform::Rect label = cell->content->frameInWindow();
        // The link's rectangle is relative to the label, so the label's place in the window is
        // added, and the tap lands in the middle of the link's first rectangle.
        driver->tapAt({label.x() + r.midX(), label.y() + r.midY()});
        EXPECT_EQ(urls.objects, c.web ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        EXPECT_EQ(phones.objects, c.web ? std::vector<std::string>{} : std::vector<std::string>{c.link});
    }
}

} // namespace
