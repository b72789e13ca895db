#pragma once

// Fixture of the transfer screens' tests: the security settings' fixture
// (the app launched on its window, a signed-in user, the Chinese texts, the
// API client on a loopback test server, the manual clock), the device's zone
// fixed, and helpers for the transfer's replies and stored messages.

#include "SecuritySettingsTestSupport.h"

#include "DateFormatter.h"
#include "PixelProbe.h"
#include "QV_ZPMessageObject.h"
#include "TimeUtil.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class TransferScreensTest : public SecuritySettingsTest {
protected:
    using Json = nlohmann::json;
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    static constexpr const char* kInfoPath = "/zinTransfer/getTransferInfo";
    static constexpr const char* kReceivePath = "/zinTransfer/receiveTransfer";
    static constexpr const char* kSendPath = "/zinTransfer/sendTransfer";
    static constexpr const char* kBalancePath = "/user/getUserMoeny";
    // A time the tests' transfers were made at, and its display in the zone.
    static constexpr double kMadeAt = 1700000000;
    static constexpr const char* kMadeAtShown = "2023-11-15 06:13:20";

    void SetUp() override {
        SecuritySettingsTest::SetUp();
        platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
        // The launch's version check, due a few seconds in: no new version.
        http.reply("POST", "/newVersion", ok(Json::object()));
    }
    void TearDown() override {
        platform::DateFormatter::setDefaultTimeZone("");
        SecuritySettingsTest::TearDown();
    }

    // Keys typed into an amount field, the text they leave and the hints shown.
    struct AmountKeys {
        const char* keys;
        const char* field;
        std::vector<std::string> toasts;
    };

    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }
    static TestReply refused(const std::string& message) {
        return TestReply::json(Json{{"resultCode", 0}, {"resultMsg", message}}.dump());
    }

    // "user/getUserMoeny" answers this balance.
    void serveBalance(const Json& balance) { http.reply("POST", kBalancePath, ok({{"balance", balance}})); }

    // A transfer message (type 29) of 8.50 from `from` to `to`, sent
    // `secondsAgo` before now on the run loop's clock, stored in the chat with
    // the other user.
    MsgRef storedTransfer(const std::string& from, const std::string& to, const std::string& transferId,
                          double secondsAgo = 0) {
        auto msg = std::make_shared<QV_ZPMessageObject>();
        msg->type = QV_ZPMessageObject::kTypeTransfer;
        msg->fromUserId = from;
        msg->toUserId = to;
        msg->isGroup = false;
        msg->content = "8.50";
        msg->objectId = transferId;
        msg->messageId = "msg-" + transferId + "-" + std::to_string(++storedTransfers_);
        msg->isRead = 0;
        msg->setTimeSend(clock->wallNow() - secondsAgo);
        msg->insert(std::nullopt);
        return msg;
    }
    // The stored row of that message in the chat with `peerId`.
    static MsgRef storedRow(const std::string& peerId, const std::string& id) {
        return QV_ZPMessageObject::sharedInstance()->getMsgWithMsgIdToUserId(id, peerId);
    }

    // Pumps the loop until the screen's requests have all been answered.
    bool answeredAll(const std::shared_ptr<platform::ViewController>& screen) {
        const bool done = waitFor([&] { return !server().hasRequestsOf(screen); });
        driver->settle();
        driver->layout();
        return done;
    }
    // A money screen, initialised, pushed and laid out, its requests on
    // opening answered.
    template <class MoneyScreen>
    std::shared_ptr<MoneyScreen> pushMoneyScreen(std::shared_ptr<MoneyScreen> screen) {
        screen->init();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        EXPECT_TRUE(answeredAll(screen));
        return screen;
    }
    // Types into a money screen's amount field key by key, from an empty
    // field.
    template <class MoneyScreen>
    void typeAmount(MoneyScreen& screen, const std::string& keys) {
        screen.countTextField->setText("");
        screen.textFieldDidChange();
        typeInto(screen.countTextField, "");
        driver->typeText(keys);
        driver->layout();
    }
    // The window as drawn now.
    PixelProbe rendered() {
        driver->layout();
        return PixelProbe(AppDelegate::shared().window->snapshot());
    }

private:
    int storedTransfers_ = 0;
};
