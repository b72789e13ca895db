// The short-video page over a video: its layout and pixels, praise and
// unpraise against scripted replies on loopback HTTP (a refused praise
// undone), the comment sheet on the manual clock (opening, writing,
// replies with friends' remark names, a refused comment keeping its text,
// closing), the profile and report screens, and sharing through the
// forward picker to a friend over a real Prosody.

#include "OverlayTestSupport.h"

#include "Image.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "PresentationListItem.h"
#include "ProgressView.h"
#include "QV_ZPRelay_QVVC.h"
#include "QV_ZPReportUser_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "ReplyCell.h"
#include "TableView.h"
#include "TextView.h"

#include <gtest/gtest.h>

namespace {

// The sheet's header for `count` comments, in the language in use.
std::string overlayCommentCount(int count) {
    // The localized text must contain "%ld": the three characters found there are swapped for the
    // number, so "%ld comments" with 2 gives "2 comments". With no "%ld" in the text, find returns
    // npos and replace throws std::out_of_range.
    std::string text = localized("ZP_%ldComments");
    text.replace(text.find("%ld"), 3, std::to_string(count));
    return text;
}


// Counts the taps the page passes on to its delegate, so a test can tell a tap on the page (count
// goes up) from one that a button in the column took (count stays).
struct OverlayTapRecorder : GKDYVideoControlViewDelegate {
    void controlViewDidClickSelf(GKDYVideoControlView&) override { ++taps; }
    int taps = 0;
};

// Adds stored friends and comment sheet helpers to the page, window, scripted HTTP and manual
// clock that the tests use from OverlayTest.
class GKDYVideoControlViewTest : public OverlayTest {
protected:
    // The friend Ann with a remark, and Bob, a friend without one.
    void storeFriends() {
        // The names are chosen to tell sources apart. Ann has the remark "Annie", while Bob is
        // stored as "Bobby" although the comments call him "Bob", so a line reading "Bobby" would
        // show that the stored nickname was used in place of the comment's own. An ASSERT here
        // leaves only this helper; the calling test runs on.
        auto ann = std::make_shared<QV_ZPUserObject>();
        ann->userId = kFriend;
        ann->userNickname = "Ann";
        ann->remarkName = "Annie";
        ann->status = 2;
        ASSERT_TRUE(ann->insert());
        auto bob = std::make_shared<QV_ZPUserObject>();
        bob->userId = "10090";
        bob->userNickname = "Bobby";
        bob->status = 2;
        ASSERT_TRUE(bob->insert());
    }
    // Lays the window out first so that the table has built its cells. The result is null when the
    // row has no cell or the cell is not a ReplyCell, so callers assert on it before use.
    std::shared_ptr<ReplyCell> row(int index) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<ReplyCell>(page->commentTable->cellForRowAtIndexPath({0, index}));
    }
    // The comment button toggles the sheet, so this may be called only while the sheet is closed.
    // The clock then runs a tenth of a second past the slide, which leaves the sheet at rest.
    void openSheet() {
        page->commentBtnClick();
        settle(GKDYVideoControlView::kSheetSlideSeconds + 0.1);
    }
    static std::string text(const std::shared_ptr<platform::Label>& label) { return label ? label->text() : "<none>"; }
};

TEST_F(GKDYVideoControlViewTest, thePageLaysOutTheColumnAndCaptionInDesignUnitsOverTheCover) {
    show(videoPost(12, 3));
    window->layoutIfNeeded();
    // Design units are 750 to the screen's width. On a screen 375 points wide u is 0.5, so a
    // margin of 30 units is 15 points.
    const double u = platform::Screen::width() / 750.0;
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    // The 34 points in the slider check below are expected only with this bar height, so the test
    // stops here on any other screen.
    ASSERT_GT(platform::Screen::statusBarHeight(), 20) << "the taller bar variant";

    EXPECT_EQ(page->qv_coverImgView->frame(), page->bounds());
    const auto slider = page->sliderView->frame();
    // The 40 is in design units and scales with the width, the 34 is in points and does not. On a
    // 375 by 812 screen the bar's lower edge is at 812 - 20 - 34 = 758.
    EXPECT_NEAR(slider.maxY(), h - 40 * u - 34, 0.01);
    EXPECT_NEAR(slider.height(), 2 * u, 0.01);
    EXPECT_EQ(slider.width(), w);
    const auto caption = page->contentLabel->frame();
    EXPECT_NEAR(caption.minX(), 30 * u, 0.01);
    // From here upwards each view is checked against the actual frame of its neighbour below, so
    // one misplaced view fails its own check and not those of the views stacked on it.
    EXPECT_NEAR(caption.maxY(), slider.maxY() - 30 * u, 0.01);
    EXPECT_NEAR(caption.width(), 504 * u, 0.01);
    EXPECT_EQ(text(page->contentLabel), "Sunset over the bay");
    const auto name = page->nameLabel->frame();
    EXPECT_NEAR(name.minX(), 30 * u, 0.01);
    EXPECT_NEAR(name.maxY(), caption.minY() - 20 * u, 0.01);
    EXPECT_EQ(text(page->nameLabel), "@Tom");

    const auto report = page->reportBtn->frame();
    EXPECT_NEAR(report.maxX(), w - 20 * u, 0.01);
    EXPECT_NEAR(report.maxY(), name.minY() - 30 * u, 0.01);
    // Each row names a button, the one directly under it and the space between the two in design
    // units. The space above the report button is 50, the others are 45.
    struct Gap {
        const char* name;
        std::shared_ptr<GKDYVideoItemButton> button, below;
        double gap;
    } gaps[] = {{"share", page->shareBtn, page->reportBtn, 50},
                {"comment", page->commentBtn, page->shareBtn, 45},
                {"praise", page->praiseBtn, page->commentBtn, 45}};
    for (const auto& g : gaps) {
        SCOPED_TRACE(g.name);
        EXPECT_NEAR(g.button->frame().midX(), report.midX(), 0.01);
        EXPECT_NEAR(g.button->frame().height(), 110 * u, 0.01);
        EXPECT_NEAR(g.button->frame().maxY(), g.below->frame().minY() - g.gap * u, 0.01);
    }
    const auto avatar = page->iconView->frame();
    EXPECT_NEAR(avatar.midX(), report.midX(), 0.01);
    EXPECT_NEAR(avatar.maxY(), page->praiseBtn->frame().minY() - 70 * u, 0.01);
    EXPECT_NEAR(avatar.width(), 100 * u, 0.01);
    EXPECT_EQ(title(*page->praiseBtn), "12");
    EXPECT_EQ(title(*page->commentBtn), "3");
    EXPECT_EQ(title(*page->shareBtn), localized("ZP_small_share"));
    EXPECT_EQ(title(*page->reportBtn), localized("Quvo_ZPUserInfo_QuvoVC_Report"));
    EXPECT_TRUE(page->playBtn->isHidden());
    EXPECT_FALSE(page->playBtn->isUserInteractionEnabled());

    // On a black cover the column's icons and the caption are white ink
    // where they are laid out, and nothing is drawn beside the column.
    page->qv_coverImgView->setBackgroundColor(platform::Color::blackColor());
    // Progress and play symbol are set before the snapshot, because the probe reads that one
    // picture and sees no later change.
    page->setProgress(0.5f);
    page->showPlayBtn();
    const auto path = driver->writeSnapshot("page");
    EXPECT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());
    // The limit of 0.8 on each channel leaves out the blended pixels at the edges of glyphs and
    // icons, so only solid ink is counted.
    const auto white = [](platform::Color c) { return c.red > 0.8 && c.green > 0.8 && c.blue > 0.8 && c.alpha > 0.8; };
    for (const auto& b : {page->praiseBtn, page->commentBtn, page->shareBtn, page->reportBtn}) {
        // Passing a null target converts to window coordinates, which are those of the window
        // snapshot the probe reads.
        const auto frame = b->convertRectTo(b->bounds(), nullptr);
        const auto icon = b->imageView()->convertRectTo(b->imageView()->bounds(), nullptr);
        EXPECT_GT(probe.count(icon, white), 20) << b->className();
        // The area from the icon's bottom edge to the button's, over the button's full width,
        // holds just the title. Its strokes are thin, so a few solid pixels are enough.
        EXPECT_GT(probe.count(platform::Rect(frame.minX(), icon.maxY(), frame.width(), frame.maxY() - icon.maxY()),
                              white),
                  3)
            << "the title under the icon";
    }
    const auto ink = probe.inkBounds(page->contentLabel->convertRectTo(page->contentLabel->bounds(), nullptr), white);
    ASSERT_FALSE(ink.isEmpty());
    // Two points of slack, since a glyph's ink need not begin exactly at the label's left edge.
    EXPECT_NEAR(ink.minX(), 30 * u, 2);
    // A strip 30 points wide, starting 20 to the right of the middle, from the avatar's top to the
    // report button's bottom. Name and caption lie below that range, so their ink cannot enter it.
    EXPECT_EQ(probe.count(platform::Rect(w / 2 + 20, avatar.minY(), 30, report.maxY() - avatar.minY()), white), 0);
    // The progress bar: white up to the middle, grey after it.
    const double barY = slider.minY() + slider.height() / 2;
    // With progress at one half the bar changes colour at w / 2, so a quarter and three quarters
    // of the width lie well inside either part.
    EXPECT_TRUE(white(probe.at({w / 4, barY})));
    EXPECT_FALSE(white(probe.at({w * 3 / 4, barY})));
    const auto light = [](platform::Color c) { return c.red > 0.7 && c.green > 0.7 && c.blue > 0.7; };
    EXPECT_GT(probe.count(page->playBtn->convertRectTo(page->playBtn->bounds(), nullptr), light), 50);

    // A tap on the page (the play symbol lets it through) tells the pager.
    auto recorder = std::make_shared<OverlayTapRecorder>();
    page->delegate = recorder;
    // The tap is aimed at the centre of the play symbol, yet the view reported as hit must be the
    // page itself.
    EXPECT_EQ(driver->tapAt(page->playBtn->frameInWindow().center()), page);
    settle(0.5);
    EXPECT_EQ(recorder->taps, 1);
}

TEST_F(GKDYVideoControlViewTest, praiseShowsAtOnceAndIsUndoneWhenTheServerRefuses) {
    // One tap on the praise button per row. Counts are shown no lower than 0 and the change starts
    // from the shown number: praise at -2 gives 0 + 1 = 1, not -1. A refusal has to bring back the
    // number from before the tap: unpraise at 0 stays at 0, and adding one back on refusal would
    // wrongly show 1.
    struct Case {
        const char* name;
        bool praised;
        int count;
        bool refuse;
        const char* path;
        const char* shownAtOnce;
        const char* shownAfter;
        bool selectedAfter;
    } cases[] = {
        {"praise", false, 3, false, "/b/circle/msg/praise/add", "4", "4", true},
        {"unpraise", true, 3, false, "/b/circle/msg/praise/delete", "2", "2", false},
        {"unpraise at 0", true, 0, false, "/b/circle/msg/praise/delete", "0", "0", false},
        {"praise refused", false, 3, true, "/b/circle/msg/praise/add", "4", "3", false},
        {"unpraise at 0 refused", true, 0, true, "/b/circle/msg/praise/delete", "0", "0", true},
        {"praise from a count below 0", false, -2, false, "/b/circle/msg/praise/add", "1", "1", true},
        {"unpraise from a count below 0", true, -2, false, "/b/circle/msg/praise/delete", "0", "0", false},
    };
    // The column's taps are the buttons', not the page's.
    auto recorder = std::make_shared<OverlayTapRecorder>();
    page->delegate = recorder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, because the check at the end of the loop counts the messages of
        // this row alone.
        captions.clear();
        http.reply("POST", c.path, c.refuse ? refused() : ok());
        auto model = show(videoPost(c.count, 0, c.praised));
        EXPECT_EQ(page->praiseBtn->isSelected(), c.praised);
        EXPECT_EQ(title(*page->praiseBtn), std::to_string(std::max(0, c.count)));
        // The checks inside the lambda run straight after the tap and see the state shown ahead of
        // the server's answer. Those after the call see the state once the answer is in. An ASSERT
        // in the lambda ends only the lambda.
        ASSERT_TRUE(sends(c.path, [&] {
            ASSERT_TRUE(driver->tap(page->praiseBtn));
            EXPECT_EQ(title(*page->praiseBtn), c.shownAtOnce);
            EXPECT_EQ(page->praiseBtn->isSelected(), !c.praised);
        }));
        EXPECT_EQ(http.requestsTo(c.path).back().formValue("messageId"), "v1");
        EXPECT_EQ(title(*page->praiseBtn), c.shownAfter);
        // The model is compared with the same text as the button, so it has to hold the clamped or
        // restored count too, not just the button's title.
        EXPECT_EQ(model->agree_num, c.shownAfter);
        EXPECT_EQ(page->praiseBtn->isSelected(), c.selectedAfter);
        EXPECT_EQ(model->isPraise, c.selectedAfter);
        EXPECT_EQ(captions.size(), c.refuse ? 1u : 0u) << "the client's error message";
    }
    // Checked after all rows, so not one of the praise taps may have reached the page's delegate.
    EXPECT_EQ(recorder->taps, 0);
}

TEST_F(GKDYVideoControlViewTest, theSheetSlidesInTheKeyWindowLocksThePagerAndClosesInTwoTapsWhileWriting) {
    // The post claims 2 comments but its list holds one. The header is expected to read 1, which
    // shows that it counts the list and not the server's number.
    show(videoPost(0, 2, false, Json::array({comment("c1", kFriend, "Ann", "first")})));
    page->commentBtnClick();
    ASSERT_TRUE(page->commentBackView);
    // Keeps the sheet's background view alive after the page drops its own pointer, so that its
    // superview and hidden state can still be checked at the end.
    const auto holder = page->commentBackView;
    EXPECT_EQ(holder->superview(), window);
    EXPECT_FALSE(scroll->isScrollEnabled());
    // The presentation frame is where the sheet is drawn during the slide. The plain frame would
    // not show the movement.
    EXPECT_GT(page->commentView->presentationFrame().minY(), 600) << "starts below the bottom edge";
    settle(0.25);
    EXPECT_GT(page->commentView->presentationFrame().minY(), GKDYVideoControlView::kSheetTop + 1) << "half way";
    // Together with the 0.25 seconds above this makes 0.6, enough for the slide to have ended. At
    // 0.25 the sheet still had to be on its way.
    settle(0.35);
    EXPECT_NEAR(page->commentView->presentationFrame().minY(), GKDYVideoControlView::kSheetTop, 0.01);
    EXPECT_NEAR(page->commentView->frame().height(), platform::Screen::height() - 190, 0.01);
    EXPECT_EQ(text(page->commentNum), overlayCommentCount(1));
    ASSERT_TRUE(row(0));

    // Dragging the list ends editing.
    page->commentBarClick();
    ASSERT_TRUE(page->chatTextView->isFirstResponder());
    const auto list = page->commentTable->frameInWindow();
    // The finger moves 80 points up inside the list, which must scroll it and take the focus from
    // the text box.
    driver->drag({list.midX(), list.minY() + 120}, {list.midX(), list.minY() + 40});
    EXPECT_FALSE(page->chatTextView->isFirstResponder());

    // Writing: the first tap on the top area only ends editing.
    page->commentBarClick();
    ASSERT_TRUE(page->chatTextView->isFirstResponder());
    EXPECT_EQ(page->inputView->superview(), window);
    EXPECT_FALSE(page->placeHolder->isHidden());
    // The same call does two things depending on focus: while the box is being edited it only ends
    // editing and leaves the sheet open, and the next call closes the sheet.
    page->closeCommentSheet();
    EXPECT_FALSE(page->chatTextView->isFirstResponder());
    EXPECT_TRUE(page->isCommentSheetOpen());
    page->closeCommentSheet();
    // The pager can scroll again as soon as closing starts, while the background view stays until
    // the slide down is over.
    EXPECT_TRUE(scroll->isScrollEnabled());
    settle(0.25);
    ASSERT_TRUE(page->commentBackView) << "still sliding down";
    settle(0.35);
    EXPECT_FALSE(page->commentBackView);
    EXPECT_FALSE(holder->superview());
    EXPECT_TRUE(holder->isHidden());

    // The comment button opens it again, and closes it.
    openSheet();
    EXPECT_TRUE(page->isCommentSheetOpen());
    page->commentBtnClick();
    settle(0.6);
    EXPECT_FALSE(page->commentBackView);
}

TEST_F(GKDYVideoControlViewTest, commentLinesUseTheFriendsRemarkNamesAndOwnCommentsCannotBeAnswered) {
    // The friends are stored before the post is shown, so the remark names are there whenever the
    // lines are built.
    storeFriends();
    show(videoPost(0, 4, false,
                   Json::array({comment("c1", kFriend, "Ann", "hello"),
                                comment("c2", "10080", "Sam", "to you", kFriend, "Ann"),
                                comment("c3", "10090", "Bob", "plain"),
                                comment("c4", kMe, "Me", "mine", "10090", "Bob")})));
    openSheet();
    EXPECT_FALSE(driver->writeSnapshot("sheet").empty());
    // Row 0 takes the remark of the writer, row 1 that of the person answered. Bob has no remark,
    // so rows 2 and 3 keep the name that came with the comment.
    struct Line {
        int row;
        std::string text;
    } lines[] = {{0, "Annie: hello"},
                 {1, "Sam reply Annie: to you"},
                 {2, "Bob: plain"},
                 {3, "Me reply Bob: mine"}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.row);
        auto cell = row(l.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->label()->text(), l.text);
        // The name label shows the nickname held in the model, without the remark: row 0 reads
        // "@Ann" above the line "Annie: hello".
        EXPECT_EQ(text(cell->name), "@" + page->qv_model()->replys[static_cast<size_t>(l.row)]->userNickName.value_or(""));
        // The label must be as high as its text wrapped at the screen's width less 80, plus 3. On
        // a 375 point screen the text wraps at 295.
        EXPECT_NEAR(cell->label()->frame().height(),
                    ZPXMPP::getLabelHeightWithContent(l.text, platform::Screen::width() - 80, 13) + 3, 0.01);
    }

    // My own comment: a tip, the prompt as it was.
    page->commentBarClick();
    // Read after the box is opened, so that it is the prompt in use when the row is tapped.
    const std::string prompt = page->placeHolder->text();
    page->commentRowClick(3);
    const auto tips = platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::Toast});
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips.back()->message(), localized("ZP_NoReplyMyself"));
    EXPECT_EQ(page->placeHolder->text(), prompt);
    // The refused tap must leave no person to answer, or the next comment would be sent as a reply
    // to myself.
    EXPECT_FALSE(page->replyDataTemp->toUserId);

    // A reply to Ann: the prompt names her, the request carries her.
    page->commentRowClick(0);
    // Prompt and request carry the nickname "Ann". The remark "Annie" appears only in the line
    // listed afterwards.
    EXPECT_EQ(page->placeHolder->text(), localized("Quvo_WeiboCell_Reply") + "Ann");
    EXPECT_TRUE(page->chatTextView->isFirstResponder());
    // The answer is scripted before the text is sent, as the request goes out on the return key.
    http.reply("POST", "/b/circle/msg/comment/add", ok({{"commentId", "c9"}}));
    ASSERT_TRUE(sends("/b/circle/msg/comment/add", [&] {
        ASSERT_TRUE(driver->typeText("thanks"));
        ASSERT_TRUE(driver->pressReturn());
    }));
    const auto sent = http.requestsTo("/b/circle/msg/comment/add").back();
    EXPECT_EQ(sent.formValue("messageId"), "v1");
    EXPECT_EQ(sent.formValue("body"), "thanks");
    EXPECT_EQ(sent.formValue("toUserId"), kFriend);
    EXPECT_EQ(sent.formValue("toNickname"), "Ann");
    // The new comment is listed ahead of the four loaded ones, so it is found in row 0, with its
    // line built by the same naming rules.
    auto first = row(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->label()->text(), "Me reply Annie: thanks");
}

TEST_F(GKDYVideoControlViewTest, aCommentLeavesTheBoxOnlyWhenAcceptedAndTheButtonCountsItOnTheServersNumber) {
    // The server's count of 7 and the list's length of 1 differ on purpose, so the header and the
    // button can be told apart below.
    show(videoPost(0, 7, false, Json::array({comment("c1", kFriend, "Ann", "first")})));
    openSheet();
    const std::string path = "/b/circle/msg/comment/add";

    // A refused reply: said so, the text and the one answered stay,
    // nothing is listed.
    http.reply("POST", path, refused());
    page->commentRowClick(0);
    ASSERT_TRUE(sends(path, [&] {
        ASSERT_TRUE(driver->typeText("great clip"));
        ASSERT_TRUE(driver->pressReturn());
        EXPECT_EQ(page->chatTextView->text(), "great clip") << "while the server decides";
    }));
    EXPECT_EQ(page->chatTextView->text(), "great clip");
    EXPECT_TRUE(page->placeHolder->isHidden());
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], localized("ZP_SmallVideoCommentFailed"));
    EXPECT_EQ(page->qv_model()->replys.size(), 1u);
    EXPECT_EQ(title(*page->commentBtn), "7");
    EXPECT_EQ(http.requestsTo(path).back().formValue("toUserId"), kFriend);
    // The person answered is kept along with the text, so sending again would still go to Ann.
    EXPECT_EQ(page->replyDataTemp->toUserId.value_or(""), kFriend);
    EXPECT_EQ(page->placeHolder->text(), localized("Quvo_WeiboCell_Reply") + "Ann");

    // A blank text is never sent.
    page->commentBarClick();
    page->chatTextView->setText("   ");
    // The refused reply is already among the requests, so the check compares with the number so
    // far and not with zero.
    const size_t asked = http.requestsTo(path).size();
    page->textViewReturn();
    // Gives a request time to go out; checking at once could pass before one was made.
    settle(0.2);
    EXPECT_EQ(http.requestsTo(path).size(), asked);
    EXPECT_EQ(page->chatTextView->text(), "");

    // Accepted: listed first in white, the box emptied, the header the
    // list's length and the button the server's count plus this one.
    http.reply("POST", path, ok({{"commentId", "c2"}}));
    page->commentBarClick();
    page->chatTextView->setText("great clip");
    ASSERT_TRUE(sends(path, [&] { page->textViewReturn(); }));
    // A comment written from the bar is addressed to nobody: the earlier reply to Ann must not
    // carry over into it.
    EXPECT_EQ(http.requestsTo(path).back().formValue("toUserId"), "");
    const auto& replys = page->qv_model()->replys;
    ASSERT_EQ(replys.size(), 2u);
    EXPECT_EQ(replys[0]->body.value_or(""), "great clip");
    // The id comes from the server's answer, so the listed comment is known by the same id as on
    // the server.
    EXPECT_EQ(replys[0]->replyId.value_or(""), "c2");
    ASSERT_TRUE(replys[0]->textColor);
    EXPECT_EQ(*replys[0]->textColor, platform::Color::whiteColor());
    EXPECT_EQ(page->chatTextView->text(), "");
    EXPECT_FALSE(page->placeHolder->isHidden());
    EXPECT_EQ(text(page->commentNum), overlayCommentCount(2));
    EXPECT_EQ(title(*page->commentBtn), "8");
    // The model keeps the server's number while the button shows 7 + 1 = 8. Raising this field as
    // well could count the new comment twice.
    EXPECT_EQ(page->qv_model()->comment_num, "7");
    EXPECT_EQ(row(0)->label()->text(), "Me: great clip");
}

TEST_F(GKDYVideoControlViewTest, theAvatarOpensTheProfileAndAReportGoesToTheServerWithAToast) {
    show(videoPost());
    page->iconDidClick();
    settle(0.1);
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, kAuthor);
    EXPECT_EQ(profile->qv_fromAddType, 6);
    // Popped without animation, so the page is on top again before the report screen is opened.
    navigation->popViewController(false);
    settle(0.1);

    page->reportBtnClick();
    settle(0.1);
    auto screen = std::dynamic_pointer_cast<QV_ZPReportUser_QVVC>(navigation->topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->user);
    EXPECT_EQ(screen->user->userId, kAuthor);
    ASSERT_TRUE(screen->onReport);
    http.reply("POST", "/user/report", ok());
    // Counted just before the report, so that the check below proves exactly one request was sent.
    const size_t before = http.requestsTo("/user/report").size();
    // Calls the handler the screen was given, with reason 3, in place of choosing a row. The
    // number has to arrive as the text "3".
    screen->onReport(screen->user, 3);
    // Waits for the first caption, so none may have been shown earlier in this test, or the wait
    // would end before the report was answered.
    ASSERT_TRUE(runUntil([&] { return !captions.empty(); }, kPatienceSeconds, 0.01));
    ASSERT_EQ(http.requestsTo("/user/report").size(), before + 1);
    const auto sent = http.requestsTo("/user/report").back();
    EXPECT_EQ(sent.formValue("toUserId"), kAuthor);
    EXPECT_EQ(sent.formValue("reason"), "3");
    EXPECT_EQ(sent.formValue("roomId"), "");
    EXPECT_EQ(sent.formValue("webUrl"), "");
    EXPECT_EQ(captions.back(), localized("Quvo_ZPUserInfo_QuvoVC_ReportSuccess"));
}

TEST_F(GKDYVideoControlViewTest, sharingHandsThePickerOneVideoMessageThatReachesTheFriendOverProsody) {
    startServer();
    auto peer = signInWithFriendOnline();
    http.reply("POST", "/room/list/his", ok(Json::array()));
    auto ann = friendRow();
    ann->content = "hi";
    // The row gets a last message dated 30 seconds ago by the test's own clock, in place before
    // the picker opens.
    ann->timeSend = clock->wallNow() - 30;
    ASSERT_TRUE(ann->update());
    show(videoPost());

    page->shareBtnClick();
    settle(0.3);
    auto picker = std::dynamic_pointer_cast<QV_ZPRelay_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->relayMsgArray.size(), 1u);
    const auto& message = *picker->relayMsgArray[0];
    EXPECT_EQ(message.typeValue(), QV_ZPMessageObject::kTypeVideo);
    EXPECT_EQ(message.content.value_or(""), kVideoUrl);
    // The video's address is expected both as the content and as the file name.
    EXPECT_EQ(message.fileName().value_or(""), kVideoUrl);
    EXPECT_EQ(message.fromUserId.value_or(""), kMe);
    // An unset value would read as -1, so this tells a message marked unread from one never
    // marked.
    EXPECT_EQ(message.isRead.value_or(-1), 0);

    // The rows arrive some time after the screen opens, so the test waits for them and lays out
    // the window before asking for a cell.
    ASSERT_TRUE(runUntil([&] { return !picker->msgArray.empty(); }));
    settle(1.1);
    window->layoutIfNeeded();
    auto cell = picker->tableView->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell));
    settle(1.1);
    std::shared_ptr<QV_ZPMessageObject> got;
    ASSERT_TRUE(runUntil([&] {
        for (const auto& s : peer->messages) {
            // Other stanzas, and chat stanzas without text, are passed over. The rest must parse
            // and be of the video type, so the peer may receive other messages without disturbing
            // the test.
            if (s.type() != "chat" || s.body().empty()) continue;
            auto m = std::make_shared<QV_ZPMessageObject>();
            if (m->fromBodyText(s.body()) && m->typeValue() == QV_ZPMessageObject::kTypeVideo) got = m;
        }
        return got != nullptr;
    }));
    EXPECT_EQ(got->content.value_or(""), kVideoUrl);
    EXPECT_EQ(got->fromUserId.value_or(""), kMe);
    EXPECT_EQ(got->toUserId.value_or(""), kFriend);
}

} // namespace
