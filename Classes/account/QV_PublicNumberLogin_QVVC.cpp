/*
 * Shows a confirm-or-cancel screen for a scanned login code and sends the code on when the user
 * agrees. init() builds the controls once from type, so type has to be set before it; qrCodeStr is
 * read only when the login button is tapped. The same type then chooses the request, and its
 * successful reply closes the screen. Layout is kept apart from building, because it runs again
 * whenever the view's size settles.
 */
#include "QV_PublicNumberLogin_QVVC.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "ZPHouseStyle.h"
#include "ZPServer+OpenAuth.h"

namespace {

const platform::Color kQrLoginRed = ZPHouseStyle::kHouseRed;

platform::Color qrLoginGrey(int level) { return platform::Color::white(level / 255.0); }

} // namespace

QV_PublicNumberLogin_QVVC::QV_PublicNumberLogin_QVVC() = default;

QV_PublicNumberLogin_QVVC::~QV_PublicNumberLogin_QVVC() = default;

void QV_PublicNumberLogin_QVVC::init() {
    qv_heightHeader = 0;
    qv_heightFooter = 0;
    qv_isGotoBack = false;
    setupUI();
}

void QV_PublicNumberLogin_QVVC::setupUI() {
    auto root = view();
    root->setBackgroundColor(platform::Color::whiteColor());

    titleLabel = std::make_shared<platform::Label>();
    titleLabel->setFont(platform::Font::named("PingFangSC-Medium", 15));
    titleLabel->setTextColor(qrLoginGrey(51));
    // The title is chosen once, here. A type outside 0 to 2 leaves the label without text, and
    // clickLoginBtn sends nothing for such a type either.
    switch (type) {
    case 0: titleLabel->setText(localized("ZPAuth_PublicAccountLogin")); break;
    case 1: titleLabel->setText(localized("ZPAuth_OpenPlatformLogin")); break;
    case 2: titleLabel->setText(localized("ZPAuth_PcLogin")); break;
    default: break;
    }
    root->addSubview(titleLabel);

    iconView = std::make_shared<platform::ImageView>();
    iconView->setImage(QV_SkinManage::imageNamed(kIconImage));
    root->addSubview(iconView);

    // The buttons belong to the screen and hold these handlers, so a strong reference to the
    // screen would form a cycle that keeps it alive. Each tap locks the weak one and does nothing
    // once the screen is gone.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    loginButton = std::make_shared<platform::Button>();
    loginButton->setTitle(localized("ZP_Login"));
    loginButton->setTitleColor(platform::Color::whiteColor());
    loginButton->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
    loginButton->setBackgroundColor(kQrLoginRed);
    loginButton->setCornerRadius(5);
    loginButton->setClipsToBounds(true);
    loginButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_PublicNumberLogin_QVVC&>(*self).clickLoginBtn();
    });
    root->addSubview(loginButton);

    cancelButton = std::make_shared<platform::Button>();
    cancelButton->setTitle(localized("ZPAuth_CancelLogin"));
    cancelButton->setTitleColor(qrLoginGrey(153));
    cancelButton->titleLabel()->setFont(platform::Font::systemFont(16));
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_PublicNumberLogin_QVVC&>(*self).clickCancelLoginBtn();
    });
    root->addSubview(cancelButton);
    layoutControls();
}

void QV_PublicNumberLogin_QVVC::viewDidLayoutSubviews() {
    TGBaseViewController::viewDidLayoutSubviews();
    layoutControls();
}

// The title centred in the view; the icon above it, the buttons below,
// all on its vertical axis.
void QV_PublicNumberLogin_QVVC::layoutControls() {
    // A layout pass can come before setupUI has made the controls. Testing the title is enough,
    // since setupUI creates all four controls before it calls this method.
    if (!titleLabel) return;
    const platform::Rect bounds = view()->bounds();
    const platform::Size title = titleLabel->intrinsicContentSize();
    const double centerX = bounds.width() / 2;
    // In a view 800 high with a title 20 high, the title starts at 390, the login button at 390 +
    // 20 + 125 = 535 and the cancel button at 535 + 40 + 10 = 585.
    const double titleTop = (bounds.height() - title.height) / 2;
    titleLabel->setFrame(platform::Rect(centerX - title.width / 2, titleTop, title.width, title.height));
    // Without an image the size is zero, so the icon takes no room and the rest of the layout is
    // unaffected.
    const platform::Size icon = iconView->image() ? iconView->image()->size() : platform::Size{};
    iconView->setFrame(platform::Rect(centerX - icon.width / 2, titleTop - kIconGap - icon.height, icon.width,
                                      icon.height));
    const double loginTop = titleTop + title.height + kLoginGap;
    loginButton->setFrame(platform::Rect(centerX - kLoginWidth / 2, loginTop, kLoginWidth, kLoginHeight));
    const platform::Size cancel = cancelButton->intrinsicContentSize();
    cancelButton->setFrame(platform::Rect(centerX - cancel.width / 2, loginTop + kLoginHeight + kCancelGap,
                                          cancel.width, cancel.height));
}

void QV_PublicNumberLogin_QVVC::clickLoginBtn() {
    auto& server = ZPServer::sharedServer();
    // The wait runs from the request's start; the login done, the screen
    // closes.
    auto self = reply().onStart([this] { startWaiting(); }).onOk([this] {
        stopWaiting();
        actionQuit();
    });
    // The wait indicator belongs to the reply's start, not to the tap, so the default branch,
    // which sends nothing, leaves no indicator running.
    switch (type) {
    case 0: server.openAuth().loginPublicAccountReqWithQrCodeToken(qrCodeStr, self); break;
    case 1: server.openAuth().openLoginPublicOpenAccReqWithQrCodeToken(qrCodeStr, self); break;
    case 2: server.openAuth().requestScanLoginWithScanContent(qrCodeStr, self); break;
    default: ZPLOG_INFO("QR login: no request for type {}", type); break;
    }
}

void QV_PublicNumberLogin_QVVC::clickCancelLoginBtn() { actionQuit(); }
