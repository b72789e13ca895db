/*
 * Shows a picture in a zoomable scroll view, runs one editing tool at a time on it and reports the
 * result to a delegate. `originalImage` is the working state: an applied tool result replaces it,
 * and closing with Finish hands it over. The bar buttons follow `currentTool_`: they apply or
 * cancel a running tool, and otherwise finish or close the editor. setCurrentTool() does the
 * switching, cleaning up the old tool before it sets up the new one. `applying_` holds off a
 * second apply or a cancel while a result is pending, and `closing_` lets the editor close once.
 */
#include "QV_KKImageEditor_QVViewController.h"

#include "AlertView.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "QV_KKImageEditorTheme.h"
#include "QV_KKImageToolBase.h"
#include "QV_KKImageToolRegistry.h"
#include "QV_KKToolBarItem.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"

#include <algorithm>

namespace {

// Serves both as the class row's name and as the key for the editor's own tool info, so the two
// have to stay the same.
constexpr const char* kQVKKImageEditorClassName = "QV_KKImageEditor_QVViewController";

} // namespace

QV_KKImageEditor_QVViewController::QV_KKImageEditor_QVViewController() : TGBaseViewController() {}
QV_KKImageEditor_QVViewController::~QV_KKImageEditor_QVViewController() = default;

// A null image is accepted and leaves `originalImage` empty; the fitting code then uses the image
// view's own size.
std::shared_ptr<QV_KKImageEditor_QVViewController> QV_KKImageEditor_QVViewController::initWithImage(
    platform::ImageRef image, std::weak_ptr<QV_KKImageEditor_QVViewControllerDelegate> delegate) {
    auto editor = std::make_shared<QV_KKImageEditor_QVViewController>();
    // A copy: what the delegate gets is never the caller's own object.
    if (image) editor->originalImage = std::make_shared<const platform::Image>(*image);
    editor->delegate = std::move(delegate);
    editor->toolInfo = QV_KKImageToolInfo::toolInfoForToolClass(kQVKKImageEditorClassName);
    return editor;
}

// ---- class-level tool values

std::string QV_KKImageEditor_QVViewController::defaultTitle() { return ""; }
platform::ImageRef QV_KKImageEditor_QVViewController::defaultIconImage() { return nullptr; }
uint64_t QV_KKImageEditor_QVViewController::orderNum() { return 0; }

std::vector<std::shared_ptr<QV_KKImageToolInfo>> QV_KKImageEditor_QVViewController::subtools() {
    return QV_KKImageToolInfo::toolsWithToolClass("QV_KKImageToolBase");
}

const QV_KKToolClass& QV_KKImageEditor_QVViewController::toolClass() {
    static const QV_KKToolClass row{kQVKKImageEditorClassName,
                                    "TGBaseViewController",
                                    &QV_KKImageEditor_QVViewController::defaultTitle,
                                    &QV_KKImageEditor_QVViewController::defaultIconImage,
                                    &QV_KKImageEditor_QVViewController::orderNum,
                                    nullptr,
                                    &QV_KKImageEditor_QVViewController::subtools};
    return row;
}

// ---- presentation

bool QV_KKImageEditor_QVViewController::present() {
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation) {
        ZPLOG_INFO("image editor: no navigation stack; not shown");
        return false;
    }
    // With an empty stack the navigation controller itself does the presenting.
    auto presenter = navigation->topViewController();
    presentFrom(presenter ? presenter : std::static_pointer_cast<platform::ViewController>(navigation));
    return true;
}

void QV_KKImageEditor_QVViewController::presentFrom(const std::shared_ptr<platform::ViewController>& presenter) {
    if (!presenter) return;
    // The editor becomes the root of its own navigation controller, whose bar is hidden because
    // buildView() makes a header. It has to be owned by a shared_ptr by now.
    auto own = std::make_shared<platform::NavigationController>();
    own->setNavigationBarHidden(true);
    own->pushViewController(std::static_pointer_cast<platform::ViewController>(shared_from_this()), false);
    presenter->presentViewController(own, true);
}

// ---- the view

void QV_KKImageEditor_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    buildView();
}

std::shared_ptr<platform::Button> QV_KKImageEditor_QVViewController::barButton(const std::string& title,
                                                                               std::function<void()> action) {
    auto button = std::make_shared<platform::Button>(platform::Rect(0, 0, 65, 30));
    button->setTitle(title);
    button->setTitleColor(platform::Color::whiteColor());
    button->addTarget(platform::ControlEvent::TouchUpInside, [action = std::move(action)](platform::Control&) {
        // Calling an empty std::function would throw.
        if (action) action();
    });
    return button;
}

void QV_KKImageEditor_QVViewController::buildView() {
    // Both viewDidLoad() and viewWillAppear() come here; the flag keeps the second call from
    // stacking another set of views on the first.
    if (built_) return;
    built_ = true;
    auto root = view();
    const auto& theme = QV_KKImageEditorTheme::theme();
    root->setBackgroundColor(theme.backgroundColor);
    root->setClipsToBounds(true);

    // The header: a see-through black bar over the picture, white title.
    qv_isGotoBack = false;
    // These settings are in place before createHeadAndFootWithColor() runs, so changes to them
    // belong above that call.
    qv_isNotCreateqv_tableBody = true;
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    createHeadAndFootWithColor(theme.toolbarColor);
    // The scroll view takes the place of the base's table, so a table that exists all the same is
    // removed.
    if (qv_tableBody) {
        qv_tableBody->removeFromSuperview();
        qv_tableBody.reset();
    }
    if (qv_headerTitle) {
        qv_headerTitle->setTextColor(platform::Color::whiteColor());
        qv_headerTitle->setFont(platform::Font::named("Helvetica-Bold", kHeaderTitleSize));
    }
    setTitle(toolInfo ? toolInfo->title : std::string());

    scrollView = std::make_shared<platform::ScrollView>(root->bounds());
    scrollView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setClipsToBounds(false);
    imageView = std::make_shared<platform::ImageView>(root->bounds());
    // Filling does not distort the picture, because resetImageViewFrame() gives the view the
    // picture's own proportions.
    imageView->setContentMode(platform::ImageContentMode::ScaleToFill);
    scrollView->addSubview(imageView);
    // Index 0 puts the picture beneath the header made above, so that it shows through the bar.
    root->insertSubview(scrollView, 0);
    // Zooming works through this delegate: it names the view to zoom and centres it again after
    // each change.
    scrollView->setDelegate(std::dynamic_pointer_cast<platform::ScrollViewDelegate>(shared_from_this()));

    const double toolbarHeight = standardFooterHeight();
    menuView = std::make_shared<platform::View>(
        platform::Rect(0, root->bounds().height() - toolbarHeight, root->bounds().width(), toolbarHeight));
    // The flexible top margin keeps the bar on the bottom edge when the root's height changes.
    menuView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleTopMargin);
    menuView->setBackgroundColor(theme.toolbarColor);
    menuView->setAccessibilityLabel(kMenuLabel);
    root->addSubview(menuView);

    setMenuView();
    updateNavigationItem();
}

// Counts on one entry of the list being left out by setMenuView(), so that count - 1 items have
// count gaps around them. If items were 60 wide, 4 entries on a 360-point bar would leave 360 -
// 180 = 180 and a gap of 45: items at 45, 150 and 255, the last ending 45 short of the edge. A bar
// too narrow for its items gets no gap.
double QV_KKImageEditor_QVViewController::toolbarGap(double width, size_t count) {
    if (count == 0) return 0;
    const double free = width - kToolItemWidth * (static_cast<double>(count) - 1);
    return free > 0 ? free / static_cast<double>(count) : 0;
}

// Clears the old items first, so it can be run again to rebuild the bar. It needs menuView with
// its final bounds.
void QV_KKImageEditor_QVViewController::setMenuView() {
    for (const auto& item : toolItems_) item->removeFromSuperview();
    menuView->removeAllSubviews();
    toolItems_.clear();
    const auto tools = QV_KKImageToolInfo::sortWithTools(toolInfo ? toolInfo->subtools
                                                                  : std::vector<std::shared_ptr<QV_KKImageToolInfo>>{});
    const double height = menuView->bounds().height();
    const double gap = toolbarGap(menuView->bounds().width(), tools.size());
    std::weak_ptr<QV_KKImageEditor_QVViewController> weak =
        std::static_pointer_cast<QV_KKImageEditor_QVViewController>(shared_from_this());
    size_t shown = 0;
    for (const auto& info : tools) {
        // The entry that carries the base tool's own title gets no button. `shown` counts placed
        // items, so skipping it leaves no empty slot.
        if (info->title == QV_KKImageToolBase::defaultTitle()) continue;
        const double i = static_cast<double>(shown++);
        auto item = QV_KKToolBarItem::make(
            platform::Rect(gap * (i + 1) + kToolItemWidth * i, 0, kToolItemWidth, height),
            [weak](QV_KKToolBarItem& tapped) {
                if (auto self = weak.lock()) self->tappedToolMenuItem(tapped);
            },
            info);
        item->setAccessibilityLabel("imageEditor.tool." + info->toolName);
        menuView->addSubview(item);
        toolItems_.push_back(item);
    }
}

void QV_KKImageEditor_QVViewController::refreshImageView() {
    if (!imageView) return;
    // The image goes in first, because the fit is computed from the image view's image.
    imageView->setImage(originalImage);
    resetImageViewFrame();
}

void QV_KKImageEditor_QVViewController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    buildView();
    refreshImageView();
    // Comes after the refresh, since the zoom limits are measured from the fitted frame.
    resetZoomScaleWithAnimated(false);
    std::weak_ptr<QV_KKImageEditor_QVViewController> weak =
        std::static_pointer_cast<QV_KKImageEditor_QVViewController>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    // Removed before it is added, so that appearing twice in a row does not leave two observers.
    center.removeObserver(weak_from_this(), kEditDoneNotification);
    center.addObserver(weak_from_this(), kEditDoneNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->updateNavigationItem();
    });
}

void QV_KKImageEditor_QVViewController::viewWillDisappear(bool animated) {
    TGBaseViewController::viewWillDisappear(animated);
    platform::NotificationCenter::defaultCenter().removeObserver(weak_from_this());
}

bool QV_KKImageEditor_QVViewController::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation) const {
    (void)orientation;
    return false;
}

// ---- fitting and zooming

void QV_KKImageEditor_QVViewController::resetImageViewFrame() {
    if (!imageView || !scrollView) return;
    const auto image = imageView->image();
    const platform::Size size = image ? image->size() : imageView->bounds().size;
    const double w = size.width, h = size.height;
    // Written as a negated comparison so that NaN is turned away too, along with zero and negative
    // sizes, before the divisions below.
    if (!(w > 0) || !(h > 0)) return;
    const double sw = scrollView->frame().width(), sh = scrollView->frame().height();
    // The smaller ratio lets the whole picture fit. A 2000 by 1000 picture in a 400 by 800 view
    // gives min(0.2, 0.8) = 0.2, so 400 by 200, and at zoom 1 its centre is (200, 400).
    const double r = std::min(sw / w, sh / h);
    const double z = scrollView->zoomScale();
    const double fw = w * r * z, fh = h * r * z;
    // A picture zoomed beyond the view would get a negative margin; 0 keeps its edge at the
    // content's origin, where scrolling can reach it.
    const double x = std::max((sw - fw) / 2, 0.0), y = std::max((sh - fh) / 2, 0.0);
    // The bounds hold the fitted size, the zoom's scaling stays on top.
    imageView->setBounds(platform::Rect(0, 0, w * r, h * r));
    imageView->setCenter({x + fw / 2, y + fh / 2});
}

// Puts the limits back to the normal range and returns to the minimum zoom, which also ends the
// lock set by fixZoomScaleWithAnimated(). The image view must already have its fitted frame.
void QV_KKImageEditor_QVViewController::resetZoomScaleWithAnimated(bool animated) {
    if (!imageView || !scrollView) return;
    const platform::Size frame = imageView->frame().size;
    const auto image = imageView->image();
    const platform::Size size = image ? image->size() : frame;
    const double sw = scrollView->frame().width(), sh = scrollView->frame().height();
    scrollView->setContentSize(frame);
    // The limit is the largest of 1, the zoom that fills either side, and the picture's size
    // relative to the view. For 2000 by 1000 fitted to 400 by 200 in a 400 by 800 view the
    // candidates are 1, 4, 5 and 1.25, so the limit is 5.
    double most = 1;
    if (frame.width > 0) most = std::max(most, sw / frame.width);
    if (frame.height > 0) most = std::max(most, sh / frame.height);
    if (sw > 0) most = std::max(most, size.width / sw);
    if (sh > 0) most = std::max(most, size.height / sh);
    scrollView->setMinimumZoomScale(1);
    scrollView->setMaximumZoomScale(most);
    scrollView->setZoomScale(scrollView->minimumZoomScale(), animated);
}

void QV_KKImageEditor_QVViewController::fixZoomScaleWithAnimated(bool animated) {
    if (!scrollView) return;
    // Equal limits leave a pinch no range. The factor applies to the current minimum, so a second
    // call without resetZoomScaleWithAnimated() in between would multiply it in again; tools pair
    // the two in setup() and cleanup(), as the sticker tool does.
    const double locked = kZoomLockFactor * scrollView->minimumZoomScale();
    scrollView->setMinimumZoomScale(locked);
    scrollView->setMaximumZoomScale(locked);
    scrollView->setZoomScale(locked, animated);
}

std::shared_ptr<platform::View> QV_KKImageEditor_QVViewController::viewForZooming(platform::ScrollView&) {
    return imageView;
}

void QV_KKImageEditor_QVViewController::scrollViewDidZoom(platform::ScrollView& scroll) {
    if (!imageView) return;
    const platform::EdgeInsets inset = scroll.contentInset();
    const platform::Size size = imageView->frame().size;
    // Centres the picture on an axis where it is smaller than the visible area and starts it at 0
    // where it is larger. A 600 by 300 frame in a 400 by 800 area gets margins 0 and 250, so its
    // centre is (300, 400).
    const double x =
        std::max((scroll.frame().width() - inset.left - inset.right - size.width) / 2, 0.0);
    const double y =
        std::max((scroll.frame().height() - inset.top - inset.bottom - size.height) / 2, 0.0);
    imageView->setCenter({x + size.width / 2, y + size.height / 2});
}

// ---- tools

void QV_KKImageEditor_QVViewController::tappedToolMenuItem(QV_KKToolBarItem& item) {
    item.setAlpha(kToolItemTappedAlpha);
    // The animation holds the item itself, so a rebuilt toolbar cannot free it in the middle of
    // the fade.
    auto faded = std::static_pointer_cast<QV_KKToolBarItem>(item.shared_from_this());
    platform::View::animate(kToolItemFadeDuration, [faded] { faded->setAlpha(1); });
    // The tap feedback above is given even when the tap leads nowhere, such as while another tool
    // is running.
    if (currentTool_ || !item.imgToolInfo) return;
    const auto* row = QV_KKClassList::classNamed(item.imgToolInfo->toolName);
    // The tool is found by name at the time of the tap. An unknown name, a class without a factory
    // or one outside the tool base's family opens nothing.
    if (!row || !row->make || !QV_KKClassList::isKindOfClass(row->className, "QV_KKImageToolBase")) return;
    auto self = std::static_pointer_cast<QV_KKImageEditor_QVViewController>(shared_from_this());
    setCurrentTool(row->make(self, item.imgToolInfo));
}

void QV_KKImageEditor_QVViewController::setCurrentTool(std::shared_ptr<QV_KKImageToolBase> tool) {
    // Setting the same tool again must not run its setup() twice; this also makes clearing an
    // empty slot do nothing.
    if (tool == currentTool_) return;
    // The old tool gives back its panel and zoom lock before the new one sets up its own. A null
    // tool just ends the current one and brings the toolbar back.
    if (currentTool_) currentTool_->cleanup();
    currentTool_ = std::move(tool);
    if (currentTool_) currentTool_->setup();
    if (menuView) {
        auto menu = menuView;
        // The distance from the bar's top to the root's bottom edge, enough to push it just out of
        // sight: 60 for a bar at 740 in an 800-point view. It is not used on the way back, where
        // the identity transform restores the bar.
        const double offset = view()->bounds().height() - menu->frame().y();
        const bool hide = static_cast<bool>(currentTool_);
        platform::View::animate(kToolbarSlideDuration, [menu, offset, hide] {
            menu->setTransform(hide ? platform::AffineTransform::translation(0, offset)
                                    : platform::AffineTransform::identity());
        });
    }
    updateNavigationItem();
}

void QV_KKImageEditor_QVViewController::updateNavigationItem() {
    std::weak_ptr<QV_KKImageEditor_QVViewController> weak =
        std::static_pointer_cast<QV_KKImageEditor_QVViewController>(shared_from_this());
    std::string rightTitle;
    std::function<void()> right, left;
    if (currentTool_) {
        rightTitle = localized("ZP_Finish");
        right = [weak] {
            if (auto self = weak.lock()) self->pushedDoneBtn();
        };
        left = [weak] {
            if (auto self = weak.lock()) self->pushedCancelBtn();
        };
    } else {
        auto told = delegate.lock();
        // The title says send when the delegate is the chat or the camera controller; another
        // delegate, or one that is gone, gets the finish title.
        const bool sends = told && (dynamic_cast<QV_ZPChat_QVViewController*>(told.get()) ||
                                    dynamic_cast<QV_ZPCamera_QVVC*>(told.get()));
        rightTitle = localized(sends ? "ZP_Send" : "ZP_Finish");
        right = [weak] {
            if (auto self = weak.lock()) self->pushedFinishBtn();
        };
        left = [weak] {
            if (auto self = weak.lock()) self->pushedCloseBtn();
        };
    }
    // Each call replaces both buttons, so do not hold on to `finishButton` or `cancelButton`
    // across a tool change.
    finishButton = barButton(rightTitle, std::move(right));
    finishButton->setAccessibilityLabel(kFinishLabel);
    cancelButton = barButton(localized("ZP_Cencal"), std::move(left));
    cancelButton->setAccessibilityLabel(kCancelLabel);
    setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(finishButton));
    setLeftBarButtonItem(platform::BarButtonItem::initWithCustomView(cancelButton));
}

void QV_KKImageEditor_QVViewController::setApplying(bool applying) {
    applying_ = applying;
    // Touches are off while a result is pending, so the picture cannot be edited further under a
    // running apply. A view that is not loaded yet is left alone.
    if (isViewLoaded()) view()->setUserInteractionEnabled(!applying);
}

void QV_KKImageEditor_QVViewController::pushedDoneBtn() {
    // One result at a time: a second apply while one is pending is dropped.
    if (applying_ || !currentTool_) return;
    // Set before the tool runs: a tool that completes at once would otherwise have its reset
    // overwritten, and the editor would stay locked.
    setApplying(true);
    std::weak_ptr<QV_KKImageEditor_QVViewController> weak =
        std::static_pointer_cast<QV_KKImageEditor_QVViewController>(shared_from_this());
    // The tool is held weakly: a tool may keep its completion for later.
    std::weak_ptr<QV_KKImageToolBase> weakTool = currentTool_;
    currentTool_->executeWithCompletionBlock(
        [weak, weakTool](platform::ImageRef image, std::optional<std::string> error, std::shared_ptr<void>) {
            auto self = weak.lock();
            if (!self) return;
            const auto tool = weakTool.lock();
            if (error) {
                // After an error the tool stays open with its work in place, so the user can try
                // again or cancel.
                platform::AlertView::make(localized("Error"), *error, {}, localized("OK"), {})->show();
            } else if (image && tool && self->currentTool_ == tool) {
                // The result counts if its tool is still the current one; a late completion from
                // an earlier tool changes no image.
                self->originalImage = std::move(image);
                // The new picture is shown and fitted before the tool ends, because the tool's
                // cleanup() may reset the zoom, which measures the image view.
                self->refreshImageView();
                self->setCurrentTool(nullptr);
            }
            // Reached after an error, a result or neither of them, so touches come back in each
            // case.
            self->setApplying(false);
        });
}

void QV_KKImageEditor_QVViewController::pushedCancelBtn() {
    if (applying_) return;
    // The working image is replaced on apply, not during editing, so showing it again drops
    // whatever the tool displayed.
    refreshImageView();
    setCurrentTool(nullptr);
}

void QV_KKImageEditor_QVViewController::pushedFinishBtn() { closeEditor(true); }
void QV_KKImageEditor_QVViewController::pushedCloseBtn() { closeEditor(false); }
// Leaving through the base controller's quit action counts as closing without a result.
void QV_KKImageEditor_QVViewController::actionQuit() { closeEditor(false); }

void QV_KKImageEditor_QVViewController::closeEditor(bool withResult) {
    if (closing_) return;
    // Not cleared again, so a second tap during the closing animation neither dismisses twice nor
    // reports twice.
    closing_ = true;
    auto self = std::static_pointer_cast<QV_KKImageEditor_QVViewController>(shared_from_this());
    // Holds the editor strongly, so that it and its image outlive the dismissal until the delegate
    // has been told. A delegate that is gone by then is skipped.
    auto report = [self, withResult] {
        if (!withResult) return;
        if (auto told = self->delegate.lock()) told->imageDidFinishEdittingWithImage(self->originalImage);
    };
    if (presentingViewController() || navigationController()) {
        // The report goes along as the dismissal's completion, to keep the delegate's reaction
        // from running into the closing animation.
        dismissViewController(true, report);
        return;
    }
    // Taken when the editor is neither presented nor in a navigation stack. The qualified call is
    // needed: a plain actionQuit() would lead back here and stop at `closing_`.
    TGBaseViewController::actionQuit();
    report();
}
