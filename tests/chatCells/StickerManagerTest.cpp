// The collected-sticker manager: ticks in tick order, what one delete sends
// (to a scripted server, and to the development server's real list), the
// limit of 100, nothing sent with nothing to delete, and stickers whose
// addresses end in the same file name keeping their own pictures.

#include "HZStickerScreensTestSupport.h"

#include "Button.h"
#include "HZEmotManagerCell.h"
#include "HZEmoticonDetailViewController.h"
#include "HZShowEmotCollectionViewCell.h"
#include "ImageView.h"
#include "Md5.h"
#include "NotificationCenter.h"
#include "ZPEmoticonNotifications.h"
#include "PixelProbe.h"

#include <optional>

namespace {

using nlohmann::json;

// Opens the real manager screen, taps its items and its delete button, and judges the result from
// outside: the requests a server received, the toasts shown, the reload notices counted, and the
// grid and title afterwards. A test that wants to read the form it sent first switches the API
// client to the scripted server; the hundred-limit and failed-delete tests stay on the development
// server and compare with the list it still holds. Changes arrive after a server's answer, so the
// tests wait for the outcome, then settle and check exact counts, which catches a duplicate
// request or notice.
class StickerManagerTest : public HZStickerScreensTest {
protected:
    // Points the API client at the scripted server, which confirms every
    // delete.
    void useScriptedServer() {
        server().config->apiUrl = http.url("/config");
        // A resultCode of 1 is what makes the manager treat the delete as done: the success toast,
        // the refresh notice and the shorter grid all depend on it.
        http.reply("POST", "/user/emoji/delete", TestReply::json(R"({"resultCode":1})"));
    }
    // Sees just what reached the scripted server. Tests on the development server must use
    // servedCount instead.
    std::vector<RecordedRequest> deletes() const { return http.requestsTo("/user/emoji/delete"); }

    // Counts the panel's reload notices while the test runs.
    void countRefreshes() {
        // The callback writes into this fixture, so the token is kept as a member beside the
        // counter. Without a call to this method the counter stays at 0 whatever is posted.
        refreshToken_ = platform::observe(
            zpemoticon::kFavoritesRefreshNotification, [this](const platform::Notification&) { ++refreshes; });
    }

    // Shared by all the cases of a table-driven test, so it must be set back to 0 before each
    // case.
    int refreshes = 0;

private:
    platform::ObserverToken refreshToken_;
};

json stickerRecord(const std::string& id, const std::string& url) {
    json record = {{"url", url}};
    // An empty id leaves the key out altogether instead of storing an empty string, which is how
    // the tests make a sticker that cannot be named in a delete.
    if (!id.empty()) record["emojiId"] = id;
    return record;
}

TEST_F(StickerManagerTest, TheManageEntryIsCountedOutAndCannotBeTicked) {
    auto manager = openManager(json::array());
    EXPECT_EQ(manager->title(), "添加的单个表情(0)");
    // Even an empty list gives one item, the manage entry at index 0, while the title counts
    // stickers alone. Everywhere below, items are therefore stickers plus one.
    ASSERT_EQ(manager->collectionView->numberOfItems(0), 1);
    auto entry = std::dynamic_pointer_cast<HZEmotManagerCell>(
        manager->collectionView->cellForItem(platform::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->choseBtn->isHidden());
    ASSERT_TRUE(entry->contentImageView->image());
    EXPECT_TRUE(PixelProbe::samePicture(entry->contentImageView->image(), QV_SkinManage::imageNamed("icon_emot_jian")));
    // The tap's own result is not checked; what counts is that no tick is recorded and the button
    // keeps its plain label without a number.
    tapItem(*manager->collectionView, 0);
    EXPECT_TRUE(manager->selDataArray.empty());
    EXPECT_EQ(driver->textOf(manager->deleteBtn), "删除");
}

// What one delete sends for a sequence of taps on items (1-based, the
// manage entry being 0).
TEST_F(StickerManagerTest, TheDeleteSendsTheTickedIdsInTickOrderAndNothingWithoutIds) {
    useScriptedServer();
    countRefreshes();
    struct Case {
        const char* label;
        std::vector<int> taps;
        std::optional<std::string> sent; // nullopt: nothing is sent
        int left;                        // stickers left in the grid
    };
    // Item 4 is the record without an id. The grid loses what was sent, not what was ticked: taps
    // 1, 4, 3 tick three stickers but send "e1,e3", so 4 - 2 = 2 stay, the ticked one without an
    // id among them.
    const std::vector<Case> cases = {
        {"three ticked, the second unticked", {1, 2, 3, 2}, "e1,e3", 2},
        {"ticked backwards", {3, 1}, "e3,e1", 2},
        {"a ticked record without an id is skipped", {1, 4, 3}, "e1,e3", 2},
        {"nothing ticked", {}, std::nullopt, 4},
        {"ticked and unticked again", {2, 2}, std::nullopt, 4},
        {"only records without an id", {4}, std::nullopt, 4},
    };
    const std::string url = http.url("/still.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Requests, toasts and the notice count outlive a turn of the loop. Left uncleared, an
        // earlier case's delete would satisfy this case's wait or break its checks for silence.
        http.clearRequests();
        shell.toasts.clear();
        refreshes = 0;
        auto manager = openManager(json::array({stickerRecord("e1", url), stickerRecord("e2", url + "?2"),
                                                stickerRecord("e3", url + "?3"), stickerRecord("", url + "?4")}));
        for (int item : c.taps) ASSERT_TRUE(tapItem(*manager->collectionView, item)) << item;
        settle(1.2); // past the delete button's one-second guard
        tapDelete(*manager);
        if (c.sent) {
            // The wait accepts one request or more, and needs the notice too, so that the answer
            // has been handled. The next line then narrows it to exactly one.
            ASSERT_TRUE(runUntil([&] { return !deletes().empty() && refreshes == 1; }));
            ASSERT_EQ(deletes().size(), 1u);
            EXPECT_EQ(deletes().front().formValue("emojiId"), *c.sent);
            EXPECT_EQ(shell.toasts, std::vector<std::string>{"删除成功"});
        } else {
            // Something that must not happen cannot be waited for, so time is given for a stray
            // request or toast to turn up before the checks.
            settle();
            EXPECT_TRUE(deletes().empty());
            EXPECT_TRUE(shell.toasts.empty());
            EXPECT_EQ(refreshes, 0);
        }
        settle();
        EXPECT_EQ(manager->collectionView->numberOfItems(0), c.left + 1);
        EXPECT_EQ(manager->title(), "添加的单个表情(" + std::to_string(c.left) + ")");
        // Closes this case's screen before the next case opens its own.
        manager->actionQuit();
        settle();
    }
}

TEST_F(StickerManagerTest, DeletesAHundredInOneRequestAndRefusesAHundredAndOne) {
    countRefreshes();
    // 101 is the smallest count over the limit. The numbered addresses keep the stickers distinct,
    // and an id above 0 shows that the server stored each one.
    for (int i = 0; i < 101; ++i) ASSERT_GT(collectSticker(dev->baseUrl() + "no/such/sticker" + std::to_string(i)), 0);
    auto manager = openManager(collectedRecords());
    EXPECT_EQ(manager->title(), "添加的单个表情(101)");
    auto& grid = *manager->collectionView;
    for (int item = 1; item <= 101; ++item) ASSERT_TRUE(tapItem(grid, item)) << item;
    ASSERT_EQ(manager->selDataArray.size(), 101u);

    // A ticked item scrolled away and back still shows its tick.
    grid.scrollToItem(platform::IndexPath::forItem(1, 0), platform::CollectionViewScrollPosition::Start, false);
    driver->layout();
    // This cell is kept and looked at again after the untick below, so the grid must not be
    // scrolled in between.
    auto first = std::dynamic_pointer_cast<HZEmotManagerCell>(grid.cellForItem(platform::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->choseBtn->isSelected());

    settle(1.2);
    tapDelete(*manager);
    settle();
    // The refusal happens before anything is sent, and the ticks survive it, so unticking a single
    // sticker is enough to try again.
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"不能超过100个"});
    EXPECT_EQ(servedCount("user/emoji/delete"), 0u);
    EXPECT_EQ(manager->selDataArray.size(), 101u);

    // The first ticked is unticked; the other hundred go in one request.
    ASSERT_TRUE(tapItem(grid, 1));
    EXPECT_FALSE(first->choseBtn->isSelected());
    // The refused press was a press as well, so the button's guard has to run out again before the
    // next one.
    settle(1.2);
    tapDelete(*manager);
    ASSERT_TRUE(servedAtLeast("user/emoji/delete", 1));
    ASSERT_TRUE(runUntil([&] { return refreshes == 1; }));
    settle();
    EXPECT_EQ(servedCount("user/emoji/delete"), 1u);
    EXPECT_EQ(served().back(), "user/emoji/delete ok");
    EXPECT_EQ(shell.toasts.back(), "删除成功");
    const json left = collectedRecords();
    ASSERT_EQ(left.size(), 1u);
    // Index 1 on the screen matches index 0 on the server, because the manage entry takes the
    // first place in the screen's list. The sticker left is the one that was unticked.
    EXPECT_EQ(left.front()["url"], manager->dataArray[1]["url"]);
    EXPECT_EQ(manager->collectionView->numberOfItems(0), 2);
    EXPECT_TRUE(manager->selDataArray.empty());
    EXPECT_EQ(manager->title(), "添加的单个表情(1)");
}

TEST_F(StickerManagerTest, AFailedDeleteShowsTheServersMessageAndKeepsTheTicks) {
    countRefreshes();
    const int64_t id = collectSticker(dev->baseUrl() + "no/such/sticker");
    auto records = collectedRecords();
    // An id the server does not have for this user.
    records.push_back(stickerRecord(std::to_string(id + 1000), dev->baseUrl() + "no/such/other"));
    auto manager = openManager(records);
    ASSERT_TRUE(tapItem(*manager->collectionView, 1));
    ASSERT_TRUE(tapItem(*manager->collectionView, 2));
    settle(1.2);
    tapDelete(*manager);
    ASSERT_TRUE(runUntil([&] { return servedCount("user/emoji/delete") == 1 && !shell.toasts.empty(); }));
    settle();
    // The wording belongs to the server, so the test asks just that it is not the success text.
    EXPECT_NE(shell.toasts.front(), "删除成功");
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(manager->selDataArray.size(), 2u);
    EXPECT_EQ(manager->collectionView->numberOfItems(0), 3);
    // The valid id was in the same request, yet its sticker is still there: one unknown id makes
    // the whole delete fail, not a part of it.
    EXPECT_EQ(collectedRecords().size(), 1u);
}

// Two GIFs served at addresses that end in the same file name: each grid
// item shows its own, both through the sticker loader's cache.
TEST_F(StickerManagerTest, StickersWhoseAddressesShareAFileNameKeepTheirOwnPictures) {
    constexpr imagetest::Rgba kRed{220, 30, 30, 255};
    constexpr imagetest::Rgba kBlue{40, 60, 230, 255};
    http.reply("GET", "/a/sticker.gif", gifReply(solidGif(kRed)));
    http.reply("GET", "/b/sticker.gif", gifReply(solidGif(kBlue)));
    const std::string red = http.url("/a/sticker.gif");
    const std::string blue = http.url("/b/sticker.gif");

    // A failed ASSERT in here leaves the lambda, not the test, so the lines after a call still
    // run.
    const auto expectOwnPictures = [&](const std::shared_ptr<platform::ImageView>& first,
                                       const std::shared_ptr<platform::ImageView>& second) {
        // The centre colour means something once the GIF has loaded, and a running animation is
        // the sign of that.
        ASSERT_TRUE(runUntil([&] { return first->isAnimating() && second->isAnimating(); }));
        EXPECT_TRUE(PixelProbe::near(centreColour(*first), imagetest::toColor(kRed), 0.1))
            << PixelProbe::describe(centreColour(*first));
        EXPECT_TRUE(PixelProbe::near(centreColour(*second), imagetest::toColor(kBlue), 0.1))
            << PixelProbe::describe(centreColour(*second));
    };

    {
        SCOPED_TRACE("the manager");
        auto manager = openManager(json::array({stickerRecord("1", red), stickerRecord("2", blue)}));
        auto cellAt = [&](int item) {
            return std::dynamic_pointer_cast<HZEmotManagerCell>(
                manager->collectionView->cellForItem(platform::IndexPath::forItem(item, 0)));
        };
        ASSERT_TRUE(cellAt(1) && cellAt(2));
        expectOwnPictures(cellAt(1)->contentImageView, cellAt(2)->contentImageView);
        ASSERT_TRUE(tapItem(*manager->collectionView, 2));
        EXPECT_FALSE(driver->writeSnapshot("sticker_manager").empty());
        manager->actionQuit();
        settle();
    }
    // The cache file is named after the MD5 of the whole address. Naming it by the last part would
    // give both addresses "sticker.gif", and the second picture would replace the first.
    for (const auto& url : {red, blue}) {
        const std::string path = ZPAnimatedImageLoader::cachePathForURL(url);
        EXPECT_EQ(path, platform::AppPaths::caches() + "/" + platform::md5Hex(url) + ".gif");
        EXPECT_TRUE(platform::FileSystem::exists(path)) << url;
    }
    {
        SCOPED_TRACE("a pack's grid, from the cache");
        // With the record emptied here, the count of 0 at the end proves that both pictures came
        // from the files the manager left behind. This block therefore has to follow the
        // manager's.
        http.clearRequests();
        auto detail = std::make_shared<HZEmoticonDetailViewController>();
        // Pack records hold the address under "fileUrl", not "url", and this grid has no manage
        // entry, so its items start at 0.
        detail->dataArray = json::array({{{"fileUrl", red}}, {{"fileUrl", blue}}});
        detail->setTitle("Pack");
        pushAndSettle(detail);
        auto cellAt = [&](int item) {
            return std::dynamic_pointer_cast<HZShowEmotCollectionViewCell>(
                detail->collectionView->cellForItem(platform::IndexPath::forItem(item, 0)));
        };
        ASSERT_TRUE(cellAt(0) && cellAt(1));
        expectOwnPictures(cellAt(0)->iconImageView, cellAt(1)->iconImageView);
        EXPECT_EQ(http.requestCount(), 0u);
    }
}

} // namespace
