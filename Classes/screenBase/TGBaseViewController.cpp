/*
 * Builds the frame a screen stands in (a header bar with title and back button, a footer bar, a
 * scrolling body between them) and takes the screen down again. Heights and flags are read while
 * the frame is built, so they must be set before createHeadAndFoot or createHeadAndFootWithColor;
 * the title and the bar items may come before or after it. The back buttons, a long enough edge
 * swipe and, by pressing the tagged back button, the back key lead to actionQuit, which stops the
 * indicator and the screen's requests before the navigator dismisses it. Buttons and gestures hold
 * the screen weakly, so the screen must be owned by a shared_ptr before they are made.
 */
#include "TGBaseViewController.h"

#include "AnimationOptions.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_SkinManage.h"
#include "QV_ZPProgressIndicator.h"
#include "Screen.h"
#include "ScreenEdgePanGestureRecognizer.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "View.h"
#include "Window.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// A 20-point status bar is not tall. The answer picks the header and footer heights and also the
// fixed offsets in the header, such as the title's top at 32 or 56, so these have to change
// together.
bool tgBaseTallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

// The bar items' place: 7 points in from the side, centred in the 44-point
// bar under the status bar.
constexpr double kTgBaseBarItemInset = 7;
constexpr double kTgBaseBarItemWidth = 65;
// With the inset of 7 above it, a height of 30 leaves 7 below: 7 + 30 + 7 = 44.
constexpr double kTgBaseBarItemHeight = 30;
// The item's width plus the inset, 65 + 7. On a 375-point wide view the right item starts at 303
// and ends at 368, 7 points from the edge; a change to either number has to be made here too.
constexpr double kTgBaseRightBarItemFromEdge = 72;

// The app's navigator: the one the screen is stacked in, else the key
// window's root.
ZPNavigation* tgBaseNavigatorOf(const platform::ViewController& screen) {
    // The cast gives null both for a screen in no stack and for one in a stack of another kind;
    // either way the key window's root is tried next. The result is not owned and may be null.
    if (auto* navigation = dynamic_cast<ZPNavigation*>(screen.navigationController())) return navigation;
    platform::Window* window = platform::Window::keyWindow();
    return window ? dynamic_cast<ZPNavigation*>(window->rootViewController().get()) : nullptr;
}

// The front-most shown, enabled back button under `view` (the last
// subview is in front), or none.
std::shared_ptr<platform::Button> tgBaseFrontBackButton(const std::shared_ptr<platform::View>& view) {
    // A hidden or almost transparent view rules out everything under it, since its subviews can't
    // be seen either.
    if (!view || view->isHidden() || view->alpha() <= 0.01) return nullptr;
    const std::vector<std::shared_ptr<platform::View>> subviews = view->subviews();
    // Subviews are searched before the view itself, because they are drawn over it.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto found = tgBaseFrontBackButton(*it)) return found;
    }
    if (view->tag() != TGBaseViewController::kBackButtonTag) return nullptr;
    auto button = std::dynamic_pointer_cast<platform::Button>(view);
    // A tagged view that is disabled or no button counts as not found, and the callers up the tree
    // go on to the views behind it.
    return button && button->isEnabled() && button->isUserInteractionEnabled() ? button : nullptr;
}

} // namespace

// The constructors store this value, so a status bar that changes height later does not alter the
// frame of a screen already made.
int32_t TGBaseViewController::standardHeaderHeight() {
    return tgBaseTallStatusBar() ? kHeaderHeightTall : kHeaderHeight;
}

int32_t TGBaseViewController::standardFooterHeight() {
    return tgBaseTallStatusBar() ? kFooterHeightTall : kFooterHeight;
}

void TGBaseViewController::endEditingInKeyWindow() {
    platform::Window* window = platform::Window::keyWindow();
    if (!window) return;
    if (platform::View* responder = window->firstResponder()) responder->resignFirstResponder();
}

// Making a screen closes the keyboard of whatever is being edited in the key window, even if the
// new screen is never shown.
TGBaseViewController::TGBaseViewController()
    : qv_heightFooter(standardFooterHeight()), qv_heightHeader(standardHeaderHeight()) {
    endEditingInKeyWindow();
}

// Runs the default constructor first, keyboard closing included, then replaces its footer height;
// with 0, buildFrame makes no footer.
TGBaseViewController::TGBaseViewController(ScreenDefaults) : TGBaseViewController() {
    qv_isGotoBack = true;
    qv_heightFooter = 0;
}

// Unlike the other constructors, this one leaves the keyboard alone and takes a fixed footer
// height whatever the status bar.
TGBaseViewController::TGBaseViewController(std::string nibName, std::string nibBundle)
    : qv_heightFooter(kNibFooterHeight), qv_heightHeader(standardHeaderHeight()), nibName_(std::move(nibName)),
      nibBundle_(std::move(nibBundle)) {}

std::shared_ptr<TGBaseViewController> TGBaseViewController::initWithNibName(std::string nibName,
                                                                            std::string nibBundle) {
    // The screen is owned from the start this way, which weak_from_this needs for the buttons, the
    // observers and the edge swipe.
    return std::make_shared<TGBaseViewController>(std::move(nibName), std::move(nibBundle));
}

TGBaseViewController::~TGBaseViewController() {
    // What is left under the screen as owner would never be called again;
    // this only frees it now.
    platform::NotificationCenter::defaultCenter().removeObserver(weak_from_this());
}

void TGBaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Set only here, so code that may run before the view has loaded checks wait for null first.
    wait = QV_ZPProgressIndicator::sharedInstance();
}

void TGBaseViewController::setTitle(std::string title) {
    // The label gets its copy before the string is moved away below. With no header yet only the
    // base keeps the title, and addTitle reads it from there.
    if (qv_headerTitle) qv_headerTitle->setText(title);
    ViewController::setTitle(std::move(title));
}

// ---- the frame

void TGBaseViewController::createHeadAndFoot() { buildFrame(std::nullopt); }

void TGBaseViewController::createHeadAndFootWithColor(platform::Color color) { buildFrame(color); }

// Without a colour the standard header is made, with one the coloured header. A height of 0 or
// less leaves its bar out and takes no room from the body: a root 800 high with a header of 64 and
// no footer gives a body at y 64, 736 high.
void TGBaseViewController::buildFrame(const std::optional<platform::Color>& headerColor) {
    std::shared_ptr<platform::View> root = view();
    const double width = root->bounds().width();
    // Rounded down so that the footer starts on a whole point when its height is whole: 667.5 with
    // a footer of 50 puts it at 617, not 617.5.
    const double height = std::floor(root->bounds().height());
    const double header = std::max(0, qv_heightHeader);
    const double footer = std::max(0, qv_heightFooter);
    if (qv_heightHeader > 0) {
        if (headerColor)
            createHeaderViewWithColor(*headerColor);
        else
            createHeaderView();
        root->addSubview(qv_tableHeader);
    }
    if (qv_heightFooter > 0) {
        createFooterView();
        root->addSubview(qv_tableFooter);
        // createFooterView lays the bar out at y 0; it gets its place at the bottom only here.
        qv_tableFooter->setFrame(platform::Rect(0, height - footer, width, footer));
    }
    // The coloured frame always has its (white) body.
    if (!headerColor && qv_isNotCreateqv_tableBody) return;
    const double bodyHeight = height - header - footer;
    qv_tableBody = std::make_shared<platform::ScrollView>(platform::Rect(0, header, width, bodyHeight));
    qv_tableBody->setUserInteractionEnabled(true);
    qv_tableBody->setBackgroundColor(headerColor ? platform::Color::whiteColor()
                                                 : UIFactory::sharedUIFactory().globalBgColor);
    qv_tableBody->setShowsVerticalScrollIndicator(false);
    qv_tableBody->setShowsHorizontalScrollIndicator(false);
    // Half a point taller than the visible part, so the body can be scrolled vertically even when
    // its content is short; the equal width keeps it from scrolling sideways.
    qv_tableBody->setContentSize({width, bodyHeight + 0.5});
    root->addSubview(qv_tableBody);
}

// The screen keeps the button and the button keeps this action, so a strong reference here would
// form a cycle and the screen would never be freed. Calling through the member pointer still
// reaches a subclass's override when the hook is virtual.
std::shared_ptr<platform::Button> TGBaseViewController::makeHookButton(platform::Rect frame,
                                                                     void (TGBaseViewController::*hook)()) {
    auto button = std::make_shared<platform::Button>(frame);
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, hook](platform::Control&) {
        if (auto self = weak.lock()) (static_cast<TGBaseViewController&>(*self).*hook)();
    });
    return button;
}

// qv_tableHeader must exist already, as the label is added to it at the end. The label keeps 60
// points free on both sides, so the centred text stays clear of the back button: 255 wide on a
// 375-point screen.
void TGBaseViewController::addTitle(platform::Color color, const platform::Font& font) {
    const double width = platform::Screen::width();
    qv_headerTitle = std::make_shared<ZPLabel>(platform::Rect(60, tgBaseTallStatusBar() ? 56 : 32, width - 120, 20));
    qv_headerTitle->setBackgroundColor(platform::Color::clearColor());
    qv_headerTitle->setTextAlignment(platform::TextAlignment::Center);
    qv_headerTitle->setTextColor(color);
    qv_headerTitle->setFont(font);
    qv_headerTitle->setText(title());
    qv_headerTitle->setUserInteractionEnabled(true);
    // A tap on the title goes to QV_actionTitle; the title does not dim.
    if (auto self = std::static_pointer_cast<TGBaseViewController>(weak_from_this().lock())) {
        qv_headerTitle->setDidTouch({self, &TGBaseViewController::QV_actionTitle});
    }
    qv_headerTitle->qv_changeAlpha = false;
    qv_tableHeader->addSubview(qv_headerTitle);
}

void TGBaseViewController::createHeaderView() {
    const double width = platform::Screen::width();
    const platform::Rect bar(0, 0, width, qv_heightHeader);
    qv_tableHeader = std::make_shared<platform::View>(bar);
    auto background = std::make_shared<platform::ImageView>(bar);
    background->setBackgroundColor(UIFactory::sharedUIFactory().navigatorBgColor());
    background->setUserInteractionEnabled(true);
    // Added first, so that the title, the back button and the bar items lie in front of it.
    qv_tableHeader->addSubview(background);

    addTitle(UIFactory::sharedUIFactory().navigatorTitleColor, UIFactory::sharedUIFactory().navigatorTitleFont());

    if (qv_isGotoBack) {
        qv_gotoBackBtn = makeHookButton(platform::Rect(4, tgBaseTallStatusBar() ? 44 : 20, 40, 40),
                                        &TGBaseViewController::actionQuit);
        qv_gotoBackBtn->setImage(QV_SkinManage::imageNamed(kBackImage));
        // handleBack finds the button by this tag.
        qv_gotoBackBtn->setTag(kBackButtonTag);
        qv_tableHeader->addSubview(qv_gotoBackBtn);
    }
    // Items set before the header existed could not be placed by their setters, so it is done now.
    placeBarItem(leftBarButtonItem_, true);
    placeBarItem(rightBarButtonItem_, false);
}

// The colour is painted on the bar itself, without a background view, and the title is black
// whatever the colour.
void TGBaseViewController::createHeaderViewWithColor(platform::Color color) {
    const double width = platform::Screen::width();
    qv_tableHeader = std::make_shared<platform::View>(platform::Rect(0, 0, width, qv_heightHeader));
    qv_tableHeader->setBackgroundColor(color);

    addTitle(platform::Color::blackColor(), platform::Font::named("PingFangSC-Medium", 17));

    if (qv_isGotoBack) {
        qv_gotoBackBtn = makeHookButton(platform::Rect(8, tgBaseTallStatusBar() ? 50 : 26, 31, 31),
                                        &TGBaseViewController::actionQuit);
        qv_gotoBackBtn->setBackgroundImage(QV_SkinManage::imageNamed(kColoredBackImage));
        qv_tableHeader->addSubview(qv_gotoBackBtn);
    }
    placeBarItem(leftBarButtonItem_, true);
    placeBarItem(rightBarButtonItem_, false);
}

void TGBaseViewController::createFooterView() {
    const double width = platform::Screen::width();
    qv_tableFooter = std::make_shared<platform::View>(platform::Rect(0, 0, width, qv_heightFooter));
    auto line = std::make_shared<platform::View>(platform::Rect(0, 0, width, 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    qv_tableFooter->addSubview(line);
    // A screen with a back button gets a footer with just the line; the two footer buttons are not
    // made, so code that uses them has to allow for null.
    if (qv_isGotoBack) return;

    qv_footerBtnMid = makeHookButton(platform::Rect((width - 76) / 2, 6, 76, 36), &TGBaseViewController::onSing);
    qv_footerBtnMid->setBackgroundImage(QV_SkinManage::imageNamed(kFooterMidImage));
    qv_footerBtnMid->setBackgroundImage(QV_SkinManage::imageNamed(kFooterMidPressedImage),
                                        platform::ControlState::Highlighted);
    qv_tableFooter->addSubview(qv_footerBtnMid);

    // 53 wide and starting 58 from the right side, the button ends 5 points short of the edge.
    qv_footerBtnRight = makeHookButton(platform::Rect(width - 58, 8, 53, 33), &TGBaseViewController::onBtnRight);
    qv_footerBtnRight->setBackgroundImage(QV_SkinManage::imageNamed(kFooterRightImage));
    qv_footerBtnRight->setBackgroundImage(QV_SkinManage::imageNamed(kFooterRightPressedImage),
                                          platform::ControlState::Highlighted);
    qv_tableFooter->addSubview(qv_footerBtnRight);
}

// ---- header items

void TGBaseViewController::setLeftBarButtonItem(platform::BarButtonItemRef item) {
    // The old item's view leaves the header unless the same item is set again, which just places
    // it anew. Null clears the item.
    if (leftBarButtonItem_ && leftBarButtonItem_ != item && leftBarButtonItem_->customView()) {
        leftBarButtonItem_->customView()->removeFromSuperview();
    }
    leftBarButtonItem_ = std::move(item);
    placeBarItem(leftBarButtonItem_, true);
}

void TGBaseViewController::setRightBarButtonItem(platform::BarButtonItemRef item) {
    if (rightBarButtonItem_ && rightBarButtonItem_ != item && rightBarButtonItem_->customView()) {
        rightBarButtonItem_->customView()->removeFromSuperview();
    }
    rightBarButtonItem_ = std::move(item);
    placeBarItem(rightBarButtonItem_, false);
}

// Does nothing for an item without a view of its own or before the header is built. Under a
// 20-point status bar the item sits at y 27.
void TGBaseViewController::placeBarItem(const platform::BarButtonItemRef& item, bool left) {
    if (!item || !item->customView() || !qv_tableHeader) return;
    const double y = platform::Screen::statusBarHeight() + kTgBaseBarItemInset;
    const double x = left ? kTgBaseBarItemInset : view()->bounds().width() - kTgBaseRightBarItemFromEdge;
    item->customView()->setFrame(platform::Rect(x, y, kTgBaseBarItemWidth, kTgBaseBarItemHeight));
    qv_tableHeader->addSubview(item->customView());
}

// ---- leaving

void TGBaseViewController::qv_addObserver(const std::string& name, platform::NotificationCenter::Handler handler) {
    // The observer is registered by weak reference, so an observation does not keep the screen
    // alive.
    if (qv_isOwnedForObserving(name))
        platform::NotificationCenter::defaultCenter().addObserver(weak_from_this(), name, std::move(handler));
}

bool TGBaseViewController::qv_isOwnedForObserving(std::string_view name) const {
    // While a constructor runs, no shared_ptr owns the screen yet and weak_from_this is empty;
    // observing has to wait until the screen has been made.
    if (!weak_from_this().expired()) return true;
    ZPLOG_WARN("TGBaseViewController: {} is observed before the screen is owned; nothing registered", name);
    return false;
}

// A refusal and a transport error both stop the wait indicator, so a failed request does not leave
// it running. No handler for success is set here.
ZPReplyBuilder TGBaseViewController::reply() {
    // The reply runs these only while the screen lives.
    return zpreply(weak_from_this())
        .onFail([this](const nlohmann::json&) {
            stopWaiting();
            return 1;
        })
        .onError([this](const ZPConnectionError&) {
            stopWaiting();
            return 1;
        });
}

void TGBaseViewController::stopWaiting() {
    if (wait) wait->stop();
}

void TGBaseViewController::startWaiting() {
    if (wait) wait->start();
}

void TGBaseViewController::actionQuit() {
    // Dismissing may drop the last other reference to the screen; this one keeps it alive to the
    // end of the method.
    auto keep = shared_from_this();
    (wait ? wait : QV_ZPProgressIndicator::sharedInstance())->stop();
    // The weak pointer to void still shares ownership with the screen, so it can stand for it
    // without its type being known.
    ZPServer::sharedServer().stopConnection(std::weak_ptr<const void>(keep));
    endEditingInKeyWindow();
    platform::NotificationCenter::defaultCenter().removeObserver(keep);
    // With no navigator nothing is dismissed, but the steps above have been done all the same.
    if (ZPNavigation* navigation = tgBaseNavigatorOf(*this)) navigation->QV_dismiss_QVViewController(keep, true);
}

// The first that applies wins: an open layer is closed, then the back button is pressed, then the
// base class decides. True means the key has been dealt with.
bool TGBaseViewController::handleBack() {
    if (closeLayerInView()) return true;
    // The check keeps a press of the back key from loading a view just to search it.
    if (auto button = isViewLoaded() ? tgBaseFrontBackButton(view()) : nullptr) {
        // Only a button a click would reach.
        platform::Window* window = button->window();
        // The centre of the button is tested: a frame at (4, 20) of 40 by 40 gives the point (24,
        // 40). A hit on one of the button's own subviews counts as the button.
        const platform::Rect frame = button->frameInWindow();
        const auto hit = window ? window->hitTest(platform::Point(frame.x() + frame.width() / 2,
                                                                  frame.y() + frame.height() / 2))
                                : nullptr;
        if (!hit || (hit != button && !hit->isDescendantOf(*button))) {
            ZPLOG_DEBUG("back key: the back button is covered");
            // The key is used up though nothing happens; passing it on could leave the screen from
            // underneath whatever covers it.
            return true;
        }
        // Sends the same event as a tap, so the key does whatever the button does on this screen.
        button->sendActions(platform::ControlEvent::TouchUpInside);
        return true;
    }
    return platform::ViewController::handleBack();
}

// Takes away the view and nothing else: requests, observers and the navigator are left as they
// are, unlike in actionQuit.
void TGBaseViewController::doQuit() {
    if (isViewLoaded()) view()->removeFromSuperview();
}

bool TGBaseViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const {
    return orientation == platform::InterfaceOrientation::Portrait;
}

// ---- moving the view

void TGBaseViewController::resetViewFrame() {
    std::shared_ptr<platform::View> root = view();
    // Back to the left edge at the screen's width; the height stays as it is. This undoes both
    // onGotoHome and an unfinished edge swipe.
    const platform::Rect home(0, 0, platform::Screen::width(), root->frame().height());
    platform::View::animate(kSlideDuration, [root, home] { root->setFrame(home); });
}

void TGBaseViewController::onGotoHome() {
    std::shared_ptr<platform::View> root = view();
    const platform::Rect frame = root->frame();
    // Already moved aside, so a second call starts no new slide.
    if (frame.minX() == kHomeOffsetX) return;
    const platform::Rect aside(kHomeOffsetX, 0, frame.width(), frame.height());
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseInOut;
    platform::View::animate(kSlideDuration, 0, options, [root, aside] { root->setFrame(aside); });
}

// Made and attached to the view on the first call, then handed out again, so repeated calls don't
// add a second recognizer. A screen that never calls this has no edge swipe from here.
std::shared_ptr<platform::ScreenEdgePanGestureRecognizer> TGBaseViewController::screenEdgePanGestureRecognizer() {
    if (edgePan_) return edgePan_;
    edgePan_ = std::make_shared<platform::ScreenEdgePanGestureRecognizer>(platform::kRectEdgeLeft);
    std::weak_ptr<ViewController> weak = weak_from_this();
    edgePan_->addTarget([weak](platform::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) static_cast<TGBaseViewController&>(*self).screenPanAction(recognizer);
    });
    view()->addGestureRecognizer(edgePan_);
    return edgePan_;
}

void TGBaseViewController::screenPanAction(platform::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<platform::PanGestureRecognizer*>(&recognizer);
    if (!pan) return;
    // Only to the right: the screen below is never uncovered on the left.
    const double moved = std::max(0.0, pan->translationInView(nullptr).x);
    const double width = platform::Screen::width();
    switch (recognizer.state()) {
    case platform::GestureRecognizer::State::Began:
    case platform::GestureRecognizer::State::Changed:
        // Set without animation, so that the view stays under the finger.
        view()->setFrame(platform::Rect(moved, 0, width, platform::Screen::height()));
        break;
    case platform::GestureRecognizer::State::Ended:
        // Past half the width the screen is left, otherwise it slides back: on 375 points, 188
        // quits and 187 returns. Exactly half returns too.
        if (moved > width / 2)
            actionQuit();
        else
            resetViewFrame();
        break;
    // An interrupted swipe never quits, however far the view had been moved.
    case platform::GestureRecognizer::State::Cancelled: resetViewFrame(); break;
    default: break;
    }
}
