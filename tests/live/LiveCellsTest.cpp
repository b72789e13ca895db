// The live-room cells on the headless window with the built constants: the
// room cell's title, count and live mark, a reused cell that shows nothing
// of its previous room, the member cell's placeholder, and the chat line's
// text-width layout.

#include "Font.h"
#include "PixelProbe.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPImageView.h"
#include "QV_ZPLiveChat_QVCell.h"
#include "QV_ZPLiveMem_QVObject.h"
#include "QV_ZPLiveMember_QVCell.h"
#include "QV_ZPLive_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TextLayout.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Cells are created by hand and filled straight from a json item, with no list around them;
// filling the same cell a second time plays the part of reuse.
class LiveCellsTest : public WidgetViewsTest {
protected:
    // The cover takes the height above a 60-pt strip for the texts. At a width of 375 the cell is
    // 247.5 high and the cover 187.5.
    std::shared_ptr<QV_ZPLive_QVCell> roomCell() {
        const double w = platform::Screen::width();
        return add(std::make_shared<QV_ZPLive_QVCell>(platform::Rect(0, 0, w, w / 2 + 60)));
    }
    // Starts from a complete live room and lays the given fields over it. A null removes its key,
    // any other value replaces or adds one: {"status", null} with {"numbers", "7"} gives an item
    // without a status and with a text count. An item holding a real null cannot be made this way.
    static json room(json fields) {
        json item = {{"userId", 10000123}, {"name", "周末歌会"}, {"nickName", "小明"},
                     {"createTime", 1700000000}, {"numbers", 12}, {"status", 1}};
        for (auto& [key, value] : fields.items()) {
            if (value.is_null())
                item.erase(key);
            else
                item[key] = value;
        }
        return item;
    }
};

TEST_F(LiveCellsTest, TheRoomCellShowsTitleCountAndLiveMarkFromItsItem) {
    const std::string people = localized("ZPLiveVC_countPeople");
    const std::string living = localized("ZPLive_inLiving");
    struct Case {
        const char* name;
        json fields;
        std::string title, count;
        bool live;
    };
    // The title joins name and notice with " : ", and an empty notice counts as none. A count of 0
    // is still written out, a count given as text is accepted, and a missing status means not
    // live.
    const std::vector<Case> cases = {
        {"a notice follows the name", {{"notice", "八点开始"}}, "周末歌会 : 八点开始", "12" + people, true},
        {"no notice: the name alone", json::object(), "周末歌会", "12" + people, true},
        {"an empty notice: the name alone", {{"notice", ""}}, "周末歌会", "12" + people, true},
        {"a room that is not live", {{"status", 0}, {"numbers", 0}}, "周末歌会", "0" + people, false},
        {"no status, a count as text", {{"status", nullptr}, {"numbers", "7"}}, "周末歌会", "7" + people, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cell for each case, so nothing left by an earlier fill can make a later one pass.
        auto cell = roomCell();
        cell->doRefreshNearExpert(room(c.fields));
        EXPECT_EQ(cell->titleLabel->text(), c.title);
        EXPECT_EQ(cell->countLabel->text(), c.count);
        EXPECT_EQ(cell->nickNameLabel->text(), "小明");
        EXPECT_EQ(cell->livinglabel->isHidden(), !c.live);
        EXPECT_EQ(cell->livinglabel->text(), c.live ? living : "");
        // Only checks that the fill replaced the unfilled mark; the exact time text is left open.
        EXPECT_NE(cell->timeLabel->text(), QV_ZPLive_QVCell::kTimeUnfilled);
        EXPECT_TRUE(cell->qv_btnDelete->isHidden());
        cell->removeFromSuperview();
    }
}

TEST_F(LiveCellsTest, AReusedRoomCellShowsNothingOfItsPreviousRoomAndTheLiveMarkAgain) {
    auto cell = roomCell();
    // The list's delegate reaches the avatar with every fill.
    auto list = std::make_shared<ZPSelectorTarget>();
    // Set before the fill, because it is the fill that passes the delegate on to the avatar.
    cell->delegate = list;
    cell->doRefreshNearExpert(room({{"notice", "八点开始"}}));
    EXPECT_EQ(cell->headImg->qv_delegate.lock(), list);
    // Shown by hand, so that the hidden state checked below can only come from the next fill.
    cell->qv_btnDelete->setHidden(false);
    // A room that is not live, without notice, nickname, count or time.
    cell->doRefreshNearExpert(
        json{{"userId", 10000124}, {"name", "晨读"}, {"status", 0}});
    // Fields missing from the new item must be emptied. A fill that skipped them would leave the
    // old notice, nickname, count and time on screen.
    EXPECT_EQ(cell->titleLabel->text(), "晨读");
    EXPECT_EQ(cell->nickNameLabel->text(), "");
    EXPECT_EQ(cell->countLabel->text(), "");
    EXPECT_EQ(cell->timeLabel->text(), "");
    EXPECT_TRUE(cell->livinglabel->isHidden());
    EXPECT_TRUE(cell->qv_btnDelete->isHidden());
    // Live again: the mark shows again.
    cell->doRefreshNearExpert(room(json::object()));
    EXPECT_FALSE(cell->livinglabel->isHidden());
    EXPECT_EQ(cell->livinglabel->text(), localized("ZPLive_inLiving"));
    // Nothing that is a room item changes nothing.
    cell->doRefreshNearExpert(json(nullptr));
    cell->doRefreshNearExpert(json::array({1}));
    // The title is still that of the last real item, so neither the null nor the array touched the
    // cell.
    EXPECT_EQ(cell->titleLabel->text(), "周末歌会");
}

// The cell is never filled here, so the frames come from its size alone and the time and count
// show the texts it is built with.
TEST_F(LiveCellsTest, TheRoomCellLaysItsViewsOutFromItsSize) {
    auto cell = roomCell();
    const double w = cell->bounds().width(), h = cell->bounds().height();
    EXPECT_EQ(cell->coverView->frame(), platform::Rect(0, 0, w, h - 60));
    EXPECT_EQ(cell->titleLabel->frame(), platform::Rect(5, h - 55, w - 10, 15));
    EXPECT_EQ(cell->headImg->frame(), platform::Rect(5, h - 35, 33, 33));
    // The texts start 5 pt right of the avatar: 5 + 33 + 5 = 43.
    EXPECT_EQ(cell->nickNameLabel->frame(), platform::Rect(43, h - 35, 75, 15));
    EXPECT_EQ(cell->timeLabel->frame(), platform::Rect(43, h - 17, 80, 12));
    EXPECT_EQ(cell->countLabel->frame(), platform::Rect(w - 85, h - 35, 80, 13));
    // The live mark keeps the count's margin from the edge.
    EXPECT_EQ(cell->livinglabel->frame(), platform::Rect(w - 50, h - 19, 45, 15));
    EXPECT_EQ(cell->qv_btnDelete->frame(), platform::Rect(w - 30, 0, 30, 30));
    EXPECT_EQ(cell->timeLabel->text(), "--:--");
    EXPECT_EQ(cell->countLabel->text(), "1w");
    EXPECT_FALSE(cell->headImg->isUserInteractionEnabled());
    EXPECT_TRUE(cell->contentView()->clipsToBounds());
}

TEST_F(LiveCellsTest, TheChatLineNameIsAsWideAsItsTextAndTheMessageWrapsRightOfIt) {
    // The widths expected below are written out for a 375-pt screen.
    ASSERT_EQ(platform::Screen::width(), 375);
    const platform::Font font = platform::Font::systemFont(13);
    const std::string longText(60, 'w');
    // A short name, a wide one, and an empty one that leaves just " :" in the label.
    for (const std::string name : {"Li", "一位名字很长的观众", ""}) {
        SCOPED_TRACE(name);
        auto cell = add(std::make_shared<QV_ZPLiveChat_QVCell>());
        auto message = std::make_shared<QV_ZPMessageObject>();
        message->fromUserName = name;
        message->content = longText;
        cell->setLiveChatCellData(message);
        const auto nameFrame = cell->nameLabel->frame();
        EXPECT_EQ(cell->nameLabel->text(), name + " :");
        // A limit of 0 measures the text on a single line, so the name label never wraps.
        EXPECT_DOUBLE_EQ(nameFrame.width(), platform::TextLayout::measure(name + " :", font, 0).width);
        EXPECT_EQ(nameFrame.x(), 5);
        EXPECT_EQ(nameFrame.height(), 21);
        const auto content = cell->contentLabel->frame();
        EXPECT_DOUBLE_EQ(content.x(), nameFrame.maxX() + 5);
        // The message starts 5 pt after the name, so its right edge stays at 375 - 120 + 5 = 260
        // whatever the name's width. A longer name makes the message narrower and thus taller.
        EXPECT_DOUBLE_EQ(content.width(), 375 - nameFrame.maxX() - 120);
        const auto wrapped = platform::TextLayout::measure(longText, font, content.width());
        EXPECT_DOUBLE_EQ(content.height(), wrapped.height + 5);
        // 60 letters do not fit on one line of that width.
        EXPECT_GT(wrapped.height, platform::TextLayout::measure("w", font, 0).height * 1.5);
        cell->removeFromSuperview();
    }
}

TEST_F(LiveCellsTest, TheChatLineWithANameEndingAt50WrapsAt205) {
    auto cell = add(std::make_shared<QV_ZPLiveChat_QVCell>());
    const platform::Font font = platform::Font::systemFont(13);
    // A name of narrow letters grown until the label ends at 50 or just past.
    std::string name;
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->content = "message";
    // The same cell is filled again with one more letter each round, so the label must also follow
    // its text on a refill. The loop stops at the first end that reaches 50.
    do {
        name += "i";
        message->fromUserName = name;
        cell->setLiveChatCellData(message);
    } while (cell->nameLabel->frame().maxX() < 50);
    const double end = cell->nameLabel->frame().maxX();
    EXPECT_DOUBLE_EQ(cell->contentLabel->frame().width(), 375 - end - 120);
    // The name may end a fraction of a letter past 50, which makes the message slightly narrower
    // than 375 - 50 - 120 = 205. Narrow letters keep that within the tolerance.
    EXPECT_NEAR(cell->contentLabel->frame().width(), 205, 5);
}

// A chat line lies over the room's picture, light or dark: its texts keep
// a dark edge to stand out from a light one.
TEST_F(LiveCellsTest, TheChatLineStaysReadableOverALightPicture) {
    // White is the hardest ground for light text: without a dark edge the texts would leave no
    // dark pixels on it.
    auto backdrop = add(std::make_shared<platform::View>(platform::Rect(0, 0, 375, 60)));
    backdrop->setBackgroundColor(platform::Color::whiteColor());
    auto cell = std::make_shared<QV_ZPLiveChat_QVCell>();
    cell->setFrame(platform::Rect(0, 10, 375, 40));
    backdrop->addSubview(cell);
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->fromUserName = "Cy";
    message->content = "Good evening";
    cell->setLiveChatCellData(message);
    driver->settle();
    const PixelProbe probe(window->snapshot());
    // Dark means below half in all three channels, which the white backdrop cannot match.
    const auto dark = [](platform::Color p) { return p.red < 0.5 && p.green < 0.5 && p.blue < 0.5; };
    // The message has more letters than the name, so more dark pixels are asked of it.
    EXPECT_GT(probe.count(cell->contentLabel->frameInWindow(), dark), 20) << "the message";
    EXPECT_GT(probe.count(cell->nameLabel->frameInWindow(), dark), 10) << "the name";
}

TEST_F(LiveCellsTest, TheMemberCellShowsThePlaceholderUntilTheThumbnailComes) {
    auto cell = add(std::make_shared<QV_ZPLiveMember_QVCell>());
    EXPECT_EQ(cell->headImg->frame(), platform::Rect(0, 0, 33, 33));
    EXPECT_FALSE(cell->headImg->isUserInteractionEnabled());
    const auto placeholder = QV_SkinManage::imageNamed(QV_ZPLiveMember_QVCell::kAvatarPlaceholder);
    // Without this check a missing picture would be null, and would equal the empty image of a
    // cell that was never filled.
    ASSERT_TRUE(placeholder);
    // Cleared first, so the placeholder seen next was put there by the fill.
    cell->headImg->setImage(nullptr);
    cell->setLiveMemberCelldata(QV_ZPLiveMem_QVObject::liveMemObjectWith(json{{"userId", 10000123}, {"nickName", "小明"}}));
    EXPECT_EQ(cell->headImg->image(), placeholder);
    // A null member is allowed and leaves the cell with the placeholder.
    cell->setLiveMemberCelldata(nullptr);
    EXPECT_EQ(cell->headImg->image(), placeholder);
}

} // namespace
