/*
 * Shows the user's balance with buttons for money actions and the records. Set-up has two stages:
 * init() sets the title, heights and observer before the push, and viewDidLoad lays out views that
 * the getters make on demand. Each appearance asks the server for the balance; the reply is stored
 * first, and showBalance then writes the label from the cached value, never from the reply itself.
 * User updates take the same last step without a request. The pay-password opener is static, so
 * the pay-centre menu uses it without a balance screen.
 */
#include "QV_ZPMyMoney_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Photo.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"
#include "ZPMoneyAction.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using platform::Rect;

namespace {

const platform::Color kMyMoneyListTitle = ZPWalletStyle::kWalletDarkText;

} // namespace

QV_ZPMyMoney_QVViewController::QV_ZPMyMoney_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPMyMoney_QVViewController::~QV_ZPMyMoney_QVViewController() = default;

// Builds no views. It must run before the view loads, since viewDidLoad centres the header button
// by qv_heightHeader.
void QV_ZPMyMoney_QVViewController::init() {
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(localized("ZP_MyBalance"));
    // An update may come before the view has loaded. showBalance then makes the label through its
    // getter, and viewDidLoad later places that same label with its text.
    qv_addObserver(zpaccount::kUpdateUserNotification, [this](const auto&) { QV_doRefresh(); });
}

void QV_ZPMyMoney_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // An existing body means the contents are in place; going on would add them a second time.
    if (qv_tableBody) return;
    createHeadAndFoot();
    auto& body = *qv_tableBody;
    body.setBackgroundColor(kBodyColor);
    body.setAlwaysBounceVertical(true);
    // At the header's right, 7 points in, centred in the bar below the
    // status bar.
    auto list = listButton();
    // The button is centred in the part of the header under the status bar. With a 20-point status
    // bar and a 64-point header, y = 20 + (64 - 20 - 35) / 2 = 24.5.
    const double barTop = platform::Screen::statusBarHeight();
    list->setFrame(Rect(qv_tableHeader->bounds().width() - kListButtonWidth - 7,
                        barTop + (qv_heightHeader - barTop - kListButtonHeight) / 2, kListButtonWidth,
                        kListButtonHeight));
    // A longer title than the button's width widens it leftwards.
    UIFactory::widenToTitle(*list, 0);
    qv_tableHeader->addSubview(list);

    const double width = body.bounds().width();
    auto icon = iconView();
    icon->setFrame(Rect((width - kIconWidth) / 2, kIconTop, kIconWidth, kIconHeight));
    body.addSubview(icon);
    // From here top runs down the page: the icon ends at 65 + 100 = 165, the caption starts at
    // 185, the balance at 185 + 20 + 5 = 210 and the first button at 210 + 36 + 40 = 286.
    double top = icon->frame().maxY() + kCaptionGap;
    auto caption = myMoneyLabel();
    caption->setFrame(Rect(0, top, width, kCaptionHeight));
    body.addSubview(caption);
    top += kCaptionHeight + kBalanceGap;
    auto balance = balanceLabel();
    balance->setFrame(Rect(0, top, width, kBalanceHeight));
    body.addSubview(balance);
    top += kBalanceHeight + kRechargeGap;
    // A body narrower than the two 15-point insets would give a negative width; it is held at
    // zero.
    const double buttonWidth = std::max(0.0, width - 2 * kButtonInset);
    // The order in this list is the order on screen: the buttons start at 286, 346 and 406, each
    // 40 high with a gap of 20.
    for (const auto& button : {rechargeBtn(), withdrawalsBtn(), changePayPswBtn()}) {
        button->setFrame(Rect(kButtonInset, top, buttonWidth, kButtonHeight));
        body.addSubview(button);
        top += kButtonHeight + kButtonGap;
    }
}

void QV_ZPMyMoney_QVViewController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    // Until an ok reply arrives this method leaves the label alone, so it keeps its earlier text,
    // or stays empty on a first opening with no user update.
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(reply().onOk([this](const nlohmann::json& dict) {
        stopWaiting();
        // Storing must come before showBalance, which takes no argument and reads only the cached
        // balance. The other way round, the label would show the figure from before this reply.
        AppDelegateHooks::shared().storeBalanceReply(dict);
        showBalance();
    }));
}

// ---- the views ---------------------------------------------------------------------------------

std::shared_ptr<platform::Button> QV_ZPMyMoney_QVViewController::listButton() {
    // Later calls return the same object, as in the other getters, so callers can set up, place or
    // update a view without caring who asked for it first.
    if (listButton_) return listButton_;
    listButton_ = std::make_shared<platform::Button>(Rect(0, 0, kListButtonWidth, kListButtonHeight));
    listButton_->setTitle(localized("ZPMoney_SpendingRecords"));
    listButton_->setTitleColor(kMyMoneyListTitle);
    listButton_->titleLabel()->setFont(platform::Font::systemFont(15));
    listButton_->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Right);
    // The screen owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and keep the screen alive after it is popped. If the screen is already gone,
    // the tap does nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    listButton_->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPMyMoney_QVViewController&>(*self).listButtonAction();
    });
    return listButton_;
}

std::shared_ptr<platform::ImageView> QV_ZPMyMoney_QVViewController::iconView() {
    if (iconView_) return iconView_;
    iconView_ = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kIconImage));
    // The round icon keeps its shape in the taller frame.
    iconView_->setContentMode(platform::ImageContentMode::AspectFit);
    return iconView_;
}

std::shared_ptr<platform::Label> QV_ZPMyMoney_QVViewController::myMoneyLabel() {
    if (myMoneyLabel_) return myMoneyLabel_;
    myMoneyLabel_ = std::make_shared<platform::Label>(Rect());
    myMoneyLabel_->setText(localized("ZPMoney_myPocket"));
    myMoneyLabel_->setFont(platform::Font::systemFont(14));
    myMoneyLabel_->setTextColor(platform::Color::blackColor());
    myMoneyLabel_->setTextAlignment(platform::TextAlignment::Center);
    return myMoneyLabel_;
}

std::shared_ptr<platform::Label> QV_ZPMyMoney_QVViewController::balanceLabel() {
    if (balanceLabel_) return balanceLabel_;
    // Made with an empty frame and no text: viewDidLoad supplies the frame and showBalance the
    // text, in either order.
    balanceLabel_ = std::make_shared<platform::Label>(Rect());
    balanceLabel_->setFont(platform::Font::systemFont(28));
    balanceLabel_->setTextColor(platform::Color::blackColor());
    balanceLabel_->setTextAlignment(platform::TextAlignment::Center);
    return balanceLabel_;
}

std::shared_ptr<platform::Button> QV_ZPMyMoney_QVViewController::makeButton(
    const std::string& title, bool filled, void (QV_ZPMyMoney_QVViewController::*action)()) {
    // The common look of the three body buttons. The frame stays empty until viewDidLoad sets it,
    // and filled chooses white on green over black on white.
    auto button = std::make_shared<platform::Button>(Rect());
    button->setTitle(title);
    button->setTitleColor(filled ? platform::Color::whiteColor() : platform::Color::blackColor());
    button->setBackgroundColor(filled ? kGreen : platform::Color::whiteColor());
    // The background colour is set without a state, so the disabled look has to come from a
    // one-colour image given for that state alone.
    button->setBackgroundImage(Photo::createImageWithColor(kDisabledGreen), platform::ControlState::Disabled);
    button->setCornerRadius(5);
    // Without clipping, the square background image would show past the rounded corners.
    button->setClipsToBounds(true);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The handler holds the member pointer beside the weak reference, so one lambda serves every
    // button. The downcast holds because the weak pointer came from this very object.
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
        if (auto self = weak.lock()) (static_cast<QV_ZPMyMoney_QVViewController&>(*self).*action)();
    });
    return button;
}

std::shared_ptr<platform::Button> QV_ZPMyMoney_QVViewController::rechargeBtn() {
    // The only button made with filled true, which marks it as the main action.
    if (!rechargeBtn_)
        rechargeBtn_ = makeButton(localized("ZPLiveVC_Recharge"), true, &QV_ZPMyMoney_QVViewController::QV_rechargeBtnAction);
    return rechargeBtn_;
}

std::shared_ptr<platform::Button> QV_ZPMyMoney_QVViewController::withdrawalsBtn() {
    if (!withdrawalsBtn_)
        withdrawalsBtn_ = makeButton(localized("ZPMoney_withdrawals"), false,
                                     &QV_ZPMyMoney_QVViewController::QV_withdrawalsBtnAction);
    return withdrawalsBtn_;
}

std::shared_ptr<platform::Button> QV_ZPMyMoney_QVViewController::changePayPswBtn() {
    if (!changePayPswBtn_)
        changePayPswBtn_ = makeButton(localized("ZPSecurity_ChangePayPasswordTitle"), false,
                                      &QV_ZPMyMoney_QVViewController::QV_changePayPswBtnAction);
    return changePayPswBtn_;
}

// ---- the balance -------------------------------------------------------------------------------

void QV_ZPMyMoney_QVViewController::showBalance() {
    // The two escaped bytes are the yen sign in UTF-8, written so that the source file's encoding
    // doesn't matter. A balance of 12.5 shows as "¥12.50".
    balanceLabel()->setText("\xC2\xA5" + ZPMoneyAction::cachedBalance().twoDecimals());
}

void QV_ZPMyMoney_QVViewController::QV_doRefresh() { showBalance(); }

// ---- the actions -------------------------------------------------------------------------------

void QV_ZPMyMoney_QVViewController::listButtonAction() { onBill(); }

void QV_ZPMyMoney_QVViewController::onBill() { ZPNavigation::push(std::make_shared<QV_ZPRecordCode_QVVC>(), true); }

void QV_ZPMyMoney_QVViewController::QV_rechargeBtnAction() {
    AppDelegateHooks::shared().showAlert(localized("ZPRed_NotOpen"));
}

void QV_ZPMyMoney_QVViewController::QV_withdrawalsBtnAction() {
    AppDelegateHooks::shared().showAlert(localized("ZPRed_NotOpen"));
}

void QV_ZPMyMoney_QVViewController::QV_changePayPswBtnAction() { QV_onPayThePassword(); }

void QV_ZPMyMoney_QVViewController::QV_onPayThePassword() { openPayPasswordScreen(); }

void QV_ZPMyMoney_QVViewController::openPayPasswordScreen() {
    auto screen = std::make_shared<QV_ZPPayPassword_QVVC>();
    // The flag is read at each opening and not kept, so a change to it counts from the next tap.
    // Both fields are set before the push, to be in place when the screen appears.
    screen->type = ZPMoneyAction::payPasswordIsSet() ? QV_ZPPayPassword_QVVC::kChange : QV_ZPPayPassword_QVVC::kSetNew;
    screen->enterType = QV_ZPPayPassword_QVVC::kEnterWallet;
    ZPNavigation::push(screen, true);
}
