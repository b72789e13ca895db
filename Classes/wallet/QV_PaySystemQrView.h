#pragma once

#include "View.h"
#include "ZPWalletStyle.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
} // namespace platform

// The payee's receiving QR picture over a dimmed screen, with a button
// that saves it to the photo library. The opener makes it as large as the
// view it covers, adds it there and sets the address (setQrUrl); a tap on
// the dimming closes it, a tap inside the white box does not.
//
// The picture is loaded only from an http or https address, once per
// address, through the app's image loader and cache.
//
// Create with make(frame). Main thread only.
class QV_PaySystemQrView : public platform::View {
public:
    static constexpr double kBoxInset = 63;
    static constexpr double kBoxHeight = 280;
    static constexpr double kBoxCornerRadius = 7;
    static constexpr double kPictureSideInset = 17;
    static constexpr double kPictureTop = 18;
    static constexpr double kSaveGap = 2;
    static constexpr double kSaveWidth = 124;
    static constexpr double kSaveHeight = 32;
    static constexpr double kDimAlpha = 0.7;
    static constexpr platform::Color kSaveGrey = ZPWalletStyle::kWalletLightText;

    static std::shared_ptr<QV_PaySystemQrView> make(platform::Rect frame);
    explicit QV_PaySystemQrView(platform::Rect frame);
    ~QV_PaySystemQrView() override;

    std::shared_ptr<platform::View> coverView;
    std::shared_ptr<platform::View> bgView;
    std::shared_ptr<platform::ImageView> qrImageView;
    std::shared_ptr<platform::Button> saveBtn;

    const std::string& qrUrl() const { return qrUrl_; }
    // A new address is kept and its picture loaded (http and https only;
    // another scheme loads nothing); the same address again does nothing.
    void setQrUrl(const std::string& url);
    // Whether an address is http(s), the only ones loaded.
    static bool isWebAddress(const std::string& url);

    void setupUI();
    // The picture into the photo library, or the still-loading toast.
    void clickSaveBtn();
    void clickCoverView();
    void dismiss();
    void saveImageToPhotos(const platform::ImageRef& image);

    void layoutSubviews() override;

private:
    std::string qrUrl_;
};
