#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// The coin withdrawal's confirmation, opened by the entry screen with the
// amount and the address as typed: the amount, the fee (5 % of the amount's
// whole coins, exact in hundredths) and the address, the withdraw button and
// the notes. The button posts "portal/index/PostTb" once at a time; the
// data's "resultCode" 1 opens the status screen with the withdrawal's
// amount, fee, address and order number, and this screen leaves the stack
// below it (back from the status lands on the entry); another result shows
// the data's "resultMsg" and the screen stays.
//
// Create with std::make_shared, set coinNum and coinAddress, init(), push.
// Main thread only.
class NoVek_ConfirmWithdraw_NoVekVC : public TGBaseViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
public:
    static constexpr double kSummaryRowHeight = 52;
    static constexpr double kButtonRowHeight = 74;
    static constexpr double kNotesRowHeight = 158;
    static constexpr double kButtonGap = 15;

    NoVek_ConfirmWithdraw_NoVekVC();
    ~NoVek_ConfirmWithdraw_NoVekVC() override;

    std::string coinNum;
    std::string coinAddress;
    // The summary lines: "title" and "content".
    std::vector<nlohmann::json> items;
    std::shared_ptr<platform::TableView> tableView;

    void init();
    // The fee of an amount as typed: 5 % of its leading whole number (none: 0,
    // below 0: 0), "%.2f" exact: 100 -> "5.00", 7 -> "0.35".
    static std::string feeText(const std::string& amount);
    // Posts the withdrawal (nothing while one is on its way).
    void withdrawAction();
    void onWithdrawn(const nlohmann::json& dict);
    bool isPosting() const { return posting_; }

    // ---- table
    int numberOfSections(platform::TableView&) override { return 3; }
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    double heightForHeader(platform::TableView&, int section) override;
    double heightForFooter(platform::TableView&, int) override { return 0.01; }

protected:
    void viewDidLoad() override;

private:
    bool posting_ = false;
    bool loaded_ = false;
};
