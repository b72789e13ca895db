/*
 * Builds the page that the call screens have in common and runs their ring. A screen first goes
 * through buildScreen(), which prepares its base frame and hands the body to build(); the returned
 * struct shares ownership of the views placed there. Buttons are added afterwards through
 * createBottomButton(), which needs the viewBottom made by build(). The ring is separate from the
 * views: startRing() hands the player to the caller, who keeps it and gives it back to stopRing().
 */
#include "ZPCallScreenViews.h"

#include "AppInfo.h"
#include "AudioPlayer.h"
#include "Color.h"
#include "Control.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPCustomButton.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TGBaseViewController.h"
#include "UIView+QV_HeaderRadius.h"
#include "View.h"
#include "Window.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <utility>

namespace {

platform::Color zpCallScreenPage() { return platform::Color::fromRgb(0x1F2025); }

std::shared_ptr<platform::Label> zpCallScreenLabel(platform::Rect frame, double size, const std::string& text) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(platform::Color::whiteColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setText(text);
    return label;
}

} // namespace

// Positions are worked out once from the body's current bounds, so the body must have its final
// size before this call.
ZPCallScreenViews ZPCallScreenViews::build(platform::View& body, const std::string& userId, const std::string& name,
                                           const std::string& status) {
    const auto bounds = body.bounds();
    const double w = bounds.width();
    const double h = bounds.height();
    body.setBackgroundColor(zpCallScreenPage());
    ZPCallScreenViews views;
    views.viewTop = std::make_shared<platform::View>(platform::Rect(0, 40, w, kTopHeight));
    // Setting the centre replaces the y of 40 given above. With a body 800 high the centre is at
    // 300, so the 86-high view runs from 257 to 343.
    views.viewTop->setCenter({w / 2, h / 2 - 100});
    body.addSubview(views.viewTop);

    views.headerImage =
        std::make_shared<platform::ImageView>(platform::Rect((w - kAvatarSide) / 2, 0, kAvatarSide, kAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*views.headerImage, 0);
    views.viewTop->addSubview(views.headerImage);
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(userId, name, views.headerImage);

    // The name starts at 86 + 10 = 96 and the status at 96 + 43 + 10 = 149. Both lie below
    // viewTop's own height of 86, so they show only as long as viewTop does not clip its subviews.
    const double nameTop = kAvatarSide + kGap;
    views.labelRemoteParty = zpCallScreenLabel(platform::Rect(0, nameTop, w, kNameHeight), 36, name);
    views.viewTop->addSubview(views.labelRemoteParty);
    views.labelStatus =
        zpCallScreenLabel(platform::Rect(0, nameTop + kNameHeight + kGap, w, kStatusHeight), 14, status);
    views.viewTop->addSubview(views.labelStatus);

    // Starts at 64% of the height: 512 in a body 800 high. Button origins are relative to this
    // point.
    views.viewBottom = std::make_shared<platform::View>(platform::Rect(0, h * 3.2 / 5, w, h / 2));
    body.addSubview(views.viewBottom);
    return views;
}

ZPCallScreenViews ZPCallScreenViews::buildScreen(TGBaseViewController& screen, const std::string& userId,
                                                 const std::string& name, const std::string& status) {
    // The header and footer heights and the view's frame are set before createHeadAndFoot(), which
    // builds the frame from them.
    screen.qv_isGotoBack = true;
    screen.qv_heightHeader = 0;
    screen.qv_heightFooter = 0;
    const platform::Window* key = platform::Window::keyWindow();
    screen.view()->setFrame(key ? key->bounds() : platform::Screen::bounds());
    screen.createHeadAndFoot();
    // Falls back to the screen's own view when there is no table body, so build() has a view to
    // fill either way.
    platform::View& body = screen.qv_tableBody ? static_cast<platform::View&>(*screen.qv_tableBody) : *screen.view();
    return build(body, userId, name, status);
}

std::shared_ptr<QV_ZPCustomButton> ZPCallScreenViews::createBottomButton(const std::string& image,
                                                                         const std::string& title,
                                                                         std::function<void()> action, double width,
                                                                         double imageWidth,
                                                                         platform::Point origin) const {
    auto button = std::make_shared<QV_ZPCustomButton>(platform::Rect(origin.x, origin.y, width, 100));
    button->setImage(QV_SkinManage::imageNamed(image));
    button->setTitle(title);
    button->setTitleColor(platform::Color::whiteColor());
    button->titleLabel()->setFont(platform::Font::systemFont(12));
    button->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    // The same inset is used at the left and at the top. With width 80 and imageWidth 70 it is 5:
    // the picture covers 5 to 75 in both directions, and the title takes 75 to 95 of the button's
    // 100.
    const double inset = (width - imageWidth) / 2;
    button->setTitleRect(platform::Rect(0, inset + imageWidth, width, 20));
    button->setImageRect(platform::Rect(inset, inset, imageWidth, imageWidth));
    button->addTarget(platform::ControlEvent::TouchUpInside, [action = std::move(action)](platform::Control&) {
        if (action) action();
    });
    // Without a viewBottom the button is still returned, but it is in no view.
    if (viewBottom) viewBottom->addSubview(button);
    return button;
}

std::shared_ptr<platform::AudioPlayer> ZPCallScreenViews::startRing(const std::string& userId) {
    // A user without a stored row, or with the setting unset, counts as not muted and rings.
    if (const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(userId);
        row && row->offlineNoPushMsg.value_or(0) == 1)
        return nullptr;
    std::string error;
    auto player = platform::AudioPlayer::create(platform::AppInfo::resourcesFolder() + "/" + kRingFile, &error);
    if (!player) {
        // A ring that cannot be loaded is logged and otherwise ignored; callers must accept a null
        // player and carry on silently.
        ZPLOG_WARN("call screen: the ring does not play: {}", error);
        return nullptr;
    }
    player->setNumberOfLoops(kRingLoops);
    player->play();
    return player;
}

// Clears the caller's own pointer, so a second call, or one after a null startRing(), does
// nothing.
void ZPCallScreenViews::stopRing(std::shared_ptr<platform::AudioPlayer>& ring) {
    if (ring) ring->stop();
    ring.reset();
}
