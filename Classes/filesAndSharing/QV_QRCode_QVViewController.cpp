#include "QV_QRCode_QVViewController.h"

#include "Button.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "UIFactory.h"
#include "UIView+Frame.h"
#include "View.h"

#include <algorithm>

using platform::Rect;

void QV_QRCode_QVViewController::init() {
    setTitle(localized(type == kTypeUser    ? "ZPUserSearch_MyQrCard"
                       : type == kTypeGroup ? "ZPGroupInfo_GroupQrCard"
                                            : "ZPUserSearch_QrCard"));
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isNotCreateqv_tableBody = true;
    createHeadAndFoot();
    view()->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);

    const Rect bounds = view()->bounds();
    auto card = std::make_shared<platform::View>(Rect(20, qv_heightHeader + 30, bounds.width() - 40, 140));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
    card->setBorderWidth(UIFactory::sharedUIFactory().cardBorderWithd);
    card->setBorderColor(UIFactory::sharedUIFactory().cardBorderColor);
    view()->addSubview(card);
    const double width = card->bounds().width() - 40;
    nameLabel = UIView_Frame::createLab(Rect(20, 30, width, 28), platform::Font::boldSystemFont(20),
                                        platform::Color::fromRgb(0x3A404C), qv_nickName);
    card->addSubview(nameLabel);
    std::string idText = qv_userId.empty() ? std::string() : localized("ZPUserSearch_UserId") + qv_userId;
    if (type == kTypeGroup) idText = qv_groupNum.empty() ? std::string() : localized("ZPGroupInfo_GroupNumber") + qv_groupNum;
    idLabel = UIView_Frame::createLab(Rect(20, 70, width, 20), platform::Font::systemFont(14),
                                      platform::Color::fromRgb(0x969696), idText);
    card->addSubview(idLabel);

    closeButton = std::make_shared<platform::Button>(Rect(10, card->frame().maxY() + 30, bounds.width() - 20, 44));
    closeButton->setTitle(localized("ZPUserSearch_Close"), platform::ControlState::Normal);
    closeButton->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Normal);
    closeButton->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    closeButton->setCornerRadius(5);
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { onClose(); });
    view()->addSubview(closeButton);
}

void QV_QRCode_QVViewController::onClose() {
    if (auto presenter = presentingViewController()) presenter->dismissViewController(true);
}
