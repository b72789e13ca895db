#pragma once

// Fixture of the chat screen's tests: the session fixture's signed-in user
// with a real per-user database, the API client on a loopback test server
// (unscripted routes answer 404), the manual clock, and a window holding
// the app's navigation stack over a plain home screen. A test stores
// messages, opens a chat as an opener does (fields, init, push) and looks
// at the screen, its rows and its pixels.

#include "xmppSession/SessionTestSupport.h"

#include "PixelProbe.h"
#include "UiTestDriver.h"

#include "AppDelegate.h"
#include "AppPaths.h"
#include "Application.h"
#include "ChatMoreButton.h"
#include "Control.h"
#include "Pasteboard.h"
#include "PresentationList.h"
#include "QV_RoomData.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "Window.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "ZPChatCellHeights.h"
#include "ZPChatCellTable.h"
#include "ZPChatOpenOrder.h"
#include "ZPChatTextLayouts.h"
#include "ZPNavigation.h"
#include "ZPOpenChat.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The desktop image loader, caching under the app's caches, installed for
// the life of this object; when it goes, the loader goes and the worker
// pool's loads end.
struct ScopedDesktopImageLoader {
    ScopedDesktopImageLoader() {
        ZPServer::sharedServer().imageLoader =
            makeDesktopImageLoader(platform::AppPaths::caches() + "/ZPImageCache");
    }
    ~ScopedDesktopImageLoader() {
        ZPServer::sharedServer().imageLoader.reset();
        platform::WorkerPool::shared().waitIdle();
    }
    ScopedDesktopImageLoader(const ScopedDesktopImageLoader&) = delete;
    ScopedDesktopImageLoader& operator=(const ScopedDesktopImageLoader&) = delete;
};

class ChatScreenTest : public SessionTest {
protected:
    using Msg = QV_ZPMessageObject;
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    using Chat = QV_ZPChat_QVViewController;
    static constexpr const char* kFriend = "10060";
    static constexpr const char* kFriendName = "Ann";
    static constexpr const char* kRoomJid = "5f0c1d2e3a4b";
    static constexpr const char* kRoomId = "room-7";

    bool startServerInSetUp() const override { return false; }
    virtual platform::ScreenProfile screenProfile() const { return platform::ScreenProfile::phone58(); }

    void SetUp() override {
        SessionTest::SetUp();
        resetChatUi();
        platform::Screen::resetForTesting();
        platform::Screen::setProfile(screenProfile());
        (void)ZPXMPP::sharedInstance();
        server().config->isDelAfterReading = "0";
        me()->userNickname = "Me";
        ZPChatCellTable::registerHeights();
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        window->makeKeyAndVisible();
        driver = std::make_unique<UiTestDriver>(*window);
        navigation = std::make_shared<ZPNavigation>();
        window->setRootViewController(navigation);
        AppDelegate::shared().navigation = navigation;
        home = std::make_shared<TGBaseViewController>();
        home->createHeadAndFoot();
        navigation->pushViewController(home, false);
    }

    void TearDown() override {
        if (HasFailure() && driver) {
            const std::string path = driver->writeSnapshot("failure");
            if (!path.empty()) std::printf("snapshot of the failed test: %s\n", path.c_str());
        }
        if (window) window->setRootViewController(nullptr);
        navigation.reset();
        home.reset();
        resetChatUi();
        driver.reset();
        window.reset();
        platform::Screen::resetForTesting();
        SessionTest::TearDown();
    }

    static void resetChatUi() {
        platform::PresentationList::shared().resetForTesting();
        platform::Application::shared().resetForTesting();
        platform::Pasteboard::general().resetForTesting();
        platform::Control::setActionFilter(nullptr);
        AppDelegate::resetForTesting();
        ZPNavigation::resetForTesting();
        QV_ZPProgressIndicator::resetForTesting();
        ZPChatCellHeights::resetForTesting();
        ZPChatTextLayouts::resetForTesting();
        QV_ZPBaseChat_QVCell::resetForTesting();
        ZPChatOpenOrder::resetForTesting();
        ZPOpenChat::resetForTesting();
    }

    static std::shared_ptr<QV_ZPUserObject> me() { return QV_ZPUserObject::sharedUserInstance(); }

    // A stored conversation row of the friend.
    std::shared_ptr<QV_ZPUserObject> friendRow(const std::string& id = kFriend, const std::string& name = kFriendName) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = name;
        row->status = 2;
        EXPECT_TRUE(row->insert()) << id;
        return row;
    }

    // A text (or a message of `type`) of mine to `peer`, or from `peer` to
    // me, `sentAgo` seconds before now, stored in the peer's table; `more`
    // sets further fields before it is stored.
    MsgRef storeText(const std::string& id, const std::string& content, bool mine, double sentAgo = 60,
                     const std::string& peer = kFriend, int type = Msg::kTypeText,
                     const std::function<void(Msg&)>& more = {}) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->content = content;
        m->fromUserId = mine ? kMe : peer;
        m->fromUserName = mine ? "Me" : kFriendName;
        m->toUserId = mine ? peer : kMe;
        m->isSend = 1;
        m->isRead = 1;
        m->timeSend = clock->wallNow() - sentAgo;
        m->isTimeSendCorrected = true;
        if (more) more(*m);
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }

    // Opens a one-to-one chat with the row as the conversation list does.
    std::shared_ptr<Chat> openChat(const std::shared_ptr<QV_ZPUserObject>& row, int32_t unread = 0) {
        auto chat = std::make_shared<Chat>();
        chat->title = row->userNickname;
        chat->newMsgCount = unread;
        chat->setChatPerson(row);
        chat->init();
        push(chat);
        return chat;
    }
    // The group "Team"'s conversation row (not stored): the room's JID and
    // id, and the group-wide mute's end.
    static std::shared_ptr<QV_ZPUserObject> teamRow(int64_t talkTime = 0) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = kRoomJid;
        row->roomId = kRoomId;
        row->userNickname = "Team";
        row->roomFlag = 1;
        row->talkTime = talkTime;
        return row;
    }
    // Opens a group chat with the room row as a group list does.
    std::shared_ptr<Chat> openGroupChat(const std::shared_ptr<QV_ZPUserObject>& row) {
        auto chat = std::make_shared<Chat>();
        chat->title = row->userNickname;
        chat->roomJid = row->userId;
        chat->roomId = row->roomId;
        chat->room = std::make_shared<QV_RoomData>();
        chat->room->roomId = row->roomId;
        chat->setChatPerson(row);
        chat->init();
        push(chat);
        return chat;
    }
    // Signs in (the server runs) and brings the friend's raw client
    // online with available presence, so messages to its bare JID reach it.
    std::unique_ptr<SessionPeer> signInWithFriendOnline() {
        EXPECT_TRUE(loginAndWait());
        auto peer = connectPeer(kFriend, "phone");
        peer->send(platform::XmlElement::presence());
        EXPECT_TRUE(peer->sync());
        return peer;
    }
    // The settings the chat header's button opens, once their profile
    // request is answered; null when the chat has no such button.
    std::shared_ptr<QV_ZPChatSetting_QVVC> openSettingsFrom(Chat& chat) {
        if (!chat.rightNaviBtn || !driver->tap(chat.rightNaviBtn)) return nullptr;
        settle();
        runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); });
        return std::dynamic_pointer_cast<QV_ZPChatSetting_QVVC>(navigation->topViewController());
    }
    void push(const std::shared_ptr<Chat>& chat) {
        navigation->pushViewController(chat, false);
        (void)chat->view();
        settle();
    }
    // Runs what the screen queued (completions, the deferred panels).
    void settle(double seconds = 0.6) {
        for (double t = 0; t < seconds; t += 0.05) {
            clock->advance(0.05);
            for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
            }
        }
        window->layoutIfNeeded();
    }
    std::shared_ptr<QV_ZPBaseChat_QVCell> cellAt(Chat& chat, int row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(chat.tableView->cellForRowAtIndexPath({0, row}));
    }
    std::vector<std::string> shownIds(const Chat& chat) const {
        std::vector<std::string> ids;
        for (const auto& m : chat.array) ids.push_back(m && m->messageId ? *m->messageId : "");
        return ids;
    }
    // The stored row of that message in the peer's table.
    static MsgRef storedRow(const std::string& peerId, const std::string& id) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(peerId);
        if (!list) return nullptr;
        for (const auto& m : *list)
            if (m->messageId == id) return m;
        return nullptr;
    }

    std::shared_ptr<platform::Window> window;
    std::unique_ptr<UiTestDriver> driver;
    std::shared_ptr<ZPNavigation> navigation;
    std::shared_ptr<TGBaseViewController> home;
};
