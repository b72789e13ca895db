/*
 * Checks how view frames come about in three ways: autoresizing masks, constraints, and
 * layoutSubviews overrides run by a layout pass. The first acts inside setFrame or setBounds,
 * while the other two wait for layoutIfNeeded, so the tests differ in whether they ask for layout
 * before reading a frame. The tables give a starting geometry and an expected rectangle per case.
 * The later tests keep one view tree alive and change it step by step, so there the order of the
 * steps matters.
 */
#include "View.h"
#include "Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

using A = LayoutAttribute;

// Compares with a tolerance because proportional shares are floating-point divisions. The trace
// carries the case's name, since a failure in a table loop would otherwise point at the same line
// for every case.
void expectRectNear(const Rect& actual, const Rect& expected, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Logs each layoutSubviews() and can place subviews of its own.
class LoggingView : public View {
public:
    // The log is borrowed, not owned, so it has to outlive the view.
    LoggingView(std::vector<std::string>* log, std::string name, Rect frame) : View(frame), log_(log), name_(name) {}
    void layoutSubviews() override {
        // The name is logged before placing anything, so the log shows the order in which views
        // are entered.
        log_->push_back(name_);
        if (place) place(*this);
    }
    // Optional: calling an empty std::function would throw, hence the check in layoutSubviews.
    std::function<void(View&)> place;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

} // namespace

// The extra 100 across and 60 down are split among the flexible parts in proportion to their old
// sizes. With everything flexible, 20:100:80 across gives +10, +50 and +40, so x is 30 and the
// width 150; 10:50:40 down gives +6, +30 and +24, so y is 16 and the height 80. Two zero margins
// have no ratio to go by and take half each, 50 and 50.
TEST(LayoutAutoresizing, FlexiblePartsShareTheChange) {
    // The parent grows from 200 x 100 to 300 x 160.
    struct Case {
        const char* what;
        unsigned mask;
        Rect child;
        Rect expected;
    } cases[] = {
        {"fixed", kAutoresizingNone, Rect(20, 10, 100, 50), Rect(20, 10, 100, 50)},
        {"flexible width grows with the parent", kFlexibleWidth, Rect(20, 10, 100, 50), Rect(20, 10, 200, 50)},
        {"flexible left margin keeps the right margin", kFlexibleLeftMargin, Rect(20, 10, 100, 50),
         Rect(120, 10, 100, 50)},
        {"flexible right margin keeps the left", kFlexibleRightMargin, Rect(20, 10, 100, 50), Rect(20, 10, 100, 50)},
        {"both margins share it 20:80", kFlexibleLeftMargin | kFlexibleRightMargin, Rect(20, 10, 100, 50),
         Rect(40, 10, 100, 50)},
        {"zero margins share it evenly", kFlexibleLeftMargin | kFlexibleRightMargin, Rect(0, 0, 200, 100),
         Rect(50, 0, 200, 100)},
        {"top margin and height share it 10:50", kFlexibleTopMargin | kFlexibleHeight, Rect(20, 10, 100, 50),
         Rect(20, 20, 100, 100)},
        {"width and height", kFlexibleWidth | kFlexibleHeight, Rect(20, 10, 100, 50), Rect(20, 10, 200, 110)},
        {"everything flexible", 0x3f, Rect(20, 10, 100, 50), Rect(30, 16, 150, 80)},
    };
    for (const Case& k : cases) {
        // A new pair for each case, so that one case's resize can't leak into the next.
        auto parent = std::make_shared<View>(Rect(0, 0, 200, 100));
        auto child = std::make_shared<View>(k.child);
        child->setAutoresizingMask(k.mask);
        parent->addSubview(child);
        // No layout pass follows: the resize itself has to apply the mask, which is why the mask
        // and the parent are set first.
        parent->setFrame(Rect(0, 0, 300, 160));
        expectRectNear(child->frame(), k.expected, k.what);
    }
}

TEST(LayoutAutoresizing, ReachesGrandchildrenAndCanBeTurnedOff) {
    auto parent = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto child = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto grandchild = std::make_shared<View>(Rect(10, 10, 180, 20));
    child->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    grandchild->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    parent->addSubview(child);
    child->addSubview(grandchild);

    // Immediately, as on the phone, without waiting for a layout pass.
    parent->setBounds(Rect(0, 0, 250, 300));
    EXPECT_EQ(child->frame(), Rect(0, 0, 250, 300));
    // The child grew by 50 across and 200 down. The width takes the 50 (180 to 230) and the top
    // margin the 200 (10 to 210), while the height of 20 is fixed.
    EXPECT_EQ(grandchild->frame(), Rect(10, 210, 230, 20));
    // Back again: the same arithmetic in reverse.
    parent->setBounds(Rect(0, 0, 200, 100));
    EXPECT_EQ(grandchild->frame(), Rect(10, 10, 180, 20));

    // Switches off only the parent's resizing of its children. The child keeps its own setting, so
    // the last check below depends on its size staying the same, not on this switch.
    parent->setAutoresizesSubviews(false);
    parent->setFrame(Rect(0, 0, 400, 400));
    EXPECT_EQ(child->frame(), Rect(0, 0, 200, 100));
    // Moving without resizing changes nothing below.
    child->setCenter({500, 500});
    EXPECT_EQ(grandchild->frame(), Rect(10, 10, 180, 20));
}

// What a case leaves unconstrained keeps the subject's starting frame of (0, 0, 10, 10), which is
// where the zeros and tens in the expected rectangles come from.
TEST(LayoutConstraints, SolveFramesFromSuperviewAndSiblings) {
    // In a 300 x 200 superview, beside a sibling at (20, 30, 50, 40).
    struct Case {
        const char* what;
        std::function<void(View& subject, const ViewRef& sibling)> constrain;
        Rect expected;
    } cases[] = {
        {"10 pt right of the sibling, tops aligned",
         [](View& v, const ViewRef& s) {
             // The sibling's right edge is 20 + 50 = 70, and 10 more gives x = 80.
             v.pin(A::Left, s, A::Right, 10);
             v.pin(A::Top, s, A::Top);
         },
         Rect(80, 30, 10, 10)},
        {"edges to the superview with insets",
         [](View& v, const ViewRef&) { v.pinEdgesToSuperview({5, 10, 15, 20}); }, Rect(10, 5, 270, 180)},
        {"right before left: the width still follows",
         [](View& v, const ViewRef&) {
             // Negative offsets reach inward from the right edge: 300 - 20 = 280. The left pin at
             // 10 then leaves a width of 270, rather than moving the view and losing the right
             // edge.
             v.pinToSuperview(A::Right, -20);
             v.pinToSuperview(A::Left, 10);
         },
         Rect(10, 0, 270, 10)},
        {"centred with constant size",
         [](View& v, const ViewRef&) {
             v.setConstantSize(A::Width, 100);
             v.setConstantSize(A::Height, 20);
             // The centre is (150, 100), so half of 100 x 20 is taken off to give the origin (100,
             // 90).
             v.pinToSuperview(A::CenterX);
             v.pinToSuperview(A::CenterY);
         },
         Rect(100, 90, 100, 20)},
        {"half the superview's width, the sibling's height",
         [](View& v, const ViewRef& s) {
             // With nullptr the other view is the superview. The offset comes before the
             // multiplier: 300 * 0.5 + 0 = 150.
             v.pin(A::Width, nullptr, A::Width, 0, 0.5);
             v.pin(A::Height, s, A::Height);
         },
         Rect(0, 0, 150, 40)},
        {"right edge left of the sibling, then a width: the right edge stays",
         [](View& v, const ViewRef& s) {
             // The right edge lands on 20 - 5 = 15. The width of 30 must then grow leftwards, to x
             // = -15; holding the left edge instead would give x = 5.
             v.pin(A::Right, s, A::Left, -5);
             v.setConstantSize(A::Width, 30);
         },
         Rect(-15, 0, 30, 10)},
        {"top and centre: the height spans twice the distance",
         [](View& v, const ViewRef&) {
             // From the top at 10 to the centre at 100 is 90, so the height becomes 180.
             v.pinToSuperview(A::Top, 10);
             v.pinToSuperview(A::CenterY);
         },
         Rect(0, 10, 10, 180)},
        {"bottoms aligned, below the sibling's centre",
         [](View& v, const ViewRef& s) {
             // The sibling's bottom is 30 + 40 = 70, less the height of 10 gives y = 60. Its
             // centre at 20 + 25 = 45 becomes the left edge.
             v.pin(A::Bottom, s, A::Bottom);
             v.pin(A::Left, s, A::CenterX);
         },
         Rect(45, 60, 10, 10)},
    };
    for (const Case& k : cases) {
        auto parent = std::make_shared<View>(Rect(0, 0, 300, 200));
        auto sibling = std::make_shared<View>(Rect(20, 30, 50, 40));
        auto subject = std::make_shared<View>(Rect(0, 0, 10, 10));
        parent->addSubview(sibling);
        parent->addSubview(subject);
        k.constrain(*subject, sibling);
        parent->layoutIfNeeded();
        expectRectNear(subject->frame(), k.expected, k.what);
    }
}

TEST(LayoutConstraints, PinnedViewsFollowOnTheNextPass) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    auto panel = std::make_shared<View>(Rect(0, 0, 320, 480));
    auto anchor = std::make_shared<View>(Rect(20, 30, 50, 40));
    auto follower = std::make_shared<View>(Rect(0, 0, 60, 20));
    auto filler = std::make_shared<View>();
    window->addSubview(panel);
    panel->addSubview(anchor);
    panel->addSubview(follower);
    follower->addSubview(filler);
    follower->pin(A::Left, anchor, A::Right, 10);
    follower->pin(A::CenterY, anchor, A::CenterY);
    filler->pinEdgesToSuperview({2, 2, 2, 2});
    window->layoutIfNeeded();
    // Left is 70 + 10 = 80. The anchor's centre is at y = 50, less half the follower's height of
    // 20 gives 40.
    EXPECT_EQ(follower->frame(), Rect(80, 40, 60, 20));
    EXPECT_EQ(filler->frame(), Rect(2, 2, 56, 16));
    // The pass has cleared the mark, so finding it set after the anchor moves can only come from
    // that move.
    EXPECT_FALSE(panel->needsLayout());

    // Moving the sibling marks the superview; the follower moves on the
    // next layout, not before.
    anchor->setFrame(Rect(100, 200, 50, 40));
    EXPECT_TRUE(panel->needsLayout());
    EXPECT_EQ(follower->frame(), Rect(80, 40, 60, 20));
    window->layoutIfNeeded();
    EXPECT_EQ(follower->frame(), Rect(160, 210, 60, 20));

    // Edges pinned to a superview follow its resize, a level further down
    // in the same pass.
    follower->removeAllConstraints();
    follower->pinEdgesToSuperview({10, 20, 30, 40});
    window->layoutIfNeeded();
    // The insets run top, left, bottom, right: 320 - 20 - 40 = 260 wide and 480 - 10 - 30 = 440
    // high.
    EXPECT_EQ(follower->frame(), Rect(20, 10, 260, 440));
    EXPECT_EQ(filler->frame(), Rect(2, 2, 256, 436));
    panel->setFrame(Rect(0, 0, 200, 100));
    window->layoutIfNeeded();
    EXPECT_EQ(follower->frame(), Rect(20, 10, 140, 60));
    EXPECT_EQ(filler->frame(), Rect(2, 2, 136, 56));

    // A constraint to a sibling that is gone is left out.
    auto gone = std::make_shared<View>(Rect(0, 0, 5, 5));
    panel->addSubview(gone);
    auto watcher = std::make_shared<View>(Rect(7, 7, 5, 5));
    panel->addSubview(watcher);
    watcher->pin(A::Left, gone, A::Right);
    gone->removeFromSuperview();
    // Drops the test's own reference after the panel has let go of the view. Had the pin still
    // counted, the watcher's left edge would be 5, so x staying at 7 shows it was skipped.
    gone.reset();
    window->layoutIfNeeded();
    EXPECT_EQ(watcher->frame(), Rect(7, 7, 5, 5));
}

TEST(LayoutPass, LayoutSubviewsRunsOncePerPassTopDown) {
    // Declared before the views that point at it, so it is destroyed after them.
    std::vector<std::string> log;
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    auto root = std::make_shared<LoggingView>(&log, "root", Rect(0, 0, 320, 480));
    auto mid = std::make_shared<LoggingView>(&log, "mid", Rect(0, 0, 10, 10));
    auto pinned = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto leaf = std::make_shared<View>(Rect(0, 0, 10, 10));
    window->addSubview(root);
    root->addSubview(mid);
    root->addSubview(pinned);
    mid->addSubview(leaf);
    // The root places its subviews from its own size, which marks it
    // again; a constraint on the same view wins over layoutSubviews.
    root->place = [&](View& self) {
        mid->setFrame(Rect(0, 0, self.bounds().width(), 100));
        // Puts the view at y = 0 on purpose. The constraint then moves it to 200, while the 1 x 1
        // size set here survives because nothing constrains it.
        pinned->setFrame(Rect(0, 0, 1, 1));
    };
    pinned->pinToSuperview(A::Top, 200);
    // Depends on mid already having its new width: 320 - 10 = 310. Run before the root, it would
    // see the starting width of 10 and give the leaf none.
    mid->place = [&](View& self) { leaf->setFrame(Rect(5, 5, self.bounds().width() - 10, 90)); };

    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"root", "mid"}));
    EXPECT_EQ(mid->frame(), Rect(0, 0, 320, 100));
    EXPECT_EQ(leaf->frame(), Rect(5, 5, 310, 90));
    EXPECT_EQ(pinned->frame(), Rect(0, 200, 1, 1));
    EXPECT_FALSE(root->needsLayout());

    log.clear();
    window->layoutIfNeeded();
    EXPECT_TRUE(log.empty()) << "nothing asked for layout";

    log.clear();
    // Marking a child doesn't mark its parent for layout, yet a pass started at the window still
    // has to find it.
    mid->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"mid"}));

    // Resizing the root lays it out, which resizes mid, which lays out mid.
    log.clear();
    root->setFrame(Rect(0, 0, 200, 480));
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"root", "mid"}));
    EXPECT_EQ(leaf->frame(), Rect(5, 5, 190, 90));

    // Scrolling (a bounds origin change) asks for layout too, but sizes
    // stay, so mid is not laid out again.
    log.clear();
    // The root's place function runs again and sets mid to the frame it already has, which must
    // not count as a resize.
    root->setBounds(Rect(0, 40, 200, 480));
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"root"}));
}

TEST(LayoutPass, SizeToFitKeepsTheTopLeftCorner) {
    class Fitting : public View {
    public:
        using View::View;
        // The width depends on the size offered, so the result reveals what sizeToFit passed in:
        // 30 / 2 + 1 = 16 means the view's current width.
        Size sizeThatFits(Size size) const override { return {size.width / 2 + 1, 33}; }
    };
    auto plain = std::make_shared<View>(Rect(10, 20, 30, 40));
    // The default answer is the view's own size, whatever is offered, so sizeToFit changes nothing
    // on a plain view.
    EXPECT_EQ(plain->sizeThatFits({1000, 1000}), (Size{30, 40}));
    plain->sizeToFit();
    EXPECT_EQ(plain->frame(), Rect(10, 20, 30, 40));

    auto fitting = std::make_shared<Fitting>(Rect(10, 20, 30, 40));
    fitting->sizeToFit();
    EXPECT_EQ(fitting->frame(), Rect(10, 20, 16, 33));
}
