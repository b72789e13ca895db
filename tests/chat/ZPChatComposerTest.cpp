// The chat footer: the more panel's item sets and slots, speaking rights
// under a group's mute-all, the growing input and the footer's place (the
// lift over a panel, the home-indicator rule), the recent-photo offer, the
// microphone question and the reply quote; a snapshot with the panel open.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "AudioSession.h"
#include "Button.h"
#include "ChatMoreButton.h"
#include "Image.h"
#include "Label.h"
#include "PhotoLibrary.h"
#include "QV_ZPSelectImageView.h"
#include "TextView.h"
#include "TextsShownCut.h"
#include "UserDefaults.h"
#include "ZPChatComposer.h"
#include "memberData.h"
#include "NavigationController.h"
#include "QV_KKImageEditor_QVViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Opens chats of several kinds and checks the footer by its parts: the more panel, the input, the
// locked state, the photo offer and the reply quote. Switches, room rows and member roles are set
// before a chat opens, since they decide what it is built with; after that a test drives the
// composer by taps or by direct calls. The lift passes through chat->deltaHeight, which
// setTableFooterFrame turns into the places of footer and table. Audio session, photo library and
// the last offered photo are shared state, so SetUp clears them.
class ZPChatComposerTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        platform::AudioSession::shared().resetForTesting();
        platform::PhotoLibrary::resetForTesting();
        platform::UserDefaults::standard().remove("LastPhotoIndex");
    }
    void TearDown() override {
        platform::AudioSession::shared().resetForTesting();
        platform::PhotoLibrary::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // Calls, location and red packets as the configuration says.
    void switches(bool calls, bool location, bool redPackets) {
        server().config->isAudioStatus = calls ? 1 : 0;
        // The two flags run in opposite senses: calls are on at 1, but location is on at 0.
        // switches(true, true, true) therefore writes 1 for calls and 0 for location.
        server().config->isOpenPositionService = location ? 0 : 1;
        AppDelegateHooks::shared().isShowRedPacket = redPackets ? 1 : 0;
    }

    std::shared_ptr<QV_ZPUserObject> roomRow(int64_t talkTime = 0, const std::string& jid = kRoomJid,
                                             const std::string& roomId = kRoomId) {
        // teamRow gives the rest of the row; the jid and room id are replaced so that one test can
        // keep several rooms apart in the store.
        auto row = teamRow(talkTime);
        row->userId = jid;
        row->roomId = roomId;
        EXPECT_TRUE(row->insertRoom());
        return row;
    }
    // Stores a member row before the chat opens, for the role to be found there. The tests use 1
    // for the owner, 2 for an administrator, 3 for a member and 4 for an invisible one. The id
    // must be numeric text, or std::stoll throws.
    void storeMember(const std::string& userId, int role, const std::string& roomId = kRoomId) {
        memberData m;
        m.roomId = roomId;
        m.userId = std::stoll(userId);
        m.userNickName = "M" + userId;
        m.role = role;
        EXPECT_TRUE(m.insert());
    }
    std::shared_ptr<Chat> openGroup(const std::shared_ptr<QV_ZPUserObject>& row) { return openGroupChat(row); }
    // These are the text keys, not the localized words, so comparing them doesn't depend on the
    // language.
    static std::vector<std::string> titles(const QV_ZPSelectImageView& panel) {
        std::vector<std::string> t;
        for (const auto& item : panel.items()) t.push_back(item.title);
        return t;
    }
};

class ZPChatComposerShortTest : public ZPChatComposerTest {
protected:
    platform::ScreenProfile screenProfile() const override { return platform::ScreenProfile::phone47(); }
};

// Takes the phone47 profile and changes just the name and the size, so the other traits stay the
// same. At 320 by 568 the panel is 218 high instead of 253.
class ZPChatComposerNarrowTest : public ZPChatComposerTest {
protected:
    platform::ScreenProfile screenProfile() const override {
        auto p = platform::ScreenProfile::phone47();
        p.name = "phone40";
        p.size = platform::Size(320, 568);
        return p;
    }
};

TEST_F(ZPChatComposerTest, ThePanelOffersTheItemsOfEachKindOfChat) {
    auto ann = friendRow();
    auto device = std::make_shared<QV_ZPUserObject>();
    device->userId = std::string(kMe) + "_pc";
    device->userNickname = "My computer";
    auto team = roomRow();
    using Titles = std::vector<std::string>;
    // open is a function and not a ready chat, because the switches of the case have to be set
    // before the chat builds its panel.
    struct Case {
        const char* name;
        bool calls, location, redPackets;
        std::function<std::shared_ptr<Chat>()> open;
        Titles titles;
        bool twoPages;
    };
    // A page holds eight items, and the cases stand on both sides of that limit: mass send has
    // exactly eight and gets one page without a page control, while the own device has nine and
    // gets a second page for one item.
    const std::vector<Case> cases = {
        {"one-to-one, everything on", true, true, true, [&] { return openChat(ann); },
         {"ZP_Photo", "ZP_Video", "ZP_PhotoAndVideo", "ZP_VideoChat", "ZP_Location", "ZP_SendGift", "ZP_Transfer",
          "ZP_Shake", "ZP_Card", "ZP_Collection", "ZP_File", "ZP_SelectImageContact"},
         true},
        {"group, red packets off", true, true, false, [&] { return openGroup(team); },
         {"ZP_Photo", "ZP_Video", "ZP_PhotoAndVideo", "Quvo_ZPSetting_QuvoVC_VideoMeeting", "ZP_Location", "ZP_Card",
          "ZP_Collection", "ZPChatComposer_TwoWayRecall", "ZP_File", "ZP_SelectImageContact"},
         true},
        {"mass send, location off", true, false, true,
         [&] {
             // A mass send has no conversation row: the receivers come as two lists matched by
             // position, 10061 with Bo and 10062 with Cy, filled in before init().
             auto chat = std::make_shared<Chat>();
             chat->isGroupMessages = true;
             chat->userIds = {"10061", "10062"};
             chat->userNames = {"Bo", "Cy"};
             chat->init();
             push(chat);
             return chat;
         },
         {"ZP_Photo", "ZP_Video", "ZP_PhotoAndVideo", "ZP_Shake", "ZP_Card", "ZP_Collection", "ZP_File",
          "ZP_SelectImageContact"},
         false},
        {"own device, everything on", true, true, true, [&] { return openChat(device); },
         {"ZP_Photo", "ZP_Video", "ZP_PhotoAndVideo", "ZP_Location", "ZP_Shake", "ZP_Card", "ZP_Collection",
          "ZP_File", "ZP_SelectImageContact"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        switches(c.calls, c.location, c.redPackets);
        auto chat = c.open();
        settle(0.4);
        auto& panel = chat->composer().selectImageView;
        ASSERT_TRUE(panel);
        EXPECT_EQ(titles(*panel), c.titles);
        EXPECT_EQ(panel->qv_pageControl != nullptr, c.twoPages);
        // Two pages make the content 750 wide. A single page leaves the width at 0, so there is
        // nothing to scroll sideways.
        EXPECT_EQ(panel->qv_scrollView->contentSize().width, c.twoPages ? 2 * 375.0 : 0.0);
        EXPECT_EQ(panel->frame().height(), 253);
        // The second page starts one screen width on.
        if (panel->items().size() > 8) {
            EXPECT_EQ(panel->items()[8].frame.x(), 375 + panel->items()[0].frame.x());
        }
        chat->actionQuit();
        settle(0.6);
    }
}

// Column gap (width − 200) / 5, rows centred in what the page control
// leaves; the indicator counts in pages of 320 on every width.
TEST_F(ZPChatComposerTest, SlotsAndTheIndicatorAt375) {
    switches(true, true, true);
    auto chat = openChat(friendRow());
    settle(0.4);
    auto& panel = *chat->composer().selectImageView;
    const auto& items = panel.items();
    ASSERT_EQ(items.size(), 12u);
    // D = 35; Y0 = (253 − 75 − 130) / 2 = 24.
    EXPECT_EQ(items[0].frame, platform::Rect(35, 24, 50, 65));
    // Four items make a row, each 50 + 35 after the last: 35 + 3 × 85 = 290. The second row starts
    // at 24 + 65 + 24 = 113, the gap between the rows being the same as the one above them.
    EXPECT_EQ(items[3].frame, platform::Rect(290, 24, 50, 65));
    EXPECT_EQ(items[4].frame, platform::Rect(35, 113, 50, 65));
    // Index 11 is the fourth slot of the second page's first row, so it takes the place of index 3
    // moved by one screen width.
    EXPECT_EQ(items[11].frame, platform::Rect(375 + 290, 24, 50, 65));
    ASSERT_TRUE(panel.qv_pageControl);
    EXPECT_EQ(panel.qv_pageControl->frame(), platform::Rect(100, 253 - 65, 175, 30));
    panel.qv_scrollView->setContentOffset(platform::Point(375, 0));
    // The indicator follows at the end of the swipe, which is reported by hand here. An offset of
    // 375 is about 1.17 pages of 320 and gives page 1.
    panel.scrollViewDidEndDecelerating(*panel.qv_scrollView);
    EXPECT_EQ(panel.qv_pageControl->currentPage(), 1);
    panel.qv_scrollView->setContentOffset(platform::Point(0, 0));
    panel.scrollViewDidEndDecelerating(*panel.qv_scrollView);
    EXPECT_EQ(panel.qv_pageControl->currentPage(), 0);
}

TEST_F(ZPChatComposerTest, NoItemTitleIsCut) {
    switches(true, true, true);
    auto chat = openChat(friendRow());
    settle(0.4);
    auto& panel = *chat->composer().selectImageView;
    ASSERT_FALSE(panel.items().empty());
    for (const auto& item : panel.items()) {
        auto label = std::dynamic_pointer_cast<platform::Label>(item.view->subviews().back());
        ASSERT_TRUE(label) << item.title;
        EXPECT_FALSE(label->isTruncated()) << label->text();
    }
}

TEST_F(ZPChatComposerNarrowTest, SlotsAt320) {
    switches(true, true, true);
    auto chat = openChat(friendRow());
    settle(0.4);
    auto& panel = *chat->composer().selectImageView;
    const auto& items = panel.items();
    ASSERT_EQ(items.size(), 12u);
    // D = 24; Y0 = (218 − 40 − 130) / 2 = 24; the short page control.
    EXPECT_EQ(panel.frame().height(), 218);
    EXPECT_EQ(items[0].frame, platform::Rect(24, 24, 50, 65));
    EXPECT_EQ(items[3].frame, platform::Rect(246, 24, 50, 65));
    EXPECT_EQ(items[7].frame, platform::Rect(246, 113, 50, 65));
    EXPECT_EQ(items[8].frame, platform::Rect(320 + 24, 24, 50, 65));
    EXPECT_EQ(panel.qv_pageControl->frame(), platform::Rect(100, 218 - 30, 120, 30));
    panel.qv_scrollView->setContentOffset(platform::Point(320, 0));
    panel.scrollViewDidEndDecelerating(*panel.qv_scrollView);
    EXPECT_EQ(panel.qv_pageControl->currentPage(), 1);
}

TEST_F(ZPChatComposerTest, SpeakingRightsUnderMuteAll) {
    struct Case {
        const char* name;
        int role;
        int64_t talkTime;
        bool mayTalk;
        std::string label;
    };
    // The mute-all's talkTime is its end: in force while ahead of the clock.
    const int64_t later = static_cast<int64_t>(clock->wallNow()) + 3600;
    // The ended case has a talkTime of 1, long past yet not zero, so a check for non-zero alone
    // would lock it. The label's text is set even where it stays hidden, which is why the cases
    // that may talk have one too. An invisible member is locked without a mute-all and gets
    // another text.
    const std::vector<Case> cases = {
        {"member, mute-all", 3, later, false, "ZP_TotalSilence"},
        {"member, mute-all ended", 3, 1, true, "ZP_TotalSilence"},
        {"member, no mute", 3, 0, true, "ZP_TotalSilence"},
        {"admin, mute-all", 2, later, true, "ZP_TotalSilence"},
        {"owner, mute-all", 1, later, true, "ZP_TotalSilence"},
        {"invisible, no mute", 4, 0, false, "ZP_ProhibitToSpeak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index comes from its address in the vector, which works only because the loop
        // takes c by reference. It gives each case its own room, the first one's id ending in -0,
        // so that the role stored for one isn't found by the next.
        const std::string n = std::to_string(&c - cases.data());
        auto row = roomRow(c.talkTime, std::string(kRoomJid) + n, std::string(kRoomId) + "-" + n);
        // The draft is put on the row object after the row was stored; whoever may talk finds it
        // in the input, while a locked input stays empty.
        row->lastInput = "draft";
        storeMember(kMe, c.role, *row->roomId);
        auto chat = openGroup(row);
        auto& composer = chat->composer();
        EXPECT_EQ(composer.messageText->isEditable(), c.mayTalk);
        EXPECT_EQ(composer.shareMoreBtn->isEnabled(), c.mayTalk);
        EXPECT_EQ(composer.recordBtnLeft->isEnabled(), c.mayTalk);
        EXPECT_EQ(composer.btnFace->isEnabled(), c.mayTalk);
        EXPECT_EQ(composer.messageText->text(), c.mayTalk ? "draft" : "");
        EXPECT_EQ(composer.talkTimeLabel->text(), localized(c.label.c_str()));
        // A locked input says why, on it and when tapped.
        EXPECT_EQ(composer.talkTimeLabel->isHidden(), c.mayTalk);
        if (!c.mayTalk) {
            // Emptied first, so the comparison below proves that this tap gave exactly one toast.
            shell.toasts.clear();
            ASSERT_TRUE(driver->tap(composer.messageText));
            EXPECT_EQ(shell.toasts, std::vector<std::string>{localized(c.label.c_str())});
            EXPECT_FALSE(composer.messageText->isFirstResponder());
        }
        chat->actionQuit();
        settle(0.6);
    }
    // A one-to-one chat has no member row and no mute-all.
    auto chat = openChat(friendRow());
    EXPECT_TRUE(chat->composer().messageText->isEditable());
    EXPECT_TRUE(chat->composer().shareMoreBtn->isEnabled());
}

// The input grows with its lines up to 66 pt and scrolls beyond; the
// footer is the input plus 16 and meets the table.
TEST_F(ZPChatComposerTest, TheInputStopsGrowingAt66) {
    auto chat = openChat(friendRow());
    auto& composer = chat->composer();
    auto& input = *composer.messageText;
    const double oneLine = input.frame().height();
    EXPECT_LE(oneLine, 40);
    EXPECT_FALSE(input.isScrollEnabled());
    std::vector<double> heights;
    std::string text = "one";
    for (const char* line : {"two", "three", "four", "five", "six"}) {
        text += std::string("\n") + line;
        input.setText(text);
        // Reported by hand after the text is set from code; the new height is expected once this
        // call returns.
        composer.textViewDidChange(input);
        heights.push_back(input.frame().height());
        // The footer's height is a whole number: at the limit it is floor(66 + 16) = 82.
        EXPECT_EQ(chat->qv_heightFooter, static_cast<int32_t>(std::floor(input.frame().height() + 16)));
        EXPECT_EQ(chat->tableView->frame().maxY(), chat->qv_tableFooter->frame().y());
    }
    EXPECT_GT(heights[0], oneLine);
    EXPECT_EQ(heights.back(), 66);
    // Five lines already give 66 and six give the same, so the height has stopped and not just
    // passed through 66.
    EXPECT_EQ(heights[heights.size() - 2], 66);
    EXPECT_TRUE(input.isScrollEnabled());
    EXPECT_EQ(composer.inputBar->frame().height(), chat->qv_heightFooter);
    // Deleting lines shrinks it again.
    input.setText("one");
    composer.textViewDidChange(input);
    EXPECT_EQ(input.frame().height(), oneLine);
    EXPECT_FALSE(input.isScrollEnabled());
}

// With a tall status bar a footer at the bottom stays 35 pt above it; a
// lifted footer (a panel up) is left where it is.
TEST_F(ZPChatComposerTest, TheFooterLiftAndTheHomeIndicatorRuleTall) {
    auto chat = openChat(friendRow());
    auto& composer = chat->composer();
    const double footer = chat->qv_heightFooter;
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 812 - footer - 35);
    EXPECT_EQ(chat->tableView->frame().maxY(), 812 - footer - 35);
    // A lift is a negative number. The 35 pt are left out while it lasts, so the footer's lower
    // edge comes to 812 − 253 = 559, right at the panel's top.
    chat->deltaHeight = -253;
    composer.setTableFooterFrame(*composer.messageText);
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 812 - 253 - footer);
    EXPECT_EQ(chat->tableView->frame().maxY(), 812 - 253 - footer);
    // Hiding the keyboard sets deltaHeight back to 0; the 35 pt are expected again after the
    // layout that follows.
    composer.hideKeyboard(true);
    composer.setTableFooterFrame(*composer.messageText);
    EXPECT_EQ(chat->deltaHeight, 0);
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 812 - footer - 35);
}

TEST_F(ZPChatComposerShortTest, TheFooterLiftAndTheHomeIndicatorRuleShort) {
    auto chat = openChat(friendRow());
    auto& composer = chat->composer();
    const double footer = chat->qv_heightFooter;
    // On this screen the footer rests on the very bottom edge, with no 35 pt kept free, and the
    // lift is simply taken off: 667 − 218 − footer.
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 667 - footer);
    chat->deltaHeight = -218;
    composer.setTableFooterFrame(*composer.messageText);
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 667 - 218 - footer);
    composer.hideKeyboard(true);
    composer.setTableFooterFrame(*composer.messageText);
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 667 - footer);
}

// Editing lays the table above the panel allowance; ending puts it back.
TEST_F(ZPChatComposerTest, TheMoreKeyTogglesThePanelInTheKeyboardsPlace) {
    auto chat = openChat(friendRow());
    settle(0.4);
    auto& composer = chat->composer();
    ASSERT_TRUE(driver->tap(composer.shareMoreBtn));
    EXPECT_TRUE(composer.messageText->isFirstResponder());
    // The panel is the input view of the text view, so the text view has to hold the focus for the
    // panel to show at all.
    EXPECT_EQ(composer.messageText->inputView(), composer.selectImageView);
    EXPECT_FALSE(composer.textViewBtn->isHidden());
    EXPECT_TRUE(composer.shareMoreBtn->isSelected());
    composer.doBeginEdit();
    EXPECT_EQ(chat->tableView->frame().maxY(), 812 - 253 - chat->qv_heightFooter);
    settle(1.1);
    ASSERT_TRUE(driver->tap(composer.shareMoreBtn));
    EXPECT_FALSE(composer.messageText->isFirstResponder());
    // Closing also takes the panel off the text view; otherwise the next focus would bring the
    // panel instead of the keyboard.
    EXPECT_FALSE(composer.messageText->inputView());
    EXPECT_TRUE(composer.textViewBtn->isHidden());
    EXPECT_EQ(chat->deltaHeight, 0);
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 812 - chat->qv_heightFooter - 35);
}

TEST_F(ZPChatComposerTest, TheRecentPhotoIsOfferedOncePerNewPhoto) {
    namespace fs = std::filesystem;
    const std::string folder = platform::PhotoLibrary::folder();
    fs::create_directories(folder);
    // Saving answers through a callback that writes to a local, so the lambda waits here until the
    // answer is in, for up to 5 seconds. The ASSERT leaves just this lambda, not the test.
    auto savePhoto = [&] {
        platform::Canvas canvas(platform::Size(20, 20), 1);
        canvas.fillRect(platform::Rect(0, 0, 20, 20), platform::Color::rgba(1, 0, 0));
        bool saved = false;
        platform::PhotoLibrary::saveImage(canvas.makeImage(), [&](const auto& r) {
            saved = r.error == platform::PhotoLibrary::SaveError::None;
        });
        ASSERT_TRUE(runUntil([&] { return saved; }, 5));
    };
    // The album's first photo has the number a fresh install reads as
    // "no photo offered yet", so the offer starts from the second.
    savePhoto();
    savePhoto();
    auto chat = openChat(friendRow());
    settle(0.4);
    auto& composer = chat->composer();
    // The key itself (the footer stays under the panel until the
    // keyboard handling lifts it).
    auto toggle = [&] {
        composer.shareMore();
        settle(0.1);
    };
    toggle();
    EXPECT_FALSE(chat->screenShotView->isHidden());
    EXPECT_TRUE(composer.screenImage);
    EXPECT_EQ(textsShownCut(*driver), "") << "the offer's caption is as high as its lines";
    // The offer goes away by itself within this wait, with the panel still open.
    settle(5.1);
    EXPECT_TRUE(chat->screenShotView->isHidden());
    toggle(); // closes
    toggle(); // opens again: the same newest photo
    // Confirms that the panel did open, since a hidden offer proves nothing while the panel is
    // closed.
    EXPECT_EQ(composer.messageText->inputView(), composer.selectImageView);
    EXPECT_TRUE(chat->screenShotView->isHidden());
    toggle();
    savePhoto();
    toggle();
    // Three photos have been saved by now, and the number remembered is that of the newest one
    // offered.
    EXPECT_EQ(platform::UserDefaults::standard().integer("LastPhotoIndex"), 3);
    EXPECT_FALSE(chat->screenShotView->isHidden());
    // Once the panel has come up, a tap on the offer, on its photo too,
    // opens the editor on it.
    settle(1);
    // Laid out first, so that the frame read next is up to date; the tap then falls 10 pt above
    // the offer's lower edge.
    window->layoutIfNeeded();
    const auto offer = chat->screenShotView->frameInWindow();
    driver->writeSnapshot("recent-photo-offer");
    driver->tapAt({offer.midX(), offer.maxY() - 10});
    settle(0.6);
    auto presented = std::dynamic_pointer_cast<platform::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented) << "the offer's tap opens the editor";
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_KKImageEditor_QVViewController>(presented->topViewController()));
}

// The first recording waits for the answer; a refusal given before is
// answered at once.
TEST_F(ZPChatComposerTest, TheFirstRecordingWaitsForTheMicrophoneAnswer) {
    auto chat = openChat(friendRow());
    auto& session = platform::AudioSession::shared();
    std::vector<bool> answers;
    // The callback is kept until the question is answered. After the refusal the next call runs
    // its callback before canRecord returns, so there is no wait between that call and its check.
    chat->composer().canRecord([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(session.isAskingRecordPermission());
    session.answerRecordPermission(false);
    EXPECT_EQ(answers, std::vector<bool>{false});
    chat->composer().canRecord([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    session.setRecordPermission(platform::RecordPermission::Granted);
    chat->composer().canRecord([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
}

TEST_F(ZPChatComposerTest, TheReplyQuoteAndLeavingReplyMode) {
    auto chat = openChat(friendRow());
    auto& composer = chat->composer();
    // No quote: nothing changes, not even the keyboard.
    composer.getTextViewWatermark();
    EXPECT_FALSE(composer.messageText->isFirstResponder());
    EXPECT_EQ(composer.messageText->text(), "");
    chat->hisReplyMsg = "Ann: see you";
    // Reply mode is held in two strings on the chat: the text quoted in the input, and the message
    // replied to as JSON. Leaving the mode has to clear both.
    chat->objToMsg = "{\"messageId\":\"m1\"}";
    composer.getTextViewWatermark();
    EXPECT_TRUE(composer.messageText->isFirstResponder());
    EXPECT_EQ(composer.messageText->text(), "Ann: see you");
    EXPECT_TRUE(composer.isShowingQuote());
    EXPECT_EQ(composer.messageText->selectedRange().location, 0u);
    // The quote is never saved as a draft.
    composer.saveDraft();
    EXPECT_FALSE(chat->chatPerson()->lastInput.value_or("") == "Ann: see you");
    // The input no longer holds the quote, and leaving reply mode empties it all the same.
    composer.messageText->setText("typed after");
    composer.onBackForRecordBtnLeft();
    EXPECT_EQ(composer.messageText->text(), "");
    EXPECT_TRUE(chat->objToMsg.empty());
    EXPECT_TRUE(chat->hisReplyMsg.empty());
    EXPECT_FALSE(composer.isShowingQuote());
}

TEST_F(ZPChatComposerTest, TheDraftIsSavedAndComesBack) {
    auto row = friendRow();
    {
        auto chat = openChat(row);
        chat->composer().messageText->setText("half a thought");
        chat->actionQuit();
        settle(0.6);
    }
    // Read back through a fresh object and not from row, which the first chat may have changed in
    // memory: the draft must have reached the store.
    auto stored = QV_ZPUserObject().getUserById(kFriend);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lastInput.value_or(""), "half a thought");
    auto chat = openChat(stored);
    settle(0.6);
    EXPECT_EQ(chat->composer().messageText->text(), "half a thought");
    EXPECT_TRUE(chat->composer().messageText->isFirstResponder());
}

// A one-to-one chat with the panel open: the panel's slots show their
// tiles (white with a grey glyph), the gap between them the panel's white.
TEST_F(ZPChatComposerTest, SnapshotWithThePanelOpen) {
    switches(true, true, true);
    auto row = friendRow();
    storeText("s1", "Hello there", true, 120);
    storeText("r1", "Hi! How are you?", false, 60);
    auto chat = openChat(row);
    settle(0.4);
    ASSERT_TRUE(driver->tap(chat->composer().shareMoreBtn));
    chat->deltaHeight = -253;
    chat->composer().setTableFooterFrame(*chat->composer().messageText);
    settle(0.6);
    const std::string path = driver->writeSnapshot("chat_composer_more_panel");
    EXPECT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());
    auto& panel = *chat->composer().selectImageView;
    const auto panelTop = driver->visibleFrame(panel).y();
    EXPECT_EQ(panelTop, 812 - 253);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto slot = panel.items()[i].frame;
        // The tile is the 40 by 40 square set 5 pt inside the slot. For slot 0 at (35, 24) and a
        // panel top of 559 it starts at (40, 588).
        const platform::Rect tile(slot.x() + 5, panelTop + slot.y() + 5, 40, 40);
        // A pixel is ink when all three channels are below 0.7, which leaves out the white tile;
        // more than 20 must be found.
        const int ink = probe.count(tile, [](platform::Color c) { return c.red < 0.7 && c.green < 0.7 && c.blue < 0.7; });
        EXPECT_GT(ink, 20) << "no glyph in slot " << i;
        // Ten points left of a slot lies in the gap beside its column, 35 wide on this screen: x =
        // 25 for the first.
        const auto gap = probe.at({slot.x() - 10, panelTop + slot.y() + 25});
        EXPECT_TRUE(PixelProbe::near(gap, platform::Color::whiteColor())) << PixelProbe::describe(gap);
    }
    // The footer sits right on the panel, its more key selected.
    EXPECT_EQ(chat->qv_tableFooter->frame().maxY(), 812 - 253);
    EXPECT_TRUE(chat->composer().shareMoreBtn->isSelected());
}

} // namespace

namespace {

// Return hands the text to the send pipeline and never enters the input.
TEST_F(ZPChatComposerTest, ReturnSendsAndNeverEntersTheText) {
    auto chat = openChat(friendRow());
    auto& input = *chat->composer().messageText;
    ASSERT_TRUE(input.becomeFirstResponder());
    ASSERT_TRUE(driver->typeText("hello"));
    EXPECT_TRUE(input.isReturnKeyEnabled());
    driver->pressReturn();
    EXPECT_EQ(input.text().find('\n'), std::string::npos);
    EXPECT_EQ(input.returnKeyType(), platform::ReturnKeyType::Send);
}

} // namespace

namespace {

TEST_F(ZPChatComposerTest, TheHeaderButtonShowsMoreOrTheCountdown) {
    // The button is made on its own, outside a chat. Its index picks the countdown: 1 reads
    // Burn5s, 4 reads Burn1m and 11, the last one, Burn1w.
    ChatMoreButton button(platform::Rect(0, 0, 36, 36));
    // A fresh button takes the clock look with its first countdown.
    button.setClockTitleWithIndex(1);
    EXPECT_FALSE(button.isMoreStyle);
    EXPECT_EQ(button.title(), localized("ZPChatComposer_Burn5s"));
    EXPECT_TRUE(button.image());
    button.setClockTitleWithIndex(11);
    EXPECT_EQ(button.title(), localized("ZPChatComposer_Burn1w"));
    // Outside 1 to 11 nothing changes.
    button.setClockTitleWithIndex(12);
    // 12 and 0 lie one step beyond each end, so both limits are tested.
    button.setClockTitleWithIndex(0);
    EXPECT_EQ(button.title(), localized("ZPChatComposer_Burn1w"));
    button.setMoreStyle();
    EXPECT_TRUE(button.isMoreStyle);
    EXPECT_EQ(button.title(), "");
    button.setClockTitleWithIndex(4);
    EXPECT_FALSE(button.isMoreStyle);
    EXPECT_EQ(button.title(), localized("ZPChatComposer_Burn1m"));
}

} // namespace
