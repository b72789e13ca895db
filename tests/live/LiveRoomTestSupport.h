#pragma once

// Fixture of the live room screens' tests: the chat fixture's signed-in
// user (10050, "Me") with a real store, the API client on the loopback
// test server with scripted live-room replies, the manual clock and the
// app's navigation on the headless window. Room-control events arrive as
// the session delivers them: a QV_ZPRoomRemind posted as kRoomNotification,
// chat lines and notices as kNewMsgNotification.

#include "../chat/QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "BuildSettings.h"
#include "CaptureDevices.h"
#include "NotificationCenter.h"
#include "ZPLiveNotifications.h"
#include "QV_AnchorNVViewController.h"
#include "QV_AnimOperationManager.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPLiveRoom_QVViewController.h"
#include "QV_ZPPlayer_QVViewController.h"
#include "QV_ZPRoomRemind.h"
#include "ZPStoreNotifications.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class LiveRoomTest : public ChatScreenTest {
protected:
    using Json = nlohmann::json;
    using Room = QV_ZPLiveRoom_QVViewController;
    static constexpr const char* kAnchor = "10060";
    static constexpr const char* kViewer = "1000070";
    static constexpr const char* kLiveJid = "0d5e3f2a9b8c4d7e8f9a0b1c2d3e4f50";
    static constexpr const char* kLiveRoomId = "live-9";

    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        server().config->uploadUrl = http.url("/upload/");
        platform::UserDefaults::standard().set("myUserId", std::string(kMe));
        platform::CaptureDevices::resetForTesting();
        QV_ZPLiveJid_QVManager::resetForTesting();
        http.reply("POST", "/liveRoom/giftlist", ok(gifts()));
        http.reply("POST", "/liveRoom/memberList", ok(members()));
        http.reply("POST", "/user/getUserMoeny", ok({{"balance", 5}}));
        for (const char* path : {"/liveRoom/quit", "/liveRoom/praise", "/liveRoom/barrage", "/liveRoom/give",
                                 "/liveRoom/start", "/liveRoom/setmanage", "/liveRoom/shutup", "/liveRoom/kick",
                                 "/liveRoom/update"})
            http.reply("POST", path, ok());
    }
    void TearDown() override {
        platform::CaptureDevices::resetForTesting();
        QV_ZPLiveJid_QVManager::resetForTesting();
        ChatScreenTest::TearDown();
    }

    static TestReply ok(const Json& data = Json::object()) {
        return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump());
    }
    static TestReply refused() { return TestReply::json(Json{{"resultCode", 0}, {"resultMsg", "no"}}.dump()); }
    static Json gifts() {
        return Json::array({{{"giftId", "g1"}, {"name", "Rose"}, {"price", 2}, {"photo", "/gift/rose.png"}},
                            {{"giftId", "g2"}, {"name", "Car"}, {"price", 6}, {"photo", "/gift/car.png"}},
                            {{"name", "no id"}, {"price", 1}}});
    }
    static Json members() {
        return Json::array({{{"userId", 10060}, {"nickName", "Ann"}, {"type", 1}, {"roomId", kLiveRoomId}},
                            {{"userId", 10050}, {"nickName", "Me"}, {"type", 3}, {"roomId", kLiveRoomId}},
                            {{"userId", 1000070}, {"nickName", "Cy"}, {"type", 3}, {"roomId", kLiveRoomId}}});
    }

    // Fills and pushes the screen as the list does.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::function<void(Screen&)>& more = {}) {
        auto screen = std::make_shared<Screen>();
        screen->userId = kAnchor;
        screen->name = "Evening songs";
        screen->nickName = "Ann";
        screen->notice = "From eight";
        screen->setQv_jid(kLiveJid);
        screen->qv_liveRoomId = kLiveRoomId;
        screen->qv_liveUrl = "";
        screen->count = 7;
        if (more) more(*screen);
        navigation->pushViewController(screen, false);
        (void)screen->view();
        settle();
        return screen;
    }
    // Opened and the three opening replies in.
    template <class Screen>
    std::shared_ptr<Screen> openLoaded(const std::function<void(Screen&)>& more = {}) {
        auto screen = open<Screen>(more);
        EXPECT_TRUE(answered("/liveRoom/giftlist") && answered("/liveRoom/memberList") &&
                    answered("/user/getUserMoeny"));
        EXPECT_TRUE(runUntil([&] { return !screen->giftArray.empty() && screen->anchorMember; }));
        settle(0.1);
        // The chat's offline alert of the opening (no chat login here).
        shell.alerts.clear();
        return screen;
    }
    // Waits until `n` requests to `path` came in and the client has handled
    // every reply (on a busy machine a reply can take longer than any fixed
    // wait), then a while for what they set off.
    bool answered(const std::string& path, size_t n = 1) {
        const bool got = runUntil(
            [&] { return http.requestsTo(path).size() >= n && server().arrayConnections.empty(); });
        settle(0.2);
        return got;
    }
    // One room-control event of the room (or of another room).
    static void remind(int type, const std::string& toUserId, const std::string& content = {},
                       const std::string& from = "10000", const std::string& room = kLiveJid) {
        auto r = std::make_shared<QV_ZPRoomRemind>();
        r->type = type;
        r->objectId = room;
        r->userId = from;
        r->fromUserId = from;
        r->fromUserName = "Sender";
        r->toUserId = toUserId;
        r->content = content;
        r->notify();
    }
    // One group line or notice of the room, as the session announces it.
    static MsgRef line(const std::string& id, int type, const std::string& from, const std::string& name,
                       const std::string& content) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->fromUserId = from;
        m->fromUserName = name;
        m->toUserId = kLiveJid;
        m->content = content;
        m->isGroup = true;
        m->setTimeSend(platform::wallNow());
        platform::post(zpstore::kNewMsgNotification, m);
        return m;
    }
    static std::vector<std::string> stripIds(const Room& room) {
        std::vector<std::string> ids;
        for (const auto& m : room.membersArray) ids.push_back(m->userId);
        return ids;
    }
    // The last alert shown, once its half-second delay has passed.
    std::shared_ptr<AppAlert> lastAlert() {
        settle(0.6);
        return shell.alerts.empty() ? nullptr : shell.alerts.back();
    }
    // The requests whose path ends in `tail` (a path with a leading "/"
    // arrives with a doubled one).
    std::vector<RecordedRequest> requestsEndingIn(const std::string& tail) const {
        std::vector<RecordedRequest> found;
        for (const auto& r : http.requests())
            if (r.path.size() >= tail.size() && r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0)
                found.push_back(r);
        return found;
    }
    // The statuses of the "liveRoom/start" requests, in order.
    std::vector<std::string> statusesSent() const {
        std::vector<std::string> sent;
        for (const auto& r : http.requestsTo("/liveRoom/start")) sent.push_back(r.formValue("status"));
        return sent;
    }
    // The balance in fen.
    static int64_t money() { return AppDelegateHooks::shared().myMoney().fen(); }
};
