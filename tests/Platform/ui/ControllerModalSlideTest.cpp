// An animated modal presentation slides up from the window's bottom edge
// and its dismissal slides down again, on the run loop's clock, while the
// appearance calls and completions keep their times.

#include "PixelProbe.h"
#include "UiTest.h"
#include "ViewController.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr double kModalSlide = ViewController::kTransitionDuration;
// A little past an instant, so that what is due then has run.
constexpr double kModalJustAfter = 1e-6;

std::shared_ptr<ViewController> modalSlideScreen(Color colour) {
    auto screen = std::make_shared<ViewController>();
    screen->view()->setBackgroundColor(colour);
    return screen;
}

class ControllerModalSlideTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
        root = modalSlideScreen(rootColour);
        window->setRootViewController(root);
    }
    // Read from the window on each use, so the expected positions follow its real size. With a
    // height of 812 the halfway top edge is 406, and the probes at 203 and 609 fall on either side
    // of it.
    double height() const { return window->bounds().height(); }
    // Takes a new snapshot on each call, so a probe shows the slide as it stands at the loop's
    // present time. An older snapshot would miss what advance() has moved since.
    Color pixelAt(double y) const { return PixelProbe(window->snapshot()).at({100, y}); }

    const Color rootColour = Color::rgba(0.2, 0.6, 0.2);
    const Color modalColour = Color::rgba(0.8, 0.2, 0.2);
    std::shared_ptr<ViewController> root;
};

TEST_F(ControllerModalSlideTest, PresentSlidesUpAndDismissSlidesDown) {
    auto modal = modalSlideScreen(modalColour);
    int presented = 0, dismissed = 0;
    root->presentViewController(modal, true, [&] { ++presented; });
    const std::shared_ptr<View> shown = modal->view();
    // The frame takes its final value at once, and only the presentation frame lags behind and
    // moves. Layout code that reads the frame therefore sees the end position even before the
    // slide has begun.
    EXPECT_EQ(shown->frame(), window->bounds());
    EXPECT_EQ(shown->presentationFrame().y(), height());
    advance(kModalSlide / 2);
    EXPECT_NEAR(shown->presentationFrame().y(), height() / 2, 1e-6);
    EXPECT_TRUE(PixelProbe::near(pixelAt(height() / 4), rootColour));
    EXPECT_TRUE(PixelProbe::near(pixelAt(height() * 3 / 4), modalColour));
    EXPECT_EQ(presented, 0);
    // The two halves add up to the full duration plus 1e-6, which puts the clock just past the
    // end, where the completion is due.
    advance(kModalSlide / 2 + kModalJustAfter);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(shown->presentationFrame(), window->bounds());
    EXPECT_TRUE(PixelProbe::near(pixelAt(height() / 4), modalColour));

    modal->dismissViewController(true, [&] { ++dismissed; });
    advance(kModalSlide / 2);
    EXPECT_NEAR(shown->presentationFrame().y(), height() / 2, 1e-6);
    // The view has to stay in the window until the slide is over, or there would be nothing to
    // draw on the way down. It leaves only in the step that also runs the completion.
    EXPECT_EQ(shown->superview().get(), window.get());
    EXPECT_TRUE(PixelProbe::near(pixelAt(height() / 4), rootColour));
    EXPECT_TRUE(PixelProbe::near(pixelAt(height() * 3 / 4), modalColour));
    EXPECT_EQ(dismissed, 0);
    advance(kModalSlide / 2 + kModalJustAfter);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(shown->superview(), nullptr);
    EXPECT_TRUE(PixelProbe::near(pixelAt(height() * 3 / 4), rootColour));

    // Shown again, it comes up from the bottom again.
    root->presentViewController(modal, true);
    EXPECT_EQ(shown->presentationFrame().y(), height());
    advance(kModalSlide + kModalJustAfter);
    EXPECT_EQ(shown->presentationFrame(), window->bounds());
}

TEST_F(ControllerModalSlideTest, DismissingAChainSlidesEveryPresentedViewDown) {
    auto first = modalSlideScreen(modalColour);
    auto second = modalSlideScreen(Color::rgba(0.2, 0.2, 0.8));
    root->presentViewController(first, false);
    first->presentViewController(second, false);
    EXPECT_EQ(second->view()->presentationFrame(), window->bounds()); // not animated: in place at once
    // The call goes to the bottom of the chain, yet both presented views move together: halfway
    // through, each has its top at half the height, rather than the second leaving before the
    // first starts.
    root->dismissViewController(true);
    advance(kModalSlide / 2);
    for (const auto& presented : {first, second}) {
        EXPECT_NEAR(presented->view()->presentationFrame().y(), height() / 2, 1e-6);
    }
    advance(kModalSlide / 2 + kModalJustAfter);
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->superview(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
