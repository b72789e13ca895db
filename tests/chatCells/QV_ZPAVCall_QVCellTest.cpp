// The call-record row: the icon by call type and side, the bubble sized to
// the text, the heights, the tap, and how both sides look.

#include "QV_ZPRemind_QVCellTestSupport.h"

#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "TextLayout.h"

#include <cmath>

namespace {

// Checks the call-record row's icon, geometry, heights, tap and colours. Each test stores records,
// shows them in the host's list and compares the cells with values worked out from the text's
// measured size. For the group heights the room has to exist before its records are stored, and
// the heights have to be written out before the column is read.
constexpr const char* kAVCallTestRoom = "avcallroom0123456789abcd01";

// Measures with the current chat font, so the expected frames follow the font size instead of
// holding fixed numbers.
platform::Size avCallTestMeasure(const std::string& text) {
    return platform::TextLayout::measure(text, platform::Font::systemFont(QV_ZPConstant::sharedConstant().chatFont()), 0);
}

} // namespace

class AVCallCellTest : public RemindCellsHostTest {};

TEST_F(AVCallCellTest, TheIconFollowsTheCallTypeAndTheSendersSide) {
    struct Case {
        int type;
        bool mine;
        const char* icon;
    };
    // 103, 104 and 120 show the phone, 113, 114 and 115 the camera. The text is the same in every
    // case, so only type and side can change the icon.
    const Case cases[] = {
        {103, true, "QV_phone_myself"},  {103, false, "QV_phone_other"},  {104, true, "QV_phone_myself"},
        {104, false, "QV_phone_other"},  {120, false, "QV_phone_other"},  {120, true, "QV_phone_myself"},
        {113, true, "QV_video_myself"},  {113, false, "QV_video_other"},  {114, false, "QV_video_other"},
        {115, true, "QV_video_myself"},  {115, false, "QV_video_other"},
    };
    std::vector<MsgRef> list;
    for (size_t i = 0; i < std::size(cases); ++i)
        list.push_back(storeKind("c" + std::to_string(i), cases[i].type, "通话时长 00:12", cases[i].mine, {}, {}, false));
    show(list);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].type) + (cases[i].mine ? " mine" : " theirs"));
        EXPECT_EQ(QV_ZPAVCall_QVCell::iconName(cases[i].type, cases[i].mine), cases[i].icon);
        auto cell = cellAt<QV_ZPAVCall_QVCell>(static_cast<int>(i));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->avImageView->image(), QV_SkinManage::imageNamed(cases[i].icon));
        // Two empty images would compare equal in the check above, so the image must also be
        // there.
        EXPECT_TRUE(cell->avImageView->image());
        EXPECT_TRUE(PixelProbe::near(cell->avLabel->textColor(), cases[i].mine ? QV_ZPAVCall_QVCell::ownTextColor()
                                                                                 : QV_ZPAVCall_QVCell::receivedTextColor(),
                                     0.01));
    }
}

TEST_F(AVCallCellTest, TheBubbleWrapsIconAndTextOnEitherSide) {
    const std::string text = "通话时长 01:05";
    auto mine = storeKind("b1", 104, text, true);
    // Only the received row has a time line, which is what moves its bubble down by 40 below.
    auto theirs = storeKind("b2", 104, text, false, [](Msg& m) { m.isShowTime = true; });
    auto empty = storeKind("b3", 103, "", false);
    show({mine, theirs, empty});
    // The line as the store wrote it.
    ASSERT_EQ(mine->content, theirs->content);
    const double W = platform::Screen::width();
    const platform::Size size = avCallTestMeasure(mine->content.value_or(""));
    // The width is cut to whole points before 50 is added: a text 90.6 wide gives a bubble of 140.
    const double bw = std::trunc(size.width) + 50;

    auto own = cellAt<QV_ZPAVCall_QVCell>(0);
    ASSERT_NE(own, nullptr);
    // My bubble is placed from the right edge. On a 375-point screen a bubble of 140 starts at 375
    // - 58 - 140 = 177, so a longer text moves its left edge and not its right one.
    EXPECT_EQ(own->bubbleBg->frame(), platform::Rect(W - 10 - 36 - 12 - bw, 10, bw, size.height + 20));
    EXPECT_EQ(own->avImageView->frame(), platform::Rect(7, (size.height + 20 - 20) / 2, 20, 20));
    EXPECT_EQ(own->avLabel->frame(), platform::Rect(7 + 20 + 3, 10, std::trunc(size.width) + 5, size.height));

    auto received = cellAt<QV_ZPAVCall_QVCell>(1);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->bubbleBg->frame(), platform::Rect(10 + 36 + 12, 10 + 40, bw, size.height + 20));
    // The received icon and label sit further right than mine, the icon at 13 instead of 7 and the
    // label at 38 instead of 30, though the bubble is equally wide.
    EXPECT_EQ(received->avImageView->frame().x(), 13);
    EXPECT_EQ(received->avLabel->frame().x(), 13 + 20 + 5);

    // An empty record: only the icon in a 50 x 20 bubble.
    auto bare = cellAt<QV_ZPAVCall_QVCell>(2);
    ASSERT_NE(bare, nullptr);
    // Changing the message does not redraw the cell, so setCellData is called by hand. With no
    // text the sums above leave 0 + 50 by 0 + 20.
    empty->content = "";
    bare->setCellData();
    EXPECT_EQ(bare->bubbleBg->frame().size, (platform::Size{50, 20}));
}

TEST_F(AVCallCellTest, HeightsAreCachedInTheStoredRow) {
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kAVCallTestRoom));
    struct Case {
        bool showTime;
        bool group;
        double height;
    };
    // The time line adds 40 to the base of 55. A group adds nothing, even for a received record.
    for (const Case c : {Case{false, false, 55}, Case{true, false, 95}, Case{false, true, 55}, Case{true, true, 95}}) {
        SCOPED_TRACE(std::to_string(c.showTime) + std::to_string(c.group));
        // Each case gets an id of its own, such as "htg" for time line and group, so no case meets
        // another's stored height.
        const std::string id = std::string("h") + (c.showTime ? "t" : "n") + (c.group ? "g" : "o");
        auto m = storeKind(id, 114, "通话时长 00:03", false, [&](Msg& msg) { msg.isShowTime = c.showTime; },
                           c.group ? kAVCallTestRoom : "");
        EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(*m), c.height);
        EXPECT_DOUBLE_EQ(ZPChatCellHeights::shared().getChatCellHeight(*m), c.height);
        // The column is checked only after this call has written the heights out.
        writeHeights();
        // The lookup names no room, so only the one-to-one records are read back. The column holds
        // text, hence the stod.
        if (!c.group) {
            EXPECT_DOUBLE_EQ(std::stod(std::get<std::string>(column(id, "chatMsgHeight"))), c.height);
        }
    }
}

TEST_F(AVCallCellTest, EveryTapPostsTheCallRecord) {
    auto record = storeKind("t1", 113, "已取消", false);
    show({record});
    auto posts = countPosts(zpchatcells::kSystemAVCallNotification);
    auto cell = cellAt<QV_ZPAVCall_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(driver->tap(*cell->bubbleBg));
    ASSERT_TRUE(driver->tap(*cell->bubbleBg));
    // Two taps make two posts: the row does not swallow a repeated tap, and the post carries the
    // message object itself.
    EXPECT_EQ(posts->count, 2);
    EXPECT_EQ(posts->last, record);
}

TEST_F(AVCallCellTest, SnapshotShowsTheIconsInBothBubbles) {
    auto theirs = storeKind("s1", 104, "通话时长 00:42", false);
    auto mine = storeKind("s2", 113, "已取消", true);
    show({theirs, mine});
    EXPECT_FALSE(driver->writeSnapshot("call-records").empty());
    const PixelProbe probe(window->snapshot());
    const platform::Color white = platform::Color::fromRgb(0xFFFFFF);
    const platform::Color blue = platform::Color::fromRgb(0xD4E6FC);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPAVCall_QVCell>(row);
        ASSERT_NE(cell, nullptr);
        const platform::Rect bubble = cell->bubbleBg->frameInWindow();
        // Sampled 4 points above the bottom edge. The text ends 10 points above it, so this pixel
        // shows the fill and not a letter.
        const platform::Color fill = probe.at({bubble.midX(), bubble.maxY() - 4});
        EXPECT_TRUE(PixelProbe::near(fill, row == 0 ? white : blue)) << PixelProbe::describe(fill);
        // The icon's ink in its own colour: dark grey received, blue mine.
        const platform::Color ink = row == 0 ? QV_ZPAVCall_QVCell::receivedTextColor() : QV_ZPAVCall_QVCell::ownTextColor();
        // The tolerance lets in softened edge pixels, and asking for more than 30 keeps a few
        // stray ones from passing as an icon.
        const int count = probe.count(cell->avImageView->frameInWindow(),
                                      [&](platform::Color c) { return PixelProbe::near(c, ink, 0.08); });
        EXPECT_GT(count, 30);
        EXPECT_FALSE(probe.inkBounds(cell->avLabel->frameInWindow(), fill).isEmpty());
    }
}
