/*
 * Shows the form that starts a coin withdrawal: an amount, an address and a button. The typed
 * texts live in withdrawCount and addressStr rather than in the cells: cellForRow writes them into
 * the fields, and each edit writes the field's text back. The button leads to withdrawAction,
 * which checks both texts and either toasts the first problem or hands them to a confirm screen
 * and pushes it. No request is sent from here.
 */
#include "NoVek_WithdrawCoin_NoVekVC.h"

#include "Button.h"
#include "Font.h"
#include "NoVek_ConfirmWithdraw_NoVekVC.h"
#include "NoVek_WithdrawCoinCells.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPCoinScreens.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kWithdrawCoinOrdersWidth = 70;
constexpr double kWithdrawCoinOrdersHeight = 35;
constexpr double kWithdrawCoinOrdersRight = 15;

} // namespace

NoVek_WithdrawCoin_NoVekVC::NoVek_WithdrawCoin_NoVekVC() : TGBaseViewController(kScreenDefaults) {}
NoVek_WithdrawCoin_NoVekVC::~NoVek_WithdrawCoin_NoVekVC() = default;

// Asks for the view just to make it load, which runs viewDidLoad. That calls shared_from_this, so
// the object must already be owned by a shared_ptr; calling this from the constructor would fail.
void NoVek_WithdrawCoin_NoVekVC::init() { (void)view(); }

// Gives a number only when the text parses and is at least 1, so "0" yields nullopt and "25"
// yields 25.
std::optional<int64_t> NoVek_WithdrawCoin_NoVekVC::coinsOfText(const std::string& text) {
    const auto coins = ZPWholeNumberOfText(text);
    if (!coins || *coins < 1) return std::nullopt;
    return coins;
}

void NoVek_WithdrawCoin_NoVekVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // A second call stops here; otherwise it would add another orders button and another table.
    if (loaded_) return;
    loaded_ = true;
    zpcoin::setUpHeader(*this, localized("ZPCoin_WithdrawTitle"));

    // The orders button (no action).
    if (qv_tableHeader) {
        // A status bar taller than 20 moves the button down: a height of 44 gives a top of 50, a
        // height of 20 gives 26.
        const double top = platform::Screen::statusBarHeight() > 20 ? 50 : 26;
        myOrdersButton = std::make_shared<platform::Button>(
            Rect(view()->bounds().width() - kWithdrawCoinOrdersRight - kWithdrawCoinOrdersWidth, top,
                 kWithdrawCoinOrdersWidth, kWithdrawCoinOrdersHeight));
        myOrdersButton->setTitle(localized("ZPCoin_MyOrders"));
        myOrdersButton->setTitleColor(ZPHouseStyle::kTitleText);
        myOrdersButton->titleLabel()->setFont(platform::Font::systemFont(15));
        myOrdersButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Right);
        UIFactory::widenToTitle(*myOrdersButton, 0);
        qv_tableHeader->addSubview(myOrdersButton);
    }

    auto self = std::static_pointer_cast<NoVek_WithdrawCoin_NoVekVC>(shared_from_this());
    tableView = zpcoin::addTable(*this, self, self);
    // The identifiers are the ones cellForRow dequeues by, and they are registered before the
    // reload that can ask for rows.
    tableView->registerCellClass(NoVek_InputCoinNum_NoVekCell::kIdentifier,
                                 [] { return std::make_shared<NoVek_InputCoinNum_NoVekCell>(); });
    tableView->registerCellClass(NoVek_InputCoinAddress_NoVekCell::kIdentifier,
                                 [] { return std::make_shared<NoVek_InputCoinAddress_NoVekCell>(); });
    tableView->registerCellClass(NoVek_BtnInCenter_NoVekCell::kIdentifier,
                                 [] { return std::make_shared<NoVek_BtnInCenter_NoVekCell>(); });
    tableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> NoVek_WithdrawCoin_NoVekVC::cellForRow(platform::TableView& table,
                                                                               const platform::IndexPath& indexPath) {
    // The screen holds the table and the table its cells, so a strong pointer in a cell's callback
    // would close a cycle and keep the screen alive. With the weak one, a callback that fires
    // after the screen is gone does nothing.
    std::weak_ptr<NoVek_WithdrawCoin_NoVekVC> weak =
        std::static_pointer_cast<NoVek_WithdrawCoin_NoVekVC>(shared_from_this());
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<NoVek_InputCoinNum_NoVekCell>(
            table.dequeueReusableCell(NoVek_InputCoinNum_NoVekCell::kIdentifier));
        if (!cell) cell = std::make_shared<NoVek_InputCoinNum_NoVekCell>();
        cell->titleLabel->setText(localized("ZPCoin_WithdrawCountTitle"));
        cell->inputTF->setPlaceholder(localized("ZPCoin_CountPlaceholder"));
        cell->inputTF->setKeyboardType(platform::KeyboardType::NumberPad);
        // Puts the stored text back, so a reload or a reused cell does not lose what was typed.
        cell->inputTF->setText(withdrawCount);
        // Stores the raw text without checking it; a half-typed amount is fine until the button is
        // tapped.
        cell->onInputTFEditChanged = [weak](platform::TextField& field) {
            if (auto screen = weak.lock()) screen->withdrawCount = field.text();
        };
        return cell;
    }
    if (indexPath.section == 1) {
        auto cell = std::dynamic_pointer_cast<NoVek_InputCoinAddress_NoVekCell>(
            table.dequeueReusableCell(NoVek_InputCoinAddress_NoVekCell::kIdentifier));
        if (!cell) cell = std::make_shared<NoVek_InputCoinAddress_NoVekCell>();
        cell->titleLabel->setText(localized("ZPCoin_AddressTitle"));
        cell->inputTF->setPlaceholder(localized("ZPCoin_AddressPlaceholder"));
        cell->inputTF->setText(addressStr);
        cell->setPrompt(localized("ZPCoin_AddressPrompt"));
        cell->onInpuTFEditChanged = [weak](platform::TextField& field) {
            if (auto screen = weak.lock()) screen->addressStr = field.text();
        };
        return cell;
    }
    // Any section other than 0 and 1 gets the button; heightForRow splits the sections the same
    // way, and the two must be changed together.
    auto cell = std::dynamic_pointer_cast<NoVek_BtnInCenter_NoVekCell>(
        table.dequeueReusableCell(NoVek_BtnInCenter_NoVekCell::kIdentifier));
    if (!cell) cell = std::make_shared<NoVek_BtnInCenter_NoVekCell>();
    cell->button->setTitle(localized("ZPCoin_WithdrawTitle"));
    cell->onClickButton = [weak](NoVek_BtnInCenter_NoVekCell&, platform::Button&) {
        if (auto screen = weak.lock()) screen->withdrawAction();
    };
    return cell;
}

double NoVek_WithdrawCoin_NoVekVC::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (indexPath.section == 0) return kAmountRowHeight;
    if (indexPath.section == 1) return kAddressRowHeight;
    return kButtonRowHeight;
}

double NoVek_WithdrawCoin_NoVekVC::heightForHeader(platform::TableView&, int section) {
    // Only the address section has a visible gap above it. The tiny height stands for none, as
    // UIKit grouped tables take 0 to mean the default header height.
    return section == 1 ? kSectionGap : 0.01;
}

void NoVek_WithdrawCoin_NoVekVC::scrollViewWillBeginDragging(platform::ScrollView&) { endEditingInKeyWindow(); }

void NoVek_WithdrawCoin_NoVekVC::withdrawAction() {
    // Ends editing first, so the keyboard is gone before a toast or the next screen appears.
    endEditingInKeyWindow();
    // The amount is checked before the address, so with both missing just the amount's message is
    // shown. The parsed number serves only as a test; the text itself is passed on.
    if (!coinsOfText(withdrawCount)) return ZPServer::sharedServer().showMsg(localized("ZPCoin_WithdrawEnterAmount"));
    // An address made up of nothing but spaces, tabs or line breaks counts as empty.
    if (addressStr.find_first_not_of(" \t\r\n") == std::string::npos)
        return ZPServer::sharedServer().showMsg(localized("ZPCoin_WithdrawEnterAddress"));
    auto confirm = std::make_shared<NoVek_ConfirmWithdraw_NoVekVC>();
    // Both values are set before init, so they are in place when the confirm screen sets itself
    // up.
    confirm->coinNum = withdrawCount;
    confirm->coinAddress = addressStr;
    confirm->init();
    ZPNavigation::push(confirm);
}
