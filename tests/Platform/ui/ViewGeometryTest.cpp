/*
 * Checks how views place themselves and translate coordinates. The first test follows one view's
 * frame as centre, bounds and transform change. The ViewTree fixture then builds a single window
 * holding scaled, rotated, scrolled, clipped and hidden views, and the hit-test and conversion
 * tests run tables of cases against it. Tags identify the views, so a failed hit is easy to read.
 * The remaining tests cover trees without a window and the hook that reports frame changes.
 */
#include "View.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using namespace platform;

namespace {

// A quarter turn by pi / 2 is not exact in floating point, so results are compared within 1e-9.
// The trace names the failing table row.
void expectGeometryRectNear(const Rect& actual, const Rect& expected, const std::string& what = {}) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

void expectPointNear(Point actual, Point expected, const std::string& what = {}) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

ViewRef makeView(Rect frame, int tag) {
    auto v = std::make_shared<View>(frame);
    v->setTag(tag);
    return v;
}

} // namespace

TEST(ViewGeometry, FrameFollowsCenterBoundsAndTransform) {
    View v(Rect(10, 20, 100, 50));
    // The centre is origin plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(v.center(), (Point{60, 45}));
    EXPECT_EQ(v.bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(v.frame(), Rect(10, 20, 100, 50));

    // Scrolling moves the content, not the view.
    v.setBounds(Rect(0, 30, 100, 50));
    EXPECT_EQ(v.frame(), Rect(10, 20, 100, 50));
    // A bounds size change grows the view about its centre.
    v.setBounds(Rect(0, 30, 60, 10));
    // The centre stays at (60, 45), so the origin becomes 60 - 30 = 30 and 45 - 5 = 40.
    EXPECT_EQ(v.frame(), Rect(30, 40, 60, 10));
    EXPECT_EQ(v.bounds().origin, (Point{0, 30}));
    v.setCenter({0, 0});
    EXPECT_EQ(v.frame(), Rect(-30, -5, 60, 10));

    // The frame of a transformed view is the bounding box about the centre.
    v.setFrame(Rect(10, 20, 100, 50));
    EXPECT_EQ(v.bounds().origin, (Point{0, 30})); // setFrame keeps the scroll offset
    v.setTransform(AffineTransform::scaling(2, 3));
    // Scaling keeps the centre (60, 45) and makes the box 200 by 150, hence 60 - 100 = -40 and 45
    // - 75 = -30.
    expectGeometryRectNear(v.frame(), Rect(-40, -30, 200, 150), "scaled");
    v.setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    // A quarter turn swaps the sides to 50 by 100 about the same centre: 60 - 25 = 35 and 45 - 50
    // = -5.
    expectGeometryRectNear(v.frame(), Rect(35, -5, 50, 100), "rotated");
    v.setTransform(AffineTransform::translation(5, -5));
    // A translation shifts the frame by (5, -5), while the bounds size stays as it was.
    expectGeometryRectNear(v.frame(), Rect(15, 15, 100, 50), "translated");
    EXPECT_EQ(v.bounds().size, (Size{100, 50}));

    // With a transform, setFrame takes the rect as the untransformed one.
    v.setTransform(AffineTransform::scaling(2, 2));
    v.setFrame(Rect(0, 0, 40, 20));
    EXPECT_EQ(v.center(), (Point{20, 10}));
    EXPECT_EQ(v.bounds().size, (Size{40, 20}));
    EXPECT_EQ(v.transform(), AffineTransform::scaling(2, 2));
    // The centre is (20, 10) and the doubled size 80 by 40, so the frame read back differs from
    // the one just set.
    expectGeometryRectNear(v.frame(), Rect(-20, -10, 80, 40));
}

namespace {

// One tree with every kind of geometry: a scaled view, a 90° rotation, a
// scrolled view, a clipping and a non-clipping view with overflowing
// children, a hidden, a non-interactive and a nearly transparent subtree.
class ViewTree : public ::testing::Test {
protected:
    // The order of the add calls matters: a later sibling lies above an earlier one. Tags differ
    // between all views here, and the window's own 1 tells it apart from a miss, which counts as
    // 0.
    void SetUp() override {
        window = std::make_shared<Window>(Rect(0, 0, 400, 800));
        window->setTag(1);
        a = add(window, Rect(50, 50, 200, 200), 10);
        a1 = add(a, Rect(10, 10, 50, 50), 11);
        a2 = add(a, Rect(100, 100, 50, 50), 12);
        a2->setTransform(AffineTransform::scaling(2, 2)); // frame in a: (75, 75, 100, 100)
        a2a = add(a2, Rect(10, 10, 10, 10), 121);
        a3 = add(a, Rect(20, 20, 50, 50), 13); // above a1 where they overlap

        b = add(window, Rect(300, 0, 100, 100), 20);
        // A bounds origin of 50 moves the content up by 50, so b1 at y 50 shows at the top of b,
        // at (300, 0) in the window.
        b->setBounds(Rect(0, 50, 100, 100)); // scrolled down by 50
        b1 = add(b, Rect(0, 50, 20, 20), 21);

        r = add(window, Rect(150, 480, 100, 40), 30);
        // The centre is (200, 500) and the turned size 40 by 100, which gives the frame (180,
        // 450).
        r->setTransform(AffineTransform::rotation(std::numbers::pi / 2)); // frame (180, 450, 40, 100)
        r1 = add(r, Rect(0, 0, 10, 10), 31);

        c = add(window, Rect(0, 300, 100, 100), 40);
        c->setClipsToBounds(true);
        c1 = add(c, Rect(80, 80, 50, 50), 41);
        n = add(window, Rect(0, 600, 100, 100), 50);
        n1 = add(n, Rect(80, 80, 50, 50), 51);

        h = add(window, Rect(200, 300, 100, 100), 60);
        h->setHidden(true);
        add(h, Rect(0, 0, 100, 100), 61);
        u = add(window, Rect(200, 650, 100, 100), 70);
        u->setUserInteractionEnabled(false);
        add(u, Rect(0, 0, 100, 100), 71);
        t = add(window, Rect(300, 650, 100, 100), 80);
        // At 0.005 the view is not fully transparent, yet hit-testing treats it as such.
        t->setAlpha(0.005);
        add(t, Rect(0, 0, 100, 100), 81);
    }

    static ViewRef add(const ViewRef& parent, Rect frame, int tag) {
        auto v = makeView(frame, tag);
        parent->addSubview(v);
        return v;
    }

    std::shared_ptr<Window> window;
    ViewRef a, a1, a2, a2a, a3, b, b1, r, r1, c, c1, n, n1, h, u, t;
};

} // namespace

TEST_F(ViewTree, HitTestFindsTheDeepestVisibleInteractiveView) {
    // Points in the scaled view are undone about its centre, which is (125, 125) in a. Window
    // (222, 222) is (172, 172) in a, 47 from the centre; halved and added to 25 it gives 48.5,
    // still inside 50. For 228 the result is 51.5, so the hit falls back to a.
    struct Case {
        Point point; // window coordinates
        int tag;     // 0: nothing
        const char* why;
    } cases[] = {
        {{60, 60}, 11, "plain child"},
        {{85, 85}, 13, "the later sibling wins where two overlap"},
        {{60, 150}, 10, "inside the parent only"},
        {{200, 200}, 12, "inside the scaled view"},
        {{222, 222}, 12, "near the scaled view's far edge (48.5 of 50)"},
        {{228, 228}, 10, "just past the scaled view (51.5 of 50)"},
        {{150, 150}, 121, "grandchild inside the scaled view, scaled too"},
        {{305, 5}, 21, "child of a scrolled view, shifted up by the scroll"},
        {{305, 60}, 20, "the scrolled view itself"},
        {{215, 455}, 31, "child at the rotated view's top-left, now at its top-right"},
        {{185, 455}, 30, "rotated view outside its child"},
        {{185, 545}, 30, "rotated view: its bottom-right corner"},
        {{90, 390}, 41, "clipped child inside its parent"},
        {{120, 420}, 1, "clipped child outside its parent"},
        {{90, 690}, 51, "unclipped child inside its parent"},
        {{120, 720}, 1, "unclipped child outside its parent is not hit either"},
        {{250, 350}, 1, "hidden ancestor"},
        {{250, 700}, 1, "ancestor without user interaction"},
        {{350, 700}, 1, "nearly transparent ancestor"},
        {{399, 799}, 1, "window's last point"},
        {{400, 400}, 0, "right of the window (edges are half-open)"},
        {{-1, 10}, 0, "left of the window"},
    };
    for (const Case& k : cases) {
        auto hit = window->hitTest(k.point);
        // A null hit reads as tag 0, so cases outside the window need no branch of their own.
        EXPECT_EQ(hit ? hit->tag() : 0, k.tag) << k.why << " at " << k.point.x << "," << k.point.y;
    }

    // The sub-tree answers in its own coordinates.
    EXPECT_EQ(a2->hitTest({37.5, 37.5}), a2);
    // The point is in r's own space, before its rotation, so (5, 5) falls in r1 at the top-left
    // corner.
    EXPECT_EQ(r->hitTest({5, 5}), r1);
    // The hidden check applies to the view asked, not just to views found below it.
    EXPECT_EQ(h->hitTest({5, 5}), nullptr);
    // Turning interaction back on makes the subtree hittable again.
    u->setUserInteractionEnabled(true);
    // The child at tag 71 was interactive all along; only its parent kept it from being hit.
    EXPECT_EQ(window->hitTest({250, 700})->tag(), 71);
}

TEST_F(ViewTree, RectsConvertBetweenAnyTwoViews) {
    // Rects go through the window and back down. For the scaled grandchild, corner 10 lies 15
    // before the centre of a2; doubled that is 30, so 125 - 30 = 95 in a and 145 in the window,
    // and its 10 by 10 becomes 20 by 20.
    struct Case {
        const char* what;
        ViewRef from;
        Rect rect;
        ViewRef to; // null: the window
        Rect expected;
    } cases[] = {
        {"plain child to window", a1, Rect(0, 0, 50, 50), nullptr, Rect(60, 60, 50, 50)},
        {"scaled view to window", a2, Rect(0, 0, 50, 50), nullptr, Rect(125, 125, 100, 100)},
        {"grandchild of scaled view to window", a2a, Rect(0, 0, 10, 10), nullptr, Rect(145, 145, 20, 20)},
        {"scrolled child to window", b1, Rect(0, 0, 20, 20), nullptr, Rect(300, 0, 20, 20)},
        {"rotated child to window", r1, Rect(0, 0, 10, 10), nullptr, Rect(210, 450, 10, 10)},
        {"rotated view to window", r, r->bounds(), nullptr, Rect(180, 450, 40, 100)},
        {"window to rotated child", window, Rect(210, 450, 10, 10), r1, Rect(0, 0, 10, 10)},
        {"window to grandchild of scaled view", window, Rect(145, 145, 20, 20), a2a, Rect(0, 0, 10, 10)},
        {"cousins: plain to scrolled", a1, Rect(0, 0, 50, 50), b1, Rect(-240, 60, 50, 50)},
        {"cousins: scaled grandchild to plain", a2a, Rect(0, 0, 10, 10), a1, Rect(85, 85, 20, 20)},
        {"cousins: plain to scaled grandchild", a1, Rect(85, 85, 20, 20), a2a, Rect(0, 0, 10, 10)},
        {"child to parent", a2a, Rect(0, 0, 10, 10), a2, Rect(10, 10, 10, 10)},
        {"parent to child", a, Rect(75, 75, 100, 100), a2, Rect(0, 0, 50, 50)},
        {"hidden view converts all the same", h->subviews()[0], Rect(0, 0, 1, 1), nullptr, Rect(200, 300, 1, 1)},
    };
    for (const Case& k : cases) {
        expectGeometryRectNear(k.from->convertRectTo(k.rect, k.to.get()), k.expected, std::string(k.what) + " (to)");
        // The same map is asked from the other end, so the two directions cannot drift apart. A
        // null target has no view to ask, so the window stands in.
        if (k.to) {
            expectGeometryRectNear(k.to->convertRectFrom(k.rect, k.from.get()), k.expected,
                           std::string(k.what) + " (from)");
        } else {
            expectGeometryRectNear(window->convertRectFrom(k.rect, k.from.get()), k.expected,
                           std::string(k.what) + " (window from)");
        }
    }
    expectGeometryRectNear(r1->frameInWindow(), Rect(210, 450, 10, 10), "frameInWindow");

    // Points keep orientation, which a bounding box cannot show: a 90° turn
    // maps the child's top-left to the right of the window rect.
    expectPointNear(r1->convertPointTo({0, 0}, nullptr), {220, 450}, "rotated origin");
    // Moving 10 along r1's x axis moves 10 down the window: y goes from 450 to 460 while x stays
    // 220.
    expectPointNear(r1->convertPointTo({10, 0}, nullptr), {220, 460}, "rotated x axis points down");
    // The point is (145, 145) in the window, or (-55, -355) from r's centre. Turned back that is
    // (-355, 55), and adding r's half size (50, 20) gives (-305, 75).
    expectPointNear(a2->convertPointTo({10, 10}, r1.get()), {-305, 75}, "scaled to rotated");
    expectPointNear(r1->convertPointFrom({10, 10}, a2.get()), {-305, 75}, "from is the same map");
    expectPointNear(a2->convertPointFrom({-305, 75}, r1.get()), {10, 10}, "and back");

    Touch touch;
    touch.locationInWindow = {150, 150};
    // The window point is (12.5, 12.5) in a2, and a2a starts at 10, leaving 2.5.
    expectPointNear(touch.locationIn(*a2a), {2.5, 2.5}, "touch in a scaled grandchild");
    expectPointNear(touch.locationIn(*window), {150, 150}, "touch in the window");
}

TEST(ViewGeometry, ViewsOutsideAWindowConvertThroughTheirTopView) {
    auto root = makeView(Rect(100, 100, 300, 300), 1);
    auto child = makeView(Rect(10, 20, 50, 50), 2);
    root->addSubview(child);
    // No window: null stands for the top view's own space.
    expectGeometryRectNear(child->convertRectTo(child->bounds(), nullptr), Rect(10, 20, 50, 50));
    // Only the child's offset counts: 15 + 10 = 25 and 25 + 20 = 45. The root's own (100, 100)
    // plays no part.
    expectPointNear(root->convertPointFrom({15, 25}, child.get()), {25, 45});

    // Two separate trees: their top views' spaces are taken as one.
    auto other = makeView(Rect(0, 0, 100, 100), 3);
    auto otherChild = makeView(Rect(5, 5, 10, 10), 4);
    other->addSubview(otherChild);
    // The child's origin is (10, 20) in its root; taken as a point in the other tree, it loses
    // otherChild's offset of 5 and becomes (5, 15).
    expectPointNear(child->convertPointTo({0, 0}, otherChild.get()), {5, 15});
}

// The frame hook runs once per real change of the frame, set directly or by
// the superview's autoresizing, and again when it moves the view itself.
TEST(ViewGeometry, TheFrameHookRunsForEachNewFrame) {
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto v = std::make_shared<View>(Rect(0, 80, 100, 20));
    parent->addSubview(v);
    std::vector<Rect> seen;
    v->onFrameChange = [&](View& view) { seen.push_back(view.frame()); };

    v->setFrame(Rect(0, 80, 100, 20));
    EXPECT_TRUE(seen.empty()) << "the same frame is no change";
    v->setFrame(Rect(0, 70, 100, 20));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Rect(0, 70, 100, 20));
    // This does move the frame, to y 40, but the hook does not run for it.
    v->setCenter({50, 50});
    EXPECT_EQ(seen.size(), 1u) << "the centre alone is not the frame";

    // Puts the view back at the bottom before the parent grows; the calls this causes are cleared
    // below.
    v->setFrame(Rect(0, 80, 100, 20));
    v->setAutoresizingMask(kFlexibleTopMargin);
    seen.clear();
    parent->setFrame(Rect(0, 0, 100, 200));
    ASSERT_EQ(seen.size(), 1u);
    // The parent's extra 100 all goes to the flexible top margin: 80 + 100 = 180, with the height
    // kept at 20.
    EXPECT_EQ(seen[0], Rect(0, 180, 100, 20));

    // A hook that moves the view (keeps it off the bottom edge) sees that
    // move too, and stops once the frame no longer changes.
    seen.clear();
    v->onFrameChange = [&](View& view) {
        seen.push_back(view.frame());
        // The first frame ends at 185 + 20 = 205, so the hook moves the view and is run again from
        // inside itself. The new frame ends at exactly 190, which is not above the limit, so the
        // nesting stops there.
        if (view.frame().maxY() > 190) view.setFrame(Rect(0, 170, 100, 20));
    };
    v->setFrame(Rect(0, 185, 100, 20));
    EXPECT_EQ(seen, (std::vector<Rect>{Rect(0, 185, 100, 20), Rect(0, 170, 100, 20)}));
    EXPECT_EQ(v->frame(), Rect(0, 170, 100, 20));
}
