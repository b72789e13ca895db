// The payment code: its digits as a table over ids, divisors and clocks
// (64-bit sums and time parts, the early-clock rule, ids it cannot carry),
// the screen's code for the signed-in account read back from both images, a
// new drawing every 60 s on the manual clock while the screen is visible
// (none while it is covered, a fresh period after coming back), one on a
// charged-code notice (90) with its caption and none on the others, and
// the row to the receiving code.

#include "WalletScreensTestSupport.h"

#include "Clock.h"
#include "CodeScanner.h"
#include "ImageView.h"
#include "PixelProbe.h"
#include "QV_ZPCollectMoney_QVVC.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPPay_QVViewController.h"
#include "ZPSessionNotifications.h"

#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace {

using Pay = QV_ZPPay_QVViewController;

class PaymentCodeTest : public WalletScreensTest {
protected:
    std::shared_ptr<Pay> openPayCode() {
        auto screen = std::make_shared<Pay>();
        screen->init();
        pushAndSettle(screen);
        return screen;
    }
    // Moves the manual clock on without the small steps of settle(), then
    // runs what became due.
    void jump(double seconds) {
        clock->advance(seconds);
        driver->settle();
    }
    static void notice(int type) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->type = type;
        m->fromUserId = "1100";
        m->content = "{}";
        platform::post(zpsession::kQrPaymentNotification, m);
    }
};

TEST(PaymentCodeFormat, DigitsOfTheIdDivisorAndClock) {
    struct Case {
        const char* userId;
        int a;
        double clock;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        // S = id + a + 9, L its length, T = floor(clock / a).
        {"12345678", 100, 1700000000.7, "8" "12345787" "100" "17000000"},
        {"12345678", 101, 1700000000.0, "8" "12345788" "101" "16831683"},
        {"12345678", 100, 1700000099.99, "8" "12345787" "100" "17000000"},
        {"12345678", 100, 1700000100.0, "8" "12345787" "100" "17000001"},
        // The last ids whose S keeps eight digits, and the first that do not.
        {"99999889", 101, 1700000000, "8" "99999999" "101" "16831683"},
        {"99999890", 100, 1700000000, "8" "99999999" "100" "17000000"},
        {"99999890", 101, 1700000000, "9" "100000000" "101" "16831683"},
        // Seven and nine digits: 19 and 21 digits in all.
        {"1234567", 100, 1700000000, "7" "1234676" "100" "17000000"},
        {"123456789", 100, 1700000000, "9" "123456898" "100" "17000000"},
        // Beyond 32 bits the sum stays exact.
        {"2147483640", 100, 1700000000, "10" "2147483749" "100" "17000000"},
        {"9223372036854775000", 101, 1700000000, "19" "9223372036854775110" "101" "16831683"},
        // A clock far in the future still divides exactly.
        {"12345678", 100, 9999999999.0, "8" "12345787" "100" "99999999"},
        // Before September 2001 the time part is the plain time.
        {"12345678", 100, 999999999.0, "8" "12345787" "100" "999999999"},
        {"12345678", 101, 0, "8" "12345788" "101" "0"},
        // The id's leading digits.
        {"12345678abc", 100, 1700000000, "8" "12345787" "100" "17000000"},
        {"", 100, 1700000000, std::nullopt},
        {"abc", 100, 1700000000, std::nullopt},
        {"-12345678", 100, 1700000000, std::nullopt},
        {"9223372036854775800", 100, 1700000000, std::nullopt},
        {"99999999999999999999", 100, 1700000000, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.userId) + " a=" + std::to_string(c.a) + " at " + std::to_string(c.clock));
        EXPECT_EQ(Pay::paymentCode(c.userId, c.a, c.clock), c.code);
    }
    EXPECT_EQ(Pay::paymentCode("12345678", 100, 1700000000)->size(), 20u);
    EXPECT_EQ(Pay::paymentCode("1234567", 100, 1700000000)->size(), 19u);
    EXPECT_EQ(Pay::paymentCode("123456789", 101, 1700000000)->size(), 21u);
}

TEST(PaymentCodeFormat, TheDivisorIsEitherBound) {
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(Pay::getRandomNumber(Pay::kDivisorLow, Pay::kDivisorHigh));
    EXPECT_EQ(seen, (std::set<int>{100, 101}));
}

TEST_F(PaymentCodeTest, TheScreenShowsTheAccountsCodeAsBarCodeAndQrCode) {
    auto screen = openPayCode();
    const std::string& code = screen->codeStr;
    const std::string id = me();
    ASSERT_EQ(id.size(), 8u) << id;
    ASSERT_EQ(code.size(), 20u) << code;
    EXPECT_EQ(code[0], '8');
    const int a = std::stoi(code.substr(9, 3));
    EXPECT_TRUE(a == 100 || a == 101) << code;
    EXPECT_EQ(std::stoll(code.substr(1, 8)), account.userId + a + 9);
    EXPECT_EQ(std::stoll(code.substr(12)), static_cast<int64_t>(std::floor(platform::wallNow() / a)));
    ASSERT_TRUE(screen->barCode->image());
    ASSERT_TRUE(screen->qrCode->image());
    EXPECT_EQ(screen->barCode->image()->size().width, screen->barCode->frame().width());
    EXPECT_EQ(screen->qrCode->image()->size().width, Pay::kCodeSide);
    // Both pictures read back as the code.
    using Scanner = platform::CodeScanner;
    const auto bars = Scanner::scan(*screen->barCode->image());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].kind, Scanner::Kind::Code128);
    EXPECT_EQ(bars[0].text, code);
    EXPECT_EQ(Scanner::firstQrCode(*screen->qrCode->image()), code);
    driver->writeSnapshot();
    // The codes lie inside the white card, the row in its green-blue on the
    // red page.
    const PixelProbe probe(window->snapshot());
    const auto card = screen->qrCode->superview()->frameInWindow();
    EXPECT_LE(screen->qrCode->frameInWindow().maxY(), card.maxY());
    EXPECT_TRUE(PixelProbe::near(probe.at({card.x() + 4, card.maxY() - 6}), platform::Color::whiteColor()));
    const auto row = screen->collectRow->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({row.maxX() - 50, row.center().y}), Pay::kRowColor));
    EXPECT_TRUE(PixelProbe::near(probe.at({row.x() + 2, row.maxY() + 10}), Pay::kPageColor));
}

TEST_F(PaymentCodeTest, ANewCodeEveryMinuteWhileVisibleAndAFreshPeriodAfterComingBack) {
    auto screen = openPayCode();
    auto drawn = screen->qrCode->image();
    jump(Pay::kRefreshSeconds - 1);
    EXPECT_EQ(screen->qrCode->image(), drawn) << "no redraw before the minute";
    jump(1);
    EXPECT_NE(screen->qrCode->image(), drawn);
    drawn = screen->qrCode->image();
    jump(Pay::kRefreshSeconds);
    EXPECT_NE(screen->qrCode->image(), drawn);

    // Covered by another screen: no timer.
    drawn = screen->qrCode->image();
    auto cover = std::make_shared<TGBaseViewController>();
    cover->createHeadAndFoot();
    pushAndSettle(cover);
    jump(3 * Pay::kRefreshSeconds);
    EXPECT_EQ(screen->qrCode->image(), drawn) << "redrawn while covered";

    // Back on top 30 s into a period: the period starts again.
    jump(Pay::kRefreshSeconds / 2);
    navigation->popViewController(false);
    driver->settle();
    ASSERT_EQ(top<Pay>(), screen);
    jump(Pay::kRefreshSeconds - 1);
    EXPECT_EQ(screen->qrCode->image(), drawn) << "the old period carried over";
    jump(1);
    EXPECT_NE(screen->qrCode->image(), drawn);
}

TEST_F(PaymentCodeTest, AChargedCodeNoticeRedrawsWithItsCaptionOthersChangeNothing) {
    auto screen = openPayCode();
    for (int type : {91, 92, 93, 90}) {
        SCOPED_TRACE(type);
        shell.overlays.clear();
        const auto drawn = screen->qrCode->image();
        notice(type);
        driver->settle();
        const bool charged = type == QV_ZPMessageObject::kTypePaymentCodePaid;
        EXPECT_EQ(screen->qrCode->image() != drawn, charged);
        EXPECT_EQ(shell.overlays, charged ? std::vector<std::string>{text("ZP_PaymentToFriend")}
                                        : std::vector<std::string>{});
    }
    EXPECT_EQ(screen->codeStr.size(), 20u);
}

TEST_F(PaymentCodeTest, TheRowOpensTheReceivingCode) {
    auto screen = openPayCode();
    ASSERT_TRUE(driver->tap(screen->collectRow));
    settle();
    EXPECT_TRUE(top<QV_ZPCollectMoney_QVVC>());
}

} // namespace
