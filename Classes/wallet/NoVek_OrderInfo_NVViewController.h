#pragma once

#include "Color.h"
#include "QV_OrderListModel.h"
#include "QV_PaySystemOrder.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPWalletStyle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
} // namespace platform
class QV_PaySystemQrView;

// One coin order's detail ("交易中"): the amount and coin count, the
// acceptor's receiving details by the payment kind (WeChat, Alipay or a
// bank card) with copy buttons and, for the two apps, the receiving QR
// pop-up; a contact button that offers to call the acceptor; and in the
// bottom bar the buyer's two actions, cancel (at once) and report paid
// (after a confirmation). The order is asked for when the view loads: by
// the listed order's id ("GetOrderDetail") when `model` is set, else the
// user's open order ("GetOrder"). A cancel or report whose data carries
// "resultCode" 1 toasts and closes the screen (a cancel first calls
// needRefreshOrderList); any other answer toasts and the screen stays.
// The call is placed only for a number of digits with one leading "+"
// (spaces and dashes dropped); anything else calls nothing.
//
// Create with std::make_shared, set model (or none for the open order),
// push. Main thread only.
class NoVek_OrderInfo_NVViewController : public TGBaseViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
public:
    static constexpr double kRowHeights[3] = {92, 170, 253};
    static constexpr double kCardHeights[3] = {82, 160, 243};
    static constexpr double kInset = 16;
    static constexpr double kAmountLineHeight = 53.5;
    static constexpr double kHeadingHeight = 53;
    static constexpr double kAcceptorLineGap = 15;
    static constexpr double kAcceptorLineStep = 35;
    static constexpr double kAcceptorLineHeight = 20;
    static constexpr double kIconSide = 20;
    static constexpr double kCopyGap = 20;
    static constexpr double kQrGap = 10;
    static constexpr double kContactWidth = 50;
    static constexpr double kContactHeight = 38;
    static constexpr double kCancelWidth = 120;
    static constexpr double kBarButtonHeight = 32;
    // The words of the portal's payment kinds ("types") that mark the two
    // apps; any other kind is a bank card.
    static constexpr const char* kCopyImage = "NV_MyWallet_Copy";
    static constexpr const char* kContactImage = "NV_MyWallet_Contact";
    static constexpr const char* kQrImage = "NV_MyWallet_QRCode";
    static constexpr platform::Color kBackgroundColor = ZPWalletStyle::kWalletPaleBackground;
    static constexpr platform::Color kBlue{0, 126 / 255.0, 1.0, 1.0};
    static constexpr platform::Color kTitleColor = ZPWalletStyle::kWalletDarkText;
    static constexpr platform::Color kNoteColor = ZPWalletStyle::kWalletNoteText;
    static constexpr platform::Color kDetailColor = ZPWalletStyle::kWalletPromptText;
    static constexpr platform::Color kLineColor = ZPWalletStyle::kWalletListLine;

    enum class PayKind { WeChat, Alipay, BankCard };
    // One line of the acceptor's details: its text, what its copy button
    // copies (none: no copy button), and whether the QR button follows it.
    struct AcceptorLine {
        std::string text;
        std::optional<std::string> copied;
        bool qrButton = false;
    };

    NoVek_OrderInfo_NVViewController();
    ~NoVek_OrderInfo_NVViewController() override;

    std::shared_ptr<QV_OrderListModel> model;
    std::function<void()> needRefreshOrderList;
    // The loaded order; null until it arrives.
    std::shared_ptr<QV_PaySystemOrder> payOrder;

    std::shared_ptr<platform::TableView> infoTable;
    std::shared_ptr<platform::View> bottomView;
    std::shared_ptr<platform::Button> cancelBtn;
    std::shared_ptr<platform::Button> paidBtn;
    // Built with the rows (null before the order arrives).
    std::shared_ptr<platform::Button> contactBtn;
    std::shared_ptr<platform::Button> qrBtn;
    // The acceptor lines' copy buttons, top to bottom, and their values.
    std::vector<std::shared_ptr<platform::Button>> copyBtns;
    std::vector<std::string> copyTargets;
    // The pop-up while shown.
    std::weak_ptr<QV_PaySystemQrView> qrView;

    // WeChat when `types` holds "微信", else Alipay when it holds "支付宝",
    // else a bank card.
    static PayKind payKindOf(const std::string& types);
    // The five acceptor lines of an order.
    static std::vector<AcceptorLine> acceptorLines(const QV_PaySystemOrder& order);
    // "tel:" and the number when the order's mobile, without spaces and
    // dashes, is digits with at most a leading "+"; nullopt otherwise.
    static std::optional<std::string> dialUrlOf(const std::string& mobile);

    void viewDidLoad() override;
    // Asks for the order (by id or the open one).
    void requestOrder();
    // The contact alert; its confirm places the call.
    void contactAction();
    void qrAction();
    // Cancels at once.
    void cancelAction();
    // Asks first; the confirm reports the payment.
    void paidAction();
    void sendPaid();

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath& indexPath) override;

private:
    void buildBottomBar();
    void takeOrder(const nlohmann::json& dict);
    // The cancel or the report-paid request for the loaded order.
    void sendMove(bool cancel);
    void takeMove(const nlohmann::json& dict, bool cancel);
    std::shared_ptr<platform::TableViewCell> cardCell(platform::TableView& table, int row);
    void fillStateRow(platform::View& card);
    void fillAmountRow(platform::View& card);
    void fillAcceptorRow(platform::View& card);
};
