// The screens in English show no Chinese: the add-friend page (with the
// signed-in user's account), the new-friend list with an accepted request,
// the chat settings with a read-once time set and a merged record's screen.
// Every label, button title, text field text and placeholder and the
// screen's title is read from the window; the people in the fixture have
// Latin names, so any Han character is an interface text.

#include "ContactsTestSupport.h"

#include "Label.h"
#include "QV_AddFriend_QVController.h"
#include "QV_RoomData.h"
#include "QV_ZPChatLog_QVVC.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPNewFriend_QVViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "ShownTexts.h"
#include "UserDefaults.h"
#include "ZPChatTapRoutes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class EnglishScreenTextsTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        platform::UserDefaults::standard().set("kLocalLanguage", "en");
        QV_ZPConstant::sharedConstant().resetlocalized();
        server().config->apiUrl = http.url("/");
        // Profiles by the asked id; mine without an account id of its own,
        // as the server sends it for a user who never set one.
        http.on("POST", "/user/get", [](const RecordedRequest& request, TestReply& reply) {
            const std::string id = request.formValue("userId");
            const nlohmann::json user = {{"userId", std::stoll("0" + id)}, {"nickname", id == kMe ? "Me" : kFriendName}};
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", user}}.dump());
        });
    }
    void TearDown() override {
        platform::UserDefaults::standard().remove("kLocalLanguage");
        QV_ZPConstant::sharedConstant().resetlocalized();
        ContactsTest::TearDown();
    }

    // Sets the screen up and pushes it.
    template <class Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
        screen->init();
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    // Lets the screen settle and checks its texts and title.
    template <class Screen>
    void expectEnglish(const std::shared_ptr<Screen>& screen, const std::string& snapshot) {
        settle();
        EXPECT_TRUE(runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); }));
        settle();
        EXPECT_FALSE(hasHanCharacter(screen->title())) << screen->title();
        std::string found;
        for (const auto& text : shownHanTexts(*driver)) found += "\n  " + text;
        EXPECT_TRUE(found.empty()) << snapshot << " shows Chinese texts:" << found;
        EXPECT_FALSE(driver->writeSnapshot(snapshot).empty());
    }
};

TEST_F(EnglishScreenTextsTest, TheAddFriendPageShowsMyAccount) {
    auto page = show(std::make_shared<QV_AddFriend_QVController>());
    ASSERT_TRUE(runUntil([&] { return page->user != nullptr; }));
    settle();
    ASSERT_TRUE(page->accountLabel);
    // A user without an account id of their own goes by the user id.
    EXPECT_EQ(page->accountLabel->text(), std::string("My account: ") + kMe);
    expectEnglish(page, "english-add-friend");
}

TEST_F(EnglishScreenTextsTest, TheNewFriendListWithAnAcceptedRequest) {
    auto request = std::make_shared<QV_ZPFriendObject>();
    request->userId = "200012";
    request->userNickname = "Bob";
    request->type = 500;
    request->isMySend = 1;
    request->status = 0;
    request->content = "hello";
    request->timeCreate = 1700000000;
    ASSERT_TRUE(request->insert());
    auto screen = show(std::make_shared<QV_ZPNewFriend_QVViewController>());
    ASSERT_EQ(screen->array.size(), 1u);
    auto row = std::dynamic_pointer_cast<QV_ZPFriend_QVCell>(screen->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->statusLabel->text(), "Accepted");
    expectEnglish(screen, "english-new-friends");
}

TEST_F(EnglishScreenTextsTest, TheChatSettingsWithAReadOnceTime) {
    auto partner = friendRow();
    partner->isOpenReadDel = 4;
    ASSERT_TRUE(partner->QV_updateIsOpenReadDel());
    auto settings = std::make_shared<QV_ZPChatSetting_QVVC>();
    settings->user = partner;
    settings->room = std::make_shared<QV_RoomData>();
    auto screen = show(settings);
    ASSERT_TRUE(screen->sliderTitle);
    EXPECT_EQ(screen->sliderTitle->text(), "Messages disappear after 1 minute");
    expectEnglish(screen, "english-chat-settings");
}

TEST_F(EnglishScreenTextsTest, AMergedRecordsScreen) {
    auto partner = friendRow();
    storeText("m1", "see you at noon", false, 90);
    storeText("m2", "for you", true, 80, kFriend, Msg::kTypeExclusiveRedPacket);
    auto chat = openChat(partner);
    ASSERT_EQ(chat->array.size(), 2u);
    const auto record = chat->mergedRecordOf(chat->array);
    ASSERT_TRUE(record);
    auto log = ZPChatTapRoutes::openMergedRecord(*record, {});
    ASSERT_TRUE(log);
    EXPECT_EQ(log->title(), std::string("Chat history of ") + kFriendName + " and Me");
    expectEnglish(log, "english-merged-record");
}

} // namespace
