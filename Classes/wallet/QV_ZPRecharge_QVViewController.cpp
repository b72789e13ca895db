/*
 * Offers a fixed list of amounts and starts a payment for the chosen one. A tap on a row stores
 * its index in checkIndex, and the check marks, the total in the footer and pay() all follow that
 * index. The footer with both payment buttons is built when the table first asks for it and then
 * kept. Results come back from payment_ through the callbacks set in init(), while a confirmed
 * success alert is passed on to payment_ by alertView. The screen must already be owned by a
 * shared_ptr when the footer is built, because that step calls shared_from_this().
 */
#include "QV_ZPRecharge_QVViewController.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "TableView.h"
#include "ZPHouseStyle.h"
#include "ZPMyTools.h"
#include "ZPTableView.h"
#include "ZPWalletStyle.h"

using platform::Rect;

namespace {

constexpr double kPresetTopUpInset = 15;
constexpr double kPresetTopUpCheckSide = 22;
constexpr double kPresetTopUpButtonHeight = 44;
constexpr const char* kPresetTopUpNoTotal = "\xC2\xA5--";

platform::Color presetTopUpBackground() { return ZPWalletStyle::kWalletListBackground; }

// Fits the button between equal insets of the footer, so the footer needs its final width before
// this is called. The action is left to the caller.
std::shared_ptr<platform::Button> presetTopUpButton(platform::View& footer, double top, const std::string& title) {
    auto button = std::make_shared<platform::Button>(
        Rect(kPresetTopUpInset, top, footer.bounds().width() - 2 * kPresetTopUpInset, kPresetTopUpButtonHeight));
    button->setTitle(title);
    button->setTitleColor(platform::Color::whiteColor());
    button->setBackgroundColor(ZPHouseStyle::kHouseRed);
    button->setCornerRadius(kPresetTopUpButtonHeight / 2);
    footer.addSubview(button);
    return button;
}

} // namespace

// The check mark is a button only for its normal and selected images. It takes no touches, so a
// tap on it still selects the row, and the row's own selection style is off to leave the mark as
// the sole sign of the choice.
QV_ZPRecharge_QVCell::QV_ZPRecharge_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    qv_checkButton = std::make_shared<platform::Button>();
    qv_checkButton->setUserInteractionEnabled(false);
    qv_checkButton->setImage(QV_SkinManage::imageNamed("unchecked_round"));
    qv_checkButton->setImage(QV_SkinManage::imageNamed("checked_round"), platform::ControlState::Selected);
    contentView()->addSubview(qv_checkButton);
}

// A recycled cell may come from the chosen row, so its mark is cleared before another row uses it.
// cellForRow then sets the right state.
void QV_ZPRecharge_QVCell::prepareForReuse() {
    platform::TableViewCell::prepareForReuse();
    qv_checkButton->setSelected(false);
}

void QV_ZPRecharge_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    qv_checkButton->setFrame(Rect(bounds.width() - kPresetTopUpInset - kPresetTopUpCheckSide,
                                  (bounds.height() - kPresetTopUpCheckSide) / 2, kPresetTopUpCheckSide,
                                  kPresetTopUpCheckSide));
    // Keeps the mark on top where the standard text label would overlap it.
    contentView()->bringSubviewToFront(qv_checkButton);
}

// The amounts are in fen, 100 to the yuan: 1 is 0.01 yuan and 1000000 is 10000 yuan. Their order
// is the row order, and checkIndex points into this same list.
QV_ZPRecharge_QVViewController::QV_ZPRecharge_QVViewController() : QV_ZPTableViewController(kScreenDefaults) {
    for (int64_t fen : {1, 100, 1000, 5000, 10000, 50000, 100000, 500000, 1000000})
        rechargeMoneyArray.push_back(ZPMoneyAmount::fromFen(fen));
}

QV_ZPRecharge_QVViewController::~QV_ZPRecharge_QVViewController() = default;

void QV_ZPRecharge_QVViewController::init() {
    // A second call returns here, so the table setup and the payment callbacks are installed once.
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    setTitle(localized("ZPLiveVC_Recharge"));
    (void)view();
    // tableView is used below without a null check, which is why the view is loaded first by the
    // call above.
    QV_createHeadAndFoot();
    tableView->setBackgroundColor(presetTopUpBackground());
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::SingleLine);
    tableView->registerCellClass(QV_ZPRecharge_QVCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_ZPRecharge_QVCell>(); });
    // Set before the reload that brings in the rows. A failure only shows the tip and leaves
    // checkIndex alone, so the same amount can be tried again.
    payment_.observe(*this, {[this] { paid(); }, [] { ZPMyTools::showTipView(localized("ZPMoney_PayFailed")); }});
    tableView->reloadData();
}

// A row past the end gives an empty text. A negative row from cellForRow turns into a huge size_t
// in the cast and ends up here too.
std::string QV_ZPRecharge_QVViewController::rowText(size_t row) const {
    return row < rechargeMoneyArray.size() ? rechargeMoneyArray[row].shortest() + localized("ZP_ChinaMoney")
                                           : std::string();
}

int QV_ZPRecharge_QVViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(rechargeMoneyArray.size());
}

std::shared_ptr<platform::TableViewCell> QV_ZPRecharge_QVViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPRecharge_QVCell>(table.dequeueReusableCell(QV_ZPRecharge_QVCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_ZPRecharge_QVCell>();
    cell->textLabel()->setText(rowText(static_cast<size_t>(indexPath.row)));
    // Taken from checkIndex and not from the cell, so the chosen row is marked again after
    // scrolling out and back. At -1 no row matches.
    cell->qv_checkButton->setSelected(indexPath.row == checkIndex);
    return cell;
}

std::shared_ptr<platform::View> QV_ZPRecharge_QVViewController::viewForFooter(platform::TableView& table, int) {
    // Keeping one footer preserves the chosen total: a new one would start again at the
    // placeholder. Its width stays that of the table at the first call.
    if (footerView_) return footerView_;
    const double width = table.bounds().width();
    footerView_ = std::make_shared<platform::View>(Rect(0, 0, width, kFooterHeight));
    auto& footer = *footerView_;
    auto choose = std::make_shared<platform::Label>(Rect(kPresetTopUpInset, 0, width - 2 * kPresetTopUpInset, 40));
    choose->setText(localized("ZPMoney_choosePayType"));
    choose->setFont(platform::Font::systemFont(14));
    footer.addSubview(choose);

    auto panel = std::make_shared<platform::View>(Rect(0, 40, width, 50));
    panel->setBackgroundColor(platform::Color::whiteColor());
    footer.addSubview(panel);
    auto total = std::make_shared<platform::Label>(Rect(kPresetTopUpInset, 0, 0, 50));
    total->setText(localized("ZPMoney_total"));
    total->setFont(platform::Font::systemFont(16));
    // Run only to measure the text's width. It may change the height as well, so the frame is set
    // again with the panel's full 50 points.
    total->sizeToFit();
    total->setFrame(Rect(kPresetTopUpInset, 0, total->frame().width(), 50));
    panel->addSubview(total);
    totalMoney = std::make_shared<platform::Label>(Rect(total->frame().maxX() + 5, 0, 0, 50));
    totalMoney->setText(kPresetTopUpNoTotal);
    totalMoney->setFont(platform::Font::systemFont(16));
    totalMoney->setTextColor(ZPHouseStyle::kHouseRed);
    totalMoney->sizeToFit();
    totalMoney->setFrame(Rect(total->frame().maxX() + 5, 0, totalMoney->frame().width(), 50));
    panel->addSubview(totalMoney);

    // The screen owns the buttons and the buttons own their handlers, so a shared_ptr in a handler
    // would form a cycle and keep the screen alive for good.
    std::weak_ptr<QV_ZPRecharge_QVViewController> weak =
        std::static_pointer_cast<QV_ZPRecharge_QVViewController>(shared_from_this());
    wxPayBtn = presetTopUpButton(footer, 120, localized("ZPMoney_wxPay"));
    wxPayBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->wxPayBtnAction();
    });
    // Starts at 120 + 44 + 20 = 184 and ends at 228, inside the footer's 260 points.
    aliPayBtn = presetTopUpButton(footer, 120 + kPresetTopUpButtonHeight + 20, localized("ZPMoney_aliPay"));
    aliPayBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->aliPayBtnAction();
    });
    return footerView_;
}

void QV_ZPRecharge_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    // The sign is tested before the cast, since a negative row would become a huge index. A row
    // outside the list leaves the earlier choice as it was.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rechargeMoneyArray.size()) return;
    checkIndex = indexPath.row;
    // Null until the footer has been built. The choice is stored either way.
    if (totalMoney) {
        totalMoney->setText("\xC2\xA5" + rechargeMoneyArray[static_cast<size_t>(checkIndex)].shortest());
        // Saved before sizeToFit so that position and height survive and only the width follows
        // the new amount. Otherwise a long amount would be cut to the placeholder's width.
        const auto frame = totalMoney->frame();
        totalMoney->sizeToFit();
        totalMoney->setFrame(Rect(frame.x(), frame.y(), totalMoney->frame().width(), frame.height()));
    }
    // Clearing the visible cells is enough, because a row scrolled in later gets its mark from
    // checkIndex. This moves the mark without reloading the table.
    for (const auto& visible : table.visibleCells()) {
        if (auto cell = std::dynamic_pointer_cast<QV_ZPRecharge_QVCell>(visible)) cell->qv_checkButton->setSelected(false);
    }
    if (auto cell = std::dynamic_pointer_cast<QV_ZPRecharge_QVCell>(table.cellForRowAtIndexPath(indexPath)))
        cell->qv_checkButton->setSelected(true);
}

void QV_ZPRecharge_QVViewController::wxPayBtnAction() { pay(ZPRechargePayment::kPayTypeWeChat); }
void QV_ZPRecharge_QVViewController::aliPayBtnAction() { pay(ZPRechargePayment::kPayTypeAlipay); }

// The common path of both buttons. With nothing chosen checkIndex is -1 and the call ends
// silently; the upper bound is tested too because index and list are public.
void QV_ZPRecharge_QVViewController::pay(int payType) {
    if (checkIndex < 0 || static_cast<size_t>(checkIndex) >= rechargeMoneyArray.size()) return;
    payment_.start(*this, rechargeMoneyArray[static_cast<size_t>(checkIndex)].shortest(), payType);
}

void QV_ZPRecharge_QVViewController::paid() {
    // The delegate is held weakly, so one that is gone is skipped. It is told before the screen
    // may close.
    if (auto target = rechargeDelegate.lock()) target->rechargeSuccessed();
    if (isQuitAfterSuccess) actionQuit();
}

// The button index is ignored: an answer to the alert with the success tag counts as confirmation,
// and other alerts are left alone.
void QV_ZPRecharge_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long) {
    if (alert && alert->tag == ZPRechargePayment::kSuccessAlertTag) payment_.successConfirmed(*this);
}

void QV_ZPRecharge_QVViewController::actionQuit() {
    // The payment is stopped before the base closes the screen. An automatic close from paid()
    // takes this same way.
    payment_.stop();
    QV_ZPTableViewController::actionQuit();
}
