#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
}

// The confirmation of a scanned login QR code: it names the kind of login
// and, on "log in", sends the scanned text with the access token to the
// kind's endpoint, which logs the other client in; "cancel" only closes.
//
//   type 0  public-account console   "mp/loginPublicAcc"
//   type 1  open-platform console    "open/loginPublicOpenAcc"
//   type 2  desktop or web client    "user/login/scan"
//
// Set type and qrCodeStr, init(), push. No header or footer: the controls
// are laid out on the screen's own view around the centred title. Main
// thread only.
class QV_PublicNumberLogin_QVVC : public TGBaseViewController {
public:
    static constexpr const char* kIconImage = "QV_PublicNumberPc_QVIcon";
    // Distances of the layout, points.
    static constexpr double kIconGap = 29;
    static constexpr double kLoginGap = 125;
    static constexpr double kCancelGap = 10;
    static constexpr double kLoginWidth = 185;
    static constexpr double kLoginHeight = 40;

    QV_PublicNumberLogin_QVVC();
    ~QV_PublicNumberLogin_QVVC() override;

    int64_t type = 0;
    std::string qrCodeStr;

    void init();
    void setupUI();
    void clickLoginBtn();
    void clickCancelLoginBtn();

    void viewDidLayoutSubviews() override;

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::ImageView> iconView;
    std::shared_ptr<platform::Button> loginButton;
    std::shared_ptr<platform::Button> cancelButton;

private:
    void layoutControls();
};
