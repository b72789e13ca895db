#pragma once

#include "ScrollView.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyAmount.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
class View;
} // namespace platform

// The account row of the withdrawal for review: the heading, then a button
// over the rest of the row with the account's icon and text (the accounts
// list's row rule, QV_WithdrawalList_QVViewController) and a right arrow.
// Without an account the button offers "ZP_SelectWithdrawalAccount".
class QV_RechargeSelectAccount_QVCell : public platform::TableViewCell {
public:
    static constexpr double kHeadingHeight = 40;
    static constexpr double kAccountHeight = 56;
    static constexpr double kRowHeight = kHeadingHeight + kAccountHeight;
    static constexpr double kIconSide = 30;
    static constexpr double kArrowSide = 16;
    static constexpr const char* kArrowImage = "icon_right_arrow";
    static constexpr const char* kCellIdentifier = "QV_RechargeSelectAccount_QVCell";

    explicit QV_RechargeSelectAccount_QVCell(std::string reuseIdentifier = kCellIdentifier);

    // The account shown (the accounts' format); loadContent() shows it.
    nlohmann::json data = nlohmann::json::object();
    std::shared_ptr<platform::Label> qv_headingLabel;
    std::shared_ptr<platform::ImageView> qv_iconImageView;
    std::shared_ptr<platform::Label> qv_withdrawalToAccountLabel;
    std::shared_ptr<platform::ImageView> qv_arrowImageView;
    std::shared_ptr<platform::Button> qv_tapButton;
    // Runs when the button is tapped.
    std::function<void()> selectAccountBlock;

    void loadContent();
    void selectWithdrawalAccountAction();
    void layoutSubviews() override;
};

// The page after the server took a withdrawal for review: the picture, a
// heading and a note on a white card. Leaving it (back) posts
// "kUpdateUser_QVNotifaction", so that the balance on the screens below is
// fetched again.
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_SuccessfulWithdrawal_QVViewController : public TGBaseViewController {
public:
    static constexpr double kCardInset = 15;
    static constexpr double kCardTop = 20;
    static constexpr double kCardHeight = 260;
    static constexpr double kImageSide = 65;
    static constexpr double kImageTop = 40;
    static constexpr const char* kImage = "SuccessfulWithdrawal";

    QV_SuccessfulWithdrawal_QVViewController();
    ~QV_SuccessfulWithdrawal_QVViewController() override;

    std::shared_ptr<platform::View> qv_cardView;
    std::shared_ptr<platform::ImageView> qv_imageView;
    std::shared_ptr<platform::Label> qv_titleLabel;
    std::shared_ptr<platform::Label> qv_noteLabel;

    void init();
    void actionQuit() override;
};

// A withdrawal from the balance to one of the user's withdrawal accounts,
// which the operator reviews and pays out by hand. On load the screen asks
// for the user's accounts ("user/withdrawMethodGet": the Alipay accounts,
// bank cards, then the other ways' accounts) and preselects the first; the
// account row opens the accounts list to pick another. The confirm button
// checks, in this order: an amount at all ("ZPReview_EnterAmount"); an
// amount of at most two decimals above 0 and at least the configured
// "minWithdrawToAdmin" (else the minimum's toast); the cached balance
// ("CREDIT_LOW"); an account ("ZPReview_ChooseAccount"); then the money
// action (ZPMoneyAction: the gate without a pay password, else the sheet).
// The six digits sign "user/transferToAdmin" (the review digest over the
// amount's shortest form, which the request carries: "12.5" for "12.50")
// with the account's type and its id under the key the type names. Result
// code 1 opens the success page and closes this screen on the next turn of
// the run loop, so that the page sits on the screen below; another result
// code shows the reply's message and empties the sheet a second later; a
// failure toasts "ZPReview_Failed".
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_WithdrawalToBackground_QVViewController : public TGBaseViewController,
                                                   public ZPSelectorTarget,
                                                   public platform::TableViewDataSource,
                                                   public platform::TableViewDelegate {
public:
    static constexpr double kCardInset = 10;
    static constexpr double kCardTop = 12;
    static constexpr double kCardGap = 12;
    static constexpr double kCardPadding = 15;
    static constexpr double kAmountCardHeight = 150;
    static constexpr double kButtonHeight = 44;
    static constexpr double kNotesLineSpacing = 7;

    QV_WithdrawalToBackground_QVViewController();
    ~QV_WithdrawalToBackground_QVViewController() override;

    // ---- views (built by init())
    std::shared_ptr<platform::TextField> moneyTextField;
    std::shared_ptr<platform::Label> qv_balanceLabel;
    std::shared_ptr<platform::Button> qv_allButton;
    std::shared_ptr<platform::TableView> pMementTable;
    std::shared_ptr<platform::Button> qv_confirmButton;
    std::shared_ptr<platform::Label> qv_notesLabel;
    // The chosen account (the accounts' format); an empty dictionary until
    // one is known.
    nlohmann::json selectedAccountDic = nlohmann::json::object();
    // The pay-password sheet while it is up.
    const std::shared_ptr<QV_ZPVerifyPay_QVVC>& verVC() const { return money_.sheet(); }

    // Builds the screen and asks for the accounts.
    void init();
    // The row's block: the accounts list, titled "ZPReview_ChooseWay", with
    // the current choice; its choice comes back through chooseAccount().
    void openAccountList();
    void chooseAccount(const nlohmann::json& account);
    void confirmWithdrawalMethod();
    void allWithdrawalsBtnClickMethod();
    void QV_didVerifyPay(const std::string& payPassword);
    void QV_dismiss_QVVerifyPayVC();
    // The accounts of a "user/withdrawMethodGet" reply in the order the
    // screen takes them: "alipayMethod", "bankCardMethod", "otherMethod"
    // (what is not an array contributes nothing).
    static nlohmann::json accountsOfReply(const nlohmann::json& dict);
    // The "type" text of an account ("%@" of its value).
    static std::string accountTypeText(const nlohmann::json& account);

    // ---- the account table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override {
        return QV_RechargeSelectAccount_QVCell::kRowHeight;
    }
    void scrollViewWillBeginDragging(platform::ScrollView&) override;

    void actionQuit() override;

private:
    void setupViews();
    void withdrawn();

    ZPMoneyAction money_;
    // What the open sheet signs and sends.
    ZPMoneyAmount sentAmount_;
    nlohmann::json sentAccount_;
};
