// The transfer detail on the real window against the loopback API server:
// the state each server answer gives by the user's role (texts, the confirm
// button, the icons and button on rendered pixels), no state for a status it
// does not know, an empty line for a missing time, the payee's confirmation
// stored on the message and told to the chat, the notices as a reason to ask
// the server again (a forged receipt changes nothing), "View balance" opening
// the wallet home, and the payer's reminder five minutes after sending.

#include "TransferTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPTransferDeatil_QVVC.h"
#include "TestRun.h"
#include "TypedNotification.h"
#include "UserDefaults.h"
#include "ZPChatNotifications.h"
#include "ZPLabel.h"
#include "ZPSessionNotifications.h"

#include <cmath>
#include <vector>

namespace {

using Detail = QV_ZPTransferDeatil_QVVC;
using platform::Color;
using platform::Point;

// Hears the detail's reminder.
class TransferDetailResendTarget : public ZPSelectorTarget {
public:
    // Keeps the very objects it was given, so a test can check that the same message came back and
    // not a copy.
    std::vector<std::shared_ptr<QV_ZPMessageObject>> resent;
    void resend(const std::shared_ptr<QV_ZPMessageObject>& msg) { resent.push_back(msg); }
};

// Opens the detail over a stored message and waits for the server's first answer, so a test can
// read the state at once. The usual order is to queue an answer with http.reply, call openDetail
// and check type before anything else. The texts and hidden flags follow from that type.
class TransferDetailTest : public TransferScreensTest {
protected:
    // The reply for the info request has to be queued before this is called. Tests that do not
    // send a reminder can leave the delegate out.
    std::shared_ptr<Detail> openDetail(const MsgRef& msg, const std::shared_ptr<ZPSelectorTarget>& delegate = {}) {
        auto detail = std::make_shared<Detail>();
        detail->qv_msg = msg;
        detail->onResend = &TransferDetailResendTarget::resend;
        detail->delegate = delegate;
        detail->init();
        AppDelegate::shared().navigation->pushViewController(detail, false);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(answeredAll(detail));
        return detail;
    }
    // The transfer as the server describes it: 8.50 from `payer` to the
    // other user, made at kMadeAt.
    static Json transfer(const Json& status, const std::string& payer) {
        // The payer alone decides both ids: with kMe as payer the receiver is kPeer, otherwise it
        // is kMe. The status is passed on as raw JSON, so it can be a number, a text or null.
        return {{"userId", std::stoll(payer)},
                {"toUserId", payer == kMe ? std::stoll(kPeer) : std::stoll(kMe)},
                {"userName", "Bob"},
                {"reamrk", "rent"},
                {"money", 8.5},
                {"status", status},
                {"createTime", kMadeAt}};
    }
    // The colour a little inside the left edge of the state icon's disc.
    Color iconColour(const Detail& detail) {
        // Renders the window anew and reads a point 5 in from the left edge at half height, so the
        // colour is the one on show at the moment of the call.
        const auto frame = detail.imgV->frameInWindow();
        return rendered().at(Point{frame.x() + 5, frame.y() + frame.height() / 2});
    }
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("TransferDetailTest", 90);

// The same status means different things to the two users: status 1 gives the payer the resend
// link and the payee the confirm button. Status 2 is received and -1 returned. Each row checks the
// texts, what is hidden and the pixels together, so a state that is only partly applied fails.
TEST_F(TransferDetailTest, EachAnswerShowsItsStateByTheUsersRole) {
    struct Case {
        const char* name;
        Json data;
        int64_t type;
        std::string hint, oneDay, link;
        bool confirm;
        // An empty second line also means that its label must be hidden; an empty first line is
        // checked as text only.
        std::string firstLine, secondLine;
        Color icon;
    };
    const Color amber = Color::fromRgb(0xF5A623), green = Color::fromRgb(0x1AAD19), grey = Color::fromRgb(0x9B9B9B);
    const std::string made = std::string("转账时间:") + kMadeAtShown;
    Json received = transfer(2, kPeer);
    // 61 seconds change both the minute and the second: 06:13:20 becomes 06:14:21, so the receipt
    // time cannot be mistaken for the time of the transfer.
    received["receiptTime"] = kMadeAt + 61;
    Json returned = transfer(-1, kMe);
    // Given as text here, while receiptTime above is a number; the detail has to read both forms.
    // One day of 86400 seconds leads to the same clock time on the next date.
    returned["outTime"] = std::to_string(static_cast<int64_t>(kMadeAt) + 86400);
    // This answer has neither time: transfer() does not set outTime, and createTime is erased in
    // the next line.
    Json returnedUntimed = transfer(-1, kMe);
    returnedUntimed.erase("createTime");
    const std::vector<Case> cases = {
        {"I paid, waiting", transfer(1, kMe), Detail::kTypePaid, "待Bob确认收款", "1天内朋友未确认，将退还给你。",
         "重发转账消息", false, made, "", amber},
        {"I am the payee", transfer("1", kPeer), Detail::kTypeToConfirm, "待确认收款",
         "1天内未确认，将退还给对方。", "", true, made, "", amber},
        {"received", received, Detail::kTypeReceived, "", "", "查看零钱", false, made,
         "收钱时间:2023-11-15 06:14:21", green},
        {"returned", returned, Detail::kTypeReturned, "已退还(过期)", "已退还到零钱，", "查看零钱", false, made,
         "退还时间:2023-11-16 06:13:20", grey},
        // Missing times: empty lines, not the start of 1970.
        {"returned without times", returnedUntimed, Detail::kTypeReturned, "已退还(过期)", "已退还到零钱，",
         "查看零钱", false, "", "", grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http.reply("POST", kInfoPath, ok(c.data));
        // The stored message goes from kMe to kPeer in all rows, even in those where the server
        // names kPeer as payer. The role shown must therefore come from the server's answer and
        // not from the message.
        auto detail = openDetail(storedTransfer(kMe, kPeer, "tr-1"));
        // Asserted first, because with a wrong state the comparisons below would only repeat the
        // same failure.
        ASSERT_EQ(detail->type, c.type);
        EXPECT_EQ(http.requestsTo(kInfoPath).back().formValue("id"), "tr-1");
        EXPECT_EQ(driver->textOf(detail->moneyLabel), "¥8.50");
        EXPECT_EQ(driver->textOf(detail->hintLab), c.hint);
        EXPECT_EQ(driver->textOf(detail->oneDayLabel), c.oneDay);
        // The link's visibility is tied to its text: a row without a link text expects the label
        // to be hidden.
        EXPECT_EQ(!detail->clickLab->isHidden(), !c.link.empty());
        EXPECT_EQ(driver->textOf(detail->clickLab), c.link);
        EXPECT_EQ(!detail->completeBtn->isHidden(), c.confirm);
        EXPECT_EQ(driver->textOf(detail->transferTime), c.firstLine);
        EXPECT_EQ(!detail->getTime->isHidden(), !c.secondLine.empty());
        EXPECT_EQ(driver->textOf(detail->getTime), c.secondLine);
        // Read from the rendered window, so an icon that is set but covered or not drawn fails as
        // well. The small tolerance allows for rendering differences.
        EXPECT_TRUE(PixelProbe::near(iconColour(*detail), c.icon, 0.04)) << PixelProbe::describe(iconColour(*detail));
        if (c.confirm) {
            const auto button = detail->completeBtn->frameInWindow();
            EXPECT_TRUE(PixelProbe::near(rendered().at(Point{button.x() + 6, button.y() + 6}),
                                         Detail::kConfirmColor, 0.04));
            EXPECT_EQ(driver->textOf(detail->completeBtn), "确认收款");
        }
        if (!c.secondLine.empty()) {
            // The second time line starts where the first starts.
            EXPECT_DOUBLE_EQ(detail->getTime->frame().x(), detail->transferTime->frame().x());
        }
        closeScreen(*detail);
    }
}

TEST_F(TransferDetailTest, ViewBalanceOpensTheWalletHomeOverTheDetail) {
    // The wallet home asks for the balance when it opens, and its request needs an answer for the
    // wait below to end well.
    serveBalance("58.00");
    Json received = transfer(2, kPeer);
    received["receiptTime"] = kMadeAt + 61;
    Json returned = transfer(-1, kMe);
    returned["outTime"] = kMadeAt + 86400;
    // The link must lead to the same place from both states in which it reads "View balance".
    for (const Json& data : {received, returned}) {
        SCOPED_TRACE(data["status"].dump());
        http.reply("POST", kInfoPath, ok(data));
        auto detail = openDetail(storedTransfer(kMe, kPeer, "tr-home"));
        ASSERT_EQ(driver->textOf(detail->clickLab), "查看零钱");
        ASSERT_TRUE(driver->tap(detail->clickLab));
        driver->settle();
        advance(0.5);
        driver->settle();
        auto home = topScreen<QV_MyWallet_QVViewController>();
        ASSERT_TRUE(home);
        EXPECT_TRUE(answeredAll(home));
        driver->writeSnapshot("transfer-detail-view-balance");
        // Back leaves the wallet home for the detail.
        closeScreen(*home);
        // Compares the pointers: it has to be the same detail that was left, not a newly opened
        // one.
        EXPECT_EQ(topScreen<Detail>(), detail);
        closeScreen(*detail);
    }
}

TEST_F(TransferDetailTest, ALineAndLinkTooLongForOneLineKeepTheLineWholeAndPutTheLinkBelow) {
    // The English texts are longer than the Chinese: the payer's one-day line
    // and the resend link do not fit side by side.
    platform::UserDefaults::standard().set("kLocalLanguage", "en");
    // The stored language takes effect through this reset, so it comes before the detail is
    // opened.
    QV_ZPConstant::resetForTesting();
    http.reply("POST", kInfoPath, ok(transfer(1, kMe)));
    auto detail = openDetail(storedTransfer(kMe, kPeer, "tr-en"));
    ASSERT_EQ(detail->type, Detail::kTypePaid);
    const auto line = detail->oneDayLabel->frameInWindow(), link = detail->clickLab->frameInWindow();
    const double width = AppDelegate::shared().window->bounds().width();
    // Compares the width the line has with the width it needs on a single line. Rounding one up
    // and the other down forgives fractions of a point: 200.4 given for 200.6 needed passes as 201
    // against 200.
    EXPECT_GE(std::ceil(line.width()),
              std::floor(detail->oneDayLabel->sizeThatFits(platform::Size(1e4, line.height())).width))
        << "the line is not cut short";
    // The link starts at or under the bottom edge of the line, so the two cannot overlap.
    EXPECT_GE(link.y(), line.maxY());
    for (const auto& frame : {line, link}) {
        EXPECT_GE(frame.x(), 0);
        EXPECT_LE(frame.maxX(), width);
        // Both are centred on the window to within one point.
        EXPECT_NEAR(frame.midX(), width / 2, 1);
    }
    // The link still answers a tap: its question comes half a second later.
    ASSERT_TRUE(driver->tap(detail->clickLab));
    driver->settle();
    advance(0.6);
    driver->settle();
    auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Resend the transfer message");
    // Button 0 declines, so the test ends without a reminder being sent.
    ASSERT_TRUE(driver->answerAlert(size_t{0}));
    // Puts the language back for the tests that follow, again with the reset after the change.
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}

TEST_F(TransferDetailTest, ItsTimesReadInTheDevicesZoneAsTheChatShowsTheSameMoment) {
    // A device far from China: the detail's lines and the chat's message
    // time name the same clock reading of each moment.
    platform::DateFormatter::setDefaultTimeZone("America/Los_Angeles");
    Json received = transfer(2, kPeer);
    received["receiptTime"] = kMadeAt + 61;
    http.reply("POST", kInfoPath, ok(received));
    auto detail = openDetail(storedTransfer(kMe, kPeer, "tr-la"));
    ASSERT_EQ(detail->type, Detail::kTypeReceived);
    // In mid-November Los Angeles is 16 hours behind China, so 06:13:20 on the 15th, the time in
    // the other tests, reads as 14:13:20 on the 14th.
    EXPECT_EQ(driver->textOf(detail->transferTime), "转账时间:2023-11-14 14:13:20");
    EXPECT_EQ(driver->textOf(detail->getTime), "收钱时间:2023-11-14 14:14:21");
    // The same moment through the formatter with the chat's pattern; day, hour and minute must
    // agree with the line above.
    EXPECT_EQ(TimeUtil::formatDate(kMadeAt, "MM-dd HH:mm"), "11-14 14:13");
    closeScreen(*detail);
}

TEST_F(TransferDetailTest, AStatusItDoesNotKnowShowsNoStateOnlyTheCloseButton) {
    // None of these is 1, 2 or -1, the values the detail knows. They cover a number below and one
    // above, a word, and null.
    for (const Json& status : {Json(0), Json(5), Json("waiting"), Json()}) {
        SCOPED_TRACE(status.dump());
        Json data = transfer(1, kMe);
        // Everything else in the answer is complete, so the unknown status is the one reason for
        // the missing state.
        data["status"] = status;
        http.reply("POST", kInfoPath, ok(data));
        auto detail = openDetail(storedTransfer(kMe, kPeer, "tr-2"));
        EXPECT_EQ(detail->type, Detail::kTypeNone);
        for (const auto& view : std::vector<std::shared_ptr<platform::View>>{
                 detail->imgV, detail->hintLab, detail->moneyLabel, detail->oneDayLabel, detail->clickLab,
                 detail->completeBtn, detail->transferTime, detail->getTime})
            EXPECT_TRUE(view->isHidden());
        EXPECT_FALSE(driver->findByText("重发转账消息"));
        // Where the icon would be, the plain background shows through; this also catches an icon
        // that is drawn although its view says it is hidden.
        EXPECT_TRUE(PixelProbe::near(iconColour(*detail), Detail::kBackgroundColor, 0.02));
        // The close button leaves.
        ASSERT_TRUE(driver->tap(detail->closeButton));
        advance(0.5);
        driver->settle();
        EXPECT_NE(topScreen<Detail>(), detail);
    }
}

TEST_F(TransferDetailTest, ThePayeesConfirmationMarksTheMessageReceivedAndTellsTheChat) {
    http.reply("POST", kInfoPath, ok(transfer(1, kPeer)));
    auto msg = storedTransfer(kPeer, kMe, "tr-3");
    // The id is needed at the end of the test to read the stored row, so its absence stops the
    // test here.
    ASSERT_TRUE(msg->messageId);
    auto detail = openDetail(msg);
    ASSERT_EQ(detail->type, Detail::kTypeToConfirm);
    int told = 0;
    auto observer = std::make_shared<int>(0);
    // The lambda holds the counter by reference, so the counter has to outlive the notifications
    // posted in this test.
    platform::observe(observer, zpchat::kUpdateReceivedYourTransferStateNotification, [&told] { ++told; });

    // A refusal keeps the state and lets the user try again.
    http.reply("POST", kReceivePath, refused("转账已被领取"));
    ASSERT_TRUE(driver->tap(detail->completeBtn));
    ASSERT_TRUE(answeredAll(detail));
    EXPECT_TRUE(said("转账已被领取"));
    EXPECT_EQ(detail->type, Detail::kTypeToConfirm);
    // The button has to come back to life after a refusal, or the second tap below would do
    // nothing.
    EXPECT_TRUE(detail->completeBtn->isEnabled());
    // A refused confirmation must not tell the chat that the state has changed.
    EXPECT_EQ(told, 0);

    // This answer carries just the time of receipt, under "time" and not "receiptTime". 120
    // seconds after the transfer is 06:15:20, the text expected below.
    http.reply("POST", kReceivePath, ok({{"time", kMadeAt + 120}}));
    advance(1.1);
    ASSERT_TRUE(driver->tap(detail->completeBtn));
    ASSERT_TRUE(answeredAll(detail));
    // One request for the refused try and one for the accepted try; a tap that sent twice would
    // show here.
    ASSERT_EQ(http.requestsTo(kReceivePath).size(), 2u);
    EXPECT_EQ(http.requestsTo(kReceivePath).back().formValue("id"), "tr-3");
    EXPECT_EQ(detail->type, Detail::kTypeReceived);
    EXPECT_EQ(driver->textOf(detail->getTime), "收钱时间:2023-11-15 06:15:20");
    EXPECT_TRUE(detail->completeBtn->isHidden());
    EXPECT_EQ(told, 1);
    // Stored before the chat reloads.
    const auto row = storedRow(kPeer, *msg->messageId);
    ASSERT_TRUE(row);
    // The message row has no state field of its own in this check: a special fileSize marks it as
    // received, so that value must not be changed on one side alone.
    EXPECT_EQ(row->fileSize, Detail::kReceivedFileSize);
    EXPECT_EQ(row->isRead, 1);
    // The toast and the waiting indicator gone, as a person sees it.
    advance(3);
    driver->settle();
    driver->writeSnapshot("transfer-detail-received");
}

TEST_F(TransferDetailTest, ANoticeOnlyMakesTheDetailAskTheServerAgain) {
    http.reply("POST", kInfoPath, ok(transfer(1, kMe)));
    auto detail = openDetail(storedTransfer(kMe, kPeer, "tr-4"));
    ASSERT_EQ(detail->type, Detail::kTypePaid);
    advance(1);
    driver->settle();
    driver->writeSnapshot("transfer-detail-paid");

    // A receipt notice the peer forged: the server still says waiting.
    auto forged = std::make_shared<QV_ZPMessageObject>();
    forged->type = 88;
    forged->fromUserId = kPeer;
    // The notice is posted directly, as if it had arrived, with a sender and a type but no
    // transfer id.
    platform::post(zpsession::kTransferReceiveNotification, forged);
    ASSERT_TRUE(answeredAll(detail));
    // One request from opening the detail and one caused by the notice.
    EXPECT_EQ(http.requestsTo(kInfoPath).size(), 2u);
    EXPECT_EQ(detail->type, Detail::kTypePaid);
    EXPECT_EQ(driver->textOf(detail->clickLab), "重发转账消息");

    // The real receipt: the server says received.
    Json received = transfer(2, kMe);
    received["receiptTime"] = kMadeAt + 61;
    // The server's answer changes before the notice is posted. The notice itself is the same
    // object as the forged one, so the new state can only come from the answer.
    http.reply("POST", kInfoPath, ok(received));
    platform::post(zpsession::kTransferReceiveNotification, forged);
    ASSERT_TRUE(answeredAll(detail));
    EXPECT_EQ(detail->type, Detail::kTypeReceived);
    EXPECT_EQ(driver->textOf(detail->getTime), "收钱时间:2023-11-15 06:14:21");

    // A return notice likewise takes the server's word.
    Json returned = transfer(-1, kMe);
    returned["outTime"] = kMadeAt + 86400;
    http.reply("POST", kInfoPath, ok(returned));
    platform::post(zpsession::kTransferBackNotification, forged);
    ASSERT_TRUE(answeredAll(detail));
    EXPECT_EQ(detail->type, Detail::kTypeReturned);
    // The detail asked again about its own transfer; the notice gave it no id to ask about.
    EXPECT_EQ(http.requestsTo(kInfoPath).back().formValue("id"), "tr-4");
}

// The wait is named in whole minutes, rounded up and capped at five. At 299 seconds one second is
// left, which reads as 1 minute. For a message stamped 30 seconds in the future 330 seconds are
// left, which would round to 6 but reads as 5. From 300 seconds on the reminder goes.
TEST_F(TransferDetailTest, TheReminderGoesFiveMinutesAfterSendingAndClosesTheScreen) {
    struct Case {
        const char* name;
        double secondsAgo;
        bool delegateGone;
        std::string toast; // empty: the reminder goes
    };
    const std::vector<Case> cases = {
        {"4:59 after", 299, false, "请1分钟后再提醒"},
        {"sent in the future", -30, false, "请5分钟后再提醒"},
        {"exactly 5 minutes", 300, false, ""},
        {"65 minutes", 3900, false, ""},
        {"the delegate has gone", 600, true, ""},
    };
    // One queued answer serves the openings of all the rows.
    http.reply("POST", kInfoPath, ok(transfer(1, kMe)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = std::make_shared<TransferDetailResendTarget>();
        auto msg = storedTransfer(kMe, kPeer, "tr-5", c.secondsAgo);
        auto detail = openDetail(msg, target);
        ASSERT_EQ(detail->type, Detail::kTypePaid);
        // Drops the last pointer the test has to the target while the detail is open. The detail
        // must not keep it alive or call it, and still has to close.
        if (c.delegateGone) target.reset();
        shell.toasts.clear();
        ASSERT_TRUE(driver->tap(detail->clickLab));
        // The question comes half a second later.
        driver->settle();
        advance(0.6);
        driver->settle();
        auto alert = driver->topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "重发转账消息");
        // Button 1 confirms the reminder; the clock has moved 0.6 seconds since the tap, which
        // still leaves the first row under five minutes.
        ASSERT_TRUE(driver->answerAlert(size_t{1}));
        driver->settle();
        advance(0.5);
        driver->settle();
        if (!c.toast.empty()) {
            EXPECT_TRUE(said(c.toast));
            // The target can be used here because the rows that expect a toast do not drop it.
            EXPECT_TRUE(target->resent.empty());
            EXPECT_EQ(topScreen<Detail>(), detail);
            // A refused reminder leaves the detail open, so it is closed by hand before the next
            // row.
            closeScreen(*detail);
            continue;
        }
        EXPECT_NE(topScreen<Detail>(), detail);
        // Empty in the row whose delegate has gone; there the closed screen is all that can be
        // checked.
        if (target) {
            ASSERT_EQ(target->resent.size(), 1u);
            EXPECT_EQ(target->resent[0], msg);
        }
    }
}

TEST_F(TransferDetailTest, TheResendLinkShowsAtOnceAndTheReminderWaitsFiveMinutesOnTheClock) {
    http.reply("POST", kInfoPath, ok(transfer(1, kMe)));
    auto target = std::make_shared<TransferDetailResendTarget>();
    auto msg = storedTransfer(kMe, kPeer, "tr-clock");
    auto detail = openDetail(msg, target);
    ASSERT_EQ(detail->type, Detail::kTypePaid);
    // The link is there from the first answer; the wait lies in the reminder.
    EXPECT_FALSE(detail->clickLab->isHidden());
    EXPECT_EQ(driver->textOf(detail->clickLab), "重发转账消息");
    // Taps the link and confirms `answerAt` seconds after sending.
    const auto remindAt = [&](double answerAt) {
        // Moves on by what is missing, less the 0.6 seconds that pass between the tap and the
        // answer below. For 299.5, with 1.5 seconds gone since sending, that is 299.5 - 0.6 - 1.5
        // = 297.4.
        advance(answerAt - 0.6 - (clock->wallNow() - *msg->timeSend));
        shell.toasts.clear();
        ASSERT_TRUE(driver->tap(detail->clickLab));
        driver->settle();
        advance(0.6);
        driver->settle();
        // A failed assertion in here leaves the lambda but not the test, so the expectations after
        // the call still run.
        ASSERT_TRUE(driver->topAlert());
        ASSERT_TRUE(driver->answerAlert(size_t{1}));
        driver->settle();
        advance(0.5);
        driver->settle();
    };
    // 299 seconds are left, nearly five minutes, and are rounded up to five.
    remindAt(1);
    EXPECT_TRUE(said("请5分钟后再提醒"));
    // Half a second is left and still counts as a whole minute, so the toast does not speak of
    // zero minutes.
    remindAt(299.5);
    EXPECT_TRUE(said("请1分钟后再提醒"));
    // Neither of the two early tries may have reached the chat.
    EXPECT_TRUE(target->resent.empty());
    EXPECT_EQ(topScreen<Detail>(), detail);
    remindAt(300.5);
    EXPECT_NE(topScreen<Detail>(), detail);
    ASSERT_EQ(target->resent.size(), 1u);
    EXPECT_EQ(target->resent[0], msg);
}

// A refusal brings no transfer data, so the detail stays in the state without a type, shows the
// server's own words and offers nothing to confirm.
TEST_F(TransferDetailTest, ATransferOfOtherUsersShowsTheServersRefusalAndNoState) {
    http.reply("POST", kInfoPath, refused("This transfer is between other users"));
    auto detail = openDetail(storedTransfer(kMe, kPeer, "tr-other"));
    driver->settle();
    EXPECT_EQ(detail->type, Detail::kTypeNone);
    EXPECT_TRUE(said("This transfer is between other users"));
    EXPECT_TRUE(detail->completeBtn->isHidden());
}
