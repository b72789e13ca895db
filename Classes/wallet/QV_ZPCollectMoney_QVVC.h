#pragma once

#include "Color.h"
#include "Image.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "TGBaseViewController.h"
#include "ZPHouseStyle.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

// The user's own receiving code: a QR code of a small JSON object that
// another user scans to pay the user through the amount entry. Its string
// values are "userId" and "userName" (the user's own), and "money" (as
// typed) and "description" while an amount is fixed; the user's full-size
// avatar is drawn in its middle (the default avatar while the picture is
// not in the image cache yet). The left link fixes an amount (the amount
// entry in its setting mode, this screen its delegate) or removes it with
// its description; the right link saves the code picture to the photo
// library; the row under the card opens the QR scanner. A receipt notice
// (93) shows its caption. The amount is kept nowhere: a new screen starts
// without one.
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_ZPCollectMoney_QVVC : public TGBaseViewController, public QV_ZPInputMoney_QVVCDelegate {
public:
    static constexpr platform::Color kPageColor = ZPHouseStyle::kHouseRed;
    static constexpr platform::Color kBandColor = ZPWalletStyle::kWalletNoticeFill;
    static constexpr platform::Color kBandTextColor = ZPWalletStyle::kWalletNoticeText;
    static constexpr platform::Color kLinkColor = ZPWalletStyle::kWalletStepBlue;
    static constexpr double kCardInset = 12;
    static constexpr double kCardGapBelowHeader = 40;
    static constexpr double kCodeSide = 200;
    static constexpr double kLogoSide = 30;
    static constexpr double kScanRowHeight = 55;
    static constexpr const char* kDefaultLogoImage = "avatar_normal";

    QV_ZPCollectMoney_QVVC();
    ~QV_ZPCollectMoney_QVVC() override;

    // The amount and description fixed in the code; empty: none.
    std::string money;
    std::string desStr;

    std::shared_ptr<platform::ImageView> qrCode;
    std::shared_ptr<platform::Label> leftLabel;
    std::shared_ptr<platform::Label> rigLabel;
    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::Label> moneyLab;
    std::shared_ptr<platform::Label> descLab;
    std::shared_ptr<platform::View> yView;
    // The row that opens the scanner.
    std::shared_ptr<platform::View> scanRow;

    // Builds the screen, observes the notices and draws the first code.
    void init();

    // The amount entry's result in its setting mode: "money" and "desc"
    // replace the amount and the description when present.
    void onInputMoney(const nlohmann::json& dict) override;
    // The left link: removes a fixed amount, or opens the amount entry.
    void setMoneyCount();
    // The right link: the code picture to the photo library.
    void saveQr();
    // The scan row: pushes the QR scanner.
    void scanMethod();
    // Lays the card out for the amount and redraws the code.
    void updateViews();
    void updateQr();
    // The payload text.
    std::string getQrCode() const;
    void notifyPaymentGet(const std::shared_ptr<class QV_ZPMessageObject>& msg);

private:
    void openAmountEntry();
    platform::ImageRef logoImage() const;
};
