#pragma once

#include "AppDelegateHooks.h"
#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"
#include "ZPMoneyAmount.h"
#include "ZPRechargePayment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
} // namespace platform

// Told of a top-up paid on the preset top-up screen.
class RechargeDelegate {
public:
    virtual ~RechargeDelegate() = default;
    virtual void rechargeSuccessed() {}
};

// One preset amount: the amount in the standard text label and the round
// check mark at the right end (no touches).
class QV_ZPRecharge_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPRecharge_QVCellID";
    QV_ZPRecharge_QVCell();
    std::shared_ptr<platform::Button> qv_checkButton;
    void prepareForReuse() override;
    void layoutSubviews() override;
};

// The preset top-up: one of nine fixed amounts paid through WeChat Pay or
// Alipay (ZPRechargePayment, the price the amount's shortest text). Nothing
// is chosen at first ("¥--"), and the payment buttons do nothing until an
// amount is; both buttons always show. A success calls the delegate's
// rechargeSuccessed (the screen stays) and, with isQuitAfterSuccess, closes
// the screen; failures show the fading tip "ZPMoney_PayFailed".
//
// Create with std::make_shared, set rechargeDelegate (and
// isQuitAfterSuccess), init(), push. Main thread only.
class QV_ZPRecharge_QVViewController : public QV_ZPTableViewController, public AppAlertDelegate {
public:
    static constexpr double kRowHeight = 65;
    static constexpr double kFooterHeight = 260;

    QV_ZPRecharge_QVViewController();
    ~QV_ZPRecharge_QVViewController() override;

    // 0.01, 1, 10, 50, 100, 500, 1000, 5000, 10000 yuan.
    std::vector<ZPMoneyAmount> rechargeMoneyArray;
    int64_t checkIndex = -1;
    std::shared_ptr<platform::Label> totalMoney;
    std::shared_ptr<platform::Button> wxPayBtn;
    std::shared_ptr<platform::Button> aliPayBtn;
    std::weak_ptr<RechargeDelegate> rechargeDelegate;
    bool isQuitAfterSuccess = false;

    void init();
    // A row's text: the amount and "ZP_ChinaMoney".
    std::string rowText(size_t row) const;
    void wxPayBtnAction();
    void aliPayBtnAction();

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForFooter(platform::TableView&, int) override { return kFooterHeight; }
    std::shared_ptr<platform::View> viewForFooter(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;
    void actionQuit() override;

    const ZPRechargePayment& payment() const { return payment_; }

private:
    void pay(int payType);
    void paid();

    bool initialised_ = false;
    std::shared_ptr<platform::View> footerView_;
    ZPRechargePayment payment_;
};
