// The post picture grid: tile places and heights by the number of
// pictures, the files badge, only web addresses drawn and counted, tiles
// loading over loopback HTTP under a spinner, and a tapped tile zooming
// into the pager and back. Also the snapshot of a label and a grid.

#include "FeedWidgetsTestSupport.h"

#include "ActivityIndicatorView.h"
#include "Application.h"
#include "HBImageViewList.h"
#include "HttpTestServer.h"
#include "ImageView.h"
#include "Label.h"
#include "NSImageUtil.h"
#include "PixelProbe.h"
#include "QV_HBShowImageControl.h"
#include "TapGestureRecognizer.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <cstdio>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

void expectNear(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.x(), b.x(), 0.01);
    EXPECT_NEAR(a.y(), b.y(), 0.01);
    EXPECT_NEAR(a.width(), b.width(), 0.01);
    EXPECT_NEAR(a.height(), b.height(), 0.01);
}

// Differs from feedFile's item in the mime and in having no name; the grid makes a tile of this
// one and counts the other on its badge. An empty url is accepted, for items that must be dropped.
ObjUrlData feedPicture(std::string url) {
    ObjUrlData item;
    item.url = std::move(url);
    item.mime = "image/pic";
    return item;
}
ObjUrlData feedFile(std::string url) {
    ObjUrlData item;
    item.url = std::move(url);
    item.mime = "application/pdf";
    item.name = "a.pdf";
    return item;
}

// What the grid tells its delegate.
class FeedGridRecorder : public QV_HBShowImageControlDelegate {
public:
    void QV_showImageControlFinishLoad(QV_HBShowImageControl&) override { ++finished; }
    void QV_lookImageAction(QV_HBShowImageControl&) override { ++looked; }
    // Keeps a copy of the list from each call, so the outer size counts the taps told and each
    // inner vector holds the files handed over.
    void QV_lookFileAction(QV_HBShowImageControl&, const std::vector<ObjUrlData>& f) override { files.push_back(f); }

    int finished = 0;
    int looked = 0;
    std::vector<std::vector<ObjUrlData>> files;
};

// Puts one grid in the window at (10, 80), an offset that the snapshot test adds again to reach
// window positions. A test that needs real pictures registers them through served, hands the items
// to QV_setImagesFileStr and runs the loop in waitForTiles; a test of places and heights looks
// straight after the call, while the tiles still load.
class FeedImageGridTest : public FeedWidgetsTest {
protected:
    void SetUp() override {
        FeedWidgetsTest::SetUp();
        grid = add(std::make_shared<QV_HBShowImageControl>(Rect(10, 80, 295, 400)));
        grid->delegate = recorder;
    }

    // A picture of one colour served at the path; its item.
    ObjUrlData served(const std::string& path, Color colour) {
        TestReply reply;
        reply.body = picture({120, 120}, colour, colour)->pngData();
        reply.contentType = "image/png";
        http.reply("GET", path, reply);
        return feedPicture(http.url(path));
    }
    std::vector<ObjUrlData> pictures(size_t n) {
        std::vector<ObjUrlData> items;
        for (size_t i = 0; i < n; ++i) items.push_back(feedPicture(http.url("/p/" + std::to_string(i) + ".png")));
        return items;
    }
    // The grid's subviews that are neither tiles nor loaded: the badge.
    std::shared_ptr<platform::View> badge() const {
        for (const auto& v : grid->subviews())
            if (v->accessibilityLabel() == "f_attach") return v;
        return nullptr;
    }
    // A tile counts as loaded once it has a gesture recogniser, which it lacks while its picture
    // is on the way. Without tiles the answer is true at once, so the caller must know that the
    // grid has some.
    bool tilesLoaded() const {
        for (const auto& tile : grid->tiles())
            if (tile->gestureRecognizers().empty()) return false;
        return true;
    }
    bool waitForTiles() { return loop().runUntil([this] { return tilesLoaded(); }, kPatienceSeconds); }

    static double tile() { return QV_HBShowImageControl::tileSide(375); }

    HttpTestServer http;
    std::shared_ptr<FeedGridRecorder> recorder = std::make_shared<FeedGridRecorder>();
    std::shared_ptr<QV_HBShowImageControl> grid;
};

TEST_F(FeedImageGridTest, TilesAndHeightFollowTheNumberOfPictures) {
    const double t = tile();
    const double step = t + QV_HBShowImageControl::kGap;
    struct Case {
        const char* name;
        size_t pictures;
        size_t files;
        bool collect;
        Rect lastTile;
        std::optional<double> badgeY;
        double height;
    };
    // Places are in the grid's coordinates. Three pictures fill one row, four make two rows of
    // two, so the last is at (step, step), and the seventh of seven starts the third row. A badge
    // begins 5 below the pictures and the files add 40 to the height: one picture and a file give
    // 120 + 5 = 125 and 120 + 40 = 160. A single collected picture gets a square tile but keeps
    // the height 120, as the height function receives the items and not the flag.
    const Case cases[] = {
        {"one picture", 1, 0, false, Rect(0, 0, 200, 120), std::nullopt, 120},
        {"one picture and a file", 1, 1, false, Rect(0, 0, 200, 120), 125, 160},
        {"one collected picture", 1, 0, true, Rect(0, 0, t, t), std::nullopt, 120},
        {"three pictures", 3, 0, false, Rect(2 * step, 0, t, t), std::nullopt, step},
        {"four pictures", 4, 0, false, Rect(step, step, t, t), std::nullopt, 2 * step},
        {"seven pictures and a file", 7, 1, false, Rect(0, 2 * step, t, t), 3 * step + 5, 3 * step + 40},
        {"only files", 0, 2, false, Rect(), 5, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ObjUrlData> items = pictures(c.pictures);
        for (size_t i = 0; i < c.files; ++i) items.push_back(feedFile(http.url("/f/" + std::to_string(i) + ".pdf")));
        // Assigned in every case because the grid is reused, and before the items are given, since
        // that call lays out the tiles.
        grid->qv_isCollect = c.collect;
        grid->QV_setImagesFileStr(items);

        // Stops on a wrong count before back() is called below. The grid still held the previous
        // case's tiles, so this also shows that new items replace the old ones.
        ASSERT_EQ(grid->tiles().size(), c.pictures);
        if (c.pictures > 0) expectNear(grid->tiles().back()->frame(), c.lastTile);
        EXPECT_NEAR(QV_HBShowImageControl::QV_heightForFileStr(items), c.height, 0.01);
        auto b = badge();
        ASSERT_EQ(bool(b), c.badgeY.has_value());
        if (b) {
            EXPECT_NEAR(b->frame().y(), *c.badgeY, 0.01);
            EXPECT_EQ(b->frame().size, platform::Size(44, 29));
            EXPECT_EQ(driver->textOf(b->subviews().back()), std::to_string(c.files));
        }
        // Every tile is under its spinner until its picture comes.
        for (const auto& tileView : grid->tiles()) {
            ASSERT_EQ(tileView->subviews().size(), 1u);
            EXPECT_EQ(tileView->subviews()[0]->className(), "ActivityIndicatorView");
        }
    }
}

TEST_F(FeedImageGridTest, OnlyItemsWithAWebAddressAreDrawnAndCounted) {
    struct Case {
        const char* name;
        std::vector<ObjUrlData> items;
        size_t tiles;
        bool badge;
        double height;
    };
    const double step = tile() + QV_HBShowImageControl::kGap;
    // The address is checked before the layout is chosen: in the second case five items shrink to
    // two pictures, which take one row of height step, and the file at /tmp gives no badge. In the
    // first case one picture of three is left, hence the 120 of a single picture.
    const Case cases[] = {
        {"pictures without an address", {feedPicture(""), feedPicture(http.url("/a.png")), feedPicture("")}, 1, false,
         120},
        {"local and ftp addresses",
         {feedPicture("file:///tmp/a.png"), feedPicture("ftp://example.com/b.png"), feedFile("/tmp/c.pdf"),
          feedPicture(http.url("/a.png")), feedPicture(http.url("/b.png"))},
         2, false, step},
        {"a file without an address beside a picture", {feedFile(""), feedPicture(http.url("/a.png"))}, 1, false, 120},
        {"nothing with a web address", {feedPicture(""), feedFile("mailto:a@b.c")}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->QV_setImagesFileStr(c.items);
        EXPECT_EQ(grid->tiles().size(), c.tiles);
        EXPECT_EQ(bool(badge()), c.badge);
        EXPECT_EQ(grid->subviews().size(), c.tiles + (c.badge ? 1 : 0));
        EXPECT_NEAR(QV_HBShowImageControl::QV_heightForFiles(c.items), c.height, 0.01);
    }
    // An empty list leaves the grid as it was, and has no height.
    grid->QV_setImagesFileStr({feedPicture(http.url("/a.png"))});
    // A reused grid can't be cleared this way: the tile of the call before stays, although the
    // height reported for an empty list is 0.
    grid->QV_setImagesFileStr({});
    EXPECT_EQ(grid->tiles().size(), 1u);
    EXPECT_EQ(QV_HBShowImageControl::QV_heightForFileStr({}), 0);
}

TEST_F(FeedImageGridTest, TheDelegateHearsOfTheTilesAndOfTheBadge) {
    const ObjUrlData file = feedFile(http.url("/f/report.pdf"));
    grid->QV_setImagesFileStr({served("/a.png", Color::redColor()), file});
    // Read straight after the call, without running the loop, so the report means that the tiles
    // are placed, not that their pictures have arrived.
    EXPECT_EQ(recorder->finished, 1);
    ASSERT_TRUE(badge());
    EXPECT_TRUE(driver->tap(badge()));
    ASSERT_EQ(recorder->files.size(), 1u);
    ASSERT_EQ(recorder->files[0].size(), 1u);
    EXPECT_EQ(recorder->files[0][0].url, file.url);

    // Files alone make no tiles, and no tiles are told.
    grid->QV_setImagesFileStr({file});
    EXPECT_EQ(recorder->finished, 1);
}

TEST_F(FeedImageGridTest, ATappedTileZoomsIntoThePagerAtItsPictureAndBack) {
    const std::vector<Color> colours{Color::redColor(), Color::greenColor(), Color::blueColor()};
    std::vector<ObjUrlData> items;
    for (size_t i = 0; i < colours.size(); ++i) items.push_back(served("/t" + std::to_string(i) + ".png", colours[i]));
    grid->qv_larges = items;
    grid->QV_setImagesFileStr(items);
    // Not tappable while loading.
    EXPECT_FALSE(tilesLoaded());
    ASSERT_TRUE(waitForTiles());
    for (size_t i = 0; i < colours.size(); ++i) {
        EXPECT_TRUE(grid->tiles()[i]->subviews().empty());
        ASSERT_TRUE(grid->tiles()[i]->image());
    }

    EXPECT_TRUE(driver->tap(grid->tiles()[1]));
    EXPECT_EQ(recorder->looked, 1);
    // The delegate hears of the tap at once, but the pager exists only after the zoom has run its
    // time, so a handler can't reach it from the callback.
    EXPECT_FALSE(grid->pager());
    advance(NSImageUtil::kZoomDuration);
    auto pager = grid->pager();
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->window(), window.get());
    EXPECT_EQ(pager->qv_imageViews().size(), 3u);
    EXPECT_EQ(pager->contentOffset().x, 375);
    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());

    // A tap on the page closes the pager and zooms back into tile 1.
    EXPECT_TRUE(driver->tap(pager->qv_imageViews()[1]));
    // Moves the clock 0.05 past the tap interval, so that a page waiting for a possible second tap
    // has settled on a single one.
    advance(platform::TapGestureRecognizer::kMaxTapInterval + 0.05);
    EXPECT_FALSE(grid->pager());
    EXPECT_FALSE(pager->superview());
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
    // During the zoom back the window holds another view beside the grid; it must be gone once the
    // zoom time has passed.
    EXPECT_GT(window->subviews().size(), 1u);
    advance(NSImageUtil::kZoomDuration);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], grid);
    EXPECT_FALSE(grid->tiles()[1]->isHidden());
}

TEST_F(FeedImageGridTest, SnapshotOfALabelWithALinkAndAFaceAndOfASevenPictureGrid) {
    window->setBackgroundColor(Color::whiteColor());
    auto record = FeedLabelRecord::make("今天很开心[微笑] 看 http://example.com/feed", 295);
    auto label = add(std::make_shared<QV_HBCoreLabel>(Rect(10, 20, 295, record->parser->height)));
    label->setFont(record->parser->font);
    label->setQv_match(record->parser);

    const std::vector<Color> colours{Color::redColor(),   Color::greenColor(), Color::blueColor(),
                                     Color::redColor(),   Color::greenColor(), Color::blueColor(),
                                     Color::blackColor()};
    std::vector<ObjUrlData> items;
    for (size_t i = 0; i < colours.size(); ++i) items.push_back(served("/s" + std::to_string(i) + ".png", colours[i]));
    items.push_back(feedFile(http.url("/s/file.zip")));
    grid->QV_setImagesFileStr(items);
    ASSERT_TRUE(waitForTiles());
    driver->layout();

    const std::string path = driver->writeSnapshot();
    std::printf("label and grid snapshot: %s\n", path.c_str());
    PixelProbe probe(window->snapshot(2));
    const double step = tile() + QV_HBShowImageControl::kGap;
    // Each tile's middle shows its picture.
    for (size_t i = 0; i < colours.size(); ++i) {
        // The column is i % 3 and the row is i / 3 in whole numbers: picture 4 has column 1 and
        // row 1, so its middle is one step right of and one step below that of picture 0, and
        // picture 6 starts row 2.
        const Point middle{10 + step * static_cast<double>(i % 3) + tile() / 2,
                           80 + step * static_cast<double>(i / 3) + tile() / 2};
        EXPECT_TRUE(PixelProbe::near(probe.at(middle), colours[i])) << i << " " << PixelProbe::describe(probe.at(middle));
    }
    // The badge below the third row: its red disc.
    const Point disc{10 + 22 + 9, 80 + 3 * step + 5 + 10 + 4};
    const Color red = probe.at(disc);
    EXPECT_GT(red.red, 0.8);
    EXPECT_LT(red.green, 0.4);
    // The face has ink, and the link is drawn in its colour.
    const auto& face = record->parser->images.at(0);
    ASSERT_TRUE(face.rect);
    // The parser's rectangles are relative to the label, so they are moved by its origin (10, 20)
    // before the window's pixels are read.
    EXPECT_FALSE(probe.inkBounds(face.rect->offset(10, 20), Color::whiteColor()).isEmpty());
    const Rect link = record->parser->links().at(0).rects.at(0).offset(10, 20);
    // Letters cover just a part of the rectangle and their edges blend with the white, so a number
    // of clearly blue pixels is asked for instead of one colour at one point.
    EXPECT_GT(probe.count(link, [](Color c) { return c.blue > 0.6 && c.red < 0.4 && c.green < 0.4; }), 10);
}

} // namespace
