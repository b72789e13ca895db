/*
 * Shows a red packet as a card over a darkened window, with the sender, the greeting and the
 * signed-in user's own share. No navigation controller owns the pop-up: init() makes it hold
 * itself through self_, show() puts its view straight on the key window, and QV_doRemove lets go
 * of both. viewDidLoad builds the card with stand-by texts, and each appearance plays a bounce and
 * fills in the packet from qv_dataDict, which must therefore be set before show(). Closing and
 * opening the details both end in QV_quitOutAnimate, which closing_ lets run once.
 */
#include "QV_ZPOpenRedPacket_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "LayerAnimation.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPGetPacketList.h"
#include "QV_ZPPacketObject.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "Screen.h"
#include "Window.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <algorithm>

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

constexpr double kOpenRedPacketAvatarSide = 48;
constexpr double kOpenRedPacketAvatarTop = 40;
constexpr double kOpenRedPacketLineHeight = 21;
constexpr double kOpenRedPacketAmountWidth = 122;
constexpr double kOpenRedPacketAmountHeight = 45;
constexpr double kOpenRedPacketUnitWidth = 17;
constexpr double kOpenRedPacketUnitHeight = 16;
constexpr double kOpenRedPacketButtonSide = 30;
// The detail button's top stands this far above the card's bottom.
constexpr double kOpenRedPacketDetailRise = 53;

// Text is centred by default; the unit label changes this after it is made.
std::shared_ptr<platform::Label> openRedPacketLabel(const Rect& frame, const Font& font, Color color,
                                                    const std::string& text) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setText(text);
    return label;
}

std::shared_ptr<platform::Button> openRedPacketButton(const Rect& frame, const std::string& title) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(Color::blueColor());
    button->titleLabel()->setFont(Font::systemFont(15));
    return button;
}

} // namespace

QV_ZPOpenRedPacket_QVVC::QV_ZPOpenRedPacket_QVVC() = default;

QV_ZPOpenRedPacket_QVVC::~QV_ZPOpenRedPacket_QVVC() = default;

void QV_ZPOpenRedPacket_QVVC::init() {
    auto root = view();
    root->setFrame(platform::Screen::bounds());
    // The root stays clear so the window behind shows through the half-transparent backdrop.
    root->setBackgroundColor(Color::clearColor());
    // A deliberate cycle: the pop-up stays alive after the caller drops its pointer. Only
    // QV_doRemove breaks it, so an init() has to be followed by show(), which leads there by
    // closing or at once when there is no window.
    self_ = std::static_pointer_cast<QV_ZPOpenRedPacket_QVVC>(shared_from_this());
}

void QV_ZPOpenRedPacket_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    auto root = view();
    const Rect bounds = root->bounds();

    // The backdrop is a sibling of the card and not its parent, because its alpha would otherwise
    // fade the card as well. The flexible width and height let it follow the root when show()
    // resizes that to the window.
    qv_blackBgView = std::make_shared<platform::View>(bounds);
    qv_blackBgView->setBackgroundColor(Color::blackColor());
    qv_blackBgView->setAlpha(kBlackAlpha);
    qv_blackBgView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    root->addSubview(qv_blackBgView);

    qv_centerRedPView = std::make_shared<platform::ImageView>(
        Rect((bounds.width() - kCardWidth) / 2, (bounds.height() - kCardHeight) / 2, kCardWidth, kCardHeight));
    qv_centerRedPView->setImage(QV_SkinManage::imageNamed(localized(kCardImageKey)));
    // Image views ignore touches by default, and their subviews then get none either; without this
    // the close and detail buttons would be dead.
    qv_centerRedPView->setUserInteractionEnabled(true);
    // With all four margins flexible the card keeps its size and stays centred when the root
    // changes size.
    qv_centerRedPView->setAutoresizingMask(platform::kFlexibleLeftMargin | platform::kFlexibleRightMargin |
                                           platform::kFlexibleTopMargin | platform::kFlexibleBottomMargin);
    root->addSubview(qv_centerRedPView);

    qv_headerImageView = std::make_shared<platform::ImageView>(Rect((kCardWidth - kOpenRedPacketAvatarSide) / 2,
                                                                    kOpenRedPacketAvatarTop, kOpenRedPacketAvatarSide,
                                                                    kOpenRedPacketAvatarSide));
    qv_headerImageView->setImage(QV_SkinManage::imageNamed("avatar_normal"));
    // Half the side, 24, turns the square into a circle; the clipping below is what cuts the
    // picture to it.
    qv_headerImageView->setCornerRadius(kOpenRedPacketAvatarSide / 2);
    qv_headerImageView->setClipsToBounds(true);
    qv_centerRedPView->addSubview(qv_headerImageView);

    // Each top is taken from the view above: the avatar ends at 40 + 48 = 88, the sender starts at
    // 95, the greeting at 95 + 21 + 8 = 124 and the amount at 124 + 21 + 12 = 157.
    const double senderTop = qv_headerImageView->frame().maxY() + 7;
    qv_fromUserLabel = openRedPacketLabel(Rect(0, senderTop, kCardWidth, kOpenRedPacketLineHeight),
                                          Font::systemFont(15), Color::whiteColor(), localized("ZP_LuckyStar"));
    qv_centerRedPView->addSubview(qv_fromUserLabel);

    const double greetTop = qv_fromUserLabel->frame().maxY() + 8;
    qv_greetLabel = openRedPacketLabel(Rect(0, greetTop, kCardWidth, kOpenRedPacketLineHeight), Font::systemFont(14),
                                       Color::whiteColor(), localized("ZP_KungHeiFatChoi"));
    qv_centerRedPView->addSubview(qv_greetLabel);

    const double amountTop = qv_greetLabel->frame().maxY() + 12;
    // The amount starts empty and not with a zero, so a user who has no share in the packet sees
    // no figure.
    qv_moneyLabel = openRedPacketLabel(Rect((kCardWidth - kOpenRedPacketAmountWidth) / 2, amountTop,
                                            kOpenRedPacketAmountWidth, kOpenRedPacketAmountHeight),
                                       Font::systemFont(32), Color::rgba(1, 1, 0, 1), std::string());
    // A large share shrinks to fit rather than losing digits.
    qv_moneyLabel->setAdjustsFontSizeToFitWidth(true);
    // The smallest size is 0.4 of 32, or 12.8 points.
    qv_moneyLabel->setMinimumScaleFactor(0.4);
    qv_centerRedPView->addSubview(qv_moneyLabel);

    // The unit is sized for "元"; a longer unit widens it to its text.
    qv_unitLabel = openRedPacketLabel(Rect(qv_moneyLabel->frame().maxX(), amountTop + 15, kOpenRedPacketUnitWidth,
                                           kOpenRedPacketUnitHeight),
                                      Font::systemFont(13), Color::blackColor(), localized("ZP_ChinaMoney"));
    // Left alignment keeps the unit next to the amount's box even when its frame is wider than the
    // text.
    qv_unitLabel->setTextAlignment(platform::TextAlignment::Left);
    // The width is at least 17 and at most the room left to the card's edge. A text 13 wide keeps
    // 17; one 30 wide gets 30 if that much room is left.
    const double unitWidth = std::max(kOpenRedPacketUnitWidth, qv_unitLabel->intrinsicContentSize().width);
    qv_unitLabel->setFrame(Rect(qv_moneyLabel->frame().maxX(), amountTop + 15,
                                std::min(unitWidth, kCardWidth - qv_moneyLabel->frame().maxX()), kOpenRedPacketUnitHeight));
    qv_centerRedPView->addSubview(qv_unitLabel);

    // Both button handlers hold the pop-up weakly. A strong copy would be a second cycle that
    // QV_doRemove does not break, and the pop-up would never be freed.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_closeButton = openRedPacketButton(
        Rect(kCardWidth - kOpenRedPacketButtonSide, 0, kOpenRedPacketButtonSide, kOpenRedPacketButtonSide), "X");
    qv_closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPOpenRedPacket_QVVC>(weak.lock())) self->back();
    });
    qv_centerRedPView->addSubview(qv_closeButton);

    // It starts 53 above the card's bottom and is 30 high, which leaves 23 points below it.
    qv_detailButton = openRedPacketButton(
        Rect(0, kCardHeight - kOpenRedPacketDetailRise, kCardWidth, kOpenRedPacketButtonSide), localized("ZP_ShowDetail"));
    qv_detailButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPOpenRedPacket_QVVC>(weak.lock())) self->toRedPacketDetail();
    });
    qv_centerRedPView->addSubview(qv_detailButton);
}

void QV_ZPOpenRedPacket_QVVC::show() {
    platform::Window* key = platform::Window::keyWindow();
    if (!key) {
        ZPLOG_WARN("red packet pop-up: no window to show it on");
        // Nothing will be shown, so no tap could ever close the pop-up; the self-reference is
        // dropped here instead.
        QV_doRemove();
        return;
    }
    auto root = view();
    root->setFrame(key->bounds());
    // With no parent controller to do it, the appearance calls are made by hand around addSubview.
    // This one leads to viewWillAppear, so the card is filled before it reaches the window.
    beginAppearanceTransition(true, false);
    key->addSubview(root);
    endAppearanceTransition();
}

void QV_ZPOpenRedPacket_QVVC::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    // The bounce the opening card plays too.
    auto bounce = platform::LayerAnimation::keyframe("transform.scale");
    // The scale goes from a tenth to a fifth over size, dips to 0.9 and ends at 1.0, the card's
    // real scale, so there is no jump when the animation ends.
    bounce.values = {0.1, 1.2, 0.9, 1.0};
    bounce.duration = kShowSeconds;
    qv_centerRedPView->addAnimation(bounce, kShowAnimationKey);
    fill();
}

void QV_ZPOpenRedPacket_QVVC::fill() {
    // Both the packet and its receipts are read afresh from the same dictionary on each
    // appearance.
    qv_packetObj = QV_ZPPacketObject::getPacketObject(qv_dataDict);
    qv_packetListArray = QV_ZPGetPacketList::getPackList(qv_dataDict);
    if (!qv_packetObj) {
        ZPLOG_WARN("red packet pop-up: the data holds no packet; the card keeps its first texts");
        return;
    }
    ZPServer& server = ZPServer::sharedServer();
    server.avatars().QV_getHeadImageSmallWIthUserId(qv_packetObj->userId, qv_packetObj->userName, qv_headerImageView);
    qv_fromUserLabel->setText(qv_packetObj->userName);
    qv_greetLabel->setText(qv_packetObj->greetings);
    const std::string me = server.myself ? server.myself->userId : std::string();
    // With nobody signed in the amount stays blank. Going on with an empty id could match a
    // receipt that has no user id.
    if (me.empty()) return;
    // Null receipts are skipped. The loop doesn't stop at a match, so if the user appears twice
    // the later receipt's amount stands.
    for (const auto& receipt : qv_packetListArray)
        if (receipt && receipt->userId == me) qv_moneyLabel->setText(receipt->money.twoDecimals());
}

void QV_ZPOpenRedPacket_QVVC::back() { QV_quitOutAnimate(); }

void QV_ZPOpenRedPacket_QVVC::toRedPacketDetail() {
    // Checked here as well as in QV_quitOutAnimate, since a tap during the closing animation would
    // otherwise push a second detail screen.
    if (closing_) return;
    auto detail = std::make_shared<QV_ZPredPacketDetail_QVVC>();
    detail->qv_dataDict = qv_dataDict;
    detail->isGroup = false;
    detail->init();
    // The push comes first, while the pop-up is still on the window; the card then shrinks away
    // over it.
    ZPNavigation::push(detail, true);
    QV_quitOutAnimate();
}

void QV_ZPOpenRedPacket_QVVC::QV_quitOutAnimate() {
    if (closing_) return;
    // Nothing here sets this back, so a pop-up that has been closed can't be closed this way
    // again; make a new one for each showing.
    closing_ = true;
    // Set outside the animation block, so the darkening goes at once and only the shrinking is
    // animated.
    if (qv_blackBgView) qv_blackBgView->setAlpha(0);
    auto root = view();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    platform::View::animate(
        kCloseSeconds, [root] { root->setTransform(root->transform().scaled(kCloseScale, kCloseScale)); },
        [weak](bool) {
            // The finished flag is ignored, so an interrupted animation still removes the pop-up.
            // self_ keeps the object alive until here, which is why a weak pointer is enough.
            if (auto self = std::static_pointer_cast<QV_ZPOpenRedPacket_QVVC>(weak.lock())) self->QV_doRemove();
        });
}

void QV_ZPOpenRedPacket_QVVC::QV_doRemove() {
    // The pop-up may go with its own reference: nothing of it is used after
    // this function.
    auto keep = std::move(self_);
    // Asking first avoids creating a view only to remove it. The paired calls inside give the
    // disappearance callbacks that match those made in show().
    if (isViewLoaded()) {
        beginAppearanceTransition(false, false);
        view()->removeFromSuperview();
        endAppearanceTransition();
    }
}
