#pragma once

#include "TableView.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform

// Top-up through the outside web payment gateway: the user types an amount
// and picks Alipay, WeChat or bank transfer; the server signs a gateway
// order ("user/recharge/getSign", payType 8), the screen submits it to the
// gateway ("mobile/chongzhi/xlsubmit", sent to "h5PayGatewayBase" without
// the API's signature) and opens the payment page the gateway answers with
// ("resultUrl") in the web page screen, when that page is an http(s)
// address on a host the "h5PayPageHosts" setting names (by default the
// gateway's own host). The recharge notice that follows the payment is the
// wallet home's. Type 2 (withdrawal) shows the same form worded for a
// withdrawal, and its button sends nothing.
//
// Create with std::make_shared, set transactionType, init(), push. Main
// thread only.
class QV_H5Transaction_ZPViewController : public TGBaseViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
public:
    static constexpr int64_t kRecharge = 1;
    static constexpr double kCardTop = 12;
    static constexpr double kCardGap = 12;
    static constexpr double kMoneyCardHeight = 140;
    static constexpr double kRowHeight = 60;
    static constexpr double kChannelCardExtra = 55;
    static constexpr double kButtonGap = 20;
    static constexpr double kButtonHeight = 44;

    QV_H5Transaction_ZPViewController();
    ~QV_H5Transaction_ZPViewController() override;

    // 1 recharge, any other value withdrawal. Set before init().
    int64_t transactionType = kRecharge;

    std::shared_ptr<platform::TextField> qv_moneyText;
    std::shared_ptr<platform::TableView> qv_zfTable;
    // The channel rows: "icon", "name" and, for the recharge, "payWay".
    std::vector<nlohmann::json> qv_zfList;
    int64_t qv_checkIndex = 0;
    std::shared_ptr<platform::Button> payButton;

    void init();
    // The amount field takes the focus.
    void viewDidAppear(bool animated) override;
    // The main button.
    void payMethod();
    // The IPv4 address (dotted decimal) of the interface the
    // "h5PayIpInterface" setting names ("en0" by default), the last one
    // listed winning; "error" when the interface has none or is missing.
    static std::string getIpAddress();
    // Whether a gateway's "resultUrl" may open: an http or https address
    // whose host is one of "h5PayPageHosts" (a list; empty or missing: the
    // host of "h5PayGatewayBase").
    static bool opensPaymentPage(const std::string& url);

    void createMoneyContent();
    // A card 12 pt below `orginY` (the page's card style), on the body.
    std::shared_ptr<platform::View> createCommonViewWithHeight(double height, double orginY);
    std::shared_ptr<platform::Label> createCommonLabelWithWidth(double width, const std::string& labelText);

    // ---- the channel table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView&) override;

private:
    void gatewayOrderSigned(const nlohmann::json& dict);
    void gatewayAnswered(const nlohmann::json& dict);
};
