#pragma once

#include "ZPWithdrawAccountForm.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class TextField;
} // namespace platform

// Binds an account of a withdrawal way the operator defined: a form built
// from the way's fields (one card row per field, "*" before a required
// one), sent to "user/withdrawMethodSet" with the way's sort number as type
// and the values as "otherNode1" to "otherNode5". An account holds at most
// five values, so a way with more fields shows and checks only its first
// five. A required field left empty or holding a nil text ("(null)") is
// told in a toast, the first in order. Bound, the screen closes; refused,
// it says "binding failed" for a second and keeps the texts.
//
// Create with std::make_shared, set withdrawSort, withdrawName and
// keyDetails, push. Main thread only.
class QV_WithdrawThreeAccountViewController : public zpwithdrawform::Screen {
public:
    // The most values an account holds.
    static constexpr size_t kMaxFields = 5;

    QV_WithdrawThreeAccountViewController();
    ~QV_WithdrawThreeAccountViewController() override;

    // The way's name.
    std::string withdrawName;
    // The way's sort number in decimal: the account's type.
    std::string withdrawSort;
    // The way's "withdrawKeyDetails": {"withdrawName", "withdrawStatus"} per
    // field, in order.
    nlohmann::json keyDetails = nlohmann::json::array();

    // Per field shown: the title ("*" and the name when required) and the
    // placeholder (the name).
    std::vector<std::string> qv_titleArray;
    std::vector<std::string> qv_placeholderArray;
    // The text field of each row (its tag the row).
    std::vector<std::shared_ptr<platform::TextField>> qv_textFieldArray;

    void viewDidLoad() override;
    void createContentView();
    void bindWithdrawalAccountAction();

    // The fields shown: keyDetails' first kMaxFields.
    size_t fieldCount() const { return qv_titleArray.size(); }

    int numberOfRows(platform::TableView&, int) override { return static_cast<int>(fieldCount()); }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override {
        return zpwithdrawform::kFieldHeight;
    }

protected:
    void bindAction() override { bindWithdrawalAccountAction(); }

private:
    // Field i's entry of keyDetails (null when it is no dictionary).
    const nlohmann::json& detailAt(size_t i) const;
};
