/*
 * Shows the user's balance on a card, with buttons for paying in and withdrawing, and opens the
 * screen that belongs to each button. init() builds the page once, and the switches in the server
 * config decide which buttons it gets. A button's title is also its key: operationTitles lists the
 * titles, createContentView makes a button from each, and buttonClickMethod compares the tapped
 * title to choose the next screen. The balance goes through a cache: a reply is stored first, and
 * showBalance then writes the cached value to the label.
 */
#include "QV_MyWallet_QVViewController.h"

#include "BindTelephoneChecker.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_H5Transaction_ZPViewController.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_WithdrawalToBackground_QVViewController.h"
#include "QV_ZPCashWithDraw_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMoneyMenu_QVViewController.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"
#include "ZPMoneyAction.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using platform::Rect;

namespace {

// The grey-blue titles of the plain buttons and the bill button's dark grey.
const platform::Color kMyWalletPlainTitle = platform::Color::fromRgb(0x5A6A85);
const platform::Color kMyWalletBillTitle = ZPWalletStyle::kWalletDarkText;

// Takes a pointer to a config member, so one function reads any of the switches. Without a config
// the result is 0, which myWalletOn treats as off.
int64_t myWalletSwitch(const nlohmann::json QV_VersionManageTool::*field) {
    const auto& config = ZPServer::sharedServer().config;
    return config ? QV_VersionManageTool::intValueOf((*config).*field) : 0;
}

// Only exactly 1 counts as on; a switch with the value 2 is off here. Code that tells 2 apart, as
// operationTitles does for hmPayStatus, has to read the number through myWalletSwitch.
bool myWalletOn(const nlohmann::json QV_VersionManageTool::*field) { return myWalletSwitch(field) == 1; }

std::string myWalletRechargeTitle() { return localized("ZPLiveVC_Recharge"); }
std::string myWalletWithdrawTitle() { return localized("ZPMoney_withdrawals"); }
std::string myWalletWebRechargeTitle() { return localized("ZPH5Pay_RechargeTitle"); }
std::string myWalletWebWithdrawTitle() { return localized("ZPH5Pay_WithdrawTitle"); }

void myWalletPushWeb(int64_t type) {
    auto screen = std::make_shared<QV_H5Transaction_ZPViewController>();
    // The type is set before init(), so that whatever init() builds can already depend on it.
    screen->transactionType = type;
    screen->init();
    ZPNavigation::push(screen, true);
}

} // namespace

QV_MyWallet_QVViewController::QV_MyWallet_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_MyWallet_QVViewController::~QV_MyWallet_QVViewController() = default;

// The order of the titles is the order of the buttons from top to bottom. Recharge and withdraw
// are listed in every case. With hmPayStatus 1 and hmWithdrawStatus 1 there are four titles; with
// hmPayStatus 0 the web recharge drops out and three remain; with hmPayStatus 2 both web entries
// drop out and two remain.
std::vector<std::string> QV_MyWallet_QVViewController::operationTitles() {
    const int64_t pay = myWalletSwitch(&QV_VersionManageTool::hmPayStatus);
    const bool webWithdraw = myWalletOn(&QV_VersionManageTool::hmWithdrawStatus) && pay != 2;
    std::vector<std::string> titles{myWalletRechargeTitle()};
    if (pay == 1) titles.push_back(myWalletWebRechargeTitle());
    titles.push_back(myWalletWithdrawTitle());
    if (webWithdraw) titles.push_back(myWalletWebWithdrawTitle());
    return titles;
}

double QV_MyWallet_QVViewController::cardHeight() {
    double height = myWalletSwitch(&QV_VersionManageTool::hmPayStatus) == 1 ? 384 : 328;
    if (myWalletOn(&QV_VersionManageTool::hmWithdrawStatus)) height += kButtonStep;
    return height;
}

void QV_MyWallet_QVViewController::init() {
    // Makes a second call harmless: once the body exists, the page is not built again and the
    // observers are not added twice.
    if (qv_tableBody) return;
    setTitle(localized("ZPWallet_Title"));
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    createHeadAndFoot();
    // The controller owns the button and the button owns its handler, so a shared pointer in the
    // handler would keep the controller alive for good. The weak one turns a tap into nothing once
    // the controller is gone.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_recordButton = std::make_shared<platform::Button>(Rect(0, 0, kBillButtonWidth, kBillButtonHeight));
    qv_recordButton->setTitle(localized("ZPBill_Title"));
    qv_recordButton->setTitleColor(kMyWalletBillTitle);
    qv_recordButton->titleLabel()->setFont(platform::Font::systemFont(15));
    qv_recordButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_MyWallet_QVViewController&>(*self).recordMethod();
    });
    setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(qv_recordButton));
    createContentView();
    // Both notifications, a changed user and a web payment, lead to the same refresh of the
    // balance.
    const auto refresh = [this](const auto&) { QV_doRefresh(); };
    qv_addObserver(zpaccount::kUpdateUserNotification, refresh);
    qv_addObserver(zpsession::kH5PaymentNotification, refresh);
}

void QV_MyWallet_QVViewController::createContentView() {
    // Needs the body that init() has prepared, and builds the card at most once, so qv_buttons
    // does not collect duplicates.
    if (!qv_tableBody || qv_card) return;
    auto& body = *qv_tableBody;
    const auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    // The card is centred by equal insets: a body 375 wide with an inset of 12 gives a card of
    // 351. Its height comes from cardHeight(), not from the elements placed below, so an element
    // added to the card needs a change there too.
    qv_card = std::make_shared<platform::View>(
        Rect(inset, kCardTop, std::max(0.0, body.bounds().width() - 2 * inset), cardHeight()));
    factory.setViewCardStyle(*qv_card);
    body.addSubview(qv_card);
    const double width = qv_card->bounds().width();

    qv_iconView = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kIconImage));
    qv_iconView->setFrame(Rect((width - kIconSide) / 2, kIconTop, kIconSide, kIconSide));
    qv_card->addSubview(qv_iconView);
    // top runs down the card: each element is placed at it and then adds its own height and the
    // gap below. Moving or adding an element therefore shifts those that follow.
    double top = kIconTop + kIconSide + 8;
    auto caption = std::make_shared<platform::Label>(Rect(0, top, width, kCaptionHeight));
    caption->setText(localized("ZPWallet_MyBalance"));
    caption->setFont(platform::Font::systemFont(14));
    caption->setTextColor(ZPHouseStyle::kCaptionGrey);
    caption->setTextAlignment(platform::TextAlignment::Center);
    qv_card->addSubview(caption);
    top += kCaptionHeight + 4;
    qv_moneyLabel = std::make_shared<platform::Label>(Rect(0, top, width, kBalanceHeight));
    qv_moneyLabel->setFont(platform::Font::systemFont(30, platform::FontWeight::Semibold));
    qv_moneyLabel->setTextColor(ZPHouseStyle::kTitleText);
    qv_moneyLabel->setTextAlignment(platform::TextAlignment::Center);
    qv_card->addSubview(qv_moneyLabel);
    top += kBalanceHeight + kButtonGap;

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const std::string recharge = myWalletRechargeTitle(), webRecharge = myWalletWebRechargeTitle();
    // The switches are read once, while the page is built. A later refresh changes only the
    // balance, so the buttons stay as they were made here.
    for (const auto& title : operationTitles()) {
        auto button = std::make_shared<platform::Button>(
            Rect(kButtonInset, top, std::max(0.0, width - 2 * kButtonInset), kButtonHeight));
        button->setTitle(title);
        button->titleLabel()->setFont(platform::Font::systemFont(16, platform::FontWeight::Medium));
        button->setCornerRadius(factory.cardCornerRadius);
        // Both ways of paying in get the filled red look, the withdrawals the white one with a
        // border. The titles are compared as in buttonClickMethod, so a new title gets the white
        // look unless it is added here.
        if (title == recharge || title == webRecharge) {
            button->setTitleColor(platform::Color::whiteColor());
            button->setBackgroundColor(ZPHouseStyle::kHouseRed);
        } else {
            button->setTitleColor(kMyWalletPlainTitle);
            button->setBackgroundColor(platform::Color::whiteColor());
            button->setBorderWidth(factory.cardBorderWithd);
            button->setBorderColor(factory.cardBorderColor);
        }
        // The handler passes on the tapped control because buttonClickMethod needs its title. The
        // cast to Button holds since this handler is attached only to the buttons made in this
        // loop.
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto self = weak.lock())
                static_cast<QV_MyWallet_QVViewController&>(*self).buttonClickMethod(
                    static_cast<platform::Button&>(control));
        });
        qv_card->addSubview(button);
        qv_buttons.push_back(button);
        top += kButtonStep;
    }
    // This button sits on the body, not in the card: it starts kCardTop below the card's lower
    // edge and takes the card's width, so it moves down when the card is higher.
    qv_payCentreButton = std::make_shared<platform::Button>(
        Rect(inset, qv_card->frame().maxY() + kCardTop, qv_card->frame().width(), kButtonHeight));
    qv_payCentreButton->setTitle(localized("ZP_PayCenter"));
    qv_payCentreButton->setTitleColor(kMyWalletPlainTitle);
    qv_payCentreButton->titleLabel()->setFont(platform::Font::systemFont(16, platform::FontWeight::Medium));
    factory.setViewCardStyle(*qv_payCentreButton);
    qv_payCentreButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_MyWallet_QVViewController&>(*self).openPayCentre();
    });
    body.addSubview(qv_payCentreButton);
    requestBalance();
}

void QV_MyWallet_QVViewController::showBalance() {
    // The two escaped bytes are the yen sign in UTF-8, so the text does not depend on the encoding
    // of the source file.
    if (qv_moneyLabel) qv_moneyLabel->setText("\xC2\xA5" + ZPMoneyAction::cachedBalance().twoDecimals());
}

void QV_MyWallet_QVViewController::requestBalance() {
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(reply()
                                                                .onOk([this](const nlohmann::json& dict) {
                                                                    stopWaiting();
                                                                    // The reply is stored before showBalance runs,
                                                                    // because showBalance reads the cached balance and
                                                                    // not the reply. In the reverse order the label
                                                                    // would show the previous amount.
                                                                    AppDelegateHooks::shared().storeBalanceReply(dict);
                                                                    showBalance();
                                                                })
                                                                .onError([this] {
                                                                    // An error only ends the waiting state; the label
                                                                    // keeps the amount it had.
                                                                    stopWaiting();
                                                                    return 0;
                                                                }));
}

// Shows the cached balance at once and then asks the server, so the label has a value while the
// request is out and is written again when the reply comes.
void QV_MyWallet_QVViewController::QV_doRefresh() {
    showBalance();
    requestBalance();
}

// The four titles must differ in every language, since the text alone decides the branch; of two
// equal titles the earlier branch would win. A title that matches none does nothing.
void QV_MyWallet_QVViewController::buttonClickMethod(platform::Button& button) {
    const std::string title = button.title();
    auto& hooks = AppDelegateHooks::shared();
    if (title == myWalletRechargeTitle()) {
        // One of the three payment switches is enough to open the recharge screen. The alert
        // appears only when all three are off.
        if (!myWalletOn(&QV_VersionManageTool::aliPayStatus) && !myWalletOn(&QV_VersionManageTool::wechatPayStatus) &&
            !myWalletOn(&QV_VersionManageTool::yunPayStatus))
            return hooks.showAlert(localized("ZPRed_NotOpen"));
        auto screen = std::make_shared<QV_Recharge_QVViewController>();
        screen->init();
        ZPNavigation::push(screen, true);
    } else if (title == myWalletWebRechargeTitle()) {
        myWalletPushWeb(QV_H5Transaction_ZPViewController::kRecharge);
    } else if (title == myWalletWithdrawTitle()) {
        // isWithdrawToAdmin takes precedence: when it is on, the two account switches are not
        // looked at. When it is off, at least one of them must be on, and the tap then opens the
        // cash withdrawal screen.
        const bool toAdmin = myWalletOn(&QV_VersionManageTool::isWithdrawToAdmin);
        if (!toAdmin && !myWalletOn(&QV_VersionManageTool::aliWithdrawStatus) &&
            !myWalletOn(&QV_VersionManageTool::wechatWithdrawStatus))
            return hooks.showAlert(localized("ZPRed_NotOpen"));
        if (!toAdmin) return ZPNavigation::push(std::make_shared<QV_ZPCashWithDraw_QVViewController>(), true);
        // Reached only with isWithdrawToAdmin on. Without a payment password the tap goes to the
        // phone binding check and the withdrawal screen is not opened; the user has to tap again
        // afterwards.
        if (!ZPMoneyAction::payPasswordIsSet())
            return BindTelephoneChecker::checkBindPhoneWithViewController(shared_from_this(),
                                                                          QV_ZPPayPassword_QVVC::kEnterWallet);
        auto screen = std::make_shared<QV_WithdrawalToBackground_QVViewController>();
        screen->init();
        ZPNavigation::push(screen, true);
    } else if (title == myWalletWebWithdrawTitle()) {
        myWalletPushWeb(2);
    }
}

void QV_MyWallet_QVViewController::recordMethod() {
    ZPNavigation::push(std::make_shared<QV_ZPRecordCode_QVVC>(), true);
}

void QV_MyWallet_QVViewController::openPayCentre() {
    auto screen = std::make_shared<QV_ZPMoneyMenu_QVViewController>();
    screen->init();
    ZPNavigation::push(screen, true);
}

void QV_MyWallet_QVViewController::setPaypassForFirstTime() {
    auto alert = std::make_shared<AppAlert>();
    alert->message = localized("ZPSecurity_SetPayPasswordFirst");
    alert->buttons = {localized("ZP_Confirm")};
    // alertView recognises this alert by its tag, so the two places must use the same constant.
    alert->tag = kSetPayPasswordAlertTag;
    alert->delegate = std::static_pointer_cast<QV_MyWallet_QVViewController>(shared_from_this());
    AppDelegateHooks::shared().presentAlert(alert);
}

// The tag check keeps answers to other alerts from opening the password screen. The button index
// is ignored, as the alert has a single button.
void QV_MyWallet_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long) {
    if (!alert || alert->tag != kSetPayPasswordAlertTag) return;
    auto screen = std::make_shared<QV_ZPPayPassword_QVVC>();
    // Both fields are set before the push, so the screen already knows its mode and where it was
    // opened from when it appears.
    screen->type = QV_ZPPayPassword_QVVC::kSetNew;
    screen->enterType = QV_ZPPayPassword_QVVC::kEnterWallet;
    ZPNavigation::push(screen, true);
}
