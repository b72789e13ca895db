// The reply bubble: its height rule and layout round the quote and the
// text, the quote's tap beside its own links, copying, a received
// read-once reply's one receipt through the session on Prosody, the burn
// of both sides on the manual clock, a page read by the store with every
// kind of these cells, and how both sides look.

#include "QV_ZPFile_QVCellTestSupport.h"

#include "TextLayout.h"
#include "XmppStanza.h"

#include <cmath>

namespace {

// The height the reply's labels take for a text at the chat font.
double replyCellTextHeight(const std::string& text) {
    // The height is read straight after setText(), so the label sizes itself and the 20 given here
    // is just a starting value. Zero lines means no limit; without it a long text would be
    // measured as cut off. The font is set before the text so that the measuring uses it.
    auto label = QV_ZPEmoji::initWithFrame(platform::Rect(0, 0, 200, 20));
    label->setNumberOfLines(0);
    label->setFont(platform::Font::systemFont(QV_ZPConstant::sharedConstant().chatFont()));
    label->setText(text);
    return label->frame().height();
}

} // namespace

class ReplyCellTest : public FileReplyCellTest {
protected:
    // A point of the label (window coordinates) on a character inside one
    // of its links, or on none (`onLink` false): the middle of each line in
    // turn, walked from the left.
    std::optional<platform::Point> pointOnQuote(QV_ZPEmoji& label, bool onLink) {
        // The text is laid out again at the label's width and font to find where its lines lie.
        // The label itself then says which character is at a point, so the answer agrees with what
        // a tap would hit. Points off the text are passed over.
        const platform::Rect bounds = label.bounds();
        platform::TextLayout::Options options;
        options.maxWidth = bounds.width();
        options.font = label.font();
        const platform::TextLayout layout(label.attributedText(), options);
        for (const platform::Rect& line : layout.rectsForRange({0, label.attributedText().length()}))
            for (double x = 1; x < bounds.width(); x += 1) {
                const platform::Point p{x, line.midY()};
                const auto index = label.characterIndexAtPoint(p);
                if (!index) continue;
                // A link's range excludes its end, so the character right after a link counts as
                // plain. A label without links has plain characters alone, and asking for a link
                // there gives nullopt.
                const bool inLink = std::any_of(label.matches.begin(), label.matches.end(), [&](const auto& m) {
                    return *index >= m.range.location && *index < m.range.end();
                });
                if (inLink == onLink) return label.convertPointTo(p, nullptr);
            }
        return std::nullopt;
    }
};

TEST_F(ReplyCellTest, TheHeightRuleFromTheMeasuredText) {
    struct Case {
        const char* name;
        double h;
        bool mine, group, timeLine;
        int isReadDel;
        double height;
    };
    // A text height of 40 gives 40 + 50.5 = 90.5. A time line adds 40, a received row in a group
    // 10, and a valid read-once value 30. With no text 50.5 would be left, but a minimum of 65.5
    // holds, and the time line comes on top of it: 105.5. The value 12 is treated as not
    // read-once.
    const Case cases[] = {
        {"h 40", 40, true, false, false, 0, 90.5},
        {"h 40, time line", 40, true, false, true, 0, 130.5},
        {"h 0: the minimum", 0, false, false, false, 0, 65.5},
        {"h 0, time line", 0, false, false, true, 0, 105.5},
        {"h 40, received in a group", 40, false, true, false, 0, 100.5},
        {"h 40, mine in a group", 40, true, true, false, 0, 90.5},
        {"h 40, read-once", 40, true, false, false, 3, 120.5},
        {"h 40, a value from a peer outside the table", 40, true, false, false, 12, 90.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Msg m;
        m.type = Msg::kTypeReply;
        m.fromUserId = c.mine ? kMe : kMember;
        m.isGroup = c.group;
        m.isShowTime = c.timeLine;
        m.isReadDel = c.isReadDel;
        EXPECT_DOUBLE_EQ(QV_ZPReply_QVCell::heightForTextHeight(c.h, m), c.height);
    }
    // Read-once off on the server: no room for the dial.
    server().config->isDelAfterReading = "1";
    Msg burn;
    burn.type = Msg::kTypeReply;
    burn.fromUserId = kMe;
    burn.isReadDel = 3;
    EXPECT_DOUBLE_EQ(QV_ZPReply_QVCell::heightForTextHeight(40, burn), 90.5);
}

TEST_F(ReplyCellTest, TheBubbleWrapsQuoteRuleAndText) {
    auto mine = storeReply("l1", true, "yes");
    auto received = storeReply("l2", false, "a reply that is rather longer than its quote");
    show({mine, received});
    const double W = platform::Screen::width();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAs<QV_ZPReply_QVCell>(row);
        ASSERT_NE(cell, nullptr);
        // Labels of 60 x 20 each: an 80 x 70.5 bubble.
        cell->replyConent->setFrame(platform::Rect(0, 0, 60, 20));
        cell->messageConent->setFrame(platform::Rect(0, 0, 60, 20));
        cell->creatBubbleBg();
        const platform::Rect bubble = cell->bubbleBg->frame();
        // The labels sit further in on the received side, 13 against 7, so the free space is on
        // the side facing the sender's picture. Both labels and the rule are given the width 60 +
        // 5 = 65.
        const double edge = row == 0 ? 7 : 13;
        EXPECT_EQ(bubble.size, (platform::Size{80, 70.5}));
        EXPECT_EQ(bubble.x(), row == 0 ? W - 66 - 60 : cell->headImage->frame().maxX() - 2);
        EXPECT_EQ(bubble.y(), 10);
        EXPECT_EQ(cell->replyConent->frame(), platform::Rect(edge, 10, 65, 20));
        EXPECT_EQ(cell->line->frame(), platform::Rect(edge, 35, 65, 0.5));
        EXPECT_EQ(cell->messageConent->frame(), platform::Rect(edge, 40.5, 65, 20));
        // The badge stands outside the bubble with a gap of 10 on the side away from the screen's
        // edge: to the left of mine (20 wide, hence -30) and to the right of a received one.
        EXPECT_EQ(cell->timeIndexLabel->frame(),
                  platform::Rect(row == 0 ? bubble.x() - 30 : bubble.maxX() + 10, bubble.y(), 20, 20));
    }
    // As shown: the quote names its sender, the bubble takes the wider
    // label, and the row is the rule's height for the measured text.
    host->reload();
    auto cell = cellAs<QV_ZPReply_QVCell>(1);
    EXPECT_EQ(cell->replyConent->attributedText().string(), "Ann:the quoted words");
    EXPECT_EQ(cell->messageConent->attributedText().string(), received->content);
    EXPECT_EQ(cell->replyConent->textColor(), QV_ZPReply_QVCell::quoteTextColor());
    EXPECT_EQ(cell->messageConent->textColor(), platform::Color::blackColor());
    // Building the bubble has already widened the labels by 5, as in the 60 to 65 above, so the 5
    // is taken off again before the 20 of the margins is added.
    const double wider = std::trunc(std::max(cell->messageConent->frame().width(), cell->replyConent->frame().width()) - 5);
    EXPECT_EQ(cell->bubbleBg->frame().width(), wider + 20);
    // The row's height is measured from quote and reply joined by a line break as one text, not
    // from two labels added together.
    const double h = replyCellTextHeight("Ann:the quoted words\n" + *received->content);
    EXPECT_DOUBLE_EQ(host->table->rectForRow({0, 1}).height(), QV_ZPReply_QVCell::heightForTextHeight(h, *received));
    EXPECT_TRUE(cell->timeIndexLabel->isHidden());
}

TEST_F(ReplyCellTest, AQuoteWithoutSenderOrThatDoesNotParseShowsTheReplyItself) {
    // Three ways for a quote to be unusable: an object without a sender's name, text that is not
    // JSON, and valid JSON that is an array and not an object. In each case the quote line falls
    // back to the reply's own sender and content, and showing it must not fail.
    const std::string quotes[] = {quotedBody("", Msg::kTypeText, "nameless"), "{not json", "[1,2]"};
    int n = 0;
    for (const std::string& quote : quotes) {
        SCOPED_TRACE(quote);
        auto m = storeReply("q" + std::to_string(n++), false, "my own words", quote);
        show({m});
        auto cell = cellAs<QV_ZPReply_QVCell>(0);
        EXPECT_EQ(cell->replyConent->attributedText().string(), std::string(kFriendName) + ":my own words");
    }
    // A quoted picture shows its type's label.
    auto picture = storeReply("q9", false, "nice", quotedBody("Bob", Msg::kTypeImage, "http://x/y.jpg"));
    show({picture});
    Msg image;
    image.type = Msg::kTypeImage;
    // If the type had no label, the comparison below would accept a bare "Bob:"; this makes sure
    // there is a text to find.
    ASSERT_FALSE(image.getTypeName().empty());
    EXPECT_EQ(cellAs<QV_ZPReply_QVCell>(0)->replyConent->attributedText().string(), "Bob:" + image.getTypeName());
}

TEST_F(ReplyCellTest, TheQuotesTapPostsTheRowAndItsLinkKeepsItsOwnTap) {
    NotificationRecorder taps{zpchatcells::kReplyNotification};
    // A row in front puts the reply at index 1, so the posted row number cannot be mistaken for a
    // default of 0.
    auto first = storeText("t0", "before", false);
    auto reply = storeReply("t1", false, "see you there",
                            quotedBody(kFriendName, Msg::kTypeText, "meet at www.example.com now"));
    show({first, reply});
    auto cell = cellAs<QV_ZPReply_QVCell>(1);
    ASSERT_NE(cell, nullptr);
    ASSERT_FALSE(cell->replyConent->matches.empty());

    const auto plain = pointOnQuote(*cell->replyConent, false);
    ASSERT_TRUE(plain);
    driver->tapAt(*plain);
    ASSERT_EQ(taps.objects.size(), 1u);
    EXPECT_EQ(taps.objects[0], 1);

    // On the link: the label opens it, the quote's tap stays silent.
    const auto link = pointOnQuote(*cell->replyConent, true);
    ASSERT_TRUE(link);
    driver->tapAt(*link);
    EXPECT_EQ(cell->replyConent->textCopy, "http://www.example.com");
    EXPECT_EQ(taps.objects.size(), 1u);

    // The reply's text and the bubble beside the labels post nothing.
    const platform::Rect text = cell->messageConent->frameInWindow();
    driver->tapAt({text.x() + 3, text.midY()});
    const platform::Rect bubble = cell->bubbleBg->frameInWindow();
    driver->tapAt({bubble.maxX() - 3, bubble.maxY() - 3});
    EXPECT_EQ(taps.objects.size(), 1u);
}

TEST_F(ReplyCellTest, CopyGivesTheReplyTextUnlessMuted) {
    auto reply = storeReply("c1", true, "copy [smile] me");
    show({reply});
    cellAs<QV_ZPReply_QVCell>(0)->myCopy();
    // The copied text is the message as written, with "[smile]" in its brackets, and not the
    // picture text the label draws.
    EXPECT_EQ(platform::Pasteboard::general().string(), "copy [smile] me");
    // A known text is put on the pasteboard first, so that a copy which should not happen would be
    // seen to replace it.
    platform::Pasteboard::general().setString("before");
    host->isBanned = 1;
    host->bannedRemind = "Muted";
    host->reload();
    cellAs<QV_ZPReply_QVCell>(0)->myCopy();
    EXPECT_EQ(platform::Pasteboard::general().string(), "before");
    ASSERT_FALSE(shell.toasts.empty());
    EXPECT_EQ(shell.toasts.back(), "Muted");
}

TEST_F(ReplyCellTest, AReceivedReadOnceReplySendsOneReceiptToThePeerOnItsFirstShowing) {
    startServer();
    auto peer = connectPeer(kPeer);
    // Available, so that messages to the friend's bare address reach it.
    peer->send(platform::XmlElement::presence());
    ASSERT_TRUE(peer->sync());
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    auto reply = storeReply("rb1", false, "only once");
    reply->isReadDel = 3;
    // The read-once value is set on the object and in the stored row. The first is what is shown
    // now, the second is what the message read back further down will carry.
    writeReadDel("rb1", 3);
    // Not shown yet: measured as the tap-to-view placeholder.
    reply->isNotUpdateHeight = true;
    EXPECT_DOUBLE_EQ(QV_ZPReply_QVCell::getChatCellHeight(*reply),
                     QV_ZPReply_QVCell::heightForTextHeight(replyCellTextHeight(localized("ZP_ClickAndView") + " T"), *reply));
    reply->isNotUpdateHeight = false;
    reply->chatMsgHeight = "0";

    // Counts the receipts that reached the peer for one message. Stanzas without a body or with
    // one that does not parse are passed over; a receipt names the message it answers in its
    // content.
    const auto receiptsFor = [&](const std::string& id) {
        size_t n = 0;
        for (const auto& stanza : peer->messages) {
            Msg body;
            if (!stanza.body().empty() && body.fromBodyText(stanza.body()) && body.typeValue() == Msg::kTypeReadReceipt &&
                body.content == id)
                ++n;
        }
        return n;
    };
    const double shownAt = clock->wallNow();
    show({reply});
    auto cell = cellAs<QV_ZPReply_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->timeIndexLabel->isHidden());
    EXPECT_EQ(cell->timeIndexLabel->text(), "0");
    ASSERT_TRUE(runUntil([&] { return receiptsFor("rb1") == 1; })) << prosody().logText();
    // For this kind the fileName column holds the time of the first showing, as text. It is
    // compared with the clock read just before show(), to within a second.
    const platform::SqlValue storedShow = column("rb1", "fileName");
    ASSERT_TRUE(storedShow.isText());
    EXPECT_NEAR(std::strtod(std::get<std::string>(storedShow).c_str(), nullptr), shownAt, 1);
    // Measured again with the real text.
    EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(*reply),
                     QV_ZPReply_QVCell::heightForTextHeight(replyCellTextHeight("Ann:the quoted words\nonly once"), *reply));

    // Later, drawn again and read back from the store: no receipt, the
    // first-show time kept.
    advance(20);
    host->reload();
    // The message is read anew, so nothing kept in the first object can hold back a second
    // receipt; the stored first-show time has to do it. The badge is hidden for the same reason.
    auto again = Msg::sharedInstance()->getMsgWithMsgIdToUserId("rb1", kFriend);
    ASSERT_NE(again, nullptr);
    show({again});
    EXPECT_TRUE(cellAs<QV_ZPReply_QVCell>(0)->timeIndexLabel->isHidden());
    // A wrongly sent second receipt would need time to arrive, so the connection is synchronised
    // and the loop settled before the count is read.
    ASSERT_TRUE(peer->sync());
    settle();
    EXPECT_EQ(receiptsFor("rb1"), 1u);
    EXPECT_EQ(column("rb1", "fileName"), storedShow);
}

TEST_F(ReplyCellTest, ABurnedReplyOfMineFadesAndLeavesTheListOnce) {
    NotificationRecorder burns{zpsession::kReadDelNotification};
    auto keep = storeReply("k1", true, "stays");
    // A message of mine burns by its sending time. Sent 3 s ago with 2 s left on the timer, it has
    // 5 s in all, so one step of a second must leave it alone and the next must burn it.
    auto burn = storeKind("b1", Msg::kTypeReply, true, [&](Msg& m) {
        m.content = "gone soon";
        m.objectId = quotedBody(kFriendName, Msg::kTypeText, "question");
        m.isReadDel = 1;
        m.timeSend = clock->wallNow() - 3;
    });
    writeReadDel("b1", 1);
    show({keep, burn});
    auto cell = cellAs<QV_ZPReply_QVCell>(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->timerIndex, 2);
    EXPECT_FALSE(cell->readDeleteView->isHidden());
    step(1);
    EXPECT_TRUE(burns.objects.empty());
    step(1);
    ASSERT_EQ(burns.objects.size(), 1u);
    EXPECT_EQ(burns.objects[0], burn);
    // The burn happens in two stages: the stored row is deleted and the notification posted at
    // once, while the message stays in the list until the fade has run. Removing it earlier would
    // take the cell away in the middle of its animation.
    EXPECT_FALSE(stored("b1"));
    EXPECT_TRUE(inList(burn));
    // Fading: the bubble is on its way out.
    EXPECT_LT(cell->bubbleBg->alpha(), 0.5);
    step(0.6);
    EXPECT_FALSE(inList(burn));
    EXPECT_TRUE(inList(keep));
    ASSERT_EQ(host->readDeleCalls.size(), 1u);
    // Waiting far beyond the time limit shows that the timer does not fire again for a message
    // that is gone.
    step(30);
    EXPECT_EQ(burns.objects.size(), 1u);
}

TEST_F(ReplyCellTest, AReceivedBurnedReplyAlreadyShownFadesAndLeavesTheListToo) {
    NotificationRecorder burns{zpsession::kReadDelNotification};
    auto burn = storeKind("b2", Msg::kTypeReply, false, [&](Msg& m) {
        m.content = "read it";
        m.objectId = quotedBody("Me", Msg::kTypeText, "tell me");
        m.isReadDel = 1;
        m.isRead = 1;
        // The two times differ on purpose. Counting from readTime, 2 s ago, leaves 5 - 2 = 3 on
        // the timer; counting from the first showing, 4 s ago, would leave 1. The check on
        // timerIndex below tells them apart.
        m.readTime = clock->wallNow() - 2;
        char shown[64];
        std::snprintf(shown, sizeof shown, "%f", clock->wallNow() - 4);
        m.setFileName(std::string(shown));
    });
    writeReadDel("b2", 1);
    auto other = storeText("t2", "a plain text", false);
    show({other, burn});
    auto cell = cellAs<QV_ZPReply_QVCell>(1);
    ASSERT_NE(cell, nullptr);
    // Already shown once: no receipt now, no badge.
    EXPECT_TRUE(cell->timeIndexLabel->isHidden());
    EXPECT_EQ(cell->timerIndex, 3);
    step(3);
    ASSERT_EQ(burns.objects.size(), 1u);
    EXPECT_FALSE(stored("b2"));
    step(0.6);
    EXPECT_FALSE(inList(burn));
    EXPECT_TRUE(inList(other));
    EXPECT_EQ(burns.objects.size(), 1u);
}

TEST_F(ReplyCellTest, APageReadByTheStoreCarriesTheHeightsOfTheseKinds) {
    const std::pair<int, const char*> classes[] = {{Msg::kTypeFile, "QV_ZPFile_QVCell"},
                                                   {Msg::kTypeLocation, "QV_ZPLocation_QVCell"},
                                                   {Msg::kTypeChatRecord, "QV_ZPMergeRelay_QVCell"},
                                                   {Msg::kTypeReply, "QV_ZPReply_QVCell"}};
    for (const auto& [type, name] : classes) {
        EXPECT_EQ(ZPChatCellTable::makeCell(type, name)->className(), name);
        Msg m;
        m.type = type;
        EXPECT_EQ(ZPChatCellTable::reuseIdentifier(m, 3), name);
    }
    // The launch's registration, as the fixture made it: the store asks the cells.
    auto file = storeFile("p1", false, "a.pdf");
    auto place = storeLocation("p2", true, "Quay");
    auto record = storeMergedRecord("p3", false, 5);
    auto reply = storeReply("p4", true, "answer");
    auto page = Msg::sharedInstance()->fetchMessageListWithUser(kFriend, 0, 20, 0);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 4u);
    std::map<std::string, double> heights;
    // Heights travel as text in the message and are parsed here. They are kept by id, so the order
    // of the page does not matter.
    for (const auto& m : *page) heights[*m->messageId] = std::strtod(m->chatMsgHeight->c_str(), nullptr);
    // File and location rows take a third of the screen plus 40, which is 165 on a screen 375
    // wide.
    const double third = platform::Screen::width() / 3;
    EXPECT_DOUBLE_EQ(heights["p1"], third + 40);
    EXPECT_DOUBLE_EQ(heights["p2"], third + 40);
    EXPECT_DOUBLE_EQ(heights["p3"], 135);
    EXPECT_DOUBLE_EQ(heights["p4"], QV_ZPReply_QVCell::heightForTextHeight(
                                        replyCellTextHeight("Ann:the quoted words\nanswer"), *reply));
}

TEST_F(ReplyCellTest, SnapshotsShowTheGreyQuoteTheRuleAndTheText) {
    auto received = storeReply("s1", false, "Sounds good [grinning face] see you then");
    auto mine = storeReply("s2", true, "Great", quotedBody("Ann", Msg::kTypeText, "Lunch at noon?"));
    show({received, mine});
    EXPECT_FALSE(driver->writeSnapshot("reply-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    const platform::Color white = platform::Color::fromRgb(0xFFFFFF);
    const platform::Color blue = platform::Color::fromRgb(0xD4E6FC);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAs<QV_ZPReply_QVCell>(row);
        const platform::Rect bubble = cell->bubbleBg->frameInWindow();
        // Four points above the lower edge lies within the 10-point margin under the text, so the
        // pixel shows the bubble's fill and no ink.
        const auto fill = probe.at({bubble.midX(), bubble.maxY() - 4});
        EXPECT_TRUE(PixelProbe::near(fill, row == 0 ? white : blue)) << PixelProbe::describe(fill);
        // The quote's grey ink, the reply's black ink, the rule between.
        const auto grey = [](platform::Color c) { return c.red > 0.4 && c.red < 0.75 && std::abs(c.red - c.blue) < 0.06; };
        const auto black = [](platform::Color c) { return c.red < 0.15 && c.green < 0.15 && c.blue < 0.15; };
        EXPECT_GT(probe.count(cell->replyConent->frameInWindow(), grey), 10);
        EXPECT_EQ(probe.count(cell->replyConent->frameInWindow(), black), 0);
        EXPECT_GT(probe.count(cell->messageConent->frameInWindow(), black), 10);
        const platform::Rect rule = cell->line->frameInWindow();
        // The rule is half a point high, so it is sampled at a quarter, in its middle. It only has
        // to be a little darker than the fill, which holds for the white and the blue bubble
        // alike.
        EXPECT_LT(probe.at({rule.midX(), rule.y() + 0.25}).red, fill.red - 0.02);
    }
}

// ---- line breaks

namespace {

// The label's text laid out as the label draws it in its bounds.
platform::TextLayout replyCellShownLayout(const QV_ZPEmoji& label) {
    // Width, font and line break mode are all taken from the label, as a difference in any of them
    // could move the breaks and the checks would then judge another layout.
    platform::TextLayout::Options options;
    options.maxWidth = label.bounds().width();
    options.font = label.font();
    options.lineBreakMode = label.lineBreakMode();
    return platform::TextLayout(label.attributedText(), options);
}

} // namespace

TEST_F(ReplyCellTest, BubbleAndQuoteTextsBreakBetweenWordsAndOnlyLongWordsInside) {
    const std::string sentence =
        "could you add me as a friend so that the wrapping keeps every word whole on its line please";
    const std::string longWord(80, 'w');
    const std::string chinese = "好的明天见文件已经发送了周末愉快我们一起吃饭没问题这个项目的进度请查看收到";
    auto text = storeText("b1", sentence, false);
    auto reply = storeReply("b2", true, sentence, quotedBody(kFriendName, Msg::kTypeText, sentence));
    auto word = storeText("b3", longWord, true);
    auto cjk = storeText("b4", chinese, false);
    show({text, reply, word, cjk});
    EXPECT_FALSE(driver->writeSnapshot("word-wrap").empty());
    auto bubble = cellAs<QV_ZPMessage_QVCell>(0);
    auto replied = cellAs<QV_ZPReply_QVCell>(1);
    ASSERT_TRUE(bubble && replied);
    // Words shorter than a line are never split across two lines.
    for (const auto& label : {bubble->messageConent, replied->replyConent, replied->messageConent}) {
        const std::string shown = label->attributedText().string();
        SCOPED_TRACE(shown);
        const platform::TextLayout layout = replyCellShownLayout(*label);
        // With a single line no word could be split, and the loop below would pass without showing
        // anything.
        EXPECT_GE(layout.lineCount(), 2);
        size_t start = 0;
        while (start < shown.size()) {
            // At the last word find() returns npos, and the minimum turns that into the end of the
            // text. Byte offsets serve as text offsets here because the sentence is plain ASCII;
            // with Chinese text they would have to be converted. One rectangle for a word means
            // that it lies on one line.
            const size_t end = std::min(shown.find(' ', start), shown.size());
            EXPECT_EQ(layout.rectsForRange(platform::TextRange{start, end - start}).size(), 1u)
                << shown.substr(start, end - start);
            start = end + 1;
        }
    }
    // A word wider than the line breaks inside, within the widest bubble;
    // Chinese breaks between characters and fills its lines.
    const double widest = QV_ZPEmoji::defaultMaxWidth();
    for (const int row : {2, 3}) {
        SCOPED_TRACE(row);
        auto cell = cellAs<QV_ZPMessage_QVCell>(row);
        ASSERT_NE(cell, nullptr);
        const platform::TextLayout layout = replyCellShownLayout(*cell->messageConent);
        EXPECT_GE(layout.lineCount(), 2);
        const auto lines = layout.rectsForRange(platform::TextRange{0, cell->messageConent->attributedText().length()});
        ASSERT_GE(lines.size(), 2u);
        EXPECT_LE(lines.front().width(), widest);
        // If more than a character's size were left free, another character would have fitted. So
        // the first line has to end within one point size of the widest bubble, for the long word
        // as for the Chinese text.
        EXPECT_GT(lines.front().width(), widest - cell->messageConent->font().pointSize());
    }
}
