/*
 * Runs the top-up screen, from the typed amount to the chosen payment route. init fixes the
 * channel rows, builds the views from them and then registers for the payment's outcome. The table
 * and payMethod share qv_zfList and qv_checkIndex: the table draws and changes the choice,
 * payMethod acts on it. Alipay and WeChat go through payment_, which reports back to this screen,
 * while bank and gateway each push a screen of their own. Leaving through actionQuit stops
 * payment_ first.
 */
#include "QV_Recharge_QVViewController.h"

#include "BuildSettings.h"
#include "QV_BankRecharge_QVVC.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "PercentEncoding.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_webpage_QVVC.h"
#include "ScrollView.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Uuid.h"
#include "WeChatComponent.h"
#include "ZPAmountField.h"
#include "ZPHouseStyle.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kRechargeScreenInset = 10;
constexpr double kRechargeScreenPadding = 15;
constexpr double kRechargeScreenTitleHeight = 44;
constexpr double kRechargeScreenAmountHeight = 60;
constexpr double kRechargeScreenCardGap = 12;
constexpr double kRechargeScreenButtonHeight = 44;
constexpr double kRechargeScreenCheckSide = 20;
constexpr double kRechargeScreenIconSide = 30;
constexpr const char* kRechargeScreenAlipayIcon = "QV_ALiPay";
constexpr const char* kRechargeScreenWeChatIcon = "QV_WeiXinPay";
constexpr const char* kRechargeScreenBankIcon = "QV_BankIcon";
constexpr const char* kRechargeScreenGatewayIcon = "QV_H5Recharge_QVIcon";

// The configuration keeps the switches as raw JSON, so they are turned into an integer before the
// test; a 2 counts as off just like a 0.
bool rechargeScreenSwitchOn(const nlohmann::json& value) { return QV_VersionManageTool::intValueOf(value) == 1; }

// The icon name is more than a picture: channelOf tells the channels apart by it, so each channel
// needs an icon name of its own.
nlohmann::json rechargeScreenRow(const char* icon, const char* nameKey) {
    return {{"icon", icon}, {"name", localized(nameKey)}};
}

// The width is taken from the body once, at creation, so the body must already have its final
// size: a body 375 wide gives a card of 355.
std::shared_ptr<platform::View> rechargeScreenCard(platform::View& body, double top, double height) {
    auto card = std::make_shared<platform::View>(
        Rect(kRechargeScreenInset, top, body.bounds().width() - 2 * kRechargeScreenInset, height));
    UIFactory::sharedUIFactory().setViewCardStyle(*card);
    body.addSubview(card);
    return card;
}

std::shared_ptr<platform::Label> rechargeScreenLabel(platform::View& parent, Rect frame, const std::string& text,
                                                     double size) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(text);
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(ZPHouseStyle::kTitleText);
    parent.addSubview(label);
    return label;
}

} // namespace

// ---- the channel row ------------------------------------------------------------------------------

QV_Recharge_TableViewCell::QV_Recharge_TableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    qv_checkButton = std::make_shared<platform::Button>();
    // With touches on, the button would take a tap on the check picture for itself and the row
    // would not be selected.
    qv_checkButton->setUserInteractionEnabled(false);
    qv_checkButton->setImage(QV_SkinManage::imageNamed(kUnselectedImage));
    qv_checkButton->setImage(QV_SkinManage::imageNamed(kSelectedImage), platform::ControlState::Highlighted);
    qv_iconImg = std::make_shared<platform::ImageView>();
    qv_nameLabel = std::make_shared<platform::Label>();
    qv_nameLabel->setFont(platform::Font::systemFont(16));
    qv_nameLabel->setTextColor(ZPHouseStyle::kTitleText);
    contentView()->addSubview(qv_checkButton);
    contentView()->addSubview(qv_iconImg);
    contentView()->addSubview(qv_nameLabel);
}

void QV_Recharge_TableViewCell::setQv_data(const nlohmann::json& data) {
    qv_data_ = data;
    // The data has to be a JSON object, since nlohmann's value() throws on anything else. A
    // missing key gives an empty name, but a key holding something other than a string throws too.
    qv_iconImg->setImage(QV_SkinManage::imageNamed(data.value("icon", "")));
    qv_nameLabel->setText(data.value("name", ""));
}

void QV_Recharge_TableViewCell::setChecked(bool checked) {
    checked_ = checked;
    // The choice is shown by replacing the normal picture, not through a control state, so a cell
    // keeps its old look until this is called again.
    qv_checkButton->setImage(QV_SkinManage::imageNamed(checked ? kSelectedImage : kUnselectedImage));
}

void QV_Recharge_TableViewCell::prepareForReuse() {
    platform::TableViewCell::prepareForReuse();
    // checked_ and the check picture still belong to the former row after this; cellForRow sets
    // both on every cell it hands out.
    qv_checkButton->setSelected(false);
}

void QV_Recharge_TableViewCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double height = contentView()->bounds().height();
    // left walks across the row: the check picture starts at 15, the icon at 15 + 20 + 15 = 50 and
    // the name at 50 + 30 + 15 = 95. In a content height of 60 the check picture sits at 20 and
    // the icon at 15 from the top.
    double left = kRechargeScreenPadding;
    qv_checkButton->setFrame(
        Rect(left, (height - kRechargeScreenCheckSide) / 2, kRechargeScreenCheckSide, kRechargeScreenCheckSide));
    left += kRechargeScreenCheckSide + kRechargeScreenPadding;
    qv_iconImg->setFrame(
        Rect(left, (height - kRechargeScreenIconSide) / 2, kRechargeScreenIconSide, kRechargeScreenIconSide));
    left += kRechargeScreenIconSide + kRechargeScreenPadding;
    qv_nameLabel->setFrame(Rect(left, 0, std::max(0.0, contentView()->bounds().width() - left), height));
}

// ---- the screen -----------------------------------------------------------------------------------

QV_Recharge_QVViewController::QV_Recharge_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_Recharge_QVViewController::~QV_Recharge_QVViewController() = default;

// The order of the tests is the order on screen, and the first row present is the one chosen at
// the start, as qv_checkIndex begins at 0. Without a configuration the list is empty, which
// payMethod answers with an alert.
std::vector<nlohmann::json> QV_Recharge_QVViewController::channelRows() {
    std::vector<nlohmann::json> rows;
    const auto& config = ZPServer::sharedServer().config;
    if (!config) return rows;
    if (rechargeScreenSwitchOn(config->aliPayStatus))
        rows.push_back(rechargeScreenRow(kRechargeScreenAlipayIcon, "ZPRecharge_Alipay"));
    if (rechargeScreenSwitchOn(config->wechatPayStatus) && platform::WeChatComponent::isWXAppInstalled())
        rows.push_back(rechargeScreenRow(kRechargeScreenWeChatIcon, "ZPRecharge_WeChat"));
    // One switch brings two rows. With all three switches on but no WeChat app, the list is
    // Alipay, bank, gateway, so a row's index does not identify its channel.
    if (rechargeScreenSwitchOn(config->yunPayStatus)) {
        rows.push_back(rechargeScreenRow(kRechargeScreenBankIcon, "ZPRecharge_Bank"));
        rows.push_back(rechargeScreenRow(kRechargeScreenGatewayIcon, "ZPRecharge_Gateway"));
    }
    return rows;
}

// Any icon not tested here counts as Alipay, including a missing one. A new channel needs its own
// test, or its row would start an Alipay payment.
QV_Recharge_QVViewController::Channel QV_Recharge_QVViewController::channelOf(const nlohmann::json& row) {
    const std::string icon = row.value("icon", "");
    if (icon == kRechargeScreenWeChatIcon) return Channel::WeChat;
    if (icon == kRechargeScreenBankIcon) return Channel::Bank;
    if (icon == kRechargeScreenGatewayIcon) return Channel::Gateway;
    return Channel::Alipay;
}

std::string QV_Recharge_QVViewController::newOrderNumber() {
    std::string number = platform::Uuid::randomLowercase();
    // The UUID text has 36 characters in groups of 8-4-4-4-12; dropping its four hyphens leaves
    // 32. std::remove only moves the kept characters forward, and erase then cuts off the tail.
    number.erase(std::remove(number.begin(), number.end(), '-'), number.end());
    return number;
}

std::string QV_Recharge_QVViewController::gatewayOrderAddress(ZPMoneyAmount amount, int64_t userId,
                                                              const std::string& orderNumber) {
    const auto& settings = BuildSettings::shared();
    // Every trailing slash is cut, not just one, so that the path added below starts with a single
    // slash however the setting is written.
    std::string base = settings.string("h5PayGatewayBase");
    while (!base.empty() && base.back() == '/') base.pop_back();
    using platform::PercentEncoding;
    // The settings and the order number are encoded because a "&" or "?" inside them, as a
    // callback address may well have, would otherwise split the query. The user id and the amount
    // are plain integers and go in as they are; 12.5 yuan is sent as 1250.
    return base + "/business/api/h5Order?appId=" + PercentEncoding::encode(settings.string("h5OrderAppId")) +
           "&apiKey=" + PercentEncoding::encode(settings.string("h5OrderApiKey")) +
           "&userName=" + std::to_string(userId) +
           "&callbackUrl=" + PercentEncoding::encode(settings.string("h5OrderCallbackUrl")) +
           "&serialAmount=" + std::to_string(amount.fen()) + "&tOrderNumber=" + PercentEncoding::encode(orderNumber);
}

void QV_Recharge_QVViewController::init() {
    // An existing body means the screen is already built, so a second call neither adds the views
    // twice nor registers with payment_ again.
    if (qv_tableBody) return;
    setTitle(localized("ZPLiveVC_Recharge"));
    createHeadAndFoot();
    // The rows have to be known before setupViews, which sizes the table and its card by their
    // number and places the button below them.
    qv_zfList = channelRows();
    setupViews();
    // A success goes on to paid(), which may close the screen; a failure only shows an alert, so
    // the user can try again from here.
    payment_.observe(*this, {[this] { paid(); },
                             [] { AppDelegateHooks::shared().showAlert(localized("ZPMoney_PayFailed")); }});
}

void QV_Recharge_QVViewController::setupViews() {
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    // shared_from_this needs a shared_ptr that already owns the screen, which is why this work is
    // done from init() and not in the constructor.
    auto self = std::static_pointer_cast<QV_Recharge_QVViewController>(shared_from_this());
    body.setDelegate(self);
    const double width = body.bounds().width();

    // The amount: its title, then the "¥" and the field.
    double top = kRechargeScreenCardGap;
    // From here top runs down the screen. This card starts at 12 and is 44 + 60 = 104 high, so the
    // channel card starts at 12 + 104 + 12 = 128. With four rows that card is 44 + 240 = 284 high,
    // and the button lands at 128 + 284 + 24 = 436.
    auto amount = rechargeScreenCard(body, top, kRechargeScreenTitleHeight + kRechargeScreenAmountHeight);
    const double cardWidth = amount->bounds().width();
    rechargeScreenLabel(*amount, Rect(kRechargeScreenPadding, 0, cardWidth, kRechargeScreenTitleHeight),
                        localized("ZPRecharge_AmountTitle"), 15);
    rechargeScreenLabel(*amount, Rect(kRechargeScreenPadding, kRechargeScreenTitleHeight, 30, kRechargeScreenAmountHeight),
                        "\xC2\xA5", 30);
    qv_moneyText = std::make_shared<platform::TextField>(
        Rect(kRechargeScreenPadding + 30, kRechargeScreenTitleHeight, cardWidth - 2 * kRechargeScreenPadding - 30,
             kRechargeScreenAmountHeight));
    qv_moneyText->setFont(platform::Font::systemFont(30));
    qv_moneyText->setKeyboardType(platform::KeyboardType::DecimalPad);
    qv_moneyText->setBorderStyle(platform::TextBorderStyle::None);
    // payMethod tests the text again before paying, so it does not depend on this filter alone.
    zpamountfield::filterYuan(*qv_moneyText);
    amount->addSubview(qv_moneyText);

    // The channels: the title and a table exactly as tall as its rows.
    top += amount->bounds().height() + kRechargeScreenCardGap;
    // With no channel the height is 0 and the card shows only its title.
    const double tableHeight = kRowHeight * static_cast<double>(qv_zfList.size());
    auto channels = rechargeScreenCard(body, top, kRechargeScreenTitleHeight + tableHeight);
    rechargeScreenLabel(*channels, Rect(kRechargeScreenPadding, 0, cardWidth, kRechargeScreenTitleHeight),
                        localized("ZPRecharge_ChannelTitle"), 15);
    qv_zfTable = std::make_shared<platform::TableView>(Rect(0, kRechargeScreenTitleHeight, cardWidth, tableHeight));
    // Exactly as tall as its rows and without bounce, so it never moves; a
    // table with scrolling off would not see its rows tapped.
    qv_zfTable->setBounces(false);
    qv_zfTable->setRowHeight(kRowHeight);
    qv_zfTable->registerCellClass(kCellIdentifier,
                                  [] { return std::make_shared<QV_Recharge_TableViewCell>(kCellIdentifier); });
    qv_zfTable->setDataSource(self);
    qv_zfTable->setDelegate(self);
    channels->addSubview(qv_zfTable);

    top += channels->bounds().height() + 2 * kRechargeScreenCardGap;
    qv_rechargeButton = std::make_shared<platform::Button>(
        Rect(kRechargeScreenInset, top, width - 2 * kRechargeScreenInset, kRechargeScreenButtonHeight));
    qv_rechargeButton->setTitle(localized("ZPLiveVC_Recharge"));
    qv_rechargeButton->setTitleColor(platform::Color::whiteColor());
    qv_rechargeButton->setBackgroundColor(ZPHouseStyle::kHouseRed);
    qv_rechargeButton->setCornerRadius(5);
    // The screen owns the button, so a strong pointer in the button's callback would form a cycle
    // and the screen would never be freed.
    std::weak_ptr<QV_Recharge_QVViewController> weak = self;
    qv_rechargeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->payMethod();
    });
    body.addSubview(qv_rechargeButton);
    qv_zfTable->reloadData();
}

void QV_Recharge_QVViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // The screen appears again when the user comes back from the bank or gateway page; the flag
    // keeps the keyboard from opening a second time.
    if (appeared_) return;
    appeared_ = true;
    if (qv_moneyText) qv_moneyText->becomeFirstResponder();
}

int QV_Recharge_QVViewController::numberOfRows(platform::TableView&, int) { return static_cast<int>(qv_zfList.size()); }

std::shared_ptr<platform::TableViewCell> QV_Recharge_QVViewController::cellForRow(platform::TableView& table,
                                                                                  const platform::IndexPath& indexPath) {
    // The cast gives null both when the table has no cell to reuse and when the cell is of another
    // class; either way a new one is made.
    auto cell = std::dynamic_pointer_cast<QV_Recharge_TableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QV_Recharge_TableViewCell>(kCellIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row beyond the list leaves the cell's data untouched instead of reading past the end.
    if (row < qv_zfList.size()) cell->setQv_data(qv_zfList[row]);
    cell->setChecked(indexPath.row == qv_checkIndex);
    // A thin divider under every row but the last.
    cell->setSeparatorInset(row + 1 < qv_zfList.size() ? platform::EdgeInsets{0, kRechargeScreenPadding, 0, 0}
                                                        : platform::EdgeInsets{0, 10000, 0, 0});
    return cell;
}

void QV_Recharge_QVViewController::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void QV_Recharge_QVViewController::selectRow(int64_t row) {
    // Any value is stored here; payMethod does the range check. The whole table is reloaded
    // because two rows change, the one losing the check and the one gaining it.
    qv_checkIndex = row;
    if (qv_moneyText) qv_moneyText->resignFirstResponder();
    if (qv_zfTable) qv_zfTable->reloadData();
}

void QV_Recharge_QVViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
    if (qv_moneyText) qv_moneyText->resignFirstResponder();
}

void QV_Recharge_QVViewController::payMethod() {
    if (!qv_moneyText) return;
    qv_moneyText->resignFirstResponder();
    // This comes before the amount tests, so that a user with no channel to pay through is not
    // first asked to correct the amount.
    if (qv_zfList.empty()) return AppDelegateHooks::shared().showAlert(localized("ZPRed_NotOpen"));
    const std::string typed = qv_moneyText->text();
    // The result is the key of a message, and an empty one means the text is acceptable. It has to
    // be asked before the text is converted and used below.
    const std::string problem = zpamountfield::problemKeyOf(typed, "ZPRecharge_AmountZero");
    if (!problem.empty()) return AppDelegateHooks::shared().showAlert(localized(problem));
    const ZPMoneyAmount amount = ZPRechargePayment::amountOfText(typed);
    // qv_checkIndex is public and selectRow stores what it is given, so -1 or a row past the end
    // stops here, without a message and before the list is read.
    if (qv_checkIndex < 0 || static_cast<size_t>(qv_checkIndex) >= qv_zfList.size()) return;
    // Three channels get the text as typed; only the gateway takes the parsed amount, because its
    // address needs the sum in fen.
    switch (channelOf(qv_zfList[static_cast<size_t>(qv_checkIndex)])) {
    case Channel::Alipay:
        payment_.start(*this, typed, ZPRechargePayment::kPayTypeAlipay);
        break;
    case Channel::WeChat:
        payment_.start(*this, typed, ZPRechargePayment::kPayTypeWeChat);
        break;
    case Channel::Bank:
        pushBankRecharge(typed);
        break;
    case Channel::Gateway:
        openGatewayOrder(amount);
        break;
    }
}

void QV_Recharge_QVViewController::openGatewayOrder(ZPMoneyAmount amount) {
    auto page = std::make_shared<QV_webpage_QVVC>();
    // Each call makes a new order number, so pressing the button again asks for a different order
    // and does not reopen the former one.
    page->url = gatewayOrderAddress(amount, ZPServer::sharedServer().user_id(), newOrderNumber());
    page->qv_isGotoBack = true;
    page->isSend = true;
    page->init();
    ZPNavigation::push(page);
}

void QV_Recharge_QVViewController::pushBankRecharge(const std::string& money) {
    auto bank = std::make_shared<QV_BankRecharge_QVVC>();
    bank->money = money;
    bank->init();
    ZPNavigation::push(bank);
}

void QV_Recharge_QVViewController::paid() {
    auto target = rechargeDelegate.lock();
    // Without a living delegate the screen stays open after a payment, so whoever opens it must
    // set rechargeDelegate and keep that object alive. The locked pointer also holds the delegate
    // until the end of this method.
    if (!target) return;
    target->rechargeSuccessed();
    actionQuit();
}

void QV_Recharge_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long) {
    // Alerts with another tag are ignored. The button index is not looked at, so any button of the
    // success alert counts as its confirmation.
    if (alert && alert->tag == ZPRechargePayment::kSuccessAlertTag) payment_.successConfirmed(*this);
}

void QV_Recharge_QVViewController::actionQuit() {
    // The payment is stopped before the base class closes the screen, because the success callback
    // given to observe() holds a plain this pointer. By way of paid() this can run inside that
    // very callback, so stop() must tolerate being called from there.
    payment_.stop();
    TGBaseViewController::actionQuit();
}
