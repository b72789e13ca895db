#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class TextField;
} // namespace platform

// The coin withdrawal to an exchange address: the amount (whole coins) and
// the address, then the confirmation (NoVek_ConfirmWithdraw_NoVekVC) with
// both as typed. The withdraw button refuses an amount that is no whole
// number above 0 ("ZPCoin_WithdrawEnterAmount") and an empty address
// ("ZPCoin_WithdrawEnterAddress") before it opens the confirmation. The
// header's orders button has no action.
//
// A table of three sections of one row: the amount, the address and the
// button.
//
// Create with std::make_shared, init(), push. Main thread only.
class NoVek_WithdrawCoin_NoVekVC : public TGBaseViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
public:
    static constexpr double kAmountRowHeight = 134;
    static constexpr double kAddressRowHeight = 208;
    static constexpr double kButtonRowHeight = 104;
    static constexpr double kSectionGap = 8;

    NoVek_WithdrawCoin_NoVekVC();
    ~NoVek_WithdrawCoin_NoVekVC() override;

    // The amount and the address as typed.
    std::string withdrawCount;
    std::string addressStr;
    std::shared_ptr<platform::TableView> tableView;
    std::shared_ptr<platform::Button> myOrdersButton;

    void init();
    // A withdrawal's amount as typed: a whole number above 0; else none.
    static std::optional<int64_t> coinsOfText(const std::string& text);
    // The withdraw button: the checks, then the confirmation.
    void withdrawAction();

    // ---- table
    int numberOfSections(platform::TableView&) override { return 3; }
    int numberOfRows(platform::TableView&, int) override { return 1; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    double heightForHeader(platform::TableView&, int section) override;
    double heightForFooter(platform::TableView&, int) override { return 0.01; }
    void scrollViewWillBeginDragging(platform::ScrollView&) override;

protected:
    void viewDidLoad() override;

private:
    bool loaded_ = false;
};
