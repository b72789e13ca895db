/*
 * Lays out a screen's header, body and footer from two heights that the constructor picks by the
 * status bar and that may be changed until the layout runs. createHeadAndFoot() has the bars
 * built, puts them in the root view and gives the scroll body the height that remains. The back
 * button made with the header leads to actionQuit(), which cancels the screen's requests before it
 * asks the navigator to take the screen away.
 */
#include "TGBaseViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPServerResult.h"

#include <algorithm>
#include <cmath>

namespace {

bool tallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

} // namespace

int32_t TGBaseViewController::standardHeaderHeight() { return tallStatusBar() ? kHeaderHeightTall : kHeaderHeight; }

void TGBaseViewController::endEditingInKeyWindow() {
    platform::Window* window = platform::Window::keyWindow();
    if (!window) return;
    if (platform::View* responder = window->firstResponder()) responder->resignFirstResponder();
}

TGBaseViewController::TGBaseViewController()
    : qv_heightHeader(standardHeaderHeight()), qv_heightFooter(tallStatusBar() ? kFooterHeightTall : kFooterHeight) {
    endEditingInKeyWindow();
}

TGBaseViewController::~TGBaseViewController() = default;

void TGBaseViewController::setTitle(std::string title) {
    // The label exists only once createHeaderView() has run; a title set earlier reaches it there
    // through title(). The label is served first because the next line moves the text away.
    if (qv_headerTitle) qv_headerTitle->setText(title);
    ViewController::setTitle(std::move(title));
}

void TGBaseViewController::createHeadAndFoot() {
    std::shared_ptr<platform::View> root = view();
    const double width = root->bounds().width();
    // Rounded down, so the footer's edge falls on a whole point: a root 667.5 high counts as 667.
    const double height = std::floor(root->bounds().height());
    // A negative height counts as 0 here and so takes no room from the body, in step with the
    // checks below that build no bar for it.
    const double header = std::max(0, qv_heightHeader);
    const double footer = std::max(0, qv_heightFooter);
    if (qv_heightHeader > 0) {
        createHeaderView();
        root->addSubview(qv_tableHeader);
    }
    if (qv_heightFooter > 0) {
        createFooterView();
        root->addSubview(qv_tableFooter);
        // createFooterView() leaves the bar at y 0; this moves it to the bottom and gives it the
        // root's width.
        qv_tableFooter->setFrame(platform::Rect(0, height - footer, width, footer));
    }
    if (qv_isNotCreateqv_tableBody) return;
    // For a root 800 high with a header of 64 and a footer of 59, the body starts at y 64 and is
    // 677 high.
    const double bodyHeight = height - header - footer;
    qv_tableBody = std::make_shared<platform::ScrollView>(platform::Rect(0, header, width, bodyHeight));
    qv_tableBody->setUserInteractionEnabled(true);
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    qv_tableBody->setShowsVerticalScrollIndicator(false);
    qv_tableBody->setShowsHorizontalScrollIndicator(false);
    // The extra half point leaves the body something to scroll even before a subclass adds
    // content.
    qv_tableBody->setContentSize({width, bodyHeight + 0.5});
    root->addSubview(qv_tableBody);
}

void TGBaseViewController::createHeaderView() {
    const double width = platform::Screen::width();
    const platform::Rect bar(0, 0, width, qv_heightHeader);
    qv_tableHeader = std::make_shared<platform::View>(bar);
    auto background = std::make_shared<platform::ImageView>(bar);
    background->setBackgroundColor(UIFactory::sharedUIFactory().navigatorBgColor());
    background->setUserInteractionEnabled(true);
    qv_tableHeader->addSubview(background);

    // Keeps 60 points free at each side, clear of the back button, which ends at x 44. With the
    // standard heights the title ends 12 points above the bar's lower edge: 56 + 20 of 88, or 32 +
    // 20 of 64.
    qv_headerTitle = std::make_shared<ZPLabel>(platform::Rect(60, tallStatusBar() ? 56 : 32, width - 120, 20));
    qv_headerTitle->setBackgroundColor(platform::Color::clearColor());
    qv_headerTitle->setTextAlignment(platform::TextAlignment::Center);
    qv_headerTitle->setTextColor(UIFactory::sharedUIFactory().navigatorTitleColor);
    qv_headerTitle->setFont(UIFactory::sharedUIFactory().navigatorTitleFont());
    qv_headerTitle->setText(title());
    qv_tableHeader->addSubview(qv_headerTitle);

    if (!qv_isGotoBack) return;
    qv_gotoBackBtn = std::make_shared<platform::Button>(platform::Rect(4, tallStatusBar() ? 44 : 20, 40, 40));
    qv_gotoBackBtn->setImage(QV_SkinManage::imageNamed(kBackImage));
    qv_gotoBackBtn->setTag(kBackButtonTag);
    // The screen owns the button, so a strong reference in the handler would be a cycle that keeps
    // the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    qv_gotoBackBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<TGBaseViewController&>(*self).actionQuit();
    });
    qv_tableHeader->addSubview(qv_gotoBackBtn);
}

void TGBaseViewController::createFooterView() {
    const double width = platform::Screen::width();
    qv_tableFooter = std::make_shared<platform::View>(platform::Rect(0, 0, width, qv_heightFooter));
    auto line = std::make_shared<platform::View>(platform::Rect(0, 0, width, 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    qv_tableFooter->addSubview(line);
}

void TGBaseViewController::actionQuit() {
    // Holds the screen until this method ends, since the navigator may drop the last other
    // reference to it.
    auto keep = shared_from_this();
    AppDelegateHooks::shared().setProgressIndicatorVisible(false);
    // This base does not derive from ZPServerResult, so a run-time cast finds out whether the
    // subclass does.
    if (const auto* receiver = dynamic_cast<const ZPServerResult*>(this)) {
        ZPServer::sharedServer().stopConnection(receiver);
    }
    endEditingInKeyWindow();
    if (auto* navigation = dynamic_cast<ZPNavigation*>(navigationController())) {
        navigation->QV_dismiss_QVViewController(keep, true);
    }
}
