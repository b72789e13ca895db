// The conversation-list card: the rich preview (emoji pictures from the
// constants database, the 15-piece rule, red draft and mention marks), the
// badge's steps, the muted and pinned looks on rendered pixels, the name
// tag, quick reply and the avatar tap, the group-avatar announcement, and a
// reused cell that keeps nothing of the row it showed before.

#include "Clock.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "RowCellTestSupport.h"
#include "Screen.h"
#include "TableView.h"
#include "TextLayout.h"
#include "ZPServerNotifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Checks the conversation card from three sides: the attributed preview as text, the frames after
// a layout pass, and the pixels of a snapshot. The fixture holds one card of 93 points at y = 100;
// render() lays it out and takes the picture, and inCard() and badgeFill() turn places on the card
// into window points. A probe is a picture of one moment, so a test that changes the card has to
// render again. Delegates, notifications and a table with reused cells reach the card as they
// would in the list.
class ConversationCellTest : public RowCellTest {
protected:
    void SetUp() override {
        RowCellTest::SetUp();
        cell = QV_ZP_QV2Cell::initWithStyle(platform::TableViewCellStyle::Default, "conversation");
        cell->setFrame(Rect(0, 100, platform::Screen::width(), 93));
        add(cell);
    }
    void TearDown() override {
        cell.reset();
        RowCellTest::TearDown();
    }

    PixelProbe render() {
        // The layout pass comes first because the setters leave some frames, such as the name's
        // and the mute icon's, to it.
        driver->layout();
        return PixelProbe(window->snapshot());
    }
    // A point of the card, in window coordinates.
    Point inCard(double x, double y) const {
        const Rect card = cell->bgView->frameInWindow();
        return {card.x() + x, card.y() + y};
    }
    // The colour of the badge's fill, a little in from its left edge.
    Color badgeFill(const PixelProbe& probe) const {
        const Rect badge = cell->bageNumber->frameInWindow();
        // 2.5 points is past the badge's thin border and still to the left of the digits.
        return probe.at({badge.x() + 2.5, badge.midY()});
    }

    std::shared_ptr<QV_ZP_QV2Cell> cell;
};

const Color kBadgeRed = Color::fromRgb(0xFF5651);

} // namespace

TEST_F(ConversationCellTest, ThePreviewShowsKnownEmojiAsPicturesAndMarksDraftsAndMentionsRed) {
    // Five more than the fifteen pieces that are looked at, so the rule shows within one text.
    const auto names = emojiNames(20);
    ASSERT_EQ(names.size(), 20u);
    std::string twenty, fifteenPictures, lastFive;
    for (size_t i = 0; i < names.size(); ++i) {
        twenty += emojiCode(names[i]);
        if (i < 15) fifteenPictures += "<img:" + emojiCode(names[i]) + ">";
        else lastFive += emojiCode(names[i]);
    }
    // The codes as they are typed, to go with the fifteen pictures built above as the expected
    // result.
    std::string fifteenCodes;
    for (size_t i = 0; i < 15; ++i) fifteenCodes += emojiCode(names[i]);
    const std::string smile = emojiCode(names[0]);
    const std::string draft = localized("ZP_Draft");
    const std::string mention = localized("ZP_Someone@Me");
    // Both marks are in brackets, so the splitter cuts them out like emoji codes, and they count
    // towards the fifteen pieces.
    ASSERT_EQ(draft, "[草稿]");
    ASSERT_EQ(mention, "[有人@我]");

    struct Case {
        const char* what;
        std::optional<std::string> text;
        std::string shown;
    };
    // Braces stand for red and <img:...> for a picture. What is not a known code or mark keeps its
    // brackets and stays text, so nothing the sender wrote is lost. "a]b" followed by an emoji
    // stays plain because its first closing bracket comes before the first opening one.
    const std::vector<Case> cases = {
        {"twenty codes: fifteen pictures, the rest as text", twenty, fifteenPictures + lastFive},
        {"marks after the fifteenth piece stay plain", fifteenCodes + draft + "x", fifteenPictures + draft + "x"},
        {"a first ] before the first [ keeps the text plain", "a]b" + smile, "a]b" + smile},
        {"an unknown name stays text", "[没有这个]" + smile, "[没有这个]<img:" + smile + ">"},
        {"a Chinese name is not looked up", "[嘿嘿]", "[嘿嘿]"},
        {"the draft mark is red", draft + "明天见", "{" + draft + "}明天见"},
        {"only the first occurrence", draft + "a" + draft, "{" + draft + "}a" + draft},
        {"a mention before an emoji", mention + smile + "好", "{" + mention + "}<img:" + smile + ">好"},
        {"the sticker word whole", "[" + localized("emojiVC_Emoji") + "]", "[表情]"},
        {"no text", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        cell->setSubtitle(c.text);
        // The getter returns the optional as it was given, so a missing text stays distinct from
        // an empty one although both show nothing.
        EXPECT_EQ(cell->subtitle(), c.text) << c.what;
        EXPECT_EQ(describePreview(cell->lbSubTitle->attributedText()), c.shown) << c.what;
    }
    // The other setter shows the same.
    cell->setSuLabel(draft + "x");
    EXPECT_EQ(describePreview(cell->lbSubTitle->attributedText()), "{" + draft + "}x");
}

TEST_F(ConversationCellTest, TheSplitterKeepsEveryPartOfTheText) {
    // Joined in order, the pieces give the text again. Plain text and brackets take turns, and a
    // bracket that ends the text is followed by an empty piece: "x[a]y[b]" gives "x", "[a]", "y",
    // "[b]" and "". The exception is a text that is just the sticker word, which comes back as one
    // piece; with "x" in front it is split as usual.
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"hello", {"hello"}},
        {"", {""}},
        {"[a]", {"[a]", ""}},
        {"x[a]y[b]", {"x", "[a]", "y", "[b]", ""}},
        {"a]b[c]", {"a]b[c]"}},
        {"[a]b]", {"[a]", "b]"}},
        {"[[a]", {"[[a]", ""}},
        {"[表情]", {"[表情]"}},
        {"x[表情]", {"x", "[表情]", ""}},
        {"[a", {"[a"}},
    };
    for (const Case& c : cases) {
        // A fresh vector per case, so no pieces of the case before can slip into the comparison.
        std::vector<std::string> pieces;
        QV_ZPRowCell::getMessageRange(c.text, pieces);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    // A long run of brackets is split without running out of stack.
    std::string many;
    // A splitter that called itself once per bracket would go 100000 levels deep here. The one
    // extra piece counted below is the empty one at the end.
    for (int i = 0; i < 100000; ++i) many += "[x]";
    std::vector<std::string> pieces;
    QV_ZPRowCell::getMessageRange(many, pieces);
    EXPECT_EQ(pieces.size(), 100001u);
}

TEST_F(ConversationCellTest, EmojiSlotsAreAsHighAsAPreviewLineAndShowTheirPictures) {
    const auto rows = QV_ZPConstant::sharedConstant().emojiArray();
    ASSERT_GE(rows.size(), 2u);
    const std::string first = ZPStringOrEmpty(ZPValueIn(rows[0], "english"));
    const std::string file = ZPStringOrEmpty(ZPValueIn(rows[0], "filename"));
    // One character in front puts the picture at index 1, where the attributes are read below.
    const auto preview = cell->setContentLabelStr("看" + emojiCode(first));
    ASSERT_EQ(attachmentCount(preview), 1u);
    const auto attachment = preview.attributesAt(1).attachment;
    ASSERT_TRUE(attachment);
    // The slot is one point higher than the preview's line. Its lower edge lies 4 points below the
    // baseline, so the picture sits in the line instead of standing on it.
    const double side = cell->lbSubTitle->font().lineHeight() + 1;
    EXPECT_EQ(attachment->bounds, Rect(0, -4, side, side));
    EXPECT_EQ(attachment->name, emojiCode(first));

    // The build draws one picture per emoji; the slot shows it in colour.
    ASSERT_TRUE(attachment->image) << "no picture for " << file;
    const PixelProbe probe = render();
    const Rect label = cell->lbSubTitle->frameInWindow();
    // The spread between the strongest and the weakest channel is near 0 for white, grey and
    // black, so the letter beside the emoji does not count; a coloured picture does.
    const int coloured = probe.count(label, [](Color c) {
        const double high = std::max({c.red, c.green, c.blue}), low = std::min({c.red, c.green, c.blue});
        return high - low > 0.35;
    });
    EXPECT_GT(coloured, 20);
}

TEST_F(ConversationCellTest, ADraftMarkIsDrawnRedAndTheRestInTheLabelColour) {
    cell->setSubtitle(localized("ZP_Draft") + "hello");
    const PixelProbe probe = render();
    const Rect label = cell->lbSubTitle->frameInWindow();
    const Rect red = probe.inkBounds(label, [](Color c) { return c.red > 0.8 && c.green < 0.35 && c.blue < 0.35; });
    const Rect dark = probe.inkBounds(label, [](Color c) { return c.red < 0.45 && c.green < 0.45 && c.blue < 0.5; });
    // Without enough ink of both colours the comparisons of edges below would mean nothing, so the
    // test stops.
    ASSERT_GT(red.width(), 5);
    ASSERT_GT(dark.width(), 5);
    // The width of the mark alone, in the label's own font: red may reach that far and no further.
    const double markWidth = platform::TextLayout::measure(localized("ZP_Draft"), cell->lbSubTitle->font(), 0, 1).width;
    EXPECT_LE(red.minX(), label.minX() + 2);
    EXPECT_LE(red.maxX(), label.minX() + markWidth + 1);
    // One point of overlap is allowed for the smoothed edges of the glyphs.
    EXPECT_GE(dark.minX(), red.maxX() - 1) << "the text after the mark is not red";
}

TEST_F(ConversationCellTest, TheBadgeSizesItsFontAndWidthByTheCount) {
    const double b = UIFactory::sharedUIFactory().badgeWidthHeight;
    const Rect avatar = cell->headImageView->frame();
    // A badge as wide as it is high reaches 3 points past the avatar at the top and at the right.
    // The centre is the same for all widths, so the wider badge grows to both sides.
    const Point centre{avatar.maxX() - b / 2 + 3, avatar.y() + b / 2 - 3};
    struct Case {
        std::optional<std::string> count;
        bool shown;
        std::string text;
        double fontSize;
        double width;
    };
    // The font shrinks as the text grows: 13 for one digit, 12 for two, 9 for "99+". Counts above
    // 99 share that text and keep the width of two digits. "0" and a missing count hide the badge,
    // and their last three values are not read.
    const std::vector<Case> cases = {
        {"7", true, "7", 13, QV_ZPBadgeView::kOneDigitWidth},
        {"42", true, "42", 12, QV_ZPBadgeView::kWideWidth},
        {"150", true, "99+", 9, QV_ZPBadgeView::kWideWidth},
        {"0", false, "", 0, 0},
        {std::nullopt, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        cell->setBage(c.count);
        // The getter keeps the count as given, "150" and not the "99+" on the badge.
        EXPECT_EQ(cell->bage(), c.count);
        const auto& badge = *cell->bageNumber;
        EXPECT_EQ(!badge.isHidden(), c.shown) << c.count.value_or("none");
        if (!c.shown) continue;
        EXPECT_EQ(badge.qv_lb->text(), c.text);
        EXPECT_EQ(badge.qv_lb->font().pointSize(), c.fontSize) << c.text;
        EXPECT_EQ(badge.frame().size, platform::Size(c.width, b)) << c.text;
        EXPECT_EQ(badge.center(), centre) << c.text << ": over the avatar's corner";
    }
}

TEST_F(ConversationCellTest, AMutedRowShowsTheIconAfterTheNameAndAGreyBadgeUntilUnmuted) {
    cell->setTitle("张三");
    cell->setBage("5");
    cell->setIsNotPush(true);
    PixelProbe probe = render();
    // Read after rendering, because the layout pass narrows the name to its text and the icon is
    // placed from its right edge.
    const Rect title = cell->lbTitle->frame();
    EXPECT_FALSE(cell->notPushImageView->isHidden());
    // Five points after the name and centred on it, half of the icon's 15 points above the middle.
    EXPECT_EQ(cell->notPushImageView->frame(), Rect(title.maxX() + 5, title.midY() - 7.5, 15, 15));
    EXPECT_LT(title.width(), 40) << "the name is as wide as its text";
    EXPECT_TRUE(cell->notPushImageView->image());
    const Rect badge = cell->bageNumber->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(badgeFill(probe), QV_ZP_QV2Cell::mutedBadgeColor(), 0.03))
        << PixelProbe::describe(badgeFill(probe));
    // Half a point below the top edge is inside the border. The muted badge has its own border
    // colour there; the red one is white.
    EXPECT_TRUE(PixelProbe::near(probe.at({badge.midX(), badge.minY() + 0.5}), QV_ZP_QV2Cell::mutedBadgeBorder(), 0.06))
        << PixelProbe::describe(probe.at({badge.midX(), badge.minY() + 0.5}));
    // The icon is drawn where it stands.
    const Rect icon = cell->notPushImageView->frameInWindow();
    // Counts what is darker than the card. The same rectangle is counted again after unmuting and
    // must then be empty.
    EXPECT_GT(probe.count(icon, [](Color c) { return c.red < 0.85; }), 10);

    cell->setIsNotPush(false);
    // The old probe still holds the muted picture, so the card is rendered anew.
    probe = render();
    EXPECT_TRUE(cell->notPushImageView->isHidden());
    EXPECT_TRUE(PixelProbe::near(badgeFill(probe), kBadgeRed, 0.03)) << PixelProbe::describe(badgeFill(probe));
    EXPECT_TRUE(PixelProbe::near(probe.at({badge.midX(), badge.minY() + 0.5}), Color::whiteColor(), 0.03));
    EXPECT_EQ(probe.count(icon, [](Color c) { return c.red < 0.85; }), 0);
}

TEST_F(ConversationCellTest, QuickReplyAndAvatarTapsReachTheDelegate) {
    auto list = std::make_shared<RowCellRecorder>();
    cell->delegate = list;
    cell->didReplay = &RowCellRecorder::cardQuickReply;
    cell->didTouch = &RowCellRecorder::avatarTouched;
    // Stored as a std::string and not as a literal, because std::any_cast below asks for exactly
    // that type and throws on another.
    cell->dataObj = std::string("row 3");
    // A count that shows the badge, since a hidden one could not be tapped.
    cell->setBage("2");

    struct Case {
        const char* userId;
        double iconAlpha;
        size_t replies;
    };
    // The payment account shows that the reply is switched off by the account: its button is there
    // and takes the tap, but its icon is transparent and no reply goes out.
    for (const Case& c : {Case{"10000123", 1, 1}, Case{QV_ZPRowCell::kPaymentNoticeAccount, 0, 0}}) {
        list->replied.clear();
        // The account is set before setIsMsgVCCome, because the icon's transparency checked below
        // depends on it.
        cell->userId = c.userId;
        cell->setIsMsgVCCome(true);
        driver->layout();
        EXPECT_FALSE(cell->replayView->isHidden());
        EXPECT_EQ(cell->replayImgV->alpha(), c.iconAlpha) << c.userId;
        ASSERT_TRUE(driver->tap(cell->replayView)) << c.userId;
        driver->settle();
        EXPECT_EQ(list->replied.size(), c.replies) << c.userId << ": the button";
        // The badge asks for a quick reply too.
        advance(2);
        // Two seconds have passed since the tap on the button, so the two are not one quick double
        // tap. The list is not cleared in between, hence twice the count below.
        ASSERT_TRUE(driver->tap(cell->bageNumber)) << c.userId;
        driver->settle();
        EXPECT_EQ(list->replied.size(), 2 * c.replies) << c.userId << ": the badge";
        for (auto* replied : list->replied) EXPECT_EQ(replied, cell.get());
        advance(2);
    }
    cell->setIsMsgVCCome(false);
    EXPECT_TRUE(cell->replayView->isHidden());

    ASSERT_TRUE(driver->tap(cell->headImageView));
    driver->settle();
    ASSERT_EQ(list->touched.size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(list->touched[0]), "row 3");

    // A delegate that does not answer, or none: nothing is sent.
    cell->userId = "10000123";
    // The account was just set back to an ordinary one. With the payment account no reply would go
    // out anyway, and the checks below would prove nothing about the delegate.
    const auto stranger = std::make_shared<ZPSelectorTarget>();
    cell->delegate = stranger;
    cell->QV_didQuickReply();
    cell->QV_headImageDidTouch();
    cell->delegate.reset();
    cell->QV_didQuickReply();
    // The last pass of the loop cleared the list and its account sent nothing, so any entry would
    // come from the two calls above.
    EXPECT_EQ(list->replied.size(), 0u);
    EXPECT_EQ(list->touched.size(), 1u);
}

TEST_F(ConversationCellTest, TheGroupAvatarAnnouncementChangesOnlyItsOwnRoom) {
    const std::string jid = "7d0c11@muc.im.example";
    cell->userId = jid;
    const auto before = platform::Image::solidColor(Color::blueColor(), {20, 20}, 1.0);
    cell->headImageView->setImage(before);
    // Posts a picture for a room and returns it, so the test can compare the very same object with
    // what the avatar shows.
    auto announce = [](const std::string& room, uint32_t rgb) {
        auto picture = platform::Image::solidColor(Color::fromRgb(rgb), {20, 20}, 1.0);
        platform::post(
            zpserver::kGroupHeadImageModifyNotifaction,
            std::make_shared<const ZPServer::GroupHeadImage>(ZPServer::GroupHeadImage{picture, room}));
        return picture;
    };
    announce("other@muc.im.example", 0x00FF00);
    // The avatar still has the object set above, which shows that the room is compared before the
    // picture is taken.
    EXPECT_EQ(cell->headImageView->image(), before);
    const auto ours = announce(jid, 0xFF0000);
    EXPECT_EQ(cell->headImageView->image(), ours);
    // An announcement without its picture object is dropped.
    platform::NotificationCenter::defaultCenter().post(zpserver::kGroupHeadImageModifyNotifaction, std::string(jid));
    // The message carried this card's own room id, but as a bare string. The avatar keeps its
    // picture because the payload has the wrong type, not because the room differs.
    EXPECT_EQ(cell->headImageView->image(), ours);
}

TEST_F(ConversationCellTest, TheNameTagFollowsTheNameAndIsCutAt150Points) {
    cell->setTitle("王五");
    // The name's frame has to be settled first, as the tag is placed from its left edge.
    driver->layout();
    const Rect title = cell->lbTitle->frame();
    const double titleWidth = platform::TextLayout::measure("王五", cell->lbTitle->font(), 0, 1).width;
    // One tag that fits and one that is far too wide, in this order: the width of 154 checked
    // after the loop belongs to the second.
    for (const std::string& tag : {std::string("群主"), std::string(60, 'W')}) {
        cell->setPositionTitle(tag);
        const auto size = platform::TextLayout::measure(tag, platform::Font::systemFont(11), 0, 1);
        const Rect shown = cell->positionLabel->frame();
        EXPECT_FALSE(cell->positionLabel->isHidden());
        EXPECT_EQ(cell->positionLabel->text(), tag);
        EXPECT_EQ(shown.x(), title.x() + titleWidth + 2) << tag;
        // The text is cut at 150 points and the tag adds 4, so the widest tag is 154.
        EXPECT_EQ(shown.width(), std::min(size.width, 150.0) + 4) << tag;
        EXPECT_EQ(shown.midY(), 27) << tag;
    }
    EXPECT_EQ(cell->positionLabel->frame().width(), 154);
    cell->setPositionTitle("");
    EXPECT_TRUE(cell->positionLabel->isHidden());
    EXPECT_EQ(cell->positionTitle(), "");
}

TEST_F(ConversationCellTest, PinnedRowsRestGreyAndHighlightedRowsDarker) {
    struct Case {
        bool pinned;
        bool highlighted;
        Color card;
    };
    // Highlighting wins over pinning: a pinned card that is highlighted has the same colour as any
    // other highlighted one.
    const std::vector<Case> cases = {
        {false, false, Color::whiteColor()},
        {true, false, QV_ZP_QV2Cell::pinnedCard()},
        {false, true, QV_ZP_QV2Cell::highlightedCard()},
        {true, true, QV_ZP_QV2Cell::highlightedCard()},
    };
    for (const Case& c : cases) {
        cell->setIsStick(c.pinned);
        cell->setHighlighted(c.highlighted);
        const PixelProbe probe = render();
        EXPECT_EQ(!cell->stickView->isHidden(), c.pinned);
        const Color shown = probe.at(inCard(cell->bgView->bounds().width() - 60, 12));
        // The tolerance is tighter here than for the badge, since pale greys lie close to white
        // and to each other.
        EXPECT_TRUE(PixelProbe::near(shown, c.card, 0.01))
            << c.pinned << c.highlighted << ": " << PixelProbe::describe(shown);
        // Ends the highlight, so each case starts from a resting card.
        cell->setHighlighted(false);
    }
    // The marker sits at the time's right edge, beside the preview.
    cell->setIsStick(true);
    const Rect stick = cell->stickView->frame();
    EXPECT_EQ(stick.maxX(), cell->timeLabel->frame().maxX());
    EXPECT_EQ(stick.midY(), cell->lbSubTitle->frame().midY());
    EXPECT_TRUE(cell->stickImgV->image());
}

TEST_F(ConversationCellTest, TheCompactLayoutMovesTheAvatarNameAndSeparator) {
    const double w = platform::Screen::width();
    cell->setIsSmall(false);
    EXPECT_EQ(cell->headImageView->frame(), QV_ZP_QV2Cell::avatarFrame());
    cell->setIsSmall(true);
    EXPECT_TRUE(cell->isSmall());
    EXPECT_EQ(cell->headImageView->frame(), Rect(16, 5, 42, 42));
    // The avatar ends at 58 and the name starts 14 points after it, in line with the separator.
    // These are the frames set directly by setIsSmall.
    EXPECT_EQ(cell->lbTitle->frame(), Rect(72, 10, w - 100 - 72, 34));
    EXPECT_EQ(cell->lineView->frame(), Rect(72, 53.5, w, 0.5));
    // At the next layout the name follows the avatar again.
    cell->setTitle("李四");
    driver->layout();
    // Layout places the name 8 points after the avatar (58 + 8 = 66) and level with its top,
    // replacing the frame above.
    EXPECT_EQ(cell->lbTitle->frame().origin, Point(66, 5));
    // The rule of the badge test with a badge of 17 points: the centre comes to (52.5, 10.5).
    EXPECT_EQ(cell->bageNumber->center(), Point(58 - 8.5 + 3, 5 + 8.5 - 3));
}

// Fills one table row twice, first with a user that has a tag, a pin, a mute and a badge and then
// with one that has none of them, and looks for leftovers.
TEST_F(ConversationCellTest, AReusedCellShowsNoneOfThePreviousRowsTags) {
    auto decorated = std::make_shared<QV_ZPUserObject>();
    decorated->userId = "10000201";
    decorated->userNickname = "赵六";
    decorated->msgsNew = 5;
    // A pin is stored as its time, so any time that is set marks the row as pinned. The plain user
    // leaves it alone.
    decorated->topTime = platform::wallNow();
    decorated->offlineNoPushMsg = 1;
    auto plain = std::make_shared<QV_ZPUserObject>();
    plain->userId = "10000202";
    plain->userNickname = "钱七";
    plain->msgsNew = 0;

    auto rows = std::make_shared<ConversationListRows>();
    rows->rows = {{decorated, localized("ZP_Draft") + "x"}};
    // The tags go with the rows by index, so both lists have to be replaced together.
    rows->tags = {"群主"};
    // Row 0 covers y = 0 to 93 and the fixture's own card starts at 100, so it does not get into
    // the pixels checked at the end.
    auto table = add(std::make_shared<platform::TableView>(Rect(0, 0, platform::Screen::width(), 400)));
    table->setRowHeight(93);
    table->setDataSource(rows);
    table->reloadData();
    driver->layout();
    auto first = std::dynamic_pointer_cast<QV_ZP_QV2Cell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->positionLabel->isHidden());
    EXPECT_FALSE(first->stickView->isHidden());
    EXPECT_FALSE(first->notPushImageView->isHidden());
    EXPECT_FALSE(first->bageNumber->isHidden());

    rows->rows = {{plain, "你好"}};
    rows->tags = {""};
    table->reloadData();
    driver->layout();
    auto reused = std::dynamic_pointer_cast<QV_ZP_QV2Cell>(table->cellForRowAtIndexPath({0, 0}));
    // With a new cell the checks below would pass without testing anything, so the test stops
    // unless it is the same object.
    ASSERT_EQ(reused, first) << "the table reuses the cell";
    EXPECT_TRUE(reused->positionLabel->isHidden());
    EXPECT_TRUE(reused->stickView->isHidden());
    EXPECT_TRUE(reused->notPushImageView->isHidden());
    EXPECT_TRUE(reused->bageNumber->isHidden());
    EXPECT_EQ(describePreview(reused->lbSubTitle->attributedText()), "你好");
    const PixelProbe probe(window->snapshot());
    const Rect card = reused->bgView->frameInWindow();
    // The point where the pinned test looks for grey: white here means that the pinned look is
    // gone from the drawing too.
    EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 60, card.y() + 12}), Color::whiteColor(), 0.01));
}

TEST_F(ConversationCellTest, ARowWithoutARoomShowsItsNamedPictureFirst) {
    // No avatar loader is installed: only the named picture reaches the view.
    cell->userId = "10000400";
    // The name of the picture has to be set before getHeadImage(), which reads it.
    cell->headImage = "avatar_normal";
    cell->getHeadImage();
    const auto shown = cell->headImageView->image();
    const auto named = QV_SkinManage::imageNamed("avatar_normal");
    ASSERT_TRUE(shown);
    ASSERT_TRUE(named);
    // Compared by size and by one pixel in the middle near the top, which also holds if the view
    // has another image object than the one loaded here.
    EXPECT_EQ(shown->pixelWidth(), named->pixelWidth());
    EXPECT_EQ(shown->pixel(named->pixelWidth() / 2, 2), named->pixel(named->pixelWidth() / 2, 2));
    // With a room id the room loader is asked instead, and the named picture
    // is not shown.
    cell->headImageView->setImage(nullptr);
    // The view was emptied first, so a picture left from the step above cannot hide the result.
    // The card still has its named picture, and with a room id it is not used.
    cell->QV_headImageViewImageWithUserId("4c2d@muc.im.example", std::string("8e0f"));
    EXPECT_FALSE(cell->headImageView->image());
}
