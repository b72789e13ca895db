// The coin orders on the window, on the manual clock: the order list
// against scripted loopback replies (the "types" and "pagenum" each tab and
// pull asks, rows replaced or appended, a failed page asked again, the
// card's copy buttons), and the list, the order detail and its receiving
// QR pop-up against the development server in this process with its coin
// portal (real SQLite, real loopback HTTP): the three acceptor layouts and
// their copy targets, the stack's QR picture loaded and saved into the
// photo library, the contact call, cancel at once, report-paid after its
// confirmation, the list reloaded after a cancel only, and the stack's
// release moving the order to the done tab.

#include "WalletScreensTestSupport.h"

#include "AlertController.h"
#include "Application.h"
#include "Button.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Label.h"
#include "NoVek_OrderInfo_NVViewController.h"
#include "Pasteboard.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "QV_MyOrderList_QVTableViewCell.h"
#include "QV_MyOrderList_QVViewController.h"
#include "QV_MyOrderTop_NavigationVew.h"
#include "QV_PaySystemOrder.h"
#include "QV_PaySystemQrView.h"
#include "TestRun.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPServer+Wallet.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrderList = QV_MyOrderList_QVViewController;
using OrderDetail = NoVek_OrderInfo_NVViewController;
using OrderCard = QV_MyOrderList_QVTableViewCell;
using Json = nlohmann::json;

// Drives the coin order screens in two ways. Paging and card tests point the API address at the
// scripted loopback server and read back what was asked through asked(); the detail, pop-up and
// cancel or pay tests place actual orders with placeOrder() and count what the development server
// served. The open helpers push a screen and return once its requests are answered, so a test can
// read its rows or payOrder straight away. Messages gather in the shell's two logs, which a test
// clears before it waits for a text that may already be there.
constexpr const char* kListPath = "/portal/index/GetOrderList";

class CoinOrdersTest : public WalletScreensTest {
protected:
    // Empties the photo library for each test, which the exact asset counts in the pop-up tests
    // rest on.
    void SetUp() override {
        WalletScreensTest::SetUp();
        platform::PhotoLibrary::resetForTesting();
    }

    // A resultCode of 1 is success; the refusal in the paging test sends 0 with a resultMsg.
    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }

    // A scripted page: `count` orders named "<types>/<page>/<i>".
    static Json scriptedPage(const std::string& types, const std::string& page, int count) {
        // Starts as an array so that a count of 0 is sent as an empty list and not as null. The
        // names tell where a row came from: types "0", page "2" and five rows end with order
        // number "N0/2/4".
        Json orders = Json::array();
        for (int i = 0; i < count; ++i) {
            const std::string name = types + "/" + page + "/" + std::to_string(i);
            orders.push_back({{"id", name}, {"zfje", "10"}, {"skzh", "acct " + name}, {"ordernum", "N" + name},
                              {"zhifu", "支付宝"}, {"state", 5}});
        }
        return orders;
    }

    // Places an order on the stack through the API client: its id and
    // order number.
    std::pair<std::string, std::string> placeOrder(const std::string& zfid, const std::string& coins) {
        auto caller = makeCaller();
        server().wallet().paySystem_commitRechargeOrderWithMoney(coins, zfid, "buyer@example.com", caller);
        const auto placed = waitFor(caller);
        // A refused order is reported here, but the helper still returns, then with empty strings
        // for whatever the reply lacks. The zfid picks the kind of payment: "1" Alipay, "2"
        // WeChat, "3" bank card.
        EXPECT_EQ(placed.dict.value("resultCode", 0), 1) << placed.dict.dump();
        return {placed.dict.value("id", ""), placed.dict.value("ordernum", "")};
    }

    // Waits until the server holds no request of this screen, then gives the screen a moment to
    // show the result. The settling happens even if the wait failed; the returned flag tells which
    // it was.
    bool answered(const std::shared_ptr<platform::ViewController>& screen) {
        const bool done = runUntil([&] { return !server().hasRequestsOf(screen); });
        settle(0.1);
        return done;
    }
    std::shared_ptr<OrderList> openList() {
        auto list = std::make_shared<OrderList>();
        pushAndSettle(list);
        EXPECT_TRUE(answered(list));
        return list;
    }
    std::shared_ptr<OrderDetail> openDetail(const std::string& id) {
        auto detail = std::make_shared<OrderDetail>();
        // With an id the screen gets a model and asks for that order's detail. An empty id leaves
        // the model null, and the screen then asks for the open order instead.
        if (!id.empty()) {
            detail->model = std::make_shared<QV_OrderListModel>();
            detail->model->ID = id;
        }
        pushAndSettle(detail);
        EXPECT_TRUE(answered(detail));
        return detail;
    }
    static std::vector<std::string> ordernums(const OrderList& list) {
        std::vector<std::string> out;
        for (const auto& item : list.items) out.push_back(item->ordernum);
        return out;
    }
    void tapTab(OrderList& list, int index) {
        driver->layout();
        // An ASSERT in here leaves this helper, not the test that called it. The button is taken
        // by its place in the bar, which is not the "types" value the tab sends.
        ASSERT_TRUE(driver->tap(list.topNavView->btnArray[static_cast<size_t>(index)]));
        ASSERT_TRUE(answered(list.shared_from_this()));
    }
    // One entry per list request, oldest first, so back() is the latest request and the whole
    // vector is the history.
    std::vector<std::string> asked(const std::string& field) const {
        std::vector<std::string> out;
        for (const auto& r : http.requestsTo(kListPath)) out.push_back(r.formValue(field));
        return out;
    }
    // What the API client's messages and the screens' toasts showed.
    bool toasted(const std::string& text) const {
        // Matches the whole text in either log. Entries stay until a test clears them, so an old
        // message can satisfy a new check if the log isn't cleared first.
        return std::find(shell.overlays.begin(), shell.overlays.end(), text) != shell.overlays.end() ||
               std::find(shell.toasts.begin(), shell.toasts.end(), text) != shell.toasts.end();
    }
    bool stacked(const std::shared_ptr<platform::ViewController>& screen) const {
        const auto& stack = navigation->viewControllers();
        return std::find(stack.begin(), stack.end(), screen) != stack.end();
    }
    // The texts of the acceptor row's lines as drawn, top to bottom.
    std::vector<std::string> acceptorTexts(OrderDetail& detail) {
        // Takes the lines from acceptorLines() rather than from the window, so the test also looks
        // each one up on screen. It dereferences payOrder, which the caller must have checked.
        std::vector<std::string> out;
        for (const auto& line : OrderDetail::acceptorLines(*detail.payOrder)) out.push_back(line.text);
        return out;
    }
    // Taps each copy button of the detail; the pasteboard after each.
    std::vector<std::string> copiedByButtons(OrderDetail& detail) {
        std::vector<std::string> out;
        driver->layout();
        for (const auto& button : detail.copyBtns) {
            // Emptied before each tap, together with both message logs; otherwise a button that
            // did nothing would seem to have copied the previous button's text.
            platform::Pasteboard::general().setString("");
            shell.toasts.clear();
            shell.overlays.clear();
            EXPECT_TRUE(driver->tap(button));
            driver->settle();
            out.push_back(platform::Pasteboard::general().string().value_or(""));
            EXPECT_TRUE(toasted("复制成功"));
        }
        return out;
    }
    std::shared_ptr<QV_PaySystemQrView> openQr(OrderDetail& detail) {
        driver->layout();
        // A bank order has no QR button, and the null test then keeps the tap from being tried.
        // The pop-up is held weakly by the screen, so the result may be null and callers check it.
        EXPECT_TRUE(detail.qrBtn && driver->tap(detail.qrBtn));
        driver->layout();
        return detail.qrView.lock();
    }
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("CoinOrdersTest", 120);

TEST(CoinOrderRecordTest, ZfjeFillsAnEmptyMoneyOnly) {
    struct Case {
        const char* what;
        Json reply;
        std::string money, zfje;
    };
    // The yuan amount zfje stands in for money when money is absent or empty and never overwrites
    // one that is there. Numbers become their text, and a reply that is no object still yields an
    // order, with both fields empty.
    const std::vector<Case> cases = {
        {"zfje without money", {{"zfje", "30"}}, "30", "30"},
        {"both keep money", {{"money", "25"}, {"zfje", "30"}}, "25", "30"},
        {"numbers as their text", {{"money", 12}}, "12", ""},
        {"an empty money takes zfje", {{"money", ""}, {"zfje", 8}}, "8", "8"},
        {"no object", Json::array({1}), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto order = QV_PaySystemOrder::fromJson(c.reply);
        EXPECT_EQ(order->money, c.money);
        EXPECT_EQ(order->zfje, c.zfje);
    }
    // Yuan shown through the exact money type.
    const std::vector<std::pair<std::string, std::string>> yuan = {
        {"30", "30"}, {"12.50", "12.5"}, {"0.29", "0.29"}, {"abc", ""}, {"", ""}, {"1e3", ""}};
    // Trailing zeros go, so "12.50" shows as "12.5", and text that isn't a plain decimal, the
    // exponent form "1e3" included, shows as nothing.
    for (const auto& [sent, shown] : yuan) EXPECT_EQ(QV_PaySystemOrder::yuanText(sent), shown) << sent;
}

TEST(CoinOrderRecordTest, OnlyDigitsWithALeadingPlusAreDialled) {
    // Spaces and hyphens are dropped, so "+86 138-0000" dials +861380000. Anything else that is no
    // ASCII digit rejects the whole number instead of being stripped: "138abc" must not turn into
    // a call to 138. A plus counts just once, at the front, with a digit after it.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"+86 138-0000", "tel:+861380000"},
        {"13800000003", "tel:13800000003"},
        {" 010-6666 7777 ", "tel:01066667777"},
        {"138abc", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"1+38", std::nullopt},
        {"++86", std::nullopt},
        {"138;0000", std::nullopt},
        {"tel:138", std::nullopt},
        {"１３８", std::nullopt},
    };
    for (const auto& [mobile, url] : cases) EXPECT_EQ(OrderDetail::dialUrlOf(mobile), url) << mobile;
}

TEST_F(CoinOrdersTest, TabsAskTheirTypesFromPageOneAndReplaceTheRows) {
    server().config->apiUrl = http.url("/");
    int pageTwoRows = 5;
    bool failNext = false;
    // The handler captures the two switches by reference, so the test changes the server's
    // behaviour between pulls by assigning to them.
    http.on("POST", kListPath, [&](const RecordedRequest& request, TestReply& reply) {
        // Fails one request and resets itself, so the next pull-up is answered normally.
        if (failNext) {
            failNext = false;
            reply = TestReply::json(Json{{"resultCode", 0}, {"resultMsg", "busy"}}.dump());
            return;
        }
        const std::string types = request.formValue("types");
        const std::string page = request.formValue("pagenum");
        reply = ok(scriptedPage(types, page, page == "1" ? 20 : pageTwoRows));
    });
    auto list = openList();
    EXPECT_EQ(titleOf(*list), "我的订单");
    EXPECT_EQ(asked("types"), std::vector<std::string>{"0"});
    EXPECT_EQ(asked("pagenum"), std::vector<std::string>{"1"});
    EXPECT_EQ(list->tableView->numberOfRows(0), 20);

    // A later page is appended; a failed page is asked again by the next
    // pull-up; an empty page adds nothing.
    failNext = true;
    // The refused request must not use up its page: page 2 is asked, fails, and is asked again.
    // Had the index moved on regardless, the history would read 1, 2, 3 and the five rows of page
    // 2 would be skipped.
    list->QV_scrollToPageDown();
    ASSERT_TRUE(answered(list));
    EXPECT_EQ(list->items.size(), 20u);
    EXPECT_TRUE(toasted("busy"));
    list->QV_scrollToPageDown();
    ASSERT_TRUE(answered(list));
    EXPECT_EQ(asked("pagenum"), (std::vector<std::string>{"1", "2", "2"}));
    ASSERT_EQ(list->items.size(), 25u);
    EXPECT_EQ(list->items.front()->ordernum, "N0/1/0");
    EXPECT_EQ(list->items.back()->ordernum, "N0/2/4");
    EXPECT_EQ(list->tableView->numberOfRows(0), 25);
    pageTwoRows = 0;
    list->QV_scrollToPageDown();
    ASSERT_TRUE(answered(list));
    // Page 3 is asked although page 2 brought five rows instead of 20; a short page doesn't stop
    // the paging.
    EXPECT_EQ(asked("pagenum").back(), "3");
    EXPECT_EQ(list->items.size(), 25u);

    struct Tab {
        int index;
        std::string types;
        std::string title;
    };
    // The bar's order and the server's types differ: tab 1 sends "5", tab 2 "1", tab 3 "2" and tab
    // 4 "3". Tab 4 comes twice because tapping the tab already selected must reload as well.
    const std::vector<Tab> tabs = {{1, "5", "待付款"}, {2, "1", "待放行"}, {3, "2", "已完成"}, {4, "3", "已取消"},
                                   {4, "3", "已取消"}, {0, "0", "全部"}};
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.title);
        const size_t before = http.requestsTo(kListPath).size();
        tapTab(*list, tab.index);
        ASSERT_EQ(http.requestsTo(kListPath).size(), before + 1);
        EXPECT_EQ(asked("types").back(), tab.types);
        EXPECT_EQ(asked("pagenum").back(), "1");
        EXPECT_EQ(list->typeIndex, tab.index);
        EXPECT_EQ(list->topNavView->btnArray[static_cast<size_t>(tab.index)]->title(), tab.title);
        // The first tab change starts from 25 rows, so 20 shows that the rows were replaced and
        // not added to.
        ASSERT_EQ(list->items.size(), 20u);
        EXPECT_EQ(list->items.front()->ordernum, "N" + tab.types + "/1/0");
    }
    // A pull-down reloads page 1 of the selected tab.
    tapTab(*list, 2);
    // Moves the list past page 1 first, so that the pull-down has an index to set back.
    list->QV_scrollToPageDown();
    ASSERT_TRUE(answered(list));
    list->QV_scrollToPageUp();
    ASSERT_TRUE(answered(list));
    EXPECT_EQ(asked("types").back(), "1");
    EXPECT_EQ(asked("pagenum").back(), "1");
    EXPECT_EQ(list->items.size(), 20u);
    settle(1.1);
    EXPECT_TRUE(backToHome(*list));
}

TEST_F(CoinOrdersTest, TheCardsCopyButtonsCopyTheAccountAndTheOrderNumber) {
    server().config->apiUrl = http.url("/");
    http.reply("POST", kListPath, ok(scriptedPage("0", "1", 3)));
    auto list = openList();
    driver->layout();
    // Row 1 of the scripted page, whose name is "0/1/1"; its account and order number differ from
    // those of the rows around it, so a button that copied another row's values would be noticed.
    auto card = std::dynamic_pointer_cast<OrderCard>(list->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel->text(), "待付款");
    EXPECT_EQ(card->coinsLabel->text(), "10QU币");
    EXPECT_EQ(card->labels[0]->text(), "支付金额：10元");
    EXPECT_EQ(card->labels[1]->text(), "支付宝收款账号：acct 0/1/1");
    EXPECT_EQ(card->labels[2]->text(), "订单号：N0/1/1");
    ASSERT_TRUE(driver->tap(card->accountCopyBtn));
    EXPECT_EQ(platform::Pasteboard::general().string().value_or(""), "acct 0/1/1");
    ASSERT_TRUE(driver->tap(card->orderNumCopyBtn));
    EXPECT_EQ(platform::Pasteboard::general().string().value_or(""), "N0/1/1");
    // One message for each of the two taps, counted because toasted() would be content with one.
    EXPECT_EQ(std::count(shell.overlays.begin(), shell.overlays.end(), "复制成功"), 2);
    EXPECT_FALSE(top<OrderDetail>()) << "a copy button opens no detail";
    const std::string snapshot = driver->writeSnapshot("list");
    EXPECT_FALSE(snapshot.empty());
    EXPECT_TRUE(backToHome(*list));
}

TEST_F(CoinOrdersTest, TheDetailLaysTheAcceptorOutByPaymentKindWithItsCopyTargets) {
    struct Kind {
        std::string zfid;
        std::string name;
        std::vector<std::string> lines;
        bool qr;
    };
    const auto [alipayId, alipayNum] = placeOrder("1", "100");
    const auto [wechatId, wechatNum] = placeOrder("2", "50");
    const auto [bankId, bankNum] = placeOrder("3", "30");
    struct Case {
        const char* what;
        std::string id;
        std::vector<std::string> lines;
        std::vector<std::string> copied;
        bool qr;
    };
    // The copy targets are a subset of the lines, in the order shown. Alipay and WeChat copy the
    // account and the order number; the bank card layout copies the card number, bank and branch,
    // and has neither an order number line nor a QR button.
    const std::vector<Case> cases = {
        {"alipay",
         alipayId,
         {"收款人：Zin Test Acceptor", "收款二维码", "支付宝账号: acceptor@example.com", "订单号：" + alipayNum,
          "承兑商昵称：Alipay acceptor"},
         {"acceptor@example.com", alipayNum},
         true},
        {"wechat",
         wechatId,
         {"收款人：Zin Test Acceptor", "收款二维码", "微信账号: zin_test_acceptor", "订单号：" + wechatNum,
          "承兑商昵称：WeChat acceptor"},
         {"zin_test_acceptor", wechatNum},
         true},
        {"bank",
         bankId,
         {"收款人：Zin Test Operator", "银行卡号: 6222000000000000031", "开户银行: Test Bank",
          "开户支行：Test Bank, Main Street branch", "承兑商昵称：Card acceptor"},
         {"6222000000000000031", "Test Bank", "Test Bank, Main Street branch"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t detailsBefore = servedCount("portal/index/GetOrderDetail");
        auto detail = openDetail(c.id);
        EXPECT_EQ(servedCount("portal/index/GetOrderDetail"), detailsBefore + 1);
        ASSERT_TRUE(detail->payOrder);
        EXPECT_EQ(titleOf(*detail), "交易中");
        EXPECT_EQ(acceptorTexts(*detail), c.lines);
        // The lines compared above are computed from the order, so this is what proves that they
        // reached the window.
        for (const auto& line : c.lines) EXPECT_TRUE(driver->findByText(line)) << line << " is not shown";
        EXPECT_TRUE(driver->findByText("￥" + detail->payOrder->money));
        EXPECT_TRUE(driver->findByText(detail->payOrder->money + "QU币"));
        EXPECT_EQ(detail->copyTargets, c.copied);
        // The copy buttons are tapped before the QR pop-up is opened, since it covers the whole
        // screen and would be in the way of the taps.
        EXPECT_EQ(copiedByButtons(*detail), c.copied);
        EXPECT_EQ(bool(detail->qrBtn), c.qr);
        if (c.qr) {
            auto qr = openQr(*detail);
            ASSERT_TRUE(qr);
            EXPECT_TRUE(runUntil([&] { return qr->qrImageView->image() != nullptr; })) << "the picture never came";
            settle(0.1);
        }
        EXPECT_FALSE(driver->writeSnapshot(c.what).empty());
        // Takes the pop-up down before going back, so the next kind starts from a clear home
        // screen.
        if (auto qr = detail->qrView.lock()) qr->dismiss();
        ASSERT_TRUE(backToHome(*detail));
    }
}

TEST_F(CoinOrdersTest, TheQrPopUpSavesTheStacksPictureAndClosesOnTheDimmingOnly) {
    const auto [id, ordernum] = placeOrder("2", "20");
    auto detail = openDetail(id);
    ASSERT_TRUE(detail->payOrder);
    // rfind with position 0 can match at the very start alone, so this is a prefix test.
    EXPECT_EQ(detail->payOrder->zfpic.rfind("http://", 0), 0u) << detail->payOrder->zfpic;
    auto qr = openQr(*detail);
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->frame(), detail->view()->bounds()) << "the pop-up covers the whole screen";
    EXPECT_EQ(qr->qrUrl(), detail->payOrder->zfpic);
    // Before the picture is in, saving only asks to wait.
    if (!qr->qrImageView->image()) {
        // Tried just when the picture hasn't arrived yet. The load runs over real loopback HTTP
        // and may already be done by now, so neither outcome is a failure.
        qr->clickSaveBtn();
        EXPECT_TRUE(toasted("加载二维码中,请稍等"));
    }
    ASSERT_TRUE(runUntil([&] { return qr->qrImageView->image() != nullptr; }));
    settle(0.1);
    // The same address again starts no second load.
    const auto loaded = qr->qrImageView->image();
    // With the same address there must be no running load, and the very same image object has to
    // stay in place.
    qr->setQrUrl(detail->payOrder->zfpic);
    EXPECT_FALSE(UIImageView_ZIDadaCache::currentOperation(qr->qrImageView));
    EXPECT_EQ(qr->qrImageView->image(), loaded);

    // Drawn over the screen: the white box on the dimmed detail.
    driver->layout();
    const auto box = qr->bgView->frameInWindow();
    {
        PixelProbe probe(window->snapshot());
        // A point just inside the box's corner should be close to white, while one 40 points above
        // the box shows the detail darkened by the pop-up.
        const auto inBox = probe.at({box.x() + 4, box.y() + 8});
        EXPECT_GT(inBox.red, 0.95);
        EXPECT_GT(inBox.blue, 0.95);
        const auto dimmed = probe.at({box.midX(), box.y() - 40});
        EXPECT_LT(dimmed.red, 0.4);
        EXPECT_LT(dimmed.green, 0.4);
    }

    // A tap inside the white box keeps the pop-up.
    driver->tapAt({box.x() + 5, box.y() + 5});
    settle(0.1);
    EXPECT_TRUE(qr->superview());

    shell.overlays.clear();
    ASSERT_TRUE(driver->tap(qr->saveBtn));
    ASSERT_TRUE(runUntil([&] { return toasted("保存图片成功"); }));
    const auto saved = platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Photos);
    // Exactly one, which also shows that a save tried before the picture came stored nothing.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(platform::FileSystem::exists(saved.front().path));
    const auto image = platform::PhotoLibrary::image(saved.front());
    ASSERT_TRUE(image);
    EXPECT_GT(image->size().width, 0);

    // A tap on the dimming closes it.
    driver->tapAt({box.midX(), box.y() - 40});
    settle(0.1);
    EXPECT_FALSE(qr->superview());
    ASSERT_TRUE(backToHome(*detail));
}

TEST_F(CoinOrdersTest, AQrAddressThatIsNoWebAddressLoadsNothing) {
    for (const std::string address : {"wxp://devserver.example/acceptor-2", "file:///etc/passwd", "ftp://x/y.png", ""}) {
        SCOPED_TRACE(address);
        auto qr = QV_PaySystemQrView::make(home->view()->bounds());
        home->view()->addSubview(qr);
        // Starts a load that the second address has to cancel. Without it, the check for no
        // running operation would not show that an earlier load is dropped when the address
        // changes.
        qr->setQrUrl("http://127.0.0.1:1/first.png");
        qr->setQrUrl(address);
        // The address is kept as given even though nothing is loaded for it.
        EXPECT_EQ(qr->qrUrl(), address);
        EXPECT_FALSE(UIImageView_ZIDadaCache::currentOperation(qr->qrImageView));
        settle(0.1);
        EXPECT_FALSE(qr->qrImageView->image());
        // Cleared in every round, because the same text was shown in the round before.
        shell.overlays.clear();
        qr->clickSaveBtn();
        EXPECT_TRUE(toasted("加载二维码中,请稍等"));
        EXPECT_TRUE(platform::PhotoLibrary::assets().empty());
        qr->dismiss();
    }
}

TEST_F(CoinOrdersTest, ContactDialsTheCleanedNumberOnConfirmOnly) {
    const auto [id, ordernum] = placeOrder("2", "20");
    auto detail = openDetail(id);
    ASSERT_TRUE(detail->payOrder && detail->contactBtn);
    struct Case {
        std::string mobile;
        std::string answer;
        std::optional<std::string> dialled;
    };
    const std::vector<Case> cases = {
        {"+8613800000002", "取消", std::nullopt},
        {"+8613800000002", "确定", "tel:+8613800000002"},
        {"+86 138-0000", "确定", "tel:+861380000"},
        {"138abc", "确定", std::nullopt},
        {"138;reboot", "确定", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mobile + " " + c.answer);
        // Changed on the order already on screen, so the number has to be read when the button is
        // tapped. The alert shows it as written; cleaning happens on the way to the dialler.
        detail->payOrder->mobile = c.mobile;
        const size_t before = platform::Application::shared().openedURLs().size();
        driver->layout();
        ASSERT_TRUE(driver->tap(detail->contactBtn));
        settle(0.1);
        auto alert = driver->topAlert();
        // The question comes up even for a number that can't be dialled, such as "138abc";
        // confirming it then opens nothing.
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.mobile);
        ASSERT_TRUE(driver->answerAlert(c.answer));
        settle();
        const auto& opened = platform::Application::shared().openedURLs();
        if (c.dialled) {
            ASSERT_EQ(opened.size(), before + 1);
            EXPECT_EQ(opened.back().url, *c.dialled);
        } else {
            EXPECT_EQ(opened.size(), before);
        }
    }
    ASSERT_TRUE(backToHome(*detail));
}

TEST_F(CoinOrdersTest, CancelReloadsTheListReportPaidAsksFirstAndTheReleaseMovesItToDone) {
    const auto [paidId, paidNum] = placeOrder("3", "100");
    const auto [cancelId, cancelNum] = placeOrder("1", "40");
    auto list = openList();
    // The list is newest first, so the order placed second, the one to be cancelled, is row 0.
    ASSERT_EQ(ordernums(*list), (std::vector<std::string>{cancelNum, paidNum}));

    // Cancel: at once, the list reloads page 1 of its tab.
    const size_t listed = servedCount("portal/index/GetOrderList");
    ASSERT_TRUE(driver->tap(list->tableView->cellForRowAtIndexPath({0, 0})));
    settle();
    auto detail = top<OrderDetail>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(answered(detail));
    EXPECT_EQ(detail->model->ordernum, cancelNum);
    ASSERT_TRUE(driver->tap(detail->cancelBtn));
    EXPECT_FALSE(driver->topAlert()) << "cancelling asks nothing";
    // Waits for the server's count before answered(), so the cancel has reached the server by the
    // time the screen's requests are checked.
    ASSERT_TRUE(runUntil([&] { return servedCount("portal/index/GetCancelOrder") == 1; }));
    ASSERT_TRUE(answered(detail));
    settle();
    EXPECT_FALSE(stacked(detail));
    EXPECT_TRUE(toasted("Order cancelled"));
    ASSERT_TRUE(answered(list));
    // Exactly one more listing: the cancelled order's detail tells the list to reload. The count
    // is read before the next tab tap, which would add a listing of its own.
    EXPECT_EQ(servedCount("portal/index/GetOrderList"), listed + 1);
    tapTab(*list, 4);
    EXPECT_EQ(ordernums(*list), std::vector<std::string>{cancelNum});

    // Report paid: asked first; its cancel sends nothing; the list is not told.
    tapTab(*list, 1);
    ASSERT_EQ(ordernums(*list), std::vector<std::string>{paidNum});
    // Taken after the tab tap, which itself asks for a list, so any later rise would come from
    // reporting the payment.
    const size_t listedBefore = servedCount("portal/index/GetOrderList");
    ASSERT_TRUE(driver->tap(list->tableView->cellForRowAtIndexPath({0, 0})));
    settle();
    detail = top<OrderDetail>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(answered(detail));
    ASSERT_TRUE(driver->tap(detail->paidBtn));
    settle(0.1);
    auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "付款确认");
    EXPECT_EQ(alert->message(), "请确认您已向卖家付款，恶意点击将直接冻结账户");
    ASSERT_TRUE(driver->answerAlert("取消"));
    settle();
    // Answering the question with its cancel button sends no report and leaves the detail open,
    // ready for the second try.
    EXPECT_EQ(servedCount("portal/index/GetPayOrder"), 0u);
    EXPECT_TRUE(stacked(detail));
    ASSERT_TRUE(driver->tap(detail->paidBtn));
    settle(0.1);
    ASSERT_TRUE(driver->answerAlert("确定"));
    ASSERT_TRUE(runUntil([&] { return servedCount("portal/index/GetPayOrder") == 1; }));
    ASSERT_TRUE(answered(detail));
    settle();
    EXPECT_FALSE(stacked(detail));
    ASSERT_TRUE(answered(list));
    // Unlike a cancel, a reported payment closes the detail without making the list ask again.
    EXPECT_EQ(servedCount("portal/index/GetOrderList"), listedBefore);

    // The stack's release: the done tab shows the order.
    const auto released = stackCommand({{"command", "release-coins"}, {"user", account.phone}});
    EXPECT_EQ(released.value("resultCode", 0), 1) << released.dump();
    tapTab(*list, 3);
    EXPECT_EQ(ordernums(*list), std::vector<std::string>{paidNum});
    // The order must have left the tab of those awaiting release as well as entered the done tab.
    tapTab(*list, 2);
    EXPECT_TRUE(list->items.empty());
    EXPECT_TRUE(backToHome(*list));
}

TEST_F(CoinOrdersTest, ARefusedMoveToastsItsMessageAndStaysAndTheOpenOrderIsAskedWithoutAModel) {
    const auto [id, ordernum] = placeOrder("3", "10");
    auto opened = openDetail("");
    // With no model the screen asks GetOrder, and the order it brings is the one just placed.
    EXPECT_EQ(servedCount("portal/index/GetOrder"), 1u);
    ASSERT_TRUE(opened->payOrder);
    EXPECT_EQ(opened->payOrder->ordernum, ordernum);
    ASSERT_TRUE(backToHome(*opened));

    auto caller = makeCaller();
    // Cancels by order number through the API client, outside the screens, before the detail is
    // opened. Reporting it paid is then refused by the server, and the screen stays open with the
    // server's message.
    server().wallet().paySystem_getCancelOrderWithOrderNum(ordernum, caller);
    ASSERT_EQ(waitFor(caller).dict.value("resultCode", 0), 1);
    auto detail = openDetail(id);
    bool refreshed = false;
    // Stands where the list's own callback would be, so the test can see the call without a list
    // on the stack.
    detail->needRefreshOrderList = [&] { refreshed = true; };
    ASSERT_TRUE(driver->tap(detail->paidBtn));
    settle(0.1);
    ASSERT_TRUE(driver->answerAlert("确定"));
    ASSERT_TRUE(runUntil([&] { return servedCount("portal/index/GetPayOrder") == 1; }));
    ASSERT_TRUE(answered(detail));
    EXPECT_TRUE(toasted("This order is cancelled"));
    EXPECT_TRUE(stacked(detail));
    // A repeated cancel answers done with the state reached.
    const size_t cancels = servedCount("portal/index/GetCancelOrder");
    ASSERT_TRUE(driver->tap(detail->cancelBtn));
    // The client's earlier cancel is already counted, hence the comparison with the count taken
    // just before the tap.
    ASSERT_TRUE(runUntil([&] { return servedCount("portal/index/GetCancelOrder") == cancels + 1; }));
    ASSERT_TRUE(answered(detail));
    settle();
    // The server accepts the second cancel too, and the screen treats it like a first one: it
    // calls the refresh callback and leaves the stack.
    EXPECT_TRUE(refreshed);
    EXPECT_FALSE(stacked(detail));
}
