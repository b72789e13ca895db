// The composed group heads: which lists make a picture, where the heads
// sit, and, drawn with Cairo, the notch each head shows towards the next
// one (a clear crescent between two touching heads) and how deep the notch
// half-angle cuts it.

#include "JJCustomLayer.h"
#include "JJHeaders.h"
#include "JJHeadersConfig.h"
#include "PixelProbe.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using platform::Color;
using platform::ImageRef;
using platform::Point;
using platform::Rect;
using platform::View;

namespace {

constexpr double kHeadsSide = 200;

const std::vector<Color>& headColours() {
    static const std::vector<Color> colours{Color::redColor(), Color::greenColor(), Color::blueColor(),
                                            Color::rgba(1, 0.5, 0), Color::rgba(0.5, 0, 1)};
    return colours;
}

std::vector<ImageRef> headImages(size_t count) {
    std::vector<ImageRef> images;
    for (size_t i = 0; i < count; ++i) images.push_back(platform::Image::solidColor(headColours()[i], {40, 40}));
    return images;
}

// Every head of a composed picture, in drawing order.
void collectHeads(const View& view, std::vector<std::shared_ptr<JJCustomLayer>>& into) {
    for (auto& sub : view.subviews()) {
        if (auto head = std::dynamic_pointer_cast<JJCustomLayer>(sub)) into.push_back(head);
        else collectHeads(*sub, into);
    }
}

bool isClearPixel(Color c) { return c.alpha < 0.05; }

class GroupHeadsTest : public UiTest {
protected:
    void TearDown() override {
        JJHeadersConfig::resetForTesting();
        UiTest::TearDown();
    }
};

} // namespace

TEST_F(GroupHeadsTest, OnlyOneToFiveImagesMakeAPicture) {
    EXPECT_EQ(JJHeaders::createHeaderView(kHeadsSide, std::nullopt), nullptr);
    EXPECT_EQ(JJHeaders::createHeaderView(kHeadsSide, std::vector<ImageRef>{}), nullptr);
    EXPECT_EQ(JJHeaders::createHeaderView(kHeadsSide, headImages(5 + 1)), nullptr);
    for (size_t n = 1; n <= 5; ++n) {
        const auto images = headImages(n);
        auto view = JJHeaders::createHeaderView(kHeadsSide, images);
        ASSERT_NE(view, nullptr) << n;
        EXPECT_EQ(view->frame(), Rect(0, 0, kHeadsSide, kHeadsSide));
        EXPECT_FALSE(view->backgroundColor().has_value());
        std::vector<std::shared_ptr<JJCustomLayer>> heads;
        collectHeads(*view, heads);
        ASSERT_EQ(heads.size(), n);
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(heads[i]->image(), images[i]);
    }
    // An arrangement asked for directly with too few images makes nothing.
    EXPECT_EQ(JJHeaders::getView4(kHeadsSide, headImages(3)), nullptr);
    EXPECT_EQ(JJHeaders::getRect({10, 20}, {8, 6}), Rect(6, 17, 8, 6));
}

TEST_F(GroupHeadsTest, OneImageIsAFullCircleFillingTheView) {
    auto view = JJHeaders::createHeaderView(100, headImages(1));
    ASSERT_NE(view, nullptr);
    std::vector<std::shared_ptr<JJCustomLayer>> heads;
    collectHeads(*view, heads);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_FALSE(heads[0]->isClip());
    EXPECT_EQ(heads[0]->frame(), Rect(0, 0, 100, 100));

    PixelProbe probe(view->renderToImage());
    const Color red = Color::redColor();
    // Inside the rim all round, below the centre too (no notch); the
    // corners stay clear.
    for (const Point p : {Point{50, 50}, Point{50, 3}, Point{50, 97}, Point{3, 50}, Point{97, 50}, Point{50, 90},
                          Point{84, 84}, Point{16, 16}})
        EXPECT_TRUE(PixelProbe::near(probe.at(p), red)) << p.x << "," << p.y << " " << PixelProbe::describe(probe.at(p));
    for (const Point p : {Point{2, 2}, Point{98, 2}, Point{2, 98}, Point{98, 98}, Point{87, 87}})
        EXPECT_TRUE(isClearPixel(probe.at(p))) << p.x << "," << p.y;
}

TEST_F(GroupHeadsTest, EachNotchFacesTheNextHead) {
    struct Case {
        size_t count;
        double radius;
        std::vector<Point> centres;
        // Which heads are notched towards the next one.
        std::vector<bool> notched;
    };
    // Side 200: the heads' centres as the arrangements place them (three
    // and five inside a container centred vertically).
    const std::vector<Case> cases{
        {2, 58.5786, {{58.5786, 58.5786}, {141.4214, 141.4214}}, {false, true}},
        {3, 50, {{100, 56.6987}, {50, 143.3013}, {150, 143.3013}}, {true, true, true}},
        {4, 50, {{50, 50}, {50, 150}, {150, 150}, {150, 50}}, {true, true, true, true}},
        {5,
         38.1966,
         {{100, 41.2215}, {38.1966, 86.1243}, {61.8034, 158.7785}, {138.1966, 158.7785}, {161.8034, 86.1243}},
         {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto view = JJHeaders::createHeaderView(kHeadsSide, headImages(c.count));
        ASSERT_NE(view, nullptr);
        std::vector<std::shared_ptr<JJCustomLayer>> heads;
        collectHeads(*view, heads);
        ASSERT_EQ(heads.size(), c.count);
        for (size_t i = 0; i < c.count; ++i) {
            const Rect frame = heads[i]->convertRectTo(heads[i]->bounds(), view.get());
            EXPECT_NEAR(frame.midX(), c.centres[i].x, 1e-3) << "head " << i;
            EXPECT_NEAR(frame.midY(), c.centres[i].y, 1e-3) << "head " << i;
            EXPECT_NEAR(frame.width(), 2 * c.radius, 1e-3) << "head " << i;
            EXPECT_EQ(heads[i]->isClip(), c.notched[i]) << "head " << i;
        }

        PixelProbe probe(view->renderToImage());
        for (size_t i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            const Point centre = c.centres[i], next = c.centres[(i + 1) % c.count];
            const double dx = next.x - centre.x, dy = next.y - centre.y, length = std::hypot(dx, dy);
            // Neighbours touch.
            EXPECT_NEAR(length, 2 * c.radius, 1e-2);
            const double ux = dx / length, uy = dy / length;
            // Between the notch's deepest point (0.73 r at 30 degrees) and
            // the rim, towards the next head: the crescent.
            const Point gap{centre.x + 0.87 * c.radius * ux, centre.y + 0.87 * c.radius * uy};
            const Point away{centre.x - 0.5 * c.radius * ux, centre.y - 0.5 * c.radius * uy};
            const Color atGap = probe.at(gap);
            // A head without a notch (the first of two) is whole there.
            const bool clearAtGap = isClearPixel(atGap);
            EXPECT_EQ(clearAtGap, c.notched[i]) << PixelProbe::describe(atGap);
            if (!clearAtGap) {
                EXPECT_TRUE(PixelProbe::near(atGap, headColours()[i])) << PixelProbe::describe(atGap);
            }
            EXPECT_TRUE(PixelProbe::near(probe.at(away), headColours()[i])) << PixelProbe::describe(probe.at(away));
            EXPECT_TRUE(PixelProbe::near(probe.at(centre), headColours()[i]));
        }
    }
}

TEST_F(GroupHeadsTest, ALargerHalfAngleCutsADeeperNotch) {
    auto head = JJCustomLayer::createWithImage(platform::Image::solidColor(Color::blueColor(), {10, 10}), 0, true);
    head->setFrame(Rect(0, 0, 100, 100));
    EXPECT_EQ(head->contentsScale(), platform::Screen::scale());
    // Straight down from the centre (r = 50): the notch reaches up to
    // 2 r cos(alpha) - r, 0.73 r at 30 degrees and 0.41 r at 45.
    struct Case {
        double halfAngle;
        bool inkAtQuarter, inkAtSixTenths, inkAtNineTenths;
    };
    const Case cases[] = {{30, true, true, false}, {45, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfAngle);
        JJHeadersConfig::share().setHeaderClipHalfAngle(c.halfAngle);
        PixelProbe probe(head->renderToImage());
        EXPECT_EQ(!isClearPixel(probe.at({50, 50 + 0.25 * 50})), c.inkAtQuarter);
        EXPECT_EQ(!isClearPixel(probe.at({50, 50 + 0.6 * 50})), c.inkAtSixTenths);
        EXPECT_EQ(!isClearPixel(probe.at({50, 50 + 0.9 * 50})), c.inkAtNineTenths);
        // The rim either side of the notch and everywhere else stays.
        EXPECT_FALSE(isClearPixel(probe.at({50, 4})));
        EXPECT_FALSE(isClearPixel(probe.at({4, 50})));
        EXPECT_FALSE(isClearPixel(probe.at({96, 50})));
    }
    // A half-angle out of range is refused.
    JJHeadersConfig::share().setHeaderClipHalfAngle(90);
    JJHeadersConfig::share().setHeaderClipHalfAngle(-1);
    JJHeadersConfig::share().setHeaderClipHalfAngle(std::nan(""));
    EXPECT_EQ(JJHeadersConfig::share().headerClipHalfAngle(), 45);

    // Turned by 90 degrees the notch faces left instead.
    JJHeadersConfig::share().setHeaderClipHalfAngle(30);
    head->setDegrees(90);
    PixelProbe turned(head->renderToImage());
    EXPECT_TRUE(isClearPixel(turned.at({50 - 0.87 * 50, 50})));
    EXPECT_FALSE(isClearPixel(turned.at({50, 50 + 0.87 * 50})));
}
