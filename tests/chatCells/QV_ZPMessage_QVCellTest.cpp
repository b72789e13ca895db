// The text bubble: its row height rules, its size round the text, copying,
// a received read-once text on being shown, and how both sides look.

#include "ChatCellHostTestSupport.h"

#include "QV_ZPEmoji.h"
#include "PixelProbe.h"
#include "Utf16.h"

#include <cmath>

namespace {

// The text's height as the cell lays it out, at the current chat font.
double messageCellTextHeight(const std::string& text) {
    // The label fits its frame to its text, and the height is read from that frame, so the font
    // has to be set before the text. Tests use this as their measure instead of fixed numbers,
    // which would break with another font.
    auto label = QV_ZPEmoji::initWithFrame(platform::Rect(0, 0, 200, 20));
    label->setFont(platform::Font::systemFont(QV_ZPConstant::sharedConstant().chatFont()));
    label->setText(text);
    return label->frame().height();
}

} // namespace

// Adds nothing to the host fixture. The tests store messages, show them in the host's table and
// look at the resulting cells, at the rows in the store and at the drawn window.
class MessageCellTest : public ChatCellHostTest {};

TEST_F(MessageCellTest, HeightRulesMinimumsGroupAndReadOnce) {
    const std::string shortText = "ok";
    // Long enough that the text and its margins outgrow the minimum, while "ok" is there to test
    // the minimum itself.
    const std::string longText(400, 'w');
    struct Case {
        const char* name;
        const std::string* text;
        bool mine, group, timeLine;
        int isReadDel;
        double minimum;
        double margins; // what the rule adds to the text's height
    };
    // The plain rule is a minimum of 55 and margins of 40. A time line adds 40 to both and
    // read-once adds 30 to both, but a received group message adds 10 to the margins only. All
    // three together give a minimum of 55 + 40 + 30 = 125 and margins of 40 + 10 + 40 + 30 = 120.
    const Case cases[] = {
        {"short, mine", &shortText, true, false, false, 0, 55, 40},
        {"short, received in a group", &shortText, false, true, false, 0, 55, 50},
        {"short, time line", &shortText, true, false, true, 0, 95, 80},
        {"short, read-once", &shortText, true, false, false, 1, 85, 70},
        {"long, mine", &longText, true, false, false, 0, 55, 40},
        {"long, received in a group", &longText, false, true, false, 0, 55, 50},
        {"long, received one-to-one", &longText, false, false, false, 0, 55, 40},
        {"long, group, time line, read-once", &longText, false, true, true, 5, 125, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Msg m;
        m.type = Msg::kTypeText;
        m.content = *c.text;
        m.fromUserId = c.mine ? kMe : kFriend;
        m.isGroup = c.group;
        m.isShowTime = c.timeLine;
        m.isReadDel = c.isReadDel;
        // "0" stands for a height not measured yet, so the rule has to work it out.
        m.chatMsgHeight = "0";
        m.isNotUpdateHeight = true;
        const double text = messageCellTextHeight(*c.text);
        // Whether isReadDel is set is what counts, not its size: 1 and 5 both add the same 30
        // points.
        const double burn = c.isReadDel ? 30 : 0;
        // The dial's 30 points are kept out of the comparison and added afterwards, which comes to
        // the larger of text + margins and the minimum. For a read-once text 10 high: max(10 + 70
        // - 30, 85 - 30) + 30 = 85. For one 20 high it is max(60, 55) + 30 = 90.
        const double expected = std::max(text + c.margins - burn, c.minimum - burn) + burn;
        EXPECT_DOUBLE_EQ(QV_ZPMessage_QVCell::getChatCellHeight(m), expected);
        EXPECT_GE(QV_ZPMessage_QVCell::getChatCellHeight(m), c.minimum);
    }
    // Read-once off on the server: no room for the dial.
    server().config->isDelAfterReading = "1";
    Msg burnt;
    burnt.type = Msg::kTypeText;
    burnt.content = shortText;
    burnt.fromUserId = kMe;
    burnt.isReadDel = 1;
    burnt.isNotUpdateHeight = true;
    // Although isReadDel is set, the numbers are those of a plain short message: margins of 40 and
    // a minimum of 55.
    EXPECT_DOUBLE_EQ(QV_ZPMessage_QVCell::getChatCellHeight(burnt), std::max(messageCellTextHeight(shortText) + 40, 55.0));
}

TEST_F(MessageCellTest, TheBubbleWrapsTheTextWithinTheWidestBubble) {
    const std::string longText =
        "a long message that has to wrap over several lines of the bubble because it is much wider than the screen";
    auto m = storeText("w1", longText, false);
    show({m});
    // The cast gives null if the host made another kind of cell, and the check after it stops the
    // test before the cell is used.
    auto cell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(0));
    ASSERT_NE(cell, nullptr);
    const double W = platform::Screen::width();
    const platform::Rect text = cell->messageConent->frame();
    // The label's frame is 5 points wider than its text. On a screen 375 wide the text may take
    // 375 - 146 = 229, and the bubble adds 30 to that, so the widest bubble is 259.
    EXPECT_LE(text.width() - 5, W - 146);
    // One letter takes one line, so a greater height proves that the text wrapped.
    EXPECT_GT(text.height(), messageCellTextHeight("a"));
    EXPECT_EQ(cell->bubbleBg->frame().width(), text.width() - 5 + 30);
    EXPECT_EQ(cell->messageConent->textColor(), QV_ZPMessage_QVCell::receivedTextColor());
    // The row is the cell's height.
    EXPECT_DOUBLE_EQ(host->table->rectForRow({0, 0}).height(), std::strtod(m->chatMsgHeight->c_str(), nullptr));
}

TEST_F(MessageCellTest, CopyGivesTheStoredCodesUnlessMuted) {
    // The code in brackets is shown as a picture in the bubble, but the copy must give the text as
    // it was stored.
    auto m = storeText("c1", "hello [smile] there", true);
    show({m});
    auto cell = host->cellAt(0);
    cell->myCopy();
    EXPECT_EQ(platform::Pasteboard::general().string(), "hello [smile] there");

    // The first copy left the message's own text on the pasteboard. Another text is put there so
    // that a second copy, if it happened, would be noticed.
    platform::Pasteboard::general().setString("before");
    host->isBanned = 1;
    host->bannedRemind = "You are muted here";
    host->reload();
    // The cell is fetched again after the reload, which is what brings the host's mute to the row.
    cell = host->cellAt(0);
    cell->myCopy();
    EXPECT_EQ(platform::Pasteboard::general().string(), "before");
    // Asking an empty list for its last entry is undefined, so the test stops here if no toast
    // came.
    ASSERT_FALSE(shell.toasts.empty());
    EXPECT_EQ(shell.toasts.back(), "You are muted here");
}

TEST_F(MessageCellTest, AReceivedReadOnceTextNotYetOpenedSendsItsReceiptAndIsMeasuredAgain) {
    auto m = storeText("o1", "read me once", false);
    m->isReadDel = 3;
    m->isRead = 0;
    // A height is planted and written to the store first, so the later "0" can only come from the
    // cell resetting it.
    m->chatMsgHeight = "77.000000";
    ASSERT_TRUE(m->updateChatMsgHeight());
    show({m});
    // The host sends no receipt for a read-once message: the cell does.
    ASSERT_EQ(ZPXMPP::sharedInstance().poolSendRead.size(), 1u);
    EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead[0]->content, "o1");
    // The height must be cleared both in the message in memory and in its stored row; otherwise
    // the old height would be back when the row is next read.
    EXPECT_EQ(m->chatMsgHeight, "0");
    EXPECT_EQ(column("o1", "chatMsgHeight"), platform::SqlValue("0"));
    // Not read yet: nothing counts down.
    EXPECT_FALSE(static_cast<bool>(host->cellAt(0)->readDelTimer));
}

TEST_F(MessageCellTest, SnapshotsOfBothSidesShowTheBlueAndWhiteBubbles) {
    auto received = storeText("v1", "Hello from Ann, how are you today?", false);
    auto mine = storeText("v2", "Fine, thanks!", true);
    auto group = storeText("v3", "And a longer one of mine that wraps over two lines in the bubble", true);
    show({received, mine, group});
    const std::string path = driver->writeSnapshot("text-bubbles");
    EXPECT_FALSE(path.empty());
    const auto image = window->snapshot();
    ASSERT_NE(image, nullptr);
    const PixelProbe probe(image);
    // A point inside each bubble, clear of its text: the fill of its side.
    const auto fillAt = [&](int row) {
        auto cell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(row));
        const platform::Rect bubble = cell->bubbleBg->frameInWindow();
        // Four points above the lower edge is inside the bubble but under the last line of its
        // text.
        return probe.at({bubble.midX(), bubble.maxY() - 4});
    };
    const platform::Color blue = platform::Color::fromRgb(0xD4E6FC);
    const platform::Color white = platform::Color::fromRgb(0xFFFFFF);
    EXPECT_TRUE(PixelProbe::near(fillAt(0), white)) << PixelProbe::describe(fillAt(0));
    EXPECT_TRUE(PixelProbe::near(fillAt(1), blue)) << PixelProbe::describe(fillAt(1));
    EXPECT_TRUE(PixelProbe::near(fillAt(2), blue)) << PixelProbe::describe(fillAt(2));
    // Between the bubbles the table's background shows.
    auto first = host->cellAt(0);
    const platform::Rect bubble0 = first->bubbleBg->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({bubble0.maxX() + 30, bubble0.midY()}), *host->table->backgroundColor(), 0.02));
}

// ---- the laid-out text, kept per message

TEST_F(MessageCellTest, AnEditARecallAndAFontChangeShowAFreshLayout) {
    // The chat font belongs to a shared object, so a change to it would carry over into later
    // cases and tests. It is set back before each case and once more after the loop.
    const double defaultFont = QV_ZPConstant::sharedConstant().chatFont();
    struct Case {
        const char* name;
        std::function<void(Msg&)> change;
        bool bubbleResized; // the text bubble stays, in another size
    };
    const Case cases[] = {
        {"edited", [](Msg& m) { m.content = "edited into a text that wraps over more than one line of the bubble"; },
         true},
        {"font size", [](Msg&) { QV_ZPConstant::sharedConstant().setChatFont(26); }, true},
        {"recalled",
         [](Msg& m) {
             m.type = Msg::kTypeTip;
             m.content = "Bob recalled a message";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QV_ZPConstant::sharedConstant().setChatFont(defaultFont);
        auto m = storeText(std::string("f-") + c.name, "hello there", false);
        show({m});
        auto before = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(0));
        ASSERT_NE(before, nullptr);
        const platform::Size bubble = before->bubbleBg->frame().size;
        // Kept for the last check of the loop, which makes sure that the change really altered the
        // picture.
        const auto shownBefore = window->snapshot();

        c.change(*m);
        // Clears the measured height so that the row is measured again for the new text or font.
        m->chatMsgHeight = "0";
        host->reload();
        const auto shown = window->snapshot();
        // A recalled message becomes a tip and has no text bubble left, so the cast and the size
        // check are made only for the other two cases.
        if (c.bubbleResized) {
            auto after = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(0));
            ASSERT_NE(after, nullptr);
            EXPECT_NE(after->bubbleBg->frame().size, bubble);
            EXPECT_EQ(after->messageConent->text(), m->content);
        }
        // What nothing kept would show.
        ZPChatTextLayouts::resetForTesting();
        m->chatMsgHeight = "0";
        host->reload();
        EXPECT_TRUE(PixelProbe::samePicture(shown, window->snapshot()));
        // Without this the comparison above would also pass if neither reload had taken up the
        // change.
        EXPECT_FALSE(PixelProbe::samePicture(shown, shownBefore));
    }
    QV_ZPConstant::sharedConstant().setChatFont(defaultFont);
}

TEST_F(MessageCellTest, AKeptLayoutDrawsTheTextAsALabelDrawsIt) {
    // Plain, wrapped, an emoji code, a link and a number, and a text cut
    // with its ellipsis.
    const std::string texts[] = {
        "ok",
        "a text long enough to wrap over several lines of the bubble on this screen, and then some more",
        "look [smile] at www.example.com/a or call 13912345678",
        std::string(700, 'x'),
    };
    for (const std::string& text : texts) {
        // Only the first 20 characters are put in the trace, which keeps the 700 letter text out
        // of a failure report; a shorter text is given whole.
        SCOPED_TRACE(text.substr(0, 20));
        auto kept = QV_ZPEmoji::initWithFrame(Rect(10, 100, 200, 20));
        kept->setFont(platform::Font::systemFont(QV_ZPConstant::sharedConstant().chatFont()));
        kept->setTextColor(QV_ZPMessage_QVCell::receivedTextColor());
        kept->setText(text);
        // Drawn by the label itself from the same attributed text.
        auto label = std::make_shared<ZPLabel>(kept->frame());
        label->setNumberOfLines(0);
        label->setLineBreakMode(platform::LineBreakMode::WordWrap);
        label->setTextAlignment(platform::TextAlignment::Left);
        label->setFont(kept->font());
        label->setTextColor(kept->textColor());
        label->setAttributedText(kept->attributedText());
        // The cell's label is 5 points wider than its text, so a kept layout must also draw the
        // same in a frame wider than the one it was made for.
        for (const double extra : {0.0, 5.0}) {
            SCOPED_TRACE(extra);
            Rect frame = kept->frame();
            frame.size.width += extra;
            kept->setFrame(frame);
            label->setFrame(frame);
            window->addSubview(kept);
            window->layoutIfNeeded();
            const auto drawnKept = window->snapshot();
            // Only one of the two labels is in the window at a time. They share one frame, so if
            // both were there the second snapshot would show one over the other.
            kept->removeFromSuperview();
            window->addSubview(label);
            window->layoutIfNeeded();
            EXPECT_TRUE(PixelProbe::samePicture(drawnKept, window->snapshot()));
            label->removeFromSuperview();
        }
    }
}

TEST_F(MessageCellTest, AGroupMessagesMentionsStandOutAndAnAddressOrAPlainTextDoesNot) {
    const std::string text = "@Ann see the plan, @Bob too; mail cy@example.org";
    auto mention = storeText("m1", text, false);
    mention->isGroup = true;
    // The ids of the members mentioned are held in objectId, parted by a space. The third message
    // has none, and so its names must stay uncoloured.
    mention->objectId = std::string("10061 10062");
    auto mineToo = storeText("m2", text, true);
    mineToo->isGroup = true;
    // Only one id is given, yet both names are expected in colour below: once a message mentions
    // somebody, the colouring goes by the names in its text.
    mineToo->objectId = std::string("10061");
    auto plain = storeText("m3", text, false);
    show({mention, mineToo, plain});
    const std::string path = driver->writeSnapshot("mention-bubbles");
    EXPECT_FALSE(path.empty());
    const auto colourAt = [&](int row, const std::string& part) {
        auto cell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(row));
        const auto shown = cell->messageConent->attributedText();
        // Attributes are looked up by UTF-16 position while find gives a byte position, so the
        // text before the part is measured again. For this plain text the two agree, but they
        // would not after an emoji. The part has to occur in the text.
        const size_t at = platform::utf16Length(std::string_view(text).substr(0, text.find(part)));
        return shown.attributesAt(at).foregroundColor;
    };
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        // The sign and the first letter of the name are looked up separately, so colouring only
        // one of them would fail.
        for (const char* name : {"@Ann", "Ann", "@Bob", "Bob"}) {
            const auto colour = colourAt(row, name);
            ASSERT_TRUE(colour.has_value()) << name;
            EXPECT_TRUE(PixelProbe::near(*colour, QV_ZPEmoji::mentionColor())) << name;
        }
        // No colour of its own means that this part is drawn in the label's text colour.
        EXPECT_FALSE(colourAt(row, "see").has_value()) << "the text after the name keeps the bubble's colour";
        EXPECT_FALSE(colourAt(row, "@example").has_value()) << "an address is no mention";
    }
    EXPECT_FALSE(colourAt(2, "@Ann").has_value()) << "a message that mentions nobody";
    // Drawn: the mention's colour shows in the received bubble.
    const PixelProbe probe(window->snapshot());
    auto cell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(0));
    const auto mentioned = [](platform::Color c) {
        // The tolerance is wide because the edges of drawn letters blend with the bubble's white.
        return PixelProbe::near(c, QV_ZPEmoji::mentionColor(), 0.12);
    };
    EXPECT_GT(probe.count(cell->messageConent->frameInWindow(), mentioned), 20);
    auto plainCell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(2));
    // The same words are drawn here without any mention, so a count of zero shows that the colour
    // found above came from the mentions alone.
    EXPECT_EQ(probe.count(plainCell->messageConent->frameInWindow(), mentioned), 0);
}
