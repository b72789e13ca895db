// The several-articles bubble: row heights by article count, the rows and
// the lead picture posting their articles, the lead title growing up from
// the picture's bottom, reuse with fewer rows, bad content, and a
// snapshot.

#include "QV_ZPCard_QVCellTestSupport.h"

#include "Button.h"
#include "QV_ZPSystemImage2_QVCell.h"

namespace {

using platform::Rect;

// Drives the bubble with JSON arrays of articles as message content, some through the chat table
// and some through a cell fed by hand. The first article goes to the lead picture and its title,
// and each further one to a 70-point row in subViews. The frames checked below follow from that
// split, so a change to one height moves the row height, the bubble and the rows together.
class SystemImage2CellTest : public ChatCardCellTest {
protected:
    // Numbering starts at 1, so "Article 1" is the lead and the first row shows "Article 2". All
    // the articles share the one img.
    static std::string articles(int n, const std::string& img = "") {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= n; ++i)
            list.push_back({{"title", "Article " + std::to_string(i)}, {"img", img}, {"url", "https://example.com/" + std::to_string(i)}});
        return list.dump();
    }
    // The thumbnail of an article row.
    static std::shared_ptr<platform::View> thumbnailOf(const std::shared_ptr<platform::View>& row) {
        for (const auto& v : row->subviews())
            if (std::dynamic_pointer_cast<platform::ImageView>(v) && v->frame().width() == 50) return v;
        // Falling back to the row spares the caller a null view; the colour is then probed at the
        // row's middle.
        return row;
    }
};

TEST_F(SystemImage2CellTest, RowHeightsByArticleCount) {
    struct Case {
        std::string content;
        bool time;
        double height;
    };
    const Case cases[] = {
        {articles(3), false, 340}, {articles(3), true, 380}, {articles(1), false, 200},
        {articles(5), false, 480}, {"[]", false, 200},        {"not json", true, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content + (c.time ? " with time" : ""));
        Msg m;
        m.type = Msg::kTypeGraphic2;
        m.content = c.content;
        m.fromUserId = kFriend;
        m.isShowTime = c.time;
        m.isNotUpdateHeight = true;
        EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(m), c.height);
    }
}

TEST_F(SystemImage2CellTest, ThreeArticlesShowTwoRowsThatPostTheirArticles) {
    auto m = storeKind("m1", Msg::kTypeGraphic2, false, articles(3));
    show({m});
    EXPECT_DOUBLE_EQ(host->table->rectForRow({0, 0}).height(), 340);
    auto cell = cellAt<QV_ZPSystemImage2_QVCell>(0);
    ASSERT_TRUE(cell);
    // The row's 340 less 10 above and 10 below leaves 320 for the bubble.
    EXPECT_EQ(cell->bubbleBg->frame(), Rect(44, 10, 309, 320));
    ASSERT_EQ(cell->subViews->subviews().size(), 2u);
    EXPECT_DOUBLE_EQ(cell->subViews->frame().height(), 140);
    EXPECT_EQ(cell->subViews->subviews()[0]->frame(), Rect(0, 0, 309, 70));
    EXPECT_EQ(cell->subViews->subviews()[1]->frame(), Rect(0, 70, 309, 70));

    NotificationRecorder taps(zpchatcells::kSystemImage2DidTouchNotification);
    EXPECT_TRUE(driver->tap(cell->subViews->subviews()[0]));
    step(0.1);
    EXPECT_TRUE(driver->tap(cell->subViews->subviews()[1]));
    step(0.1);
    EXPECT_TRUE(driver->tap(cell->imageV));
    step(0.4);
    ASSERT_EQ(taps.count, 3);
    // The objects lie in the order of the taps, first row, second row, picture, so index 2 is the
    // lead. A missing key reads as "" and fails the comparison instead of throwing.
    const auto title = [&](int i) { return taps.objects[static_cast<size_t>(i)].value("title", ""); };
    EXPECT_EQ(title(0), "Article 2");
    EXPECT_EQ(title(1), "Article 3");
    EXPECT_EQ(title(2), "Article 1");
    EXPECT_EQ(taps.objects[1].value("url", ""), "https://example.com/3");
    // The card between the picture and the rows takes the tap: nothing.
    const Rect card = inWindow(cell->bubbleBg);
    EXPECT_EQ(driver->tapAt({card.x() + 5, card.y() + 175}), cell->imageBackground);
    step(0.4);
    EXPECT_EQ(taps.count, 3);
}

TEST_F(SystemImage2CellTest, TheLeadTitleGrowsUpFromThePictureAndAReusedCellDropsOldRows) {
    const std::string longTitle = "A lead title long enough to take two lines over the bottom of the picture";
    // These articles carry no url key, and the cell still has to draw them.
    const std::string two =
        nlohmann::json::array({{{"title", longTitle}, {"img", ""}}, {{"title", "Second"}, {"img", ""}}}).dump();
    // Made outside the table so that one and the same cell surely takes all three messages. Their
    // order matters: going from three rows to one to none shows that the old rows are removed.
    auto cell = QV_ZPBaseChat_QVCell::make<QV_ZPSystemImage2_QVCell>("QV_ZPSystemImage2_QVCell");
    auto many = storeKind("m1", Msg::kTypeGraphic2, true, articles(4));
    auto fewer = storeKind("m2", Msg::kTypeGraphic2, true, two);
    auto empty = storeKind("m3", Msg::kTypeGraphic2, true, "[]");
    cell->msg = many;
    cell->setCellData();
    EXPECT_EQ(cell->subViews->subviews().size(), 3u);
    const double oneLine = cell->title->frame().height();
    EXPECT_DOUBLE_EQ(cell->title->frame().maxY(), 150);
    // Four articles: 200 + 3 * 70 = 410 for the row, 390 for the bubble. Mine stands 44 from the
    // right edge, 375 - 44 - 309 = 22.
    EXPECT_EQ(cell->bubbleBg->frame(), Rect(22, 10, 309, 390));
    cell->msg = fewer;
    cell->setCellData();
    EXPECT_EQ(cell->subViews->subviews().size(), 1u);
    EXPECT_EQ(cell->title->text(), longTitle);
    EXPECT_DOUBLE_EQ(cell->title->frame().maxY(), 150);
    // With the bottom still at 150, a greater height can only come from the top edge moving up.
    EXPECT_GT(cell->title->frame().height(), oneLine + 10);
    EXPECT_DOUBLE_EQ(cell->bubbleBg->frame().height(), 250);
    cell->msg = empty;
    cell->setCellData();
    EXPECT_TRUE(cell->subViews->subviews().empty());
    EXPECT_TRUE(cell->title->isHidden() || cell->title->text().empty());
    // The picture view keeps some image even without a lead article.
    EXPECT_TRUE(cell->imageV->image());
}

TEST_F(SystemImage2CellTest, SnapshotShowsTheLeadPictureAndTheRowThumbnails) {
    const std::string url = servePicture("/lead.png", {300, 150}, platform::Color::fromRgb(0x1E90FF));
    auto m = storeKind("m1", Msg::kTypeGraphic2, false, articles(3, url));
    auto mine = storeKind("m2", Msg::kTypeGraphic2, true, articles(2));
    show({m, mine});
    auto cell = cellAt<QV_ZPSystemImage2_QVCell>(0);
    const auto blue = platform::Color::fromRgb(0x1E90FF);
    // The pictures arrive some time after the cells are shown, so new snapshots are taken until
    // both are blue. The lead is probed 20 below its top, clear of the title over its bottom.
    ASSERT_TRUE(runUntil([&] {
        const PixelProbe p(window->snapshot());
        const Rect pic = inWindow(cell->imageV);
        const Rect thumb = inWindow(thumbnailOf(cell->subViews->subviews()[1]));
        return PixelProbe::near(p.at({pic.midX(), pic.y() + 20}), blue) && PixelProbe::near(p.at({thumb.midX(), thumb.midY()}), blue);
    }));
    EXPECT_FALSE(driver->writeSnapshot("articles-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    // The lead title: white ink on a dark band over the picture's bottom.
    const Rect band = inWindow(cell->title);
    // The corner lies beyond the end of the short title's letters. The bare picture's blue would
    // add up to about 1.68 here, so a sum under 0.9 needs the dark band.
    const auto dark = probe.at({band.maxX() - 3, band.maxY() - 3});
    EXPECT_LT(dark.red + dark.green + dark.blue, 0.9) << PixelProbe::describe(dark);
    EXPECT_GT(probe.count(band, [](platform::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; }), 10);
    // The rows' titles in the white card.
    const Rect row = inWindow(cell->subViews->subviews()[0]);
    // Anything drawn in another colour than the card's white counts as ink, so an empty result
    // would mean a row without its title.
    EXPECT_FALSE(probe.inkBounds(Rect(row.x() + 18, row.y(), 100, 70), platform::Color::fromRgb(0xFFFFFF)).isEmpty());
}

} // namespace
