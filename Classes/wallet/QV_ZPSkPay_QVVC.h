#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform
class QV_ZPSkPay_QVVC;

// The opener of the order sheet: it takes the order back when the user
// confirms (skPayVC:payBtnAction:).
class QV_ZPSkPay_QVVCDelegate {
public:
    virtual ~QV_ZPSkPay_QVVCDelegate() = default;
    // The sheet, and the order as it was given (payDic).
    virtual void skPayVC(QV_ZPSkPay_QVVC& sheet, const nlohmann::json& payDic) = 0;
};

// The confirmation sheet of an order that an outside app or a web page asks
// the user to pay from the balance: a white lower part on a grey cover with
// the amount ("money", text or number), the order's text ("desc") and the
// way of paying (the balance). Its pay button hands payDic back to the
// delegate once per second at most (taps within a second of the last one
// are dropped) and closes the sheet; the close button closes it and tells
// nobody. The sheet pays nothing itself.
//
// Create with std::make_shared, set payDic and delegate, present modally.
class QV_ZPSkPay_QVVC : public TGBaseViewController {
public:
    static constexpr double kContentTop = 300;
    static constexpr double kCloseSide = 20;
    static constexpr double kCloseInset = 10;
    static constexpr double kRowHeight = 50;
    static constexpr double kButtonInset = 10;
    static constexpr double kButtonHeight = 50;
    static constexpr double kButtonBottom = 50;
    // The pay button's guard against repeated taps.
    static constexpr double kPayTapInterval = 1;
    static constexpr const char* kCloseImage = "pay_cha";
    static constexpr const char* kTitleKey = "ZPSkPay_Title";
    static constexpr const char* kOrderKey = "ZPSkPay_Order";
    static constexpr const char* kWayKey = "ZPSkPay_Way";
    static constexpr const char* kBalanceKey = "ZPSkPay_Balance";
    static constexpr const char* kPayKey = "ZPSkPay_Pay";

    QV_ZPSkPay_QVVC();
    ~QV_ZPSkPay_QVVC() override;

    // The order: "money" and "desc" are shown.
    nlohmann::json payDic = nlohmann::json::object();
    std::weak_ptr<QV_ZPSkPay_QVVCDelegate> delegate;

    // ---- views (built when the view loads)
    std::shared_ptr<platform::View> contentView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::Label> descLabel;
    std::shared_ptr<platform::Label> wayLabel;
    std::shared_ptr<platform::Button> closeBtn;
    std::shared_ptr<platform::Button> payBtn;

    // The pay button: the delegate gets the order, then the sheet closes.
    void QV_onPay();
    // The close button: the sheet closes, animated.
    void QV_cancelBtnAction();

protected:
    void viewDidLoad() override;
};
