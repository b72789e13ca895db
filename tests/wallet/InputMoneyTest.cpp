// The code-payment amount entry on the real window against the loopback API
// server: the amount filter and the button, the fixed amount of a receiving
// code, the description pop-up on the window, mode 0's hand-back, mode 1's
// charge (no balance, no pay password, no description), mode 2's balance
// asked for on opening, the gate or the sheet, the request and its digest
// over the amount's shortest form, the sheet emptied a second after a
// refusal (manual clock), the payee named by the store or "user/get", the
// scanned-text reader, and the captions of the payment-code notices.

#include "TransferTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Md5.h"
#include "NotificationCenter.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPUserObject.h"
#include "TestRun.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPMoneyAction.h"
#include "ZPImageLoader.h"
#include "ZPMoneyDigest.h"
#include "ZPSessionNotifications.h"

#include <algorithm>
#include <vector>

namespace {

using InputMoneyScreen = QV_ZPInputMoney_QVVC;
using platform::Color;
using platform::Point;
using platform::md5Hex;

constexpr const char* kInputMoneyPayee = "10077";
// Twenty digits, the form that the scanned-text reader takes for a payment code.
constexpr const char* kInputMoneyCode = "12345678901234567890";
constexpr const char* kChargePath = "/pay/codePayment";
constexpr const char* kReceiptPath = "/pay/codeReceipt";

// Hears mode 0's result.
class InputMoneyOpener : public QV_ZPInputMoney_QVVCDelegate {
public:
    // One entry per call, so a test can tell that the result was handed back exactly once.
    std::vector<nlohmann::json> heard;
    void onInputMoney(const nlohmann::json& dict) override { heard.push_back(dict); }
};

class InputMoneyTest : public TransferScreensTest {
protected:
    // The defaults let mode 2 go straight to its sheet: 20.00 of balance, a pay password already
    // set and a payee the server can name. Tests that need another state change it before they
    // open the screen, since the balance and the name are asked for on opening.
    void SetUp() override {
        TransferScreensTest::SetUp();
        serveBalance("20.00");
        platform::UserDefaults::standard().set("payPassword", 1);
        http.reply("POST", "/user/get", ok({{"userId", kInputMoneyPayee}, {"nickname", "Carol"}}));
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            captions.push_back(text);
        };
    }

    // The screen, its fields set by `fill`, initialised, pushed and settled.
    std::shared_ptr<InputMoneyScreen> open(int64_t type, const std::function<void(InputMoneyScreen&)>& fill = {}) {
        // The mode's usual code or payee is filled in first and `fill` runs last, so a test can
        // override either of them. All of it happens before the push, because the screen reads
        // these fields as it opens.
        auto screen = std::make_shared<InputMoneyScreen>();
        screen->type = type;
        if (type == InputMoneyScreen::kTypePaymentCode) screen->qv_paymentCode = kInputMoneyCode;
        if (type == InputMoneyScreen::kTypeReceivingCode) {
            screen->qv_userId = kInputMoneyPayee;
            screen->qv_userName = "Carol";
        }
        if (fill) fill(*screen);
        return pushMoneyScreen(screen);
    }
    // Opens the pop-up through its link, types the text and confirms it.
    void describe(InputMoneyScreen& screen, const std::string& text) {
        // The field is emptied before typing, so a second call replaces the earlier description
        // instead of adding to it. The focus is checked because typed keys go to whatever field
        // has it.
        ASSERT_TRUE(driver->tap(screen.addDscLab));
        driver->settle();
        ASSERT_TRUE(screen.replayTextField->isFirstResponder());
        screen.replayTextField->setText("");
        driver->typeText(text);
        ASSERT_TRUE(driver->tap(screen.confirmButton));
        driver->settle();
    }
    // Editing ends first, so the keypad is down when the button is tapped. It does not wait for an
    // answer: tests that expect a request call answeredAll themselves.
    void tapButton(InputMoneyScreen& screen) {
        endEditing();
        ASSERT_TRUE(driver->tap(screen.transferBtn));
        driver->settle();
    }
    // Looks for the name whatever its value, so a field sent empty counts as present. That is the
    // difference the "desc" checks of modes 1 and 2 depend on.
    static bool hasField(const RecordedRequest& request, const std::string& name) {
        return std::any_of(request.form.begin(), request.form.end(), [&](const auto& f) { return f.first == name; });
    }
    // Posts the notice straight to the notification centre, as if a message of that type had come
    // in, and lets the screen react before returning.
    void notice(int64_t type) {
        auto msg = std::make_shared<QV_ZPMessageObject>();
        msg->type = type;
        msg->fromUserId = "1100";
        platform::post(zpsession::kQrPaymentNotification, msg);
        driver->settle();
    }

    // Overlay texts in the order shown, kept apart from the toasts that said() looks for.
    std::vector<std::string> captions;
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("InputMoneyTest", 90);

TEST_F(InputMoneyTest, TheAmountFilterTakesOrRefusesAChangeWhole) {
    struct Case {
        const char* current;
        const char* proposed;
        const char* inserted;
        bool accepted;
    };
    // Each case gives the text before the change, the text it would become and the inserted part.
    // A deletion inserts nothing and passes, and a paste such as "8.50" is judged as one piece.
    for (const Case& c : {
             Case{"0", "05", "5", false},      // no digit after a leading zero
             Case{"0", "0.", ".", true},
             Case{"0", "", "", true},          // a deletion
             Case{"12.3", "12.34", "4", true},
             Case{"12.34", "12.345", "5", false}, // a third decimal
             Case{"1.2", "1.2.", ".", false},  // a second point
             Case{"12", "12a", "a", false},    // letters
             Case{"", ".", ".", true},
             Case{"12.34", "12.3", "", true},
             Case{"", "8.50", "8.50", true},   // a paste of money
             Case{"8", "8 ", " ", false},
         }) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.proposed);
        EXPECT_EQ(InputMoneyScreen::amountAccepts(c.current, c.proposed, c.inserted), c.accepted);
    }

    // Typed key by key on the window; the button follows the amount in fen.
    auto screen = open(InputMoneyScreen::kTypeSetAmount);
    // An empty amount is worth nothing, so the button starts off.
    EXPECT_FALSE(screen->transferBtn->isEnabled());
    struct Typed {
        const char* keys;
        const char* field;
        bool enabled;
    };
    // A refused key is skipped and the rest still goes in: "1.2.3" loses its second point and ends
    // as "1.23". The button needs at least one fen, so "0.01" turns it on while "0.00" and a lone
    // "." leave it off.
    for (const Typed& t : {Typed{"", "", false}, Typed{".", ".", false}, Typed{"0.00", "0.00", false},
                           Typed{"05", "0", false}, Typed{"0.01", "0.01", true}, Typed{"12.345", "12.34", true},
                           Typed{"1.2.3", "1.23", true}, Typed{"8a", "8", true}}) {
        SCOPED_TRACE(t.keys);
        // One screen serves each round, so the helper has to start from an empty field. Otherwise
        // the text left by the round before would change the result.
        typeAmount(*screen, t.keys);
        EXPECT_EQ(screen->countTextField->text(), t.field);
        EXPECT_EQ(screen->transferBtn->isEnabled(), t.enabled);
    }
    // Red while enabled, faded while not.
    const auto frame = screen->transferBtn->frameInWindow();
    // Close to the left edge, where the button's colour shows and not its title.
    const Point inButton{frame.x() + 4, frame.y() + frame.height() / 2};
    // The loop ended with "8" in the field, so the button is on at this point.
    EXPECT_TRUE(PixelProbe::near(rendered().at(inButton), ZPHouseStyle::kHouseRed, 0.03));
    typeAmount(*screen, "0");
    EXPECT_FALSE(PixelProbe::near(rendered().at(inButton), ZPHouseStyle::kHouseRed, 0.03));
}

TEST_F(InputMoneyTest, AFixedAmountCannotBeEditedAndTheButtonIsOnAtOnce) {
    // A receiving code that carries its own amount and description: the payer sees both, cannot
    // change the amount and may pay without typing.
    auto screen = open(InputMoneyScreen::kTypeReceivingCode, [](InputMoneyScreen& s) {
        s.qv_money = "5.00";
        s.qv_desStr = "tea";
    });
    EXPECT_EQ(screen->countTextField->text(), "5.00");
    EXPECT_FALSE(screen->countTextField->isEnabled());
    EXPECT_TRUE(screen->transferBtn->isEnabled());
    EXPECT_FALSE(screen->descriptionLabel->isHidden());
    EXPECT_EQ(driver->textOf(screen->descriptionLabel), "tea");
    // A code's amount that is no amount in fen cannot be paid.
    auto odd = open(InputMoneyScreen::kTypeReceivingCode, [](InputMoneyScreen& s) { s.qv_money = "1.234"; });
    // 1.234 would be 123.4 fen, which is no whole number of fen, so the button stays off even
    // though the field is filled.
    EXPECT_FALSE(odd->transferBtn->isEnabled());
}

TEST_F(InputMoneyTest, TheDescriptionPopUpTakesTenCharactersAndOnlyConfirmKeepsThem) {
    auto screen = open(InputMoneyScreen::kTypeSetAmount);
    // The pop-up is built with the screen but hidden, and it hangs on the window, not in the
    // screen's own view. Closing the screen therefore has to take it away separately, which the
    // end of this test checks.
    ASSERT_TRUE(screen->bigView);
    EXPECT_TRUE(screen->bigView->isHidden());
    EXPECT_EQ(screen->bigView->superview().get(), AppDelegate::shared().window.get());
    EXPECT_EQ(driver->textOf(screen->addDscLab), "添加说明");

    // Cancel: the pop-up goes, nothing is kept.
    ASSERT_TRUE(driver->tap(screen->addDscLab));
    driver->settle();
    EXPECT_FALSE(screen->bigView->isHidden());
    driver->typeText("abc");
    ASSERT_TRUE(driver->tap(screen->cancelButton));
    driver->settle();
    EXPECT_TRUE(screen->bigView->isHidden());
    // Still unset, which is not the same as empty: confirming an empty text stores "" instead.
    EXPECT_FALSE(screen->desContent);

    // Ten characters at most, counted in UTF-16 units.
    describe(*screen, "一月房租和水电煤气费用");
    // Eleven characters were typed, each a single UTF-16 unit, and the last one is dropped.
    EXPECT_EQ(screen->desContent, "一月房租和水电煤气费");
    describe(*screen, "0123456789A");
    EXPECT_EQ(screen->desContent, "0123456789");
    EXPECT_EQ(driver->textOf(screen->dscLab), "0123456789");
    EXPECT_EQ(driver->textOf(screen->addDscLab), "修改");
    // The link follows the end of the description with a gap of 5 points, so it moves as the text
    // gets longer or shorter.
    EXPECT_NEAR(screen->addDscLab->frame().x(), screen->dscLab->frame().maxX() + 5, 0.01);
    // An empty one names the link as at first.
    describe(*screen, "");
    EXPECT_EQ(screen->desContent, "");
    EXPECT_EQ(driver->textOf(screen->addDscLab), "添加说明");

    // The pop-up leaves the window with the screen.
    auto pop = screen->bigView;
    // The test keeps its own reference to the pop-up, so it can still be asked for its parent
    // after the screen has gone.
    closeScreen(*screen);
    EXPECT_FALSE(pop->superview());
}

TEST_F(InputMoneyTest, ModeZeroHandsTheAmountAndDescriptionBackThenCloses) {
    // The opener is created once and outlives the screens that report to it. Its record is cleared
    // at the start of each round.
    auto opener = std::make_shared<InputMoneyOpener>();
    // Without a receiver the screen stays.
    auto alone = open(InputMoneyScreen::kTypeSetAmount);
    EXPECT_EQ(driver->textOf(alone->transferBtn), "确定");
    typeAmount(*alone, "12.50");
    tapButton(*alone);
    // With no delegate there is nobody to hand the amount to, so the tap changes nothing.
    EXPECT_EQ(topScreen<InputMoneyScreen>(), alone);
    closeScreen(*alone);

    for (const char* description : {"", "rent"}) {
        SCOPED_TRACE(description);
        opener->heard.clear();
        auto screen = open(InputMoneyScreen::kTypeSetAmount, [&](InputMoneyScreen& s) { s.delegate = opener; });
        typeAmount(*screen, "12.50");
        describe(*screen, description);
        tapButton(*screen);
        // Closing is animated, so the slide has to finish before the top screen is looked at.
        settleSlide();
        ASSERT_EQ(opener->heard.size(), 1u);
        // The whole object is compared, so an extra key would fail too. The amount goes back as
        // the text typed, "12.50", and the type as a number.
        Json wanted = {{"type", 0}, {"money", "12.50"}};
        // A description confirmed empty is left out here, while mode 2 sends it as an empty field.
        if (*description) wanted["desc"] = description;
        EXPECT_EQ(opener->heard[0], wanted);
        EXPECT_NE(topScreen<InputMoneyScreen>(), screen);
    }
}

TEST_F(InputMoneyTest, ModeOneChargesTheCodeWithoutBalancePayPasswordOrDescription) {
    // The payer's money is charged, not this user's, so a balance of zero must not stop it. The
    // screen does not even ask for the balance.
    serveBalance("0");
    auto screen = open(InputMoneyScreen::kTypePaymentCode);
    EXPECT_EQ(screen->title(), "收款");
    EXPECT_TRUE(screen->addDscLab->isHidden());
    EXPECT_EQ(driver->textOf(screen->descriptionLabel), "金额");
    EXPECT_TRUE(http.requestsTo(kBalancePath).empty());

    // A refusal keeps the amount and the screen.
    http.reply("POST", kChargePath, refused("付款码已失效"));
    typeAmount(*screen, "12.50");
    tapButton(*screen);
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_TRUE(said("付款码已失效"));
    EXPECT_EQ(screen->countTextField->text(), "12.50");
    EXPECT_EQ(topScreen<InputMoneyScreen>(), screen);

    http.reply("POST", kChargePath, ok(Json::object()));
    // Tapped again without retyping, which works because the refusal left "12.50" in the field.
    tapButton(*screen);
    // The request goes out at once, with no password sheet in between.
    EXPECT_FALSE(screen->verVC());
    ASSERT_TRUE(answeredAll(screen));
    const auto sent = http.requestsTo(kChargePath);
    // The refused charge and the accepted one. The checks below look at the second.
    ASSERT_EQ(sent.size(), 2u);
    const auto& request = sent.back();
    EXPECT_EQ(request.formValue("paymentCode"), kInputMoneyCode);
    EXPECT_EQ(request.formValue("money"), "12.50");
    EXPECT_EQ(request.formValue("access_token"), kToken);
    EXPECT_FALSE(hasField(request, "desc"));
    EXPECT_FALSE(hasField(request, "payPassword"));
    const std::string time = request.formValue("time");
    // The time when it was signed: the waits since may have moved the
    // manual clock on by a second or two.
    EXPECT_LE(std::stoll(time), server().signingTime());
    EXPECT_GE(std::stoll(time), server().signingTime() - 3);
    const auto signer = zpmoneydigest::Signer::current();
    // Checked twice: against the digest helper, and against the formula written out below so that
    // a mistake in the helper would show. The field carries "12.50", but the digest takes 1250 fen
    // in shortest form, "12.5". The time is the one the request carried, not the clock's present
    // one.
    EXPECT_EQ(request.formValue("secret"),
              zpmoneydigest::codePayment(signer, std::stoll(time), ZPMoneyAmount::fromFen(1250), kInputMoneyCode));
    // The inner hash covers key, time, amount and code. The outer one adds the user id and the
    // token to its hex text.
    EXPECT_EQ(request.formValue("secret"), md5Hex(md5Hex(signer.key + time + "12.5" + kInputMoneyCode) + kMe + kToken));
    settleSlide();
    EXPECT_NE(topScreen<InputMoneyScreen>(), screen);
}

TEST_F(InputMoneyTest, ModeTwoChecksTheBalanceItAskedForOnOpening) {
    struct Case {
        Json balance;
        const char* amount;
        bool sheet;
    };
    // The limit is inclusive: 20 of 20.00 may be paid, while 20.01 is one fen too much. The
    // balance may also arrive as a JSON number, as 12.5 does.
    for (const Case& c : {Case{"20.00", "20", true}, Case{"20.00", "20.01", false}, Case{12.5, "12.50", true},
                          Case{"0", "0.01", false}}) {
        SCOPED_TRACE(std::string(c.amount) + " of " + c.balance.dump());
        serveBalance(c.balance);
        // Counted before opening, since earlier rounds have already asked for their own balance.
        const size_t asked = http.requestsTo(kBalancePath).size();
        auto screen = open(InputMoneyScreen::kTypeReceivingCode);
        EXPECT_EQ(http.requestsTo(kBalancePath).size(), asked + 1);
        shell.toasts.clear();
        typeAmount(*screen, c.amount);
        tapButton(*screen);
        EXPECT_EQ(bool(screen->verVC()), c.sheet);
        // Exactly one of the two happens: the sheet opens or the toast says that the balance is
        // too low.
        EXPECT_EQ(said("余额不足"), !c.sheet);
        if (c.sheet) {
            EXPECT_EQ(screen->verVC()->type, QV_ZPVerifyPay_QVVC::kTypeCodePayment);
            // The sheet gets the amount as typed, so "20" does not become "20.00".
            EXPECT_EQ(screen->verVC()->qv_RMB, c.amount);
        }
        closeScreen(*screen);
        driver->wait(3);
    }
    // No password was typed in any round, so opening the sheet alone must not have paid anything.
    EXPECT_TRUE(http.requestsTo(kReceiptPath).empty());
}

TEST_F(InputMoneyTest, ModeTwoWithoutAPayPasswordOpensThePayPasswordScreen) {
    // The amount of 5 is well within the balance of 20.00, so the missing pay password is the one
    // thing that can keep the sheet from opening.
    platform::UserDefaults::standard().set("payPassword", 0);
    auto screen = open(InputMoneyScreen::kTypeReceivingCode);
    typeAmount(*screen, "5");
    tapButton(*screen);
    settleSlide();
    EXPECT_FALSE(screen->verVC());
    auto pay = topScreen<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(pay);
    // The screen opens for setting a first password and is told that it was entered from the
    // amount input.
    EXPECT_EQ(pay->type, QV_ZPPayPassword_QVVC::kSetNew);
    EXPECT_EQ(pay->enterType, QV_ZPPayPassword_QVVC::kEnterAmountInput);
    EXPECT_TRUE(http.requestsTo(kReceiptPath).empty());
}

TEST_F(InputMoneyTest, ModeTwoPaysWithTheSheetsDigestAndARefusalEmptiesTheSheetASecondLater) {
    auto screen = open(InputMoneyScreen::kTypeReceivingCode);
    typeAmount(*screen, "12.50");
    // Confirmed empty on purpose: this makes the description "" instead of unset, which is why
    // "desc" is expected in the request below.
    describe(*screen, "");
    tapButton(*screen);
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    // Unlike the description pop-up, the sheet lies in the screen's own view.
    EXPECT_EQ(sheet->view()->superview(), screen->view());

    http.reply("POST", kReceiptPath, refused("支付密码错误"));
    // There is no button to tap: the sixth digit sends the payment.
    ASSERT_TRUE(driver->typeText("111111"));
    ASSERT_TRUE(answeredAll(screen));
    EXPECT_TRUE(said("支付密码错误"));
    // 0.9 and then 0.2 seconds put the two checks on either side of the one second mark: six
    // characters are still there at 0.9 and gone at 1.1.
    advance(0.9);
    driver->settle();
    EXPECT_EQ(sheet->textField->text().size(), 6u);
    advance(0.2);
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), "");
    // The same sheet stays open, now empty, so the next password can be typed straight into it.
    EXPECT_EQ(screen->verVC(), sheet);

    http.reply("POST", kReceiptPath, ok(Json::object()));
    ASSERT_TRUE(driver->typeText("123456"));
    ASSERT_TRUE(answeredAll(screen));
    const auto sent = http.requestsTo(kReceiptPath);
    ASSERT_EQ(sent.size(), 2u);
    const auto& request = sent.back();
    EXPECT_EQ(request.formValue("toUserId"), kInputMoneyPayee);
    EXPECT_EQ(request.formValue("money"), "12.50");
    // A description confirmed empty goes as an empty value.
    EXPECT_TRUE(hasField(request, "desc"));
    EXPECT_EQ(request.formValue("desc"), "");
    const std::string time = request.formValue("time");
    // The time when it was signed: the waits since may have moved the
    // manual clock on by a second or two.
    EXPECT_LE(std::stoll(time), server().signingTime());
    EXPECT_GE(std::stoll(time), server().signingTime() - 3);
    const auto signer = zpmoneydigest::Signer::current();
    // Three hashes deep: the pay password is hashed first, then joined to key, time and the
    // shortest amount, and that hash is joined to the user id and the token. For this amount the
    // text is again "12.5", although the field says "12.50".
    EXPECT_EQ(request.formValue("secret"),
              md5Hex(md5Hex(signer.key + time + "12.5" + md5Hex("123456")) + kMe + kToken));
    // Checks each field sent, whatever its name, so the plain password cannot travel under another
    // one.
    for (const auto& [name, value] : request.form) EXPECT_NE(value, "123456") << name;
    EXPECT_FALSE(sheet->view()->superview());
    settleSlide();
    EXPECT_NE(topScreen<InputMoneyScreen>(), screen);
}

TEST_F(InputMoneyTest, ThePayeeIsNamedByTheStoreOrTheServerNeverByTheCode) {
    // The avatar is fetched for real from the loopback server, so both the loader and the address
    // have to be in place before a screen opens.
    installDesktopImageLoader();
    server().config->downloadAvatarUrl = http.url("/avatars/");
    // Stored: the stored name, nothing asked.
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = kInputMoneyPayee;
    row->userNickname = "Carol Stored";
    ASSERT_TRUE(row->insert());
    // SetUp's defaults would answer this request, so the count is what shows that the stored name
    // was used without asking.
    const size_t asked = http.requestsTo("/user/get").size();
    auto stored = open(InputMoneyScreen::kTypeReceivingCode, [](InputMoneyScreen& s) { s.qv_userName = "Forged"; });
    EXPECT_EQ(driver->textOf(stored->nameLabel), "付款给Carol Stored");
    EXPECT_EQ(http.requestsTo("/user/get").size(), asked);
    closeScreen(*stored);

    // Not stored: "user/get" names it.
    http.reply("POST", "/user/get", ok({{"userId", "10078"}, {"nickname", "Dan"}}));
    auto screen = open(InputMoneyScreen::kTypeReceivingCode, [](InputMoneyScreen& s) {
        s.qv_userId = "10078";
        s.qv_userName = "Forged";
    });
    EXPECT_EQ(driver->textOf(screen->nameLabel), "付款给Dan");
    // The name that came with the code is overwritten, not just hidden by the label.
    EXPECT_EQ(screen->qv_userName, "Dan");
    ASSERT_EQ(http.requestsTo("/user/get").size(), asked + 1);
    EXPECT_EQ(http.requestsTo("/user/get").back().formValue("userId"), "10078");
    // The picture arrives after the name, so the pixel check below has to wait for it.
    ASSERT_TRUE(waitFor([&] { return screen->avatarView->image() != nullptr; }));

    typeAmount(*screen, "8");
    endEditing();
    advance(1);
    driver->settle();
    driver->writeSnapshot("input-money-pay");
    const PixelProbe probe = rendered();
    const auto card = screen->cardView->frameInWindow();
    // The card's lower left corner, clear of its text, shows its plain white.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{card.x() + 3, card.maxY() - 8}), Color::whiteColor(), 0.02));
    const auto avatar = screen->avatarView->frameInWindow();
    // Just inside the avatar's left edge. Any colour but white will do, since it shows that a
    // picture was drawn over the card.
    EXPECT_FALSE(PixelProbe::near(probe.at(Point{avatar.x() + 4, avatar.center().y}), Color::whiteColor(), 0.05));
}

TEST_F(InputMoneyTest, AScannedTextOpensTheModeItNamesOrNothing) {
    struct Case {
        const char* text;
        int64_t type; // -1: nothing
        std::string value = {};
        std::string money = {};
        std::string description = {};
    };
    // A payment code is twenty digits: nineteen are too few, and nineteen with a letter have the
    // right length but not the right characters. A receiving code is a JSON object whose values
    // are strings and whose user id is not empty. Containing the words "userId" and "userName" is
    // not enough, as the array and the plain text show.
    for (const Case& c : {
             Case{"12345678901234567890", InputMoneyScreen::kTypePaymentCode, "12345678901234567890"},
             Case{"1234567890123456789", -1},
             Case{"1234567890123456789x", -1},
             Case{R"({"userId":"10061","userName":"Bob"})", InputMoneyScreen::kTypeReceivingCode, "10061"},
             Case{R"({"userId":"10061","userName":"Bob","money":"5.00","description":"tea"})",
                  InputMoneyScreen::kTypeReceivingCode, "10061", "5.00", "tea"},
             Case{R"({"userId":10061,"userName":"Bob"})", -1},
             Case{R"({"userId":"10061","userName":"Bob","money":5})", -1},
             Case{R"({"userId":"10061","userName":null})", -1},
             Case{R"({"userId":"","userName":"Bob"})", -1},
             Case{R"({"userIdx":"10061","userName":"Bob"})", -1},
             Case{R"(["userId","userName"])", -1},
             Case{"userId userName", -1},
         }) {
        SCOPED_TRACE(c.text);
        auto screen = InputMoneyScreen::screenForScannedText(c.text);
        // An assertion rather than an expectation, because the checks below use the screen.
        ASSERT_EQ(screen != nullptr, c.type >= 0);
        if (!screen) continue;
        EXPECT_EQ(screen->type, c.type);
        // The scanned value lands in a different field for each mode: the code itself in mode 1,
        // the payee's id in mode 2.
        EXPECT_EQ(c.type == InputMoneyScreen::kTypePaymentCode ? screen->qv_paymentCode : screen->qv_userId, c.value);
        // Without an amount or a description in the code, both stay empty and the payer types the
        // amount.
        EXPECT_EQ(screen->qv_money, c.money);
        EXPECT_EQ(screen->qv_desStr, c.description);
    }
}

TEST_F(InputMoneyTest, ThePaymentCodeNoticesShowTheirCaptions) {
    auto screen = open(InputMoneyScreen::kTypePaymentCode);
    // Types 90 and 93 arrive on the same notification but have no caption, so the screen has to
    // look at the type.
    for (int64_t type : {90, 93}) notice(type);
    EXPECT_TRUE(captions.empty());
    notice(91);
    notice(92);
    EXPECT_EQ(captions, (std::vector<std::string>{"已收到付款", "向好友付款"}));
    // Gone with the screen.
    closeScreen(*screen);
    // The closed screen must no longer be listening, so the count stays at the two captions from
    // before.
    notice(91);
    EXPECT_EQ(captions.size(), 2u);
}
