// The QR cards: the card link drawn as the code (read back with zbar), the
// group card's layout and buttons when WeChat login is on, Save to the photo
// album, the invitation through the share manager with each link value
// encoded by itself, and the pushed QR screen.

#include "QrTestSupport.h"

#include "Button.h"
#include "CodeScanner.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Label.h"
#include "PercentEncoding.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_RoomData.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPQRCode_QVViewController.h"
#include "QV_ZPUserObject.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The base of every expected link below, so the configured site and the expectations cannot drift
// apart.
constexpr const char* kQrWebsite = "https://zinchat.example.test/card";

// Gives the server configuration a fixed site and API address with WeChat login on. A test that
// needs it off changes the configuration after SetUp and before it presents a card.
class QrCardTest : public QrTest {
protected:
    void SetUp() override {
        QrTest::SetUp();
        // Bound by reference, so that filling an empty pointer on the next line fills the server's
        // own field; a copy would leave the cards without these settings.
        auto& config = server().config;
        if (!config) config = std::make_shared<QV_VersionManageTool>();
        config->website = kQrWebsite;
        config->apiUrl = "http://api.example.test/";
        config->wechatLoginStatus = 1;
        // Lets the tests that save reach the album without a permission answer.
        platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Authorized);
    }
    // The fields are set before init(), and settle() then gives the card time to slide in, so that
    // frames and taps refer to its resting place. A group with the count "12" is titled
    // "Hikers(12)", while an empty count leaves the bare name.
    std::shared_ptr<QV_QRCode_QVViewController> present(int type, const std::string& id, const std::string& name,
                                                       const std::string& count = "") {
        auto card = std::make_shared<QV_QRCode_QVViewController>();
        card->type = type;
        card->qv_userId = id;
        card->qv_nickName = name;
        card->qv_roomJId = id + "@muc.example.test";
        card->qv_groupNum = count;
        card->groupRoom = std::make_shared<QV_RoomData>();
        card->init();
        AppDelegate::shared().navigation->presentViewController(card, false);
        settle();
        return card;
    }
    // A missing image and an unreadable one both give "(no code)", so a comparison fails with
    // readable text instead of dereferencing nothing.
    static std::string decoded(const std::shared_ptr<platform::ImageView>& view) {
        const auto text = view->image() ? platform::CodeScanner::firstQrCode(*view->image()) : std::nullopt;
        return text.value_or("(no code)");
    }
    bool presented() const { return AppDelegate::shared().navigation->presentedViewController() != nullptr; }
};

TEST_F(QrCardTest, TheCardLinkNamesTheActionAndTheId) {
    // Two edge cases close the table: an empty id drops the zinId parameter altogether, and type
    // 3, neither user nor group, leaves the action empty but still carries the id.
    const struct {
        int type;
        std::string id;
        std::string link;
    } cases[] = {
        {1, "10050", std::string(kQrWebsite) + "?action=user&zinId=10050"},
        {2, "5f1e", std::string(kQrWebsite) + "?action=group&zinId=5f1e"},
        {1, "", std::string(kQrWebsite) + "?action=user"},
        {3, "77", std::string(kQrWebsite) + "?action=&zinId=77"},
    };
    for (const auto& c : cases) EXPECT_EQ(QV_QRCode_QVViewController::cardLink(c.type, c.id), c.link) << c.type;
}

TEST_F(QrCardTest, AGroupCardShowsItsCodeAndButtonsAndSavesTheCode) {
    auto card = present(2, "5f1e", "Hikers", "12");
    EXPECT_EQ(decoded(card->qv_qrImageView), std::string(kQrWebsite) + "?action=group&zinId=5f1e");
    EXPECT_EQ(card->nameLabel->text(), "Hikers(12)");
    EXPECT_EQ(card->hintLabel->text(), localized("ZPQR_GroupHint"));
    // Slid up: the card in the middle, 492 high with the buttons.
    const platform::Rect content = card->qv_contentView->frameInWindow();
    // The top edge follows from a height of 451, not the card's own 492: (812 - 451) / 2 = 180.5,
    // which puts the bottom edge at 672.5.
    EXPECT_EQ(content, platform::Rect(20, (812 - 451) / 2.0, 335, 492));
    ASSERT_TRUE(card->saveButton && card->sendButton);
    // In the card's own coordinates: a margin of 20, a button 140 wide and a gap of 15 put this
    // one at x 175. It ends at 315, which leaves 20 of the card's 335.
    EXPECT_EQ(card->sendButton->frame(), platform::Rect(20 + 140 + 15, 492 - 71, 140, 44));

    const auto shot = AppDelegate::shared().window->snapshot();
    ASSERT_TRUE(platform::FileSystem::writeAtomically(::testing::TempDir() + "qr_group_card.png",
                                                      shot->pngData(platform::PngEffort::Fast)));
    const PixelProbe probe(shot);
    // The avatar at (20, 20) of the card, the red button, the white card.
    const platform::Rect avatar = card->groupHeadImg->frameInWindow();
    EXPECT_EQ(avatar, platform::Rect(content.x() + 20, content.y() + 20, 65, 65));
    EXPECT_FALSE(PixelProbe::near(probe.at({avatar.midX(), avatar.midY()}), platform::Color::whiteColor()));
    const platform::Rect send = card->sendButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({send.x() + 6, send.midY()}), platform::Color::fromRgb(0xEF3C34)))
        << PixelProbe::describe(probe.at({send.x() + 6, send.midY()}));
    // This point lies left of the avatar, which starts at x 20, and below its lower edge at 85, so
    // only the card's background can show there.
    EXPECT_TRUE(PixelProbe::near(probe.at({content.x() + 10, content.y() + 100}), platform::Color::whiteColor()));

    ASSERT_TRUE(driver->tap(card->saveButton));
    // The saved image is awaited, not expected straight after the tap. Any asset ends the wait, so
    // it relies on the album being empty beforehand.
    ASSERT_TRUE(runUntil([] { return !platform::PhotoLibrary::assets().empty(); }));
    settle();
    const auto saved = platform::PhotoLibrary::image(platform::PhotoLibrary::assets().at(0));
    ASSERT_TRUE(saved);
    // Reading the code back from the album proves that the stored picture is still scannable, not
    // merely that something was stored.
    EXPECT_EQ(platform::CodeScanner::firstQrCode(*saved).value_or(""), std::string(kQrWebsite) + "?action=group&zinId=5f1e");
    EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{localized("ImageBrowser_saveSuccess")});
    EXPECT_FALSE(presented());
}

TEST_F(QrCardTest, TheInvitationKeepsEachValueWhole) {
    // A name with both separators of a query string: joined in unencoded, it would be read back as
    // nickName "a" and an extra pair b = "c".
    QV_ZPUserObject::sharedUserInstance()->userNickname = "a&b=c";
    auto card = present(2, "5f1e", "Hikers");
    EXPECT_EQ(card->nameLabel->text(), "Hikers");
    ASSERT_TRUE(driver->tap(card->sendButton));
    settle();
    ASSERT_EQ(shareRequests.size(), 1u);
    const auto& request = shareRequests[0];
    EXPECT_EQ(request.platform, 1);
    EXPECT_EQ(request.title, localized("ZPQR_InviteTitle"));
    const std::string prefix = "http://api.example.test/appQCCodeShare?";
    // rfind from position 0 can match only at the start, so this is a prefix test. It has to stop
    // the test on failure, as the substr below cuts by the prefix's length.
    ASSERT_EQ(request.url.rfind(prefix, 0), 0u) << request.url;
    std::map<std::string, std::string> values;
    const auto pairs = platform::PercentEncoding::decodeForm(request.url.substr(prefix.size()));
    ASSERT_TRUE(pairs);
    for (const auto& [key, value] : *pairs) values[key] = value;
    // Comparing the whole map leaves the order of the parameters free but catches a missing or
    // additional one.
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"roomId", "5f1e"}, {"userId", kMe}, {"nickName", "a&b=c"}}));
    // The message text, unlike the address, carries the name as typed.
    EXPECT_NE(request.text.find("a&b=c"), std::string::npos);
    EXPECT_NE(request.text.find("Hikers"), std::string::npos);
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ShareSuccess")});
    EXPECT_FALSE(presented());
}

TEST_F(QrCardTest, WithoutWeChatEveryCardStillSavesItsCodeAndAnyOtherTouchClosesIt) {
    server().config->wechatLoginStatus = 0;
    const struct {
        int type;
        std::string link;
    } cases[] = {{1, std::string(kQrWebsite) + "?action=user&zinId=10051"},
                 {2, std::string(kQrWebsite) + "?action=group&zinId=10051"}};
    for (const auto& c : cases) {
        // A touch on the code, and one outside the card, close it.
        for (const bool onTheCard : {true, false}) {
            // Each touch closes the card, so every round needs a new one. The count "0" must not
            // show: the title stays "Bob" for the group too.
            auto card = present(c.type, "10051", "Bob", "0");
            EXPECT_EQ(card->nameLabel->text(), "Bob");
            EXPECT_EQ(card->qv_contentView->frame().height(), 492);
            ASSERT_TRUE(card->saveButton) << c.type;
            EXPECT_FALSE(card->sendButton);
            // With no second button, this one spans the card between its margins: 335 - 40 = 295
            // wide, its top at 421. The hint starts 40 above that.
            EXPECT_EQ(card->saveButton->frame(), platform::Rect(20, 492 - 71, 335 - 40, 44));
            EXPECT_EQ(card->hintLabel->frame().y(), 492 - 111);
            const platform::Rect qr = card->qv_qrImageView->frameInWindow();
            // The point (10, 60) is left of the card's edge at x 20 and above its top at 180.5.
            driver->tapAt(onTheCard ? platform::Point{qr.midX(), qr.midY()} : platform::Point{10, 60});
            settle();
            EXPECT_FALSE(presented()) << c.type;
        }
        // The album keeps the first round's picture during the second, so the wait is for growth;
        // a test for a non-empty album would pass at once.
        const size_t before = platform::PhotoLibrary::assets().size();
        auto card = present(c.type, "10051", "Bob", "0");
        ASSERT_TRUE(driver->tap(card->saveButton));
        ASSERT_TRUE(runUntil([before] { return platform::PhotoLibrary::assets().size() > before; }));
        settle();
        // Index 0 has to be the newest asset: in the second round the older picture holds the user
        // link, and the group link is expected.
        const auto saved = platform::PhotoLibrary::image(platform::PhotoLibrary::assets().at(0));
        ASSERT_TRUE(saved);
        EXPECT_EQ(platform::CodeScanner::firstQrCode(*saved).value_or(""), c.link);
        EXPECT_FALSE(presented()) << c.type;
    }
}

// The pushed screen is a separate controller from the card, with its own fields and its own
// message after saving, but its code must hold the same link.
TEST_F(QrCardTest, TheQrScreenSavesItsCode) {
    auto screen = std::make_shared<QV_ZPQRCode_QVViewController>();
    screen->type = 1;
    screen->userId = "10051";
    screen->nickName = "Bob";
    screen->init();
    ZPNavigation::push(screen);
    settle();
    EXPECT_EQ(screen->qrImageView->frameInWindow(), platform::Rect((375 - 300) / 2.0, 100, 300, 300));
    EXPECT_EQ(decoded(screen->qrImageView), std::string(kQrWebsite) + "?action=user&zinId=10051");
    ASSERT_TRUE(driver->tap(screen->saveButton()));
    ASSERT_TRUE(runUntil([] { return !platform::PhotoLibrary::assets().empty(); }));
    driver->settle();
    EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{localized("ZP_SaveSuessed")});
}

} // namespace
