// The merged-record bubble: its card of title, up to three previews and
// caption, the row heights by record count, a record that does not parse,
// the tap and its unread dot, and how both sides look.

#include "QV_ZPFile_QVCellTestSupport.h"

// Adds nothing to the shared fixture; it gives the merged-record tests a suite of their own.
class MergeRelayCellTest : public FileReplyCellTest {};

TEST_F(MergeRelayCellTest, RowHeightsGrowWithTheFirstThreeRecords) {
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kCardRoom));
    struct Case {
        const char* name;
        int records;
        bool mine, group, timeLine;
        double height;
    };
    // The base is 75 and each preview adds 20, up to three: one record gives 95, and five give 75
    // + 60 = 135. A time line adds 40 and a received group message 20, so both together give 195.
    // My own message in a group adds nothing.
    const Case cases[] = {
        {"five, one-to-one", 5, false, false, false, 135},
        {"five, one-to-one, time line", 5, false, false, true, 175},
        {"five, mine in a group", 5, true, true, false, 135},
        {"five, received in a group", 5, false, true, false, 155},
        {"five, received in a group, time line", 5, false, true, true, 195},
        {"one", 1, true, false, false, 95},
        {"none", 0, true, false, false, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Msg m;
        m.type = Msg::kTypeChatRecord;
        nlohmann::json array = nlohmann::json::array();
        for (int i = 0; i < c.records; ++i) array.push_back(forwardedBody("Dan", "r" + std::to_string(i)));
        // The records travel as the text of a JSON array in the message's content, which the
        // height rule has to parse to count them.
        m.content = array.dump();
        m.fromUserId = c.mine ? kMe : kMember;
        m.isGroup = c.group;
        m.isShowTime = c.timeLine;
        m.isNotUpdateHeight = true;
        EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(m), c.height);
    }
    // A record that is no JSON array has the base height.
    Msg broken;
    broken.type = Msg::kTypeChatRecord;
    // This begins like an array but cannot be parsed, so looking at the first character would not
    // be enough to count its records. The height is that of an empty record.
    broken.content = "[\"unterminated";
    broken.fromUserId = kFriend;
    broken.isNotUpdateHeight = true;
    EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(broken), 75);
}

TEST_F(MergeRelayCellTest, AnOwnRecordOfFiveShowsThreePreviewsInACardOfTheChatsWidth) {
    ASSERT_EQ(platform::Screen::width(), 375);
    // Five records are more than the card shows, so this also tests the limit of three.
    auto mine = storeMergedRecord("mr1", true, 5);
    auto received = storeMergedRecord("mr2", false, 5);
    show({mine, received});
    auto cell = cellAs<QV_ZPMergeRelay_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    const platform::Rect card = cell->bubbleBg->frame();
    EXPECT_EQ(card.x(), 72);
    EXPECT_EQ(card.y(), 10);
    EXPECT_EQ(card.width(), 259);
    EXPECT_EQ(card.maxX(), 375 - 44);
    EXPECT_EQ(cell->titleLabel->text(), "Chats of Dan and Cat");
    EXPECT_EQ(cell->titleLabel->frame(), platform::Rect(10, 5, 239, 20));
    // The loop below reads the first three lines by index, so a shorter list has to stop the test
    // here.
    ASSERT_EQ(cell->previewLines.size(), 3u);
    const char* expected[] = {"Dan: line 1", "Cat: line 2", "Dan: line 3"};
    // Carries the lower edge of the last view down the card. The title ends at 5 + 20 = 25, so the
    // first preview must start at 30, and each next one 5 points under the line before it.
    double bottom = cell->titleLabel->frame().maxY();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& line = cell->previewLines[i];
        EXPECT_EQ(line->attributedText().string(), expected[i]);
        EXPECT_EQ(line->frame().x(), 10);
        EXPECT_EQ(line->frame().y(), bottom + 5);
        EXPECT_EQ(line->faceWidth(), 14);
        bottom = line->frame().maxY();
    }
    // After the loop bottom is the third preview's lower edge, so the rule lies 5 points under it
    // and spans the whole card.
    EXPECT_EQ(cell->separator->frame(), platform::Rect(0, bottom + 5, 259, 0.5));
    EXPECT_EQ(cell->footerLabel->text(), localized("ZP_ChatRecord"));
    // The caption's lower edge is cut to a whole point before 6 is added: a caption ending at
    // 118.5 would give a card 124 high.
    EXPECT_EQ(card.height(), std::trunc(cell->footerLabel->frame().maxY()) + 6);
    // The card stays inside its row.
    EXPECT_DOUBLE_EQ(host->table->rectForRow({0, 0}).height(), 135);
    // The card starts at 10, so it may be at most 125 high in this row.
    EXPECT_LE(card.maxY(), 135);
    // A received one sits 2 points over the avatar.
    auto theirs = cellAs<QV_ZPMergeRelay_QVCell>(1);
    EXPECT_EQ(theirs->bubbleBg->frame().x(), theirs->headImage->frame().maxX() - 2);

    // Shown again for a record with a long preview and one that does not
    // parse: the card is made anew each time, a preview keeps to one line.
    auto longOne = storeKind("mr3", Msg::kTypeChatRecord, true, [](Msg& m) {
        // Far wider than the card, so a preview that wrapped would be several lines high; the
        // limit of 20 below would then fail.
        m.content = nlohmann::json::array({forwardedBody("Dan", std::string(300, 'x'))}).dump();
        m.objectId = "Long";
    });
    auto broken = storeKind("mr4", Msg::kTypeChatRecord, true, [](Msg& m) {
        // The title comes from objectId and not from the content, so it must still show when the
        // records cannot be read.
        m.content = "not json";
        m.objectId = "Broken";
    });
    show({longOne, broken});
    cell = cellAs<QV_ZPMergeRelay_QVCell>(0);
    ASSERT_EQ(cell->previewLines.size(), 1u);
    EXPECT_LT(cell->previewLines[0]->frame().height(), 20);
    EXPECT_LE(cell->bubbleBg->frame().maxY(), host->table->rectForRow({0, 0}).height());
    auto brokenCell = cellAs<QV_ZPMergeRelay_QVCell>(1);
    EXPECT_TRUE(brokenCell->previewLines.empty());
    EXPECT_EQ(brokenCell->titleLabel->text(), "Broken");
    // With no previews the rule follows the title directly: 25 + 5 = 30.
    EXPECT_EQ(brokenCell->separator->frame().y(), 30);
    // Only the title, the rule and the caption may be there. Views left over from an earlier card
    // in a reused cell would raise the count.
    EXPECT_EQ(brokenCell->imageBackground->subviews().size(), 3u);
}

TEST_F(MergeRelayCellTest, ATapOpensTheRecordAndInAGroupStoresItRead) {
    NotificationRecorder taps{zpchatcells::kSystemMergeRelayNotification};
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kCardRoom));
    auto record = storeMergedRecord("g1", false, 2, kCardRoom);
    show({record});
    auto cell = cellAs<QV_ZPMergeRelay_QVCell>(0);
    ASSERT_NE(cell->readImage, nullptr);
    EXPECT_FALSE(cell->readImage->isHidden());
    // A tap on a preview line reaches the bubble.
    const platform::Rect line = cell->previewLines[0]->frameInWindow();
    // Taken 5 points from the line's start, so the point falls on the preview even when its text
    // is short.
    EXPECT_EQ(driver->tapAt({line.x() + 5, line.midY()}), cell->bubbleBg);
    ASSERT_EQ(taps.objects.size(), 1u);
    EXPECT_EQ(taps.objects[0], record);
    // In a group the dot goes during the tap itself, and the stored row is already marked as read.
    EXPECT_TRUE(cell->readImage->isHidden());
    EXPECT_EQ(column("g1", "isRead", kCardRoom), platform::SqlValue(1));
}

TEST_F(MergeRelayCellTest, SnapshotsShowTheWhiteCardTitleAndGreyPreviews) {
    auto received = storeMergedRecord("s1", false, 5);
    // Two records are enough here: the loop below needs at least one preview in each card.
    auto mine = storeMergedRecord("s2", true, 2);
    show({received, mine});
    EXPECT_FALSE(driver->writeSnapshot("merged-record-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAs<QV_ZPMergeRelay_QVCell>(row);
        const platform::Rect card = cell->bubbleBg->frameInWindow();
        // This point is level with the title but near the card's right edge, beyond the end of its
        // text, so it shows the bare fill.
        EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 15, card.y() + 15}), platform::Color::fromRgb(0xFFFFFF)));
        // The title's dark ink, the previews' grey.
        EXPECT_GT(probe.count(cell->titleLabel->frameInWindow(), [](platform::Color c) { return c.red < 0.3; }), 20);
        // The range leaves out both the white ground and dark ink, and red close to blue means the
        // colour is a grey and not a tint.
        EXPECT_GT(probe.count(cell->previewLines[0]->frameInWindow(),
                              [](platform::Color c) { return c.red > 0.45 && c.red < 0.85 && std::abs(c.red - c.blue) < 0.05; }),
                  5);
        // The rule's light grey across the card.
        const platform::Rect rule = cell->separator->frameInWindow();
        // The rule is only half a point high, so it is read a quarter point down, in its middle.
        // White would give 1.0, so anything under 0.97 shows that the rule was drawn.
        EXPECT_LT(probe.at({card.midX(), rule.y() + 0.25}).red, 0.97);
    }
}
