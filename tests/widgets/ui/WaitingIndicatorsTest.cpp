// The grey wait indicator, the loading overlay and the confirm view.

#include "AlertViewDelegate.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PresentationList.h"
#include "QV_ConfirmView.h"
#include "QV_ZPWaitView.h"
#include "QV_ZPWaitingView.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Color;
using platform::Rect;
using platform::View;

namespace {

// Checks the wait indicator, the loading overlay and the confirm view in the window that comes
// with WidgetViewsTest. An indicator belongs to one parent view and moves when it is given
// another, while the overlay is a single shared object that qv_start puts in the window and
// qv_stop takes out. A confirm view is shown through the PresentationList and reports its answer
// to a delegate, which RecordingDelegate stands in for. Neither the indicator nor the confirm view
// may keep alive the object it was given.
class WaitingIndicatorsTest : public WidgetViewsTest {};

// ---- QV_ZPWaitView -----------------------------------------------------------------------

TEST_F(WaitingIndicatorsTest, WaitViewWithoutParentSitsInTheMiddleOfTheKeyWindow) {
    // Without a parent the key window is used, and the indicator is attached to it straight away.
    // It stays hidden and still until QV_start is called.
    auto wait = QV_ZPWaitView::initWithParent(nullptr);
    EXPECT_EQ(wait->superview().get(), window.get());
    EXPECT_EQ(wait->parent().get(), window.get());
    EXPECT_EQ(wait->style(), platform::ActivityIndicatorViewStyle::Gray);
    const platform::Size screen = platform::Screen::current().size;
    EXPECT_EQ(wait->center(), (platform::Point{screen.width * 0.5, screen.height * 0.5}));
    EXPECT_TRUE(wait->isHidden());
    EXPECT_FALSE(wait->isAnimating());
}

TEST_F(WaitingIndicatorsTest, WaitViewStartsAndStops) {
    auto parent = add(std::make_shared<View>(Rect(0, 100, 200, 120)));
    auto wait = QV_ZPWaitView::initWithParent(parent);
    // The centre is in the parent's own coordinates: 200 / 2 = 100 and 120 / 2 = 60. The parent's
    // own y of 100 plays no part.
    EXPECT_EQ(wait->center(), (platform::Point{100, 60}));
    wait->QV_start();
    EXPECT_TRUE(wait->isAnimating());
    EXPECT_FALSE(wait->isHidden());
    const int phase = wait->phase();
    // One and a half intervals is past the first step and short of the second, so the phase has
    // moved on once and the check does not sit on the edge of a step.
    advance(platform::ActivityIndicatorView::kStepInterval * 1.5);
    EXPECT_NE(wait->phase(), phase);
    wait->QV_stop();
    EXPECT_FALSE(wait->isAnimating());
    EXPECT_TRUE(wait->isHidden());
}

TEST_F(WaitingIndicatorsTest, SettingTheSameParentChangesNothingAndANewOneTakesTheIndicatorOver) {
    auto first = add(std::make_shared<View>(Rect(0, 0, 100, 100)));
    auto second = add(std::make_shared<View>(Rect(0, 200, 300, 40)));
    auto wait = QV_ZPWaitView::initWithParent(first);
    // Setting the same parent again must not add the indicator a second time, so the subview count
    // stays at 1.
    wait->setParent(first);
    EXPECT_EQ(wait->superview(), first);
    EXPECT_EQ(first->subviews().size(), 1u);
    EXPECT_EQ(wait->center(), (platform::Point{50, 50}));

    // The new parent takes the indicator out of the first and centres it again for its own size:
    // 300 / 2 = 150 and 40 / 2 = 20.
    wait->setParent(second);
    EXPECT_EQ(wait->parent(), second);
    EXPECT_EQ(wait->superview(), second);
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_EQ(wait->center(), (platform::Point{150, 20}));
}

TEST_F(WaitingIndicatorsTest, WaitViewDoesNotKeepItsParentAlive) {
    std::weak_ptr<View> gone;
    std::weak_ptr<QV_ZPWaitView> indicator;
    {
        // The parent is not added to the window, so this block holds the only outside reference to
        // it. The parent owns the indicator as a subview, and a strong reference back would be a
        // cycle that kept both alive.
        auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto wait = QV_ZPWaitView::initWithParent(parent);
        // The indicator is left running on purpose: its animation must not keep it alive either.
        wait->QV_start();
        gone = parent;
        indicator = wait;
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(indicator.expired());
}

// ---- QV_ZPWaitingView ---------------------------------------------------------------------

TEST_F(WaitingIndicatorsTest, LoadingOverlayShowsTheLoadingTextWhenNoCaptionIsGiven) {
    auto& overlay = QV_ZPWaitingView::sharedInstance();
    EXPECT_EQ(&overlay, &QV_ZPWaitingView::sharedInstance());
    EXPECT_FALSE(overlay.qv_isShowing());

    overlay.qv_start(std::nullopt);
    EXPECT_TRUE(overlay.qv_isShowing());
    EXPECT_EQ(overlay.superview().get(), window.get());
    EXPECT_FALSE(overlay.isHidden());
    EXPECT_EQ(overlay.caption()->text(), "加载中...");
    EXPECT_TRUE(overlay.aiv()->isAnimating());
    EXPECT_TRUE(driver->findByText("加载中..."));

    // Starting again while the overlay is up only changes the caption, and the window still has
    // one subview.
    overlay.qv_start(std::string("正在上传"));
    EXPECT_EQ(overlay.caption()->text(), "正在上传");
    EXPECT_EQ(window->subviews().size(), 1u);

    // A single stop ends both starts, so starts are not counted and callers need not pair them.
    overlay.qv_stop();
    EXPECT_FALSE(overlay.qv_isShowing());
    EXPECT_FALSE(overlay.superview());
    EXPECT_TRUE(overlay.isHidden());
    EXPECT_FALSE(overlay.aiv()->isAnimating());
}

TEST_F(WaitingIndicatorsTest, LoadingOverlayLayout) {
    auto& overlay = QV_ZPWaitingView::sharedInstance();
    const platform::Size screen = platform::Screen::current().size;
    EXPECT_EQ(overlay.frame(), window->bounds());
    ASSERT_EQ(overlay.subviews().size(), 2u);
    // The dimming is a view of its own because a view's alpha also applies to its subviews. Set on
    // the overlay itself, 0.3 would fade the panel and its caption too.
    const auto& dim = overlay.subviews().front();
    EXPECT_EQ(dim->frame(), window->bounds());
    EXPECT_EQ(dim->backgroundColor(), Color::blackColor());
    EXPECT_DOUBLE_EQ(dim->alpha(), 0.3);
    // The panel is centred vertically only; its x is a fixed 60.
    EXPECT_EQ(overlay.panel()->frame(), Rect(60, (screen.height - 200) * 0.5, 200, 200));
    EXPECT_EQ(overlay.caption()->frame(), Rect(0, 160, 200, 20));
    EXPECT_EQ(overlay.caption()->textColor(), Color::whiteColor());
    EXPECT_EQ(overlay.caption()->textAlignment(), platform::TextAlignment::Center);
    EXPECT_EQ(overlay.caption()->superview(), overlay.panel());
    EXPECT_EQ(overlay.aiv()->style(), platform::ActivityIndicatorViewStyle::WhiteLarge);
    // The indicator is centred in the panel: (200 - 38) / 2 = 81 both ways.
    EXPECT_EQ(overlay.aiv()->frame(), Rect(81, 81, 38, 38));
    EXPECT_EQ(overlay.aiv()->superview(), overlay.panel());
}

class WaitingIndicatorsSmallScreenTest : public WaitingIndicatorsTest {
protected:
    // Overriding the profile runs the test on a screen 667 points high, where the panel's y
    // becomes (667 - 200) * 0.5 = 233.5 and its x stays at 60.
    platform::ScreenProfile screenProfile() const override { return platform::ScreenProfile::phone47(); }
};

TEST_F(WaitingIndicatorsSmallScreenTest, LoadingPanelStartsSixtyPointsFromTheLeftOnEveryScreen) {
    auto& overlay = QV_ZPWaitingView::sharedInstance();
    EXPECT_EQ(overlay.panel()->frame(), Rect(60, (667 - 200) * 0.5, 200, 200));
}

// ---- QV_ConfirmView ---------------------------------------------------------------------------

class RecordingDelegate : public platform::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override {
        clicked.push_back(buttonIndex);
        // The tag is copied during the click, which shows that the alert handed to the delegate is
        // the one that was tagged.
        tag = alert.tag();
    }
    void alertViewDidDismissWithButtonIndex(platform::AlertView&, int buttonIndex) override {
        dismissed.push_back(buttonIndex);
    }
    std::vector<int> clicked;
    std::vector<int> dismissed;
    int tag = 0;
};

TEST_F(WaitingIndicatorsTest, ConfirmViewHandsTheDelegateBackBeforeAnyTap) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto confirm = QV_ConfirmView::make("", "删除这条消息？", delegate, "取消", {"确定"});
    confirm->setTag(7);
    confirm->show();
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_EQ(confirm->delegate(), delegate);
    // By the time show() returns, the delegate has moved from qv_delegate to the alert's own
    // delegate(), so an answer can reach it.
    EXPECT_FALSE(confirm->qv_delegate);

    auto shown = platform::PresentationList::shared().topAnswerableItem();
    ASSERT_EQ(shown.get(), confirm.get());
    EXPECT_EQ(shown->message(), "删除这条消息？");
    // The cancel title comes first and has index 0, so answer(1) below picks "确定". That one answer
    // is reported twice, as a click and as a dismissal.
    EXPECT_EQ(shown->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
    EXPECT_TRUE(shown->answer(1));
    EXPECT_EQ(delegate->clicked, std::vector<int>{1});
    EXPECT_EQ(delegate->dismissed, std::vector<int>{1});
    EXPECT_EQ(delegate->tag, 7);
}

TEST_F(WaitingIndicatorsTest, ConfirmViewWithoutDelegateStillShowsAndAnswers) {
    auto confirm = QV_ConfirmView::make("", "?", {}, "取消", {"确定"});
    confirm->show();
    EXPECT_FALSE(confirm->delegate());
    EXPECT_TRUE(confirm->answer(0));
    EXPECT_FALSE(confirm->isVisible());
}

TEST_F(WaitingIndicatorsTest, ConfirmViewDoesNotKeepItsDelegateAlive) {
    auto delegate = std::make_shared<RecordingDelegate>();
    std::weak_ptr<RecordingDelegate> watch = delegate;
    auto confirm = QV_ConfirmView::make("", "?", delegate, "取消", {"确定"});
    confirm->show();
    // This drops the only strong reference, so the delegate is destroyed while the confirm view is
    // still on show.
    delegate.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(confirm->answer(1)); // nobody to tell, nothing breaks
}

TEST_F(WaitingIndicatorsTest, SkinPassStylesImageViewsButtonsAndLabelsOnly) {
    auto alert = std::make_shared<View>(Rect(0, 0, 300, 200));
    auto imageView = std::make_shared<platform::ImageView>(platform::Image::solidColor(Color::redColor(), {10, 10}));
    auto button = std::make_shared<platform::Button>(Rect(10, 100, 120, 44));
    button->setTitle("确定");
    auto label = std::make_shared<platform::Label>(Rect(0, 0, 100, 20));
    label->setTextColor(Color::redColor());
    label->setShadow(Color::blackColor(), {1, 1}, 1, 1);
    auto other = std::make_shared<View>(Rect(1, 2, 3, 4));
    // A red label one level down would turn black if the pass went into nested views.
    auto nested = std::make_shared<platform::Label>();
    nested->setTextColor(Color::redColor());
    other->addSubview(nested);
    for (const auto& v : std::vector<std::shared_ptr<View>>{imageView, button, label, other}) alert->addSubview(v);

    QV_ConfirmView::applySkin(*alert);

    EXPECT_EQ(imageView->cornerRadius(), 8);
    EXPECT_TRUE(imageView->clipsToBounds());
    // The skin takes away the image that the view was created with, and does not only round its
    // corners.
    EXPECT_FALSE(imageView->image());

    // The top moves down by 11 and the height shrinks by 11, from 100 to 111 and from 44 to 33, so
    // the bottom edge stays at 144.
    EXPECT_EQ(button->frame(), Rect(10, 111, 120, 33));
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 16);
    const Color brown = Color::rgba(82 / 255.0, 30 / 255.0, 4 / 255.0);
    EXPECT_EQ(button->titleColor(platform::ControlState::Normal), brown);
    EXPECT_EQ(button->titleColor(platform::ControlState::Highlighted), brown);

    EXPECT_EQ(label->textColor(), Color::blackColor());

    EXPECT_EQ(other->frame(), Rect(1, 2, 3, 4));
    EXPECT_EQ(nested->textColor(), Color::redColor()); // direct subviews only
}

} // namespace
