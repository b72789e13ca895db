// The chat settings screen opens over the chat with its title and the
// partner row it was given, and closes by its back button and when another
// chat is about to open.

#include "QV_ZPChatSideScreensTestSupport.h"

#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "UIFactory.h"
#include "QV_RoomData.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ZPChatNotifications.h"

namespace {

class QV_ZPChatSetting_QVVCTest : public QV_ZPChatSideScreensTest {
protected:
    std::shared_ptr<QV_ZPChatSetting_QVVC> open(const std::shared_ptr<QV_ZPUserObject>& partner) {
        auto screen = std::make_shared<QV_ZPChatSetting_QVVC>();
        screen->user = partner;
        screen->room = std::make_shared<QV_RoomData>();
        screen->init();
        pushAndSettle(screen);
        return screen;
    }
    static std::shared_ptr<QV_ZPUserObject> partner(const std::string& id, const std::string& nickname,
                                                    std::optional<std::string> remark) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userId = id;
        user->userNickname = nickname;
        user->remarkName = std::move(remark);
        return user;
    }
};

TEST_F(QV_ZPChatSetting_QVVCTest, ShowsTitleAndPartnerAndClosesByBack) {
    struct Case {
        std::optional<std::string> remark;
        std::string shown;
    };
    for (const auto& c : {Case{"Bobby", "Bobby"}, Case{"", "Bob"}, Case{std::nullopt, "Bob"}}) {
        SCOPED_TRACE(c.shown);
        auto row = partner("10234", "Bob", c.remark);
        auto screen = open(row);
        ASSERT_EQ(top<QV_ZPChatSetting_QVVC>(), screen);
        EXPECT_EQ(titleOf(*screen), text("ZP_ChatSettings"));
        EXPECT_EQ(screen->nameLabel->text(), c.shown);
        // The chat screen's own record, not a copy.
        EXPECT_EQ(screen->user, row);
        EXPECT_TRUE(backToHome(*screen));
    }
}

TEST_F(QV_ZPChatSetting_QVVCTest, ANameOfSeveralLettersIsShownWholeUnderTheAvatar) {
    auto screen = open(partner("10234", "Alexandra", std::nullopt));
    driver->layout();
    EXPECT_FALSE(screen->nameLabel->isTruncated());
    // Centred under the avatar.
    EXPECT_DOUBLE_EQ(screen->nameLabel->frame().midX(), screen->headImage->frame().midX());
    EXPECT_TRUE(backToHome(*screen));
}

TEST_F(QV_ZPChatSetting_QVVCTest, ClosesWhenAnotherChatIsAboutToOpen) {
    auto screen = open(partner("10234", "Bob", std::nullopt));
    ASSERT_EQ(top<QV_ZPChatSetting_QVVC>(), screen);
    const std::string path = driver->writeSnapshot("chat-settings-open");
    EXPECT_FALSE(path.empty());
    // The name on its white card over the list background.
    const PixelProbe probe(window->snapshot());
    const double bodyTop = TGBaseViewController::standardHeaderHeight();
    EXPECT_TRUE(PixelProbe::near(probe.at({200, bodyTop + 20}), platform::Color::whiteColor()))
        << PixelProbe::describe(probe.at({200, bodyTop + 20}));
    // The gap between the header card and the remark card.
    EXPECT_TRUE(PixelProbe::near(probe.at({200, bodyTop + 108}), UIFactory::sharedUIFactory().globalBgColor))
        << PixelProbe::describe(probe.at({200, bodyTop + 108}));
    const auto ink = probe.inkBounds(platform::Rect(10, bodyTop + 12, 100, 55), platform::Color::whiteColor());
    EXPECT_FALSE(ink.isEmpty());
    platform::post(zpchat::kActionRelayQuitNotification);
    settle();
    EXPECT_EQ(top<TGBaseViewController>(), home);
    // Closed, it no longer hears the notice: the home screen stays.
    platform::post(zpchat::kActionRelayQuitNotification);
    settle();
    EXPECT_EQ(top<TGBaseViewController>(), home);
}

} // namespace
