// The send-red-packet screen on the real window against the loopback API
// server: the ordered checks of its send button (toasts, the balance alert
// and what its confirm opens, the configured or default maximum, the
// password word, the default greeting), one "moneyStr" and digest for 5,
// 5.0 and 5.00, the request of a group and of a one-to-one packet, the hand-
// back with "greet" before the screen closes, the sheet emptied a second
// after a refusal (manual clock) and kept after a connection error, the gate
// without a pay password, the chosen receivers' labels and request, and the
// pages turned by the switch and by a drag.

#include "SendRedPacketTestSupport.h"

#include "Md5.h"
#include "QV_ZPConstant.h"
#include "QV_ZPTipBlackView.h"
#include "TextsShownCut.h"
#include "UserDefaults.h"
#include "Window.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_SelectReceiveRedPacket_ViewController.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// Adds what the send checks need to the shared fixture: one helper empties the recorded messages,
// the other sets the recharge switches. A test drives the real screen through openScreen, fill or
// typeKeys, and tapSend or send, then reads the result in up to three places: the screen's own
// fields, the shell's recorded toasts and alerts, and the requests or delegate calls that came
// out.
class SendRedPacketTest : public SendRedPacketScreensTest {
protected:
    // The toasts and alerts of the shell since the last call.
    void forgetMessages() {
        // Both lists are emptied together, because a case that expects one kind of message also
        // checks that the other kind stayed away; a leftover in either list would fail it.
        shell.toasts.clear();
        shell.alerts.clear();
    }
    // The configuration's switches of recharge.
    void rechargeWays(const Json& ali, const Json& wechat, const Json& yun) {
        // The switches are kept as raw JSON, so a case can set null, the number 1 or the text "1"
        // and see how the screen reads it.
        auto& config = *server().config;
        config.aliPayStatus = ali;
        config.wechatPayStatus = wechat;
        config.yunPayStatus = yun;
    }
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("SendRedPacketTest", 120);

// The share-too-small toast says its minimum whole in every language.
TEST_F(SendRedPacketTest, TheMinimumShareToastIsShownWhole) {
    for (const char* language : {"zh", "big5", "en", "malay", "th"}) {
        SCOPED_TRACE(language);
        // The language is stored first and QV_ZPConstant reset after it, so that the lookup below
        // works from the new language. The end of the test uses the same pair to go back.
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        const std::string message = localized("ZPRedPaket_001");
        // The send check shows this text as it stands, with no amount put into it, so the number
        // 0.01 has to be part of every translation.
        EXPECT_NE(message.find("0.01"), std::string::npos) << message;
        ASSERT_TRUE(QV_ZPTipBlackView::holds(message));
        auto tip = QV_ZPTipBlackView::initWithTitle(message);
        platform::Window::keyWindow()->addSubview(tip);
        // An empty result means that no text was found cut. The tip has to be on the key window
        // before this, since the check looks at what the window shows.
        EXPECT_EQ(textsShownCut(*driver), "") << message;
        if (std::string(language) == "en") {
            EXPECT_FALSE(driver->writeSnapshot("minimum-share-toast").empty());
        }
        // Taken down before the next language, so that the next check does not look at two tips at
        // once.
        tip->removeFromSuperview();
    }
    // Without this the last language of the loop, "th", would stay stored for the tests that run
    // later in the same process.
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}

// Each row opens a fresh screen, taps send once and compares what happened. Two rows pin the
// order: with both fields empty the amount is asked for, not the count, and 600 against a balance
// of 10.00 gives the balance alert although it is over the 500.00 maximum too. A new check needs a
// row that breaks two rules at once to fix its place in the order.
TEST_F(SendRedPacketTest, TheSendChecksRunInTheirOrderAndTheFirstThatFailsSaysWhy) {
    // Toast and Alert are refusals; Sheet means that every check passed and the password sheet
    // opened.
    enum class Outcome { Toast, Alert, Sheet };
    struct Case {
        const char* name;
        bool room;
        int kind;
        const char* amount;
        const char* count;
        const char* greet;
        // Counted in fen, so 1000 is a balance of 10.00.
        int64_t balanceFen;
        Json maximum; // the configuration's "maxSendRedPagesAmount"; null: none
        Outcome outcome;
        // Compared only for Outcome::Toast; the other rows leave it empty and the test then
        // expects no toast at all.
        std::string toast;
    };
    // Despite their names, these four hold the localized texts, ready to be compared with a
    // recorded toast.
    const std::string amountKey = text("ZP_InputGiftCount");
    const std::string countKey = text("ZPGiftForRoomVC_InputGiftCount");
    const std::string fenKey = text("ZPRedPaket_001");
    const std::string wordKey = text("ZPGiftForRoomVC_InputGiftWord");
    const Outcome toast = Outcome::Toast, alert = Outcome::Alert, sheet = Outcome::Sheet;
    const int lucky = Screen::kTypeLucky, normal = Screen::kTypeOrdinary, password = Screen::kTypePassword;
    // A default-made Json is null, which here means a configuration that names no maximum; the
    // rows that use it show 500.00 taking its place.
    const Json none;
    // The limits are tried from both sides. 1.00 is 100 fen, so 100 shares get one fen each and
    // pass, while 101 shares would get less and are refused. A balance of 1000 fen covers 10
    // exactly, but 10.01 is 1001 fen. The maximum may come as the text "200", as the number 88.5,
    // shown as 88.50, or as the text "(null)", which counts as no maximum. An empty greeting stops
    // a password packet but not a normal one.
    const std::vector<Case> cases = {
        {"no amount", true, lucky, "", "3", "hi", 100000, none, toast, amountKey},
        {"no amount before no count", true, lucky, "", "", "", 100000, none, toast, amountKey},
        {"count 0", true, lucky, "5", "0", "hi", 100000, none, toast, countKey},
        {"no count", true, normal, "5", "", "hi", 100000, none, toast, countKey},
        {"1 in 101 shares", true, lucky, "1", "101", "hi", 100000, none, toast, fenKey},
        {"1 in 100 shares", true, lucky, "1", "100", "hi", 100000, none, sheet, ""},
        {"one-to-one 0.01, its count 1", false, normal, "0.01", "", "hi", 100000, none, sheet, ""},
        {"one-to-one 0", false, normal, "0", "", "hi", 100000, none, toast, fenKey},
        {"the whole balance", true, normal, "10", "2", "hi", 1000, none, sheet, ""},
        {"a fen over the balance", true, normal, "10.01", "2", "hi", 1000, none, alert, ""},
        {"the balance before the maximum", false, normal, "600", "", "hi", 1000, none, alert, ""},
        {"500 by default", true, lucky, "500", "5", "hi", 100000, none, sheet, ""},
        {"over 500 by default", true, lucky, "500.01", "5", "hi", 100000, none, toast, "请输入0~500.00元"},
        {"a null maximum", false, normal, "500.01", "", "hi", 100000, Json("(null)"), toast, "请输入0~500.00元"},
        {"a maximum of 200", true, lucky, "200", "5", "hi", 100000, Json("200"), sheet, ""},
        {"over a maximum of 200", true, lucky, "200.01", "5", "hi", 100000, Json("200"), toast, "请输入0~200.00元"},
        {"a maximum as a number", false, normal, "88.51", "", "hi", 100000, Json(88.5), toast, "请输入0~88.50元"},
        {"a password packet without its word", true, password, "5", "2", "", 100000, none, toast, wordKey},
        {"a password packet with its word", false, password, "5", "", "open sesame", 100000, none, sheet, ""},
        {"a normal packet without a greeting", true, normal, "5", "2", "", 100000, none, sheet, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = openScreen(c.room);
        auto& screen = *opened;
        // A one-to-one screen has no luckyView, so a row with room false must not use the lucky
        // kind; the dereference here would hit a null pointer.
        auto& composer = *(c.kind == lucky ? screen.luckyView : c.kind == password ? screen.orderView : screen.nomalView);
        // Balance and maximum are put in place after the screen has opened, so a row passes only
        // if the checks read the current values and not copies made at opening.
        ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(c.balanceFen));
        server().config->maxSendRedPagesAmount = c.maximum;
        // Sets the texts directly and so goes round the input filter; the checks behind the button
        // have to cope with whatever the fields hold.
        fill(composer, c.amount, c.count, c.greet);
        forgetMessages();
        ASSERT_TRUE(tapSend(screen, composer));
        // Moves the manual clock on, so that a message or sheet that comes with a delay is there
        // before the comparisons, including one that should not have come.
        advance(0.6);
        driver->settle();
        EXPECT_EQ(bool(screen.verVC()), c.outcome == sheet);
        // Comparing the whole list demands exactly one toast: a second failing check that also
        // spoke up would be noticed.
        if (c.outcome == toast) {
            EXPECT_EQ(shell.toasts, std::vector<std::string>{c.toast});
        } else {
            // The streamed part runs only when the expectation fails, that is when the list has an
            // entry, so front() is not called on an empty list.
            EXPECT_TRUE(shell.toasts.empty()) << shell.toasts.front();
        }
        if (c.outcome == alert) {
            ASSERT_EQ(shell.alerts.size(), 1u);
            EXPECT_EQ(shell.alerts[0]->message, text("ZP_NotEnough"));
            // The tag and the two buttons are what the next test relies on when it answers this
            // alert: button 0 cancels, button 1 confirms.
            EXPECT_EQ(shell.alerts[0]->tag, Screen::kNotEnoughAlertTag);
            EXPECT_EQ(shell.alerts[0]->buttons.size(), 2u);
        } else {
            EXPECT_TRUE(shell.alerts.empty());
        }
        if (c.outcome == sheet) {
            EXPECT_EQ(screen.verVC()->type, QV_ZPVerifyPay_QVVC::kTypeRedPacket);
            // The sheet and the screen keep the amount as it was typed; its normal form appears
            // later, in the request.
            EXPECT_EQ(screen.verVC()->qv_RMB, c.amount);
            EXPECT_EQ(screen.indexInt, c.kind);
            EXPECT_EQ(screen.moneyText, c.amount);
            // A one-to-one packet has count "1" although its count field was left empty.
            EXPECT_EQ(screen.countText, c.room ? c.count : "1");
            // The default greeting stands in for an empty one.
            EXPECT_EQ(screen.greetText, std::string(c.greet).empty() ? text("ZP_GiftText") : c.greet);
            screen.QV_dismiss_QVVerifyPayVC();
        }
        // Closing the sheet leaves the composer's texts as they were.
        EXPECT_EQ(composer.qv_moneyTextField->text(), c.amount);
        EXPECT_EQ(composer.qv_greetTextField->text(), c.greet);
        closeScreen(screen);
    }
    // No row types digits on the sheet, so even the rows that got that far must not have sent a
    // packet.
    EXPECT_TRUE(http.requestsTo(kPacketPath).empty());
}

// A way is on when its switch is 1, as a number or as text, and one such way is enough. The last
// row, 0, 2 and "0", shows that other values leave it off, just as null does.
TEST_F(SendRedPacketTest, TheBalanceAlertsConfirmOpensRechargeWhenAWayIsOn) {
    struct Case {
        Json ali, wechat, yun;
        bool opens;
    };
    const Json off;
    for (const Case& c : {Case{1, off, off, true}, Case{off, "1", off, true}, Case{0, 0, 1, true},
                          Case{off, off, off, false}, Case{0, 2, "0", false}}) {
        SCOPED_TRACE(c.ali.dump() + " " + c.wechat.dump() + " " + c.yun.dump());
        rechargeWays(c.ali, c.wechat, c.yun);
        // 100 fen is 1.00, less than the 2 filled in below, so the tap must end in the balance
        // alert.
        ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(100));
        auto screen = openScreen(false);
        fill(*screen->nomalView, "2", "", "");
        forgetMessages();
        ASSERT_TRUE(tapSend(*screen, *screen->nomalView));
        advance(0.6);
        driver->settle();
        // Asserted, because the lines below answer entry 0 of this list.
        ASSERT_EQ(shell.alerts.size(), 1u);
        // Cancel does nothing; confirm recharges.
        shell.alerts[0]->tap(0);
        driver->settle();
        EXPECT_EQ(topScreen<Screen>(), screen);
        EXPECT_TRUE(shell.toasts.empty());
        // The same alert can be answered a second time because the shell recorded it instead of
        // showing it.
        shell.alerts[0]->tap(1);
        settleSlide();
        auto recharge = topScreen<QV_Recharge_QVViewController>();
        EXPECT_EQ(bool(recharge), c.opens);
        if (recharge) {
            EXPECT_EQ(titleOf(*recharge), text("ZP_Recharge"));
            EXPECT_TRUE(shell.toasts.empty());
            // The recharge screen lies on top, so it is closed before the send screen under it.
            closeScreen(*recharge);
        } else {
            EXPECT_EQ(shell.toasts, std::vector<std::string>{"暂不开放"});
        }
        closeScreen(*screen);
    }
}

TEST_F(SendRedPacketTest, TheScreenAsksForTheBalanceAndChecksAgainstTheServersWord) {
    // The app last heard of nothing; the server holds 10.00.
    ZPMoneyAction::storeBalance(ZPMoneyAmount{});
    // The spelling of the path is the one the screen really requests, as the request count below
    // confirms; changing it here alone would leave the request without this answer.
    http.reply("POST", "/user/getUserMoeny", ok({{"balance", "10.00"}}));
    auto screen = openScreen(false);
    // The check has to wait for the answer; until then the cached balance is still the empty
    // amount stored above.
    ASSERT_TRUE(answeredAll(screen));
    ASSERT_EQ(http.requestsTo("/user/getUserMoeny").size(), 1u);
    EXPECT_EQ(ZPMoneyAction::cachedBalance(), ZPMoneyAmount::fromFen(1000));
    // 10 is the whole of the fetched 10.00, so the send passes with nothing to spare.
    fill(*screen->nomalView, "10", "", "");
    forgetMessages();
    ASSERT_TRUE(tapSend(*screen, *screen->nomalView));
    advance(0.6);
    driver->settle();
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_TRUE(screen->verVC());
}

// The digest must follow the value of the amount and not its spelling, or the same packet would be
// signed differently depending on the keys typed. The first half calls the screen's digest method
// directly with a fixed time; the second half types the amounts and checks what really goes out.
TEST_F(SendRedPacketTest, FiveFiveNoughtAndFiveNoughtNoughtSendOneAmountAndOneDigest) {
    // The digest made directly over the amount 5.00.
    auto screen = openScreen(false);
    const auto signer = zpmoneydigest::Signer::current();
    // The time is part of what is signed, so it is held fixed to make the digests comparable.
    const int64_t t = 1767225600;
    const std::string expected = zpmoneydigest::spending(signer, t, ZPMoneyAmount::fromFen(500), "123456");
    for (const char* typed : {"5", "5.0", "5.00", "05"}) {
        SCOPED_TRACE(typed);
        // Set straight on the screen, past the composer, which also lets the leading zero of "05"
        // be tried.
        screen->moneyText = typed;
        EXPECT_EQ(screen->getSecretWithTextTime("123456", t), expected);
    }
    // Shows that the password matters to the digest; otherwise a constant result would pass the
    // loop above.
    EXPECT_NE(screen->getSecretWithTextTime("123457", t), expected);
    closeScreen(*screen);

    // Each typed form sends "5", signed over its own time.
    for (const char* typed : {"5", "5.0", "5.00"}) {
        SCOPED_TRACE(typed);
        http.reply("POST", kPacketPath, ok({{"id", std::string("rp-") + typed}, {"type", 1}}));
        // A fresh screen for each form, since a successful send closes the one it was made on.
        auto page = openScreen(false);
        typeKeys(page->nomalView->qv_moneyTextField, typed);
        send(*page, *page->nomalView);
        // The server keeps the requests of all rounds, so the latest is the one that belongs to
        // this form.
        const auto request = http.requestsTo(kPacketPath).back();
        EXPECT_EQ(request.formValue("moneyStr"), "5");
        // The moment of signing is not known beforehand, so the expected digest is built from the
        // time that the request itself carries.
        const int64_t time = std::stoll(request.formValue("time"));
        EXPECT_EQ(request.formValue("secret"), zpmoneydigest::spending(signer, time, ZPMoneyAmount::fromFen(500), "123456"));
        settleSlide();
    }
    EXPECT_EQ(chat->everyone.size(), 3u);
}

TEST_F(SendRedPacketTest, AGroupPacketGoesOutWithItsFieldsAndComesBackWithItsGreetingBeforeTheScreenCloses) {
    http.reply("POST", kPacketPath, ok({{"id", "rp-9"}, {"type", 2}}));
    auto screen = openScreen(true);
    auto& lucky = *screen->luckyView;
    // Typed as "5.00": the sheet below shows it unchanged, while the request carries "5".
    typeKeys(lucky.qv_moneyTextField, "5.00");
    typeKeys(lucky.qv_countTextField, "3");
    ASSERT_TRUE(tapSend(*screen, lucky));
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    // The sheet is a view inside the send screen, not a screen pushed over it.
    EXPECT_EQ(sheet->view()->superview(), screen->view());
    EXPECT_EQ(sheet->qv_RMB, "5.00");
    // The sixth digit sends the request by itself; nothing else is tapped.
    ASSERT_TRUE(driver->typeText("123456"));
    ASSERT_TRUE(answeredAll(screen));

    const auto sent = http.requestsTo(kPacketPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto& request = sent.front();
    EXPECT_EQ(request.formValue("roomJid"), kRoomJid);
    // A packet for the whole group names the room alone. A receiver field here would mean that it
    // had been narrowed to one person or to a selection.
    EXPECT_FALSE(hasField(request, "toUserId"));
    EXPECT_FALSE(hasField(request, "toUserIds"));
    EXPECT_EQ(request.formValue("moneyStr"), "5");
    EXPECT_EQ(request.formValue("type"), "2");
    EXPECT_EQ(request.formValue("count"), "3");
    EXPECT_EQ(request.formValue("greetings"), text("ZP_GiftText"));
    EXPECT_EQ(request.formValue("access_token"), kToken);
    const std::string time = request.formValue("time");
    // The time when it was signed: the waits since may have moved the
    // manual clock on by a second or two.
    EXPECT_LE(std::stoll(time), server().signingTime());
    EXPECT_GE(std::stoll(time), server().signingTime() - 3);
    EXPECT_EQ(request.formValue("secret"), zpmoneydigest::spending(zpmoneydigest::Signer::current(), std::stoll(time),
                                                                   ZPMoneyAmount::fromFen(500), "123456"));
    // Looks through all the fields, whatever their names, so the pay password can go out neither
    // in clear nor as its bare MD5 in a field added later.
    for (const auto& [name, value] : request.form) {
        EXPECT_NE(value, "123456") << name;
        EXPECT_NE(value, platform::md5Hex("123456")) << name;
    }

    // Handed to the chat once, for everybody, with the default greeting.
    ASSERT_EQ(chat->everyone.size(), 1u);
    EXPECT_TRUE(chat->chosen.empty());
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->everyone[0], "id")), "rp-9");
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->everyone[0], "type")), "2");
    // The server's answer above holds no greeting, so this entry was added by the screen before
    // the hand-back.
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->everyone[0], "greet")), text("ZP_GiftText"));
    EXPECT_FALSE(screen->verVC());
    // The test's own pointer keeps the sheet alive after the screen has let go of it, so it can be
    // checked that the view is off the screen and the digits are gone.
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_EQ(sheet->textField->text(), "");
    settleSlide();
    EXPECT_NE(topScreen<Screen>(), screen);
}

// The word of a password packet travels in the ordinary "greetings" field, and "type" 3 marks the
// kind. No count is typed; the screen supplies it.
TEST_F(SendRedPacketTest, AOneToOnePacketGoesToThePartnerWithCountOne) {
    http.reply("POST", kPacketPath, ok({{"id", "rp-10"}, {"type", 3}}));
    auto screen = openScreen(false);
    auto& order = *screen->orderView;
    typeKeys(order.qv_moneyTextField, "2");
    typeKeys(order.qv_greetTextField, "open sesame");
    send(*screen, order);
    const auto request = http.requestsTo(kPacketPath).at(0);
    EXPECT_EQ(request.formValue("toUserId"), kPeer);
    EXPECT_FALSE(hasField(request, "roomJid"));
    EXPECT_EQ(request.formValue("count"), "1");
    EXPECT_EQ(request.formValue("type"), "3");
    EXPECT_EQ(request.formValue("greetings"), "open sesame");
    ASSERT_EQ(chat->everyone.size(), 1u);
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->everyone[0], "greet")), "open sesame");
}

TEST_F(SendRedPacketTest, ARefusalEmptiesTheSheetASecondLaterAConnectionErrorKeepsIt) {
    auto screen = openScreen(true);
    auto& normal = *screen->nomalView;
    fill(normal, "6", "2", "hi");
    // A connection error: the digits stay.
    http.reply("POST", kPacketPath, TestReply::dropConnection());
    send(*screen, normal);
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    // Longer than the second after which a refusal empties the sheet, so digits still there now
    // were kept on purpose.
    advance(1.5);
    driver->settle();
    EXPECT_EQ(sheet->textField->text().size(), 6u);
    EXPECT_EQ(topScreen<Screen>(), screen);

    // A refusal: the server's message, the digits gone a second later.
    http.reply("POST", kPacketPath, refused("余额不足"));
    // The sheet still holds six digits. Taking one away and typing another makes it full again,
    // which sends the second request.
    driver->deleteBackward(1);
    ASSERT_TRUE(driver->typeText("7"));
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_TRUE(said("余额不足"));
    EXPECT_EQ(screen->verVC(), sheet);
    // 0.9 and then 0.2 seconds close in on the one-second wait: the digits must be there at 0.9
    // and gone at 1.1.
    advance(0.9);
    driver->settle();
    EXPECT_EQ(sheet->textField->text().size(), 6u);
    advance(0.2);
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), "");
    EXPECT_TRUE(chat->everyone.empty());
    EXPECT_EQ(topScreen<Screen>(), screen);
}

TEST_F(SendRedPacketTest, WithoutAPayPasswordTheGateOpensInsteadOfTheSheet) {
    // The fixture's SetUp stored a pay password, so it has to be removed before the screen is
    // tried without one.
    platform::UserDefaults::standard().remove("payPassword");
    auto screen = openScreen(false);
    fill(*screen->nomalView, "5", "", "hi");
    ASSERT_TRUE(tapSend(*screen, *screen->nomalView));
    settleSlide();
    EXPECT_FALSE(screen->verVC());
    auto pay = topScreen<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->type, QV_ZPPayPassword_QVVC::kSetNew);
    // Besides asking for a new password, the gate is told that it was entered from a red packet.
    EXPECT_EQ(pay->enterType, QV_ZPPayPassword_QVVC::kEnterRedPacket);
    EXPECT_TRUE(http.requestsTo(kPacketPath).empty());
}

TEST_F(SendRedPacketTest, ChosenReceiversFillTheComposersLabelsAndGoOutWithThePacket) {
    http.reply("POST", kPacketPath, ok({{"id", "rp-11"}, {"type", 1}}));
    auto screen = openScreen(true);
    auto& normal = *screen->nomalView;
    // The receivers button opens the picker on the room; what it hands back
    // lands in the composer whose button it was.
    screen->qv_canCalimRedPacketPeopleNum(*normal.qv_canclaimBtn);
    settleSlide();
    auto picker = topScreen<QV_SelectReceiveRedPacket_ViewController>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->roomId, kRoomId);
    // Calling an empty callback would throw, so its presence is asserted before it is used.
    ASSERT_TRUE(picker->selectcClaimBlock);
    picker->selectcClaimBlock({"10071", "10072"}, {"Ann", "Bob"});
    // The callback only hands over the choice; here the test itself takes the picker off the
    // stack.
    AppDelegate::shared().navigation->popViewController(false);
    settleSlide();
    EXPECT_EQ(screen->selectIds, (std::vector<std::string>{"10071", "10072"}));
    EXPECT_EQ(screen->selectNames, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(normal.qv_canClaimPeoples->text(), "Ann、Bob");
    EXPECT_EQ(normal.qv_canClaimPeoples->textColor(), (platform::Color{0.2, 0.2, 0.2, 1}));
    // The 4 is the memberCount that openScreen gives a group, the 2 is the number of receivers
    // picked.
    EXPECT_EQ(normal.receiveNoticeLabel->text(), "群人数4人，已选定2人可领");
    // The row stays out of the composer.
    EXPECT_FALSE(normal.qv_canclaimBtn->superview());

    fill(normal, "4", "2", "for you");
    send(*screen, normal);
    const auto request = http.requestsTo(kPacketPath).at(0);
    // The ids are joined with a plain comma for the server, while the label joins the names with
    // "、".
    EXPECT_EQ(request.formValue("toUserIds"), "10071,10072");
    // A packet for chosen receivers comes back through the other delegate method, so the list for
    // everybody must stay empty.
    EXPECT_TRUE(chat->everyone.empty());
    ASSERT_EQ(chat->chosen.size(), 1u);
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->chosen[0], "greet")), "for you");
}

TEST_F(SendRedPacketTest, TheSwitchTurnsThePagesAndFollowsADrag) {
    auto screen = openScreen(true);
    auto& body = *screen->qv_tableBody;
    const double width = body.bounds().width();
    auto& kinds = *screen->redPacketSwitch;
    ASSERT_EQ(kinds.segmentButtons().size(), 3u);
    EXPECT_EQ(kinds.segmentButtons()[0]->title(), "手气红包");
    EXPECT_EQ(kinds.segmentButtons()[1]->title(), "普通红包");
    EXPECT_EQ(kinds.segmentButtons()[2]->title(), "口令红包");
    // One page per kind, side by side; page n therefore starts at n times the width, which the
    // offsets below count on.
    EXPECT_EQ(body.contentSize().width, 3 * width);

    // A tap on a segment turns to its page and takes the keyboard away.
    typeInto(screen->luckyView->qv_moneyTextField, "1");
    ASSERT_TRUE(screen->luckyView->qv_moneyTextField->isFirstResponder());
    ASSERT_TRUE(driver->tap(kinds.segmentButtons()[2]));
    EXPECT_FALSE(screen->luckyView->qv_moneyTextField->isFirstResponder());
    advance(0.4);
    driver->settle();
    EXPECT_EQ(body.contentOffset().x, 2 * width);
    EXPECT_EQ(kinds.qv_currentIndex(), 2);

    // A drag back by most of a page comes to rest on the page before, and
    // the switch follows.
    const auto frame = body.frameInWindow();
    const double y = frame.y() + 450;
    // The finger moves right by the width less 80, from the third page at 2 * width to about width
    // + 80. That is nearer to the second page, so the body settles at exactly one width.
    driver->pan(platform::Point{frame.x() + 40, y}, platform::Point{frame.x() + width - 40, y}, 0.3, 10);
    advance(0.5);
    driver->settle();
    EXPECT_EQ(body.contentOffset().x, width);
    EXPECT_EQ(kinds.qv_currentIndex(), 1);

    // One-to-one: two kinds.
    auto single = openScreen(false);
    ASSERT_EQ(single->redPacketSwitch->segmentButtons().size(), 2u);
    EXPECT_EQ(single->redPacketSwitch->segmentButtons()[0]->title(), "普通红包");
    // The lucky composer is not built for a single partner, and its pointer stays null.
    EXPECT_FALSE(single->luckyView);
    EXPECT_EQ(single->pages().size(), 2u);
    EXPECT_EQ(titleOf(*single), text("ZP_SendGift"));
}
