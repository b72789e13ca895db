// The base cell's frames round a text bubble on three screen widths, by
// side, group, time line, multi-select and level badge; and the row height
// cache of the bubble cells, in the record, its row and the store's pages.

#include "ChatCellHostTestSupport.h"

#include "QV_SkinManage.h"
#include "QV_ZPEmoji.h"
#include "QVProgress.h"
#include "TimeUtil.h"
#include "ZPLabel.h"
#include "memberData.h"
#include "PixelProbe.h"

#include <cmath>
#include <cstdlib>
#include <regex>

using platform::Rect;

namespace {

constexpr const char* kLayoutRoom = "layoutroom0123456789abcdef";

platform::ScreenProfile layoutProfileOfWidth(double width) {
    platform::ScreenProfile p = platform::ScreenProfile::phone47();
    p.name = "width" + std::to_string(static_cast<int>(width));
    p.size = {width, width == 414 ? 896.0 : width == 320 ? 568.0 : 667.0};
    return p;
}

bool layoutSameImage(const platform::ImageRef& a, const platform::ImageRef& b) {
    return PixelProbe::samePicture(a, b);
}

} // namespace

class BaseChatCellLayoutTest : public ChatCellHostTest {
protected:
    // The screen of that width, with a fresh window and host.
    void useWidth(double width) {
        platform::Screen::setProfile(layoutProfileOfWidth(width));
        makeWindowAndHost();
    }
    double storedHeight(const std::string& id) {
        const platform::SqlValue v = column(id, "chatMsgHeight");
        const auto* text = std::get_if<std::string>(&v);
        return text ? std::strtod(text->c_str(), nullptr) : -1;
    }
    MsgRef storeGroupText(const std::string& id, bool mine, const std::string& roomId = kLayoutRoom) {
        return ChatCellHostTest::storeGroupText(id, roomId, "hi there", mine);
    }
};

TEST_F(BaseChatCellLayoutTest, TheSharedFramesFollowSideGroupTimeLineAndSelection) {
    struct Case {
        double width;
        bool mine, group, timeLine, selectMore;
        int64_t level; // group member's level, 0 none
        double avatarX, avatarY;
        double ringX, ringY;
        double nameX, nameY;
        bool nameShown;
    };
    const Case cases[] = {
        // One-to-one, own and received, on each width.
        {375, true, false, false, false, 0, 329, 10, 327.5, 8.5, 119, 6, false},
        {375, false, false, false, false, 0, 10, 10, 9, 9, 61, 6, false},
        {414, true, false, false, false, 0, 368, 10, 366.5, 8.5, 158, 6, false},
        {414, false, false, false, false, 0, 10, 10, 9, 9, 61, 6, false},
        {320, true, false, false, false, 0, 274, 10, 272.5, 8.5, 64, 6, false},
        {320, false, false, false, false, 0, 10, 10, 9, 9, 61, 6, false},
        // The time line moves everything 40 points down.
        {375, true, false, true, false, 0, 329, 50, 327.5, 48.5, 119, 46, false},
        {414, false, false, true, false, 0, 10, 50, 9, 49, 61, 46, false},
        // Multi-select: the received avatar steps right of the box.
        {375, false, false, false, true, 0, 40, 10, 39, 9, 91, 6, false},
        {320, true, false, false, true, 0, 274, 10, 272.5, 8.5, 64, 6, false},
        // Groups: the received name shows, level badges 3 and 10.
        {375, false, true, false, false, 3, 10, 10, 9, 9, 61, 6, true},
        {414, false, true, true, false, 10, 10, 50, 9, 49, 61, 46, true},
        {320, true, true, false, false, 0, 274, 10, 272.5, 8.5, 64, 6, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n << ": width " << c.width << (c.mine ? " mine" : " received")
                                        << (c.group ? " group" : "") << (c.timeLine ? " time line" : "")
                                        << (c.selectMore ? " multi-select" : "") << " level " << c.level);
        useWidth(c.width);
        MsgRef m;
        const std::string id = "layout" + std::to_string(n++);
        if (c.group) {
            const std::string roomId = std::string(kLayoutRoom) + std::to_string(n);
            ASSERT_NO_FATAL_FAILURE(useRoomWithMember(roomId, c.level));
            m = storeGroupText(id, c.mine, roomId);
        } else {
            m = storeText(id, "hi there", c.mine);
        }
        m->isShowTime = c.timeLine;
        host->isSelectMore = c.selectMore;
        show({m});
        auto cell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(0));
        ASSERT_NE(cell, nullptr);
        const double W = c.width;

        EXPECT_EQ(cell->headImage->frame(), Rect(c.avatarX, c.avatarY, 36, 36));
        EXPECT_EQ(cell->cerImgView->frame(), Rect(c.ringX, c.ringY, 39, 39));
        EXPECT_EQ(cell->nicknameLabel->frame(), Rect(c.nameX, c.nameY, 200, 12));
        EXPECT_EQ(cell->nicknameLabel->isHidden(), !c.nameShown);
        if (c.nameShown) {
            EXPECT_EQ(cell->nicknameLabel->text(), "Bob");
        }
        // The box: shown in multi-select mode, centred on the avatar.
        EXPECT_EQ(cell->checkBox->isHidden(), !c.selectMore);
        EXPECT_EQ(cell->checkBox->frame(), Rect(10, c.avatarY + 8, 20, 20));

        // The bubble by the side's rule, the text inside it.
        const Rect bubble = cell->bubbleBg->frame();
        const Rect text = cell->messageConent->frame();
        const double w = text.width() - 5;
        EXPECT_EQ(bubble.width(), w + 30);
        EXPECT_EQ(bubble.height(), text.height() + 20);
        EXPECT_EQ(text.origin, platform::Point(c.mine ? 12 : 18, 10));
        const double band = c.timeLine ? 40 : 0;
        if (c.mine) {
            EXPECT_EQ(bubble.origin, platform::Point(W - 10 - 36 - 12 - bubble.width(), 10 + band));
        } else {
            EXPECT_EQ(bubble.origin, platform::Point(c.avatarX + 36 + 12, (c.group ? 20 : 10) + band));
        }
        // Spinner and failure mark beside the bubble, vertically centred.
        const double y0 = (static_cast<int>(bubble.height()) - 26) / 2 + 10 + band;
        const Rect mark = c.mine ? Rect(bubble.x() - 36, y0, 26, 26) : Rect(bubble.maxX() + 10, y0, 26, 26);
        EXPECT_EQ(cell->wait->frame(), mark);
        EXPECT_EQ(cell->sendFailed->frame(), mark);
        // The read count's holder on the bubble's outer side.
        const platform::Point readAt =
            c.mine ? platform::Point(bubble.x() - 50 - 12, bubble.y() + 2) : platform::Point(bubble.maxX() + 12, bubble.y() + 2);
        EXPECT_EQ(cell->readView->frame().origin, readAt);
        // The count's pill against the bubble's side of it, 30 points wide
        // or as wide as its text needs.
        const Rect pill = cell->readNum->frame();
        EXPECT_GE(pill.width(), 30);
        EXPECT_EQ(pill.x(), c.mine ? 50 - pill.width() : 0);
        EXPECT_EQ(cell->readNum->textCut(), platform::TextCut::None) << cell->readNum->text();

        // The time line, centred at y 17.
        if (c.timeLine) {
            ASSERT_NE(cell->timeLabel, nullptr);
            EXPECT_FALSE(cell->timeLabel->isHidden());
            EXPECT_EQ(cell->timeLabel->frame(), Rect(W / 2 - 40, 17, 80, 15));
            EXPECT_TRUE(std::regex_match(cell->timeLabel->text(), std::regex(R"(\d\d-\d\d \d\d:\d\d)")))
                << cell->timeLabel->text();
        } else if (cell->timeLabel) {
            EXPECT_TRUE(cell->timeLabel->isHidden());
        }

        // The level badge on the avatar: grade_03, grade_10.
        if (c.level != 0) {
            ASSERT_NE(cell->gradeImgView, nullptr);
            EXPECT_FALSE(cell->gradeImgView->isHidden());
            EXPECT_EQ(cell->gradeImgView->superview().get(), cell->headImage.get());
            // Where the avatar shows it, with or without the time line.
            EXPECT_EQ(cell->gradeImgView->frame(), Rect(36 - 8, 2, 16, 16));
            EXPECT_FALSE(cell->headImage->bounds().intersection(cell->gradeImgView->frame()).isEmpty());
            const std::string name = c.level == 10 ? "grade_10" : "grade_03";
            EXPECT_TRUE(layoutSameImage(cell->gradeImgView->image(), QV_SkinManage::imageNamed(name))) << name;
        } else if (cell->gradeImgView) {
            EXPECT_TRUE(cell->gradeImgView->isHidden());
        }
        // The bubble's pictures by side.
        EXPECT_TRUE(layoutSameImage(cell->bubbleBg->backgroundImage(platform::ControlState::Normal),
                                    QV_SkinManage::imageNamed(c.mine ? "chat_bg_blue" : "chat_bg_white")));
    }
}

TEST_F(BaseChatCellLayoutTest, AReusedCellShowingAMemberWithoutALevelShowsNoBadge) {
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kLayoutRoom, 3));
    auto ranked = storeGroupText("ranked", false);
    show({ranked});
    auto cell = host->cellAt(0);
    ASSERT_NE(cell->gradeImgView, nullptr);
    EXPECT_FALSE(cell->gradeImgView->isHidden());

    memberData other;
    other.roomId = kLayoutRoom;
    other.userId = 10080;
    other.userNickName = "Cy";
    other.role = 3;
    ASSERT_TRUE(other.insert());
    auto plain = storeGroupText("plain", false);
    plain->fromUserId = "10080";
    show({plain});
    auto again = host->cellAt(0);
    EXPECT_EQ(again.get(), cell.get());
    EXPECT_TRUE(again->gradeImgView->isHidden());
    EXPECT_EQ(again->nicknameLabel->text(), "Cy");
}

TEST_F(BaseChatCellLayoutTest, ATypeWithoutACellOfItsOwnGetsABareBaseCellOfHeightZero) {
    auto card = std::make_shared<Msg>();
    card->messageId = "card";
    // A number no kind has.
    card->type = 77;
    card->fromUserId = kFriend;
    card->toUserId = kMe;
    show({card});
    // Its row is 0 high, so the table shows no cell: the host makes it.
    auto cell = std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(host->cellForRow(*host->table, {0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->className(), "QV_ZPBaseChat_QVCell");
    EXPECT_EQ(cell->reuseIdentifier(), "QV_ZPBaseChat_QVCell");
    EXPECT_EQ(ZPChatCellTable::cellHeight(*card), 0);
    // A notice never shows the box, even in multi-select mode.
    auto tip = std::make_shared<Msg>();
    tip->type = Msg::kTypeTip;
    tip->content = "a notice";
    host->isSelectMore = true;
    show({tip});
    auto notice = std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(host->cellForRow(*host->table, {0, 0}));
    EXPECT_TRUE(notice->checkBox->isHidden());
}

// ---- heights --------------------------------------------------------------------------------

TEST_F(BaseChatCellLayoutTest, AHeightOfOneOrLessIsMeasuredAgainAndWrittenUnlessNotToBeStored) {
    auto m = storeText("h1", "hello", false);
    struct Case {
        const char* cached;
        bool measured;
    };
    for (const Case c : {Case{"0", true}, Case{"1", true}, Case{"1.5", false}, Case{"72.000000", false}}) {
        SCOPED_TRACE(c.cached);
        m->chatMsgHeight = c.cached;
        ASSERT_TRUE(m->updateChatMsgHeight());
        const double h = QV_ZPMessage_QVCell::getChatCellHeight(*m);
        writeHeights();
        if (c.measured) {
            EXPECT_GE(h, QV_ZPMessage_QVCell::kMinHeight);
            char text[64];
            std::snprintf(text, sizeof text, "%f", h);
            EXPECT_EQ(m->chatMsgHeight, text);
            EXPECT_EQ(column("h1", "chatMsgHeight"), platform::SqlValue(text));
        } else {
            EXPECT_EQ(h, std::strtod(c.cached, nullptr));
            EXPECT_EQ(m->chatMsgHeight, c.cached);
            EXPECT_EQ(column("h1", "chatMsgHeight"), platform::SqlValue(c.cached));
        }
    }
    // A message shown outside its conversation keeps the row as it was.
    m->chatMsgHeight = "0";
    ASSERT_TRUE(m->updateChatMsgHeight());
    m->isNotUpdateHeight = true;
    const double h = QV_ZPMessage_QVCell::getChatCellHeight(*m);
    EXPECT_GT(h, 1);
    EXPECT_NE(m->chatMsgHeight, "0");
    EXPECT_EQ(column("h1", "chatMsgHeight"), platform::SqlValue("0"));
}

TEST_F(BaseChatCellLayoutTest, AStorePageCarriesTheCellHeightsAndAllAreMeasuredAgainAfterAFontChange) {
    // A read-once text of mine is 30 points taller in its cell than the
    // core's default measure knows.
    auto burn = storeText("p1", "burn me", true);
    burn->isReadDel = 2;
    ASSERT_TRUE(burn->updateChatMsgHeight());
    db()->executeUpdate("UPDATE " + Msg::quotedMsgTableName(kFriend) + " SET isReadDel=2 WHERE messageId='p1'");
    storeText("p2", "a longer text that wraps over more than one line of the bubble, at least on a phone", false);
    storeText("p3", "short", true);

    const auto heightsOf = [&] {
        std::map<std::string, double> heights;
        auto page = Msg::sharedInstance()->fetchMessageListWithUser(kFriend, 0, 20, 0);
        EXPECT_TRUE(page.has_value());
        if (!page) return heights;
        for (const auto& m : *page) heights[*m->messageId] = std::strtod(m->chatMsgHeight->c_str(), nullptr);
        return heights;
    };
    const auto first = heightsOf();
    writeHeights();
    ASSERT_EQ(first.size(), 3u);
    for (const auto& [id, h] : first) {
        SCOPED_TRACE(id);
        auto fresh = Msg::sharedInstance()->getMsgWithMsgIdToUserId(id, kFriend);
        ASSERT_NE(fresh, nullptr);
        fresh->chatMsgHeight = "0";
        fresh->isNotUpdateHeight = true;
        EXPECT_EQ(h, QV_ZPMessage_QVCell::getChatCellHeight(*fresh));
        // And the page stored what it measured.
        EXPECT_EQ(storedHeight(id), h);
    }
    auto burnRead = Msg::sharedInstance()->getMsgWithMsgIdToUserId("p1", kFriend);
    EXPECT_NE(first.at("p1"), ZPChatCellHeights::textCellHeight(*burnRead));
    EXPECT_GE(first.at("p1"), QV_ZPMessage_QVCell::kMinHeight + QV_ZPMessage_QVCell::kBurnExtra);

    // The chat font grows: every stored height is invalidated and each row
    // is measured again at the new size.
    platform::UserDefaults::standard().set("kChatFont", 30);
    QV_ZPConstant::sharedConstant().resetlocalized();
    ASSERT_TRUE(Msg::sharedInstance()->updateAllChatMsgHeight());
    for (const char* id : {"p1", "p2", "p3"}) EXPECT_EQ(column(id, "chatMsgHeight"), platform::SqlValue("0")) << id;
    const auto second = heightsOf();
    writeHeights();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_GT(second.at("p2"), first.at("p2"));
    for (const auto& [id, h] : second) {
        EXPECT_GT(h, 1) << id;
        EXPECT_EQ(storedHeight(id), h) << id;
    }
}

TEST_F(BaseChatCellLayoutTest, TheSendersNameInAGroupFollowsWhoIAmInTheRoom) {
    const std::string roomId = "nameroom0123456789abcdef";
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(roomId, 0));
    // Bob is also my friend, with my remark for him.
    auto bob = std::make_shared<QV_ZPUserObject>();
    bob->userId = kMember;
    bob->userNickname = "Bob";
    bob->remarkName = "Bobby";
    bob->status = 2;
    ASSERT_TRUE(bob->insertFriend());
    {
        memberData stored;
        stored.roomId = roomId;
        stored.userId = std::atoll(kMember);
        auto row = stored.getCardNameById(kMember);
        ASSERT_NE(row, nullptr);
        row->lordRemarkName = "Bob the builder";
        ASSERT_TRUE(row->update());
    }
    auto m = storeGroupText("n1", false, roomId);
    show({m});
    EXPECT_EQ(host->cellAt(0)->nicknameLabel->text(), "Bobby");

    // Once I own the room, the owner's remark for the member wins.
    memberData self;
    self.roomId = roomId;
    self.userId = std::atoll(kMe);
    self.userNickName = "Me";
    self.role = 1;
    ASSERT_TRUE(self.insert());
    host->reload();
    EXPECT_EQ(host->cellAt(0)->nicknameLabel->text(), "Bob the builder");

    // A sender who is neither a friend nor a stored member: the message's name.
    auto stranger = storeGroupText("n2", false, roomId);
    stranger->fromUserId = "10099";
    stranger->fromUserName = "Visitor";
    show({stranger});
    EXPECT_EQ(host->cellAt(0)->nicknameLabel->text(), "Visitor");
}
