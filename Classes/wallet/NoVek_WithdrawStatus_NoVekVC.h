#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The state of a coin withdrawal, opened by the confirmation once the portal
// took it: the state row (type 0 waiting for the acceptor, 1 waiting for the
// user's receipt, 2 done), the amount, fee and address of that withdrawal,
// and the details: the order number (copyable, when the reply gave one), the
// payment reference (copyable) and the acceptor's nickname, which the portal
// does not tell and stay empty. The contact button has no action.
//
// Create with std::make_shared, set the withdrawal, init(), push. Main thread
// only.
class NoVek_WithdrawStatus_NoVekVC : public TGBaseViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
public:
    static constexpr double kStateRowHeight = 82;
    static constexpr double kSummaryRowHeight = 52;
    static constexpr double kInfoRowHeight = 30;
    static constexpr double kSectionGap = 8;

    NoVek_WithdrawStatus_NoVekVC();
    ~NoVek_WithdrawStatus_NoVekVC() override;

    int64_t type = 0;
    // The withdrawal shown: its amount in coins and fee as text ("5.00"), the
    // address and the order number (empty when unknown).
    std::string coinNum;
    std::string fee;
    std::string coinAddress;
    std::string order_id;
    // The summary lines ("title", "content") and the details ("title",
    // "content", "isShowCopy"), built on load.
    std::vector<nlohmann::json> items;
    std::vector<nlohmann::json> infos;
    std::shared_ptr<platform::TableView> tableView;

    void init();
    // The state row's text and note for a state; both empty for another.
    static std::pair<std::string, std::string> stateTexts(int64_t type);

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
    bool loaded_ = false;
};
