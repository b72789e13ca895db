#pragma once

#include "ScrollView.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyAmount.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
struct WeChatAuthResponse;
} // namespace platform

// The withdrawal to a vendor app: an amount typed in yuan (at most
// 99999.99, two decimals), a channel (Alipay, the default, or WeChat), the
// pay password on the sheet (with the fee and the rate), then the payee
// from the server and the withdrawal signed over it
// (zpmoneydigest::withdrawalToPayee).
//
// The button checks, in fen: an amount, at least the configuration's
// "minWithdrawToAdmin", at most the cached balance; then the gate (enter
// type 0) without a pay password, else the sheet.
//   WeChat: the sheet's six digits send an authorisation request with a
//   random state of this screen's own; only an answer with that state,
//   while the sheet still waits, goes on: its code to "user/bind/wxcode",
//   whose "openid" signs "transfer/wx/pay" with the amount in fen ("820"
//   for 8.2). Success removes the sheet, toasts, empties the field, fetches
//   the balance and posts "kUpdateUser_QVNotifaction"; a refusal leaves the
//   sheet as it is.
//   Alipay: "user/bind/getAliPayAuthInfo"; a usable "aliUserId" (a text,
//   not "NULL", "<null>" or "(null)") signs "alipay/transfer" with the
//   amount as typed; anything else sends nothing more. Success posts the
//   update, shows the message and closes; a refusal empties the sheet 1 s
//   later.
// The pay password is read from the sheet only to make the digest.
//
// Create with std::make_shared, push. Main thread only.
class QV_ZPCashWithDraw_QVViewController : public TGBaseViewController,
                                           public ZPSelectorTarget,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
public:
    static constexpr double kRowHeight = 60;
    static constexpr double kSeparatorLeft = 60;
    static constexpr double kButtonHeight = 44;
    static constexpr const char* kCellIdentifier = "collectionCell";
    static constexpr int64_t kAlipayRow = 0;
    static constexpr int64_t kWeChatRow = 1;
    static constexpr const char* kAuthScope = "snsapi_message,snsapi_userinfo,snsapi_friend,snsapi_contact";

    QV_ZPCashWithDraw_QVViewController();
    ~QV_ZPCashWithDraw_QVViewController() override;

    // The amount filter: whether the field may hold `text` (the whole text
    // after a change): empty, "0", "0." with at most two decimals, or one to
    // five digits without a leading zero, optionally with "." and at most
    // two decimals.
    static bool acceptsAmountText(std::string_view text);
    // The withdrawal's "secret" for the signed-in user over the payee (the
    // WeChat open id or the Alipay user id) and the request's own amount
    // text and time.
    static std::string secretEncryption(std::string_view payee, std::string_view amount, int64_t time,
                                        std::string_view payPassword);
    // Whether an "aliUserId" of the server names an account.
    static bool isUsableAlipayId(const nlohmann::json& value);

    // ---- views (built on load)
    std::shared_ptr<platform::TextField> countTextField;
    std::shared_ptr<platform::Label> balanceLabel;
    std::shared_ptr<platform::Button> drawAllButton;
    std::shared_ptr<platform::TableView> qv_zfTable;
    std::shared_ptr<platform::Button> withdrawButton;
    // The channel rows, always both: Alipay, then WeChat.
    std::vector<nlohmann::json> qv_zfList;
    int64_t qv_checkIndex = kAlipayRow;
    // Fixed when the sheet opens.
    bool isAlipay = true;
    // The Alipay user id the withdrawal goes to.
    std::string aliUserId;
    // The pay-password sheet while it is up.
    const std::shared_ptr<QV_ZPVerifyPay_QVVC>& verVC() const { return money_.sheet(); }
    // The state of the authorisation request that waits for its answer
    // ("" when none waits).
    const std::string& weChatState() const { return weChatState_; }

    // ---- actions
    void payMethod();
    void QV_didVerifyPay(const std::string& payPassword);
    void QV_dismiss_QVVerifyPayVC();
    void QV_drawAllBtnAction();
    void selectRow(int64_t row);
    // An authorisation answer of WeChat (kWxSendAuthResp_QVNotification).
    void authRespNotification(const std::shared_ptr<platform::WeChatAuthResponse>& response);
    void QV_getWeChatTokenThenGetUserInfoWithCode(const std::string& code);
    // Binds an Alipay user id an Alipay authorisation handed over, then
    // withdraws to it while the sheet is up.
    void alipayGetUserId(const std::string& userId);
    // The balance line for the cached balance.
    void refreshBalanceLine();

    // ---- the channel table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    void didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView&) override;

    void actionQuit() override;

protected:
    void viewDidLoad() override;
    // The keypad comes up as the screen first appears.
    void viewDidAppear(bool animated) override;

private:
    void setupViews();
    void sendWeChatAuthorisation();
    void openIdArrived(const nlohmann::json& dict);
    void weChatPaid();
    void alipayInfoArrived(const nlohmann::json& dict);
    void alipayTransfer();
    // The six digits on the sheet, or "" when there is no full entry.
    std::string sheetDigits() const;
    ZPReplyBuilder legReply();

    ZPMoneyAction money_;
    std::string weChatState_;
    // The amount the open sheet shows and the withdrawal carries.
    std::string sentText_;
    ZPMoneyAmount sentAmount_;
    // A request of a leg is out.
    bool legBusy_ = false;
    // Counts the sheets opened: a leg's answer for an earlier one is dropped.
    int64_t sheetCount_ = 0;
    bool appeared_ = false;
};
