#pragma once

#include "QV_ZPTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class View;
} // namespace platform

// The user's withdrawal accounts, on which a withdrawal for review picks
// the account it pays to. On load and every time it comes into view it asks
// for the withdrawal ways ("user/getWithdrawWay") and then the accounts
// ("user/withdrawMethodGet": Alipay accounts, then bank cards, then the
// operator-defined ways' accounts). Above the rows, one add button per
// offered way in reply order, tagged with the way's sort number: sort 1 and
// 5 open the Alipay and bank-card form, any other the form built from that
// way's fields. Tapping a row picks it (the block hears it, the list
// closes); a row's swipe offers the deletion, which removes the row once the
// server confirmed it (a refusal keeps the row and shows the server's
// message). Deleting the selected account tells the block an empty
// dictionary.
//
// Create with std::make_shared, set the three fields and push. Main thread
// only.
class QV_WithdrawalList_QVViewController : public QV_ZPTableViewController {
public:
    static constexpr double kRowHeight = 67;
    static constexpr double kAddRowHeight = 55;
    static constexpr double kAddRowsTop = 12;
    static constexpr double kFooterHeight = 34;
    static constexpr const char* kAddImage = "QV_AddWithdrawalAccount";
    static constexpr const char* kAlipayIcon = "QV_ALiPay";
    static constexpr const char* kBankCardIcon = "NV_MyWallet_UnionPayPayment";
    static constexpr const char* kOtherWayIcon = "threeWithdraw_icon";

    QV_WithdrawalList_QVViewController();
    ~QV_WithdrawalList_QVViewController() override;

    // Set by the opener.
    std::string titleName;
    // The selected account; replaced when the user picks or deletes one.
    nlohmann::json selectedAccountDic = nlohmann::json::object();
    // Hears the picked account, or an empty dictionary when the selected
    // one was deleted.
    std::function<void(const nlohmann::json&)> selectAccountBlock;

    // The ways of the last "user/getWithdrawWay" reply.
    std::vector<nlohmann::json> withdrawWay;
    // The accounts shown, in reply order.
    std::vector<nlohmann::json> accountArray;

    // ---- the account format, shared with the withdrawal for review
    // The key of an account's id by its "type": "alipayId" for 1, "bankId"
    // for 5, "otherId" for any other.
    static std::string accountIdKey(const nlohmann::json& account);
    // A row's text: the Alipay account; "bank（card number）"; the first two
    // fields of another way's account with a space between (an absent one
    // empty).
    static std::string accountText(const nlohmann::json& account);
    // A bank card number as shown: "**** " and its last four digits.
    static std::string maskedCardNumber(const std::string& number);
    // A row's icon image by the account's type.
    static std::string accountIconName(const nlohmann::json& account);
    // Whether `account` is the one `selection` names: the same non-empty
    // "alipayId", the same non-empty "bankId", or the same "otherId" text
    // that is no nil text.
    static bool isSelectedAccountDic(const nlohmann::json& account, const nlohmann::json& selection);
    // The header's height for that many add rows.
    static double addRowsHeight(size_t rows) { return kAddRowsTop + kRowHeight * static_cast<double>(rows); }

    // The add buttons, one per offered way, in reply order (tag: the way's
    // sort number).
    std::vector<std::shared_ptr<platform::Button>> addButtons;

    void viewDidLoad() override;
    // Ways and then accounts again.
    void viewWillAppear(bool animated) override;
    // Posts "user/getWithdrawWay"; its reply lays the list out and asks for
    // the accounts.
    void requestWithdrawWay();
    // The title, the add rows as the table's header, the footer.
    void customView();
    void creatTableHeaderView();
    // The add screen for the way of the button's tag.
    void QV_AddWithdrawalAccountAction(int64_t tag);
    bool isSelectedAccountDic(const nlohmann::json& account) const {
        return isSelectedAccountDic(account, selectedAccountDic);
    }
    // Asks the server to delete the row's account; the row goes once the
    // server confirmed.
    void deleteAccountDic(const platform::IndexPath& indexPath);

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    // Picks the row's account and closes the list.
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    // The one "delete" action.
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView& table,
                                                                const platform::IndexPath& indexPath) override;

private:
    void takeWays(const nlohmann::json& ways);
    void requestAccounts();
    void takeAccounts(const nlohmann::json& dict);
    // The server deleted the account of that id key and id.
    void accountDeleted(const std::string& idKey, const std::string& id);

    // The accounts whose deletion waits for the server ("idKey:id").
    std::set<std::string> deleting_;
};
