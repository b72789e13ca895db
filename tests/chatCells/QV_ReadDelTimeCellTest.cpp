// The read-once setting row: its line by side and duration, a value
// without a duration left blank, its fixed row, the change button, and
// how it looks.

#include "QV_ZPRemind_QVCellTestSupport.h"

#include "QV_ZPConstant.h"

// Checks the read-once setting row first as a bare cell and then in the host's list. The stored
// tests build their message with `setting`, put it in the list with show() and fetch the drawn
// cell by row, while the wording test hands messages straight to a new cell. From there they go on
// to reuse, the row height, the button's callback and the pixels of a snapshot.
class ReadDelTimeCellTest : public RemindCellsChineseTextTest {
protected:
    MsgRef setting(const std::string& id, int isReadDel, bool mine) {
        return storeKind(id, Msg::kTypeReadDelSetting, "", mine, [isReadDel](Msg& m) { m.isReadDel = isReadDel; }, {},
                         false);
    }
};

TEST_F(ReadDelTimeCellTest, TheLineNamesTheDurationOnEitherSide) {
    struct Case {
        int isReadDel;
        bool mine;
        std::string line;
    };
    // isReadDel is a step in a table, not a number of seconds: 1 stands for 5 seconds, 4 for a
    // minute, 7 for an hour and 11 for a week. The cases sit on both edges, so 1 and 11 give a
    // line while 0 and 12 give none.
    const Case cases[] = {
        {7, false, "对方设置了阅读消息1小时后消失"},
        {7, true, "您设置了消息1小时后消失"},
        {1, true, "您设置了消息5秒后消失"},
        {11, false, "对方设置了阅读消息一星期后消失"},
        {4, false, "对方设置了阅读消息1分钟后消失"},
        // No such duration: nothing, on either side.
        {0, false, ""},
        {12, true, ""},
        {-3, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isReadDel);
        auto cell = QV_ReadDelTimeCell::initWithStyle(platform::TableViewCellStyle::Default, "QV_ReadDelTimeCell");
        // The label is not empty before setMsg, so the blank cases below pass only if setMsg
        // clears the text.
        EXPECT_EQ(cell->bottomTitleLb->text(), "您设置了消息5秒后消失") << "the line a new row starts with";
        auto m = std::make_shared<Msg>();
        m->type = Msg::kTypeReadDelSetting;
        // The sender's id alone picks the side here; the message is never stored.
        m->fromUserId = c.mine ? kMe : kFriend;
        m->isReadDel = c.isReadDel;
        cell->setMsg(m);
        EXPECT_EQ(cell->bottomTitleLb->text(), c.line);
        EXPECT_EQ(cell->msg, m);
    }
    EXPECT_EQ(QV_ReadDelTimeCell::durationLabel(7), "1小时");
    // No value in gives no value out, which is distinct from an empty label.
    EXPECT_EQ(QV_ReadDelTimeCell::durationLabel(std::nullopt), std::nullopt);
}

TEST_F(ReadDelTimeCellTest, AReusedRowWithAValueOutsideTheTableShowsNoOldLine) {
    auto seven = setting("r1", 7, false);
    show({seven});
    auto cell = readDelTimeCellAt(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->bottomTitleLb->text(), "对方设置了阅读消息1小时后消失");
    // The same cell for a peer's 12.
    cell->setMsg(setting("r2", 12, false));
    EXPECT_EQ(cell->bottomTitleLb->text(), "");
}

TEST_F(ReadDelTimeCellTest, TheRowIs80HighAndTheButtonRunsTheHostsAction) {
    auto mine = setting("b1", 3, true);
    auto text = storeText("b2", "after the setting", true);
    show({mine, text});
    EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(*mine), 80);
    EXPECT_DOUBLE_EQ(ZPChatCellHeights::shared().getChatCellHeight(*mine), 80);
    const auto* entry = ZPChatCellTable::entryForType(Msg::kTypeReadDelSetting);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->className, "QV_ReadDelTimeCell");
    EXPECT_FALSE(entry->make) << "the host builds this row itself";
    // The table has no maker for this type, so makeCell falls back to the base cell. Code that
    // needs the real row must get it from the host.
    EXPECT_EQ(ZPChatCellTable::makeCell(Msg::kTypeReadDelSetting, "x")->className(), "QV_ZPBaseChat_QVCell");

    auto cell = readDelTimeCellAt(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_DOUBLE_EQ(cell->frame().height(), 80);
    EXPECT_EQ(cell->settingBtn->title(), "点击更改");
    ASSERT_TRUE(driver->tap(*cell->settingBtn));
    EXPECT_EQ(remindHost->settingTaps, 1);
    // Without an action the button does nothing.
    cell->clickSettingBtnClick = nullptr;
    // The tap still lands on the button and returns true; only the count, unchanged at 1, shows
    // that the empty action was passed over.
    EXPECT_TRUE(driver->tap(*cell->settingBtn));
    EXPECT_EQ(remindHost->settingTaps, 1);
}

TEST_F(ReadDelTimeCellTest, SnapshotShowsTheClockTheLineAndTheBlueButtonCentred) {
    show({setting("s1", 7, false), setting("s2", 5, true)});
    EXPECT_FALSE(driver->writeSnapshot("read-once-setting").empty());
    const PixelProbe probe(window->snapshot());
    const double W = platform::Screen::width();
    const platform::Color background = platform::Color::fromRgb(0xF0F2F5);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = readDelTimeCellAt(row);
        ASSERT_NE(cell, nullptr);
        const platform::Rect clock = cell->clockImageV->frameInWindow();
        EXPECT_NEAR(clock.midX(), W / 2, 0.5);
        const platform::Rect clockInk = probe.inkBounds(clock, background);
        ASSERT_FALSE(clockInk.isEmpty());
        EXPECT_NEAR(clockInk.midX(), W / 2, 2);
        const platform::Rect line = probe.inkBounds(cell->bottomTitleLb->frameInWindow(), background);
        ASSERT_FALSE(line.isEmpty());
        EXPECT_NEAR(line.midX(), W / 2, 4);
        // The line is measured by its ink and the clock by its frame, so blank space inside the
        // label cannot hide an overlap.
        EXPECT_GT(line.y(), clock.maxY());
        // The button's blue title under the line.
        const auto isBlue = [](platform::Color c) { return c.blue > 0.8 && c.red < 0.4 && c.green < 0.75; };
        // Searching by colour instead of by difference from the background makes the check fail if
        // the title is drawn in another colour.
        const platform::Rect title = probe.inkBounds(cell->settingBtn->frameInWindow(), isBlue);
        ASSERT_FALSE(title.isEmpty());
        EXPECT_NEAR(title.midX(), W / 2, 4);
        EXPECT_GT(title.y(), line.maxY());
    }
}
