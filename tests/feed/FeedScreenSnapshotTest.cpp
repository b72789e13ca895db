// Snapshots of the feed screen: a page holding a post of each kind (long
// text, pictures, voice, video, file, link) with likes and comments, on the
// stack's sample media served by the loopback test server and loaded by
// the desktop image loader, and detail mode; each with pixel checks. The
// PNGs are written under the snapshot folder.

#include "FeedScreenTestSupport.h"

#include "FileSystem.h"
#include "HttpClient.h"
#include "ImageView.h"
#include "Label.h"
#include "SampleMedia.h"
#include "ScrollView.h"
#include "TestPaths.h"
#include "WorkerPool.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

// Fixture that gives the feed real bytes to draw. SetUp puts sample media behind the loopback
// server, samplePage() builds posts whose addresses point at it, and a test scripts that page,
// opens the feed and calls shoot(), which lets loading finish before it returns the window's
// pixels. The frame helpers then say where in those pixels to look.
class FeedScreenSnapshotTest : public FeedScreenTest {
protected:
    void SetUp() override {
        // The base comes first: the lines below already use its server() and http.
        FeedScreenTest::SetUp();
        loader = std::make_unique<ScopedDesktopImageLoader>();
        // Avatars (and so the covers of voice and video posts) come from the
        // test server, which has none: the name tiles show.
        server().config->downloadAvatarUrl = http.baseUrl() + "/";
        std::string error;
        // A failed assertion here skips the test body, but TearDown still runs, so the loader is
        // released in that case too.
        ASSERT_TRUE(devserver::makeSampleMedia(folder.path(), http.baseUrl() + "/", &media, &error)) << error;
        for (const auto* file : {&media.picture, &media.map, &media.voice, &media.video, &media.document}) {
            const std::string path = file->url.substr(http.baseUrl().size());
            // Binary mode keeps the bytes as they are; text mode could translate line ends on some
            // platforms and spoil a picture.
            std::ifstream in(folder.path() + path, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            TestReply reply;
            reply.body = bytes.str();
            reply.contentType = "application/octet-stream";
            http.reply("GET", path, reply);
        }
    }
    void TearDown() override {
        // Released while the base fixture is still up, in the reverse order of SetUp.
        loader.reset();
        FeedScreenTest::TearDown();
    }

    // The like's id is derived from the user's, so two likes by different people on one post
    // differ: "l" plus the id.
    static nlohmann::json like(const std::string& id, const std::string& name) {
        return {{"userId", id}, {"nickname", name}, {"praiseId", "l" + id}, {"time", 1700000000}};
    }
    // The number sets the id, the text and the time together, so a higher n is a later comment: n
    // = 20 gives c20 at 1700000020.
    static nlohmann::json comment(int n, const std::string& id, const std::string& name) {
        return {{"commentId", "c" + std::to_string(n)}, {"userId", id}, {"nickname", name},
                {"body", "Comment " + std::to_string(n) + " [微笑]"}, {"time", 1700000000 + n}};
    }
    // Starts from the base fixture's post and adds the body fields that belong to the kind. A text
    // post matches none of the branches and keeps just its text.
    nlohmann::json samplePost(int n, int kind, const std::string& text) const {
        auto p = post(n, kFriend, kind);
        p["nickname"] = "Ann";
        // A reference into p, so what is written to body below is part of the post returned.
        auto& body = p["body"];
        body["text"] = text;
        // Builds the one-element array that voice, video and file posts share. The file post alone
        // passes named = true and so carries a file name.
        const auto entry = [](const devserver::SampleFile& f, bool named) {
            nlohmann::json e = {{"oUrl", f.url}, {"size", f.size}, {"length", f.seconds}};
            if (named) e["oFileName"] = f.fileName;
            return nlohmann::json::array({e});
        };
        // Two objects in braces become a JSON array, one entry a picture. Thumbnail and full
        // picture share an address, so whichever the feed asks for is served.
        if (kind == WeiboData::kTypeImages)
            body["images"] = {{{"tUrl", media.picture.url}, {"oUrl", media.picture.url}},
                              {{"tUrl", media.map.url}, {"oUrl", media.map.url}}};
        if (kind == WeiboData::kTypeVoice) body["audios"] = entry(media.voice, false);
        if (kind == WeiboData::kTypeVideo) body["videos"] = entry(media.video, false);
        if (kind == WeiboData::kTypeFile) body["files"] = entry(media.document, true);
        if (kind == WeiboData::kTypeLink) {
            body["sdkUrl"] = http.baseUrl() + "/page";
            body["sdkIcon"] = media.picture.url;
            body["sdkTitle"] = "A page worth reading";
        }
        return p;
    }
    // One post of each kind, ids 6 down to 1, newest first. The order matters to the tests: row r
    // holds post 6 - r, and the detail tests take element 1, the pictures post p5.
    nlohmann::json samplePage() const {
        std::string longText;
        for (int i = 1; i <= 12; ++i) longText += "Line " + std::to_string(i) + " of a long post, folded in the feed. ";
        auto text = samplePost(6, WeiboData::kTypeText, longText);
        text["praises"] = nlohmann::json::array({like(kMe, "Me"), like(kThird, "Cy")});
        text["count"]["praise"] = 2;
        nlohmann::json comments = nlohmann::json::array();
        // Newest first, c20 to c1; odd numbers are by the third person, even ones by the signed-in
        // user.
        for (int i = 20; i >= 1; --i) comments.push_back(comment(i, i % 2 ? kThird : kMe, i % 2 ? "Cy" : "Me"));
        text["comments"] = comments;
        // More than the 20 comments sent along, which is what makes the row end in "see more
        // comments".
        text["count"]["comment"] = 25;
        auto pictures = samplePost(5, WeiboData::kTypeImages, "Two pictures");
        pictures["praises"] = nlohmann::json::array({like(kThird, "Cy")});
        // Number 30 keeps this comment's id apart from c1 to c20 of the post above.
        pictures["comments"] = nlohmann::json::array({comment(30, kThird, "Cy")});
        return nlohmann::json::array({text, pictures, samplePost(4, WeiboData::kTypeVoice, "A voice note"),
                                      samplePost(3, WeiboData::kTypeVideo, "A short video"),
                                      samplePost(2, WeiboData::kTypeFile, "A document"),
                                      samplePost(1, WeiboData::kTypeLink, "A page worth reading")});
    }

    // Runs the loop, the clock moving 0.02 s a round, a quarter of a second
    // at least (the wait indicator fades out), until the pictures are in:
    // no transfer of the HTTP client running, no job left on the workers
    // and nothing more ready on the loop. Waits (real time) only while
    // something is under way.
    void waitForPictures(const std::string& name) {
        auto& loop = platform::RunLoop::main();
        // Hides the fixture's http on purpose of the count below: here the name means the client
        // that loads pictures, not the test server.
        auto& http = platform::HttpClient::shared();
        // Measured in real time, because the fixture's own clock moves just as far as the loop
        // below advances it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatienceSeconds);
        // Starts at 0 and grows by 0.02, so the limit of 0.25 is first passed at 0.26, in the
        // fourteenth round, even if nothing was loading.
        for (double moved = 0;; moved += 0.02) {
            clock->advance(0.02);
            bool busy = http.activeCount() > 0;
            // Workers are waited for once no transfer runs. What they finish may be handed to the
            // loop, and running that may start another transfer, hence the second look at the
            // count.
            if (!busy) {
                platform::WorkerPool::shared().waitIdle();
                busy = loop.runOnce(0) || http.activeCount() > 0;
            }
            if (!busy && moved >= 0.25) return;
            if (std::chrono::steady_clock::now() > deadline) {
                // A non-fatal failure: the caller goes on and still writes the snapshot, which
                // shows what was missing.
                ADD_FAILURE() << name << ": the pictures did not come in";
                return;
            }
            if (busy) loop.runOnce(0.05);
        }
    }
    // Waits for the pictures to come in and for what showing the rows asked
    // for (the first row pages up once), then draws the window.
    platform::ImageRef shoot(const std::string& name, QV_WeiboViewControlle& feed) {
        // Pumping can bring rows on screen that ask for more pictures or for a page, so one wait
        // is not enough; the next round waits for what the last one started.
        for (int round = 0; round < 3; ++round) {
            waitForPictures(name);
            pump(feed);
        }
        // The PNG is for people to look at. The checks read the separate snapshot returned below,
        // so they do not depend on the file having been written.
        const std::string path = driver->writeSnapshot(name);
        if (!path.empty()) std::printf("snapshot: %s\n", path.c_str());
        return window->snapshot();
    }
    // The row's area in the window while it is on screen.
    platform::Rect rowFrame(QV_WeiboViewControlle& feed, int row) {
        // An off-screen row has no cell and gives an empty rectangle, which callers catch by
        // asserting a height above 0.
        auto cell = feed.tableView->cellForRowAtIndexPath({0, row});
        return cell ? driver->visibleFrame(*cell) : platform::Rect();
    }
    // The row's top just under the bar.
    void scrollToRow(QV_WeiboViewControlle& feed, int row) {
        // The bar covers the top of the table, so its height is taken off: a row at 900 under a
        // bar of 64 needs the offset 836.
        const double top = feed.tableView->rectForRow({0, row}).y() - feed.view_bar->frame().height();
        feed.tableView->setContentOffset({0, top});
        // Lays out at once so that the row's cell exists before anyone asks for it.
        window->layoutIfNeeded();
    }
    // Counts the pixels that differ from white by more than the tolerance of 0.1, so faint
    // smoothing at the edge of letters does not pass for ink.
    static int inkIn(const PixelProbe& probe, const platform::Rect& area) {
        return probe.count(area, [](platform::Color c) { return !PixelProbe::near(c, platform::Color::whiteColor(), 0.1); });
    }
    // A missing or hidden view gives an empty rectangle, so a later size or ink check fails
    // instead of dereferencing null.
    platform::Rect viewFrame(const std::shared_ptr<platform::View>& view) {
        return view && !view->isHidden() ? driver->visibleFrame(*view) : platform::Rect();
    }

    // Needed while SetUp runs; the replies hold their own copy of the bytes afterwards.
    zpchat::testing::ScratchFolder folder{"feed-snapshot"};
    devserver::SampleMediaFiles media;
    std::unique_ptr<ScopedDesktopImageLoader> loader;
};

TEST_F(FeedScreenSnapshotTest, aPageOfEveryKindWithLikesAndComments) {
    script(kListPath, {samplePage()});
    auto feed = openFeed(me(), kListPath);
    // Fatal, because the rows are addressed by number further down.
    ASSERT_EQ(feed->datas.size(), 6u);

    // The top: the cover under the shaded bar, the avatar frame, the name.
    {
        const PixelProbe probe(shoot("feed_top", *feed));
        const double w = platform::Screen::width();
        // Both points lie in the middle column, one in the bar and one well below it. Comparing
        // the sums of the channels asks only that the bar is darker, whatever the cover's colour
        // is.
        const auto shaded = probe.at({w / 2, 2});
        const auto cover = probe.at({w / 2, 120});
        EXPECT_LT(shaded.red + shaded.green + shaded.blue, cover.red + cover.green + cover.blue)
            << PixelProbe::describe(shaded) << " over " << PixelProbe::describe(cover);
        const auto frame = viewFrame(feed->qv_avatarFrame);
        ASSERT_GT(frame.width(), 0);
        // One point inside the left edge and 40 down lands on the frame's white border rather than
        // on the avatar within it.
        EXPECT_TRUE(PixelProbe::near(probe.at({frame.x() + 1, frame.y() + 40}), platform::Color::whiteColor()));
        const auto name = viewFrame(feed->qv_nameLabel);
        EXPECT_GT(probe.count(name, [](platform::Color c) { return PixelProbe::near(c, platform::Color::whiteColor()); }),
                  10);
    }

    // Each row: its own media drawn, its texts inked.
    struct Case {
        int row;
        // Serves as the snapshot's name and as the label of a failure.
        const char* name;
    } cases[] = {{0, "feed_text_comments"}, {1, "feed_pictures"}, {2, "feed_voice"},
                 {3, "feed_video"}, {4, "feed_file"}, {5, "feed_link"}};
    // The cell is looked up after shoot(), not before: loading may reload the table and leave an
    // earlier cell showing something else.
    for (const auto& c : cases) {
        scrollToRow(*feed, c.row);
        const PixelProbe probe(shoot(c.name, *feed));
        // Bringing even row 0 under the bar scrolls the cover far enough for the bar to have
        // turned white.
        EXPECT_TRUE(feed->isBarWhite()) << c.name;
        const auto row = rowFrame(*feed, c.row);
        ASSERT_GT(row.height(), 0) << c.name;
        auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, c.row}));
        ASSERT_TRUE(cell);
        EXPECT_GT(inkIn(probe, viewFrame(cell->title)), 20) << c.name << ": the author's name";
        std::shared_ptr<platform::View> media;
        // The text post has no media, so its comment area is checked instead. The voice row falls
        // to the default and is checked by its author's name alone.
        switch (c.row) {
        case 0: media = cell->qv_replyContent; break;
        case 1: media = cell->imageControl; break;
        case 3: media = cell->qv_imagePlayer; break;
        case 4: media = cell->fileView; break;
        case 5: media = cell->shareView; break;
        default: break;
        }
        if (media) {
            const auto area = viewFrame(media);
            ASSERT_GT(area.height(), 0) << c.name;
            // The ink must exceed a twentieth of the area: 300 by 200 needs a count above 3000. An
            // empty box with a thin border should not reach that.
            EXPECT_GT(inkIn(probe, area), area.width() * area.height() / 20) << c.name << ": its media or comments";
        }
    }

    // The end of the long text's comments: "see more comments" under the
    // 20 loaded of 25.
    const double bottom = feed->tableView->rectForRow({0, 0}).maxY() - feed->tableView->bounds().height();
    // Puts the end of the row on the table's lower edge: a row ending at 1500 in a table 700 high
    // gives the offset 800.
    feed->tableView->setContentOffset({0, bottom});
    window->layoutIfNeeded();
    const PixelProbe probe(shoot("feed_text_more", *feed));
    auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, 0}));
    // The label may be absent, so both pointers are checked before its frame is taken.
    ASSERT_TRUE(cell && cell->moreLabel);
    const auto more = viewFrame(cell->moreLabel);
    ASSERT_GT(more.height(), 0);
    EXPECT_GT(inkIn(probe, more), 20) << "see more comments";
}

TEST_F(FeedScreenSnapshotTest, detailModeShowsThePostUnderAWhiteBar) {
    // Element 1 is the pictures post, whose id p5 is the one the feed is opened with below.
    script(kGetPath, {samplePage()[1]});
    auto feed = openFeed(me(), kGetPath, true, "p5");
    ASSERT_EQ(feed->datas.size(), 1u);
    const PixelProbe probe(shoot("feed_detail", *feed));
    // A corner of the bar, clear of the title: plain white, since this mode has no cover behind
    // it.
    EXPECT_TRUE(PixelProbe::near(probe.at({2, 2}), platform::Color::whiteColor()));
    EXPECT_GT(inkIn(probe, viewFrame(feed->titleL)), 20) << "the title";
    auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    const auto grid = viewFrame(cell->imageControl);
    ASSERT_GT(grid.height(), 0);
    EXPECT_GT(inkIn(probe, grid), grid.width() * grid.height() / 20);
    const auto comments = viewFrame(cell->qv_replyContent);
    ASSERT_GT(comments.height(), 0);
    EXPECT_GT(inkIn(probe, comments), 100) << "the like and the comment";
    // The row starts under the bar.
    EXPECT_GE(rowFrame(*feed, 0).y(), QV_WeiboViewControlle::kBarSwitchExtra);
}

} // namespace

namespace {

// Opens the same post three times, with and without an on-screen keyboard and in two languages,
// and checks the bar's place, its hint and its button both by frame and by pixels.
TEST_F(FeedScreenSnapshotTest, theCommentBarOfTheDetailSitsWholeOnTheKeyboardWithItsHintAndSendButton) {
    script(kGetPath, {samplePage()[1]});
    // A copy, used for the first case and to put the profile back at the end.
    const platform::ScreenProfile phone = platform::Screen::current();
    platform::ScreenProfile desktop = phone;
    // The desktop window's hardware keyboard: none comes up.
    desktop.keyboardHeight = 0;
    struct Case {
        platform::ScreenProfile profile;
        const char* language;
        const char* name;
    } cases[] = {{phone, "en", "feed_detail_comment_bar"},
                 {desktop, "en", "feed_detail_comment_bar_desktop"},
                 {desktop, "zh", "feed_detail_comment_bar_desktop_zh"}};
    for (const auto& [profile, language, name] : cases) {
        SCOPED_TRACE(name);
        // Screen and language are set before the feed is opened, so the feed is built with them
        // and localized() in the checks below gives texts of the same language.
        platform::Screen::setProfile(profile);
        platform::UserDefaults::standard().set("kLocalLanguage", std::string(language));
        QV_ZPConstant::sharedConstant().resetlocalized();
        auto feed = openFeed(me(), kGetPath, true, "p5");
        ASSERT_EQ(feed->datas.size(), 1u);
        auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        platform::Button comment;
        // The tag is a multiple of 1000 plus the kind of action, as in the other tests that press
        // an action button.
        comment.setTag(1000 + QV_WeiboCell::kActionComment);
        feed->btnReplyActionWithCell(comment, *cell);
        settle(0.3);
        const PixelProbe probe(shoot(name, *feed));
        const platform::Rect bar = driver->visibleFrame(*feed->qv_inputBar);
        // The bar's whole frame in window coordinates, whereas visibleFrame gives the part that
        // can be seen. Equal heights further down therefore mean that nothing of the bar is cut
        // off.
        const platform::Rect inWindow = feed->qv_inputBar->convertRectTo(feed->qv_inputBar->bounds(), nullptr);
        // All of the bar is in the window, above the keyboard and the
        // screen's bottom inset.
        const double bottom = window->keyboardFrameFor(*feed->qv_inputView).y();
        EXPECT_GE(inWindow.y(), 0);
        // The nearer of two limits applies. In a window 800 high with an inset of 34, a keyboard
        // top of 500 gives 500, while one of 800 gives 766. Half a point allows for rounding.
        EXPECT_LE(inWindow.maxY(), std::min(bottom, window->bounds().height() - profile.safeAreaInsets.bottom) + 0.5)
            << "the bar runs under the window's edge";
        EXPECT_EQ(bar.height(), inWindow.height());
        // The hint is written in it, and a send button beside the input.
        ASSERT_TRUE(feed->qv_sendButton);
        EXPECT_FALSE(feed->qv_sendButton->isHidden());
        EXPECT_EQ(feed->qv_sendButton->title(), localized("ZP_Send"));
        EXPECT_EQ(feed->qv_inputView->placeHolderStr(), localized("ZPAlert_InputSomething"));
        const platform::Rect hint = driver->visibleFrame(*feed->qv_inputView);
        // Looks at the left half, 4 points in from the edges, so that the input's border is not
        // taken for the hint. An input of 200 by 40 is searched over 100 by 32.
        EXPECT_GT(inkIn(probe, platform::Rect(hint.x() + 4, hint.y() + 4, hint.width() / 2, hint.height() - 8)), 20)
            << "no hint in the input";
        const platform::Rect send = viewFrame(feed->qv_sendButton);
        EXPECT_GT(send.width(), 0);
        EXPECT_LE(send.maxX(), window->bounds().width());
        // One point of overlap is allowed for rounding.
        EXPECT_GE(send.x(), hint.maxX() - 1) << "the button covers the input";
        EXPECT_GT(inkIn(probe, send), 20) << "the send button";
        // The input is closed and the screen left before the next case changes the profile and
        // language under it.
        feed->hideCommentInput();
        feed->actionQuit();
        settle();
    }
    // Profile and language are shared by the whole process, so they are put back for the tests
    // that run after this one.
    platform::Screen::setProfile(phone);
    platform::UserDefaults::standard().set("kLocalLanguage", std::string("en"));
    QV_ZPConstant::sharedConstant().resetlocalized();
}

} // namespace

namespace {

// An empty array is a valid answer, not an error: the feed has to fill the space below the header
// with a title and a hint.
TEST_F(FeedScreenSnapshotTest, anEmptyFeedSaysSoAndHowToFillItUnderTheCover) {
    script(kListPath, {nlohmann::json::array()});
    auto feed = openFeed(me(), kListPath);
    ASSERT_TRUE(feed->datas.empty());
    const PixelProbe probe(shoot("feed_empty", *feed));
    ASSERT_TRUE(feed->tableView->saysItIsEmpty());
    // The lower edge of the cover as seen in the window; both texts have to start below it, within
    // half a point.
    const double headerBottom = driver->visibleFrame(*feed->tableView->tableHeaderView()).maxY();
    for (const char* key : {"ZPEmpty_Feed", "ZPEmpty_FeedHint"}) {
        SCOPED_TRACE(key);
        const auto label = driver->findByText(localized(key));
        // Found by the text shown, so a label with the wrong wording fails here.
        ASSERT_TRUE(label);
        const platform::Rect seen = driver->visibleFrame(*label);
        EXPECT_GT(seen.height(), 0) << "not on screen";
        EXPECT_GE(seen.y(), headerBottom - 0.5) << "under the cover";
        EXPECT_LE(seen.maxY(), window->bounds().height());
        EXPECT_GT(inkIn(probe, seen), 20) << "nothing written";
    }
}

} // namespace
