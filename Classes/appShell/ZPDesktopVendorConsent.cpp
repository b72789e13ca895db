/*
 * Answers a vendor component's consent request with an alert: install() registers the presenter,
 * which picks the texts by vendor and purpose, and the button clicked allows or cancels the
 * consent.
 */
#include "ZPDesktopVendorConsent.h"

#include "AlertView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "VendorConsent.h"
#include "ZPServer.h"

#include <memory>
#include <string>

namespace {

std::string desktopConsentAccount() {
    const auto& myself = ZPServer::sharedServer().myself;
    return myself && !myself->userId.empty() ? myself->userId : std::string("desktop");
}

void desktopConsentShow(const std::shared_ptr<platform::VendorConsent>& consent) {
    if (!consent) return;
    const bool payment = consent->purpose == platform::VendorConsent::Purpose::Payment;
    // Any vendor other than WeChat gets the QQ title.
    const bool weChat = consent->vendor == platform::Vendor::WeChat;
    auto alert = platform::AlertView::make(
        localized(weChat ? "ZPDesktop_VendorWeChat" : "ZPDesktop_VendorQQ"),
        localized(payment ? "ZPDesktop_VendorPayQuestion" : "ZPDesktop_VendorSignInQuestion"), {},
        localized("ZPDesktop_VendorCancel"), {localized(payment ? "ZPDesktop_VendorPay" : "ZPDesktop_VendorAllow")});
    alert->onClick = [consent](platform::AlertView&, int index) {
        // The account is looked up at the click, so it is the user signed in then, not when the
        // alert opened. Any index but 1 cancels.
        if (index == 1) consent->allow(desktopConsentAccount());
        else consent->cancel();
    };
    alert->show();
}

} // namespace

void ZPDesktopVendorConsent::install() { platform::VendorConsent::setPresenter(desktopConsentShow); }
