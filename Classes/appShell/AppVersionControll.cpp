/*
 * A version check runs as one chain: requestVersion sends it, versionArrived stores the reply in
 * infoDic, and showVersionAlert, loadAlertView and showAlert then judge, build and show the card
 * from that stored reply. The release text, the forced state and the link are all read from
 * infoDic, so it has to be set before loadAlertView runs. The object must be owned by a
 * shared_ptr, because the request and both buttons reach it through weak pointers.
 * dottedComponents and compareVersionGreaterThan order versions on their own; whether the card
 * shows is decided by QV_AppVersionUpdate instead.
 */
#include "AppVersionControll.h"

#include "AppDelegateHooks.h"
#include "AppInfo.h"
#include "Application.h"
#include "Button.h"
#include "Label.h"
#include "QV_AppVersionUpdate.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// The components of a dotted version, each its leading integer (0 for none).
std::vector<long long> dottedComponents(const std::string& version) {
    std::vector<long long> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = version.find('.', start);
        const size_t end = dot == std::string::npos ? version.size() : dot;
        long long value = 0;
        // Parsing stops at the first character that is not part of the number, and value keeps its
        // 0 when nothing parses or the number overflows: "1.2b.x" gives 1, 2, 0.
        std::from_chars(version.data() + start, version.data() + end, value);
        parts.push_back(value);
        // Tested after the push so that the last part is kept; "1." gives 1, 0.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

std::shared_ptr<platform::Button> updateCardButton(const platform::Rect& frame, const std::string& title,
                                                   platform::Color titleColor, platform::Color fill) {
    const auto& factory = UIFactory::sharedUIFactory();
    auto button = std::make_shared<platform::Button>(frame);
    button->setCornerRadius(10);
    button->setBorderColor(factory.cardBorderColor);
    button->setBorderWidth(factory.cardBorderWithd);
    button->setBackgroundColor(fill);
    button->setTitle(title);
    button->setTitleColor(titleColor);
    return button;
}

} // namespace

AppVersionControll::AppVersionControll() = default;

AppVersionControll::~AppVersionControll() {
    // Once shown, the overlay is held by the window too. Dropping alertView alone would leave a
    // card whose buttons no longer do anything.
    if (alertView) alertView->removeFromSuperview();
}

void AppVersionControll::requestVersion() {
    // Both failure paths need this, since versionArrived takes the indicator down only for a good
    // reply.
    auto hide = [] {
        AppDelegateHooks::shared().setProgressIndicatorVisible(false);
        return 1;
    };
    ZPServer::sharedServer().newVersionReqWithIsAppStore(
        false, zpreply(weak_from_this())
                   .onStart([] { AppDelegateHooks::shared().setProgressIndicatorVisible(true); })
                   .onOk([this](const nlohmann::json& dict) { versionArrived(dict); })
                   .onFail(hide)
                   .onError(hide));
}

int AppVersionControll::compareVersionGreaterThan(const std::optional<std::string>& a,
                                                  const std::optional<std::string>& b) {
    // Has to come first: the next test alone would call two absent versions -1 instead of equal.
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const auto pa = dottedComponents(*a);
    const auto pb = dottedComponents(*b);
    const size_t common = std::min(pa.size(), pb.size());
    // Numbers are compared, not text: "1.10" against "1.9" differs at the second component, 10 >
    // 9, and gives 1.
    for (size_t i = 0; i < common; ++i)
        if (pa[i] != pb[i]) return pa[i] > pb[i] ? 1 : -1;
    if (pa.size() == pb.size()) return 0;
    return pa.size() > pb.size() ? 1 : -1;
}

bool AppVersionControll::showVersionAlert() const {
    return QV_AppVersionUpdate::isNewerRelease(infoDic, platform::AppInfo::shortVersion());
}

void AppVersionControll::loadAlertView() {
    // alertView is replaced below, so an earlier overlay must leave the window now; afterwards
    // nothing here could remove it.
    if (alertView) alertView->removeFromSuperview();
    const platform::Rect screen = platform::Screen::bounds();
    const double cw = screen.width() - 2 * kCardInset;
    // The buttons keep their callbacks and this object owns the buttons through alertView. A
    // strong pointer in them would form a cycle and keep the object alive.
    std::weak_ptr<AppVersionControll> weak = weak_from_this();

    alertView = std::make_shared<platform::View>(screen);
    alertView->setBackgroundColor(platform::Color::blackColor().withAlpha(0.3));

    auto card = std::make_shared<platform::View>(platform::Rect(kCardInset, 200, cw, kCardHeight));
    card->setTag(kCardTag);
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(10);
    card->setBorderWidth(0.5);
    card->setBorderColor(UIFactory::sharedUIFactory().cardBorderColor);
    // The 200 in the frame is provisional. On a screen 800 points high the card's top moves to 400
    // - 100 = 300.
    card->setCenter({card->center().x, screen.height() / 2});
    alertView->addSubview(card);

    auto title = std::make_shared<platform::Label>(platform::Rect(0, 10, cw, 20));
    title->setFont(platform::Font::named("PingFangSC-Medium", 18));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setTextColor(platform::Color::blackColor());
    title->setText(localized("AppUpdate"));
    card->addSubview(title);

    // The title ends at 10 + 20 = 30, so the text starts at 35 and is 200 - 30 - 10 - 60 = 100
    // high. It ends at 135, clear of the buttons, whose top is 146.
    const double titleBottom = title->frame().maxY();
    auto text = std::make_shared<platform::Label>(
        platform::Rect(15, titleBottom + 5, cw - 30, kCardHeight - titleBottom - 10 - 60));
    text->setFont(platform::Font::named("PingFangSC-Regular", 14));
    text->setTextColor(platform::Color::rgba(0.2, 0.2, 0.2));
    text->setNumberOfLines(0);
    text->setText(ZPTextOrEmpty(&ZPValueIn(infoDic, "updateContent")));
    card->addSubview(text);

    // Three gaps: left, between and right. A screen 375 wide gives cw 335 and buttons of (335 -
    // 45) / 2 = 145.
    const double buttonWidth = (cw - 3 * kButtonGap) / 2;
    const double buttonTop = kCardHeight - kButtonHeight - 10;
    auto cancel = updateCardButton(platform::Rect(kButtonGap, buttonTop, buttonWidth, kButtonHeight),
                                   localized("ZP_Cencal"), ZPHouseStyle::kCaptionGrey,
                                   platform::Color::whiteColor());
    cancel->setTag(kCancelTag);
    cancel->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->dismissAlert();
    });
    card->addSubview(cancel);

    auto confirm = updateCardButton(
        platform::Rect(cancel->frame().maxX() + kButtonGap, buttonTop, buttonWidth, kButtonHeight),
        localized("ZP_Confirm"), platform::Color::whiteColor(), ZPHouseStyle::kHouseRed);
    confirm->setTag(kConfirmTag);
    confirm->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->openSafari();
    });
    card->addSubview(confirm);

    // A forced update leaves no button that closes the card, as confirm only opens the link.
    // Confirm moves to the middle at its old height.
    if (ZPTruth(&ZPValueIn(infoDic, "forceStatus"))) {
        cancel->setHidden(true);
        confirm->setCenter({cw / 2, confirm->center().y});
    }
}

void AppVersionControll::showAlert() {
    if (!alertView) return;
    // Without a key window the overlay stays built but unseen, and nothing here tries again.
    if (auto* window = platform::Window::keyWindow()) window->addSubview(alertView);
}

void AppVersionControll::dismissAlert() {
    if (alertView) alertView->removeFromSuperview();
}

void AppVersionControll::openSafari() {
    const std::string link = ZPTextOrEmpty(&ZPValueIn(infoDic, "thirdLoadURL"));
    if (!link.empty()) openSafariWithUrl(link);
}

void AppVersionControll::openSafariWithUrl(const std::string& url) {
    auto& application = platform::Application::shared();
    if (application.canOpenURL(url)) application.openURL(url);
}

void AppVersionControll::versionArrived(const nlohmann::json& dict) {
    AppDelegateHooks::shared().setProgressIndicatorVisible(false);
    // Anything but an object, such as null or an array, becomes an empty object, so the later key
    // lookups have an object to work on.
    infoDic = dict.is_object() ? dict : nlohmann::json::object();
    if (!showVersionAlert()) return;
    loadAlertView();
    showAlert();
}
