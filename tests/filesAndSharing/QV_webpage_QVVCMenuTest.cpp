// The web page's menu actions on the real engine: the menu's entries by
// "isThirdPartyLogins", the link card with and without its picture, copy,
// collect and report reaching the server, the browser hand-off, find in
// page, and the text-size steps as the page's computed size.

#include "MenuTestSupport.h"

#include "Application.h"
#include "Label.h"
#include "Pasteboard.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "QV_CustomActionSheetView.h"
#include "QV_ZPReportUser_QVVC.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "Slider.h"
#include "addMsgVC.h"
#include "TextField.h"
#include "TestRun.h"
#include "AppDelegateHooks.h"

#include <cmath>

// Follows the web page's menu actions to the place where their effect shows: the pasteboard, the
// server's recorded requests, the screen that comes up, or the live page as the engine computes
// it. Some cases tap an entry through chooseEntry(), others call the page's handler directly.
// Short messages are caught by a hook and collected in a list, which a test clears before it waits
// for the next one. The clock is manual, so each slide or animation needs a settle() before its
// result is checked.
ZPCHAT_TEST_TIME_LIMIT("WebPageMenuTest", 90);

namespace {

using Json = nlohmann::json;

// "kiwi" twice, on white, in 20-pixel text.
constexpr const char* kMenuPage = R"(<html><head><title>Fruit</title></head>
<body style="margin:0;font-family:sans-serif"><p>A kiwi, a pear and one more kiwi.</p></body></html>)";

class WebPageMenuTest : public MenuTest {
protected:
    // The overlay texts in the order they were shown. The hook set in SetUp() takes the place of
    // the real overlay, so the tests can compare the list exactly.
    std::vector<std::string> messages;
    void SetUp() override {
        MenuTest::SetUp();
        // Both addresses answer with resultCode 1, so collecting and reporting take their success
        // path.
        for (const char* path : {"/user/emoji/add", "/user/report"})
            http.reply("POST", path, TestReply::json(R"({"resultCode":1})"));
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            messages.push_back(text);
        };
    }
    // The menu opened, and the entry with that caption tapped.
    void chooseEntry(const std::string& caption) {
        // Goes the way a person would: opens the menu, waits for it to slide in, and finds the
        // entry by its caption. The label itself is not the target; the tap goes to the first
        // subview of the view that holds it. A failed ASSERT here leaves only this helper, and the
        // calling test goes on.
        page->onMore();
        settle(0.35);
        auto label = driver->findByText(caption);
        ASSERT_TRUE(label && label->superview());
        ASSERT_TRUE(driver->tap(*label->superview()->subviews().front()));
        settle(0.35);
    }
};

TEST_F(WebPageMenuTest, TheWeChatEntriesOnlyWithThirdPartyLoginsAndTheyLeaveTheMenuOpen) {
    open();
    for (const bool thirdParty : {false, true}) {
        SCOPED_TRACE(thirdParty);
        // The setting is written before the menu is opened, because each round expects the new
        // menu to follow it: 4 entries in the first row without the logins, 6 with them.
        platform::UserDefaults::standard().set("isThirdPartyLogins", thirdParty);
        page->onMore();
        settle(0.35);
        auto sheet = page->linksShareVC;
        EXPECT_EQ(entryXs(*sheet->firstRow).size(), thirdParty ? 6u : 4u);
        EXPECT_EQ(driver->findByText(localized("ZP_ShareLifeWXCircle")) != nullptr, thirdParty);
        std::string header = localized("ZP_ThisPageProvidedBy%@");
        // The two characters of "%@" give way to the page's host. If the localized text had no
        // such placeholder, find() would return npos and replace() would throw.
        header.replace(header.find("%@"), 2, "pages.test");
        EXPECT_TRUE(driver->findByText(header));
        if (thirdParty) {
            page->onWXSend();
            settle(0.35);
            EXPECT_TRUE(sheet->view()->superview());
        }
        // Refresh closes the menu first.
        page->textType = 4;
        // The text step was set to 4 just before, so the 0 checked below can only come from the
        // refresh.
        page->onUpdate();
        settle(0.35);
        EXPECT_FALSE(sheet->view()->superview());
        EXPECT_EQ(page->textType, 0);
    }
}

TEST_F(WebPageMenuTest, TheLinkCardHasItsPictureOnlyWhenOneWasChosen) {
    open();
    // A known title is set before the expected cards are built. The address and subtitle are taken
    // from the page itself.
    page->titleString = "Fixed title";
    struct Row {
        std::optional<std::string> picked;
        Json expected;
    };
    const Json base = {{"title", "Fixed title"}, {"url", page->url}, {"subTitle", page->subTitle}};
    Json withImage = base;
    withImage["img"] = "http://pages.test/b+c.png";
    // An empty string and no value at all must both give the card without an "img" key, not one
    // with an empty picture. The "+" in the address has to come through unchanged.
    const std::vector<Row> rows = {
        {std::string("http://pages.test/b+c.png"), withImage},
        {std::string(), base},
        {std::nullopt, base},
    };
    // Send to a friend: the selector lists the page's addresses, none of
    // them a file of ours, and confirming the second builds its card.
    page->onSend();
    settle();
    auto selector = std::dynamic_pointer_cast<QV_ImageSelector_QVViewController>(
        AppDelegate::shared().navigation->topViewController());
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->imageFileNameArray, page->images);
    EXPECT_TRUE(selector->ownFiles.empty());
    EXPECT_EQ(selector->title(), localized("ZP_SelectImage"));
    // The index counts from 0, so 1 is the second picture, the one withImage expects.
    selector->selectIndex = 1;
    selector->submitImage();
    settle();
    ASSERT_TRUE(page->relayVC);
    EXPECT_EQ(Json::parse(page->relayVC->relayMsgArray.at(0)->content.value_or("")), withImage);
    // Each picker is quit before the next is made, so the checks that follow look at a new relayVC
    // and not at the last one.
    page->relayVC->actionQuit();
    settle();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.picked.value_or("none"));
        page->imageSelectorDidiSelectImage(row.picked);
        settle();
        ASSERT_TRUE(page->relayVC);
        EXPECT_TRUE(page->relayVC->isUrl);
        EXPECT_TRUE(page->relayVC->view()->superview() == page->view());
        ASSERT_EQ(page->relayVC->relayMsgArray.size(), 1u);
        const auto& card = *page->relayVC->relayMsgArray[0];
        EXPECT_EQ(card.type, QV_ZPMessageObject::kTypeLink);
        const std::string content = card.content.value_or("");
        EXPECT_NE(content.find('\n'), std::string::npos); // pretty-printed
        // The card is compared as parsed JSON, so the order of keys and the spacing do not matter;
        // the line break was checked on its own above.
        EXPECT_EQ(Json::parse(content), row.expected);
        page->relayVC->actionQuit();
        settle();
    }

    // Posting to the friend circle: the composer with the address.
    page->onShare();
    settle();
    auto composer = std::dynamic_pointer_cast<addMsgVC>(AppDelegate::shared().navigation->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->qv_urlShare, page->url);
    EXPECT_EQ(composer->dataType, 2);
}

TEST_F(WebPageMenuTest, CopyCollectReportAndTheBrowserReachTheirEnds) {
    open();
    // The entry reads as two words, not "CopyLink".
    chooseEntry("Copy link");
    EXPECT_FALSE(page->linksShareVC->view()->superview());
    EXPECT_EQ(platform::Pasteboard::general().string(), page->url);
    EXPECT_EQ(messages, std::vector<std::string>{localized("ZP_CopySuccess")});

    // Emptied first, or the wait below would end at once on the message left by the copy.
    messages.clear();
    clock->advance(1.1);
    chooseEntry(localized("ZP_Collection"));
    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<std::string>{localized("ZP_CollectionSuccess")});
    // The form field carries JSON text: an array with a single entry, in which the page's address
    // stands both as "msg" and as "collectContent".
    const Json collected = Json::parse(http.requestsTo("/user/emoji/add").at(0).formValue("emoji"));
    EXPECT_EQ(collected, Json::array({{{"msg", page->url}, {"type", 5}, {"collectType", -1},
                                       {"collectContent", page->url}}}));

    messages.clear();
    clock->advance(1.1);
    chooseEntry(localized("UserInfoVC_Complaint"));
    auto screen = std::dynamic_pointer_cast<QV_ZPReportUser_QVVC>(AppDelegate::shared().navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isUrl);
    // The table is laid out before its cell is asked for, since a cell exists only once its row
    // has been shown.
    driver->layout();
    auto reason = screen->tableView->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->textLabel()->text(), localized("ZPReport_WebPornography"));
    ASSERT_TRUE(driver->tap(reason));
    ASSERT_TRUE(screen->confirmSheet);
    settle(0.6);
    ASSERT_TRUE(driver->tap(*screen->confirmSheet->okButton()));
    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<std::string>{localized("Quvo_ZPUserInfo_QuvoVC_ReportSuccess")});
    const auto reported = http.requestsTo("/user/report").at(0);
    EXPECT_EQ(reported.formValue("webUrl"), page->url);
    // The code belongs to the reason tapped above, the second row of the list. A page is reported
    // by its address, so the user id goes out empty.
    EXPECT_EQ(reported.formValue("reason"), "301");
    EXPECT_EQ(reported.formValue("toUserId"), "");
    settle();

    // The browser gets the address as it is, or with "http://" before it.
    for (const auto& [address, opened] : {std::pair{"https://pages.test/x", "https://pages.test/x"},
                                          std::pair{"pages.test/y", "http://pages.test/y"}}) {
        page->url = address;
        page->onSafari();
        EXPECT_EQ(platform::Application::shared().openedURLs().back().url, opened);
    }
}

TEST_F(WebPageMenuTest, FindHighlightsTheWordAndTurnsThroughItsMatches) {
    ASSERT_TRUE(platform::WebEngine::isAvailable());
    open(kMenuPage);
    page->onSearch();
    settle();
    ASSERT_TRUE(page->keyboardView && page->textField);
    EXPECT_EQ(page->keyboardView->frame().size.height, 93);
    EXPECT_TRUE(page->textField->isFirstResponder());
    // The bar rides on the keyboard.
    const platform::Rect keyboard = platform::Rect(0, 812 - 291, 375, 291);
    // The keyboard's top is at 812 - 291 = 521. With a page view 812 high, the bar's expected y is
    // 521 - 812 + 719 = 428, and its 93 points then end exactly at 521.
    page->keyboardWillChangeFrame(keyboard, 0);
    settle(0.3);
    EXPECT_EQ(page->keyboardView->frame().origin.y,
              keyboard.origin.y - page->view()->bounds().size.height + (812 - 93));
    // Nothing typed: the arrows do nothing.
    page->didBtnTurnThePage(101);
    EXPECT_EQ(page->clickTime, 0);

    ASSERT_TRUE(driver->typeText("kiwi"));
    // Typing alone starts the search, with no return key. The count arrives from the engine a
    // little later, so it has to be waited for.
    ASSERT_TRUE(waitFor([&] { return page->keywordsNum == 2; }));
    EXPECT_EQ(page->numLabel->text(), "1/2");
    // Lower case on the page's side keeps this check independent of how the match is written
    // there.
    EXPECT_EQ(evaluate("window.getSelection().toString().toLowerCase()"), Json("kiwi"));
    driver->writeSnapshot("found");
    struct Turn {
        int tag;
        const char* shown;
    };
    // Tag 101 goes to the next match and 100 to the previous one, and both wrap round. From "1/2",
    // two steps on pass "2/2" and come back to "1/2"; two steps back do the same.
    for (const Turn& turn : {Turn{101, "2/2"}, Turn{101, "1/2"}, Turn{100, "2/2"}, Turn{100, "1/2"}}) {
        page->didBtnTurnThePage(turn.tag);
        EXPECT_EQ(page->numLabel->text(), turn.shown);
    }
    // A word not on the page: previous gives 0, next 1, as counted.
    driver->deleteBackward(4);
    ASSERT_TRUE(driver->typeText("plum"));
    // Both values are awaited, because the old count of 2 stands until the new search has
    // answered.
    ASSERT_TRUE(waitFor([&] { return page->keywordsNum == 0 && page->clickTime == 0; }));
    page->didBtnTurnThePage(100);
    EXPECT_EQ(page->clickTime, 0);
    page->didBtnTurnThePage(101);
    EXPECT_EQ(page->clickTime, 1);
    page->clickShutBtn();
    EXPECT_FALSE(page->keyboardView);
}

TEST_F(WebPageMenuTest, TextSizeStepsSetThePagesComputedSize) {
    ASSERT_TRUE(platform::WebEngine::isAvailable());
    open(kMenuPage);
    page->onTextType();
    settle();
    ASSERT_TRUE(page->slider);
    EXPECT_EQ(page->slider->value(), 2); // the standard step at first
    const auto size = [&] {
        return evaluate("parseFloat(getComputedStyle(document.body).fontSize)").get<double>();
    };
    // Measured before any step is set, so the sizes below are relative to the engine's own default
    // and no pixel value is fixed here.
    const double standard = size();
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        // The slider gives fractions, and 1.3 must count as step 1. Each step adds 10 percent,
        // starting from 90: step 1 is 90 percent, step 2 the standard 100, and step 6 is 140.
        page->valueChanged(step + 0.3);
        EXPECT_EQ(page->textType, step);
        EXPECT_NEAR(size(), standard * ((step - 1) * 10 + 90) / 100.0, 0.05);
    }
    // Taps at the slider's ends stay within the steps.
    const double width = page->slider->frame().size.width;
    // The left end must give 1, not 0, and the right end no more than 6. The third tap comes last
    // on purpose: it leaves step 2, whose size is the standard one checked after the loop.
    for (const auto& [x, step] : {std::pair{0.0, 1}, std::pair{width, 6}, std::pair{20 + width / 6, 2}}) {
        page->tapAction(x);
        EXPECT_EQ(page->textType, step);
        EXPECT_EQ(page->slider->value(), step);
    }
    EXPECT_NEAR(size(), standard * 1.0, 0.05);
    driver->writeSnapshot("panel");
    // The panel opens at the stored step, after a refresh at the standard
    // one again; a tap on the cover closes it.
    page->valueChanged(5);
    page->hideTextTypeBaseView();
    page->onTextType();
    settle();
    EXPECT_EQ(page->slider->value(), 5);
    page->hideTextTypeBaseView();
    // The refresh sets the stored step to 0, meaning none chosen, and the panel then opens at 2 as
    // it did the first time.
    page->onUpdate();
    page->onTextType();
    settle();
    EXPECT_EQ(page->slider->value(), 2);
    // This point lies high on the screen, on the cover and not on the panel, so the tap closes it
    // and baseView is let go.
    driver->tapAt({187, 100});
    settle();
    EXPECT_FALSE(page->baseView);
}

} // namespace
