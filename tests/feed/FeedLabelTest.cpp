// The post text label: links hit strictly inside their rectangles, a
// pressed link restyled through its record and told on release (never on a
// cancelled touch), the long-press copy of the text as given, and the
// limited drawing of the first lines with their faces.

#include "FeedWidgetsTestSupport.h"

#include "HeldFingerTestSupport.h"
#include "MatchParser.h"
#include "Pasteboard.h"
#include "PixelProbe.h"
#include "QV_HBCoreLabel.h"
#include "ReplyCell.h"
#include "WeiboData.h"
#include "TapGestureRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Shows one label per call and keeps what a test needs to check it: the record that owns the text,
// the row's recogniser and the link recorder. onlyLink and underlinedAt read `record`, which show
// sets and showParser doesn't, so a test that brings its own parser must ask that parser directly.
// Each call adds a new container to the window, which is why the looped tests clear the window
// first.
class FeedLabelTest : public FeedWidgetsTest {
protected:
    // The label at the window's top-left corner (window and label
    // coordinates agree exactly), inside a container with a tap
    // recogniser of its own, as a table row would have.
    std::shared_ptr<QV_HBCoreLabel> show(const std::string& text, int32_t limitLines = 0) {
        record = FeedLabelRecord::make(text, 300, limitLines);
        return showParser(record->parser);
    }
    std::shared_ptr<QV_HBCoreLabel> showParser(const std::shared_ptr<MatchParser>& parser) {
        container = add(std::make_shared<platform::View>(Rect(0, 0, 375, 300)));
        rowTap = std::make_shared<platform::TapGestureRecognizer>();
        container->addGestureRecognizer(rowTap);
        auto label = std::make_shared<QV_HBCoreLabel>(Rect(0, 0, parser->width, parser->height));
        label->setFont(parser->font);
        label->setUserInteractionEnabled(true);
        label->setQv_match(parser);
        label->qv_delegate = links;
        container->addSubview(label);
        driver->layout();
        return label;
    }
    // EXPECT notes a wrong count but goes on, as a function that returns a value can't use ASSERT.
    // The shown text must therefore hold a link, or front() has nothing to refer to.
    const MatchParserLink& onlyLink() const {
        EXPECT_EQ(record->parser->links().size(), 1u);
        return record->parser->links().front();
    }
    // Whether the link starting at `location` is underlined (pressed).
    bool underlinedAt(size_t location) const {
        auto u = record->parser->attrString.attributesAt(location).underline;
        return u && *u == platform::UnderlineStyle::Single;
    }

    std::shared_ptr<FeedLabelRecord> record;
    std::shared_ptr<platform::View> container;
    std::shared_ptr<platform::TapGestureRecognizer> rowTap;
    std::shared_ptr<FeedLinkRecorder> links = std::make_shared<FeedLinkRecorder>();
};

TEST_F(FeedLabelTest, ATouchOnALinksEdgeMisses) {
    auto label = show("see http://example.com/page now");
    const Rect r = onlyLink().rects.at(0);
    const double midX = r.x() + r.width() / 2;
    const double midY = r.y() + r.height() / 2;
    struct Case {
        const char* name;
        Point at;
        bool hits;
    };
    const Case cases[] = {
        {"left edge", {r.x(), midY}, false},  {"right edge", {r.maxX(), midY}, false},
        {"top edge", {midX, r.y()}, false},   {"bottom edge", {midX, r.maxY()}, false},
        {"just inside", {r.x() + 0.5, midY}, true}, {"centre", {midX, midY}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldFinger finger(*window, c.at);
        EXPECT_EQ(label->isTouchingLink(), c.hits);
        finger.lift();
        EXPECT_FALSE(label->isTouchingLink());
    }
    // Of the six touches just the two inside the rectangle told a link; the four on the edges told
    // none when lifted.
    EXPECT_EQ(links->urls.size(), 2u);
}

TEST_F(FeedLabelTest, AReleasedLinkIsToldAndACancelledOneIsNot) {
    struct Case {
        const char* name;
        const char* text;
        bool cancelled;
        std::vector<std::string> urls;
        std::vector<std::string> phones;
    };
    const Case cases[] = {
        {"web address released", "go to http://example.com/a please", false, {"http://example.com/a"}, {}},
        {"mobile number released", "call me 13812345678 today", false, {}, {"13812345678"}},
        {"web address cancelled", "go to http://example.com/a please", true, {}, {}},
        {"mobile number cancelled", "call me 13812345678 today", true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->removeAllSubviews();
        // Replaced before show, because showParser hands the current recorder to the label; later
        // it would leave the label with the old one and its links.
        links = std::make_shared<FeedLinkRecorder>();
        auto label = show(c.text);
        // Gives the label a recogniser of its own. Without it the loops over the label's
        // recognisers below would run zero times and check nothing.
        label->QV_registerCopyAction();
        // A copy, so that the range and the rectangles read after the press and the release are
        // those of the plain text, whatever the restyling does to the parser's links.
        const MatchParserLink link = onlyLink();
        const Rect r = link.rects.at(0);
        const Color plainColour = *record->parser->attrString.attributesAt(link.range.location).foregroundColor;
        // Renders the label anew on each call and counts the bluish pixels in the link's
        // rectangle, so the same measure serves before, during and after the press.
        const auto linkInk = [&] {
            return PixelProbe(label->renderToImage(2)).count(r, [](Color p) { return p.blue > 0.5 && p.red < 0.5; });
        };
        const int plainInk = linkInk();

        HeldFinger finger(*window, {r.x() + r.width() / 2, r.y() + r.height() / 2});
        // Pressed: restyled through the record, the row's and the label's
        // recognisers off.
        ASSERT_TRUE(label->isTouchingLink());
        EXPECT_EQ(record->updates, 1);
        EXPECT_TRUE(underlinedAt(link.range.location));
        EXPECT_FALSE(rowTap->isEnabled());
        for (const auto& g : label->gestureRecognizers()) EXPECT_FALSE(g->isEnabled());
        // Drawn heavier (outlined and underlined) while pressed.
        EXPECT_GT(linkInk(), plainInk + 20);

        // Both ways of ending the touch must undo the press completely: a second update, no
        // underline, the old colour and ink, and the recognisers on again. They differ in the link
        // being told or not.
        if (c.cancelled) finger.cancel();
        else finger.lift();
        EXPECT_FALSE(label->isTouchingLink());
        EXPECT_EQ(record->updates, 2);
        EXPECT_FALSE(underlinedAt(link.range.location));
        EXPECT_EQ(linkInk(), plainInk);
        EXPECT_EQ(*record->parser->attrString.attributesAt(link.range.location).foregroundColor, plainColour);
        EXPECT_TRUE(rowTap->isEnabled());
        for (const auto& g : label->gestureRecognizers()) EXPECT_TRUE(g->isEnabled());
        EXPECT_EQ(links->urls, c.urls);
        EXPECT_EQ(links->phones, c.phones);
        // A mobile number found in the text is told through the phones list, so this one stays
        // empty even in the released case.
        EXPECT_TRUE(links->mobiles.empty());
    }
}

// With a post record as the matcher's owner, as the post cell shows it.
TEST_F(FeedLabelTest, APostsLinksAreRestyledThroughThePostAndTold) {
    // One link of each kind, so the two passes of the loop must end up in different lists. The
    // parser comes from the post itself, and the post is held until the end of the test.
    auto post = std::make_shared<WeiboData>();
    post->content = "feed label test: http://example.com/post or 13812345678";
    auto parser = post->getMatch();
    ASSERT_TRUE(parser);
    auto label = showParser(parser);
    ASSERT_EQ(parser->links().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const MatchParserLink link = parser->links()[i];
        const Rect r = link.rects.at(0);
        HeldFinger finger(*window, {r.x() + r.width() / 2, r.y() + r.height() / 2});
        ASSERT_TRUE(label->isTouchingLink());
        auto pressed = parser->attrString.attributesAt(link.range.location).underline;
        EXPECT_TRUE(pressed && *pressed == platform::UnderlineStyle::Single);
        finger.lift();
        EXPECT_FALSE(parser->attrString.attributesAt(link.range.location).underline.has_value());
    }
    EXPECT_EQ(links->urls, std::vector<std::string>{"http://example.com/post"});
    EXPECT_EQ(links->phones, std::vector<std::string>{"13812345678"});
}

TEST_F(FeedLabelTest, ANewTextWhilePressedEndsThePressWithoutALink) {
    auto label = show("go to http://example.com/a please");
    const Rect r = onlyLink().rects.at(0);
    HeldFinger finger(*window, {r.x() + r.width() / 2, r.y() + r.height() / 2});
    ASSERT_TRUE(label->isTouchingLink());
    ASSERT_FALSE(rowTap->isEnabled());

    // Made directly and not through show, so `record` still names the pressed text and the removal
    // of its underline can be checked after the label has moved on.
    auto other = FeedLabelRecord::make("another row", 300);
    label->setQv_match(other->parser);
    EXPECT_FALSE(label->isTouchingLink());
    EXPECT_TRUE(rowTap->isEnabled());
    EXPECT_FALSE(underlinedAt(onlyLink().range.location));
    finger.lift();
    EXPECT_TRUE(links->urls.empty());

    // A label let go while pressed gives the row's recogniser back too.
    label = show("go to http://example.com/a please");
    // The rectangle measured for the first label still fits, since the same text is laid out at
    // the same width and place. rowTap is now the recogniser of the new container.
    HeldFinger again(*window, {r.x() + r.width() / 2, r.y() + r.height() / 2});
    ASSERT_TRUE(label->isTouchingLink());
    // The container and this test each hold the label, so both must let go before it can be
    // destroyed. That happens with the row's recogniser still off and the finger down, and the
    // later cancel must cope with the label being gone.
    label->removeFromSuperview();
    label.reset();
    again.cancel();
    EXPECT_TRUE(rowTap->isEnabled());
    EXPECT_TRUE(links->urls.empty());
}

TEST_F(FeedLabelTest, TheLongPressCopiesTheTextAsGivenWithItsFaceCodes) {
    const std::string text = "早上好[微笑] http://example.com/x";
    auto label = show(text);
    ASSERT_EQ(record->parser->images.size(), 1u);
    label->QV_registerCopyAction();
    label->QV_registerCopyAction();
    // Registering twice must not add a second recogniser, so a reused label may register again.
    EXPECT_EQ(label->gestureRecognizers().size(), 1u);
    platform::Pasteboard::general().setString("before");

    // On the plain text, away from the link.
    driver->longPress(Point{4, record->parser->height / 2}, QV_HBCoreLabel::kCopyPressSeconds + 0.1);
    ASSERT_TRUE(label->actionVC);
    EXPECT_EQ(label->backgroundColor(), Color::lightGrayColor());
    // The sheet slides in first, and its buttons are looked up once it has arrived. The choice is
    // acted on after a further delay, so the pasteboard is read only after kReportDelay.
    advance(QV_ZPActionSheet_QVVC::kSlideDuration);
    auto copy = driver->findByText("复制");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(driver->tap(copy));
    advance(QV_ZPActionSheet_QVVC::kReportDelay);

    // The parser turned the code into a face picture, yet the copy holds the characters [微笑] and
    // the link exactly as they were given.
    EXPECT_EQ(platform::Pasteboard::general().string(), text);
    EXPECT_EQ(label->backgroundColor(), Color::clearColor());
    EXPECT_FALSE(label->actionVC);
    EXPECT_TRUE(links->urls.empty());

    // Cancel copies nothing and the label is no longer grey.
    platform::Pasteboard::general().setString("before");
    driver->longPress(Point{4, record->parser->height / 2}, QV_HBCoreLabel::kCopyPressSeconds + 0.1);
    ASSERT_TRUE(label->actionVC);
    advance(QV_ZPActionSheet_QVVC::kSlideDuration);
    auto cancel = driver->findByText(localized(QV_ZPActionSheet_QVVC::kCancelKey));
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(driver->tap(cancel));
    advance(QV_ZPActionSheet_QVVC::kSlideDuration + QV_ZPActionSheet_QVVC::kReportDelay);
    EXPECT_EQ(label->backgroundColor(), Color::clearColor());
    EXPECT_EQ(platform::Pasteboard::general().string(), "before");
}

TEST_F(FeedLabelTest, LimitedDrawingLeavesOutTheFacesPastTheLimit) {
    struct Case {
        const char* name;
        bool linesLimit;
        bool lastFaceDrawn;
    };
    const Case cases[] = {{"whole text", false, true}, {"first two lines", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->removeAllSubviews();
        auto label = show("[微笑]一\n二\n[微笑]三", 2);
        label->setBackgroundColor(Color::whiteColor());
        label->qv_linesLimit = c.linesLimit;
        const auto& faces = record->parser->images;
        ASSERT_EQ(faces.size(), 2u);
        ASSERT_TRUE(faces[0].rect && faces[1].rect);
        EXPECT_EQ(faces[0].line, 0);
        EXPECT_EQ(faces[1].line, 2);
        // The frame keeps the height of the whole text, so a missing third line comes from the
        // limit and not from being cut off by the label's bounds.
        label->setFrame(Rect(0, 0, 300, record->parser->height));

        PixelProbe probe(label->renderToImage(2));
        const auto ink = [&](const Rect& face) { return probe.inkBounds(face, Color::whiteColor()); };
        EXPECT_FALSE(ink(*faces[0].rect).isEmpty());
        EXPECT_EQ(!ink(*faces[1].rect).isEmpty(), c.lastFaceDrawn);
        // The third line's text goes with its face.
        const Rect thirdLine(faces[1].rect->maxX() + 1, faces[1].rect->y(), 30, faces[1].rect->height());
        EXPECT_EQ(!ink(thirdLine).isEmpty(), c.lastFaceDrawn);
    }
}

TEST_F(FeedLabelTest, WithoutAMatcherNothingIsDrawnUntilPlainTextIsSet) {
    auto label = show("some text");
    label->setBackgroundColor(Color::whiteColor());
    // Whole pixels only: the label's last row of pixels is part clear.
    const Rect area(0, 0, 300, std::floor(record->parser->height) - 1);
    // Shows first that this area does take ink; otherwise the empty result after the matcher is
    // removed would prove nothing.
    EXPECT_FALSE(PixelProbe(label->renderToImage(2)).inkBounds(area, Color::whiteColor()).isEmpty());

    // Removing the matcher doesn't return the label to plain text: it stays attributed and draws
    // nothing. setText is what switches it back, which matters for a label reused with another
    // kind of text.
    label->setQv_match(nullptr);
    EXPECT_TRUE(label->isAttributed());
    EXPECT_TRUE(PixelProbe(label->renderToImage(2)).inkBounds(area, Color::whiteColor()).isEmpty());

    label->setText("plain again");
    EXPECT_FALSE(label->isAttributed());
    EXPECT_FALSE(PixelProbe(label->renderToImage(2)).inkBounds(area, Color::whiteColor()).isEmpty());
}

// The comment row's label: made once, where and as the row needs it; the
// icon and name slots stay the host's.
TEST_F(FeedLabelTest, TheCommentRowMakesItsLabelOnceAndLeavesItsSlotsEmpty) {
    ReplyCell row("reply");
    const auto label = row.label();
    ASSERT_TRUE(label);
    // The second call must return the same object; a new label each time would pile up in the
    // content view, which the subview count at the end would show too.
    EXPECT_EQ(row.label(), label);
    EXPECT_EQ(label->superview(), row.contentView());
    // The width is 375 - 80 = 295, and the label is placed in the coordinates of the row's content
    // view.
    EXPECT_EQ(label->frame(), Rect(3, 4, 375 - 80, 27));
    EXPECT_EQ(label->font().pointSize(), ReplyCell::kFontSize);
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->textColor(), Color::rgba(87 / 255.0, 107 / 255.0, 148 / 255.0));
    EXPECT_EQ(label->backgroundColor(), Color::clearColor());
    EXPECT_FALSE(row.icon);
    EXPECT_FALSE(row.name);
    EXPECT_EQ(row.contentView()->subviews().size(), 1u);
}

} // namespace
