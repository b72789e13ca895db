// The emoticon panel on the built constants database and pictures: the
// emoji pages, the sticker tabs from a scripted API server, taps, swipes,
// the notifications that rebuild it, and a snapshot of its first page.

#include "EmoticonPanelTestSupport.h"

#include "appShell/ui/ShellTestSupport.h"

#include "DeviceInfo.h"
#include "HttpClient.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "UiTestDriver.h"
#include "Window.h"
#include "ZPEmoticonNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using json = nlohmann::json;

// Fixture with a scripted server. Replies have to be in place before the panel is made or a
// notification is posted, because those are the moments the panel asks for its lists. Tests then
// wait on request counts and read the panel's public arrays.
class EmoticonPanelTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        ::unsetenv("ZPCHAT_RESOURCES");
        QV_ZPConstant::resetForTesting();
        // The default is no collected stickers and no packs, so a test scripts just the lists it
        // needs.
        replyCollected(json::array());
        replyPacks(json::array({{{"imEmojiStore", json::array()}}}));
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        panelDriver = std::make_unique<UiTestDriver>(*window);
    }
    void TearDown() override {
        // The driver is null if SetUp stopped early. The snapshot comes before the panel is
        // released, while there is still something to draw.
        if (HasFailure() && panelDriver) panelDriver->writeSnapshot("failure");
        panel.reset();
        panelDriver.reset();
        window.reset();
        QV_ZPConstant::resetForTesting();
        platform::DeviceInfo::setPreferredLanguagesForTesting({});
        ShellHttpTest::TearDown();
    }

    void replyCollected(const json& list) {
        // Result code 1 marks success; the failure test answers with 0 instead. A second call
        // changes the answer for the requests that follow, which the notification tests rely on.
        http.reply("POST", "/user/emoji/list", TestReply::json(json{{"resultCode", 1}, {"data", list}}.dump()));
    }
    void replyPacks(const json& list) {
        // The list is the outer array: packs go one level down, under "imEmojiStore" of its
        // record.
        http.reply("POST", "/user/emojiUserList/page",
                   TestReply::json(json{{"resultCode", 1}, {"data", list}}.dump()));
    }
    // Counts over the whole test, not since the last call, so each further round waits for a
    // higher total.
    size_t requestsTo(const std::string& path) const { return http.requestsTo(path).size(); }

    // The app's panel on the window, with the recording host; waits until
    // both lists came (`replies` rounds of the collected list and the packs).
    void makePanel(platform::Rect frame = emojiViewController::standardFrame()) {
        // The panel asks for its lists without further prompting, so the replies must be scripted
        // before this.
        panel = emojiViewController::initWithFrame(frame);
        panel->delegate = host;
        window->addSubview(panel);
        ASSERT_TRUE(waitForLists(1));
    }
    bool waitForLists(size_t rounds) {
        // Both paths are counted because the packs are asked for after the collected list: between
        // the two there can be a moment with no active request, which on its own would look like
        // the end.
        const bool got = answered(
            [&] { return requestsTo("/user/emoji/list") >= rounds && requestsTo("/user/emojiUserList/page") >= rounds; });
        panelDriver->layout();
        return got;
    }
    // Waits (real time) until the requests are in and so are their answers:
    // the client lets a request go only once its reply's handler has run
    // on the main loop. Then what the handlers queued runs while the manual
    // clock moves on by 0.3 s.
    bool answered(const std::function<bool()>& requested) {
        const bool got = runUntil([&] { return requested() && platform::HttpClient::shared().activeCount() == 0; });
        // The clock moves in small steps with the main loop drained after each, so work that
        // becomes due early can queue more within the same 0.3 s. The limit of 50 turns per step
        // keeps work that requeues itself from looping forever.
        for (double moved = 0; moved < 0.3; moved += kSessionClockStep) {
            clock->advance(kSessionClockStep);
            for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
            }
        }
        return got;
    }
    size_t tabCount() const { return panel->bottomBarToolBtnArray.size(); }
    std::shared_ptr<platform::View> stickerView(size_t tab, size_t index) const {
        return emoticonPanelStickerView(*panel, tab, index);
    }
    // Goes through a real tap on the tab button, so the panel's own selection code runs. The
    // layout afterwards puts the stickers in place for the next tap.
    void showTab(size_t tab) {
        ASSERT_LT(tab, tabCount());
        ASSERT_TRUE(panelDriver->tap(panel->bottomBarToolBtnArray[tab]));
        panelDriver->layout();
    }

    // Builds one pack record whose name is also its id. pack("nine", 9, base) gives stickers named
    // nine0 to nine8 with files file0.gif to file8.gif. The items start as an explicit array, so a
    // pack of 0 stickers carries an empty list and not null.
    static json pack(const std::string& name, int stickers, const std::string& base) {
        json items = json::array();
        for (int i = 0; i < stickers; ++i)
            items.push_back({{"thumbnailUrl", base + "/thumb" + std::to_string(i) + ".gif"},
                             {"emoMean", name + std::to_string(i)},
                             {"fileUrl", base + "/file" + std::to_string(i) + ".gif"}});
        return {{"emoPackId", name},
                {"emoPackName", name},
                {"emoPackThumbnailUrl", base + "/" + name + ".gif"},
                {"imEmojiStoreListInfo", items}};
    }

    std::shared_ptr<platform::Window> window;
    std::unique_ptr<UiTestDriver> panelDriver;
    std::shared_ptr<emojiViewController> panel;
    std::shared_ptr<EmoticonPanelTestHost> host = std::make_shared<EmoticonPanelTestHost>();
};

// ---- the emoji pages ----------------------------------------------------------------

TEST_F(EmoticonPanelTest, TheWholeEmojiTableFillsPagesOfSeventeenAndADeleteKeyAt375AndFourteenAt320) {
    struct Case {
        double width;
        int columns;
        double gap;
    };
    // The gap is what the width leaves after 25 points at each side and the 32-point keys, shared
    // between the columns: at 375, (375 - 50 - 6 * 32) / 5 = 26.6; at 414, (414 - 50 - 7 * 32) / 6
    // = 70 / 3.
    for (const Case c : {Case{375, 6, 26.6}, Case{320, 5, (320.0 - 160 - 50) / 4}, Case{414, 7, 70.0 / 3}}) {
        SCOPED_TRACE(c.width);
        makePanel(platform::Rect(0, 0, c.width, emojiViewController::kTallHeight));
        const size_t rows = QV_ZPConstant::sharedConstant().emojiArray().size();
        ASSERT_EQ(rows, panel->imageArray.size());
        const auto keys = emoticonPanelKeys(*panel);
        ASSERT_EQ(keys.emoji.size(), rows);
        // Three rows less the delete key's slot: 17 emoji at 375, 14 at 320 and 20 at 414.
        const size_t perPage = static_cast<size_t>(c.columns) * 3 - 1;
        // Rounds up: with 17 a page, 17 rows give 33 / 17 = 1 page and 18 rows give 34 / 17 = 2.
        const size_t pages = (rows + perPage - 1) / perPage;
        // One delete key a page: the bottom-right one of every full page,
        // and on the last page the one right after the last emoji.
        EXPECT_EQ(keys.deletes.size(), pages);
        for (size_t i = 0; i < rows; ++i) {
            const size_t page = i / perPage;
            const size_t inPage = i % perPage;
            // Emoji run left to right, then down, then on to the next page. At 375, emoji 20 is
            // number 3 of page 1: x = 375 + 25 + 3 * 58.6 = 575.8 and y = 8.
            const platform::Rect expected(static_cast<double>(page) * c.width + 25 +
                                              static_cast<double>(inPage % c.columns) * (32 + c.gap),
                                          8 + static_cast<double>(inPage / c.columns) * 47, 32, 32);
            const auto frame = keys.emoji[i]->frame();
            ASSERT_NEAR(frame.x(), expected.x(), 1e-6) << "emoji " << i;
            ASSERT_NEAR(frame.y(), expected.y(), 1e-6) << "emoji " << i;
            // The tag carries the index in the whole table, not the place on the page.
            ASSERT_EQ(keys.emoji[i]->tag(), emojiViewController::kEmojiKeyTag + static_cast<int>(i));
        }
        // Each full page's delete key sits in its bottom-right slot.
        for (size_t page = 0; page + 1 < pages; ++page) {
            const auto frame = keys.deletes[page]->frame();
            // At 375 this slot is x = 25 + 5 * 58.6 = 318, y = 102 within its page.
            EXPECT_NEAR(frame.x(), static_cast<double>(page) * c.width + 25 + (c.columns - 1) * (32 + c.gap), 1e-6);
            EXPECT_NEAR(frame.y(), 8 + 2 * 47, 1e-6);
        }
        EXPECT_NEAR(panel->ScrollViewArray[0]->contentSize().width, c.width * static_cast<double>(pages), 1e-6);
        EXPECT_EQ(panel->pageControlArray.at(0)->numberOfPages(), static_cast<int>(pages));
        // The next pass puts a new panel on the same window, so the old one is taken off first.
        panel->removeFromSuperview();
    }
}

TEST_F(EmoticonPanelTest, TheClosingDeleteKeyFollowsTheLastEmojiOnItsPage) {
    struct Case {
        int rows;
        size_t pages;
        // The closing delete key's slot on the last page: column, row.
        int column, row;
        size_t deletes;
    };
    // 6 ends the first row: the key opens the next. 17 fills a page but
    // its last slot. 18 puts one emoji on a second page.
    for (const Case c : {Case{6, 1, 0, 1, 1}, Case{5, 1, 5, 0, 1}, Case{17, 1, 5, 2, 1}, Case{18, 2, 1, 0, 2}}) {
        SCOPED_TRACE(c.rows);
        // The resources must be set up before the reset: the reset drops the constants already
        // loaded, and the panel then reads a table of c.rows emoji. The object lives to the end of
        // the pass, so it covers the panel's whole use.
        EmoticonPanelResources resources(c.rows);
        QV_ZPConstant::resetForTesting();
        makePanel();
        const auto keys = emoticonPanelKeys(*panel);
        ASSERT_EQ(keys.emoji.size(), static_cast<size_t>(c.rows));
        ASSERT_EQ(keys.deletes.size(), c.deletes);
        // Delete keys are listed in page order, so the last one is the closing key.
        const auto closing = keys.deletes.back()->frame();
        // With 18 rows the second page holds one emoji, so the key is at x = 375 + 25 + 58.6 =
        // 458.6, y = 8. With 17 it is at x = 318, y = 102 on the first page.
        EXPECT_NEAR(closing.x(), static_cast<double>(c.pages - 1) * 375 + 25 + c.column * (32 + 26.6), 1e-6);
        EXPECT_NEAR(closing.y(), 8 + c.row * 47, 1e-6);
        EXPECT_EQ(panel->pageControlArray.at(0)->numberOfPages(), static_cast<int>(c.pages));
        panel->removeFromSuperview();
    }
}

TEST_F(EmoticonPanelTest, AnEmptyEmojiTableGivesOnePageWithoutKeysAndVisibleDots) {
    EmoticonPanelResources resources(0);
    QV_ZPConstant::resetForTesting();
    makePanel();
    EXPECT_TRUE(panel->imageArray.empty());
    const auto keys = emoticonPanelKeys(*panel);
    EXPECT_TRUE(keys.emoji.empty());
    EXPECT_TRUE(keys.deletes.empty());
    // No rows would round up to zero pages, yet the group keeps the width of one.
    EXPECT_DOUBLE_EQ(panel->ScrollViewArray[0]->contentSize().width, 375);
    ASSERT_FALSE(panel->pageControlArray.empty());
    EXPECT_EQ(panel->pageControlArray[0]->numberOfPages(), 1);
    EXPECT_FALSE(panel->pageControlArray[0]->isHidden());
}

TEST_F(EmoticonPanelTest, AnEmojiTapPassesTheEnglishCodeInEveryLanguageAndTheDeleteKeyDeletes) {
    for (const char* language : {"zh-Hans-CN", "en-US"}) {
        SCOPED_TRACE(language);
        platform::DeviceInfo::setPreferredLanguagesForTesting({language});
        QV_ZPConstant::resetForTesting();
        // The host is shared by both passes, so the calls of the first must not count in the
        // second.
        host->calls.clear();
        makePanel();
        const auto rows = QV_ZPConstant::sharedConstant().emojiArray();
        const auto keys = emoticonPanelKeys(*panel);
        ASSERT_GT(keys.emoji.size(), 2u);
        // Row 1 is tapped, so a handler that reported the first row every time would fail. Both
        // keys tapped are on the first page, which is in view without scrolling.
        ASSERT_TRUE(panelDriver->tap(keys.emoji[1]));
        ASSERT_TRUE(panelDriver->tap(keys.deletes[0]));
        ASSERT_EQ(host->calls.size(), 2u);
        EXPECT_EQ(host->calls[0].operation, "select");
        EXPECT_EQ(host->calls[0].imageName, rows[1]["filename"].get<std::string>());
        // The expected code is the English one on the Chinese pass too.
        EXPECT_EQ(host->calls[0].shortName, "[" + rows[1]["english"].get<std::string>() + "]");
        EXPECT_EQ(host->calls[1].operation, "delete");
        panel->removeFromSuperview();
    }
}

TEST_F(EmoticonPanelTest, TheSendKeyPostsItsNotificationAndTheStoreButtonReportsToTheHost) {
    makePanel();
    int sent = 0;
    auto token = platform::observe(
        zpemoticon::kSendInputNotification, [&](const platform::Notification& n) {
            EXPECT_FALSE(n.object.has_value());
            ++sent;
        });
    ASSERT_TRUE(panelDriver->tap(panel->sendButton));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(panel->sendButton->currentTitle(), localized("ZP_Send"));
    ASSERT_TRUE(panelDriver->tap(panel->addButton));
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0].operation, "add");
}

// ---- the sticker tabs ----------------------------------------------------------------

TEST_F(EmoticonPanelTest, TheCollectedListAndThePacksBecomeTabsAndTheFavouritesAreKept) {
    const std::string base = http.baseUrl() + "/stickers";
    // Three kinds of entry: a full record, one with a null url, and a plain string. The null url
    // stays in the list; the string is dropped.
    replyCollected(json::array({{{"url", base + "/a.gif"}, {"emojiId", "11"}},
                                {{"url", nullptr}, {"emojiId", "12"}},
                                "not a record"}));
    replyPacks(json::array({{{"imEmojiStore", json::array({pack("nine", 9, base), pack("none", 0, base)})}}}));
    makePanel();

    // The favourites as the server listed them (the bad entry dropped),
    // behind the manage entry.
    const auto& me = ZPServer::sharedServer().myself;
    ASSERT_TRUE(me);
    ASSERT_EQ(me->profile().favorites.size(), 2u);
    EXPECT_EQ(me->profile().favorites[0]["emojiId"], "11");
    // The manage entry and the two kept records.
    ASSERT_EQ(panel->MyEmotIconDataArray.size(), 3u);
    EXPECT_EQ(panel->MyEmotIconDataArray[0], (json{{"url", "first_jian"}}));
    // The list was asked for by me, the packs after it.
    const auto listed = http.requestsTo("/user/emoji/list");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].formValue("userId"), kMe);
    EXPECT_EQ(listed[0].formValue("pageIndex"), "0");

    // The emoji, the collected stickers and one tab for each pack, the pack without stickers
    // included.
    ASSERT_EQ(tabCount(), 4u);
    ASSERT_EQ(panel->ScrollViewArray.size(), 4u);
    ASSERT_EQ(panel->pageControlArray.size(), 4u);
    EXPECT_DOUBLE_EQ(panel->mainScrollView->contentSize().width, 375 * 4);
    EXPECT_DOUBLE_EQ(panel->biaoqingScrollView->contentSize().width, 44 * 2 + 132 + 55);
    EXPECT_EQ(panel->bottomBarToolBtnArray[2]->className(), "HZBiaoQingBottomToolBtn");
    EXPECT_EQ(panel->bottomBarToolBtnArray[3]->tag(), 103);

    // The collected group: one page, dots hidden, the manage entry drawn.
    EXPECT_TRUE(panel->pageControlArray[1]->isHidden());
    auto manage = stickerView(1, 0);
    ASSERT_TRUE(manage);
    ASSERT_FALSE(manage->subviews().empty());
    EXPECT_EQ(manage->subviews()[0]->accessibilityLabel(), "icon_emot_jian");
    // The record with the null url still gets its view, at index 2 behind the manage entry and the
    // first sticker.
    EXPECT_TRUE(stickerView(1, 2));

    // Nine stickers: two pages, 8 and one at the top left of the second.
    const auto& nine = panel->ScrollViewArray[2];
    EXPECT_DOUBLE_EQ(nine->contentSize().width, 375 * 2);
    EXPECT_EQ(panel->pageControlArray[2]->numberOfPages(), 2);
    EXPECT_FALSE(panel->pageControlArray[2]->isHidden());
    // Four stickers of 60 in a row leave 375 - 240 = 135, shared by five equal gaps, the two edges
    // included: u = 27.
    const double u = (375.0 - 240) / 5;
    ASSERT_EQ(nine->subviews().size(), 2u);
    // A page takes two rows of four, so nine stickers split into 8 and 1.
    EXPECT_EQ(nine->subviews()[0]->subviews().size(), 8u);
    ASSERT_EQ(nine->subviews()[1]->subviews().size(), 1u);
    const auto last = nine->subviews()[1]->subviews()[0];
    EXPECT_EQ(last->tag(), 208);
    EXPECT_EQ(last->frame(), platform::Rect(u, 8, 60, 68));
    // Index 7 is column 3 of the second row: x = 27 + 3 * 87 = 288, y = 8 + 76 = 84.
    EXPECT_EQ(stickerView(2, 7)->frame(), platform::Rect(u + 3 * (60 + u), 8 + 76, 60, 68));
    // A pack without stickers: a tab and an empty group.
    EXPECT_TRUE(panel->ScrollViewArray[3]->subviews().empty());
}

TEST_F(EmoticonPanelTest, StickerTapsReportTheTabTheIndexAndTheRecord) {
    const std::string base = http.baseUrl() + "/stickers";
    replyCollected(json::array({{{"url", base + "/a.gif"}, {"emojiId", "11"}}}));
    replyPacks(json::array({{{"imEmojiStore", json::array({pack("nine", 9, base)})}}}));
    makePanel();

    showTab(1);
    EXPECT_EQ(panel->selIndex, 1);
    // Each tab's group is one panel width along the main area, so tab 1 starts at 375.
    EXPECT_DOUBLE_EQ(panel->mainScrollView->contentOffset().x, 375);
    ASSERT_TRUE(panelDriver->tap(stickerView(1, 0)));
    ASSERT_TRUE(panelDriver->tap(stickerView(1, 1)));
    showTab(2);
    EXPECT_EQ(panel->selIndex, 2);
    ASSERT_TRUE(panelDriver->tap(stickerView(2, 3)));
    ASSERT_EQ(host->calls.size(), 3u);
    EXPECT_EQ(host->calls[0].zuIndex, 1);
    EXPECT_EQ(host->calls[0].index, 0);
    EXPECT_EQ(host->calls[0].record, (json{{"url", "first_jian"}}));
    // Collected indexes count the manage entry, so the first real sticker reports 1.
    EXPECT_EQ(host->calls[1].index, 1);
    EXPECT_EQ(host->calls[1].record["emojiId"], "11");
    EXPECT_EQ(host->calls[2].zuIndex, 2);
    // Pack indexes start at the first sticker, so index 3 matches file3.gif.
    EXPECT_EQ(host->calls[2].index, 3);
    EXPECT_EQ(host->calls[2].record["fileUrl"], base + "/file3.gif");

    // No host: a tap does nothing.
    panel->delegate.reset();
    // The tap still has to land on the view; what shows that nothing was reported is the call
    // count staying at 3.
    ASSERT_TRUE(panelDriver->tap(stickerView(2, 0)));
    EXPECT_EQ(host->calls.size(), 3u);
}

TEST_F(EmoticonPanelTest, ASwipeSelectsTheTabItEndsOnAndMovesTheDots) {
    const std::string base = http.baseUrl() + "/stickers";
    replyPacks(json::array({{{"imEmojiStore", json::array({pack("nine", 9, base)})}}}));
    makePanel();
    // The main area on the first pack's group, that group on its second
    // page.
    panel->mainScrollView->setContentOffset(platform::Point{375 * 2, 0});
    panel->ScrollViewArray[2]->setContentOffset(platform::Point{375, 0});
    // Setting an offset from code is not a swipe, so the end of scrolling is reported by hand. The
    // panel works from the offsets: 750 / 375 = tab 2 in the main area, and 375 / 375 = page 1 in
    // that group.
    panel->scrollViewDidEndDecelerating(*panel->ScrollViewArray[2]);
    EXPECT_EQ(panel->selIndex, 2);
    EXPECT_EQ(panel->pageControlArray[2]->currentPage(), 1);
    EXPECT_TRUE(panel->bottomBarToolBtnArray[2]->isSelected());
    EXPECT_FALSE(panel->bottomBarToolBtnArray[0]->isSelected());

    // A real swipe on the emoji group moves its dots to page 2.
    showTab(0);
    const auto frame = panelDriver->frameInWindow(*panel->ScrollViewArray[0]);
    // The drag goes 260 points left, more than half of the 375-point page. It starts at y = 160,
    // below the last row of keys, which ends at 102 + 32 = 134, so it does not begin on a key.
    panelDriver->pan(platform::Point{frame.x() + 300, frame.y() + 160}, platform::Point{frame.x() + 40, frame.y() + 160},
                     0.2, 8);
    // Gives the scroll time to settle on a page before the offset is compared exactly.
    panelDriver->wait(1.5);
    EXPECT_DOUBLE_EQ(panel->ScrollViewArray[0]->contentOffset().x, 375);
    EXPECT_EQ(panel->pageControlArray[0]->currentPage(), 1);
    // Paging inside the emoji group leaves the chosen tab alone.
    EXPECT_EQ(panel->selIndex, 0);
}

TEST_F(EmoticonPanelTest, TheThreeNotificationsAskAgainAndEachRebuildReturnsToTheEmojiTab) {
    const std::string base = http.baseUrl() + "/stickers";
    replyPacks(json::array({{{"imEmojiStore", json::array({pack("one", 1, base)})}}}));
    makePanel();
    ASSERT_EQ(tabCount(), 3u);

    // A sticker collected: the list and then the packs again.
    replyCollected(json::array({{{"url", base + "/b.gif"}, {"emojiId", "21"}}}));
    // Both new answers are scripted before the notification, which makes the panel ask at once.
    replyPacks(json::array({{{"imEmojiStore", json::array({pack("one", 1, base), pack("two", 2, base)})}}}));
    // The emoji tab left on its third page, as a swipe leaves it.
    const auto emojiGroup = panel->ScrollViewArray[0];
    emojiGroup->setContentOffset(platform::Point{375 * 2, 0});
    // Moving the offset from code does not stand for the dots, so they are put on page 2
    // separately; both must be back at 0 after the rebuild.
    panel->pageControlArray[0]->setCurrentPage(2);
    // Leaves the emoji tab, so that the later check for tab 0 proves a return.
    showTab(2);
    platform::post(zpemoticon::kFavoritesRefreshNotification);
    // Round 1 was the panel's first load; round 2 comes from the notification.
    ASSERT_TRUE(waitForLists(2));
    // Back on the first emoji page, with its dots.
    EXPECT_DOUBLE_EQ(panel->ScrollViewArray[0]->contentOffset().x, 0);
    EXPECT_EQ(panel->pageControlArray[0]->currentPage(), 0);
    // The emoji group must still hang in the main area after the rebuild, not just be listed in
    // the array.
    EXPECT_EQ(panel->ScrollViewArray[0]->superview().get(), panel->mainScrollView.get());
    EXPECT_EQ(panel->MyEmotIconDataArray.size(), 2u);
    EXPECT_EQ(tabCount(), 4u);
    EXPECT_EQ(panel->selIndex, 0);
    EXPECT_DOUBLE_EQ(panel->mainScrollView->contentOffset().x, 0);
    EXPECT_TRUE(panel->bottomBarToolBtnArray[0]->isSelected());

    // A pack added, then one removed: the packs alone.
    replyPacks(json::array({{{"imEmojiStore", json::array({pack("one", 1, base), pack("two", 2, base),
                                                         pack("three", 3, base)})}}}));
    showTab(3);
    platform::post(zpemoticon::kUpdateMyDownloadEmjioAddNotification);
    // The third request for packs. The collected list stays at two requests below, which shows
    // that this notification does not ask for it.
    ASSERT_TRUE(answered([&] { return requestsTo("/user/emojiUserList/page") >= 3; }));
    EXPECT_EQ(requestsTo("/user/emoji/list"), 2u);
    // The emoji tab, the collected tab and three packs.
    EXPECT_EQ(tabCount(), 5u);
    EXPECT_EQ(panel->selIndex, 0);

    // The last pack removed: an empty list takes every pack tab away and
    // leaves the panel on the emoji tab.
    replyPacks(json::array());
    // The selected tab is one that the rebuild takes away, so the panel cannot simply keep its
    // index.
    showTab(4);
    platform::post(zpemoticon::kUpdateMyDownloadEmjioNotification);
    ASSERT_TRUE(answered([&] { return requestsTo("/user/emojiUserList/page") >= 4; }));
    EXPECT_EQ(tabCount(), 2u);
    EXPECT_EQ(panel->ScrollViewArray.size(), 2u);
    EXPECT_EQ(panel->pageControlArray.size(), 2u);
    EXPECT_DOUBLE_EQ(panel->mainScrollView->contentSize().width, 375 * 2);
    EXPECT_EQ(panel->selIndex, 0);
    EXPECT_DOUBLE_EQ(panel->mainScrollView->contentOffset().x, 0);

    // A pack list without a list under "imEmojiStore" changes nothing.
    replyPacks(json::array({{{"imEmojiStore", "none"}}}));
    platform::post(zpemoticon::kUpdateMyDownloadEmjioNotification);
    // Waiting for the fifth answer matters here: the tab count was 2 already, so without it the
    // checks would pass before the reply was handled.
    ASSERT_TRUE(answered([&] { return requestsTo("/user/emojiUserList/page") >= 5; }));
    EXPECT_EQ(tabCount(), 2u);
    EXPECT_EQ(panel->MyEmotIconDataArray.size(), 2u);
}

TEST_F(EmoticonPanelTest, AFailedListKeepsThePagesItHas) {
    const std::string base = http.baseUrl() + "/stickers";
    replyPacks(json::array({{{"imEmojiStore", json::array({pack("one", 1, base)})}}}));
    makePanel();
    ASSERT_EQ(tabCount(), 3u);
    // Result code 0 makes the collected list fail, while the packs' scripted answer is still a
    // good one.
    http.reply("POST", "/user/emoji/list", TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})"));
    platform::post(zpemoticon::kFavoritesRefreshNotification);
    ASSERT_TRUE(answered([&] { return requestsTo("/user/emoji/list") >= 2; }));
    EXPECT_EQ(tabCount(), 3u);
    // The packs are asked for only after a good collected list, so the failure ends the round and
    // the count stays at 1.
    EXPECT_EQ(requestsTo("/user/emojiUserList/page"), 1u);
    // The API client shows the server's message.
    EXPECT_NE(std::find(shell.toasts.begin(), shell.toasts.end(), "busy"), shell.toasts.end());
}

// ---- the snapshot -------------------------------------------------------------------

TEST_F(EmoticonPanelTest, SnapshotOfTheFirstPageHasEveryEmojiInItsKeyAndTheDeleteKeyBottomRight) {
    makePanel();
    panelDriver->layout();
    const std::string path = panelDriver->writeSnapshot("emoticon-panel");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    // The probe reads pixels from an image of the window taken now, so layout has to be finished
    // before this.
    PixelProbe probe(window->snapshot());
    const auto keys = emoticonPanelKeys(*panel);
    // A full first page at this width has 17 emoji; the loop below indexes that many keys.
    ASSERT_GE(keys.emoji.size(), 17u);
    const auto background = platform::Color::rgba(244 / 255.0, 244 / 255.0, 245 / 255.0);
    // Tells colour from grey by the spread between the strongest and weakest channel. The
    // background, 244, 244, 245, spreads by 1 / 255 and does not count; a yellow of 1.0, 0.8, 0.2
    // spreads by 0.8 and does.
    auto coloured = [](platform::Color c) {
        const double hi = std::max({c.red, c.green, c.blue}), lo = std::min({c.red, c.green, c.blue});
        return c.alpha > 0.5 && hi - lo > 0.25;
    };
    // Stops at the first page, since keys of later pages lie outside the visible width.
    for (size_t i = 0; i < 17; ++i) {
        const auto frame = panelDriver->frameInWindow(*keys.emoji[i]);
        // EXPECT lets the loop go on, so one run names every key that came out blank, with its
        // position.
        EXPECT_GT(probe.count(frame, coloured), 20) << "emoji " << i << " at " << frame.x() << "," << frame.y();
    }
    // The delete key: ink in the bottom-right slot, no colour.
    const auto slot = panelDriver->frameInWindow(*keys.deletes[0]);
    const auto panelFrame = panelDriver->frameInWindow(*panel);
    // The bottom-right slot again, x = 318 and y = 102, now shifted by the panel's place in the
    // window.
    EXPECT_NEAR(slot.x(), panelFrame.x() + 25 + 5 * (32 + 26.6), 1e-6);
    EXPECT_NEAR(slot.y(), panelFrame.y() + 8 + 2 * 47, 1e-6);
    // Ink is whatever differs from the background. Together with the colour count of 0 below, it
    // shows that the slot is drawn but holds no coloured emoji.
    EXPECT_FALSE(probe.inkBounds(slot, background).isEmpty());
    EXPECT_EQ(probe.count(slot, coloured), 0);
    // Between the keys the page's own grey.
    EXPECT_TRUE(PixelProbe::near(probe.at(platform::Point{panelFrame.x() + 10, panelFrame.y() + 60}), background));
}

} // namespace
