// The chat background and font size screens: pictures kept per account in
// the two property-list files and read back after a restart, a
// conversation's own picture before the all-chats one, the font slider's
// rounding, Finish measuring every stored bubble again and Back discarding
// the change; a chat drawn with its own background at the largest size.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "Canvas.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "MultiPhotoPicker.h"
#include "PhotoLibrary.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "PropertyList.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessage_QVCell.h"
#include "QV_ZPSetChatBackground_QVVC.h"
#include "QV_ZPSetChatTextFont_QVVC.h"
#include "Slider.h"
#include "UIView+Frame.h"
#include "UserDefaults.h"
#include "ZPChatNotifications.h"
#include "ZPTableView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Two clearly different colours, so the colour sampled from a chat tells whether its own picture
// or the all-chats one is shown.
const platform::Color kOwnColour = platform::Color::fromRgb(0x2E8B57);
const platform::Color kAllColour = platform::Color::fromRgb(0x4169E1);

class ChatBackgroundTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& t) { toasts.push_back(t); };
    }
    void TearDown() override {
        // The font size lives in a shared object and in the user defaults, so a test that changed
        // it must put back 16, which the slider and Finish tests start from.
        QV_ZPConstant::sharedConstant().setChatFont(16);
        ChatScreenTest::TearDown();
    }

    static platform::ImageRef solid(platform::Color colour) {
        platform::Canvas canvas(platform::Size(60, 100), 1);
        canvas.clear(colour);
        return canvas.makeImage();
    }
    // An empty partner opens the screen for the all-chats picture. The id is set before init(),
    // and the screen goes on top of the current stack, so an open chat stays beneath it.
    std::shared_ptr<QV_ZPSetChatBackground_QVVC> openBackground(const std::string& partner) {
        auto screen = std::make_shared<QV_ZPSetChatBackground_QVVC>();
        screen->userId = partner;
        screen->init();
        navigation->pushViewController(screen, false);
        settle(0.1);
        return screen;
    }
    std::shared_ptr<QV_ZPSetChatTextFont_QVVC> openFont() {
        auto screen = std::make_shared<QV_ZPSetChatTextFont_QVVC>();
        screen->init();
        navigation->pushViewController(screen, false);
        settle(0.1);
        return screen;
    }
    static std::string text(const std::string& key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }
    // The centre colour of the picture the chat's background view shows.
    static platform::Color shownColour(Chat& chat) {
        // A missing view or picture gives the clear colour, which no test here expects. Since the
        // test pictures are one solid colour, sampling the centre is enough.
        auto image = chat.backGroundImageView ? chat.backGroundImageView->image() : nullptr;
        if (!image) return platform::Color::clearColor();
        return PixelProbe(image).at({image->size().width / 2, image->size().height / 2});
    }

    std::vector<std::string> toasts;
};

TEST_F(ChatBackgroundTest, PicturesAreKeptPerAccountAndPreferredPerChatAcrossARestart) {
    NotificationRecorder changed(zpchat::kSetBackGroundImageViewNotification);
    openBackground(kFriend)->applyImage(solid(kOwnColour));
    openBackground("")->applyImage(solid(kAllColour));
    EXPECT_EQ(toasts, (std::vector<std::string>{text("ZP_SetUpSuccess"), text("ZP_SetUpSuccess")}));
    ASSERT_EQ(changed.count, 2);
    EXPECT_TRUE(changed.objects[0]);
    EXPECT_TRUE(platform::FileSystem::exists(QV_ZPSetChatBackground_QVVC::allChatsJpegFile()));

    // The files as the next start reads them.
    QV_ZPConstant::resetForTesting();
    // Read straight from disk, so the check doesn't depend on the shared object. Per-chat pictures
    // are keyed by account and partner joined with "_", all-chats pictures by the account alone.
    const auto perChat = platform::PropertyList::readFile(QV_ZPSetChatBackground_QVVC::conversationFile());
    ASSERT_TRUE(perChat && perChat->contains(std::string(kMe) + "_" + kFriend));
    EXPECT_TRUE(QV_ZPConstant::sharedConstant().userBackGroundImage().contains(std::string(kMe) + "_" + kFriend));
    EXPECT_TRUE(QV_ZPConstant::sharedConstant().chatBackgrounImage().contains(kMe));

    // The conversation's own picture, and the all-chats one elsewhere.
    auto chat = openChat(friendRow());
    // Both pictures exist for this conversation; its own wins. The third user's chat below has
    // none of its own and falls back to the all-chats one.
    EXPECT_TRUE(PixelProbe::near(shownColour(*chat), kOwnColour)) << PixelProbe::describe(shownColour(*chat));
    navigation->popToRootViewController(false);
    auto other = openChat(friendRow(kThird, "Cy"));
    EXPECT_TRUE(PixelProbe::near(shownColour(*other), kAllColour)) << PixelProbe::describe(shownColour(*other));
    navigation->popToRootViewController(false);

    // Another account on the device sees neither.
    signIn(kThird, std::nullopt, std::nullopt);
    auto theirs = openChat(friendRow(kFriend, kFriendName));
    // The partner is the same, but the pictures were kept under the first account's id, so neither
    // lookup finds one for this account.
    EXPECT_FALSE(theirs->backGroundImageView->image());
    navigation->popToRootViewController(false);
    signIn(kMe, std::string(kPasswordValue), std::string(kSalt));

    // The default back for the conversation leaves the all-chats picture.
    openBackground(kFriend)->onDefault();
    // Two pictures set and one removed make three. The removal is posted without an object, where
    // setting a picture sent one.
    EXPECT_EQ(changed.count, 3);
    EXPECT_FALSE(changed.objects[2]);
    // Dropping the shared object again makes the next lookups come from the files, so a removal
    // made in memory alone would fail.
    QV_ZPConstant::resetForTesting();
    EXPECT_FALSE(QV_ZPConstant::sharedConstant().userBackGroundImage().contains(std::string(kMe) + "_" + kFriend));
    EXPECT_TRUE(QV_ZPConstant::sharedConstant().chatBackgrounImage().contains(kMe));
    openBackground("")->onDefault();
    EXPECT_FALSE(platform::FileSystem::exists(QV_ZPSetChatBackground_QVVC::allChatsJpegFile()));
    QV_ZPConstant::resetForTesting();
    EXPECT_FALSE(QV_ZPConstant::sharedConstant().chatBackgrounImage().contains(kMe));
    EXPECT_EQ(toasts.back(), text("ZP_SetUpSuccess"));
}

TEST_F(ChatBackgroundTest, AnOpenChatTakesTheNewPictureAtOnce) {
    auto chat = openChat(friendRow());
    EXPECT_FALSE(chat->backGroundImageView->image());
    // The background screen is pushed over the chat, which is not reopened, so the new picture
    // must reach the living view. With no all-chats picture set, going back to the default leaves
    // no image.
    openBackground(kFriend)->applyImage(solid(kOwnColour));
    EXPECT_TRUE(PixelProbe::near(shownColour(*chat), kOwnColour));
    openBackground(kFriend)->onDefault();
    EXPECT_FALSE(chat->backGroundImageView->image());
}

TEST_F(ChatBackgroundTest, APhotoPickedFromTheAlbumBecomesTheConversationsBackground) {
    platform::PhotoLibrary::resetForTesting();
    std::shared_ptr<platform::MultiPhotoPicker> shown;
    // Catches the picker, so the test can choose from it. The lambda refers to a local variable,
    // so the presenter is cleared at the end of the test.
    platform::MultiPhotoPicker::setPresenter([&](const std::shared_ptr<platform::MultiPhotoPicker>& p) { shown = p; });
    platform::Canvas canvas(platform::Size(40, 40), 1);
    canvas.clear(kOwnColour);
    const std::string file = platform::AppPaths::home() + "/album.png";
    ASSERT_TRUE(canvas.writePng(file));
    std::optional<platform::PhotoLibrary::SaveResult> saved;
    platform::PhotoLibrary::saveImageData(platform::FileSystem::readFile(file).value_or(""),
                                          [&](const platform::PhotoLibrary::SaveResult& r) { saved = r; });
    ASSERT_TRUE(runUntil([&] { return saved.has_value(); }));
    ASSERT_TRUE(saved->asset);

    auto screen = openBackground(kFriend);
    ASSERT_TRUE(driver->tap(*screen->pickRow));
    settle(0.1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->options().maxCount, 1);
    EXPECT_FALSE(shown->options().allowsVideo);
    // The picture need not be in place when choose() returns: the test waits until the
    // conversation's key appears in the shared object.
    ASSERT_TRUE(shown->choose({saved->asset->identifier}));
    const std::string key = std::string(kMe) + "_" + kFriend;
    ASSERT_TRUE(runUntil([&] { return QV_ZPConstant::sharedConstant().userBackGroundImage().contains(key); }));
    EXPECT_EQ(toasts.back(), text("ZP_SetUpSuccess"));
    navigation->popToRootViewController(false);
    auto chat = openChat(friendRow());
    EXPECT_TRUE(PixelProbe::near(shownColour(*chat), kOwnColour)) << PixelProbe::describe(shownColour(*chat));
    platform::MultiPhotoPicker::setPresenter(nullptr);
}

TEST_F(ChatBackgroundTest, TheFontSliderRoundsHalvesToEven) {
    struct Case {
        double value;
        const char* rounded;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 where rounding half up would give 3, and 3.5
    // gives 4. 1.4 and 5.6 show ordinary rounding.
    for (const auto& c : {Case{2.5, "2"}, Case{3.5, "4"}, Case{1.4, "1"}, Case{5.6, "6"}})
        EXPECT_EQ(QV_ZPSetChatTextFont_QVVC::numberFormat(c.value), c.rounded) << c.value;

    auto screen = openFont();
    // Step 3 stands for 16 points: the size is the rounded step plus 13, so steps 1 to 6 cover 14
    // to 19.
    EXPECT_EQ(screen->slider->value(), 3);
    // The white slider panel at the bottom, under the preview bubbles.
    const std::string path = driver->writeSnapshot("chat-font");
    EXPECT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());
    const auto panel = screen->sliderPanel->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({panel.x() + 5, panel.maxY() - 5}), platform::Color::whiteColor()));
    EXPECT_EQ(panel.maxY(), window->bounds().maxY());
    struct Move {
        double value;
        double size;
    };
    // The step is rounded before the size is taken: 2.5 becomes 2 and 15 points, 3.5 becomes 4 and
    // 17. The shared size changes at each move, before Finish.
    for (const auto& m : {Move{2.5, 15}, Move{3.5, 17}, Move{6, 19}, Move{1, 14}}) {
        screen->slider->setValue(m.value);
        screen->valueChanged(*screen->slider);
        EXPECT_EQ(QV_ZPConstant::sharedConstant().chatFont(), m.size) << m.value;
    }
    // Taps near the ends stay within 14 to 19 points.
    screen->tapAction(0);
    EXPECT_EQ(QV_ZPConstant::sharedConstant().chatFont(), 14);
    // 30 points past the slider's right end must still give the largest size, not a step beyond 6.
    screen->tapAction(UIView_Frame::width(*screen->slider) + 30);
    EXPECT_EQ(QV_ZPConstant::sharedConstant().chatFont(), 19);
    // Back discards it.
    ASSERT_TRUE(screen->qv_gotoBackBtn && driver->tap(*screen->qv_gotoBackBtn));
    settle();
    EXPECT_EQ(navigation->topViewController(), home);
    // The last tap left the shared size at 19, so Back has to restore 16 there and leave 16 in the
    // user defaults too.
    EXPECT_EQ(QV_ZPConstant::sharedConstant().chatFont(), 16);
    EXPECT_EQ(platform::UserDefaults::standard().doubleValue("kChatFont"), 16);
}

TEST_F(ChatBackgroundTest, FinishMeasuresEveryStoredBubbleAgainAtTheNewSize) {
    const std::string longText = "A line long enough to wrap over several lines of the bubble at any size";
    auto row = friendRow();
    storeText("f1", longText, false);
    friendRow(kThird, "Cy");
    // A message in a second conversation, not opened in this test, shows that Finish covers more
    // than one chat.
    storeText("t1", "elsewhere", true, 30, kThird);
    auto chat = openChat(row);
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell);
    const double before = cell->frame().height();
    // The heights measured go to the store a moment later.
    settle(Msg::kChatMsgHeightWriteDelay);
    // The height must really be stored first; otherwise the "0" expected after Finish would prove
    // nothing. A missing height counts as "0" here and fails.
    ASSERT_NE(storedRow(kFriend, "f1")->chatMsgHeight.value_or("0"), "0");
    navigation->popToRootViewController(false);
    chat.reset();

    auto screen = openFont();
    screen->slider->setValue(6);
    screen->valueChanged(*screen->slider);
    // The preview measures at the size shown.
    const double preview = screen->heightForRow(*screen->tableView, {0, 1});
    ASSERT_TRUE(driver->tap(*screen->finishButton));
    settle();
    EXPECT_EQ(navigation->topViewController(), home);
    EXPECT_EQ(QV_ZPConstant::sharedConstant().chatFont(), 19);
    EXPECT_EQ(platform::UserDefaults::standard().doubleValue("kChatFont"), 19);
    // "0" stands for a height still to be measured, which the chat opened below does at the new
    // size. The empty fallback keeps a missing height from passing as "0".
    EXPECT_EQ(storedRow(kFriend, "f1")->chatMsgHeight.value_or(""), "0");
    EXPECT_EQ(storedRow(kThird, "t1")->chatMsgHeight.value_or(""), "0");
    EXPECT_GT(preview, 0);

    chat = openChat(row);
    cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell);
    EXPECT_GT(cell->frame().height(), before);
    // With the stored height cleared, the expected value is measured from the message at 19 points
    // and not read back from the store.
    auto copy = storedRow(kFriend, "f1");
    copy->chatMsgHeight.reset();
    EXPECT_DOUBLE_EQ(cell->frame().height(), QV_ZPMessage_QVCell::getChatCellHeight(*copy));
}

TEST_F(ChatBackgroundTest, SnapshotOfAChatWithItsOwnBackgroundAtTheLargestSize) {
    QV_ZPConstant::sharedConstant().setChatFont(19);
    openBackground(kFriend)->applyImage(solid(kOwnColour));
    navigation->popToRootViewController(false);
    auto row = friendRow();
    storeText("s1", "Big letters over green", false, 120);
    storeText("s2", "And mine", true, 60);
    auto chat = openChat(row);
    settle();
    const std::string path = driver->writeSnapshot("chat-background-font");
    EXPECT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());
    auto first = cellAt(*chat, 0);
    auto second = cellAt(*chat, 1);
    ASSERT_TRUE(first && second);
    // Window coordinates, because the probe reads a snapshot of the whole window.
    const auto a = first->frameInWindow();
    const auto b = second->frameInWindow();
    // Behind the bubbles, in the middle between the two sides' bubbles.
    const platform::Point behind{a.midX(), (a.maxY() + b.y()) / 2};
    EXPECT_TRUE(PixelProbe::near(probe.at(behind), kOwnColour)) << PixelProbe::describe(probe.at(behind));
    // Below the last bubble there are no more messages, and the background must show there as
    // well.
    const platform::Point below{10, b.maxY() + 30};
    EXPECT_TRUE(PixelProbe::near(probe.at(below), kOwnColour)) << PixelProbe::describe(probe.at(below));
    // The bubbles themselves are drawn over it.
    EXPECT_FALSE(probe.inkBounds(a, kOwnColour).isEmpty());
}

} // namespace
