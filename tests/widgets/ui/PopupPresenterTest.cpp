// The pop-up presenter: its three modes from start to rest, the mask (tint,
// frost, tap to dismiss or not), keyboard avoidance, and pop-ups shown one
// over another.

#include "Button.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "PopupTestSupport.h"
#include "QV_ContentModification_QVView.h"
#include "TextField.h"
#include "Toast.h"
#include "UIView+CustomAlertView.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using Presenter = UIView_CustomAlertView;

namespace {

// The three modes and how long each takes to come in and to go.
struct PresenterModeCase {
    const char* name;
    int64_t mode;
    // Holds for both directions, so a test can advance by half of it to look at a pop-up on its
    // way in or out.
    double duration;
};
// The mode loops take their cases from here. Their switch statements name the centred and
// from-the-top modes and treat anything else as the sheet, so a further mode would need its own
// branch there as well.
std::vector<PresenterModeCase> presenterModes() {
    return {{"centred", Presenter::kModeCentred, Presenter::kZoomDuration},
            {"from the top", Presenter::kModeFromTop, Presenter::kSpringDuration},
            {"bottom sheet", Presenter::kModeBottomSheet, Presenter::kSpringDuration}};
}

// The presenter is called through static functions and keeps its state per shown pop-up: a mask of
// its own, the mode, and the listening to the keyboard. The tests show a panel, move the clock by
// the mode's duration, and compare the values at rest with the presentation values, which are what
// the screen shows during an animation.
class PopupPresenterTest : public WidgetViewsTest {
protected:
    // A white panel of that size, not in any view yet.
    static std::shared_ptr<platform::View> panel(double width, double height) {
        // The origin does not matter, because the presenter places the panel; its size is what the
        // expected frames build on.
        auto view = std::make_shared<platform::View>(Rect(0, 0, width, height));
        view->setBackgroundColor(Color::whiteColor());
        return view;
    }
    // A panel with a text field along its top.
    static std::shared_ptr<platform::View> panelWithField(double width, double height,
                                                          std::shared_ptr<platform::TextField>* field) {
        // The field is handed back through the pointer, since the keyboard tests have to tap it
        // and later take the focus from it.
        auto view = panel(width, height);
        *field = std::make_shared<platform::TextField>(Rect(10, 10, width - 20, 40));
        view->addSubview(*field);
        return view;
    }
    static void show(const std::shared_ptr<platform::View>& view, int64_t mode, double alpha = 0.5, bool blur = false) {
        // The null argument is the parent view, so these pop-ups go into the window.
        Presenter::showInWindowWithModeInViewBgAlphaNeedEffectView(view, mode, nullptr, alpha, blur);
    }
    // The longest show or hide of any mode.
    void settle() { advance(Presenter::kSpringDuration + 0.01); }
    // A 200 x 100 panel shown in the mode, at rest.
    std::shared_ptr<platform::View> shownPanel(int64_t mode) {
        auto view = panel(200, 100);
        show(view, mode);
        settle();
        return view;
    }

    size_t keyboardObservers() const {
        // Adds up the observers of both notifications: 2 for one shown pop-up, 0 once it is
        // dismissed. It counts whatever is registered with the default centre, so another listener
        // in the fixture would shift the expected numbers.
        return platform::NotificationCenter::defaultCenter().observerCount(platform::kKeyboardWillShowNotification) +
               platform::NotificationCenter::defaultCenter().observerCount(platform::kKeyboardWillHideNotification);
    }
    // A point of the mask that no pop-up covers.
    static constexpr Point kMaskPoint{187.5, 30};
};

// ---- the three modes --------------------------------------------------------------------

TEST_F(PopupPresenterTest, EachModeMovesFromItsStartToItsRestingFrame) {
    const auto modes = presenterModes();
    for (const auto& screen : popupScreenCases()) {
        // Must come before the sizes are read, because the window's bounds depend on the profile.
        popupUseScreen(screen.profile, window, driver);
        const double W = window->bounds().width();
        const double H = window->bounds().height();
        for (const auto& m : modes) {
            SCOPED_TRACE(std::string(screen.name) + ", " + m.name);
            // The sheet spans the window, as its expected frames start at x 0; the other two are
            // narrower, so that centring shows in their x.
            const double w = m.mode == Presenter::kModeBottomSheet ? W : 300;
            auto popup = panel(w, 200);
            show(popup, m.mode);
            ASSERT_EQ(popup->superview().get(), window.get());
            auto mask = Presenter::maskOf(*popup);
            ASSERT_TRUE(mask);
            EXPECT_EQ(mask->superview().get(), window.get());
            EXPECT_EQ(mask->frame(), window->bounds());
            EXPECT_EQ(mask->tag(), Presenter::kMaskTag);
            EXPECT_EQ(mask->backgroundColor(), Color::blackColor().withAlpha(0.5));
            // Two alphas are at work: the tint's 0.5 sits in the background colour from the start,
            // while the fade runs on the view's own alpha from 0 to 1.
            EXPECT_EQ(mask->presentationAlpha(), 0);
            // The pop-up stands above its mask.
            EXPECT_EQ(window->subviews().back(), popup);

            // Where each mode starts.
            const Rect centred((W - w) / 2, (H - 200) / 2, w, 200);
            // Checked before the clock moves. The centred pop-up starts as a tenth of its size in
            // the middle, 300 x 200 showing as 30 x 20, and invisible. The others start just
            // outside the window: at y -200 with the bottom edge on the window's top, or at y H
            // with the top edge on its bottom.
            switch (m.mode) {
            case Presenter::kModeCentred:
                EXPECT_EQ(popup->presentationCenter(), window->bounds().center());
                EXPECT_EQ(popup->presentationTransform(), platform::AffineTransform::scaling(0.1, 0.1));
                EXPECT_EQ(popup->presentationAlpha(), 0);
                break;
            case Presenter::kModeFromTop: EXPECT_EQ(popup->presentationFrame(), Rect((W - w) / 2, -200, w, 200)); break;
            default: EXPECT_EQ(popup->presentationFrame(), Rect(0, H, w, 200)); break;
            }
            // Half-way it is on its way.
            advance(m.duration / 2);
            EXPECT_GT(mask->presentationAlpha(), 0);
            // The presentation frame is still travelling while frame() holds another value, so an
            // animation is really running.
            EXPECT_NE(popup->presentationFrame(), popup->frame());
            // And where it rests: the centre, or the bottom edge with 5
            // points below it.
            advance(m.duration / 2);
            // The sheet's top is at H - 195 with a height of 200, so 5 points hang below the
            // window: on a height of 812 it runs from 617 to 817. The centred rest there is y (812
            // - 200) / 2 = 306.
            const Rect rest = m.mode == Presenter::kModeBottomSheet ? Rect(0, H - 195, w, 200) : centred;
            EXPECT_EQ(popup->frame(), rest);
            EXPECT_EQ(popup->presentationFrame(), rest);
            EXPECT_EQ(popup->presentationAlpha(), 1);
            EXPECT_EQ(mask->presentationAlpha(), 1);
            // The two halves make up exactly the mode's duration, so nothing may still be running
            // here.
            EXPECT_FALSE(popup->hasAnimations());

            Presenter::hideView(popup);
            // Waits out the removal, so the next mode starts in a window without this pop-up and
            // its mask.
            settle();
            EXPECT_FALSE(popup->superview());
            EXPECT_FALSE(mask->superview());
        }
    }
}

TEST_F(PopupPresenterTest, EachModeLeavesItsOwnWayAndTakesItsMaskAlong) {
    const auto modes = presenterModes();
    const double H = window->bounds().height();
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        auto popup = panel(300, 200);
        // The sheet is 300 wide here as well; the presenter neither stretches nor centres it,
        // hence x 0 and width 300 below.
        show(popup, m.mode);
        settle();
        auto mask = Presenter::maskOf(*popup);
        // Needed for its x: the pop-up that came from the top leaves straight down through the
        // bottom edge, keeping its column.
        const Rect shown = popup->frame();
        // A tap on the mask dismisses.
        ASSERT_EQ(driver->tapAt(kMaskPoint), mask);
        // Counts as dismissed from the tap on, although both views stay in the window until the
        // animation has ended.
        EXPECT_FALSE(Presenter::isPresented(*popup));
        // No time has passed since the tap, yet the view's own values are already those of the
        // end: a tenth of the size and transparent, or a top edge at H. What is drawn follows over
        // the duration.
        switch (m.mode) {
        case Presenter::kModeCentred:
            EXPECT_EQ(popup->transform(), platform::AffineTransform::scaling(0.1, 0.1));
            EXPECT_EQ(popup->alpha(), 0);
            break;
        case Presenter::kModeFromTop: EXPECT_EQ(popup->frame(), Rect(shown.x(), H, 300, 200)); break;
        default: EXPECT_EQ(popup->frame(), Rect(0, H, 300, 200)); break;
        }
        advance(m.duration / 2);
        EXPECT_TRUE(popup->superview());
        EXPECT_LT(mask->presentationAlpha(), 1);
        EXPECT_GT(mask->presentationAlpha(), 0);
        // The extra hundredth lets the end of the animation run, which is what removes the pop-up
        // and the mask.
        advance(m.duration / 2 + 0.01);
        EXPECT_FALSE(popup->superview());
        EXPECT_FALSE(mask->superview());
        // Whole again for another showing.
        EXPECT_EQ(popup->transform(), platform::AffineTransform::identity());
        // Without this reset a centred panel shown again would still be scaled to a tenth and
        // transparent.
        EXPECT_EQ(popup->alpha(), 1);
    }
}

TEST_F(PopupPresenterTest, AParentViewTakesTheMaskAndTheCentredPopup) {
    auto parent = add(panel(300, 400));
    // Moved off the window's origin on purpose: the pop-up's frame is in the parent's coordinates,
    // (300 - 100) / 2 = 100 and (400 - 80) / 2 = 160, so the 40 and 100 must not enter into it.
    parent->setFrame(Rect(40, 100, 300, 400));
    auto popup = panel(100, 80);
    // An alpha of -1 asks for the default tint.
    Presenter::showInWindowWithModeInViewBgAlphaNeedEffectView(popup, Presenter::kModeCentred, parent, -1, false);
    settle();
    EXPECT_EQ(popup->superview(), parent);
    EXPECT_EQ(Presenter::maskOf(*popup)->superview(), parent);
    // In the middle of the parent, wherever the parent stands.
    EXPECT_EQ(popup->frame(), Rect(100, 160, 100, 80));
    // A sheet goes into the window all the same.
    auto sheet = panel(375, 100);
    Presenter::showInWindowWithModeInViewBgAlphaNeedEffectView(sheet, Presenter::kModeBottomSheet, parent, -1, false);
    EXPECT_EQ(sheet->superview().get(), window.get());
    EXPECT_EQ(Presenter::maskOf(*sheet)->superview(), parent);
}

TEST_F(PopupPresenterTest, ToastsAndAlertsShownBeforeStayAboveThePopup) {
    // Five seconds keep the toast up while the pop-up is shown after it. A plain addSubview would
    // put the pop-up on top, so the order below shows that the presenter makes room for it.
    auto toast = platform::Toast::show("已复制", 5);
    auto popup = panel(200, 100);
    show(popup, Presenter::kModeBottomSheet);
    const auto& order = window->subviews();
    // The indices below count back from the end of an unsigned size, so fewer than three views
    // would wrap around.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.back(), toast->presentationView());
    EXPECT_EQ(order[order.size() - 2], popup);
    EXPECT_EQ(order[order.size() - 3], Presenter::maskOf(*popup));
}

// ---- the mask --------------------------------------------------------------------------

TEST_F(PopupPresenterTest, TheMaskIsTintedFrostedAndDismissesUnlessForbidden) {
    // White makes the tint easy to compute: black with alpha a over it leaves 1 - a.
    window->setBackgroundColor(Color::whiteColor());
    struct Case {
        const char* name;
        double alpha;
        bool blur;
        bool noTap;
        Color seen; // the white window under the mask
    };
    // A tint of 0.8 leaves white(0.2), and -1 gives the same 0.5 as the default. Frost darkens
    // further, 0.5 * 0.82 = 0.41. At 0 the mask cannot be seen but must still be hit by a tap.
    const std::vector<Case> cases = {
        {"default tint", -1, false, false, Color::white(0.5)},
        {"a tint of its own", 0.8, false, false, Color::white(0.2)},
        {"no tint still catches taps", 0, false, false, Color::whiteColor()},
        {"frosted", 0.5, true, false, Color::white(0.5 * 0.82)},
        {"tap dismissal forbidden", 0.5, false, true, Color::white(0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = panel(200, 100);
        Presenter::showInWindowWithModeInViewBgAlphaNeedEffectViewCancelGestur(popup, Presenter::kModeCentred, nullptr,
                                                                               c.alpha, c.blur, c.noTap);
        settle();
        auto mask = Presenter::maskOf(*popup);
        ASSERT_TRUE(mask);
        // The frost is a subview of the mask, and the mask has no other; without frost it has
        // none.
        ASSERT_EQ(mask->subviews().size(), c.blur ? 1u : 0u);
        if (c.blur) {
            EXPECT_EQ(mask->subviews()[0]->alpha(), Presenter::kBlurAlpha);
            EXPECT_EQ(mask->subviews()[0]->backdropBlur(), Presenter::kBlurRadius);
        }
        // Taken after the fade has ended, as a snapshot on the way would show a lighter tint.
        PixelProbe probe(window->snapshot());
        EXPECT_TRUE(PixelProbe::near(probe.at(kMaskPoint), c.seen, 0.05)) << PixelProbe::describe(probe.at(kMaskPoint));
        // The pop-up itself is not dimmed.
        EXPECT_TRUE(PixelProbe::near(probe.at(window->bounds().center()), Color::whiteColor()));

        // The mask is hit even when dismissal is forbidden, so the tap does not reach the screen
        // below; the flag merely stops it from closing the pop-up.
        EXPECT_EQ(driver->tapAt(kMaskPoint), mask);
        settle();
        EXPECT_EQ(static_cast<bool>(popup->superview()), c.noTap);
        if (c.noTap) {
            // Only the pop-up's own way out closes it.
            Presenter::hideView(popup);
            settle();
            EXPECT_FALSE(popup->superview());
            EXPECT_FALSE(mask->superview());
        }
    }
    // A later show without the flag may be tapped away again.
    auto popup = shownPanel(Presenter::kModeCentred);
    // A new panel, so this shows that the flag belongs to one showing and does not linger in state
    // shared between pop-ups.
    driver->tapAt(kMaskPoint);
    settle();
    EXPECT_FALSE(popup->superview());
}

TEST_F(PopupPresenterTest, AModeOutsideTheThreeShowsNothing) {
    for (const int64_t mode : {int64_t{3}, int64_t{-1}}) {
        SCOPED_TRACE(mode);
        auto popup = panel(200, 100);
        show(popup, mode);
        EXPECT_FALSE(popup->superview());
        EXPECT_FALSE(Presenter::isPresented(*popup));
        EXPECT_FALSE(driver->findByTag(Presenter::kMaskTag));
        // An unknown mode must leave nothing behind: no mask in the window and no observer in the
        // notification centre.
        EXPECT_EQ(keyboardObservers(), 0u);
        // Both ways out are then called on a view that was never shown, and have to cope with
        // there being no mask for it.
        Presenter::tapBgView(popup);
        Presenter::hideView(popup);
        EXPECT_FALSE(popup->superview());
    }
}

TEST_F(PopupPresenterTest, APopupTakenAwayByOthersTakesItsMaskAlongWhenDismissed) {
    auto popup = shownPanel(Presenter::kModeFromTop);
    auto mask = Presenter::maskOf(*popup);
    // The mask is a sibling of the pop-up, not its parent, so it stays in the window, and so does
    // the presenter's record of the showing.
    popup->removeFromSuperview();
    // The mask would otherwise cover the screen for good.
    driver->tapAt(kMaskPoint);
    // Gone without any time passing: with the pop-up already out of the window, the tap has no
    // animation to wait for.
    EXPECT_FALSE(mask->superview());
    EXPECT_FALSE(Presenter::isPresented(*popup));
    EXPECT_EQ(keyboardObservers(), 0u);
}

TEST_F(PopupPresenterTest, TheFadingWayOutTakesTheMaskAwayFirst) {
    auto popup = shownPanel(Presenter::kModeCentred);
    auto mask = Presenter::maskOf(*popup);
    // Unlike hideView, this fades the mask while the pop-up stays fully opaque; at the end both
    // are removed together.
    Presenter::hideAnimationFinish(popup);
    advance(Presenter::kFadeOutDuration / 2);
    EXPECT_LT(mask->presentationAlpha(), 1);
    EXPECT_EQ(popup->presentationAlpha(), 1);
    advance(Presenter::kFadeOutDuration / 2 + 0.01);
    EXPECT_FALSE(mask->superview());
    EXPECT_FALSE(popup->superview());
}

// ---- two pop-ups ---------------------------------------------------------------------------

TEST_F(PopupPresenterTest, ASecondPopupKeepsTheFirstAndItsMask) {
    // A view of the screen that happens to carry the mask's tag.
    auto stranger = add(panel(50, 50));
    // A presenter that looked its masks up by tag could take this view for one and remove it. At
    // 50 x 50 in the corner it stays clear of kMaskPoint, so the taps below still land on the
    // masks.
    stranger->setTag(Presenter::kMaskTag);
    for (const auto& screen : popupScreenCases()) {
        SCOPED_TRACE(screen.name);
        popupUseScreen(screen.profile, window, driver);
        // Added after the profile switch, so that it is in the window the pop-ups of this pass
        // use.
        window->addSubview(stranger);
        const double H = window->bounds().height();
        auto prompt = panel(300, 200);
        auto sheet = panel(window->bounds().width(), 150);
        show(prompt, Presenter::kModeFromTop);
        settle();
        show(sheet, Presenter::kModeBottomSheet);
        settle();
        auto promptMask = Presenter::maskOf(*prompt);
        auto sheetMask = Presenter::maskOf(*sheet);
        ASSERT_TRUE(promptMask && sheetMask);
        EXPECT_NE(promptMask, sheetMask);
        // Listed in the order shown, the latest last.
        EXPECT_EQ(Presenter::presentedViews(), (std::vector<std::shared_ptr<platform::View>>{prompt, sheet}));
        // Stacked in show order: prompt's mask, prompt, sheet's mask, sheet.
        const auto& order = window->subviews();
        // Gives the position among the subviews, where a later one is drawn further up. A missing
        // view gives end(), which compares as above the rest. The list is a reference, so the
        // positions hold until a tap changes the subviews.
        auto at = [&](const std::shared_ptr<platform::View>& v) { return std::find(order.begin(), order.end(), v); };
        EXPECT_LT(at(promptMask), at(prompt));
        EXPECT_LT(at(prompt), at(sheetMask));
        EXPECT_LT(at(sheetMask), at(sheet));
        // 150 high with 5 points below the edge: H - 150 + 5.
        EXPECT_EQ(sheet->frame().y(), H - 145);

        // A tap on the top mask takes the sheet away, only it.
        EXPECT_EQ(driver->tapAt(kMaskPoint), sheetMask);
        settle();
        EXPECT_FALSE(sheet->superview());
        EXPECT_FALSE(sheetMask->superview());
        EXPECT_EQ(prompt->superview().get(), window.get());
        EXPECT_EQ(promptMask->superview().get(), window.get());
        EXPECT_EQ(stranger->superview().get(), window.get());
        EXPECT_TRUE(Presenter::isListeningToKeyboard(*prompt));
        // The sheet took its own two observers away and left the prompt's two in place.
        EXPECT_EQ(keyboardObservers(), 2u);
        // The first one is uncovered and still answers its mask, by its own
        // mode.
        EXPECT_EQ(driver->tapAt(kMaskPoint), promptMask);
        // Read before settling: the prompt's frame is at the bottom edge straight away, the way
        // out of a pop-up that came from the top.
        EXPECT_EQ(prompt->frame().y(), H);
        settle();
        EXPECT_FALSE(prompt->superview());
        EXPECT_FALSE(promptMask->superview());
        EXPECT_EQ(stranger->superview().get(), window.get());
        EXPECT_TRUE(Presenter::presentedViews().empty());
        EXPECT_EQ(keyboardObservers(), 0u);
    }
}

TEST_F(PopupPresenterTest, ShowingAShownPopupAgainStartsItAfresh) {
    // A second show of the same view replaces the first one instead of stacking on it: the old
    // mask leaves at once, without a fade, and there is still a single entry, now with the new
    // mode.
    auto popup = shownPanel(Presenter::kModeCentred);
    auto first = Presenter::maskOf(*popup);
    show(popup, Presenter::kModeBottomSheet);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(Presenter::presentedViews().size(), 1u);
    EXPECT_EQ(Presenter::modeOf(*popup), Presenter::kModeBottomSheet);
    // It would be 4 if the first showing's observers had not been taken away.
    EXPECT_EQ(keyboardObservers(), 2u);
    settle();
    EXPECT_EQ(popup->frame().maxY(), window->bounds().height() + Presenter::kSheetOverhang);
}

// ---- the keyboard ----------------------------------------------------------------------------

TEST_F(PopupPresenterTest, APopupStandsAboveTheKeyboardAndGoesBackToItsPlace) {
    struct Case {
        const char* name;
        int64_t mode;
        double width, height;
    };
    // The heights are chosen so that the pop-ups at rest reach the keyboard on both phones; a
    // shorter one would stay where it is and the expected frame would be wrong.
    const std::vector<Case> cases = {{"centred", Presenter::kModeCentred, 300, 360},
                                     {"from the top", Presenter::kModeFromTop, 300, 360},
                                     {"bottom sheet", Presenter::kModeBottomSheet, 375, 200}};
    for (const auto& screen : popupScreenCases()) {
        popupUseScreen(screen.profile, window, driver);
        const double H = window->bounds().height();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + ", " + c.name);
            std::shared_ptr<platform::TextField> field;
            auto popup = panelWithField(c.width, c.height, &field);
            show(popup, c.mode);
            settle();
            // Taken before the keyboard comes, as the place the pop-up has to return to.
            const Rect rest = popup->frame();
            // The tap gives the field the focus, which brings up the keyboard and with it the
            // notification the presenter listens for.
            ASSERT_TRUE(driver->tap(field));
            ASSERT_TRUE(field->isFirstResponder());
            // Asked for after the focus, per profile, instead of a fixed height.
            const double keyboardTop = window->keyboardFrameFor(*field).y();
            advance(Presenter::kKeyboardDuration);
            // The bottom edge ends 10 points above the keyboard: with its top at 500, a pop-up 360
            // high would go to y 130. The x stays as it was.
            EXPECT_EQ(popup->frame(), Rect(rest.x(), keyboardTop - c.height - 10, c.width, c.height));
            // The keyboard goes: back to the centre, or down to the bottom
            // edge for the sheet.
            field->resignFirstResponder();
            advance(Presenter::kKeyboardDuration);
            EXPECT_EQ(popup->frame(), rest);
            if (c.mode == Presenter::kModeBottomSheet) {
                EXPECT_EQ(rest.y(), H - c.height + 5);
            }
            // Dismissed before the next case, so that one pop-up at a time answers the keyboard.
            Presenter::hideView(popup);
            settle();
        }
    }
}

TEST_F(PopupPresenterTest, OnlyAPopupReachingTheKeyboardMoves) {
    auto popup = panel(300, 100);
    show(popup, Presenter::kModeCentred);
    settle();
    const Rect rest = popup->frame();
    // The notifications are posted by hand here, so that the keyboard's top can be put within a
    // point of the pop-up's edge.
    auto& center = platform::NotificationCenter::defaultCenter();
    const double H = window->bounds().height();
    // A keyboard below the pop-up, then a notification without a frame.
    center.post(platform::kKeyboardWillShowNotification, std::any(),
                nlohmann::json{{"frameEnd", {{"x", 0}, {"y", rest.maxY() + 1}, {"width", 375}, {"height", 300}}}});
    // This one carries a duration but no frame, the next no data at all; neither may move the
    // pop-up.
    center.post(platform::kKeyboardWillShowNotification, std::any(), nlohmann::json{{"duration", 0.25}});
    center.post(platform::kKeyboardWillShowNotification);
    // Time enough for a wrong move to finish, so that it would show in the frame.
    advance(Presenter::kKeyboardDuration);
    EXPECT_EQ(popup->frame(), rest);
    // One whose top is the pop-up's bottom edge moves it.
    center.post(
        platform::kKeyboardWillShowNotification, std::any(),
        nlohmann::json{{"frameEnd", {{"x", 0}, {"y", rest.maxY()}, {"width", 375}, {"height", H - rest.maxY()}}}});
    advance(Presenter::kKeyboardDuration);
    // Touching counts as reaching. With a bottom edge at 456, a keyboard starting at 457 changes
    // nothing, while one starting at 456 lifts the edge to 446.
    EXPECT_EQ(popup->frame().maxY(), rest.maxY() - 10);
}

TEST_F(PopupPresenterTest, EveryWayOutEndsTheKeyboardObservation) {
    for (const bool byMask : {false, true}) {
        SCOPED_TRACE(byMask ? "a tap on the mask" : "hideView");
        std::shared_ptr<platform::TextField> field;
        auto popup = panelWithField(300, 200, &field);
        show(popup, Presenter::kModeBottomSheet);
        settle();
        EXPECT_TRUE(Presenter::isListeningToKeyboard(*popup));
        EXPECT_EQ(keyboardObservers(), 2u);
        if (byMask)
            driver->tapAt(kMaskPoint);
        else
            Presenter::hideView(popup);
        // Checked before settling: the listening ends when the dismissal starts, so a keyboard
        // that goes away during the animation cannot pull the pop-up back.
        EXPECT_EQ(keyboardObservers(), 0u);
        settle();
    }
}

// ---- the pop-up editor, shown the way its owners show it --------------------------------------

TEST_F(PopupPresenterTest, TheEditorDropsInClimbsOverTheKeyboardAndClosesFromItsButtons) {
    // The prompted editor (289 points) reaches the keyboard on both phones.
    for (const auto& screen : popupScreenCases()) {
        SCOPED_TRACE(screen.name);
        popupUseScreen(screen.profile, window, driver);
        const double W = window->bounds().width();
        // 289 is the height of the form with a prompt, and W - 40 leaves 20 points on either side
        // once it is centred.
        auto editor = QV_ContentModification_QVView::initWithFrameTitlePromptContentContentIsEditIsLimit(
            Rect(0, 0, W - 40, 289), "加群验证", "请输入验证信息", "请输入", true, true);
        std::optional<long> chosen;
        // The block is stored in the editor itself, so a strong pointer in it would keep the
        // editor alive for good.
        std::weak_ptr<QV_ContentModification_QVView> weak = editor;
        editor->selectActionBlock = [&chosen, weak](long index, const std::optional<std::string>&) {
            chosen = index;
            if (auto view = weak.lock()) Presenter::hideView(view);
        };
        Presenter::showInWindowWithModeInViewBgAlphaNeedEffectViewCancelGestur(editor, Presenter::kModeFromTop, nullptr,
                                                                               0.5, false, true);
        settle();
        // On a height of 812 the editor rests at y (812 - 289) / 2 = 261.5 and ends at 550.5; on
        // 667 it runs from 189 to 478.
        const Rect rest(20, (window->bounds().height() - 289) / 2, W - 40, 289);
        EXPECT_EQ(editor->frame(), rest);
        ASSERT_TRUE(driver->tap(editor->qv_cTextField));
        advance(Presenter::kKeyboardDuration);
        const double keyboardTop = window->keyboardFrameFor(*editor->qv_cTextField).y();
        // The condition for the climb: the keyboard's top must lie above the editor's bottom edge,
        // otherwise the next check would compare with a move that does not happen.
        EXPECT_LT(keyboardTop, rest.maxY());
        EXPECT_EQ(editor->frame(), Rect(rest.x(), keyboardTop - 10 - 289, W - 40, 289));
        driver->writeSnapshot(std::string("editor-") + screen.name);
        // The join prompt forbids the mask: only its buttons close it.
        driver->tapAt(kMaskPoint);
        EXPECT_TRUE(Presenter::isPresented(*editor));
        // The button reaches hideView through the block set above, since the editor reports the
        // choice and leaves closing to its owner.
        ASSERT_TRUE(driver->tap(editor->button(0)));
        EXPECT_EQ(chosen, 0);
        // The observers are gone as soon as the block has run, while the editor itself leaves
        // during the wait that follows.
        EXPECT_EQ(keyboardObservers(), 0u);
        settle();
        EXPECT_FALSE(editor->superview());
        EXPECT_FALSE(driver->findByTag(Presenter::kMaskTag));
    }
}

TEST_F(PopupPresenterTest, EdgeLinesRunInsideTheFlaggedEdges) {
    auto popup = add(panel(100, 60));
    // The four flags stand for top, left, bottom and right. With no second view the lines go into
    // the pop-up itself.
    Presenter::setBorderWithView(popup, nullptr, true, false, true, true, Color::redColor(), 2);
    auto inner = std::make_shared<platform::View>(Rect(10, 10, 40, 20));
    popup->addSubview(inner);
    // With an inner view given, the line goes into that one and is measured in its bounds, so it
    // starts at (0, 0) although the view stands at (10, 10).
    Presenter::setBorderWithView(popup, inner, false, true, false, false, Color::blueColor(), 1);
    std::vector<Rect> lines;
    // The inner view is a subview of the pop-up too and has to be left out to get the lines alone.
    for (const auto& sub : popup->subviews())
        if (sub != inner) lines.push_back(sub->frame());
    // The lines lie inside the bounds: the bottom one at 60 - 2 = 58, the right one at 100 - 2 =
    // 98. Exactly three also means the call for the inner view added none here.
    EXPECT_EQ(lines, (std::vector<Rect>{Rect(0, 0, 100, 2), Rect(0, 58, 100, 2), Rect(98, 0, 2, 60)}));
    ASSERT_EQ(inner->subviews().size(), 1u);
    EXPECT_EQ(inner->subviews()[0]->frame(), Rect(0, 0, 1, 20));
}

} // namespace
