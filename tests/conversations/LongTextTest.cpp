// A friend's very long text, on the messages tab and in the chat: the row's
// preview and the bubble lay out only a bounded beginning of it (so the
// screens open as with a short text), the bubble ends with "…" and a "full
// text" row, and that row opens a page with the whole text in bounded
// pieces, which the back button leaves.
#include "QV_ZPMsgRowsTestSupport.h"

#include "Button.h"
#include "Graphemes.h"
#include "PixelProbe.h"
#include "QV_ZPEmoji.h"
#include "QV_ZPMessage_QVCell.h"
#include "QV_ZPRowCell.h"
#include "TextUtf8.h"
#include "ZPLongTextViewController.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// A friend's text: a line of words, a family emoji sequence, a flag, a
// link, a mobile number, an emoji code and Chinese, then 19 lines of plain
// words, again and again (so that 250,000 code points stay below 256 KB).
const std::string kRichLine = "Hi \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
                          "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3 www.example.com 13800138000 [smile] 中文\n";
const std::string kPlainLine = "and then a line of plain words that fills the bubble's width\n";

std::string textBlock() {
    std::string block = kRichLine;
    for (int i = 0; i < 19; ++i) block += kPlainLine;
    return block;
}

size_t codePointCount(std::string_view text);

// A text of at least `codePoints` code points made of whole blocks.
std::string longText(size_t codePoints) {
    const std::string block = textBlock();
    const size_t perBlock = codePointCount(block);
    std::string text;
    for (size_t n = 0; n < codePoints; n += perBlock) text += block;
    return text;
}

size_t codePointCount(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// `shown` is the beginning of `text` and "…", cut where a character ends.
void expectBoundedBeginning(const std::string& shown, const std::string& text, size_t limit) {
    const std::string ellipsis = "\xE2\x80\xA6";
    ASSERT_GE(shown.size(), ellipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
    const std::string beginning = shown.substr(0, shown.size() - ellipsis.size());
    EXPECT_EQ(text.compare(0, beginning.size(), beginning), 0);
    EXPECT_TRUE(platform::isValidUtf8(beginning));
    EXPECT_LE(codePointCount(beginning), limit);
    EXPECT_GT(codePointCount(beginning), limit - 40);
    // The cut is a character boundary of the whole text: the family
    // sequence and the flag of the line it ends in are whole or absent.
    const auto bounds = platform::graphemeBoundaries(text.substr(0, beginning.size() + 64));
    EXPECT_TRUE(std::binary_search(bounds.begin(), bounds.end(), platform::utf16Length(beginning)));
}

} // namespace

class LongTextTest : public MsgRowsTest {
protected:
    std::shared_ptr<QV_ZPMessage_QVCell> lastBubble(Chat& chat) {
        return std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(cellAt(chat, static_cast<int>(chat.array.size()) - 1));
    }
};

TEST_F(LongTextTest, TheTabsPreviewAndTheBubbleLayOutABoundedBeginning) {
    const size_t sizes[] = {10000, 100000, 250000};
    std::optional<double> rowHeight;
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string text = longText(size);
        ASSERT_LT(text.size(), 256u * 1024u);
        const std::string id = "1006" + std::to_string(size);
        auto row = conversation(id, "Ann", text, 30);
        auto list = openList();
        const auto ids = rowIds(*list);
        const auto at = std::find(ids.begin(), ids.end(), id);
        ASSERT_NE(at, ids.end());
        auto rowCell = cellAtRow(*list, static_cast<int>(at - ids.begin()));
        ASSERT_NE(rowCell, nullptr);
        expectBoundedBeginning(rowCell->lbSubTitle->attributedText().string(), text,
                               QV_ZPRowCell::kMaxPreviewLength);
        // The preview's words are drawn in its place.
        EXPECT_FALSE(driver->writeSnapshot("long-text-row-" + std::to_string(size)).empty());
        const platform::Rect preview = rowCell->lbSubTitle->frameInWindow();
        const PixelProbe probe(window->snapshot());
        const platform::Color paper = probe.at({preview.maxX() - 1, preview.y() + 1});
        EXPECT_GT(probe.inkBounds(preview, paper).width(), preview.width() / 2);
        navigation->popViewController(false);
        settle();

        auto chat = openChat(row);
        auto bubble = lastBubble(*chat);
        ASSERT_NE(bubble, nullptr);
        const QV_ZPEmoji& label = *bubble->messageConent;
        EXPECT_TRUE(label.isCut());
        expectBoundedBeginning(getPlainString(label.attributedText()), text, QV_ZPEmoji::kMaxShownCodePoints);
        // Links and numbers are found in the beginning only.
        ASSERT_FALSE(label.matches.empty());
        for (const auto& match : label.matches) EXPECT_LE(match.range.end(), label.attributedText().length());
        // The "full text" row under the text, inside the bubble.
        EXPECT_FALSE(bubble->fullTextButton->isHidden());
        const platform::Rect more = bubble->fullTextButton->frameInWindow();
        const platform::Rect bubbleFrame = bubble->bubbleBg->frameInWindow();
        EXPECT_GE(more.y(), label.frameInWindow().maxY() - 1);
        EXPECT_LE(more.maxY(), bubbleFrame.maxY());
        // The row is as high for every length: only the beginning counts.
        const double height = chat->tableView->rectForRow({0, static_cast<int>(chat->array.size()) - 1}).height();
        if (rowHeight) {
            EXPECT_DOUBLE_EQ(height, *rowHeight);
        }
        rowHeight = height;
        EXPECT_LT(height, 3 * platform::Screen::height());
        chat->actionQuit();
        settle();
    }
}

TEST(LongTextPieces, APageRowEndsAfterALineBreakOrASpaceNeverInsideAWord) {
    // Words without line breaks, with line breaks, and one endless word.
    std::string words;
    while (words.size() < 5000) words += "Paragraph of a long letter, typed to see how the page shows it. ";
    std::string lines;
    while (lines.size() < 5000) lines += "a short line\nand a longer line of words after it\n";
    const std::string endless(3000, 'x');
    struct Case {
        const std::string& text;
        char end; // what every row but the last ends with (0: anything)
    };
    for (const Case& c : {Case{words, ' '}, Case{lines, '\n'}, Case{endless, 0}}) {
        const auto pieces = ZPLongTextViewController::pieces(c.text);
        ASSERT_GT(pieces.size(), 1u);
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i) {
            joined += pieces[i];
            if (c.end != 0 && i + 1 < pieces.size()) {
                EXPECT_EQ(pieces[i].back(), c.end) << "row " << i;
            }
        }
        EXPECT_EQ(joined, c.text);
    }
}

TEST_F(LongTextTest, TheFullTextRowOpensTheWholeTextInPiecesAndBackLeavesIt) {
    const std::string text = longText(250000);
    auto row = conversation(kFriend, kFriendName, text, 30);
    auto chat = openChat(row);
    auto bubble = lastBubble(*chat);
    ASSERT_NE(bubble, nullptr);
    // The bubble's end: "…" over the "full text" row, in the links' blue.
    EXPECT_FALSE(driver->writeSnapshot("long-text-bubble").empty());
    {
        const PixelProbe probe(window->snapshot());
        const platform::Rect more = bubble->fullTextButton->frameInWindow();
        ASSERT_LT(more.maxY(), platform::Screen::height());
        const auto blue = [](platform::Color c) { return c.blue > 0.6 && c.red < 0.4 && c.green < 0.4; };
        EXPECT_GT(probe.count(more, blue), 20);
        const platform::Rect aboveIt(more.x(), more.y() - 40, more.width(), 40);
        EXPECT_EQ(probe.count(aboveIt, blue), 0);
    }
    ASSERT_TRUE(driver->tap(bubble->fullTextButton));
    settle();
    auto page = std::dynamic_pointer_cast<ZPLongTextViewController>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), localized("ZPLongText_Title"));

    // Joined, the pieces are the text; each is bounded and starts where a
    // character does (a family sequence or a flag is never split).
    std::string joined;
    for (const std::string& piece : page->textPieces) {
        EXPECT_LE(codePointCount(piece), ZPLongTextViewController::kPieceCodePoints);
        EXPECT_TRUE(platform::isValidUtf8(piece));
        joined += piece;
        // The boundaries of the line the cut lies in (a line starts a
        // character).
        const size_t cut = joined.size();
        const size_t lineBreak = cut == 0 ? std::string::npos : text.rfind('\n', cut - 1);
        const size_t line = lineBreak == std::string::npos ? 0 : lineBreak + 1;
        const std::string_view around = std::string_view(text).substr(line, cut - line + 64);
        const auto bounds = platform::graphemeBoundaries(around);
        const size_t at = platform::utf16Length(around.substr(0, cut - line));
        EXPECT_TRUE(std::binary_search(bounds.begin(), bounds.end(), at));
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(page->tableView->numberOfRows(0), static_cast<int>(page->textPieces.size()));

    // On screen: the header over the first piece's words, dark on white.
    const std::string path = driver->writeSnapshot("long-text-page");
    EXPECT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());
    const platform::Rect table = page->tableView->frameInWindow();
    const platform::Rect firstLine(table.x() + 12, table.y(), table.width() - 24, 22);
    const auto dark = [](platform::Color c) { return c.red < 0.5 && c.green < 0.5 && c.blue < 0.5; };
    EXPECT_GT(probe.count(firstLine, dark), 20);
    EXPECT_TRUE(PixelProbe::near(probe.at({table.maxX() - 4, table.y() + 200}), platform::Color::whiteColor()));
    // Scrolling to the end shows the last piece.
    const int last = page->tableView->numberOfRows(0) - 1;
    page->tableView->scrollToRow({0, last}, platform::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    EXPECT_NE(page->tableView->cellForRowAtIndexPath({0, last}), nullptr);

    // Back to the chat.
    ASSERT_TRUE(driver->tap(page->view()->viewWithTag(TGBaseViewController::kBackButtonTag)));
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);
}

// The same through a real server: the friend's client sends it.
class LongTextRoadTest : public LongTextTest {
protected:
    bool startServerInSetUp() const override { return true; }
};

TEST_F(LongTextRoadTest, AFriendsLongTextArrivesWithTheTabOpenAndTheTextsAfterItAreStoredAndShown) {
    auto peer = signInWithFriendOnline();
    friendRow();
    auto list = openList();
    const auto send = [&](const std::string& text) {
        Msg m;
        m.setMsgId();
        m.type = Msg::kTypeText;
        m.content = text;
        m.fromUserId = kFriend;
        m.fromUserName = kFriendName;
        m.toUserId = kMe;
        m.setTimeSend(platform::wallNow());
        peer->sendChat(session().myJid(), m.toBodyText(), *m.messageId);
        return *m.messageId;
    };
    const std::string text = longText(250000);
    const std::string longId = send(text);
    // Stored, and the tab's row shows its beginning.
    const auto preview = [&] {
        settle(0.1);
        const auto ids = rowIds(*list);
        auto cell = ids.empty() || ids.front() != kFriend ? nullptr : cellAtRow(*list, 0);
        return cell ? cell->lbSubTitle->attributedText().string() : std::string();
    };
    ASSERT_TRUE(runUntil([&] { return storedRow(kFriend, longId) && preview() != ""; }));
    EXPECT_EQ(storedRow(kFriend, longId)->content.value_or(""), text);
    expectBoundedBeginning(preview(), text, QV_ZPRowCell::kMaxPreviewLength);
    // What the friend sends next is stored and shown.
    const std::string afterId = send("and one more after it");
    ASSERT_TRUE(runUntil([&] { return storedRow(kFriend, afterId) && preview() == "and one more after it"; }));
}
