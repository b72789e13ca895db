// The floating web window (the server tab's page over the whole app, with a
// handle that snaps to the screen's sides) and the screen capture.
#include "AppDelegate.h"

#include "Canvas.h"
#include "ImageView.h"
#include "Log.h"
#include "PanGestureRecognizer.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_webpage_QVVC.h"
#include "Screen.h"
#include "UIImageView+ZIDadaCache.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

namespace {

// A text of the server tab's configuration ("tabBarLinkUrl", "tabBarImg").
std::string floatWindowTabText(const char* key) {
    // A missing configuration, a list that is no object and a value that is no string all give an
    // empty text, which the callers treat as "not configured".
    const auto& config = ZPServer::sharedServer().config;
    if (!config || !config->tabBarConfigList.is_object()) return {};
    const nlohmann::json& value = ZPValueIn(config->tabBarConfigList, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Where the page is while hidden: a line along the screen's right edge.
platform::Rect floatPageHiddenFrame() {
    const double width = platform::Screen::bounds().width();
    // The frame starts just past the right edge and has no height: on a screen 390 points wide it
    // is (390, 0, 390, 0). The page therefore slides left and grows downwards as it opens.
    return platform::Rect(width, 0, width, 0);
}

} // namespace

// Works as a toggle on `isINTopWindow`: a call while the page is up hides it. The page is built
// once and shown again later, until `isHaveTopWindow` asks for a new one.
void AppDelegate::showFloatWindow() {
    if (isINTopWindow) {
        hideWebOnWindow();
        return;
    }
    const std::string link = floatWindowTabText("tabBarLinkUrl");
    isINTopWindow = true;
    auto& hooks = AppDelegateHooks::shared();
    if (!link.empty()) {
        if (!floatWebPage || hooks.isHaveTopWindow) {
            // A sign-out came in between: the last account's page goes.
            hooks.isHaveTopWindow = false;
            if (floatWebPage) floatWebPage->view()->removeFromSuperview();
            floatWebPage = std::make_shared<QV_webpage_QVVC>();
            floatWebPage->qv_isGotoBack = true;
            floatWebPage->isSend = true;
            floatWebPage->url = link;
            floatWebPage->isFormSuspension = true;
            floatWebPage->init();
            floatWebPage->view()->setHidden(false);
            if (window) window->addSubview(floatWebPage->view());
            // The page was just added on top of the window's views and would cover the handle, so
            // the handle is raised above it again.
            if (window && subTopWindow) window->bringSubviewToFront(subTopWindow);
        } else {
            floatWebPage->view()->setHidden(false);
        }
    } else {
        ZPLOG_INFO("floating window: the configuration names no page");
    }
    if (!floatWebPage) return;
    const auto page = floatWebPage->view();
    // Puts the page at its starting place without animation, so that the slide begins at the right
    // edge wherever the page was before.
    platform::View::performWithoutAnimation([&] { page->setFrame(floatPageHiddenFrame()); });
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform::View::animate(
        kFloatPageDuration, [&] { page->setFrame(platform::Screen::bounds()); },
        [weak](bool) {
            auto self = weak.lock();
            if (self && self->imgV) self->imgV->setImage(QV_SkinManage::imageNamed(kCloseFloatWindowImage));
        });
}

// The flag is cleared before the page is checked, so the toggle is reset even when there is no
// page. The page itself is kept for the next showing.
void AppDelegate::hideWebOnWindow() {
    isINTopWindow = false;
    if (!floatWebPage) return;
    if (imgV) {
        const std::string icon = floatWindowTabText("tabBarImg");
        // Without a configured icon the image is cleared, as the close image would otherwise stay
        // on the handle.
        if (icon.empty())
            imgV->setImage(nullptr);
        else
            UIImageView_ZIDadaCache::setImageWithURL(imgV, icon);
    }
    // Refers to the view being hidden now, not to `floatWebPage`, which may hold a newer page by
    // the time the animation ends.
    const std::weak_ptr<platform::View> page = floatWebPage->view();
    platform::View::animate(
        kFloatPageDuration, [&] { floatWebPage->view()->setFrame(floatPageHiddenFrame()); },
        [page](bool) {
            // Hidden only at the end, so that the slide out can be seen.
            if (auto view = page.lock()) view->setHidden(true);
        });
}

void AppDelegate::panAction(platform::PanGestureRecognizer& gesture) {
    if (!subTopWindow) return;
    using State = platform::GestureRecognizer::State;
    const State state = gesture.state();
    // The frame at the start of the drag is the base for each later step.
    if (state == State::Began) subWindowFrame = subTopWindow->frame();
    // The translation counts from the start of the drag, so it is added to the saved frame and not
    // to the current one. From x 300, translations of 10 and then 25 give 310 and 325.
    const platform::Point moved = gesture.translationInView(window.get());
    platform::Rect frame = subWindowFrame;
    frame.origin.x += moved.x;
    frame.origin.y += moved.y;
    subTopWindow->setFrame(frame);
    // A cancelled drag snaps as well, so the handle does not stay in the middle of the screen.
    if (state != State::Ended && state != State::Cancelled) return;

    const platform::Size screen = platform::Screen::bounds().size;
    const double width = frame.width(), height = frame.height();
    platform::Rect snapped = frame;
    // The handle's left edge decides, not its centre: on a screen 400 points wide, x 200 still
    // goes left and x 201 goes right.
    snapped.origin.x = frame.x() <= screen.width / 2 ? kHandleMargin : screen.width - width - kHandleMargin;
    if (frame.y() < 0)
        snapped.origin.y = kHandleMargin;
    else if (frame.y() + height > screen.height)
        snapped.origin.y = screen.height - height - kHandleMargin;
    // Remembers the resting place itself, before the animation reaches it.
    subWindowInitFrame = snapped;
    const auto handle = subTopWindow;
    platform::View::animate(kHandleSnapDuration, [&] { handle->setFrame(snapped); });
}

// Returns the PNG bytes of the screen, or an empty text when no image could be made.
std::string AppDelegate::imageDataScreenShot() {
    platform::Canvas canvas(platform::Screen::bounds().size, platform::Screen::scale());
    // Each window draws itself where it is, with its own transform.
    for (const auto& appWindow : {window}) {
        if (!appWindow) continue;
        canvas.save();
        // Pending layout is carried out first, so that the picture shows the views in their
        // current places.
        appWindow->layoutIfNeeded();
        appWindow->render(canvas);
        canvas.restore();
    }
    const platform::ImageRef image = canvas.makeImage();
    return image ? image->pngData() : std::string();
}
