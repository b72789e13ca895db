/*
 * Lists the accounts under a header of add buttons and refreshes both whenever the view is about
 * to appear. The requests run in a chain: the reply with the ways rebuilds the header and then
 * asks for the accounts, whose reply refills accountArray and reloads the table. Rows, taps and
 * swipes index accountArray, so the array and the table have to change together. A pending
 * deletion is remembered by id key and id, not by row, because a refresh can move the rows before
 * the server answers.
 */
#include "QV_WithdrawalList_QVViewController.h"

#include "Button.h"
#include "Font.h"
#include "Log.h"
#include "QV_AddWithdrawalAccount_QVVC.h"
#include "QV_SelectWithdrawList_QVCell.h"
#include "QV_SkinManage.h"
#include "QV_WithdrawThreeAccountViewController.h"
#include "QV_ZPConstant.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPWithdrawAccountForm.h"

#include <algorithm>

using platform::Rect;

namespace {

// The full-width parentheses around a bank card's number.
constexpr const char* kWithdrawalListOpenParen = "\xEF\xBC\x88";
constexpr const char* kWithdrawalListCloseParen = "\xEF\xBC\x89";

// The same numbers appear as a way's withdrawWaySort and as an account's type. Any other number
// takes the default branch of the switches below and the form built from the way's own fields.
constexpr int64_t kWithdrawalListAlipayType = 1;
constexpr int64_t kWithdrawalListBankCardType = 5;

// A non-empty id text (or integer) under `key`.
std::optional<std::string> withdrawalListFilledId(const nlohmann::json& dict, const char* key) {
    // Absent and empty both become nullopt, so two accounts that merely lack an id are not taken
    // for the same one.
    auto id = ZPIdText(ZPEntry(dict, key));
    if (!id || id->empty()) return std::nullopt;
    return id;
}

} // namespace

QV_WithdrawalList_QVViewController::QV_WithdrawalList_QVViewController() : QV_ZPTableViewController(kScreenDefaults) {
    // No pull controls.
    isFrom = 3;
}

QV_WithdrawalList_QVViewController::~QV_WithdrawalList_QVViewController() = default;

void QV_WithdrawalList_QVViewController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(titleName);
    setEmptyText("ZPEmpty_WithdrawalAccounts");
    QV_createHeadAndFoot();
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->setRowHeight(kRowHeight);
    tableView->registerCellClass(QV_SelectWithdrawList_QVCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_SelectWithdrawList_QVCell>(); });
}

void QV_WithdrawalList_QVViewController::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    // The add screens are pushed on top of this one, so coming back from them lands here and a
    // newly bound account shows up.
    requestWithdrawWay();
}

// The accounts are asked for only from this reply's success, so after a refusal they are not
// refreshed either.
void QV_WithdrawalList_QVViewController::requestWithdrawWay() {
    // A refusal shows nothing: the list keeps what it shows.
    ZPServer::sharedServer().wallet().userWithdrawWayWithToView(
        reply()
            .onOk([this](const nlohmann::json&, const nlohmann::json& ways) { takeWays(ways); })
            .onFail([] { return 0; }));
}

// A reply that is no array counts as no ways: the add buttons go, but the accounts are still
// requested.
void QV_WithdrawalList_QVViewController::takeWays(const nlohmann::json& ways) {
    withdrawWay.clear();
    if (ways.is_array()) {
        for (const auto& way : ways) {
            if (way.is_object()) withdrawWay.push_back(way);
            else ZPLOG_WARN("withdrawal accounts: a way that is no dictionary; left out");
        }
    }
    customView();
    requestAccounts();
}

void QV_WithdrawalList_QVViewController::customView() {
    setTitle(titleName);
    creatTableHeaderView();
    const double width = tableView->bounds().width();
    tableView->setTableFooterView(std::make_shared<platform::View>(Rect(0, 0, width, kFooterHeight)));
}

void QV_WithdrawalList_QVViewController::creatTableHeaderView() {
    const double width = tableView->bounds().width();
    // The buttons made so far also count the rows placed so far, so the vector has to be empty
    // before the loop starts.
    addButtons.clear();
    auto header = std::make_shared<platform::View>();
    // The screen owns the buttons through addButtons, so a handler holding the screen strongly
    // would keep both alive for good.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (const auto& way : withdrawWay) {
        if (ZPInteger(ZPValueIn(way, "withdrawWayStatus")) != 1) continue;
        // Counts buttons made, not ways looked at, so a way left out leaves no gap: the third
        // button sits at 12 + 67 * 2 = 146.
        const double top = kAddRowsTop + kRowHeight * static_cast<double>(addButtons.size());
        auto button = std::make_shared<platform::Button>(Rect(10, top, std::max(0.0, width - 20), kAddRowHeight));
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setCornerRadius(10);
        // The sort number travels in the tag, and the tap handler passes it on to
        // QV_AddWithdrawalAccountAction to find the way again.
        button->setTag(static_cast<int>(ZPInteger32(ZPValueIn(way, "withdrawWaySort"))));
        button->setTitle(zpwithdrawform::filled(localized("ZPWithdrawAcc_AddWay"),
                                            ZPTextOrEmpty(ZPEntry(way, "withdrawWayName"))));
        button->setTitleColor(platform::Color::redColor());
        button->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 15));
        button->setImage(QV_SkinManage::imageNamed(kAddImage));
        button->setTitleEdgeInsets(platform::EdgeInsets{0, 10, 0, 0});
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto self = std::static_pointer_cast<QV_WithdrawalList_QVViewController>(weak.lock()))
                self->QV_AddWithdrawalAccountAction(control.tag());
        });
        header->addSubview(button);
        addButtons.push_back(button);
    }
    // The height is known only after the loop. Two buttons give 12 + 67 * 2 = 146; each is 55
    // high, which leaves 12 between them and 12 below the last.
    header->setFrame(Rect(0, 0, width, addRowsHeight(addButtons.size())));
    tableView->setTableHeaderView(header);
    // The way to add one, where the server offers a way.
    setEmptyText("ZPEmpty_WithdrawalAccounts", addButtons.empty() ? nullptr : "ZPEmpty_WithdrawalAccountsHint");
}

void QV_WithdrawalList_QVViewController::QV_AddWithdrawalAccountAction(int64_t tag) {
    if (tag == kWithdrawalListAlipayType || tag == kWithdrawalListBankCardType) {
        auto add = std::make_shared<QV_AddWithdrawalAccount_QVVC>();
        const bool alipay = tag == kWithdrawalListAlipayType;
        // The form numbers its two kinds 0 and 1, unlike the sort numbers 1 and 5 that the tag
        // carries.
        add->withdrawAccountType = alipay ? 0 : 1;
        add->titleName = localized(alipay ? "ZPWithdrawAcc_AddAlipay" : "ZPWithdrawAcc_AddBankCard");
        ZPNavigation::push(add);
        return;
    }
    for (const auto& way : withdrawWay) {
        // Looked up in the ways of the latest reply, so a tag that matches none of them opens
        // nothing.
        if (ZPInteger(ZPValueIn(way, "withdrawWaySort")) != tag) continue;
        auto add = std::make_shared<QV_WithdrawThreeAccountViewController>();
        add->withdrawSort = std::to_string(tag);
        add->withdrawName = ZPTextOrEmpty(ZPEntry(way, "withdrawWayName"));
        const auto& details = ZPValueIn(way, "withdrawKeyDetails");
        // Details that are no array become an empty one, and the form then opens without rows.
        add->keyDetails = details.is_array() ? details : nlohmann::json::array();
        ZPNavigation::push(add);
    }
}

void QV_WithdrawalList_QVViewController::requestAccounts() {
    ZPServer::sharedServer().wallet().QV_getWithdrawalAccountListWithParam(
        nlohmann::json::object(),
        reply().onOk([this](const nlohmann::json& dict) { takeAccounts(dict); }).onFail([] { return 0; }));
}

void QV_WithdrawalList_QVViewController::takeAccounts(const nlohmann::json& dict) {
    // The rows are rebuilt from the reply in the fixed order of the three keys; a key that is
    // absent or holds no array adds nothing.
    accountArray.clear();
    for (const char* key : {"alipayMethod", "bankCardMethod", "otherMethod"}) {
        const auto& accounts = ZPValueIn(dict, key);
        if (!accounts.is_array()) continue;
        for (const auto& account : accounts) {
            if (account.is_object()) accountArray.push_back(account);
            else ZPLOG_WARN("withdrawal accounts: an account that is no dictionary; left out");
        }
    }
    tableView->reloadData();
    // The rows have to exist before one can be marked, so this follows the reload. The match goes
    // by id, which finds the selected account even if its row has changed.
    for (size_t i = 0; i < accountArray.size(); ++i)
        if (isSelectedAccountDic(accountArray[i])) tableView->selectRow({0, static_cast<int>(i)});
}

int QV_WithdrawalList_QVViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(accountArray.size());
}

std::shared_ptr<platform::TableViewCell> QV_WithdrawalList_QVViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_SelectWithdrawList_QVCell>(
        table.dequeueReusableCell(QV_SelectWithdrawList_QVCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_SelectWithdrawList_QVCell>();
    const auto row = static_cast<size_t>(indexPath.row);
    // Set even for a row out of range, because a reused cell still carries the account of the row
    // it showed before.
    cell->dataDic = indexPath.row >= 0 && row < accountArray.size() ? accountArray[row] : nlohmann::json::object();
    cell->loadContent();
    return cell;
}

void QV_WithdrawalList_QVViewController::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= accountArray.size()) return;
    // Copied into the screen first, so the block is handed the screen's own selection rather than
    // a reference into accountArray.
    selectedAccountDic = accountArray[row];
    if (selectAccountBlock) selectAccountBlock(selectedAccountDic);
    actionQuit();
}

bool QV_WithdrawalList_QVViewController::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    return indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < accountArray.size();
}

std::vector<platform::TableViewRowAction> QV_WithdrawalList_QVViewController::editActionsForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    if (!canEditRow(table, indexPath)) return {};
    platform::TableViewRowAction action;
    action.title = localized("ZP_Delete");
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The handler works on the path it is given when tapped, not on the one the actions were made
    // for, and holds the screen weakly.
    action.handler = [weak](const platform::IndexPath& path) {
        if (auto self = std::static_pointer_cast<QV_WithdrawalList_QVViewController>(weak.lock()))
            self->deleteAccountDic(path);
    };
    return {action};
}

void QV_WithdrawalList_QVViewController::deleteAccountDic(const platform::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= accountArray.size()) return;
    // This is a reference into accountArray, which may be refilled before the server answers. Key,
    // id and type are therefore copied out, and the reply handlers capture only the copies.
    const auto& account = accountArray[row];
    const std::string idKey = accountIdKey(account);
    const std::string id = ZPIdText(ZPEntry(account, idKey)).value_or("");
    if (id.empty()) {
        ZPLOG_WARN("withdrawal accounts: the account has no {}; nothing to delete", idKey);
        return;
    }
    // One request per account at a time.
    if (!deleting_.insert(idKey + ":" + id).second) return;
    const nlohmann::json type = ZPValueIn(account, "type");
    // The row goes once the server confirmed; a refusal keeps it and shows
    // the server's message.
    ZPServer::sharedServer().wallet().QV_deleteWithdrawalAccountWithAccountId(
        id, type,
        reply()
            .onOk([this, idKey, id] { accountDeleted(idKey, id); })
            .onFail([this, idKey, id] {
                // Without this a refused deletion could not be tried again from this screen, since
                // the insert above would keep finding the entry. Returning 1 lets the message
                // show, where the list requests return 0 to stay silent.
                deleting_.erase(idKey + ":" + id);
                return 1;
            })
            .onError([this, idKey, id] {
                deleting_.erase(idKey + ":" + id);
                return 1;
            }));
}

void QV_WithdrawalList_QVViewController::accountDeleted(const std::string& idKey, const std::string& id) {
    deleting_.erase(idKey + ":" + id);
    // Finds the account anew, as its row may have changed since the request. Key and id are both
    // compared because the kinds number their accounts separately: bankId 7 is not otherId 7.
    const auto at = std::find_if(accountArray.begin(), accountArray.end(), [&](const nlohmann::json& account) {
        return accountIdKey(account) == idKey && ZPIdText(ZPEntry(account, idKey)) == id;
    });
    if (at == accountArray.end()) return; // a reload has dropped it already
    const nlohmann::json account = *at;
    // Worked out before the erase, which invalidates the iterator.
    const int row = static_cast<int>(at - accountArray.begin());
    if (isSelectedAccountDic(account)) {
        selectedAccountDic = nlohmann::json::object();
        if (selectAccountBlock) selectAccountBlock(selectedAccountDic);
    }
    // The array shrinks first, so numberOfRows already gives the new count when the table removes
    // the row.
    accountArray.erase(at);
    tableView->endSwiping();
    tableView->deleteRows({{0, row}});
}

std::string QV_WithdrawalList_QVViewController::accountIdKey(const nlohmann::json& account) {
    switch (ZPInteger(ZPValueIn(account, "type"))) {
    case kWithdrawalListAlipayType: return "alipayId";
    case kWithdrawalListBankCardType: return "bankId";
    default: return "otherId";
    }
}

std::string QV_WithdrawalList_QVViewController::maskedCardNumber(const std::string& number) {
    // Only the last four digits are shown; the rest of a card number never
    // reaches the screen.
    constexpr size_t kShown = 4;
    const bool plain = std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    // "1234567890" becomes "**** 7890" and "123" stays "123". An empty number counts as plain,
    // all_of being true on an empty range, and stays empty. One character that is no digit, even a
    // space, hides the whole number: "1234 5678" becomes "****".
    if (number.size() <= kShown) return plain ? number : std::string("****");
    if (!plain) return "****";
    return "**** " + number.substr(number.size() - kShown);
}

std::string QV_WithdrawalList_QVViewController::accountText(const nlohmann::json& account) {
    switch (ZPInteger(ZPValueIn(account, "type"))) {
    case kWithdrawalListAlipayType: return ZPTextOrEmpty(ZPEntry(account, "alipayNumber"));
    case kWithdrawalListBankCardType:
        return ZPTextOrEmpty(ZPEntry(account, "bankName")) + kWithdrawalListOpenParen +
               maskedCardNumber(ZPTextOrEmpty(ZPEntry(account, "bankCardNo"))) + kWithdrawalListCloseParen;
    default:
        return ZPTextOrEmpty(ZPEntry(account, "otherNode1")) + " " + ZPTextOrEmpty(ZPEntry(account, "otherNode2"));
    }
}

std::string QV_WithdrawalList_QVViewController::accountIconName(const nlohmann::json& account) {
    switch (ZPInteger(ZPValueIn(account, "type"))) {
    case kWithdrawalListAlipayType: return kAlipayIcon;
    case kWithdrawalListBankCardType: return kBankCardIcon;
    default: return kOtherWayIcon;
    }
}

bool QV_WithdrawalList_QVViewController::isSelectedAccountDic(const nlohmann::json& account,
                                                              const nlohmann::json& selection) {
    // The selection is tried under both keys whatever the account's type. An empty selection has
    // neither id, so it matches no account.
    for (const char* key : {"alipayId", "bankId"}) {
        const auto mine = withdrawalListFilledId(account, key);
        if (mine && mine == withdrawalListFilledId(selection, key)) return true;
    }
    const auto& mine = ZPValueIn(account, "otherId");
    const auto& theirs = ZPValueIn(selection, "otherId");
    // An otherId counts only when both sides hold it as a string. ZPIsMissing keeps nil texts out,
    // so two accounts that both carry such a text are not taken for the same one.
    return mine.is_string() && theirs.is_string() && !ZPIsMissing(mine) && mine == theirs;
}
