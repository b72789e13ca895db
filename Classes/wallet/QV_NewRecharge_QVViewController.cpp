/*
 * Runs the screen on which a user enters a number of coins, picks a pay kind and types the paying
 * account, and hands these to the payment screen. viewDidLoad() builds the views, fills the table
 * with rows from the configuration and then asks the server for pay types, whose reply replaces
 * those rows in onPayTypes(). The table callbacks and submitMethod() share listArray and
 * checkIndex, a position in that list. Drawing the chosen row also creates accountTextField, which
 * the submit reads, so each reload of that row starts with an empty account.
 */
#include "QV_NewRecharge_QVViewController.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_ConfirmPayment_QVViewController.h"
#include "QV_MyOrderList_QVViewController.h"
#include "QV_NewRecharge_QVTableViewCell.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPAmountField.h"
#include "ZPCoinScreens.h"
#include "ZPHouseStyle.h"
#include "ZPWalletStyle.h"
#include "ZPWithdrawAccountForm.h"
#include "ZPJsonRead.h"
#include "ZPMoneyAmount.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPReviewWithdrawal.h"
#include "ZPServer.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kNewRechargeSide = 16;
constexpr double kNewRechargeButtonTop = 10;
constexpr double kNewRechargeButtonHeight = 44;
constexpr double kNewRechargeOrdersWidth = 70;
constexpr double kNewRechargeOrdersHeight = 21;
constexpr double kNewRechargeGap = 8;
constexpr double kNewRechargeChooseGap = 10;
constexpr double kNewRechargeUnitWidth = 60;
constexpr platform::Color kNewRechargeTitle = ZPHouseStyle::kBodyText;
constexpr platform::Color kNewRechargeOrders = ZPWalletStyle::kWalletTabText;
constexpr platform::Color kNewRechargePrice = ZPWalletStyle::kWalletPromptText;
constexpr platform::Color kNewRechargeBar = ZPWalletStyle::kWalletPaleBackground;
constexpr platform::Color kNewRechargeBlue = ZPWalletStyle::kWalletActionBlue;
constexpr platform::Color kNewRechargeLine = ZPWalletStyle::kWalletListLine;

// Exactly 1 counts as on; 0, 2 or another number leaves the pay kind out.
bool newRechargeSwitchOn(const nlohmann::json& value) { return QV_VersionManageTool::intValueOf(value) == 1; }

// Rows start without a "zfid". rowOfPayType() adds it for server types, and submitMethod() goes no
// further with a row that lacks it.
nlohmann::json newRechargeRow(const char* icon, const char* nameKey) {
    return {{"icon", icon}, {"name", localized(nameKey)}};
}

// The line takes its width from the parent's bounds at this moment, so the parent needs its frame
// before the call.
void newRechargeHairline(platform::View& parent, double top) {
    auto line = std::make_shared<platform::View>(Rect(0, top, parent.bounds().width(), 0.5));
    line->setBackgroundColor(kNewRechargeLine);
    parent.addSubview(line);
}

} // namespace

QV_NewRecharge_QVViewController::QV_NewRecharge_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_NewRecharge_QVViewController::~QV_NewRecharge_QVViewController() = default;

// view() is called for its effect, not its result. The set-up in viewDidLoad() uses
// shared_from_this(), which works only once a shared_ptr owns the screen, so this step cannot move
// into the constructor.
void QV_NewRecharge_QVViewController::init() { (void)view(); }

// Gives an empty list while no configuration is loaded. The order of the tests is the order of the
// rows on screen.
std::vector<nlohmann::json> QV_NewRecharge_QVViewController::preliminaryRows() {
    std::vector<nlohmann::json> rows;
    const auto& config = ZPServer::sharedServer().config;
    if (!config) return rows;
    if (newRechargeSwitchOn(config->aliPayStatus)) rows.push_back(newRechargeRow(kAlipayIcon, "ZPRecharge_Alipay"));
    if (newRechargeSwitchOn(config->wechatPayStatus)) rows.push_back(newRechargeRow(kWeChatIcon, "ZPRecharge_WeChat"));
    if (newRechargeSwitchOn(config->yunPayStatus)) rows.push_back(newRechargeRow(kBankIcon, "ZPRecharge_Bank"));
    return rows;
}

// The first matching word wins, so a name holding both the Alipay and the bank word becomes an
// Alipay row. The icon and the shown name come from the app's own resources; the server's name is
// kept only as "zfmc".
std::optional<nlohmann::json> QV_NewRecharge_QVViewController::rowOfPayType(const QV_PayTypeModel& type) {
    nlohmann::json row;
    if (type.zfmc.find(zpcoin::kAlipayWord) != std::string::npos)
        row = newRechargeRow(kAlipayIcon, "ZPRecharge_Alipay");
    else if (type.zfmc.find(zpcoin::kWeChatWord) != std::string::npos)
        row = newRechargeRow(kWeChatIcon, "ZPRecharge_WeChat");
    else if (type.zfmc.find(zpcoin::kBankWord) != std::string::npos)
        row = newRechargeRow(kBankIcon, "ZPRecharge_Bank");
    else
        return std::nullopt;
    // This entry is what lets submitMethod() open the payment screen for the row.
    row["zfid"] = type.zfid;
    row["zfmc"] = type.zfmc;
    return row;
}

// "1" and "10000" pass, while "0", "10001" and text that is no whole number give none. The price
// label and the submit both go through here, so they agree on what a valid count is. The upper
// bound also keeps the multiplication in payLabelText() small.
std::optional<int64_t> QV_NewRecharge_QVViewController::coinCountOfText(const std::string& text) {
    const auto count = ZPWholeNumberOfText(text);
    if (!count || *count < 1 || *count > kMaxCoins) return std::nullopt;
    return count;
}

// One coin costs 100 fen: "25" becomes 2500 fen and is written in the shortest form. An invalid or
// empty count shows a zero amount with two decimals instead of an error, because this runs on each
// edit of the field.
std::string QV_NewRecharge_QVViewController::payLabelText(const std::string& text) {
    const auto count = coinCountOfText(text);
    const ZPMoneyAmount amount = ZPMoneyAmount::fromFen(count ? *count * 100 : 0);
    return zpwithdrawform::filled(localized("ZPCoin_Yuan"), count ? amount.shortest() : amount.twoDecimals());
}

void QV_NewRecharge_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // A second pass would stack another header, bar and table on the view and send the request
    // again.
    if (loaded_) return;
    loaded_ = true;
    qv_heightHeader = standardHeaderHeight();
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("ZPLiveVC_Recharge"));
    createHeadAndFoot();
    view()->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // The callbacks below capture the weak pointer. The screen owns the buttons, so a strong
    // capture in their handlers would form a cycle and the screen would never be freed.
    auto self = std::static_pointer_cast<QV_NewRecharge_QVViewController>(shared_from_this());
    std::weak_ptr<QV_NewRecharge_QVViewController> weak = self;
    const Rect bounds = view()->bounds();

    // The orders button, in the header's title line.
    if (qv_tableHeader) {
        // The title line runs from the status bar down to the header's bottom edge. With a header
        // of 64 and a status bar of 20 it is 44 high, and the 21-point button starts at 20 + 11.5
        // = 31.5. Taking the smaller value keeps the line height from going negative.
        const double titleTop = std::min<double>(platform::Screen::statusBarHeight(), qv_heightHeader);
        const double lineHeight = qv_heightHeader - titleTop;
        myOrdersButton = std::make_shared<platform::Button>(
            Rect(bounds.width() - kNewRechargeSide - kNewRechargeOrdersWidth,
                 titleTop + (lineHeight - kNewRechargeOrdersHeight) / 2, kNewRechargeOrdersWidth,
                 kNewRechargeOrdersHeight));
        myOrdersButton->setTitle(localized("ZPCoin_MyOrders"));
        myOrdersButton->setTitleColor(kNewRechargeOrders);
        myOrdersButton->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 15));
        myOrdersButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto screen = weak.lock()) screen->myOrdersData();
        });
        UIFactory::widenToTitle(*myOrdersButton, 0);
        qv_tableHeader->addSubview(myOrdersButton);
    }

    // These rows give the table something to show until the server's reply. They can be chosen but
    // not submitted, as they carry no "zfid".
    listArray = preliminaryRows();

    // The bottom bar with the submit button.
    const double barTop = bounds.height() - kBottomBarHeight;
    // The bar is fixed to the bottom edge, and the table below ends at barTop, so the last row can
    // scroll clear of the button. The button takes 10 + 44 of the bar's 64 points, which leaves 10
    // under it.
    auto bar = std::make_shared<platform::View>(Rect(0, barTop, bounds.width(), kBottomBarHeight));
    bar->setBackgroundColor(kNewRechargeBar);
    submitButton = std::make_shared<platform::Button>(Rect(kNewRechargeSide, kNewRechargeButtonTop,
                                                           bounds.width() - 2 * kNewRechargeSide,
                                                           kNewRechargeButtonHeight));
    submitButton->setTitle(localized("ZPCoin_Submit"));
    submitButton->setTitleColor(platform::Color::whiteColor());
    submitButton->setBackgroundColor(kNewRechargeBlue);
    submitButton->setCornerRadius(kNewRechargeButtonHeight / 2);
    submitButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->submitMethod();
    });
    bar->addSubview(submitButton);
    view()->addSubview(bar);

    // The pay kinds under the amount block.
    listTable = std::make_shared<platform::TableView>(
        Rect(0, qv_heightHeader, bounds.width(), std::max(0.0, barTop - qv_heightHeader)));
    listTable->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    listTable->setBackgroundColor(platform::Color::whiteColor());
    listTable->registerCellClass(QV_NewRecharge_QVTableViewCell::kIdentifier,
                                 [] { return std::make_shared<QV_NewRecharge_QVTableViewCell>(); });
    // As the table's header view, the amount block scrolls together with the rows. This call also
    // creates recMoneyTextField and pMoneyLabel.
    listTable->setTableHeaderView(amountBlock(bounds.width()));
    listTable->setDataSource(self);
    listTable->setDelegate(self);
    view()->addSubview(listTable);
    listTable->reloadData();

    // Sent last, so that the table and the amount block exist by the time a reply reloads the
    // rows.
    getPayTypeReq();
}

// Stacks three white panels from top to bottom, with the block's own background showing in the
// gaps. The coin panel takes 0 to 175, the pay row starts at 175 + 8 = 183, the heading at 183 +
// 54 + 10 = 247, and the block ends at 297. The frame is set at the end, once this height is
// known; a new panel has to be added to the running top.
std::shared_ptr<platform::View> QV_NewRecharge_QVViewController::amountBlock(double width) {
    auto block = std::make_shared<platform::View>();
    block->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    const platform::Font medium16 = platform::Font::named("PingFangSC-Medium", 16);

    // The coins: the title, the field with its unit and the unit price.
    auto panel = std::make_shared<platform::View>(Rect(0, 0, width, kAmountPanelHeight));
    panel->setBackgroundColor(platform::Color::whiteColor());
    newRechargeHairline(*panel, 0);
    zpreviewwithdrawal::addLabel(*panel, Rect(kNewRechargeSide, 16, width - 2 * kNewRechargeSide, 24), localized("ZPCoin_CountTitle"),
                     platform::Font::named("PingFangSC-Regular", 17), kNewRechargeTitle);
    const double fieldTop = 56;
    const double fieldHeight = 50;
    // Three side margins are taken off: left, right and one between field and unit. At a width of
    // 375 the field is 375 - 48 - 60 = 267 wide and ends at 283, and the unit starts at 299.
    recMoneyTextField = std::make_shared<platform::TextField>(
        Rect(kNewRechargeSide, fieldTop, width - 3 * kNewRechargeSide - kNewRechargeUnitWidth, fieldHeight));
    // textField1TextChange() recognises the coin field by this tag; without it the price would not
    // follow the typing.
    recMoneyTextField->setTag(kCountFieldTag);
    recMoneyTextField->setPlaceholder(localized("ZPCoin_CountPlaceholder"));
    recMoneyTextField->setFont(platform::Font::named("PingFangSC-Regular", 16));
    recMoneyTextField->setKeyboardType(platform::KeyboardType::NumberPad);
    recMoneyTextField->setBorderStyle(platform::TextBorderStyle::None);
    zpcoin::doneEndsEditing(*recMoneyTextField);
    // The filter gets the same limit that coinCountOfText() applies. The submit still checks the
    // text again, since an empty field has to be refused there.
    zpamountfield::filterWholeCount(*recMoneyTextField, kMaxCoins, [] {
        ZPServer::sharedServer().showMsg(localized("ZPCoin_CountPlaceholder"));
    });
    std::weak_ptr<QV_NewRecharge_QVViewController> weak =
        std::static_pointer_cast<QV_NewRecharge_QVViewController>(shared_from_this());
    recMoneyTextField->addTarget(platform::ControlEvent::EditingChanged, [weak](platform::Control& control) {
        if (auto screen = weak.lock()) screen->textField1TextChange(static_cast<platform::TextField&>(control));
    });
    panel->addSubview(recMoneyTextField);
    auto unit = zpreviewwithdrawal::addLabel(
        *panel, Rect(width - kNewRechargeSide - kNewRechargeUnitWidth, fieldTop, kNewRechargeUnitWidth, fieldHeight),
        localized("ZPCoin_Unit"), platform::Font::named("PingFangSC-Medium", 18), kNewRechargeTitle);
    unit->setTextAlignment(platform::TextAlignment::Right);
    auto under = std::make_shared<platform::View>(
        Rect(kNewRechargeSide, fieldTop + fieldHeight + 4, width - 2 * kNewRechargeSide, 0.5));
    under->setBackgroundColor(kNewRechargeLine);
    panel->addSubview(under);
    zpreviewwithdrawal::addLabel(*panel, Rect(kNewRechargeSide, fieldTop + fieldHeight + 14, width - 2 * kNewRechargeSide, 40),
                     localized("ZPCoin_UnitPrice"), platform::Font::named("PingFangSC-Medium", 14), kNewRechargePrice);
    block->addSubview(panel);

    // What it costs.
    double top = kAmountPanelHeight + kNewRechargeGap;
    auto payRow = std::make_shared<platform::View>(Rect(0, top, width, kPayRowHeight));
    payRow->setBackgroundColor(platform::Color::whiteColor());
    zpreviewwithdrawal::addLabel(*payRow, Rect(kNewRechargeSide, 0, width / 2, kPayRowHeight), localized("ZPCoin_PayAmount"), medium16,
                     platform::Color::blackColor());
    // Empty text gives the zero amount, so the label has a value before anything is typed.
    pMoneyLabel = zpreviewwithdrawal::addLabel(*payRow, Rect(width / 2, 0, width / 2 - kNewRechargeSide, kPayRowHeight),
                                   payLabelText(""), medium16, platform::Color::blackColor());
    pMoneyLabel->setTextAlignment(platform::TextAlignment::Right);
    block->addSubview(payRow);

    // The kinds' heading.
    top += kPayRowHeight + kNewRechargeChooseGap;
    auto chooseRow = std::make_shared<platform::View>(Rect(0, top, width, kChooseRowHeight));
    chooseRow->setBackgroundColor(platform::Color::whiteColor());
    zpreviewwithdrawal::addLabel(*chooseRow, Rect(kNewRechargeSide, 0, width - 2 * kNewRechargeSide, kChooseRowHeight),
                     localized("ZPCoin_ChooseWay"), platform::Font::named("PingFangSC-Medium", 14),
                     platform::Color::blackColor());
    block->addSubview(chooseRow);
    block->setFrame(Rect(0, 0, width, top + kChooseRowHeight));
    return block;
}

// ---- requests -----------------------------------------------------------------------------------

void QV_NewRecharge_QVViewController::getPayTypeReq() {
    // The waiting state is ended before the rows are rebuilt. Only the success handler here
    // touches listArray, so without a successful reply the configuration's rows stay on screen.
    ZPServer::sharedServer().wallet().paySystem_getPayTypeToView(
        reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json&, const nlohmann::json& array) {
            stopWaiting();
            onPayTypes(array);
        }));
}

// A reply that is no list changes nothing, whereas an empty list clears the table and leaves
// nothing to submit. checkIndex is kept, so the choice is a position and not a pay kind: with row
// 1 chosen, whatever kind lands in row 1 is the chosen one afterwards. The account field is
// dropped before the reload so that submitMethod() cannot read an account typed for an earlier
// row.
void QV_NewRecharge_QVViewController::onPayTypes(const nlohmann::json& array) {
    if (!array.is_array()) {
        ZPLOG_WARN("coin purchase: the pay types came without a list; the rows stay");
        return;
    }
    // payTypes keeps each parsed type while listArray skips the unmatched ones, so their positions
    // can differ. If the second of three types matches no kind, row 1 belongs to payTypes[2]. Use
    // listArray with checkIndex.
    payTypes = QV_PayTypeModel::listFromArray(array);
    listArray.clear();
    for (const auto& type : payTypes)
        if (auto row = rowOfPayType(type)) listArray.push_back(std::move(*row));
    // The chosen row, when there is one still, gets its field anew.
    accountTextField.reset();
    if (listTable) listTable->reloadData();
}

// ---- actions ------------------------------------------------------------------------------------

void QV_NewRecharge_QVViewController::textField1TextChange(platform::TextField& field) {
    // The coin field and the account field both report their edits here; the tag test lets the
    // coin field change the price.
    if (field.tag() == kCountFieldTag && pMoneyLabel) pMoneyLabel->setText(payLabelText(field.text()));
}

// Checks run in the order of the fields on screen, and each failed check on the input ends with
// one message. A chosen position outside the list, or a row without "zfid", ends the submit
// silently.
void QV_NewRecharge_QVViewController::submitMethod() {
    endEditingInKeyWindow();
    const std::string count = recMoneyTextField ? recMoneyTextField->text() : std::string();
    if (!coinCountOfText(count)) return ZPServer::sharedServer().showMsg(localized("ZPCoin_EnterCount"));
    // No account field exists until the chosen row has been drawn, for instance with an empty
    // list. That case counts as an empty account.
    const std::string account = accountTextField ? accountTextField->text() : std::string();
    if (zpreviewwithdrawal::withoutSpaces(account).empty()) return ZPServer::sharedServer().showMsg(localized("ZPCoin_EnterAccount"));
    // The list may have become shorter since the row was chosen: position 2 is out of range once
    // the server sends two usable types. The negative test comes first because the cast would turn
    // -1 into a huge number.
    if (checkIndex < 0 || static_cast<size_t>(checkIndex) >= listArray.size()) return;
    const auto& row = listArray[static_cast<size_t>(checkIndex)];
    const nlohmann::json* zfid = ZPEntry(row, "zfid");
    // A row of the configuration alone (no pay types from the server) goes nowhere.
    if (!zfid) return;
    // The payment screen gets its values before init() is called on it. paymentType is a position
    // in pTypeArray, so the two have to come from the same list. The count and the account are
    // passed as typed; spaces were ignored only for the test whether the account is empty.
    auto payment = std::make_shared<QV_ConfirmPayment_QVViewController>();
    payment->pay_money = count;
    payment->paymentType = checkIndex;
    payment->pTypeArray = listArray;
    payment->zfid = ZPTextOrEmpty(zfid);
    payment->accountNumber = account;
    payment->init();
    ZPNavigation::push(payment);
}

void QV_NewRecharge_QVViewController::myOrdersData() {
    ZPNavigation::push(std::make_shared<QV_MyOrderList_QVViewController>());
}

// The whole table is reloaded because two rows change at once: the old choice loses its panel and
// shrinks, the new one grows. Tapping the row already chosen reloads too, which replaces its
// account field with an empty one.
void QV_NewRecharge_QVViewController::selectRow(int64_t row) {
    checkIndex = row;
    if (listTable) listTable->reloadData();
}

// ---- table --------------------------------------------------------------------------------------

std::shared_ptr<platform::TextField> QV_NewRecharge_QVViewController::makeAccountField(int64_t row,
                                                                                     const std::string& name) {
    // The field gets no frame here; the cell sizes it inside its box during layout. The pay kind's
    // name is filled into the placeholder, so the field belongs to one row and is not carried over
    // to another.
    auto field = std::make_shared<platform::TextField>();
    field->setTag(static_cast<int>(row));
    field->setPlaceholder(zpwithdrawform::filled(localized("ZPCoin_AccountPlaceholder"), name));
    field->setFont(platform::Font::named("PingFangSC-Regular", 17));
    field->setBorderStyle(platform::TextBorderStyle::None);
    zpcoin::doneEndsEditing(*field);
    std::weak_ptr<QV_NewRecharge_QVViewController> weak =
        std::static_pointer_cast<QV_NewRecharge_QVViewController>(shared_from_this());
    field->addTarget(platform::ControlEvent::EditingChanged, [weak](platform::Control& control) {
        if (auto screen = weak.lock()) screen->textField1TextChange(static_cast<platform::TextField&>(control));
    });
    return field;
}

int QV_NewRecharge_QVViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(listArray.size());
}

std::shared_ptr<platform::TableViewCell> QV_NewRecharge_QVViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    // A cell that is missing or of another class comes out as null here, and a new one is made
    // instead.
    auto cell = std::dynamic_pointer_cast<QV_NewRecharge_QVTableViewCell>(
        table.dequeueReusableCell(QV_NewRecharge_QVTableViewCell::kIdentifier));
    if (!cell) cell = std::make_shared<QV_NewRecharge_QVTableViewCell>();
    const auto row = static_cast<size_t>(indexPath.row);
    // A row beyond the list gets a blank cell rather than an access past the end of listArray.
    if (row >= listArray.size()) return cell;
    const auto& data = listArray[row];
    const std::string name = ZPTextOrEmpty(ZPEntry(data, "name"));
    // heightForRow() makes the same comparison. Both have to agree, or the panel would be drawn in
    // a row of the low height.
    const bool chosen = indexPath.row == checkIndex;
    cell->show(ZPTextOrEmpty(ZPEntry(data, "icon")), name, chosen, row > 0);
    if (chosen) {
        // A new, empty field each time the chosen row is drawn.
        if (accountTextField) accountTextField->removeFromSuperview();
        // Keeping the field in the member is what connects the table to submitMethod(), which
        // reads the account from it. The former field is detached first, since another cell may
        // still be showing it.
        accountTextField = makeAccountField(indexPath.row, name);
        cell->showAccountPanel(accountTextField, zpwithdrawform::filled(localized("ZPCoin_AccountNote"), name));
    }
    return cell;
}

// With checkIndex 1, row 0 is 66 points high and row 1 is 189, which makes room for the account
// panel. A change of checkIndex takes effect on the heights only after a reload, so go through
// selectRow().
double QV_NewRecharge_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    return indexPath.row == checkIndex ? QV_NewRecharge_QVTableViewCell::kChosenRowHeight
                                       : QV_NewRecharge_QVTableViewCell::kRowHeight;
}

void QV_NewRecharge_QVViewController::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

// Dragging the list ends the editing of either field, as the submit does before it reads them.
void QV_NewRecharge_QVViewController::scrollViewWillBeginDragging(platform::ScrollView&) { endEditingInKeyWindow(); }
