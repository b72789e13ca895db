// The emoticon panel against the local server stack: a user made on the
// stack collects stickers and adds packs from the stack's store; the panel
// shows them with their real GIFs, follows the three notifications as the
// user's stickers change on the server, and reports the manage entry and
// the stickers to its host.

#include "EmoticonPanelTestSupport.h"

#include "ApiTestSupport.h"
#include "LocalStack.h"
#include "StackClientSetup.h"
#include "model/StoreTestSupport.h"
#include "ZPServer+Emoticon.h"

#include "ImageView.h"
#include "QV_SkinManage.h"
#include "NotificationCenter.h"
#include "Screen.h"
#include "TestRun.h"
#include "UiTestDriver.h"
#include "UserDefaults.h"
#include "Window.h"
#include "ZPEmoticonNotifications.h"
#include "ZPMultipleLogin.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

ZPCHAT_TEST_TIME_LIMIT("EmoticonPanelStackTest", 180);

namespace {

using json = nlohmann::json;

constexpr const char* kEmoticonStackApiKey = "emoticon-panel-key";

class EmoticonPanelStackTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        resetStoreObjects();
        ZPMultipleLogin::resetForTesting();
        ::unsetenv("ZPCHAT_RESOURCES");
        // The profile comes before the window, which takes its size from Screen::bounds().
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        platform::UserDefaults::standard().set("kLocalLanguage", "en");
        QV_ZPConstant::sharedConstant().resetlocalized();
        LocalStack::Options options;
        options.apiKey = kEmoticonStackApiKey;
        options.xmppLogLevel = "info";
        // The stack has to exist first: the client is made from it, and the user is created with
        // its API options before signing in.
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        devserver::NewUser person;
        person.phone = "13900000381";
        person.nickname = "Dora";
        std::string error;
        ASSERT_TRUE(devserver::createUser(stack->api().options(), person, "dora-pw", &error)) << error;
        ASSERT_TRUE(client->signIn(person.phone, "dora-pw").ok());
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        driver = std::make_unique<UiTestDriver>(*window);
    }
    void TearDown() override {
        // A failed ASSERT in SetUp can leave the driver null, so it is tested first. The snapshot
        // is taken while the panel and window are still alive.
        if (HasFailure() && driver) driver->writeSnapshot("failure");
        panel.reset();
        // The driver was built on a reference to the window, so it goes first.
        driver.reset();
        window.reset();
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        client.reset();
        resetStoreObjects();
        platform::Screen::resetForTesting();
        ApiTest::TearDown();
    }

    // Sends one request and waits for its result. A failure is recorded with EXPECT and the result
    // is still returned, so the test goes on; callers that depend on the data assert on it
    // themselves.
    StackClient::Result ask(const std::function<void(ZPServer&, const std::weak_ptr<ZPServerResult>&)>& start) {
        auto result = client->request(start);
        EXPECT_TRUE(result.ok()) << result.kind << " " << result.dict.dump() << " " << result.error;
        return result;
    }
    void collect(const std::string& url) {
        ask([&](ZPServer& s, const auto& to) { s.emoticons().QV_addFavoriteWithEmoji({json{{"type", "6"}, {"url", url}}}, to); });
    }
    // Brings both forms of the id to plain text, so that ids from different replies compare equal:
    // the number 42 and the string "42" both give 42. Calling dump() on a string would keep its
    // quotes. A pack without the key throws.
    static std::string idOf(const json& pack) {
        const auto& id = pack.at("emoPackId");
        return id.is_string() ? id.get<std::string>() : id.dump();
    }
    // Runs the client until the condition holds or the wait gives up. Layout follows in both
    // cases, so a tap made next finds the views at their current frames.
    bool waitForPanel(const std::function<bool()>& done) {
        const bool reached = client->runUntil(done);
        driver->layout();
        return reached;
    }
    std::shared_ptr<platform::View> stickerView(size_t tab, size_t index) const {
        return emoticonPanelStickerView(*panel, tab, index);
    }
    // Gives null when the sticker has no view, the view has no subviews, or the first one is not
    // an image view. Polling conditions can therefore call it before the panel has built its
    // groups.
    std::shared_ptr<platform::ImageView> stickerImage(size_t tab, size_t index) const {
        auto view = stickerView(tab, index);
        return view && !view->subviews().empty() ? std::dynamic_pointer_cast<platform::ImageView>(view->subviews()[0])
                                                 : nullptr;
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::shared_ptr<platform::Window> window;
    std::unique_ptr<UiTestDriver> driver;
    std::shared_ptr<emojiViewController> panel;
    std::shared_ptr<EmoticonPanelTestHost> host = std::make_shared<EmoticonPanelTestHost>();
};

TEST_F(EmoticonPanelStackTest, CollectedStickersAndPacksFromTheStackFollowTheNotifications) {
    const auto store = ask([](ZPServer& s, const auto& to) { s.emoticons().getEmjioStoreListWithPageIndex(0, to); });
    ASSERT_TRUE(store.array.is_array());
    // Two packs are needed: the first is added now, the second lends its stickers to the collected
    // list and is added later.
    ASSERT_GE(store.array.size(), 2u);
    const json first = store.array[0];
    const json second = store.array[1];
    const auto& firstItems = first.at("imEmojiStoreListInfo");
    ASSERT_FALSE(firstItems.empty());
    // The pack and both stickers are on the server before the panel is made, so its first load
    // already finds them. The first pack's sticker is collected before the second's, which fixes
    // the order checked below.
    ask([&](ZPServer& s, const auto& to) { s.emoticons().AddEmjioListToMineWithCustomEmoId(idOf(first), to); });
    collect(firstItems[0].at("fileUrl").get<std::string>());
    collect(second.at("imEmojiStoreListInfo")[0].at("fileUrl").get<std::string>());

    panel = emojiViewController::initWithFrame(emojiViewController::standardFrame());
    panel->delegate = host;
    window->addSubview(panel);
    // Three tabs: the emoji, the collected stickers and the one pack.
    ASSERT_TRUE(waitForPanel([&] { return panel->bottomBarToolBtnArray.size() == 3; }));

    // The collected tab: the manage entry and the two stickers, newest
    // first, as the user's record keeps them too.
    ASSERT_EQ(panel->MyEmotIconDataArray.size(), 3u);
    EXPECT_EQ(panel->MyEmotIconDataArray[0], (json{{"url", "first_jian"}}));
    ASSERT_TRUE(ZPServer::sharedServer().myself);
    const auto& favourites = ZPServer::sharedServer().myself->profile().favorites;
    ASSERT_EQ(favourites.size(), 2u);
    // The sticker collected first is the older one, so it sits at index 1 behind the newer.
    EXPECT_EQ(favourites[1]["url"], firstItems[0]["fileUrl"]);
    EXPECT_TRUE(favourites[0].contains("emojiId"));
    // The pack's group: one sticker view per item, its real GIF shown.
    ASSERT_EQ(panel->ZuGifEmotDataArray.size(), 1u);
    EXPECT_EQ(idOf(panel->ZuGifEmotDataArray[0]), idOf(first));
    // A view at the last index and none one past it pin the count to exactly one view per item.
    ASSERT_TRUE(stickerView(2, firstItems.size() - 1));
    EXPECT_FALSE(stickerView(2, firstItems.size()));
    const auto placeholderSize = QV_SkinManage::imageNamed("message_placeholder")->size();
    // Pictures arrive after the views, so this polls. A picture counts as arrived once its size
    // differs from the placeholder's. Index 1 of the collected tab is the newest sticker, because
    // the manage entry holds index 0.
    EXPECT_TRUE(waitForPanel([&] {
        auto packImage = stickerImage(2, 0), collectedImage = stickerImage(1, 1);
        return packImage && collectedImage && packImage->image() && collectedImage->image() &&
               packImage->image()->size() != placeholderSize && collectedImage->image()->size() != placeholderSize;
    })) << "the stickers' pictures did not come";

    // The manage entry reports index 0 of tab 1; a pack sticker its record.
    ASSERT_TRUE(driver->tap(panel->bottomBarToolBtnArray[1]));
    // Choosing a tab moves the main area, so layout has to run before a sticker on that tab is
    // tapped.
    driver->layout();
    ASSERT_TRUE(driver->tap(stickerView(1, 0)));
    ASSERT_TRUE(driver->tap(panel->bottomBarToolBtnArray[2]));
    driver->layout();
    ASSERT_TRUE(driver->tap(stickerView(2, 1)));
    // The pack's page as a person sees it.
    EXPECT_FALSE(driver->writeSnapshot("pack-tab").empty());
    ASSERT_EQ(host->calls.size(), 2u);
    EXPECT_EQ(host->calls[0].zuIndex, 1);
    EXPECT_EQ(host->calls[0].index, 0);
    EXPECT_EQ(host->calls[0].record, (json{{"url", "first_jian"}}));
    EXPECT_EQ(host->calls[1].zuIndex, 2);
    // A pack tab has no manage entry, so index 1 is the pack's second item.
    EXPECT_EQ(host->calls[1].index, 1);
    EXPECT_EQ(host->calls[1].record["fileUrl"], firstItems[1]["fileUrl"]);

    // A pack added in the store: the panel gains its tab and is back on the
    // emoji tab.
    ask([&](ZPServer& s, const auto& to) { s.emoticons().AddEmjioListToMineWithCustomEmoId(idOf(second), to); });
    platform::post(zpemoticon::kUpdateMyDownloadEmjioAddNotification);
    ASSERT_TRUE(waitForPanel([&] { return panel->bottomBarToolBtnArray.size() == 4; }));
    EXPECT_EQ(panel->selIndex, 0);
    EXPECT_EQ(idOf(panel->ZuGifEmotDataArray[1]), idOf(second));

    // A sticker collected in a chat.
    collect(second.at("imEmojiStoreListInfo")[1].at("fileUrl").get<std::string>());
    platform::post(zpemoticon::kFavoritesRefreshNotification);
    // The manage entry and three stickers make four records, while the user's own favourites hold
    // just the three.
    ASSERT_TRUE(waitForPanel([&] { return panel->MyEmotIconDataArray.size() == 4; }));
    EXPECT_EQ(ZPServer::sharedServer().myself->profile().favorites.size(), 3u);
    // A collected sticker goes into the existing collected tab, so the tab count stays at four.
    ASSERT_TRUE(waitForPanel([&] { return panel->bottomBarToolBtnArray.size() == 4; }));

    // A pack removed.
    ask([&](ZPServer& s, const auto& to) { s.emoticons().deleteMyEmjioListWithCustomEmoId(idOf(first), to); });
    platform::post(zpemoticon::kUpdateMyDownloadEmjioNotification);
    ASSERT_TRUE(waitForPanel([&] { return panel->bottomBarToolBtnArray.size() == 3; }));
    // With the first pack gone, the second moves up to index 0.
    EXPECT_EQ(idOf(panel->ZuGifEmotDataArray[0]), idOf(second));
}

} // namespace
