// A plain member's side of a group against the whole local server stack:
// Ann owns "Weekend", which verifies joins, in a client process of her
// own; Bob (this process, with the window) finds it by the public search
// and asks in, is told so, and is let in by Ann. Then Ann announces, mutes
// Bob and removes him; Bob's chat and information page follow each step:
// the room's notice of the announcement once, the page's announcement
// row, the mute on the input with its end and a refused send, the title
// without a count once he is out.

#include "GroupStackTestSupport.h"

#include "AppDelegate.h"
#include "Label.h"
#include "QV_StrongReminderView.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPSearchGroup_QVVC.h"
#include "TextField.h"
#include "SystemSound.h"
#include "TestRun.h"
#include "TextView.h"
#include "TimeUtil.h"
#include "ZPChatComposer.h"
#include "ZPJsonRead.h"

#include <cstdlib>

ZPCHAT_TEST_TIME_LIMIT("GroupMemberRoadStackTest", 150);

namespace {

constexpr const char* kMemberRoadRoom = "5d2e8f1a0c9b4a7e9f3d2c1b0a9e8d7c";

class GroupMemberRoadStackTest : public GroupStackTest {
protected:
    void SetUp() override {
        // The strong reminder's sound plays on no real device.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        GroupStackTest::SetUp();
        installDesktopAppDelegateHooks();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    void TearDown() override {
        if (auto shown = QV_StrongReminderView::shown()) shown->qv_close();
        platform::SystemSound::resetForTesting();
        AppDelegateHooks::shared().toast = nullptr;
        ann.reset();
        GroupStackTest::TearDown();
    }

    // Ann's call of a room endpoint; its answer.
    nlohmann::json annCalls(const std::string& path, const nlohmann::json& fields) {
        const auto got = ask(*ann, {{"op", "roomCall"}, {"path", path}, {"fields", fields}});
        EXPECT_TRUE(got.value("ok", false)) << path << " -> " << got.dump();
        return got;
    }
    // The rows of the chat whose shown text holds `text`.
    static std::size_t rowsSaying(const Chat& chat, const std::string& text) {
        std::size_t n = 0;
        for (const auto& m : chat.array)
            if (m && m->tipText().find(text) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<ClientProcess> ann;
    std::vector<std::string> toasts;
};

TEST_F(GroupMemberRoadStackTest, BobAsksInFollowsAnnouncementMuteAndRemovalInHisChatAndOnHisPage) {
    makeUser("13900000741", "Ann", false);
    const std::string bob = makeUser("13900000742", "Bob", false);
    const std::string cy = makeUser("13900000743", "Cy", false);
    ann = startMember("13900000741", "Ann");
    ASSERT_TRUE(does(*ann, {{"op", "makeRoom"}, {"room", kMemberRoadRoom}, {"title", "Weekend"}}));
    const auto added = annCalls(
        "room/add", {{"jid", kMemberRoadRoom}, {"name", "Weekend"}, {"isNeedVerify", 1}, {"text", "[" + cy + "]"}});
    const std::string roomId = added["data"].value("id", "");
    ASSERT_FALSE(roomId.empty()) << added.dump();

    // Bob finds the group by its name and asks to join: he is told the
    // request went to the owner, and the search is back on top.
    ASSERT_TRUE(client->signIn("13900000742", "pw-13900000742").ok());
    ASSERT_TRUE(client->loginXmpp());
    auto search = std::make_shared<QV_ZPSearchGroup_QVVC>();
    search->searchName = "Weekend";
    search->init();
    navigation->pushViewController(search, false);
    ASSERT_TRUE(client->runUntil([&] { return search->array.size() == 1 && !search->_isLoading; }));
    ASSERT_TRUE(idle());
    search->didSelectRow(*search->tableView, {0, 0});
    ASSERT_TRUE(idle());
    auto input = search->reasonInput.lock();
    ASSERT_TRUE(input);
    input->value->setText("Bob from the club");
    toasts.clear();
    input->onEnter();
    ASSERT_TRUE(idle());
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPGroupJoin_RequestSent")});
    EXPECT_EQ(top<QV_ZPSearchGroup_QVVC>(), search);
    EXPECT_FALSE(ZPXMPP::sharedInstance().roomPool().getRoom(kMemberRoadRoom));

    // Ann lets him in: his client keeps the room's row and joins its room.
    annCalls("room/member/update", {{"roomId", roomId}, {"userId", bob}});
    std::shared_ptr<QV_ZPUserObject> row;
    ASSERT_TRUE(client->runUntil([&] {
        row = QV_ZPUserObject::sharedUserInstance()->getUserById(kMemberRoadRoom);
        auto room = ZPXMPP::sharedInstance().roomPool().getRoom(kMemberRoadRoom);
        return row && room && room->isConnected;
    })) << "Bob is not let in";
    navigation->popViewController(false);
    auto chat = openGroupChat(row);
    ASSERT_TRUE(client->runUntil([&] { return chat->room && chat->room->curCount() == 3; }));
    ASSERT_TRUE(idle());

    // An announcement with the strong-reminder box, as the list sends it:
    // the reminder over the window, and the room's notice of it in the
    // chat once (the reminder's own notice is stored beside it).
    annCalls("room/update", {{"roomId", roomId}, {"notice", "Fire drill at ten"}, {"allowForceNotice", "1"}});
    ASSERT_TRUE(client->runUntil([] { return QV_StrongReminderView::shown() != nullptr; })) << "no reminder";
    QV_StrongReminderView::shown()->qv_close();
    const std::string posted = localized("Quvo_ZPMessageObject_AddNewAdv");
    ASSERT_TRUE(client->runUntil([&] { return rowsSaying(*chat, posted + "Fire drill at ten") > 0; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(rowsSaying(*chat, posted), 1u);

    // His information page, opened from the chat's header, names it.
    ASSERT_TRUE(chat->memberBtn && tapWhenFree(*chat->memberBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPRoomMember_QVVC>() != nullptr; }));
    auto page = top<QV_ZPRoomMember_QVVC>();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(page->noticeLabel);
    EXPECT_EQ(page->noticeLabel->text(), "Fire drill at ten");
    driver->writeSnapshot("page");
    ASSERT_TRUE(page->qv_gotoBackBtn && tapWhenFree(*page->qv_gotoBackBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<Chat>() == chat; }));

    // Ann mutes him for an hour: the input says so and until when, a tap
    // on it says it again, and a send is refused.
    const int64_t until = static_cast<int64_t>(clock->wallNow()) + 3600;
    annCalls("room/member/update", {{"roomId", roomId}, {"userId", bob}, {"talkTime", until}});
    auto& composer = chat->composer();
    ASSERT_TRUE(client->runUntil([&] { return composer.talkTimeLabel && !composer.talkTimeLabel->isHidden(); }))
        << "the input does not show the mute";
    const std::string endText = TimeUtil::formatDate(static_cast<double>(until), "MM-dd HH:mm");
    EXPECT_NE(composer.talkTimeLabel->text().find(endText), std::string::npos) << composer.talkTimeLabel->text();
    EXPECT_FALSE(composer.messageText->isEditable());
    driver->writeSnapshot("muted");
    toasts.clear();
    ASSERT_TRUE(tapWhenFree(*composer.messageText));
    EXPECT_EQ(toasts, std::vector<std::string>{composer.talkTimeLabel->text()});
    toasts.clear();
    composer.messageText->setText("hello");
    chat->sendText();
    ASSERT_TRUE(idle());
    EXPECT_EQ(toasts, std::vector<std::string>{TimeUtil::formatDate(static_cast<double>(until), "yyyy-MM-dd HH:mm") +
                                               localized("ZPChatVC_GagTime")});
    EXPECT_EQ(rowsSaying(*chat, "hello"), 0u);

    // Ann removes him: the title drops the member count.
    annCalls("room/member/delete", {{"roomId", roomId}, {"userId", bob}});
    ASSERT_TRUE(client->runUntil([&] { return ZPInteger(chat->groupStatus) == 1; })) << chat->groupStatus.dump();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(chat->qv_headerTitle);
    EXPECT_EQ(chat->qv_headerTitle->text(), "Weekend");
    driver->writeSnapshot("removed");
}

} // namespace
