#pragma once

#include "AppDelegateHooks.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "ZPMoneyAmount.h"
#include "ZPRechargePayment.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace platform

// Told of a top-up paid through a vendor app.
class QV_RechargeDelegate {
public:
    virtual ~QV_RechargeDelegate() = default;
    virtual void rechargeSuccessed() {}
};

// One channel row: the check button (no touches; its normal picture says
// whether the row is the chosen one), the channel's icon and name.
class QV_Recharge_TableViewCell : public platform::TableViewCell {
public:
    static constexpr const char* kUnselectedImage = "QV_addressbook_unselected";
    static constexpr const char* kSelectedImage = "QV_addressbook_selected";

    explicit QV_Recharge_TableViewCell(std::string reuseIdentifier = {});

    std::shared_ptr<platform::Button> qv_checkButton;
    std::shared_ptr<platform::ImageView> qv_iconImg;
    std::shared_ptr<platform::Label> qv_nameLabel;

    // A channel dictionary ("icon", "name"): loads the icon and the name.
    const nlohmann::json& qv_data() const { return qv_data_; }
    void setQv_data(const nlohmann::json& data);
    // Whether the check button shows the chosen picture.
    void setChecked(bool checked);
    bool isChecked() const { return checked_; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    nlohmann::json qv_data_;
    bool checked_ = false;
};

// The recharge screen: an amount typed in yuan, paid through one of the
// channels the server configuration's switches offer ("aliPayStatus" the
// Alipay row, "wechatPayStatus" with the WeChat app installed the WeChat
// row, "yunPayStatus" the bank-transfer and web-gateway rows; a switch is
// on at exactly 1), fixed when the screen is built. The recharge button
// reads the amount (ZPRechargePayment::amountOfText; 0 toasts
// "ZPRecharge_AmountZero"), then by the chosen row: the vendor apps'
// payment (ZPRechargePayment, the price exactly as typed), the bank-
// transfer top-up screen with the text as typed, or the gateway's order
// page in the web page screen. With no row at all it toasts
// "ZPRed_NotOpen".
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_Recharge_QVViewController : public TGBaseViewController,
                                     public AppAlertDelegate,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
public:
    enum class Channel { Alipay, WeChat, Bank, Gateway };
    static constexpr double kRowHeight = 60;
    static constexpr const char* kCellIdentifier = "QV_Recharge_TableViewCell";

    QV_Recharge_QVViewController();
    ~QV_Recharge_QVViewController() override;

    std::shared_ptr<platform::TextField> qv_moneyText;
    std::shared_ptr<platform::TableView> qv_zfTable;
    std::shared_ptr<platform::Button> qv_rechargeButton;
    // The channel rows ("icon", "name"), built once by init().
    std::vector<nlohmann::json> qv_zfList;
    int64_t qv_checkIndex = 0;
    std::weak_ptr<QV_RechargeDelegate> rechargeDelegate;

    // The rows the configuration and the WeChat app's presence offer now.
    static std::vector<nlohmann::json> channelRows();
    static Channel channelOf(const nlohmann::json& row);
    // The gateway's order page for an amount: the settings' base address
    // ("h5PayGatewayBase" without its trailing "/"), merchant app id
    // ("h5OrderAppId"), API key ("h5OrderApiKey") and callback address
    // ("h5OrderCallbackUrl"), my user id, the amount in fen and the order
    // number, every value percent-encoded.
    static std::string gatewayOrderAddress(ZPMoneyAmount amount, int64_t userId, const std::string& orderNumber);
    // A fresh order number: 32 lower-case hex digits.
    static std::string newOrderNumber();

    void init();
    // The amount field takes the keyboard the first time the screen shows.
    void viewDidAppear(bool animated) override;
    void payMethod();
    void selectRow(int64_t row);

    // ---- the channel table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    void didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView&) override;

    // The success alert's confirm (tag ZPRechargePayment::kSuccessAlertTag).
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;
    void actionQuit() override;

    const ZPRechargePayment& payment() const { return payment_; }

private:
    void setupViews();
    void openGatewayOrder(ZPMoneyAmount amount);
    void pushBankRecharge(const std::string& money);
    void paid();

    ZPRechargePayment payment_;
    bool appeared_ = false;
};
