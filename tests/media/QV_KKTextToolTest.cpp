// The text tool in the editor: the entry and its colour bar above the
// keyboard, labels made, edited, dragged and deleted, the notices on the
// next turn, and the labels drawn into the photo at its own size.

#include "ImageToolTestSupport.h"

#include "Button.h"
#include "NotificationCenter.h"
#include "QV_KKTextTool.h"
#include "QV_KKTextView.h"
#include "TextView.h"
#include "TextsShownCut.h"
#include "ZPMediaNotifications.h"

#include <string>

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

// Each test starts the tool inside the real editor and then works either through the entry view,
// as a user would, or on labels put straight into workingView by placeLabel. The two counters
// record the tool's notices, so a test can tell both that a notice came and that it had not come
// yet. Helpers run the event loop as well as the test clock, because some of the work waits for
// the next turn and some for an animation.
class QV_KKTextToolTest : public ImageToolTest {
protected:
    void SetUp() override {
        ImageToolTest::SetUp();
        // Both observers are registered under observerOwner and capture the fixture by pointer, so
        // they must not be called after it has gone.
        platform::NotificationCenter::defaultCenter().addObserver(
            observerOwner, zpmedia::kTextEditDone, [this](const platform::Notification&) { ++editDone; });
        platform::NotificationCenter::defaultCenter().addObserver(
            observerOwner, zpmedia::kTextViewActiveViewDidTap,
            [this](const platform::Notification&) { ++labelTapped; });
    }
    void TearDown() override {
        // The active label is static state that outlives a test. Clearing it first keeps a label
        // of this test from counting as active in the next one.
        QV_KKTextView::setActiveTextView(nullptr);
        ImageToolTest::TearDown();
    }
    // The tool started and its entry open (0.1 s later, slid in).
    std::shared_ptr<QV_KKTextTool> startText() {
        auto tool = startTool<QV_KKTextTool>("QV_KKTextTool", QV_KKTextTool::kEntryDelay + 0.35);
        return tool;
    }
    // A fatal failure here returns from this helper only; the calling test goes on.
    void tapHeader(const char* label) {
        ASSERT_TRUE(driver->tap(driver->findByAccessibilityLabel(label))) << label;
        // The predicate stays false, so the loop runs for the full 0.01 s and delivers what was
        // queued for the next turn. Only then does the clock move on past the slide.
        loop().runUntil([] { return false; }, 0.01);
        advance(0.35);
        driver->layout();
    }
    // The result keeps the order of the subviews, back to front, and skips those that are not
    // labels.
    std::vector<std::shared_ptr<QV_KKTextView>> labels(const QV_KKTextTool& tool) const {
        std::vector<std::shared_ptr<QV_KKTextView>> found;
        for (const auto& v : tool.workingView->subviews())
            if (auto l = std::dynamic_pointer_cast<QV_KKTextView>(v)) found.push_back(l);
        return found;
    }
    // Purple: its blue of one half is in no pixel of the photo.
    std::shared_ptr<QV_KKTextView> placeLabel(QV_KKTextTool& tool, const std::string& text, Point centre) {
        // Makes a label without going through the entry. shared_from_this needs a tool already
        // owned by a shared_ptr, as the one from startText is, and the cast takes its result back
        // to the tool's own type.
        auto label = QV_KKTextView::initWithTool(std::static_pointer_cast<QV_KKTextTool>(tool.shared_from_this()),
                                                 kPurple);
        label->setLableText(text);
        label->setCenter(centre);
        tool.workingView->addSubview(label);
        return label;
    }

    static constexpr Color kPurple{0.5, 0, 0.5, 1};
    // Serves only as an identity for the observers; its value is not read.
    std::shared_ptr<int> observerOwner = std::make_shared<int>(0);
    int editDone = 0;
    int labelTapped = 0;
};

TEST_F(QV_KKTextToolTest, TheEntryOpensWithSevenDotsAboveTheKeyboardAndCancelLeavesNoLabel) {
    auto tool = startText();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(tool->textEditView);
    EXPECT_TRUE(tool->textEditView->isFirstResponder());
    EXPECT_EQ(tool->textEditView->frame(), Rect(0, 88, platform::Screen::width(), 800));
    EXPECT_TRUE(tool->textEditView->transform().isIdentity());
    ASSERT_TRUE(tool->colorView);
    ASSERT_EQ(tool->colorView->subviews().size(), 7u);
    // The chosen dot is 34 points wide and the others 26, around centres 46 apart. Dot 0 spans 22
    // to 56 with its centre at 39, and dot 3 starts at 22 + 138 + 4 = 164 with its centre at 177.
    EXPECT_EQ(tool->colorView->subviews()[0]->frame(), Rect(22, -4, 34, 34));
    EXPECT_EQ(tool->colorView->subviews()[3]->frame(), Rect(22 + 46 * 3 + 4, 0, 26, 26));
    EXPECT_EQ(tool->colorView->subviews()[6]->backgroundColor(), Color::rgba(0.5, 0, 0.5));
    // The bar sits right on the keyboard.
    EXPECT_GT(tool->keyBoardH, 0);
    // The check that keyBoardH is above 0 comes first, since with a height of 0 a bar lying at the
    // bottom of the screen would pass here too.
    EXPECT_NEAR(tool->colorView->frameInWindow().maxY(), platform::Screen::height() - tool->keyBoardH, 0.01);
    driver->writeSnapshot("text-entry");

    tapHeader(QV_KKTextTool::kCancelLabel);
    EXPECT_EQ(editDone, 1);
    EXPECT_EQ(tool->textEditView->superview(), nullptr);
    EXPECT_TRUE(labels(*tool).empty());
    // Cancelling closes the entry but not the tool, so the tool can still be applied, here with no
    // labels to draw.
    EXPECT_TRUE(driver->findByAccessibilityLabel(QV_KKImageEditor_QVViewController::kFinishLabel)) << "tool-level buttons";
    apply();
    EXPECT_TRUE(PixelProbe::samePicture(editor->originalImage, photo()));
}

TEST_F(QV_KKTextToolTest, ReturnSavesALabelInTheChosenColourThatKeepsItWhenEdited) {
    auto tool = startText();
    ASSERT_TRUE(tool);
    // Choosing dot 2 has to grow it to 34 points and shrink dot 0 back to 26, so both frames are
    // checked.
    ASSERT_TRUE(driver->tap(tool->colorView->subviews()[2]));
    EXPECT_EQ(tool->colorView->subviews()[2]->frame(), Rect(22 + 46 * 2, -4, 34, 34));
    EXPECT_EQ(tool->colorView->subviews()[0]->frame(), Rect(26, 0, 26, 26));
    ASSERT_TRUE(driver->typeText("Hi"));
    ASSERT_TRUE(driver->pressReturn());
    loop().runUntil([] { return false; }, 0.01);
    advance(0.35);
    auto made = labels(*tool);
    ASSERT_EQ(made.size(), 1u);
    auto label = made[0];
    EXPECT_EQ(label->getLableText(), "Hi") << "return saved, no line break";
    // The colour is held by the label view and also by the text it draws; the two must agree.
    EXPECT_EQ(label->textColor, Color::redColor());
    EXPECT_EQ(label->label->textColor(), Color::redColor());
    EXPECT_EQ(QV_KKTextView::activeTextView(), label);
    EXPECT_EQ(label->center(), (Point{tool->workingView->bounds().width() / 2, tool->workingView->bounds().height() / 2}));
    // Two letters need far less room than this, so the check shows that the width comes from the
    // picture and not from the text.
    EXPECT_NEAR(label->label->frame().width(), editor->imageView->frame().width() - 45, 1e-9);
    EXPECT_EQ(editDone, 1);
    driver->layout();
    driver->writeSnapshot("text-label");

    // Dragged by its label.
    const Point before = label->center();
    // The drag starts off the label's centre. The centre must therefore move by the finger's
    // travel, (30, -50), and not jump to the finger.
    const Point grab = label->label->frameInWindow().origin + Point{40, 20};
    driver->pan(grab, grab + Point{30, -50});
    EXPECT_NEAR(label->center().x, before.x + 30, 0.5);
    EXPECT_NEAR(label->center().y, before.y - 50, 0.5);

    // It is active: a tap opens the entry on its text, without the bar, on
    // the next turn.
    ASSERT_TRUE(driver->tap(*label->label));
    // The tap has been handled by now, but the notice waits for the loop. A count of 1 here would
    // mean it was posted within the tap itself.
    EXPECT_EQ(labelTapped, 0);
    loop().runUntil([&] { return labelTapped == 1; }, 1);
    EXPECT_EQ(labelTapped, 1);
    advance(0.35);
    EXPECT_TRUE(tool->textEditView->isFirstResponder());
    EXPECT_EQ(tool->textEditView->text(), "Hi");
    EXPECT_TRUE(!tool->colorView || !tool->colorView->superview());
    // Pasted line breaks stay; only return itself saves.
    tool->textEditView->insertText(" there\nagain");
    tapHeader(QV_KKTextTool::kSaveLabel);
    EXPECT_EQ(label->getLableText(), "Hi there\nagain");
    EXPECT_EQ(label->label->textColor(), Color::redColor());

    // An empty save while editing removes the label.
    ASSERT_TRUE(driver->tap(*label->label));
    // The counter is not reset between taps, so the second edit brings it to 2.
    loop().runUntil([&] { return labelTapped == 2; }, 1);
    advance(0.35);
    // "Hi" is 2 characters and " there\nagain" is 12, with the line break counted as one, so 14
    // deletions empty the text.
    ASSERT_TRUE(driver->deleteBackward(14));
    tapHeader(QV_KKTextTool::kSaveLabel);
    EXPECT_TRUE(labels(*tool).empty());
}

TEST_F(QV_KKTextToolTest, AnEmptySaveMakesNothingAndTheFirstTapOnlyActivates) {
    auto tool = startText();
    ASSERT_TRUE(tool);
    tapHeader(QV_KKTextTool::kSaveLabel);
    EXPECT_TRUE(labels(*tool).empty());
    auto a = placeLabel(*tool, "A", {100, 60});
    auto b = placeLabel(*tool, "B", {100, 150});
    // With b active, the tap on a is the kind that only activates. If a were active already, the
    // same tap would open the entry.
    QV_KKTextView::setActiveTextView(b);
    ASSERT_TRUE(driver->tap(*a->label));
    // Gives a notice queued by mistake the time to arrive, so that the 0 below means something.
    loop().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(labelTapped, 0);
    EXPECT_TRUE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(tool->workingView->subviews().back(), a) << "brought to the front";
    EXPECT_EQ(textsShownCut(*driver), "") << "a label's text inside its insets";
}

TEST_F(QV_KKTextToolTest, DeletingActivatesTheNextElseThePreviousElseNone) {
    auto tool = startText();
    ASSERT_TRUE(tool);
    tapHeader(QV_KKTextTool::kCancelLabel);
    const double x = tool->workingView->bounds().width() / 2;
    auto a = placeLabel(*tool, "A", {x, 40});
    auto b = placeLabel(*tool, "B", {x, 90});
    auto c = placeLabel(*tool, "C", {x, 140});
    struct Step {
        std::shared_ptr<QV_KKTextView> deleted, activeAfter;
    };
    // b is deleted in the middle (c comes next), then c, the last (a before
    // it), then a, the only one.
    for (const Step& s : {Step{b, c}, Step{c, a}, Step{a, nullptr}}) {
        QV_KKTextView::setActiveTextView(s.deleted);
        // Which label comes next depends on the order of the subviews. Were b left in front, as a,
        // c, b, deleting it would still activate c, but as the one before it, and the rule for the
        // next label would go untested. Labels already deleted are skipped, so they are not
        // handled as subviews.
        for (const auto& l : {a, b, c}) // back in their order after the activation
            if (l->superview()) tool->workingView->bringSubviewToFront(l);
        ASSERT_TRUE(driver->tap(*s.deleted->deleteButton));
        EXPECT_EQ(s.deleted->superview(), nullptr);
        EXPECT_EQ(QV_KKTextView::activeTextView(), s.activeAfter);
    }
}

TEST_F(QV_KKTextToolTest, ALabelIsNeverCutOffAndTheResultScalesItByImageWidthOverViewWidth) {
    auto tool = startText();
    ASSERT_TRUE(tool);
    tapHeader(QV_KKTextTool::kCancelLabel);
    // However long the text, it fits the label it is drawn in.
    auto probe = placeLabel(*tool, "W", {120, 100});
    std::string text;
    // Every seventh character is a narrow "i" among wide "W"s, so the line lengths vary as the
    // text grows to 40 characters.
    for (int n = 1; n <= 40; ++n) {
        text += n % 7 ? "W" : "i";
        probe->setLableText(text);
        EXPECT_FALSE(probe->label->isTruncated()) << n;
    }
    // Left in place, this label would be drawn into the result and spoil the ink bounds measured
    // below.
    probe->removeFromSuperview();

    auto label = placeLabel(*tool, "MMMM", {tool->workingView->bounds().width() / 2, 60});
    QV_KKTextView::setActiveTextView(label);
    apply();
    const auto result = editor->originalImage;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), 3000);
    EXPECT_EQ(result->pixelHeight(), 2000);
    const double k = 3000 / tool->workingView->bounds().width();
    // The inner label's frame is relative to its label view, so the view's origin is added to get
    // a place in workingView. Multiplying by k then gives photo pixels; a view 375 points wide
    // would make k equal to 8.
    const Rect text30 = label->label->frame().offset(label->frame().x(), label->frame().y());
    const Rect inPhoto(text30.x() * k, text30.y() * k, text30.width() * k, text30.height() * k);
    // The text where the label stood, scaled; the photo's pixels elsewhere.
    const PixelProbe got(result);
    // The text's blue is 0.5, well inside this range, while the photo has no such blue, so what
    // matches is the label's ink.
    const auto purple = [](Color c) { return c.blue > 0.2 && c.blue < 0.8; };
    const Rect ink = got.inkBounds(Rect(0, 0, 3000, 2000), purple);
    EXPECT_FALSE(ink.isEmpty());
    // A negative inset grows the rectangle, leaving 2 pixels on each side for smoothed edges.
    EXPECT_TRUE(inPhoto.inset(-2, -2).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width();
    EXPECT_GT(ink.height(), 30 * k * 0.5) << "the 30-point text scaled";
    long outside = 0;
    // Every second pixel of every second row is compared, 1.5 million at most, and exactly,
    // without a tolerance. Anything drawn beyond the text's rectangle adds to the count.
    for (int y = 0; y < 2000; y += 2)
        for (int x = 0; x < 3000; x += 2)
            if (!inPhoto.inset(-2, -2).contains(Point{x + 0.5, y + 0.5}))
                outside += result->rawPixel(x, y) != photo()->rawPixel(x, y);
    EXPECT_EQ(outside, 0) << "no border or delete button drawn";
}

} // namespace
