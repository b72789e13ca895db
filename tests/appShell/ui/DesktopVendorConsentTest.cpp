// The desktop window answers the vendor apps' consents: an alert over the
// window with the vendor's name and its two buttons, whose choice reaches
// the waiting consent once.

#include "ShellTestSupport.h"

#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "VendorConsent.h"
#include "QV_ZPUserObject.h"
#include "ZPDesktopVendorConsent.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Presents payment and sign-in consents, presses a button on the alert that appears and checks
// what the consent's callback hears. consent() builds the request around a Heard record, present()
// puts it over the window, and answerAlert() sends the choice back into that record. The consent
// state is static, so it is reset before the launch and after the test, and install() follows the
// launch.
class DesktopVendorConsentTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        platform::VendorConsent::resetForTesting();
        launch();
        ZPDesktopVendorConsent::install();
    }
    void TearDown() override {
        platform::VendorConsent::resetForTesting();
        ShellHttpTest::TearDown();
    }

    // The answer is empty until the callback runs, and times counts the calls, so a consent
    // answered twice is noticed even if both answers agree.
    struct Heard {
        std::optional<platform::VendorConsent::Answer> answer;
        std::string account;
        int times = 0;
    };
    // The callback keeps a reference to heard, so the record must live until the consent is
    // answered; the test declares a new one for each case, before the consent.
    std::shared_ptr<platform::VendorConsent> consent(platform::VendorConsent::Purpose purpose, platform::Vendor vendor,
                                                     Heard& heard) {
        // None of the checks reads the id, the empty list or the order text, so the QQ sign-in can
        // share them with the payments.
        return std::make_shared<platform::VendorConsent>(
            purpose, vendor, "wx0123456789abcdef", std::vector<std::string>{}, "wx-order-1",
            [&heard](platform::VendorConsent::Answer answer, const std::string& account) {
                heard.answer = answer;
                heard.account = account;
                ++heard.times;
            });
    }
};

TEST_F(DesktopVendorConsentTest, ThePaymentConsentIsAnAlertWithTheVendorAndItsTwoButtons) {
    struct Case {
        const char* what;
        platform::VendorConsent::Purpose purpose;
        platform::Vendor vendor;
        const char* title;
        const char* message;
        const char* yes;
        bool allow;
        // The signed-in user (the consenting account), or none.
        std::string me;
        // What the callback should hear: the user's own id when allowed, nothing when cancelled,
        // and "desktop" when allowed with nobody signed in.
        std::string account;
    } cases[] = {
        {"WeChat Pay, paid", platform::VendorConsent::Purpose::Payment, platform::Vendor::WeChat,
         "ZPDesktop_VendorWeChat", "ZPDesktop_VendorPayQuestion", "ZPDesktop_VendorPay", true, "10050", "10050"},
        {"WeChat Pay, cancelled", platform::VendorConsent::Purpose::Payment, platform::Vendor::WeChat,
         "ZPDesktop_VendorWeChat", "ZPDesktop_VendorPayQuestion", "ZPDesktop_VendorPay", false, "10050", ""},
        {"a QQ sign-in, allowed", platform::VendorConsent::Purpose::Authorization, platform::Vendor::QQ,
         "ZPDesktop_VendorQQ", "ZPDesktop_VendorSignInQuestion", "ZPDesktop_VendorAllow", true, "", "desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The user object is shared between cases, so the id is written each time; the QQ case
        // would otherwise keep the 10050 of the payments.
        ZPServer::sharedServer().myself->userId = c.me;
        Heard heard;
        ASSERT_TRUE(platform::VendorConsent::present(consent(c.purpose, c.vendor, heard)));
        auto alert = driver->topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), localized(c.title));
        EXPECT_EQ(alert->message(), localized(c.message));
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{localized("ZPDesktop_VendorCancel"), localized(c.yes)}));
        EXPECT_FALSE(heard.answer) << "nothing is answered before a button";
        // True for the first case only, so the window is drawn and probed once.
        if (c.allow && c.purpose == platform::VendorConsent::Purpose::Payment) {
            EXPECT_FALSE(driver->writeSnapshot("pay").empty());
            // A light panel in the middle of the window, which is dimmed
            // around it.
            const PixelProbe probe(AppDelegate::shared().window->snapshot());
            const auto light = [](platform::Color color) {
                return PixelProbe::near(color, platform::Color::fromRgb(0xF8F8F8), 0.04);
            };
            // The probes scale with the window. At 400 by 800, the first covers x 60 to 340 and y
            // 380 to 420 and must meet some of the panel's light colour; the second covers the top
            // 200 rows and must meet none.
            const platform::Size window = AppDelegate::shared().window->bounds().size;
            EXPECT_GT(probe.count({60, window.height / 2 - 20, window.width - 120, 40}, light), 0);
            EXPECT_EQ(probe.count({0, 0, window.width, window.height / 4}, light), 0);
        }
        ASSERT_TRUE(driver->answerAlert(localized(c.allow ? c.yes : "ZPDesktop_VendorCancel")));
        // No wait comes before this: the choice must have reached the callback by the time the
        // button press returns.
        ASSERT_TRUE(heard.answer);
        EXPECT_EQ(*heard.answer,
                  c.allow ? platform::VendorConsent::Answer::Allowed : platform::VendorConsent::Answer::Cancelled);
        EXPECT_EQ(heard.account, c.account);
        EXPECT_EQ(heard.times, 1);
        EXPECT_EQ(driver->topAlert(), nullptr);
    }
}

} // namespace
