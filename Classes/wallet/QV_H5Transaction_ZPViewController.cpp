/*
 * Shows an amount field, a list of pay channels and a button, and runs a recharge as two requests
 * in a row. init() fills the channel list and lays out the cards; a row tap only moves
 * qv_checkIndex, and payMethod reads the amount and that index when the button is tapped. The
 * signed order then goes through gatewayOrderSigned to the gateway, and gatewayAnswered opens the
 * returned page if opensPaymentPage accepts its host. transactionType picks the wording and
 * decides whether the button sends anything, so it has to be set before init().
 */
#include "QV_H5Transaction_ZPViewController.h"

#include "BuildSettings.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_webpage_QVVC.h"
#include "RouteTable.h"
#include "ScrollView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Url.h"
#include "ZPAmountField.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPServer+Wallet.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

using platform::Rect;

namespace {

constexpr const char* kH5TransactionCellId = "QV_H5Transaction_Cell";
// Sent with every signing request whichever channel is checked; the channel travels separately as
// payWay.
constexpr int kH5TransactionPayType = 8;
constexpr double kH5TransactionPadding = 15;
constexpr double kH5TransactionTitleTop = 15;
constexpr double kH5TransactionTitleHeight = 24;
constexpr double kH5TransactionAmountTop = 60;
constexpr double kH5TransactionAmountHeight = 60;
constexpr double kH5TransactionYuanWidth = 30;
// The title ends at 15 + 24 = 39, so 6 points stay free above the rows. kChannelCardExtra is 55,
// which leaves 10 points below the last row.
constexpr double kH5TransactionTableTop = 45;
constexpr double kH5TransactionIconSide = 30;
constexpr double kH5TransactionCheckSide = 20;
// The icon ends at 15 + 30 = 45, so the line starts 15 points to the right of it.
constexpr double kH5TransactionSeparatorLeft = 60;
constexpr double kH5TransactionButtonRadius = 5;

// The value "payWay" carries for a recharge row's name.
std::string h5TransactionPayWay(const std::string& name) {
    // The match is on the displayed text, so the names must come from the same localization keys
    // that init() uses for a recharge. A changed key there has to be changed here as well, or the
    // row falls through to "0", as an empty name does.
    if (name == localized("ZPH5Pay_BankTransfer")) return "3";
    if (name == localized("ZPH5Pay_WeChatPay")) return "1";
    if (name == localized("ZPH5Pay_AliPay")) return "2";
    return "0";
}

// Turns a field of any JSON type into text: the string "5" and the number 5 both give 5. Strings
// are taken out directly because dump() would put quotes around them. A missing field, a null or a
// dict that is no object gives an empty string, so callers need no checks of their own.
std::string h5TransactionField(const nlohmann::json& dict, const char* name) {
    if (!dict.is_object()) return {};
    const auto it = dict.find(name);
    if (it == dict.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

QV_H5Transaction_ZPViewController::QV_H5Transaction_ZPViewController() : TGBaseViewController(kScreenDefaults) {}
QV_H5Transaction_ZPViewController::~QV_H5Transaction_ZPViewController() = default;

void QV_H5Transaction_ZPViewController::init() {
    // A second call does nothing. The body must exist before the delegate is set and the cards are
    // added, so createHeadAndFoot() stays ahead of both.
    if (qv_tableBody) return;
    const bool recharge = transactionType == kRecharge;
    setTitle(localized(recharge ? "ZPH5Pay_RechargeTitle" : "ZPH5Pay_WithdrawTitle"));
    createHeadAndFoot();
    // The order of the rows gives qv_checkIndex its meaning: 0 Alipay, 1 WeChat, 2 bank. As the
    // index starts at 0, Alipay is checked at first.
    qv_zfList = {
        {{"icon", "QV_ALiPay"}, {"name", localized(recharge ? "ZPH5Pay_AliPay" : "ZPH5Pay_ToAliPay")}},
        {{"icon", "QV_WeiXinPay"}, {"name", localized(recharge ? "ZPH5Pay_WeChatPay" : "ZPH5Pay_ToWeChat")}},
        {{"icon", "QV_BankIcon"}, {"name", localized(recharge ? "ZPH5Pay_BankTransfer" : "ZPH5Pay_ToBankCard")}},
    };
    // Makes a drag of the page reach scrollViewWillBeginDragging, which puts the keypad away.
    qv_tableBody->setDelegate(std::static_pointer_cast<QV_H5Transaction_ZPViewController>(shared_from_this()));
    createMoneyContent();
}

void QV_H5Transaction_ZPViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // The keypad is up as the screen opens.
    if (qv_moneyText) qv_moneyText->becomeFirstResponder();
}

// Callers pass the bottom edge of what lies above, not the card's own top, since the gap is added
// here: 0 puts the money card at 12, and its bottom edge 152 puts the channel card at 164.
std::shared_ptr<platform::View> QV_H5Transaction_ZPViewController::createCommonViewWithHeight(double height,
                                                                                              double orginY) {
    const auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    auto card = std::make_shared<platform::View>(
        Rect(inset, orginY + kCardGap, qv_tableBody->bounds().width() - 2 * inset, height));
    factory.setViewCardStyle(*card);
    qv_tableBody->addSubview(card);
    return card;
}

// The width is that of the card, not of the label: a card 343 wide gives a label of 313, with 15
// points free on both sides.
std::shared_ptr<platform::Label> QV_H5Transaction_ZPViewController::createCommonLabelWithWidth(
    double width, const std::string& labelText) {
    auto label = std::make_shared<platform::Label>(
        Rect(kH5TransactionPadding, kH5TransactionTitleTop, width - 2 * kH5TransactionPadding, kH5TransactionTitleHeight));
    label->setText(labelText);
    label->setFont(platform::Font::systemFont(17));
    label->setTextColor(ZPHouseStyle::kTitleText);
    return label;
}

void QV_H5Transaction_ZPViewController::createMoneyContent() {
    const bool recharge = transactionType == kRecharge;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();

    // The amount: the label, "¥" and the field.
    auto money = createCommonViewWithHeight(kMoneyCardHeight, 0);
    const double cardWidth = money->bounds().width();
    money->addSubview(
        createCommonLabelWithWidth(cardWidth, localized(recharge ? "ZPH5Pay_RechargeAmount" : "ZPH5Pay_WithdrawAmount")));
    auto yuan = std::make_shared<platform::Label>(
        Rect(kH5TransactionPadding, kH5TransactionAmountTop, kH5TransactionYuanWidth, kH5TransactionAmountHeight));
    yuan->setText("\u00a5");
    yuan->setFont(platform::Font::systemFont(30));
    yuan->setTextColor(ZPHouseStyle::kTitleText);
    money->addSubview(yuan);
    // The field begins where the box of the yuan sign ends, at 15 + 30 = 45. In a card 343 wide it
    // gets 343 - 45 - 15 = 283 points.
    const double fieldLeft = kH5TransactionPadding + kH5TransactionYuanWidth;
    qv_moneyText = std::make_shared<platform::TextField>(
        Rect(fieldLeft, kH5TransactionAmountTop, cardWidth - fieldLeft - kH5TransactionPadding, kH5TransactionAmountHeight));
    qv_moneyText->setKeyboardType(platform::KeyboardType::DecimalPad);
    qv_moneyText->setFont(platform::Font::systemFont(45, platform::FontWeight::Medium));
    qv_moneyText->setBorderStyle(platform::TextBorderStyle::None);
    qv_moneyText->setTextColor(ZPHouseStyle::kTitleText);
    zpamountfield::filterYuan(*qv_moneyText);
    money->addSubview(qv_moneyText);

    // The channels.
    const double channelTop = kCardTop + kMoneyCardHeight;
    // Grows with the list: three rows give 3 * 60 + 55 = 235.
    const double channelHeight = kRowHeight * static_cast<double>(qv_zfList.size()) + kChannelCardExtra;
    auto channels = createCommonViewWithHeight(channelHeight, channelTop);
    channels->addSubview(createCommonLabelWithWidth(cardWidth, localized(recharge ? "ZPH5Pay_PayWay" : "ZPH5Pay_WithdrawTo")));
    qv_zfTable = std::make_shared<platform::TableView>(
        Rect(0, kH5TransactionTableTop, cardWidth, kRowHeight * static_cast<double>(qv_zfList.size())));
    // The rows fit exactly and do not bounce: the list never scrolls (a
    // table with scrolling off takes no row taps here).
    qv_zfTable->setBounces(false);
    qv_zfTable->setBackgroundColor(platform::Color::clearColor());
    auto self = std::static_pointer_cast<QV_H5Transaction_ZPViewController>(shared_from_this());
    qv_zfTable->setDataSource(self);
    qv_zfTable->setDelegate(self);
    channels->addSubview(qv_zfTable);
    qv_zfTable->reloadData();

    // The button.
    const double buttonTop = channelTop + kCardGap + channelHeight + kButtonGap;
    payButton = std::make_shared<platform::Button>(Rect(money->frame().x(), buttonTop, cardWidth, kButtonHeight));
    payButton->setBackgroundColor(ZPHouseStyle::kHouseRed);
    payButton->setTitle(localized(recharge ? "ZPLiveVC_Recharge" : "ZPH5Pay_Withdraw"));
    payButton->setTitleColor(platform::Color::whiteColor());
    payButton->titleLabel()->setFont(platform::Font::systemFont(16));
    payButton->setCornerRadius(kH5TransactionButtonRadius);
    // The screen owns the button, so the handler holds the screen weakly; a strong pointer would
    // keep both alive.
    payButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) static_cast<QV_H5Transaction_ZPViewController*>(screen.get())->payMethod();
    });
    qv_tableBody->addSubview(payButton);
}

int QV_H5Transaction_ZPViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(qv_zfList.size());
}

std::shared_ptr<platform::TableViewCell> QV_H5Transaction_ZPViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kH5TransactionCellId);
    // Only what is the same for all rows is set at creation. Icon, name, check mark and separator
    // depend on the row and are set on each pass, because a reused cell may come from another row.
    if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kH5TransactionCellId);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(platform::Color::clearColor());
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge number in the cast above, so this one test catches both
    // ends.
    if (row >= qv_zfList.size()) return cell;
    const nlohmann::json& channel = qv_zfList[row];
    cell->imageView()->setImage(QV_SkinManage::imageNamed(h5TransactionField(channel, "icon")));
    cell->imageView()->setFrame(Rect(kH5TransactionPadding, (kRowHeight - kH5TransactionIconSide) / 2,
                                     kH5TransactionIconSide, kH5TransactionIconSide));
    cell->textLabel()->setText(h5TransactionField(channel, "name"));
    cell->textLabel()->setFont(platform::Font::systemFont(16));
    auto check = std::make_shared<platform::ImageView>(Rect(0, 0, kH5TransactionCheckSide, kH5TransactionCheckSide));
    check->setImage(QV_SkinManage::imageNamed(static_cast<int64_t>(row) == qv_checkIndex ? "QV_addressbook_selected"
                                                                                         : "QV_addressbook_unselected"));
    cell->setAccessoryView(check);
    // A hairline under every row but the last.
    const bool last = row + 1 == qv_zfList.size();
    // The last row's line is pushed out of sight by an inset as wide as the table; with three
    // channels, rows 0 and 1 start theirs at 60.
    cell->setSeparatorInset({0, last ? table.bounds().width() : kH5TransactionSeparatorLeft, 0, 0});
    return cell;
}

void QV_H5Transaction_ZPViewController::didSelectRow(platform::TableView& table,
                                                     const platform::IndexPath& indexPath) {
    // The sign is tested before the cast, so the comparison only sees a real index.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= qv_zfList.size()) return;
    qv_checkIndex = indexPath.row;
    if (qv_moneyText) qv_moneyText->resignFirstResponder();
    // Two rows change, the one that loses the check mark and the one that gets it, so the whole
    // table is reloaded.
    table.reloadData();
}

void QV_H5Transaction_ZPViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
    if (qv_moneyText) qv_moneyText->resignFirstResponder();
}

std::string QV_H5Transaction_ZPViewController::getIpAddress() {
    const std::string wanted = BuildSettings::shared().string("h5PayIpInterface", "en0");
    std::string address = "error";
    for (const auto& interface : platform::RouteTable::readInterfaces()) {
        if (interface.name != wanted) continue;
        for (const auto& a : interface.addresses) {
            if (a.family != AF_INET) continue;
            address = std::to_string(a.bytes[0]) + "." + std::to_string(a.bytes[1]) + "." +
                      std::to_string(a.bytes[2]) + "." + std::to_string(a.bytes[3]);
        }
    }
    return address;
}

// Hosts are compared whole and without regard to case, so a subdomain of a listed host is refused
// unless it is listed itself. Port and path play no part in the decision.
bool QV_H5Transaction_ZPViewController::opensPaymentPage(const std::string& url) {
    const auto page = platform::Url::parse(url);
    if (!page || (page->scheme() != "http" && page->scheme() != "https") || page->host().empty()) return false;
    std::vector<std::string> hosts;
    const nlohmann::json listed = BuildSettings::shared().value("h5PayPageHosts");
    // Entries that are empty or not strings are dropped, so a list made up only of such entries
    // counts as empty and the gateway's own host is used.
    if (listed.is_array())
        for (const auto& host : listed)
            if (host.is_string() && !host.get_ref<const std::string&>().empty()) hosts.push_back(host.get<std::string>());
    if (hosts.empty()) {
        // If this setting does not parse, hosts stays empty, any_of returns false and no page
        // opens.
        if (const auto gateway = platform::Url::parse(BuildSettings::shared().string("h5PayGatewayBase")))
            hosts.push_back(gateway->host());
    }
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const std::string host = lower(page->host());
    return std::any_of(hosts.begin(), hosts.end(), [&](const std::string& allowed) { return lower(allowed) == host; });
}

void QV_H5Transaction_ZPViewController::payMethod() {
    if (qv_moneyText) qv_moneyText->resignFirstResponder();
    const std::string price = qv_moneyText ? qv_moneyText->text() : std::string();
    // The number serves only this test; the request carries the text as typed. Empty text, "0" and
    // "0.00" all parse to 0 and stop here, while "0.5" goes on.
    if (std::strtof(price.c_str(), nullptr) == 0.0F) {
        ZPServer::sharedServer().showMsg(localized("ZPH5Pay_AmountZero"));
        return;
    }
    // Comes after the amount test, so a withdrawal of 0 still shows the message; any other
    // withdrawal ends here without a request.
    if (transactionType != kRecharge) return;
    const auto row = static_cast<std::size_t>(qv_checkIndex);
    // An index outside the list gives an empty name and so payWay 0, instead of a read past the
    // end.
    const std::string name = row < qv_zfList.size() ? h5TransactionField(qv_zfList[row], "name") : std::string();
    const long payWay = std::strtol(h5TransactionPayWay(name).c_str(), nullptr, 10);
    ZPServer::sharedServer().wallet().hmTransactionPayWithPrice(
        price, kH5TransactionPayType, payWay, getIpAddress(),
        reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json& dict) {
            // Ends the first request's waiting state before gatewayOrderSigned sends the second
            // request, which starts its own.
            stopWaiting();
            gatewayOrderSigned(dict);
        }));
}

// Hands the nine fields of the signed order on without changing them. A number is sent as its JSON
// text, and a missing field goes out as an empty string; neither stops the chain.
void QV_H5Transaction_ZPViewController::gatewayOrderSigned(const nlohmann::json& dict) {
    const auto field = [&dict](const char* name) { return h5TransactionField(dict, name); };
    ZPServer::sharedServer().wallet().h5PaymentWithMoney(
        field("money"), field("notify_url"), field("out_trade_no"), field("pid"), field("return_url"), field("sign"),
        field("type"), field("userid"), field("userip"),
        reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json& answer) {
            stopWaiting();
            gatewayAnswered(answer);
        }));
}

void QV_H5Transaction_ZPViewController::gatewayAnswered(const nlohmann::json& dict) {
    const std::string url = h5TransactionField(dict, "resultUrl");
    // An answer without a page address, or with an empty one, ends the flow here.
    if (url.empty()) return;
    if (!opensPaymentPage(url)) {
        // The address itself may carry the order's token: never logged.
        ZPLOG_WARN("h5 payment: the gateway's payment page is not on a payment host; not opened");
        return;
    }
    QV_webpage_QVVC::pushWebPage(url, {});
}
