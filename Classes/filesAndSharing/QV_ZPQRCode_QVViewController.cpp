/*
 * Shows a card link as a QR code with an avatar in its middle, and saves that picture to the photo
 * library. init draws the code once from the fields set beforehand, so later changes to them don't
 * alter it. A save runs from the button through a snapshot of the image view to the library, and
 * success and failure both end in imageDidFinishSavingWithError. The screen must already be owned
 * by a shared_ptr, because the button and the save callback take weak pointers to it.
 */
#include "QV_ZPQRCode_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Log.h"
#include "Photo.h"
#include "PhotoLibrary.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_QRImage.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "View.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

using platform::Rect;

void QV_ZPQRCode_QVViewController::init() {
    setTitle(localized("ZPQR_QRImage"));
    qv_heightHeader = platform::Screen::statusBarHeight() > 20 ? 88 : 64;
    qv_heightFooter = 0;
    qv_isNotCreateqv_tableBody = true;
    createHeadAndFoot();
    view()->setBackgroundColor(platform::Color::rgba(224 / 255.0, 238 / 255.0, 238 / 255.0));
    if (qv_tableHeader) qv_tableHeader->addSubview(saveButton());

    const double width = platform::Screen::width();
    // Centred across the screen: at a width of 390 the left edge is (390 - 300) / 2 = 45.
    qrImageView = std::make_shared<platform::ImageView>(Rect((width - kQrSide) / 2, 100, kQrSide, kQrSide));
    // The avatar the loader shows at once is the code's logo.
    auto logoView = std::make_shared<platform::ImageView>(Rect(0, 0, 65, 65));
    auto avatars = ZPServer::sharedServer().avatars();
    // A group's picture is looked up by room and user id, any other type's by user id and
    // nickname.
    if (type == QV_QRCode_QVViewController::kTypeGroup) avatars.QV_getRoomHeadImageSmallWithUserId(roomJId, userId, logoView);
    else avatars.QV_getHeadImageLargeWithUserId(nlohmann::json(userId), nickName, logoView);
    qrImageView->setImage(QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(
        QV_QRCode_QVViewController::cardLink(type, userId), kQrSide, logoView->image(), kLogoSide));
    view()->addSubview(qrImageView);
}

std::shared_ptr<platform::Button> QV_ZPQRCode_QVViewController::saveButton() {
    if (saveButton_) return saveButton_;
    const bool tall = platform::Screen::statusBarHeight() > 20;
    // The 30-point button ends 8 points from the right edge; its bottom lies at 84 of the 88-point
    // header or 60 of the 64-point one, 4 points above the edge either way.
    saveButton_ = std::make_shared<platform::Button>(Rect(platform::Screen::width() - 38, tall ? 54 : 30, 30, 30));
    saveButton_->setImage(QV_SkinManage::imageNamed("saveLibary"));
    // Weak because the screen owns the button and the button owns this handler; a shared pointer
    // would keep both alive for good.
    std::weak_ptr<QV_ZPQRCode_QVViewController> weak =
        std::static_pointer_cast<QV_ZPQRCode_QVViewController>(shared_from_this());
    saveButton_->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->saveButtonAction();
    });
    return saveButton_;
}

void QV_ZPQRCode_QVViewController::saveButtonAction() { saveToLibary(generateViewImage(qrImageView)); }

platform::ImageRef QV_ZPQRCode_QVViewController::generateViewImage(const std::shared_ptr<platform::View>& view) {
    return view ? Photo::snapshot(view) : nullptr;
}

void QV_ZPQRCode_QVViewController::saveToLibary(const platform::ImageRef& image) {
    // generateViewImage gives null for a missing view; that is reported as a failed save without
    // asking the library.
    if (!image) {
        ZPLOG_INFO("QR screen: no picture of the code to save");
        imageDidFinishSavingWithError(false);
        return;
    }
    std::weak_ptr<QV_ZPQRCode_QVViewController> weak =
        std::static_pointer_cast<QV_ZPQRCode_QVViewController>(shared_from_this());
    // The answer may come after the screen is gone, and then no message is shown.
    platform::PhotoLibrary::saveImage(image, [weak](const platform::PhotoLibrary::SaveResult& result) {
        auto screen = weak.lock();
        if (!screen) return;
        const bool saved = result.error == platform::PhotoLibrary::SaveError::None;
        if (!saved) ZPLOG_INFO("QR screen: the photo library refused the code ({})", static_cast<int>(result.error));
        screen->imageDidFinishSavingWithError(saved);
    });
}

void QV_ZPQRCode_QVViewController::imageDidFinishSavingWithError(bool saved) {
    if (saved) ZPServer::sharedServer().showMsgDelay(localized("ZP_SaveSuessed"), 1.5);
    else AppDelegateHooks::shared().showAlert(localized("ImageBrowser_saveFaild"));
}
