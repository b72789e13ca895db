#pragma once

#include "QV_PayTypeModel.h"
#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform

// The coin purchase: the number of coins (one coin for one yuan), a pay kind
// and the account paying, then the payment screen
// (QV_ConfirmPayment_QVViewController). The rows start from the server
// configuration's switches ("aliPayStatus", "wechatPayStatus",
// "yunPayStatus"; on at exactly 1) and are replaced by the portal's pay types
// ("portal/index/GetZhxx") mapped by name: one containing "支付宝" an Alipay
// row, else "微信" a WeChat Pay row, else "银行" a bank-transfer row; a type
// matching none is dropped. Only a row built from a server pay type submits.
// The chosen row holds the account field, made anew whenever that row is
// drawn. The submit checks the coin count (a whole number from 1 to
// kMaxCoins, else "ZPCoin_EnterCount"), then the account without spaces
// ("ZPCoin_EnterAccount"). The header's orders button opens the coin orders.
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_NewRecharge_QVViewController : public TGBaseViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate {
public:
    static constexpr int kCountFieldTag = 10;
    static constexpr int64_t kMaxCoins = 10000;
    static constexpr double kBottomBarHeight = 64;
    static constexpr double kAmountPanelHeight = 175;
    static constexpr double kPayRowHeight = 54;
    static constexpr double kChooseRowHeight = 50;
    static constexpr const char* kAlipayIcon = "NV_MyWallet_Alipay";
    static constexpr const char* kWeChatIcon = "NV_MyWallet_WeiXinPay";
    static constexpr const char* kBankIcon = "NV_MyWallet_UnionPayPayment";

    QV_NewRecharge_QVViewController();
    ~QV_NewRecharge_QVViewController() override;

    std::shared_ptr<platform::TextField> recMoneyTextField;
    std::shared_ptr<platform::Label> pMoneyLabel;
    std::shared_ptr<platform::TableView> listTable;
    std::shared_ptr<platform::Button> submitButton;
    std::shared_ptr<platform::Button> myOrdersButton;
    // The rows: "icon", "name" and, for a row of a server pay type, "zfid"
    // and "zfmc".
    std::vector<nlohmann::json> listArray;
    std::vector<QV_PayTypeModel> payTypes;
    int64_t checkIndex = 0;
    // The account field of the chosen row (tag: the row), made anew each
    // time that row is drawn.
    std::shared_ptr<platform::TextField> accountTextField;

    void init();

    // The rows the configuration's switches offer.
    static std::vector<nlohmann::json> preliminaryRows();
    // The row of a pay type, by its name; none when the name matches no kind.
    static std::optional<nlohmann::json> rowOfPayType(const QV_PayTypeModel& type);
    // A coin count as typed: a whole number from 1 to kMaxCoins; else none.
    static std::optional<int64_t> coinCountOfText(const std::string& text);
    // The pay label's text for the coin field's text.
    static std::string payLabelText(const std::string& text);

    void getPayTypeReq();
    void onPayTypes(const nlohmann::json& array);
    void submitMethod();
    void myOrdersData();
    void textField1TextChange(platform::TextField& field);
    void selectRow(int64_t row);

    // ---- table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::View> amountBlock(double width);
    std::shared_ptr<platform::TextField> makeAccountField(int64_t row, const std::string& name);
    bool loaded_ = false;
};
