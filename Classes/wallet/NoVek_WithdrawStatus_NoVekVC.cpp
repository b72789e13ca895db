/*
 * Shows a submitted withdrawal as a three-section table: one state row, then the rows of two JSON
 * lists. init() brings the view up, viewDidLoad turns the string fields into those lists once, and
 * the table callbacks afterwards read the lists, not the fields. The amount, fee, address and
 * order number must therefore be set before init(). The state is different: type is looked up
 * again whenever the state row is made.
 */
#include "NoVek_WithdrawStatus_NoVekVC.h"

#include "Label.h"
#include "NoVek_WithdrawCoinCells.h"
#include "QV_ZPConstant.h"
#include "ZPCoinScreens.h"
#include "ZPJsonRead.h"
#include "ZPWithdrawAccountForm.h"

using platform::Rect;

NoVek_WithdrawStatus_NoVekVC::NoVek_WithdrawStatus_NoVekVC() : TGBaseViewController(kScreenDefaults) {}
NoVek_WithdrawStatus_NoVekVC::~NoVek_WithdrawStatus_NoVekVC() = default;

// Asking for view() is what sets off viewDidLoad. This can't move into the constructor, because
// viewDidLoad calls shared_from_this(), which throws until a shared_ptr owns the object.
void NoVek_WithdrawStatus_NoVekVC::init() { (void)view(); }

// State 0 has a text but no note, and an unknown state gives a pair of two empty strings, so the
// caller needs no error path.
std::pair<std::string, std::string> NoVek_WithdrawStatus_NoVekVC::stateTexts(int64_t type) {
    switch (type) {
    case 0:
        return {localized("ZPCoin_StateWaiting"), ""};
    case 1:
        return {localized("ZPCoin_StateConfirm"), localized("ZPCoin_StateConfirmNote")};
    case 2:
        return {localized("ZPCoin_StateDone"), localized("ZPCoin_StateDoneNote")};
    default:
        return {};
    }
}

void NoVek_WithdrawStatus_NoVekVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // A second load would add another table over the first and rebuild both lists.
    if (loaded_) return;
    loaded_ = true;
    zpcoin::setUpHeader(*this, localized("ZPCoin_ConfirmWithdrawTitle"));
    const std::string coins = localized("ZPCoin_CoinsValue");
    // The texts are copied here, so changing coinNum or fee later leaves the rows as they are.
    // Amount and fee share one localized pattern; the address goes in as it stands.
    items = {
        {{"title", localized("ZPCoin_WithdrawAmount")}, {"content", zpwithdrawform::filled(coins, coinNum)}},
        {{"title", localized("ZPCoin_WithdrawFee")}, {"content", zpwithdrawform::filled(coins, fee)}},
        {{"title", localized("ZPCoin_WithdrawAddress")}, {"content", coinAddress}},
    };
    // The copy flag is stored as a JSON boolean with its row. Only the order number can turn it
    // on, and only when it is not empty.
    infos = {
        {{"title", localized("ZPCoin_OrderNumber")}, {"content", order_id}, {"isShowCopy", !order_id.empty()}},
        {{"title", localized("ZPCoin_PaymentReference")}, {"content", ""}, {"isShowCopy", false}},
        {{"title", localized("ZPCoin_AcceptorNickname")}, {"content", ""}, {"isShowCopy", false}},
    };
    // shared_from_this() yields the base type; the cast gives one pointer that can be passed for
    // both table roles.
    auto self = std::static_pointer_cast<NoVek_WithdrawStatus_NoVekVC>(shared_from_this());
    tableView = zpcoin::addTable(*this, self, self);
    tableView->registerCellClass(NoVek_WithdrawStatus_NoVekCell::kIdentifier,
                                 [] { return std::make_shared<NoVek_WithdrawStatus_NoVekCell>(); });
    tableView->registerCellClass(NoVek_TitleWithContent_NoVekCell::kIdentifier,
                                 [] { return std::make_shared<NoVek_TitleWithContent_NoVekCell>(); });
    tableView->registerCellClass(NoVek_WithdrawInfo_NoVekCell::kIdentifier,
                                 [] { return std::make_shared<NoVek_WithdrawInfo_NoVekCell>(); });
    tableView->reloadData();
}

int NoVek_WithdrawStatus_NoVekVC::numberOfRows(platform::TableView&, int section) {
    if (section == 0) return 1;
    // With three sections, the branch for anything but 0 and 1 means section 2, the details.
    return static_cast<int>(section == 1 ? items.size() : infos.size());
}

std::shared_ptr<platform::TableViewCell> NoVek_WithdrawStatus_NoVekVC::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<NoVek_WithdrawStatus_NoVekCell>(
            table.dequeueReusableCell(NoVek_WithdrawStatus_NoVekCell::kIdentifier));
        // The cast gives null both for no cell and for a cell of another class; either way a new
        // one is made.
        if (!cell) cell = std::make_shared<NoVek_WithdrawStatus_NoVekCell>();
        const auto [state, note] = stateTexts(type);
        cell->setState(state, note);
        return cell;
    }
    if (indexPath.section == 1) {
        auto cell = std::dynamic_pointer_cast<NoVek_TitleWithContent_NoVekCell>(
            table.dequeueReusableCell(NoVek_TitleWithContent_NoVekCell::kIdentifier));
        if (!cell) cell = std::make_shared<NoVek_TitleWithContent_NoVekCell>();
        if (row < items.size()) cell->showItem(items[row]);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<NoVek_WithdrawInfo_NoVekCell>(
        table.dequeueReusableCell(NoVek_WithdrawInfo_NoVekCell::kIdentifier));
    if (!cell) cell = std::make_shared<NoVek_WithdrawInfo_NoVekCell>();
    if (row < infos.size()) {
        const std::string content = ZPTextOrEmpty(ZPEntry(infos[row], "content"));
        // Title and content share one label with nothing put between them, so any separator has to
        // be part of the localized title: "No: " and "123" show as "No: 123". Copying uses the
        // content alone.
        cell->titleLabel->setText(ZPTextOrEmpty(ZPEntry(infos[row], "title")) + content);
        cell->copiedStr = content;
        // Set for each row shown, so a reused cell does not keep the copy button of its previous
        // row.
        cell->setIsShowCopy(infos[row].value("isShowCopy", false));
    }
    return cell;
}

double NoVek_WithdrawStatus_NoVekVC::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (indexPath.section == 0) return kStateRowHeight;
    return indexPath.section == 1 ? kSummaryRowHeight : kInfoRowHeight;
}

double NoVek_WithdrawStatus_NoVekVC::heightForHeader(platform::TableView&, int section) {
    return section == 0 ? 0.01 : kSectionGap;
}
