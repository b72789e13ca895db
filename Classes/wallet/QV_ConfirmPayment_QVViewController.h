#pragma once

#include "RunLoop.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

// The coin purchase's payment, opened by the coin purchase with the coins,
// the chosen pay kind's row and id, and the paying account: the coins, the
// amount in yuan, the unit price and the pay kind, then "ZPCoin_Recharge"
// places the order ("portal/index/PostCz"). The reply's data "resultCode" 1
// opens the order detail (NoVek_OrderInfo_NVViewController, the buyer's open
// order) and closes this screen kCloseDelay later; any other result code, a
// missing one too, shows the data's "resultMsg" and the screen stays. It
// starts no vendor payment, so it listens for no vendor pay result.
//
// Create with std::make_shared, set the inputs, init(), push. Main thread
// only.
class QV_ConfirmPayment_QVViewController : public TGBaseViewController {
public:
    static constexpr double kCloseDelay = 0.3;
    static constexpr double kRowHeight = 50.5;
    static constexpr double kLabelWidth = 90;
    static constexpr double kKindBlockHeight = 130;
    static constexpr double kKindBoxWidth = 130;
    static constexpr double kKindBoxHeight = 40;
    static constexpr double kButtonHeight = 44;
    static constexpr const char* kCheckImage = "NV_MyWallet_Selected";

    QV_ConfirmPayment_QVViewController();
    ~QV_ConfirmPayment_QVViewController() override;

    // ---- inputs
    // The coins exactly as typed; sent as they are.
    std::string pay_money;
    int64_t paymentType = 0;
    std::vector<nlohmann::json> pTypeArray;
    std::string zfid;
    std::string accountNumber;

    // ---- views (built on load)
    std::vector<std::shared_ptr<platform::Label>> valueLabels;
    std::shared_ptr<platform::ImageView> kindIcon;
    std::shared_ptr<platform::Label> kindName;
    std::shared_ptr<platform::Button> rechargeButton;
    std::shared_ptr<platform::Label> noteLabel;

    void init();
    void rechargeMethod();
    void onOrder(const nlohmann::json& dict);
    // The pay-kind box's icon and name for a row's name; empty for another
    // name.
    static std::pair<std::string, std::string> kindOfRowName(const std::string& name);

    void actionQuit() override;

protected:
    void viewDidLoad() override;

private:
    platform::TimerRef closeTimer_;
    bool loaded_ = false;
};
