// The web payment screen on the real window against the loopback API server
// (which also plays the payment gateway): the form in both variants, the
// zero amount, the signing request with payType 8, "payWay" and "userIp",
// the gateway submit without the API's "time" and "secret", and the payment
// page opened only when it is an http(s) address on a payment host.

#include "TransferTestSupport.h"

#include "BuildSettings.h"
#include "Label.h"
#include "QV_H5Transaction_ZPViewController.h"
#include "QV_webpage_QVVC.h"
#include "TableViewCell.h"
#include "TestRun.h"
#include "TextField.h"
#include "ZPHouseStyle.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

using H5Screen = QV_H5Transaction_ZPViewController;
using platform::Point;

// Both paths end up at the one loopback server, because SetUp points the gateway base at it too,
// so the path is what tells the API's requests from the gateway's.
constexpr const char* kH5SignPath = "/user/recharge/getSign";
constexpr const char* kH5SubmitPath = "/mobile/chongzhi/xlsubmit";

class H5TransactionTest : public TransferScreensTest {
protected:
    // The base class goes first because the next steps need its loopback server. The signing
    // request gets a good answer by default, while the gateway's answer is left to the tests that
    // get that far.
    void SetUp() override {
        TransferScreensTest::SetUp();
        BuildSettings::shared().set("h5PayGatewayBase", http.url("/"));
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            captions.push_back(text);
        };
        http.reply("POST", kH5SignPath, ok(signedOrder()));
    }
    // BuildSettings is shared by the whole process, so the reset keeps one test's gateway base,
    // interface or host list from reaching the next.
    void TearDown() override {
        TransferScreensTest::TearDown();
        BuildSettings::resetForTesting();
    }

    // Each value is a string, since the gateway test reads them with get<std::string>(). The money
    // and "userip" here deliberately need not match what the test typed or sent, which shows that
    // the gateway gets the reply's values and not the screen's own.
    static Json signedOrder() {
        return {{"money", "10.00"},    {"notify_url", "http://127.0.0.1/n"}, {"out_trade_no", "abc123"},
                {"pid", "1001"},       {"return_url", "http://127.0.0.1/r"}, {"sign", "0123abcd"},
                {"type", "alipay"},    {"userid", "10055"},                  {"userip", "error"}};
    }
    void answerSubmit(const Json& reply) { http.reply("POST", kH5SubmitPath, TestReply::json(reply.dump())); }

    // Type 1 is the recharge and type 2 the withdrawal. It is set before the push, so the screen
    // already knows its variant when it is shown.
    std::shared_ptr<H5Screen> open(int64_t type) {
        auto screen = std::make_shared<H5Screen>();
        screen->transactionType = type;
        return pushMoneyScreen(screen);
    }
    // Sets the text directly instead of typing it, so values the keypad filter would refuse, such
    // as "abc" or "0.001", still reach the button's own check. It returns once the screen's
    // requests have been answered.
    void pay(H5Screen& screen, const std::string& amount) {
        screen.qv_moneyText->setText(amount);
        ASSERT_TRUE(driver->tap(screen.payButton));
        EXPECT_TRUE(answeredAll(std::static_pointer_cast<platform::ViewController>(screen.shared_from_this())));
    }
    // The manual clock has to be moved past the transition by hand, or the closing screen would
    // still be sliding when the next one opens.
    void close(const platform::ViewControllerRef& screen) {
        if (auto base = std::dynamic_pointer_cast<TGBaseViewController>(screen)) base->actionQuit();
        clock->advance(2 * platform::ViewController::kTransitionDuration);
        driver->settle();
    }
    std::shared_ptr<platform::ViewController> top() { return AppDelegate::shared().navigation->topViewController(); }
    // The map drops the order in which the fields were sent, and a name sent twice keeps its first
    // value.
    static std::map<std::string, std::string> fieldsOf(const RecordedRequest& r) {
        return {r.form.begin(), r.form.end()};
    }
    // A missing cell becomes an empty name, so the comparison with the expected rows fails instead
    // of the test crashing.
    std::vector<std::string> rowNames(H5Screen& screen) {
        std::vector<std::string> names;
        for (int row = 0; row < static_cast<int>(screen.qv_zfList.size()); ++row) {
            auto cell = screen.cellForRow(*screen.qv_zfTable, {0, row});
            names.push_back(cell ? cell->textLabel()->text() : std::string());
        }
        return names;
    }

    // Overlay texts in the order shown. Tests that repeat an action clear it first, so that they
    // compare one round's captions.
    std::vector<std::string> captions;
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("H5TransactionTest", 60);

TEST_F(H5TransactionTest, TheTwoVariantsShowTheirWordingAndTheKeypadIsUp) {
    struct Case {
        int64_t type;
        std::string title;
        std::vector<std::string> rows;
    } cases[] = {
        {1, "H5充值", {"支付宝支付", "微信支付", "银行转账"}},
        {2, "H5提现", {"支付宝", "微信", "银行卡"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto screen = open(c.type);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(rowNames(*screen), c.rows);
        EXPECT_EQ(screen->qv_checkIndex, 0) << "Alipay first";
        EXPECT_TRUE(screen->qv_moneyText->isFirstResponder());
        EXPECT_EQ(screen->payButton->title(), c.type == 1 ? "充值" : "提现");
        // The red button under the cards, and the first row's check drawn.
        const PixelProbe probe = rendered();
        // Probed 4 points in from the left edge at mid height, where the button's background shows
        // and not its centred title.
        const auto button = screen->payButton->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{button.x() + 4, button.center().y}), ZPHouseStyle::kHouseRed, 0.03));
        const auto table = screen->qv_zfTable->frameInWindow();
        EXPECT_GT(button.y(), table.y() + table.height()) << "below the channel card";
        driver->writeSnapshot(std::to_string(c.type));
        close(screen);
    }
}

TEST_F(H5TransactionTest, EveryChannelRowShowsItsIcon) {
    // In row order: Alipay blue, WeChat green, then red for the bank card.
    const std::vector<platform::Color> colours = {platform::Color::fromRgb(0x1677FF), platform::Color::fromRgb(0x2DC100),
                                                  platform::Color::fromRgb(0xC8372D)};
    for (const int64_t type : {int64_t{1}, int64_t{2}}) {
        SCOPED_TRACE(type);
        auto screen = open(type);
        driver->layout();
        const PixelProbe probe = rendered();
        for (int row = 0; row < static_cast<int>(colours.size()); ++row) {
            auto cell = screen->qv_zfTable->cellForRowAtIndexPath({0, row});
            ASSERT_TRUE(cell);
            const auto icon = cell->imageView()->frameInWindow();
            // A fifth of the way in from the top left corner, so a 40 point icon is probed at 8,
            // 8.
            const auto at = probe.at(Point{icon.x() + icon.width() / 5, icon.y() + icon.height() / 5});
            EXPECT_TRUE(PixelProbe::near(at, colours[row], 0.05)) << row << " " << PixelProbe::describe(at);
        }
        driver->writeSnapshot("channels-" + std::to_string(type));
        close(screen);
    }
}

// An empty field and plain letters count as zero, just like "0" and "0.00". The two checks at the
// end cover both variants at once, so no recharge with a real amount may be added to this loop.
TEST_F(H5TransactionTest, AZeroAmountIsRefusedAndTheWithdrawalSendsNothing) {
    for (const int64_t type : {int64_t{1}, int64_t{2}}) {
        auto screen = open(type);
        for (const std::string typed : {"", "0", "0.00", "abc"}) {
            SCOPED_TRACE(typed);
            captions.clear();
            pay(*screen, typed);
            EXPECT_EQ(captions, std::vector<std::string>{"金额不能为0"});
        }
        // A real amount passes the zero check, yet the withdrawal shows no caption and sends no
        // request.
        if (type == 2) {
            captions.clear();
            pay(*screen, "5");
            EXPECT_TRUE(captions.empty());
        }
        close(screen);
    }
    EXPECT_TRUE(http.requestsTo(kH5SignPath).empty());
    EXPECT_TRUE(http.requestsTo(kH5SubmitPath).empty());
}

TEST_F(H5TransactionTest, TheAmountTakesOnlyAnAmountAndSaysWhyAKeyIsRefused) {
    shell.install();
    using K = AmountKeys;
    // Keys are judged one at a time and a refused one is skipped: "1e3" loses the "e" and goes on
    // to "13" with one toast. In "05" the 5 is dropped without a toast.
    for (const AmountKeys& c : {K{"12.50", "12.50", {}}, K{"1e3", "13", {"只能输入数字和一个小数点"}},
                                K{"-1", "1", {"只能输入数字和一个小数点"}}, K{"12.345", "12.34", {"最多两位小数"}},
                                K{"05", "0", {}}}) {
        SCOPED_TRACE(c.keys);
        // A new screen for each case, so the field starts empty.
        auto screen = open(1);
        ASSERT_TRUE(screen->qv_moneyText->isFirstResponder());
        shell.toasts.clear();
        driver->typeText(c.keys);
        driver->settle();
        EXPECT_EQ(screen->qv_moneyText->text(), c.field);
        EXPECT_EQ(shell.toasts, c.toasts);
        close(screen);
    }
}

TEST_F(H5TransactionTest, TheSignedOrderGoesToTheGatewayUnchangedAndUnsigned) {
    struct Case {
        int row;
        std::string iface;
        std::string payWay;
        std::string userIp;
        std::string typed;
    } cases[] = {
        {0, "", "2", "error", "0.001"}, // no "en0" on this machine
        {1, "lo", "1", "127.0.0.1", "12.5"},
        {2, "no-such-interface", "3", "error", "10.00"},
    };
    // Success without an address: the order is accepted but there is no page to open, so the
    // screen stays on top.
    answerSubmit({{"resultCode", 1001}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payWay);
        // The setting outlives the round, so the case that relies on the default interface has to
        // stay first in the list.
        if (!c.iface.empty()) BuildSettings::shared().set("h5PayIpInterface", c.iface);
        // Cleared before each round, so that exactly one signing and one submit request can be
        // expected below.
        http.clearRequests();
        auto screen = open(1);
        ASSERT_TRUE(driver->tap(screen->qv_zfTable->cellForRowAtIndexPath({0, c.row})));
        driver->settle();
        EXPECT_EQ(screen->qv_checkIndex, c.row);
        EXPECT_FALSE(screen->qv_moneyText->isFirstResponder()) << "the keyboard drops";
        pay(*screen, c.typed);
        ASSERT_EQ(http.requestsTo(kH5SignPath).size(), 1u);
        auto sign = fieldsOf(http.requestsTo(kH5SignPath).back());
        // The text is not normalised: "12.5" is sent as "12.5", not "12.50".
        EXPECT_EQ(sign["price"], c.typed) << "as typed";
        EXPECT_EQ(sign["payType"], "8");
        EXPECT_EQ(sign["payWay"], c.payWay);
        EXPECT_EQ(sign["userIp"], c.userIp);
        EXPECT_TRUE(sign.count("time") && sign.count("secret")) << "the API request is signed";

        ASSERT_EQ(http.requestsTo(kH5SubmitPath).size(), 1u);
        const auto submitted = fieldsOf(http.requestsTo(kH5SubmitPath).back());
        std::map<std::string, std::string> expected;
        // The order is kept in a named variable because items() only refers to it, and a temporary
        // could be gone before the loop reads it.
        const Json order = signedOrder();
        for (const auto& [name, value] : order.items()) expected[name] = value.get<std::string>();
        EXPECT_EQ(submitted, expected) << "the nine fields only: no time, secret or token";
        EXPECT_EQ(top(), screen) << "1001 without resultUrl leaves the screen";
        close(screen);
    }
}

// With no host list the gateway's own host is the one allowed. A list takes its place rather than
// adding to it, so the gateway page itself is refused in the last case. Host names match whatever
// their case, but the address must be absolute and http or https.
TEST_F(H5TransactionTest, ThePaymentPageOpensOnlyOnAPaymentHost) {
    const std::string onGateway = http.url("/recharge/gatewayPage?order=abc123&token=ff");
    struct Case {
        std::string url;
        Json hosts;
        bool opens;
    } cases[] = {
        {onGateway, nullptr, true},
        {"http://pay.example.test/page", nullptr, false},
        {"file:///etc/passwd", nullptr, false},
        {"javascript:alert(1)", nullptr, false},
        {"relative/page.html", nullptr, false},
        {"https://pay.example.test/page", Json::array({"PAY.example.test"}), true},
        {onGateway, Json::array({"pay.example.test"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        BuildSettings::shared().set("h5PayPageHosts", c.hosts);
        EXPECT_EQ(H5Screen::opensPaymentPage(c.url), c.opens);
    }
    // The last case left a list that would refuse the gateway page, so it is removed before the
    // screens are tried.
    BuildSettings::shared().set("h5PayPageHosts", nullptr);

    // The same rule through the real flow: one page that opens, then a foreign host and a file
    // address that leave the payment screen on top.
    for (const auto& c : {cases[0], cases[1], cases[2]}) {
        SCOPED_TRACE(c.url);
        answerSubmit({{"resultCode", 1001}, {"resultUrl", c.url}});
        auto screen = open(1);
        pay(*screen, "10");
        auto page = std::dynamic_pointer_cast<QV_webpage_QVVC>(top());
        EXPECT_EQ(page != nullptr, c.opens);
        if (page) {
            EXPECT_EQ(page->url, c.url);
            EXPECT_TRUE(page->isSend);
            EXPECT_TRUE(page->qv_isGotoBack);
            EXPECT_EQ(page->title(), "");
            // The page lies above the payment screen, so it is closed first.
            close(page);
        }
        close(screen);
    }
}

// Signing succeeds with SetUp's answer, so the refusal can come only from the second request, the
// gateway's. The payment screen stays open afterwards.
TEST_F(H5TransactionTest, AGatewayRefusalShowsItsMessage) {
    answerSubmit({{"resultCode", 1}, {"resultMsg", "订单已支付"}});
    auto screen = open(1);
    pay(*screen, "10");
    EXPECT_TRUE(waitFor([&] { return said("订单已支付"); })) << "only 1001 counts as the gateway's success";
    EXPECT_EQ(top(), screen);
}
