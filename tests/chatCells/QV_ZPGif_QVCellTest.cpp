// The sticker bubble: the app's own stickers play in their square, the
// row heights, names that would leave the sticker folder, and snapshots.

#include "QV_ZPImage_QVCellTestSupport.h"

namespace {

bool gifCellRed(platform::Color c) { return c.red > 0.8 && c.green < 0.35 && c.blue < 0.35; }
bool gifCellYellow(platform::Color c) { return c.red > 0.8 && c.green > 0.65 && c.blue < 0.3; }

} // namespace

class GifCellTest : public MediaCellTest {
protected:
    std::shared_ptr<QV_ZPGif_QVCell> gifCell(int row) { return cellOf<QV_ZPGif_QVCell>(row); }
};

TEST_F(GifCellTest, TheStickerPlaysInASquareAThirdOfTheScreenWide) {
    auto mine = storeMedia("s1", Msg::kTypeGif, true, "gif_01.gif");
    auto theirs = storeMedia("s2", Msg::kTypeGif, false, "gif_04.gif");
    theirs->isShowTime = true;
    show({mine, theirs});
    struct Case {
        int row;
        platform::Rect frame;
    };
    for (const Case& c : {Case{0, {375 - 58 - 125, 20, 125, 125}}, Case{1, {58, 60, 125, 125}}}) {
        SCOPED_TRACE(c.row);
        auto cell = gifCell(c.row);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->gif);
        EXPECT_EQ(cell->gif->frame(), c.frame);
        EXPECT_EQ(cell->bubbleBg->frame(), c.frame);
        EXPECT_FALSE(cell->gif->isUserInteractionEnabled());
        EXPECT_EQ(cell->gif->superview().get(), cell->contentView().get());
        ASSERT_TRUE(cell->gif->image());
        EXPECT_EQ(cell->gif->image()->frames().size(), 8u);
        EXPECT_TRUE(cell->gif->isAnimating());
    }
    // The frames move on with the clock.
    auto cell = gifCell(0);
    const size_t before = cell->gif->currentFrameIndex();
    step(0.13);
    EXPECT_NE(cell->gif->currentFrameIndex(), before);

    // Filled again: a new sticker view, the old one gone.
    const auto old = cell->gif;
    show({theirs, mine});
    EXPECT_NE(gifCell(1)->gif, old);
    EXPECT_EQ(old->superview(), nullptr);

    // The list's row heights: 145 one-to-one (155 with the list's 10), 40
    // more with the time line; a received group row 20 more.
    EXPECT_DOUBLE_EQ(host->heightForRow(*host->table, {0, 1}), 155);
    EXPECT_DOUBLE_EQ(host->heightForRow(*host->table, {0, 0}), 195);
    Msg group;
    group.type = Msg::kTypeGif;
    group.fromUserId = kMember;
    group.isGroup = true;
    group.isNotUpdateHeight = true;
    EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(group), 165);
}

TEST_F(GifCellTest, NamesThatWouldLeaveTheStickerFolderAreRefused) {
    const std::string folder = platform::AppInfo::resourcePath(QV_ZPGif_QVCell::kStickerBundle);
    struct Case {
        std::string content;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"gif_02.gif", true},
        {"packs/gif_02.gif", true}, // only the last part counts
        {"../gif.bundle/gif_02.gif", false},
        {"..", false},
        {"gif_02.gif/..", false},
        {"a/../../gif_02.gif", false},
        {"..\\images\\playvideo@2x.png", false},
        {"gif_02.gif/", false},
        {"", false},
        {std::string("gif_02\0.gif", 11), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const auto path = QV_ZPGif_QVCell::stickerPath(c.content);
        EXPECT_EQ(path.has_value(), c.accepted);
        if (path) {
            EXPECT_EQ(*path, folder + "/gif_02.gif");
        }
    }
    // Refused, or not in the set: an empty square, the row keeps its height.
    auto climbing = storeMedia("r1", Msg::kTypeGif, false, "../images/playvideo@2x.png");
    auto missing = storeMedia("r2", Msg::kTypeGif, false, "no_such_sticker.gif");
    show({climbing, missing});
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = gifCell(row);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->gif->image());
        EXPECT_EQ(cell->gif->frame().size, (platform::Size{125, 125}));
        EXPECT_DOUBLE_EQ(host->heightForRow(*host->table, {0, row}), 155);
    }
}

TEST_F(GifCellTest, SnapshotsShowTheStickersOnBothSides) {
    auto theirs = storeMedia("p1", Msg::kTypeGif, false, "gif_02.gif");
    auto mine = storeMedia("p2", Msg::kTypeGif, true, "gif_01.gif");
    show({theirs, mine});
    EXPECT_FALSE(driver->writeSnapshot("stickers").empty());
    const PixelProbe probe(window->snapshot());
    const platform::Rect face = gifCell(0)->gif->frameInWindow();
    const platform::Rect ball = gifCell(1)->gif->frameInWindow();
    EXPECT_GT(probe.count(face, gifCellYellow), static_cast<int>(face.width() * face.height() * 0.3));
    EXPECT_GT(probe.count(ball, gifCellRed), static_cast<int>(ball.width() * ball.height() * 0.05));
    EXPECT_EQ(probe.count(face, gifCellRed), 0);
    // The stickers' ground is clear: the list shows through at the corners.
    const platform::Color list = *host->table->backgroundColor();
    EXPECT_TRUE(PixelProbe::near(probe.at({face.x() + 2, face.y() + 2}), list));
    EXPECT_TRUE(PixelProbe::near(probe.at({ball.maxX() - 2, ball.y() + 2}), list));
    // My sticker's sent mark sits to its left.
    auto own = gifCell(1);
    ASSERT_TRUE(own->readImage);
    EXPECT_FALSE(own->readImage->isHidden());
    EXPECT_LE(own->readImage->frame().maxX(), own->gif->frame().x());
}
