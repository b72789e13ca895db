// The notice row: its line and keyword from the constants database's
// texts, the pill's size and place, the time line, the tap on the keyword,
// and how it looks.

#include "QV_ZPRemind_QVCellTestSupport.h"

#include "Font.h"
#include "QV_ZPConstant.h"
#include "TextLayout.h"
#include "TimeUtil.h"
#include "Utf16.h"

#include <cmath>

namespace {

// The expected sizes come from the same measuring the row has to match: 13 points, wrapped at the
// screen's width less 20. A change of the notice's font or margin has to be made here as well.
platform::Size remindCellTestMeasure(const std::string& text) {
    return platform::TextLayout::measure(text, platform::Font::systemFont(13), platform::Screen::width() - 20);
}

// The location counts UTF-16 units, as the attributed text does, not bytes. A character without a
// colour of its own counts as not red.
bool remindCellTestIsRed(const platform::AttributedString& text, size_t location) {
    const auto colour = text.attributesAt(location).foregroundColor;
    return colour && PixelProbe::near(*colour, QV_ZPRemind_QVCell::keywordColor(), 0.01);
}

} // namespace

class RemindCellTest : public RemindCellsChineseTextTest {};

TEST_F(RemindCellTest, TheKeywordsComeFromTheConstantsDatabaseAndTheStoresJoinNoticeCarriesOne) {
    EXPECT_EQ(localized("ZP_ToConfirm"), "待确认");
    EXPECT_EQ(localized("ZP_VerifyConfirmed"), "已确认");
    EXPECT_EQ(localized("ZP_TessuRedPacket"), "红包");
    // The store's join-request and red-packet notices hold the keywords in
    // every language they are written in.
    for (const char* language : {"zh", "big5", "en", "malay", "th"}) {
        SCOPED_TRACE(language);
        useTextLanguage(language);
        for (const char* store : {"ZP_JoinTheGroupToConfirm", "ZP_JoinGroupToConfirm", "ZP_GroupInvitationConfirmation"}) {
            // The keyword is looked for inside a longer line and in the language set at that
            // moment, so the language has to be switched before both localized() and findKeyword()
            // are called.
            const auto keyword = QV_ZPRemind_QVCell::findKeyword("Bob" + localized(store));
            ASSERT_TRUE(keyword) << store;
            EXPECT_EQ(keyword->remindType, 916);
        }
        const auto packet = QV_ZPRemind_QVCell::findKeyword("Bob" + localized("ZPRed_whoGet"));
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->remindType, 83);
    }
}

TEST_F(RemindCellTest, KeywordsAndTheirKindsAsATable) {
    const std::string confirm = localized("ZP_ToConfirm");
    const std::string confirmed = localized("ZP_VerifyConfirmed");
    const std::string packet = localized("ZP_TessuRedPacket");
    struct Case {
        std::string content;
        std::optional<int64_t> remindType;
        std::string redWord; // the word drawn red, "" for none
        std::string keyword; // where the button starts, "" for none
    };
    // In the first case the packet word stands before the confirm word, so it is the kind of word
    // that decides and not its place. The packet notice has a tap area and type 83 but no red
    // word; the last case has no keyword and leaves the type unset.
    const Case cases[] = {
        // Both keywords: the confirm one wins, and only it is red.
        {"Bob的" + packet + "申请入群，" + confirm, 916, confirm, confirm},
        {"入群申请" + confirmed, 916, confirmed, confirmed},
        {"Bob领取了你的" + packet, 83, "", packet},
        {"Bob加入了群聊", std::nullopt, "", ""},
    };
    std::vector<MsgRef> list;
    for (size_t i = 0; i < std::size(cases); ++i)
        list.push_back(storeKind("n" + std::to_string(i), Msg::kTypeTip, cases[i].content, false));
    show(list);

    const double W = platform::Screen::width();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.content);
        auto cell = cellAt<QV_ZPRemind_QVCell>(static_cast<int>(i));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(list[i]->remindType, c.remindType);
        const auto text = cell->messageRemind->attributedText();
        EXPECT_EQ(text.string(), c.content);
        for (size_t at = 0; at < text.length(); ++at) {
            bool inRed = false;
            if (!c.redWord.empty()) {
                // find() gives a byte offset, while the text is walked in UTF-16 units. In the
                // second case the keyword follows four Chinese characters: byte 12, but unit 4, so
                // units 4 to 6 have to be red. Using bytes would look for the red past the end of
                // the line.
                const size_t start = platform::utf16OffsetForUtf8(c.content, c.content.find(c.redWord));
                inRed = at >= start && at < start + platform::utf16Length(c.redWord);
            }
            EXPECT_EQ(remindCellTestIsRed(text, at), inRed) << at;
        }
        // The pill: centred, measured at 13 points plus 5.
        const platform::Size size = remindCellTestMeasure(c.content);
        const platform::Rect pill = cell->messageRemind->frame();
        // Only the width is cut to a whole number, after the 5 is added: a text 90.6 wide gives a
        // pill of 95. The height keeps its fraction.
        EXPECT_DOUBLE_EQ(pill.width(), std::trunc(size.width + 5));
        EXPECT_DOUBLE_EQ(pill.height(), size.height + 5);
        EXPECT_DOUBLE_EQ(pill.x(), (W - pill.width()) / 2);
        EXPECT_DOUBLE_EQ(pill.y(), 2);
        // The row is the pill plus its margins: 2 above, the text's height + 5, and 4 below make
        // the height + 11.
        EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(*list[i]), size.height + 11);
        if (!c.keyword.empty()) {
            // The tap area starts where the keyword starts.
            const std::string before = c.content.substr(0, c.content.find(c.keyword));
            const platform::Rect button = cell->confirmBtn->frame();
            // The pill is centred, so its left edge moves with the length of the line; the width
            // of the text before the keyword is added to that edge. The button's width stays 50
            // however long the keyword is.
            EXPECT_DOUBLE_EQ(button.x(), pill.x() + remindCellTestMeasure(before).width);
            EXPECT_DOUBLE_EQ(button.width(), 50);
        }
    }
}

TEST_F(RemindCellTest, TheTimeLineAddsTheSendTimeAndTheRowFollowsTheLongerText) {
    // A line that just fits, so that the time makes it wrap.
    const std::string time = " (" + TimeUtil::formatDate(clock->wallNow() - 60, "MM-dd HH:mm") + ")";
    std::string content = "群主开启了群验证";
    const double oneLine = remindCellTestMeasure("群").height;
    // Characters are added until one more would wrap, whatever the font's widths are. The limit of
    // 200 ends the loop if the text never wraps. The two assertions after it make sure the line
    // fits alone and wraps with the time; otherwise the height comparison below would prove
    // nothing.
    for (int i = 0; i < 200 && remindCellTestMeasure(content + "群").height <= oneLine; ++i) content += "群";
    ASSERT_DOUBLE_EQ(remindCellTestMeasure(content).height, oneLine);
    ASSERT_GT(remindCellTestMeasure(content + time).height, oneLine);
    auto plain = storeKind("t1", Msg::kTypeTip, content, false);
    auto timed = storeKind("t2", Msg::kTypeTip, content, false, [](Msg& m) { m.isShowTime = true; });
    show({plain, timed});
    const std::string expected = content + " (" + TimeUtil::formatDate(*timed->timeSend, "MM-dd HH:mm") + ")";
    auto cell = cellAt<QV_ZPRemind_QVCell>(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->messageRemind->attributedText().string(), expected);
    EXPECT_EQ(cellAt<QV_ZPRemind_QVCell>(0)->messageRemind->attributedText().string(), content);
    EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(*timed), remindCellTestMeasure(expected).height + 11);
    EXPECT_GT(ZPChatCellTable::cellHeight(*timed), ZPChatCellTable::cellHeight(*plain));
    // A notice draws no time line of the base.
    EXPECT_TRUE(!cell->timeLabel || cell->timeLabel->isHidden());
}

TEST_F(RemindCellTest, AnEmptyNoticeIsATinyPillAndOtherTypesLeaveTheCellAsItWas) {
    auto empty = storeKind("e1", Msg::kTypeTip, "", false);
    show({empty});
    auto cell = cellAt<QV_ZPRemind_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_DOUBLE_EQ(cell->messageRemind->frame().width(), std::trunc(remindCellTestMeasure("").width + 5));
    EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(*empty), remindCellTestMeasure("").height + 11);
    EXPECT_FALSE(empty->remindType);

    // Fed a message of another type the cell keeps its line.
    cell->msg = storeKind("e2", Msg::kTypeText, "not a notice", false);
    cell->setCellData();
    EXPECT_EQ(cell->messageRemind->attributedText().string(), "");
}

TEST_F(RemindCellTest, ATapOnTheKeywordPostsTheNoticeWithItsKind) {
    auto notice = storeKind("k1", Msg::kTypeTip, "Bob申请加入群聊，" + localized("ZP_ToConfirm"), false);
    show({notice});
    // The counter starts after the row is shown, so what it counts comes from the tap. It keeps
    // the message itself, which lets the test check that the very same object is posted, with its
    // type already filled in.
    auto posts = countPosts(zpchatcells::kRemindNotification);
    auto cell = cellAt<QV_ZPRemind_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(driver->tap(*cell->confirmBtn));
    EXPECT_EQ(posts->count, 1);
    EXPECT_EQ(posts->last, notice);
    EXPECT_EQ(posts->last->remindType, 916);
    // A notice has no menu.
    EXPECT_TRUE(cell->creatLongPressItems().empty());
}

TEST_F(RemindCellTest, SnapshotShowsTheCentredPillWithItsRedKeyword) {
    auto joined = storeKind("p1", Msg::kTypeTip, "Bob加入了群聊", false);
    auto request = storeKind("p2", Msg::kTypeTip, "Bob申请加入群聊，" + localized("ZP_ToConfirm"), false);
    show({joined, request});
    EXPECT_FALSE(driver->writeSnapshot("notice-pills").empty());
    const PixelProbe probe(window->snapshot());
    const double W = platform::Screen::width();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPRemind_QVCell>(row);
        ASSERT_NE(cell, nullptr);
        const platform::Rect pill = cell->messageRemind->frameInWindow();
        EXPECT_NEAR(pill.midX(), W / 2, 0.5);
        // The pill's light fill at its left end, the table's grey beyond it.
        EXPECT_TRUE(PixelProbe::near(probe.at({pill.x() + 3, pill.midY()}), QV_ZPRemind_QVCell::pillColor(), 0.03))
            << PixelProbe::describe(probe.at({pill.x() + 3, pill.midY()}));
        EXPECT_TRUE(PixelProbe::near(probe.at({pill.x() - 6, pill.midY()}), platform::Color::fromRgb(0xF0F2F5), 0.03));
        // Blue-grey ink of the text inside, placed symmetrically.
        const platform::Rect ink = probe.inkBounds(pill.inset(2, 2), QV_ZPRemind_QVCell::pillColor());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.midX(), W / 2, 4);
    }
    // Red ink only in the second notice, in its right half (the keyword
    // ends the line).
    const auto isRed = [](platform::Color c) { return c.red > 0.8 && c.green < 0.5 && c.blue < 0.5; };
    const platform::Rect first = cellAt<QV_ZPRemind_QVCell>(0)->messageRemind->frameInWindow();
    const platform::Rect second = cellAt<QV_ZPRemind_QVCell>(1)->messageRemind->frameInWindow();
    EXPECT_EQ(probe.count(first, isRed), 0);
    EXPECT_GT(probe.count(second, isRed), 10);
    const platform::Rect red = probe.inkBounds(second, isRed);
    // The pill is symmetric about its middle, so red reaching more than 10 points beyond it shows
    // that the coloured word is at the end of the line and not at its start.
    EXPECT_GT(red.maxX(), second.midX() + 10);
}
