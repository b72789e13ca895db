#include "QV_ZPChatSetting_QVVC.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "UIView+Frame.h"

namespace {

constexpr double kChatSettingCardTop = 12;
constexpr double kChatSettingRowHeight = 55;

} // namespace

QV_ZPChatSetting_QVVC::QV_ZPChatSetting_QVVC() = default;

QV_ZPChatSetting_QVVC::~QV_ZPChatSetting_QVVC() = default;

std::string QV_ZPChatSetting_QVVC::partnerName(const QV_ZPUserObject& user) {
    if (user.remarkName && !user.remarkName->empty()) return *user.remarkName;
    return user.userNickname;
}

void QV_ZPChatSetting_QVVC::init() {
    qv_isGotoBack = true;
    setTitle(localized("ZP_ChatSettings"));
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    createHeadAndFoot();
    auto& factory = UIFactory::sharedUIFactory();
    qv_tableBody->setBackgroundColor(factory.globalBgColor);

    const double inset = factory.globelEdgeInset;
    const double width = platform::Screen::width() - 2 * inset;
    nameLabel = UIView_Frame::createLab(platform::Rect(inset, kChatSettingCardTop, width, kChatSettingRowHeight),
                                        platform::Font::systemFont(15), platform::Color::blackColor(),
                                        user ? partnerName(*user) : std::string());
    nameLabel->setBackgroundColor(platform::Color::whiteColor());
    qv_tableBody->addSubview(nameLabel);
    idLabel = UIView_Frame::createLab(
        platform::Rect(inset, UIView_Frame::bottom(*nameLabel), width, kChatSettingRowHeight / 2),
        platform::Font::systemFont(12), platform::Color::lightGrayColor(), user ? user->userId : std::string());
    qv_tableBody->addSubview(idLabel);

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver("kActionRelayQuitVC_QVNotification", [weak](const platform::Notification&) {
        if (auto self = weak.lock()) static_cast<QV_ZPChatSetting_QVVC&>(*self).actionQuitChatVC();
    });
}

void QV_ZPChatSetting_QVVC::actionQuitChatVC() { actionQuit(); }
