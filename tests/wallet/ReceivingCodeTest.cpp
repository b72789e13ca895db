// The receiving code: its payload read back from the drawn code with zbar
// (the account's id and name, the amount and description while fixed,
// every value a string), the amount the entry returns set and cleared
// with the links and the lines under the code, the entry in its setting
// mode fixing one, the default avatar as the logo and the user's own from
// the drawing after it loaded, the code picture saved to the photo library
// (and the caption when the library refuses), the receipt notice's caption
// (93 only), the scan row, and the messages tab's receive row opening it.

#include "WalletScreensTestSupport.h"

#include "CodeScanner.h"
#include "ImageView.h"
#include "Label.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "ZPImageLoader.h"
#include "ZPServer+Avatar.h"
#include "AppPaths.h"
#include "QV_ZPCollectMoney_QVVC.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPScanQR_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "QrCodeReader.h"
#include "TextField.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Collect = QV_ZPCollectMoney_QVVC;
using json = nlohmann::json;

class ReceivingCodeTest : public WalletScreensTest {
protected:
    void SetUp() override {
        WalletScreensTest::SetUp();
        platform::PhotoLibrary::resetForTesting();
        ZPServer::sharedServer().myself->userNickname = "安娜 Ann";
        platform::CodeScanner::installAsQrCodeReaderDetector();
    }
    void TearDown() override {
        platform::QrCodeReader::resetForTesting();
        platform::PhotoLibrary::resetForTesting();
        WalletScreensTest::TearDown();
    }
    std::shared_ptr<Collect> openCollect() {
        auto screen = std::make_shared<Collect>();
        screen->init();
        pushAndSettle(screen);
        return screen;
    }
    // What the drawn code reads back as (null when it reads as nothing or
    // as no JSON); the text the screen built must say the same.
    static json read(const platform::ImageRef& image) {
        const auto text = platform::QrCodeReader::read(image);
        return text ? json::parse(*text, nullptr, false) : json();
    }
    static json payload(const Collect& screen) {
        const json drawn = read(screen.qrCode->image());
        EXPECT_EQ(drawn, json::parse(screen.getQrCode(), nullptr, false));
        return drawn;
    }
    std::string myName() const { return ZPServer::sharedServer().myself->userNickname; }
};

TEST_F(ReceivingCodeTest, TheAmountComesAndGoesWithTheCodesPayload) {
    auto screen = openCollect();
    EXPECT_EQ(titleOf(*screen), "收付款");
    const json bare = {{"userId", me()}, {"userName", myName()}};
    EXPECT_EQ(payload(*screen), bare);
    EXPECT_EQ(screen->leftLabel->text(), text("ZP_SetTheAmount"));
    EXPECT_EQ(screen->moneyLab->frame().height(), 0);
    EXPECT_EQ(screen->descLab->frame().height(), 0);
    ASSERT_TRUE(screen->qrCode->image());
    const double linksWithout = screen->leftLabel->frame().y();
    driver->writeSnapshot("bare");
    {
        // The red page, the pale band, and the default avatar in the middle
        // of the code while the user's picture is not in the cache.
        const PixelProbe probe(window->snapshot());
        const auto row = screen->scanRow->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at({row.x() + 2, row.maxY() + 10}), Collect::kPageColor));
        const auto band = screen->yView->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at({band.x() + 5, band.center().y}), Collect::kBandColor));
        const auto avatar = QV_SkinManage::imageNamed(Collect::kDefaultLogoImage);
        ASSERT_TRUE(avatar);
        const auto code = screen->qrCode->frameInWindow();
        for (const platform::Point offset : {platform::Point{0, 0}, platform::Point{-8, 10}, platform::Point{8, -10}}) {
            const platform::Point inLogo{avatar->size().width / 2 + offset.x * avatar->size().width / Collect::kLogoSide,
                                         avatar->size().height / 2 + offset.y * avatar->size().height / Collect::kLogoSide};
            const auto want = PixelProbe(avatar).at(inLogo);
            const auto got = probe.at({code.center().x + offset.x, code.center().y + offset.y});
            EXPECT_TRUE(PixelProbe::near(got, want, 0.12))
                << PixelProbe::describe(got) << " vs " << PixelProbe::describe(want);
        }
    }

    // The entry returns 12.5 and Lunch.
    auto drawn = screen->qrCode->image();
    screen->onInputMoney({{"money", "12.5"}, {"desc", "Lunch"}});
    driver->layout();
    EXPECT_EQ(payload(*screen),
              (json{{"userId", me()}, {"userName", myName()}, {"money", "12.5"}, {"description", "Lunch"}}));
    const json fixed = payload(*screen);
    for (const auto& [key, value] : fixed.items()) EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(screen->moneyLab->text(), "¥12.50");
    EXPECT_EQ(screen->descLab->text(), "Lunch");
    EXPECT_GT(screen->moneyLab->frame().height(), 0);
    EXPECT_GT(screen->leftLabel->frame().y(), linksWithout);
    EXPECT_EQ(screen->leftLabel->text(), text("ZP_RemoveTheAmount"));
    EXPECT_NE(screen->qrCode->image(), drawn);
    driver->writeSnapshot("amount");

    // A result without "desc" keeps the description; "8." stays as typed.
    screen->onInputMoney({{"money", "8."}});
    EXPECT_EQ(payload(*screen).value("money", ""), "8.");
    EXPECT_EQ(payload(*screen).value("description", ""), "Lunch");
    EXPECT_EQ(screen->moneyLab->text(), "¥8.00");
    // Something else than a dictionary changes nothing.
    screen->onInputMoney(json::array({1}));
    EXPECT_EQ(payload(*screen).value("money", ""), "8.");

    // The left link removes both at once.
    ASSERT_TRUE(driver->tap(screen->leftLabel));
    driver->settle();
    EXPECT_EQ(payload(*screen), bare);
    EXPECT_TRUE(screen->money.empty() && screen->desStr.empty());
    EXPECT_EQ(screen->leftLabel->text(), text("ZP_SetTheAmount"));
    EXPECT_EQ(screen->leftLabel->frame().y(), linksWithout);
    EXPECT_EQ(top<Collect>(), screen);

    // A description alone fixes no amount.
    screen->onInputMoney({{"desc", "Tea"}});
    EXPECT_EQ(payload(*screen), (json{{"userId", me()}, {"userName", myName()}, {"description", "Tea"}}));
    EXPECT_EQ(screen->leftLabel->text(), text("ZP_SetTheAmount"));
}

TEST_F(ReceivingCodeTest, TheUsersAvatarIsTheLogoFromTheRedrawAfterItLoaded) {
    auto& server = ZPServer::sharedServer();
    const auto keptLoader = server.imageLoader;
    const std::string keptBase = server.config->downloadAvatarUrl;
    server.imageLoader = makeDesktopImageLoader(platform::AppPaths::caches() + "/ReceivingCodeAvatars");
    server.config->downloadAvatarUrl = http.baseUrl() + "/";
    const platform::Color blue = platform::Color::fromRgb(0x1060E0);
    const std::string url = server.avatars().QV_getHeadImageOUrlWithUserId(me());
    const std::string path = url.substr(http.baseUrl().size());
    http.reply("GET", path, TestReply::text(platform::Image::solidColor(blue, {90, 90}, 1)->pngData()));

    const auto logoColour = [&](const Collect& screen) {
        driver->layout();
        return PixelProbe(window->snapshot()).at(screen.qrCode->frameInWindow().center());
    };
    auto screen = openCollect();
    // Not in the cache yet: the default avatar, while the picture loads.
    EXPECT_FALSE(PixelProbe::near(logoColour(*screen), blue));
    ASSERT_TRUE(runUntil([&] { return server.imageLoader->isImageCached(url); })) << path;
    EXPECT_FALSE(PixelProbe::near(logoColour(*screen), blue));
    // The next drawing takes it.
    screen->onInputMoney({{"money", "1"}});
    EXPECT_TRUE(PixelProbe::near(logoColour(*screen), blue, 0.1)) << PixelProbe::describe(logoColour(*screen));
    EXPECT_EQ(payload(*screen).value("money", ""), "1");

    server.imageLoader = keptLoader;
    server.config->downloadAvatarUrl = keptBase;
}

TEST_F(ReceivingCodeTest, TheAmountEntryInItsSettingModeFixesTheAmount) {
    auto screen = openCollect();
    ASSERT_TRUE(driver->tap(screen->leftLabel));
    settle();
    auto entry = top<QV_ZPInputMoney_QVVC>();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, QV_ZPInputMoney_QVVC::kTypeSetAmount);
    ASSERT_TRUE(driver->tap(entry->countTextField));
    driver->typeText("12.5");
    ASSERT_TRUE(driver->tap(entry->addDscLab));
    driver->settle();
    driver->typeText("Lunch");
    ASSERT_TRUE(driver->tap(entry->confirmButton));
    driver->settle();
    TGBaseViewController::endEditingInKeyWindow();
    ASSERT_TRUE(driver->tap(entry->transferBtn));
    settle();
    EXPECT_EQ(top<Collect>(), screen);
    EXPECT_EQ(payload(*screen),
              (json{{"userId", me()}, {"userName", myName()}, {"money", "12.5"}, {"description", "Lunch"}}));
    EXPECT_EQ(screen->moneyLab->text(), "¥12.50");
    EXPECT_EQ(screen->leftLabel->text(), text("ZP_RemoveTheAmount"));
}

TEST_F(ReceivingCodeTest, SavingPutsTheCodeInThePhotoLibrary) {
    auto screen = openCollect();
    ASSERT_TRUE(driver->tap(screen->rigLabel));
    ASSERT_TRUE(runUntil([] { return !platform::PhotoLibrary::assets().empty(); }));
    settle(0.2);
    const auto assets = platform::PhotoLibrary::assets();
    ASSERT_EQ(assets.size(), 1u);
    const auto saved = platform::PhotoLibrary::image(assets[0]);
    ASSERT_TRUE(saved);
    // The code alone, not the card.
    const auto code = screen->qrCode->image();
    EXPECT_EQ(saved->pixelWidth(), code->pixelWidth());
    EXPECT_EQ(saved->pixelHeight(), code->pixelHeight());
    EXPECT_EQ(read(saved), (json{{"userId", me()}, {"userName", myName()}}));
    EXPECT_EQ(shell.overlays, std::vector<std::string>{text("ImageBrowser_saveSuccess")});

    shell.overlays.clear();
    platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Denied);
    ASSERT_TRUE(driver->tap(screen->rigLabel));
    ASSERT_TRUE(runUntil([&] { return !shell.overlays.empty(); }));
    EXPECT_EQ(shell.overlays, std::vector<std::string>{text("ImageBrowser_saveFaild")});
    platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Authorized);
    EXPECT_EQ(platform::PhotoLibrary::assets().size(), 1u);
}

TEST_F(ReceivingCodeTest, OnlyAReceiptNoticeShowsItsCaption) {
    auto screen = openCollect();
    screen->onInputMoney({{"money", "3"}});
    const std::string before = screen->getQrCode();
    for (int type : {90, 91, 92, 93}) {
        SCOPED_TRACE(type);
        shell.overlays.clear();
        const auto drawn = screen->qrCode->image();
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->type = type;
        m->fromUserId = "1100";
        platform::post(zpsession::kQrPaymentNotification, m);
        driver->settle();
        const bool receipt = type == QV_ZPMessageObject::kTypePaymentCodeReceived2;
        EXPECT_EQ(shell.overlays, receipt ? std::vector<std::string>{text("ZP_PaymentReceived")}
                                        : std::vector<std::string>{});
        EXPECT_EQ(screen->qrCode->image() != drawn, receipt);
        EXPECT_EQ(screen->getQrCode(), before);
    }
}

TEST_F(ReceivingCodeTest, TheScanRowOpensTheScannerAndTheMessagesTabOpensTheCode) {
    auto screen = openCollect();
    ASSERT_TRUE(driver->tap(screen->scanRow));
    settle();
    EXPECT_TRUE(top<QV_ZPScanQR_QVViewController>());

    auto messages = std::make_shared<QV_ZPMsg_QVViewController>();
    messages->onReceiving();
    settle();
    auto opened = top<Collect>();
    ASSERT_TRUE(opened);
    EXPECT_NE(opened, screen);
    EXPECT_TRUE(opened->money.empty());
}

} // namespace
