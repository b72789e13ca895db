/*
 * Shows a picture loaded from an address in a white box over a dimmed cover and saves it on
 * request. make builds the subviews with empty frames, and layoutSubviews later places them from
 * the popup's bounds. setQrUrl and the save button meet only in qrImageView: one has its image
 * loaded or cleared, the other saves whatever image it holds at that moment.
 */
#include "QV_PaySystemQrView.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "PhotoLibrary.h"
#include "QV_ZPConstant.h"
#include "TapGestureRecognizer.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPServer.h"

#include <algorithm>
#include <cctype>

using platform::Rect;

// Use this rather than the constructor, which creates no subviews: layoutSubviews uses coverView,
// bgView and the rest without a null check, so setupUI has to run before the first layout.
std::shared_ptr<QV_PaySystemQrView> QV_PaySystemQrView::make(Rect frame) {
    auto popup = std::make_shared<QV_PaySystemQrView>(frame);
    popup->setupUI();
    return popup;
}

QV_PaySystemQrView::QV_PaySystemQrView(Rect frame) : View(frame) {}

QV_PaySystemQrView::~QV_PaySystemQrView() = default;

void QV_PaySystemQrView::setupUI() {
    coverView = std::make_shared<platform::View>(Rect());
    coverView->setBackgroundColor(platform::Color::blackColor().withAlpha(kDimAlpha));
    coverView->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The callback holds a plain this pointer; a shared_ptr to the popup would form a cycle
    // through coverView and keep the popup alive after it is closed.
    tap->addTarget([this](platform::GestureRecognizer&) { clickCoverView(); });
    coverView->addGestureRecognizer(tap);
    addSubview(coverView);

    // Above the dimming, not in it: a tap on the box never reaches the
    // dimming's recogniser.
    bgView = std::make_shared<platform::View>(Rect());
    bgView->setBackgroundColor(platform::Color::whiteColor());
    bgView->setCornerRadius(kBoxCornerRadius);
    bgView->setClipsToBounds(true);
    bgView->setUserInteractionEnabled(true);
    addSubview(bgView);

    qrImageView = std::make_shared<platform::ImageView>(Rect());
    qrImageView->setContentMode(platform::ImageContentMode::AspectFit);
    bgView->addSubview(qrImageView);

    saveBtn = std::make_shared<platform::Button>(Rect());
    saveBtn->setTitle(localized("ZPCoinOrder_SaveQr"));
    saveBtn->setTitleColor(kSaveGrey);
    saveBtn->titleLabel()->setFont(platform::Font::systemFont(14));
    saveBtn->setCornerRadius(5);
    saveBtn->setBorderWidth(1);
    saveBtn->setBorderColor(kSaveGrey);
    saveBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { clickSaveBtn(); });
    bgView->addSubview(saveBtn);
}

void QV_PaySystemQrView::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    coverView->setFrame(b);
    // For a width of 320 the box is 320 - 126 = 194 wide, the picture 194 - 34 = 160 square and
    // the button starts at 18 + 160 + 2 = 180. The lower limit of 0 matters for narrow or still
    // empty bounds, where the subtraction would give a negative width.
    const double boxWidth = std::max(0.0, b.width() - 2 * kBoxInset);
    bgView->setFrame(Rect(kBoxInset, (b.height() - kBoxHeight) / 2, boxWidth, kBoxHeight));
    const double side = std::max(0.0, boxWidth - 2 * kPictureSideInset);
    qrImageView->setFrame(Rect(kPictureSideInset, kPictureTop, side, side));
    saveBtn->setFrame(Rect((boxWidth - kSaveWidth) / 2, kPictureTop + side + kSaveGap, kSaveWidth, kSaveHeight));
}

bool QV_PaySystemQrView::isWebAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

void QV_PaySystemQrView::setQrUrl(const std::string& url) {
    if (url == qrUrl_) return;
    qrUrl_ = url;
    if (!isWebAddress(url)) {
        ZPLOG_INFO("coin order: the receiving code's address is no web address; nothing loaded");
        // The running load is cancelled before the picture is cleared, or an earlier address's
        // picture could still arrive and be shown, and saved, under the new address.
        UIImageView_ZIDadaCache::cancel(qrImageView);
        qrImageView->setImage(nullptr);
        return;
    }
    UIImageView_ZIDadaCache::setImageWithURL(qrImageView, url);
}

void QV_PaySystemQrView::clickSaveBtn() {
    const platform::ImageRef image = qrImageView->image();
    // An address refused by setQrUrl also leaves no image, so it gets the same message as one
    // still loading.
    if (!image) {
        ZPServer::sharedServer().showMsg(localized("ZPCoinOrder_QrLoading"));
        return;
    }
    saveImageToPhotos(image);
}

void QV_PaySystemQrView::saveImageToPhotos(const platform::ImageRef& image) {
    // The callback captures nothing of the popup, so the result can arrive after the popup is
    // closed and still be reported through the shared server object.
    platform::PhotoLibrary::saveImage(image, [](const platform::PhotoLibrary::SaveResult& result) {
        const bool saved = result.error == platform::PhotoLibrary::SaveError::None;
        if (!saved) ZPLOG_INFO("coin order: the photo library did not take the receiving code");
        ZPServer::sharedServer().showMsg(localized(saved ? "ZPCoinOrder_SaveDone" : "ZPCoinOrder_SaveFailed"));
    });
}

void QV_PaySystemQrView::clickCoverView() { dismiss(); }

// Only detaches the view; the address is kept, so an opener that holds on to the popup can add it
// again, and setQrUrl with the same address then loads nothing.
void QV_PaySystemQrView::dismiss() { removeFromSuperview(); }
