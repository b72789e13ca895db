// A live room's road against the whole local server stack (the development
// API server and a real Prosody), as its viewer walks it through the
// window: Ann, in a client process of her own, makes her room's chat and
// the room and starts it; Bob (this process) finds it in the live list,
// enters it, sends a bullet comment and a gift, which reach Ann as the
// room's announcements; Ann kicks him out: his room closes after the
// notice, and the room, its chat too, refuses him when he taps it again;
// Ann ends the room, and Bob's list lets it go without being touched.
// With ZPCHAT_TEST_OUTPUT set, the steps are written as snapshots.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "ClientProcess.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "CollectionView.h"
#include "LiveRooms.h"
#include "LocalStack.h"
#include "QV_BulletGroupView.h"
#include "QV_BulletView.h"
#include "QV_ChooseGiftView.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPLive_QVViewController.h"
#include "QV_ZPPlayer_QVViewController.h"
#include "QV_ZPRoomPool.h"
#include "StackClientSetup.h"
#include "TestPaths.h"
#include "TestRun.h"
#include "TextView.h"
#include "TextsShownCut.h"
#include "ZPMyTools.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

ZPCHAT_TEST_TIME_LIMIT("LiveRoadStackTest", 120);

namespace {

using Json = nlohmann::json;
using List = QV_ZPLive_QVViewController;
using Viewer = QV_ZPPlayer_QVViewController;

constexpr const char* kLiveRoadKey = "live-road-key";
constexpr const char* kAnnsLiveJid = "4a5b6c7d8e9f40a1b2c3d4e5f6a7b8c9";
constexpr const char* kAnnPhone = "13900000671";
constexpr const char* kBobPhone = "13900000672";

class LiveRoadStackTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = kLiveRoadKey;
        options.xmppLogLevel = "info";
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
    }
    void TearDown() override {
        ann.reset();
        // The session goes before the servers, so it never sees them die.
        ZPXMPP::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        client.reset();
        QV_ZPLiveJid_QVManager::resetForTesting();
        ChatScreenTest::TearDown();
    }

    std::string makeUser(const std::string& phone, const std::string& name) {
        const auto up = client->signUp(phone, "pw-" + phone, name);
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        return std::to_string(up.dict.value("userId", int64_t{0}));
    }
    Json ask(const Json& command) {
        const auto answer = ann->ask(command, [&](const auto& done) { return client->runUntil(done); });
        EXPECT_TRUE(answer) << "no answer to " << command.dump();
        const auto got = answer.value_or(Json::object());
        EXPECT_TRUE(got.value("ok", false)) << command.dump() << " -> " << got.dump();
        return got;
    }
    Json annCalls(const std::string& path, const Json& fields) {
        return ask({{"op", "liveCall"}, {"path", path}, {"fields", fields}});
    }
    // Until Ann's client has seen the room's announcement of that type.
    void annSees(int type) {
        ask({{"op", "waitRemind"}, {"room", kAnnsLiveJid}, {"type", type}, {"seconds", kPatienceSeconds}});
    }
    void setBalance(const std::string& userId, int cents) {
        auto options = stack->api().options();
        options.port = stack->api().port();
        Json data;
        std::string error;
        ASSERT_TRUE(devserver::sendStackCommand(options, {"set-balance", {{"userId", userId}, {"cents", std::to_string(cents)}}},
                                                &data, &error))
            << error;
    }
    static bool lists(const List& list, const std::string& roomId) {
        return std::ranges::any_of(list.qv_livingArray,
                                   [&](const Json& item) { return item.value("roomId", "") == roomId; });
    }
    std::shared_ptr<Viewer> viewerOnTop() const {
        return std::dynamic_pointer_cast<Viewer>(navigation->topViewController());
    }
    void snapshot(const std::string& step) {
        window->layoutIfNeeded();
        driver->writeSnapshot(step);
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::unique_ptr<ClientProcess> ann;
};

TEST_F(LiveRoadStackTest, ABobWatchesAnnsRoomSendsABulletAndAGiftIsKickedOutAndSeesItEnd) {
    ScopedDesktopImageLoader images;
    const std::string annId = makeUser(kAnnPhone, "Ann");
    const std::string bobId = makeUser(kBobPhone, "Bob");
    ann = std::make_unique<ClientProcess>(
        (zpchat::testing::buildDir() / "tests/e2e/zpchat-e2e-client").string(),
        std::vector<std::string>{"--api-key", kLiveRoadKey, "--ca-file", stack->caFile()},
        AppHomeTest::home() + "/Ann-home");
    ask({{"op", "fetchConfig"}, {"url", stack->configUrl()}});
    ask({{"op", "signIn"}, {"phone", kAnnPhone}, {"password", std::string("pw-") + kAnnPhone}});
    ask({{"op", "loginXmpp"}});
    // Ann's room: its chat first, then the room, started.
    ask({{"op", "makeRoom"}, {"room", kAnnsLiveJid}, {"title", "Ann's evening show"}});
    const auto created = annCalls("liveRoom/create", {{"userId", annId},
                                                      {"nickName", "Ann"},
                                                      {"name", "Ann's evening show"},
                                                      {"notice", "Songs"},
                                                      {"jid", kAnnsLiveJid}});
    const std::string roomId = created["data"].value("roomId", "");
    ASSERT_FALSE(roomId.empty()) << created.dump();
    annCalls("liveRoom/start", {{"roomId", roomId}, {"status", 1}});

    ASSERT_TRUE(client->signIn(kBobPhone, std::string("pw-") + kBobPhone).ok());
    ASSERT_TRUE(client->loginXmpp());
    setBalance(bobId, 500);

    // The list shows Ann's room; Bob taps it and watches.
    auto list = std::make_shared<List>();
    list->init();
    navigation->pushViewController(list, false);
    ASSERT_TRUE(client->runUntil([&] { return lists(*list, roomId); })) << "Ann's room is not listed";
    snapshot("list");
    auto cell = list->collectionView->cellForItem({0, 0});
    ASSERT_TRUE(cell && driver->tap(cell));
    ASSERT_TRUE(client->runUntil([&] { return viewerOnTop() != nullptr; })) << "the room did not open";
    auto room = viewerOnTop();
    annSees(914);
    ASSERT_TRUE(client->runUntil([&] { return !room->giftArray.empty(); })) << "no gift catalogue";
    ASSERT_TRUE(client->runUntil([] { return AppDelegateHooks::shared().myMoney().fen() == 500; }))
        << "no balance";

    // A bullet comment, as Bob writes it: the room announces it to both.
    ASSERT_TRUE(driver->tap(room->commentButton));
    ASSERT_TRUE(driver->tap(room->barrageButton));
    auto& text = *room->commentTextView;
    text.setText("Hello Ann");
    EXPECT_FALSE(text.delegate().shouldChangeTextInRange(text, text.selectedRange(), "\n"));
    annSees(910);
    const auto bulletShown = [&] {
        for (const auto& bullet : room->bulletView->bulletArray())
            if (bullet->commentLabel()->text() == "Hello Ann" && bullet->superview()) return true;
        return false;
    };
    EXPECT_TRUE(client->runUntil(bulletShown)) << "Bob's bullet did not come back through the room";

    // A gift from the chooser: the room announces it, the balance pays it.
    ASSERT_TRUE(driver->tap(room->giftBtn));
    ASSERT_TRUE(room->selGiftView && !room->selGiftView->isHidden());
    client->runUntil([&] { return room->selGiftView->giftCollectView->cellForItem({0, 0}) != nullptr; });
    auto rose = room->selGiftView->giftCollectView->cellForItem({0, 0});
    ASSERT_TRUE(rose);
    snapshot("gift-chooser");
    ASSERT_TRUE(driver->tap(rose));
    annSees(911);
    EXPECT_TRUE(client->runUntil([] { return AppDelegateHooks::shared().myMoney().fen() == 300; }))
        << "a bullet and a rose are 1 yuan each";
    EXPECT_TRUE(client->runUntil([&] { return !driver->findAllByClass("PresentView").empty(); }))
        << "no banner of Bob's own gift";
    snapshot("room");

    // Ann kicks Bob out: the notice, then the room closes on its own.
    annCalls("liveRoom/kick", {{"roomId", roomId}, {"userId", bobId}});
    ASSERT_TRUE(client->runUntil([&] { return navigation->topViewController() == list; }))
        << "the kicked viewer is still in the room";
    EXPECT_NE(std::find(shell.toasts.begin(), shell.toasts.end(), localized("ZPLiveVC_AlreadyKickOutRoom")),
              shell.toasts.end());

    // Tapped again, the room refuses him, and so does its chat.
    shell.toasts.clear();
    client->settle(1);
    ASSERT_TRUE(lists(*list, roomId));
    cell = list->collectionView->cellForItem({0, 0});
    ASSERT_TRUE(cell && driver->tap(cell));
    std::string refusal;
    ASSERT_TRUE(client->runUntil([&] {
        for (const auto& t : shell.toasts)
            if (t.find("removed from this live room") != std::string::npos) refusal = t;
        return !refusal.empty();
    })) << "no refusal shown";
    client->settle(1);
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(ZPXMPP::sharedInstance().roomPool().getRoom(kAnnsLiveJid), nullptr) << "the refused chat stays joined";
    // The desktop's toast shows the refusal whole.
    ZPMyTools::showTipView(refusal);
    EXPECT_EQ(textsShownCut(*driver), "");
    snapshot("refused");

    // Ann ends her room: Bob's list lets it go by itself.
    annCalls("liveRoom/quit", {{"roomId", roomId}, {"userId", annId}});
    EXPECT_TRUE(client->runUntil([&] { return !lists(*list, roomId); }, List::kFollowInterval * 3))
        << "the ended room stays listed";
    EXPECT_TRUE(list->emptyCreateButton && !list->emptyCreateButton->isHidden());
    snapshot("ended");
}

} // namespace
