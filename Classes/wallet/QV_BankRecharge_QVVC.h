#pragma once

#include "AppDelegateHooks.h"
#include "QV_BankList_QVModel.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ProgressHud;
}
class QV_AddBankCard_QVView;
class QV_RechargeTime_QVCell;
class QV_ZPMessageObject;

// The top-up by offline bank transfer, opened by the recharge screen with
// the amount typed there. It lists the user's bound paying cards (added
// through the add-card pop-up, swiped away), places one order for the
// amount ("pay/getOrderDetails") as soon as the user has a card, and shows
// the operator's receiving accounts in paged tabs, each account's payee,
// number and branch with copy buttons. A placed order counts ten minutes
// down; at 00:00 an alert closes the screen. The payment account's notice
// 98 with "payStatus" 1 while the order runs tells the transfer was
// credited: its alert closes the screen. A user without a card is asked to
// add one (a toast, the pop-up a second later); the first card bound then
// places the order. Only one order is placed per screen.
//
// A grouped table of four sections: the countdown, the paying cards
// (header row, then a row per card), the bank tabs under the steps header,
// and the three detail rows over the notes footer.
//
// Create with std::make_shared, set money, init(), push. Main thread only.
class QV_BankRecharge_QVVC : public TGBaseViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public AppAlertDelegate {
public:
    static constexpr int kSectionTime = 0;
    static constexpr int kSectionPayCards = 1;
    static constexpr int kSectionBanks = 2;
    static constexpr int kSectionDetails = 3;
    static constexpr double kTimeRowHeight = 139;
    static constexpr double kRowHeight = 55;
    static constexpr double kStepsHeaderHeight = 68;
    static constexpr double kNotesFooterHeight = 171;
    static constexpr double kNoSectionHeight = 0.01;
    // The credit alert's tag.
    static constexpr long kCreditedAlertTag = 1;
    // The pop-up follows the no-card toast after this.
    static constexpr double kAddCardDelay = 1;
    static constexpr platform::Color kNotesBoxColor = ZPWalletStyle::kWalletNoticeFill;
    static constexpr platform::Color kNotesTextColor = ZPWalletStyle::kWalletNoticeText;

    QV_BankRecharge_QVVC();
    ~QV_BankRecharge_QVVC() override;

    // The amount in yuan exactly as typed; sent as "serialAmount".
    std::string money;
    std::vector<QV_BankList_QVModel> payBanks;
    std::vector<QV_BankList_QVModel> banks;
    std::optional<QV_BankList_QVModel> selectBank;
    std::array<std::string, 3> titles;
    std::shared_ptr<platform::TableView> tableView;
    std::shared_ptr<QV_RechargeTime_QVCell> rechargeTimeCell;
    std::shared_ptr<QV_AddBankCard_QVView> addBankView;
    // The card request in flight is the one made on loading.
    bool isReqFromInit = false;
    // The order waits for the user's first card.
    bool isNeedRecharge = false;

    // Loads the screen: the table, the card and account requests, the
    // credit notice observed.
    void init();

    // ---- requests and their replies
    void getBankInfoByUserId();
    void getPayBankList();
    // Posts the order for `money`, once per screen.
    void placeOrder();
    void onBankCards(const nlohmann::json& dict);
    void onPayBanks(const nlohmann::json& array);
    void onOrder(const nlohmann::json& dict);
    void onBound(const nlohmann::json& dict);

    // ---- actions
    // The add-card pop-up over the whole view (an earlier one goes first).
    void showAddBankView();
    void bindCard(const std::string& realName, const std::string& cardNum);
    // Asks the server to delete the card of paying-card row `row`.
    void deleteCard(int row);
    void selectBankAt(int64_t index);
    void copyText(const std::string& text);
    // The credit notice.
    void bankCardPaymentHandle(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // The countdown reached 00:00.
    void orderExpired();
    // An order placed and counting down.
    bool isOrderRunning() const;

    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;
    void actionQuit() override;

    // ---- table
    int numberOfSections(platform::TableView&) override { return 4; }
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    double heightForHeader(platform::TableView&, int section) override;
    double heightForFooter(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForFooter(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView& table,
                                                                const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;

private:
    const std::shared_ptr<QV_RechargeTime_QVCell>& timeCell();
    // The blocking overlay of a binding or a deletion.
    void raiseOverlay();
    void hideOverlay();
    std::shared_ptr<platform::View> notesFooter() const;

    std::shared_ptr<platform::ProgressHud> overlay_;
    platform::TimerRef addCardTimer_;
    bool orderPlaced_ = false;
    bool orderRunning_ = false;
    bool loaded_ = false;
};
