// Red packets and transfers sent from the chat: what the wallet screens
// report (their requests answered by the loopback test server) becomes a
// message that is stored, shown and reaches the friend's raw client through
// Prosody; the transfer's reminder is a new copy of its own.

#include "ChatUploadTestSupport.h"

#include "BuildSettings.h"
#include "Button.h"
#include "Md5.h"
#include "QV_ZPRedInputView.h"
#include "QV_ZPSendRedPacket_QVViewController.h"
#include "QV_ZPTransferDeatil_QVVC.h"
#include "QV_ZPTransfer_QVViewController.h"
#include "TextField.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"
#include "ZPChatCellNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The wallet's HTTP requests get scripted replies from `http`, while the resulting chat messages
// travel over the live connection and are read back as the friend's stanzas. A test therefore
// waits on two separate channels: `answered` for the HTTP side and `peerGot` for the chat side.
class ChatMoneySendTest : public ChatOnlineTest {
protected:
    using Json = nlohmann::json;

    // The base set-up comes first because the server configuration changed here must already
    // exist. The balance of 7.25 scripted here is what the red packet test later expects as 725
    // fen.
    void SetUp() override {
        ChatOnlineTest::SetUp();
        server().config->apiUrl = http.url("/");
        http.reply("POST", "/user/getUserMoeny", ok({{"balance", 7.25}}));
    }
    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }

    // The count runs from the start of the test, so a second call for the same path needs a higher
    // `n`. A logged request does not mean its reply has been handled, hence the extra 0.3 seconds
    // before the caller checks any effect.
    bool answered(const std::string& path, size_t n = 1) {
        const bool got = runUntil([&] { return http.requestsTo(path).size() >= n; });
        SessionTest::settle(0.3);
        return got;
    }
    // The stanza carries the message's own id, so one lookup ties what the friend received to the
    // stored row.
    bool peerGot(const std::string& id) {
        return runUntil([&] { return !stanzasWithId(id).empty(); });
    }
    // Null means either an empty stack or another kind of screen on top, so one check covers both
    // the type and the position.
    template <class Screen>
    std::shared_ptr<Screen> topScreen() const {
        const auto& stack = navigation->subViews();
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<Screen>(stack.back());
    }
};

TEST_F(ChatMoneySendTest, ARedPacketFromTheWalletScreenIsStoredSentShownAndListedOnce) {
    auto chat = openOnline();
    // The reply has no greeting, so the "happy" found in the message later must come from the
    // typed text, while "rp-1" and 3 come from here.
    http.reply("POST", "/redPacket/sendRedPacket/v1", ok({{"id", "rp-1"}, {"type", 3}}));
    platform::UserDefaults::standard().set("payPassword", 1);
    // 1000 fen is 10.00, enough for the 5 typed below, and differs from the 725 that the balance
    // reply must put in its place.
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(1000));
    chat->sendGift();
    auto wallet = topScreen<QV_ZPSendRedPacket_QVViewController>();
    ASSERT_TRUE(wallet);
    EXPECT_FALSE(wallet->isRoom);
    EXPECT_EQ(wallet->qv_toUserId, kFriend);
    // The normal packet's page: amount and greeting typed, then the pay
    // password on the sheet.
    auto page = wallet->nomalView;
    ASSERT_TRUE(page);
    settle(0.4);
    ASSERT_TRUE(driver->tap(page->qv_moneyTextField));
    ASSERT_TRUE(driver->typeText("5"));
    ASSERT_TRUE(driver->tap(page->qv_greetTextField));
    ASSERT_TRUE(driver->typeText("happy"));
    ASSERT_TRUE(driver->tap(page->qv_sendButton));
    ASSERT_TRUE(wallet->verVC());
    // The digits are typed without tapping a field first, so the password sheet needs a moment to
    // be ready for input.
    settle(0.1);
    ASSERT_TRUE(driver->typeText("123456"));
    ASSERT_TRUE(answered("/redPacket/sendRedPacket/v1"));
    const auto request = http.requestsTo("/redPacket/sendRedPacket/v1")[0];
    EXPECT_EQ(request.formValue("toUserId"), kFriend);
    EXPECT_EQ(request.formValue("greetings"), "happy");
    // The amount in its shortest form; the secret is the red-packet digest
    // over the sent time, with the typed pay password inside only as MD5.
    EXPECT_EQ(request.formValue("moneyStr"), "5");
    // The digest below uses the time exactly as it was sent. Only this value is compared with the
    // clock, within 2 seconds either way, so a tick between sending and checking cannot fail the
    // test.
    const std::string time = request.formValue("time");
    EXPECT_LE(std::abs(std::stoll(time) - server().signingTime()), 2);
    const auto& me = server();
    EXPECT_EQ(request.formValue("secret"),
              platform::md5Hex(platform::md5Hex(BuildSettings::shared().string("apiKey") + time + "5") +
                               me.myself->userId + *me.access_token + platform::md5Hex("123456")));
    EXPECT_EQ(topScreen<Chat>(), chat);

    ASSERT_EQ(chat->array.size(), 1u);
    auto m = chat->array.back();
    EXPECT_EQ(m->type, Msg::kTypeRedPacket);
    EXPECT_EQ(m->content, "happy");
    // The file name field carries the packet's type as text: the number 3 in the reply becomes
    // "3".
    EXPECT_EQ(m->fileName(), "3");
    EXPECT_EQ(m->objectId, "rp-1");
    // An exact count catches a packet missing from the list as well as one listed twice.
    EXPECT_EQ(std::count(chat->orderRedPacketArray.begin(), chat->orderRedPacketArray.end(), m), 1);
    ASSERT_TRUE(storedRow(kFriend, idOf(m)));
    EXPECT_EQ(storedRow(kFriend, idOf(m))->objectId, "rp-1");
    ASSERT_TRUE(peerGot(idOf(m)));
    const auto body = bodyOf(stanzasWithId(idOf(m))[0]);
    EXPECT_EQ(body->type, Msg::kTypeRedPacket);
    EXPECT_EQ(body->objectId, "rp-1");
    EXPECT_TRUE(answered("/user/getUserMoeny"));
    // The reply's 7.25 has replaced the 1000 fen set at the start: 7.25 * 100 = 725.
    EXPECT_EQ(AppDelegateHooks::shared().myMoney().fen(), 725);

    // For chosen members: 27. A reply without an id: no message, the
    // balance all the same.
    chat->sendReceiveRedPacketDelegate({{"id", "rp-2"}, {"type", 1}, {"greet", "for you"}});
    // The delegate is called directly with the result a wallet screen would report, so no screen
    // has to be driven for this variant.
    ASSERT_EQ(chat->array.size(), 2u);
    EXPECT_EQ(chat->array.back()->type, Msg::kTypeExclusiveRedPacket);
    ASSERT_TRUE(peerGot(idOf(chat->array.back())));
    chat->sendRedPacketDelegate({{"type", 1}, {"greet", "lost"}});
    EXPECT_EQ(chat->array.size(), 2u);
    // The number is cumulative: it includes the request already seen after the first packet, so
    // the two direct delegate calls must have led to further ones.
    EXPECT_TRUE(answered("/user/getUserMoeny", 3));
}

TEST_F(ChatMoneySendTest, ATransferGoesToThePartnerAndItsReminderIsANewCopyAfterFiveMinutes) {
    auto chat = openOnline();
    // This replaces the fixture's 7.25, which would not cover a transfer of 8.5.
    http.reply("POST", "/user/getUserMoeny", ok({{"balance", 100}}));
    // The message's content and file name are checked against this reply's money and remark, and
    // its object id against "tr-1".
    http.reply("POST", "/zinTransfer/sendTransfer", ok({{"id", "tr-1"}, {"money", "8.5"}, {"remark", "rent"}}));
    platform::UserDefaults::standard().set("payPassword", 1);
    chat->onTransfer();
    auto wallet = topScreen<QV_ZPTransfer_QVViewController>();
    ASSERT_TRUE(wallet);
    // The screen asks for the balance it checks the amount against.
    ASSERT_TRUE(answered("/user/getUserMoeny"));
    ASSERT_TRUE(driver->tap(wallet->countTextField));
    ASSERT_TRUE(driver->typeText("8.5"));
    ASSERT_TRUE(driver->tap(wallet->replayTextField));
    ASSERT_TRUE(driver->typeText("rent"));
    ASSERT_TRUE(driver->tap(wallet->transferBtn));
    ASSERT_TRUE(wallet->verVC());
    settle(0.1);
    ASSERT_TRUE(driver->typeText("123456"));
    ASSERT_TRUE(answered("/zinTransfer/sendTransfer"));
    EXPECT_EQ(http.requestsTo("/zinTransfer/sendTransfer")[0].formValue("toUserId"), kFriend);
    ASSERT_EQ(chat->array.size(), 1u);
    auto transfer = chat->array.back();
    EXPECT_EQ(transfer->type, Msg::kTypeTransfer);
    EXPECT_EQ(transfer->content, "8.5");
    EXPECT_EQ(transfer->fileName(), "rent");
    EXPECT_EQ(transfer->objectId, "tr-1");
    EXPECT_EQ(transfer->toUserId, kFriend);
    EXPECT_FALSE(transfer->isGroup);
    ASSERT_TRUE(peerGot(idOf(transfer)));
    EXPECT_EQ(bodyOf(stanzasWithId(idOf(transfer))[0])->toUserId, kFriend);

    // The details (waiting for the friend): before five minutes the toast
    // says how long to wait.
    http.reply("POST", "/zinTransfer/getTransferInfo",
               ok({{"userId", std::stoll(kMe)}, {"toUserId", std::stoll(kFriend)}, {"money", 8.5}, {"status", 1}}));
    // Posting the notification stands for touching the transfer's bubble, so the cell itself need
    // not be found or tapped.
    platform::post(zpchatcells::kTransferDidTouchNotification, transfer);
    auto detail = topScreen<QV_ZPTransferDeatil_QVVC>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(answered("/zinTransfer/getTransferInfo"));
    // The reply names me as the payer with status 1, which the screen turns into this type. The
    // reminder steps below depend on it.
    ASSERT_EQ(detail->type, QV_ZPTransferDeatil_QVVC::kTypePaid);
    // Clearing the alerts first makes the single one found afterwards belong to this tap, and its
    // button with index 1 goes on with the reminder. A failed ASSERT in here leaves only the
    // lambda, not the whole test.
    const auto remind = [&] {
        shell.alerts.clear();
        driver->tap(detail->clickLab);
        settle(0.1);
        advance(0.6);
        settle(0.1);
        ASSERT_EQ(shell.alerts.size(), 1u);
        shell.alerts.back()->tap(1);
        settle(0.2);
    };
    // Just over one of the five minutes has passed, so a little under four remain and the toast
    // says 4.
    advance(61);
    shell.toasts.clear();
    remind();
    std::string wait = localized("ZP_ Again%dMinutesLater");
    // The localized text must contain "%d": without it `find` gives npos and `replace` throws.
    wait.replace(wait.find("%d"), 2, "4");
    ASSERT_EQ(shell.toasts, std::vector<std::string>{wait});
    EXPECT_EQ(chat->array.size(), 1u);

    // The full waiting time is added on top of the 61 seconds, so the limit is passed whatever the
    // earlier steps took.
    advance(QV_ZPTransferDeatil_QVVC::kRemindAfterSeconds);
    remind();
    EXPECT_EQ(topScreen<Chat>(), chat);
    ASSERT_EQ(chat->array.size(), 2u);
    auto reminder = chat->array.back();
    // A different object with a different id, but the same "tr-1": both messages refer to one
    // transfer.
    EXPECT_NE(reminder, transfer);
    ASSERT_FALSE(idOf(reminder).empty());
    EXPECT_NE(idOf(reminder), idOf(transfer));
    EXPECT_EQ(reminder->objectId, "tr-1");
    EXPECT_EQ(reminder->toUserId, kFriend);
    EXPECT_FALSE(reminder->isGroup);
    ASSERT_TRUE(storedRow(kFriend, idOf(reminder)));
    // The original's row is still found under its own id, so storing the reminder has not
    // overwritten it.
    EXPECT_EQ(storedRow(kFriend, idOf(transfer))->messageId, idOf(transfer));
    ASSERT_TRUE(peerGot(idOf(reminder)));
    const auto body = bodyOf(stanzasWithId(idOf(reminder))[0]);
    EXPECT_EQ(body->type, Msg::kTypeTransfer);
    EXPECT_EQ(body->toUserId, kFriend);
    EXPECT_FALSE(body->isGroup);
}

} // namespace
