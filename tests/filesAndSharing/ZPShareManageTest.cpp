// The link router: each kind of link found and read by the link grammar
// (values end at ",", addresses keep their "&"; "RVL" drops the type; no
// kind and no type: ignored); pending actions resumed once by their login,
// with their own link's values; an order paid with the pay password, its
// secret computed here on its own; share cards and typed shares in the
// forward picker once.

#include "RouterTestSupport.h"

#include "ApiCall.h"
#include "Button.h"
#include "Md5.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPSkPay_QVVC.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "QV_VersionManageTool.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPServer+Wallet.h"
#include "ZPServerNotifications.h"

#include <algorithm>
#include <optional>

namespace {

using ZPShareManageTest = RouterTest;

TEST_F(ZPShareManageTest, EachLinkFindsItsKindAndValues) {
    server().config->meetingHost = "meet.test";
    server().isLogin = false;
    struct Case {
        const char* link;
        bool result;
        const char* flag; // the pending flag set, or ""
        const char* key;  // a value read (in orderDic or qxShareDic), or ""
        const char* value;
        bool web = false;
    };
    const Case cases[] = {
        {"zpchat://meet.test/?room=r-5&type=video", false, "isMeet", "", ""},
        {"zpchat://qxPay?appId=a1&prepayId=p1&sign=s1", false, "isQxPay", "prepayId", "p1"},
        // A value runs to the first "," even past an "&".
        {"zpchat://qxPay?prepayId=p1,sign=s1,appId=a1&title=t,u", false, "isQxPay", "appId", "a1&title=t"},
        {"zpchat://qxShare?title=T,url=http://x.test/a?b=1&c=2,appId=a1", false, "isQxShare", "url",
         "http://x.test/a?b=1&c=2"},
        {"zpchat://qxShare?appId=a1", false, "isQxShare", "title", ""},
        {"zpchat://webauth?appId=w1", true, "isAuth", "", "", true},
        // The marker host only in the query is no web page's request.
        {"zpchat://open?next=webauth", false, "", "", ""},
        {"zpchat://open?type=Auth,appId=a1", true, "isAuth", "", ""},
        {"zpchat://open?type=web,appId=a1,appSecret=s1", true, "isShare", "", ""},
        // Content shared in has no type: with no kind, ignored.
        {"zpchat://open?RVL=1&type=web", false, "", "", ""},
        {"zpchat://open?x=1", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ZPShareManage::resetForTesting();
        auto& r = router();
        EXPECT_EQ(r.handleOpenURL(c.link, nullptr), c.result);
        const std::string flag = c.flag;
        EXPECT_EQ(r.isMeet, flag == "isMeet");
        EXPECT_EQ(r.isQxPay, flag == "isQxPay");
        EXPECT_EQ(r.isQxShare, flag == "isQxShare");
        EXPECT_EQ(r.isAuth, flag == "isAuth");
        EXPECT_EQ(r.isShare, flag == "isShare");
        EXPECT_EQ(r.isWebAuth, c.web);
        if (*c.key) {
            const auto& values = flag == "isQxPay" ? r.orderDic : r.qxShareDic;
            EXPECT_EQ(values.value(c.key, std::string("(none)")), c.value);
        }
    }
}

// The order link's route on the shell's loopback server: the order asked
// for at the sign-in it waited for, with its own values though other links
// came meanwhile, and once; then paid with the pay password.
TEST_F(ZPShareManageTest, AnOrderWaitsForTheSignInThenIsPaidWithItsOwnSecret) {
    http.reply("POST", "/pay/getOrderInfo",
               TestReply::json(R"({"resultCode":1,"data":{"money":"12.50","desc":"Two tickets"}})"));
    http.reply("POST", "/pay/passwordPayment", TestReply::json(R"({"resultCode":1,"data":{"status":1}})"));
    http.reply("POST", "/open/authInterface", TestReply::json(R"({"resultCode":1,"data":{"flag":0}})"));
    platform::UserDefaults::standard().set("payPassword", 1);
    server().isLogin = false;
    EXPECT_FALSE(router().handleOpenURL("zpchat://qxPay?appId=PartnerApp&prepayId=order-1&sign=sign-1", nullptr));
    // Later links of other kinds replace the last link's text.
    EXPECT_TRUE(router().handleOpenURL("zpchat://open?type=web,appId=other,appSecret=s", nullptr));
    EXPECT_EQ(router().urlStr, "zpchat://open?type=web,appId=other,appSecret=s");
    settle(0.2);
    EXPECT_TRUE(http.requestsTo("/pay/getOrderInfo").empty()) << "asked before the sign-in";

    server().isLogin = true;
    platform::post(zpserver::kLoginNotification, &server());
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/pay/getOrderInfo").empty(); }));
    const auto asked = http.requestsTo("/pay/getOrderInfo").front();
    EXPECT_EQ(asked.formValue("appId"), "PartnerApp");
    EXPECT_EQ(asked.formValue("prepayId"), "order-1");
    EXPECT_FALSE(router().isQxPay);
    ASSERT_TRUE(runUntil([&] { return shown<QV_ZPSkPay_QVVC>() != nullptr; }));
    // The typed share asked for its own app at the same sign-in.
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/open/authInterface").empty(); }));
    EXPECT_EQ(http.requestsTo("/open/authInterface").front().formValue("appId"), "other");

    // A later sign-in asks nothing again.
    platform::post(zpserver::kLoginNotification, &server());
    settle(0.3);
    EXPECT_EQ(http.requestsTo("/pay/getOrderInfo").size(), 1u);
    EXPECT_EQ(http.requestsTo("/open/authInterface").size(), 1u);

    finishTransitions();
    auto sheet = shown<QV_ZPSkPay_QVVC>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->payDic.value("money", std::string()), "12.50");
    ASSERT_TRUE(driver->tap(sheet->payBtn));
    finishTransitions();
    auto pay = router().verVC;
    ASSERT_TRUE(pay) << "no pay-password sheet";
    EXPECT_EQ(pay->type, QV_ZPVerifyPay_QVVC::kTypeOrder);
    EXPECT_EQ(pay->qv_titleStr, "Two tickets");
    EXPECT_TRUE(pay->view()->superview());

    ASSERT_TRUE(pay->view()->window());
    EXPECT_EQ(pay->view()->window()->firstResponder(), pay->textField.get());
    ASSERT_TRUE(driver->typeText("135790"));
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/pay/passwordPayment").empty(); }));
    const auto paid = http.requestsTo("/pay/passwordPayment").front();
    EXPECT_EQ(paid.formValue("appId"), "PartnerApp");
    EXPECT_EQ(paid.formValue("prepayId"), "order-1");
    EXPECT_EQ(paid.formValue("sign"), "sign-1");
    const std::string time = paid.formValue("time");
    ASSERT_FALSE(time.empty());
    const std::string expected =
        platform::md5Hex(std::string(kMe) + kToken + platform::md5Hex(time + platform::md5Hex("135790")));
    EXPECT_EQ(paid.formValue("secret"), expected);
    EXPECT_EQ(paid.body.find("135790"), std::string::npos) << "the digits went as typed";

    ASSERT_TRUE(runUntil([&] { return router().verVC == nullptr; }));
    EXPECT_FALSE(pay->view()->superview());
    EXPECT_NE(std::find(shell.overlays.begin(), shell.overlays.end(), localized(ZPShareManage::kPaidKey)),
              shell.overlays.end());
}

TEST_F(ZPShareManageTest, WithoutAPayPasswordThePayButtonLeadsToItsSetUp) {
    http.reply("POST", "/pay/getOrderInfo", TestReply::json(R"({"resultCode":1,"data":{"money":3,"desc":"x"}})"));
    platform::UserDefaults::standard().set("payPassword", 0);
    EXPECT_TRUE(router().handleOpenURL("zpchat://qxPay?appId=PartnerApp&prepayId=order-2&sign=s", nullptr));
    ASSERT_TRUE(runUntil([&] { return shown<QV_ZPSkPay_QVVC>() != nullptr; }));
    finishTransitions();
    ASSERT_TRUE(driver->tap(shown<QV_ZPSkPay_QVVC>()->payBtn));
    finishTransitions();
    EXPECT_FALSE(router().verVC);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPPayPassword_QVVC>(app().navigation->subViews().back()));
}

// On Prosody: what waited for the chat login comes once, with its own
// link's values.
TEST_F(ZPShareManageTest, TheChatLoginResumesTheCardAndTheMeetingOnce) {
    server().config->meetingHost = "meet.test";
    server().isLogin = false;
    EXPECT_FALSE(router().handleOpenURL("zpchat://meet.test/?room=r-5&type=video", nullptr));
    EXPECT_FALSE(router().handleOpenURL(
        "zpchat://qxShare?appId=a1,url=http://x.test/p?a=1&b=2,appName=Partner,title=T1", nullptr));
    // An authorisation link meanwhile: its text is the last link's.
    EXPECT_TRUE(router().handleOpenURL("zpchat://open?type=Auth,appId=a2,room=elsewhere", nullptr));

    ASSERT_NO_FATAL_FAILURE(startChat());
    finishTransitions();
    const auto values = pickerValues();
    ASSERT_TRUE(values.is_object()) << "no forward picker with the card";
    EXPECT_EQ(values.value("title", ""), "T1");
    EXPECT_EQ(values.value("url", ""), "http://x.test/p?a=1&b=2");
    EXPECT_EQ(values.value("appName", ""), "Partner");
    EXPECT_TRUE(shown<QV_ZPRelay_QVVC>()->isShare);
    const auto picker = router().relayVC.lock();
    ASSERT_EQ(shell.alerts.size(), 1u) << "the meeting's question";
    EXPECT_NE(shell.alerts.front()->message.find("r-5"), std::string::npos) << shell.alerts.front()->message;
    EXPECT_FALSE(router().isMeet || router().isQxShare);

    ASSERT_NO_FATAL_FAILURE(chatLogsInAgain());
    finishTransitions();
    EXPECT_EQ(router().relayVC.lock(), picker);
    EXPECT_EQ(shell.alerts.size(), 1u);
}

// A typed share: approved after the sign-in, shown at the chat login, once
// (not again when the approval's second passes or a later login comes).
TEST_F(ZPShareManageTest, ATypedShareShowsTheForwardPickerOnce) {
    http.reply("POST", "/open/authInterface", TestReply::json(R"({"resultCode":1,"data":{"flag":0}})"));
    server().isLogin = false;
    EXPECT_TRUE(router().handleOpenURL(
        "zpchat://share?type=web,appId=a1,appSecret=s1,title=T2,url=http://x.test/q?a=1&b=2,urlSchemes=partner",
        nullptr));
    EXPECT_TRUE(router().isShare);
    ASSERT_NO_FATAL_FAILURE(startChat());
    finishTransitions();
    EXPECT_FALSE(pickerValues().is_object()) << "shown before the approval";

    server().isLogin = true;
    platform::post(zpserver::kLoginNotification, &server());
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/open/authInterface").empty(); }));
    settle(0.3);
    clock->advance(ZPShareManage::kShareDelay);
    finishTransitions();
    const auto values = pickerValues();
    ASSERT_TRUE(values.is_object()) << "no forward picker after the approval";
    EXPECT_EQ(values.value("title", ""), "T2");
    EXPECT_EQ(values.value("urlSchemes", ""), "partner");
    EXPECT_EQ(shown<QV_ZPRelay_QVVC>()->shareSchemes, "partner");
    const auto picker = router().relayVC.lock();
    EXPECT_FALSE(router().isShare);

    ASSERT_NO_FATAL_FAILURE(chatLogsInAgain());
    platform::post(zpserver::kLoginNotification, &server());
    settle(0.3);
    clock->advance(2 * ZPShareManage::kShareDelay);
    finishTransitions();
    EXPECT_EQ(router().relayVC.lock(), picker);
    EXPECT_EQ(http.requestsTo("/open/authInterface").size(), 1u);
}

} // namespace

namespace {

// The whole road on the local stack: the order the partner's command made,
// opened by its link, paid from the balance once; a secret computed here
// pays another order, and the same secret again is refused.
TEST_F(ZPShareManageTest, AStackOrderIsPaidOnceAndASecretIsTakenOnce) {
    auto& s = stack();
    const auto ann = s.signedInUser("13700007310", "Ann");
    ASSERT_TRUE(s.setPayPassword(ann.userId, "135790"));
    ASSERT_TRUE(s.api().changeBalance(ann.userId, 5000));
    server().myself->userId = std::to_string(ann.userId);
    server().access_token = ann.token;
    server().isLogin = true;
    platform::UserDefaults::standard().set("payPassword", 1);
    // The server's clock, as the launch reads it.
    auto clockCaller = makeCaller();
    server().getCurrentTimeToView(clockCaller);
    ASSERT_TRUE(runUntil([&] { return server().timeDifference != 0; }));
    auto makeOrder = [&](const char* fen) {
        return stackCommand("make-order", {{"appId", kPartnerId}, {"fen", fen}, {"desc", "Two tickets"}});
    };
    auto balance = [&] { return s.requestAs(ann, "user/getUserMoeny", {})["data"].value("balance", nlohmann::json()); };

    const auto first = makeOrder("1250");
    ASSERT_TRUE(router().handleOpenURL(first.value("link", ""), nullptr));
    ASSERT_TRUE(runUntil([&] { return shown<QV_ZPSkPay_QVVC>() != nullptr; }));
    finishTransitions();
    auto sheet = shown<QV_ZPSkPay_QVVC>();
    EXPECT_EQ(sheet->payDic.value("money", ""), "12.50");
    ASSERT_TRUE(driver->tap(sheet->payBtn));
    finishTransitions();
    ASSERT_TRUE(router().verVC);
    router().verVC->textField->setText("135790");
    router().verVC->textFieldDidChange();
    ASSERT_TRUE(runUntil([&] { return router().verVC == nullptr; }))
        << "not paid: " << (shell.toasts.empty() ? std::string("no message") : shell.toasts.back());
    EXPECT_EQ(balance(), 37.5);

    auto pay = [&](const nlohmann::json& order, int64_t time, const std::string& secret) {
        auto caller = makeCaller();
        const std::string link = order.value("link", "");
        server().wallet().payPasswordPaymentWithAppId(kPartnerId, order.value("prepayId", ""),
                                                      *ZPShareManage::linkValue(link, "sign"), time, secret, caller);
        EXPECT_TRUE(runUntil([&] {
            const auto r = caller->results();
            return !r.empty() && r.back().kind != "start";
        }));
        const auto results = caller->results();
        return results.empty() ? RecordingCaller::Event{} : results.back();
    };
    // A second later than the sheet's payment: the same second would give
    // the same secret, which is taken already.
    const int64_t time = server().signingTime() + 2;
    const std::string secret = platform::md5Hex(std::to_string(ann.userId) + ann.token +
                                                platform::md5Hex(std::to_string(time) + platform::md5Hex("135790")));
    const auto second = makeOrder("300");
    EXPECT_EQ(pay(second, time, secret).kind, "success");
    EXPECT_EQ(balance(), 34.5);
    const auto third = makeOrder("100");
    const auto replay = pay(third, time, secret);
    EXPECT_EQ(replay.kind, "failed");
    EXPECT_EQ(replay.dict.value("resultCode", 0), devserver::code::kConflict) << "a secret taken twice";
    const std::string fresh = platform::md5Hex(std::to_string(ann.userId) + ann.token +
                                               platform::md5Hex(std::to_string(time + 1) + platform::md5Hex("135790")));
    EXPECT_EQ(pay(first, time + 1, fresh).dict.value("resultCode", 0), devserver::code::kConflict) << "paid twice";
    EXPECT_EQ(balance(), 34.5);
}

} // namespace
