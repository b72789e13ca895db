// The transfer screen on the real window against the loopback API server:
// the amount and note filters typed key by key, the live label and button
// (rendered), the balance it asks for on opening and checks in fen, the gate
// without a pay password, the request whose "money" is the text as typed and
// whose digest is made over its shortest form, the sheet emptied a second
// after a refusal (on the manual clock) and kept after a connection error,
// and the single hand-back to the chat before the screen closes.

#include "TransferTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "ImageView.h"
#include "Md5.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPTransfer_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "TestRun.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPMoneyAction.h"
#include "ZPImageLoader.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"

#include <vector>

namespace {

using Screen = QV_ZPTransfer_QVViewController;
using platform::Color;
using platform::Point;

// Hears what the screen hands back.
class TransferScreenChat : public QV_ZPTransfer_QVViewControllerDelegate {
public:
    std::vector<nlohmann::json> handed;
    void transferToUser(const nlohmann::json& dict) override { handed.push_back(dict); }
};

class TransferScreenTest : public TransferScreensTest {
protected:
    void SetUp() override {
        TransferScreensTest::SetUp();
        serveBalance("8.00");
        platform::UserDefaults::standard().set("payPassword", 1);
    }

    // The screen for Bob (remark name "Bobby"), pushed, its balance fetched.
    std::shared_ptr<Screen> openScreen() {
        auto payee = std::make_shared<QV_ZPUserObject>();
        payee->userId = kPeer;
        payee->userNickname = "Bob";
        payee->remarkName = "Bobby";
        auto screen = std::make_shared<Screen>();
        screen->qv_user = payee;
        screen->delegate = chat;
        return pushMoneyScreen(screen);
    }
    // Types the amount, taps the button and, when the sheet is up, the six
    // digits; waits for the request's answer.
    void transfer(Screen& screen, const std::string& amount, const std::string& digits = "123456") {
        typeAmount(screen, amount);
        endEditing();
        ASSERT_TRUE(driver->tap(screen.transferBtn));
        driver->settle();
        if (!screen.verVC()) return;
        ASSERT_TRUE(driver->typeText(digits));
        ASSERT_TRUE(answeredAll(screen.shared_from_this()));
    }
    Color buttonColour(const Screen& screen) {
        const auto frame = screen.transferBtn->frameInWindow();
        return rendered().at(Point{frame.x() + 4, frame.y() + frame.height() / 2});
    }

    std::shared_ptr<TransferScreenChat> chat = std::make_shared<TransferScreenChat>();
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("TransferScreenTest", 90);

TEST_F(TransferScreenTest, TheAmountTakesOnlyMoneyAndTheLabelAndButtonFollowIt) {
    auto screen = openScreen();
    EXPECT_EQ(driver->textOf(screen->moneyLabel), "¥0.00");
    EXPECT_FALSE(screen->transferBtn->isEnabled());
    EXPECT_EQ(driver->textOf(screen->nameLabel), "Bobby");
    struct Case {
        const char* keys;
        const char* field;
        const char* label;
        bool enabled;
        // A refused key that is no part of an amount says why.
        const char* hint;
    };
    for (const Case& c : {
             Case{".", "", "¥0.00", false, ""},
             Case{"05", "0", "¥0.00", false, ""},
             Case{"00", "0", "¥0.00", false, ""},
             Case{"0.5", "0.5", "¥0.50", true, ""},
             Case{"0.", "0.", "¥0.00", false, ""},
             Case{"0.0", "0.0", "¥0.00", false, ""},
             Case{"0.00", "0.00", "¥0.00", false, ""},
             Case{"0.01", "0.01", "¥0.01", true, ""},
             Case{"12.345", "12.34", "¥12.34", true, "最多两位小数"},
             Case{"1.2.3", "1.23", "¥1.23", true, "只能输入数字和一个小数点"},
             Case{"8a.", "8.", "¥8.00", true, "只能输入数字和一个小数点"},
             Case{"99999.99", "99999.99", "¥99999.99", true, ""},
         }) {
        SCOPED_TRACE(c.keys);
        // The last case's hint fades and goes.
        driver->wait(3);
        typeAmount(*screen, c.keys);
        EXPECT_EQ(screen->countTextField->text(), c.field);
        EXPECT_EQ(messages(), *c.hint ? std::vector<std::string>{c.hint} : std::vector<std::string>{});
        // The field keeps the keyboard through the hint.
        EXPECT_TRUE(screen->countTextField->isFirstResponder());
        EXPECT_EQ(driver->textOf(screen->moneyLabel), c.label);
        EXPECT_EQ(screen->transferBtn->isEnabled(), c.enabled);
    }
    // Red while enabled, faded while not.
    typeAmount(*screen, "8");
    EXPECT_TRUE(PixelProbe::near(buttonColour(*screen), ZPHouseStyle::kHouseRed, 0.03));
    // A paste is taken or refused whole; a deletion always passes.
    screen->countTextField->insertText("1a");
    EXPECT_EQ(screen->countTextField->text(), "8");
    driver->deleteBackward(1);
    EXPECT_EQ(screen->countTextField->text(), "");
    screen->countTextField->insertText(".5");
    EXPECT_EQ(screen->countTextField->text(), "");
    EXPECT_FALSE(screen->transferBtn->isEnabled());
    const Color faded = buttonColour(*screen);
    EXPECT_FALSE(PixelProbe::near(faded, ZPHouseStyle::kHouseRed, 0.03)) << PixelProbe::describe(faded);
    EXPECT_GT(faded.green, ZPHouseStyle::kHouseRed.green);

    // Scrolling the page takes the keyboard from the amount.
    typeInto(screen->countTextField, "");
    ASSERT_TRUE(screen->countTextField->isFirstResponder());
    screen->qv_tableBody->setContentOffset(Point{0, 0.5});
    EXPECT_FALSE(screen->countTextField->isFirstResponder());

    // The note: ten characters at most, of any kind.
    typeInto(screen->replayTextField, "rent for May!");
    EXPECT_EQ(screen->replayTextField->text(), "rent for M");
    screen->replayTextField->setText("");
    driver->typeText("一月房租和水电煤气费用");
    EXPECT_EQ(screen->replayTextField->text(), "一月房租和水电煤气费");
}

TEST_F(TransferScreenTest, TheRequestCarriesTheAmountAsTypedAndItsDigestOverTheShortestForm) {
    // Avatars through the app's loader (the payee's id is a system one: its
    // built-in picture).
    installDesktopImageLoader();
    server().config->downloadAvatarUrl = http.url("/avatars/");
    auto screen = openScreen();
    ASSERT_TRUE(waitFor([&] { return screen->avatarView->image() != nullptr; }));
    // The balance it checks against was asked for on opening.
    ASSERT_EQ(http.requestsTo(kBalancePath).size(), 1u);
    EXPECT_EQ(ZPMoneyAction::cachedBalance(), ZPMoneyAmount::fromFen(800));
    typeAmount(*screen, "8.");
    endEditing();
    driver->layout();
    advance(1);
    driver->settle();
    driver->writeSnapshot("transfer-screen");
    {
        // The round avatar is drawn in the payee card's middle, the card
        // white at its corner.
        const PixelProbe probe = rendered();
        const auto avatar = screen->avatarView->frameInWindow();
        EXPECT_FALSE(PixelProbe::near(probe.at(Point{avatar.x() + 4, avatar.center().y}), Color::whiteColor(), 0.05));
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{avatar.x() - 30, avatar.y() + 2}), Color::whiteColor(), 0.02));
    }
    http.reply("POST", kSendPath, ok({{"id", "tr-9"}, {"money", "8."}, {"remark", ""}}));
    ASSERT_TRUE(driver->tap(screen->transferBtn));
    driver->settle();
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->type, QV_ZPVerifyPay_QVVC::kTypeTransfer);
    EXPECT_EQ(sheet->qv_RMB, "8.");
    EXPECT_EQ(sheet->view()->superview(), screen->view());
    ASSERT_TRUE(driver->typeText("123456"));
    ASSERT_TRUE(answeredAll(screen));

    const auto sent = http.requestsTo(kSendPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto& request = sent.front();
    EXPECT_EQ(request.formValue("toUserId"), kPeer);
    EXPECT_EQ(request.formValue("money"), "8.");
    EXPECT_EQ(request.formValue("remark"), "");
    EXPECT_EQ(request.formValue("access_token"), kToken);
    const std::string time = request.formValue("time");
    // The time when it was signed: the waits since may have moved the
    // manual clock on by a second or two.
    EXPECT_LE(std::stoll(time), server().signingTime());
    EXPECT_GE(std::stoll(time), server().signingTime() - 3);
    const auto signer = zpmoneydigest::Signer::current();
    using platform::md5Hex;
    EXPECT_EQ(request.formValue("secret"),
              md5Hex(md5Hex(signer.key + time + "8") + kMe + kToken + md5Hex("123456")));
    for (const auto& [name, value] : request.form) EXPECT_NE(value, "123456") << name;

    // Handed back once; the sheet emptied and gone, the screen closed.
    ASSERT_EQ(chat->handed.size(), 1u);
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->handed[0], "id")), "tr-9");
    EXPECT_EQ(sheet->textField->text(), "");
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_FALSE(screen->verVC());
    advance(0.5);
    driver->settle();
    EXPECT_NE(topScreen<Screen>(), screen);
}

TEST_F(TransferScreenTest, AnAmountAboveTheBalanceStopsAtCreditLow) {
    struct Case {
        Json balance;
        const char* amount;
        bool sheet;
    };
    for (const Case& c : {Case{"8.00", "8", true}, Case{"8.00", "8.01", false}, Case{8.5, "8.50", true},
                          Case{0.29, "0.3", false}, Case{"99999.99", "99999.99", true}}) {
        SCOPED_TRACE(std::string(c.amount) + " of " + c.balance.dump());
        serveBalance(c.balance);
        auto screen = openScreen();
        shell.toasts.clear();
        typeAmount(*screen, c.amount);
        endEditing();
        ASSERT_TRUE(driver->tap(screen->transferBtn));
        driver->settle();
        EXPECT_EQ(bool(screen->verVC()), c.sheet);
        EXPECT_EQ(said("余额不足"), !c.sheet);
        closeScreen(*screen);
        // The toast fades and goes.
        driver->wait(3);
    }
    EXPECT_TRUE(http.requestsTo(kSendPath).empty());
}

TEST_F(TransferScreenTest, WithoutAPayPasswordTheGateOpensInsteadOfTheSheet) {
    for (const Json& flag : {Json(), Json(0), Json("0"), Json(false)}) {
        SCOPED_TRACE(flag.dump());
        if (flag.is_null()) platform::UserDefaults::standard().remove("payPassword");
        else platform::UserDefaults::standard().set("payPassword", flag);
        auto screen = openScreen();
        typeAmount(*screen, "5");
        endEditing();
        ASSERT_TRUE(driver->tap(screen->transferBtn));
        settleSlide();
        EXPECT_FALSE(screen->verVC());
        auto pay = topScreen<QV_ZPPayPassword_QVVC>();
        ASSERT_TRUE(pay);
        EXPECT_EQ(pay->type, QV_ZPPayPassword_QVVC::kSetNew);
        EXPECT_EQ(pay->enterType, QV_ZPPayPassword_QVVC::kEnterTransfer);
        closeScreen(*pay);
        closeScreen(*screen);
    }
    EXPECT_TRUE(http.requestsTo(kSendPath).empty());
}

TEST_F(TransferScreenTest, ARefusalEmptiesTheSheetASecondLaterAndTheNextTryGoesThrough) {
    auto screen = openScreen();
    // A connection error: the digits stay for another try.
    http.reply("POST", kSendPath, TestReply::dropConnection());
    transfer(*screen, "5");
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    advance(1.5);
    driver->settle();
    EXPECT_EQ(sheet->textField->text().size(), 6u);

    // A refusal: the server's message, then the sheet empty a second later.
    http.reply("POST", kSendPath, refused("支付密码错误"));
    driver->deleteBackward(1);
    ASSERT_TRUE(driver->typeText("7"));
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_TRUE(said("支付密码错误"));
    EXPECT_EQ(screen->verVC(), sheet);
    advance(0.9);
    driver->settle();
    EXPECT_EQ(sheet->textField->text().size(), 6u);
    advance(0.2);
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), "");
    EXPECT_TRUE(chat->handed.empty());
    EXPECT_EQ(topScreen<Screen>(), screen);

    http.reply("POST", kSendPath, ok({{"id", "tr-10"}}));
    ASSERT_TRUE(driver->typeText("654321"));
    ASSERT_TRUE(answeredAll(screen));
    ASSERT_EQ(chat->handed.size(), 1u);
    // The chat's message takes the amount and note sent where the reply has none.
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->handed[0], "money")), "5");
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->handed[0], "remark")), "");
    EXPECT_EQ(sheet->textField->text(), "");
}

TEST_F(TransferScreenTest, TheSheetsCloseButtonTakesItAwayEmptied) {
    auto screen = openScreen();
    typeAmount(*screen, "5");
    endEditing();
    ASSERT_TRUE(driver->tap(screen->transferBtn));
    driver->settle();
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(driver->typeText("12"));
    ASSERT_TRUE(driver->tap(sheet->disBtn));
    driver->settle();
    EXPECT_FALSE(screen->verVC());
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_EQ(sheet->textField->text(), "");
    // The next tap brings a new sheet.
    ASSERT_TRUE(driver->tap(screen->transferBtn));
    driver->settle();
    ASSERT_TRUE(screen->verVC());
    EXPECT_NE(screen->verVC(), sheet);
    EXPECT_TRUE(http.requestsTo(kSendPath).empty());
}

TEST_F(TransferScreenTest, DigitsTypedAgainWhileTheRequestIsOutSendNothingMore) {
    auto screen = openScreen();
    http.reply("POST", kSendPath, TestReply::delayed(0.4, Json{{"resultCode", 1}, {"data", {{"id", "tr-11"}}}}.dump()));
    typeAmount(*screen, "5");
    endEditing();
    ASSERT_TRUE(driver->tap(screen->transferBtn));
    driver->settle();
    ASSERT_TRUE(driver->typeText("123456"));
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo(kSendPath).empty(); }));
    driver->deleteBackward(1);
    ASSERT_TRUE(driver->typeText("7"));
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_EQ(http.requestsTo(kSendPath).size(), 1u);
    ASSERT_EQ(chat->handed.size(), 1u);
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(chat->handed[0], "id")), "tr-11");
}
