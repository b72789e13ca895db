// The screens a person reaches only through another screen: from the main
// tabs, each tap path ends with its screen on top of the navigator.

#include "ShellTestSupport.h"

#include "AppDelegateHooks.h"
#include "NoVek_CompanyListController.h"
#include "NoVek_WithdrawCoin_NoVekVC.h"
#include "QV_ComplaintViewController.h"
#include "QV_GKDYHome_QVViewController.h"
#include "QV_MineViewController.h"
#include "QV_MyOrderList_QVViewController.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_NewRecharge_QVViewController.h"
#include "QV_OrganizTree_QVViewController.h"
#include "QV_PSRegisterBaseVC.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPAbout_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMoneyMenu_QVViewController.h"
#include "QV_ZPMyMoney_QVViewController.h"
#include "QV_ZPMyPromotion_QVVC.h"
#include "QV_ZPNear_QVVC.h"
#include "QV_ZPQRCode_QVViewController.h"
#include "QV_ZPSetting_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "QV_selectProvince_QVVC.h"
#include "TGBaseViewController.h"
#include "UserDefaults.h"
#include "ZPCalloutMapVC.h"
#include "ZPSmallVideoViewController.h"
#include "ZPNavigation.h"
#include "photosViewController.h"
#include "userWeiboVC.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class ScreenEntriesTest : public ShellHttpTest {
protected:
    using Step = std::function<platform::ViewRef(const platform::ViewControllerRef& top)>;
    using IsScreen = std::function<bool(const platform::ViewControllerRef&)>;
    struct Case {
        const char* path;
        std::vector<Step> steps;
        IsScreen is;
        // The opener pushed first; none: the steps start on the main tabs.
        std::function<platform::ViewControllerRef()> opener = {};
    };

    template <class Screen>
    static IsScreen isA() {
        return [](const platform::ViewControllerRef& screen) { return bool(std::dynamic_pointer_cast<Screen>(screen)); };
    }
    // A step on a screen of that class: the view `pick` names on it.
    template <class Screen, class Pick>
    static Step on(Pick pick) {
        return [pick](const platform::ViewControllerRef& top) -> platform::ViewRef {
            auto screen = std::dynamic_pointer_cast<Screen>(top);
            return screen ? platform::ViewRef(pick(*screen)) : nullptr;
        };
    }

    QV_ZPMain_QVViewController& mainScreen() {
        AppDelegate& app = launch();
        AppDelegateHooks::shared().isShowRedPacket = 1;
        ZPServer::sharedServer().isLogin = true;
        app.showMainUI();
        return *app.mainVc;
    }

    // (A step on a screen of a class fails when another screen is on top,
    // so a path through a screen shows that it opened.)
    // Every case from fresh main tabs on the me tab, or from its opener
    // pushed on them: each step's view is tapped on the screen on top; the
    // last screen is of the case's class.
    // Walked in English, then again in Chinese, with a snapshot of each
    // opener as it shows its way in (named by language and case).
    void walk(const std::vector<Case>& cases) {
        auto& main = mainScreen();
        for (const char* language : {"en", "zh"}) {
            SCOPED_TRACE(language);
            platform::UserDefaults::standard().set("kLocalLanguage", language);
            QV_ZPConstant::sharedConstant().resetlocalized();
            for (size_t n = 0; n < cases.size(); ++n) walkOne(main, cases[n], std::string(language) + "-" + std::to_string(n));
        }
        platform::UserDefaults::standard().set("kLocalLanguage", "en");
        QV_ZPConstant::sharedConstant().resetlocalized();
    }

    void walkOne(QV_ZPMain_QVViewController& main, const Case& c, const std::string& name) {
        auto& navigation = *AppDelegate::shared().navigation;
        {
            SCOPED_TRACE(c.path);
            // Back to the main tabs as a person goes back: each screen's
            // back action stops its waiting and its requests.
            for (int left = 8; navigation.subViews().size() > 1 && left > 0; --left) {
                const auto before = navigation.subViews().size();
                if (auto screen = std::dynamic_pointer_cast<TGBaseViewController>(navigation.subViews().back()))
                    screen->actionQuit();
                advance(1);
                if (navigation.subViews().size() == before) navigation.popViewController(false);
            }
            main.doSelected(main.tb->arrayBtns.size() - 1);
            if (c.opener) navigation.pushViewController(c.opener(), false);
            advance(0.5);
            for (size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE(i);
                // Tapped once it is laid out and can be touched.
                ASSERT_TRUE(runUntil([&] {
                    driver->layout();
                    const auto view = c.steps[i](navigation.subViews().back());
                    if (!view) return false;
                    if (i + 1 == c.steps.size()) driver->writeSnapshot(name);
                    return driver->tap(view);
                }));
                advance(1);
            }
            // (A screen opened on a server's answer comes once it arrives.)
            EXPECT_TRUE(runUntil([&] { return c.is(navigation.subViews().back()); }));
        }
    }
};

TEST_F(ScreenEntriesTest, EachScreenOpensFromItsOpener) {
    http.reply("POST", "/user/getUserMoeny", TestReply::json(R"({"resultCode":1,"data":{"balance":3.5}})"));
    http.reply("POST", "/org/company/getByUserId", TestReply::json(R"({"resultCode":1,"data":[]})"));
    http.reply("POST", "/b/circle/msg/user", TestReply::json(R"({"resultCode":1,"data":[]})"));
    http.reply("POST", "/user/photo/list",
               TestReply::json(R"({"resultCode":1,"data":[{"tUrl":"","oUrl":""},{"tUrl":"","oUrl":""}]})"));
    const Step wallet = [](const platform::ViewControllerRef&) -> platform::ViewRef {
        return AppDelegate::shared().mainVc->mineVC->buttonWithTag(QV_MineViewController::kWalletTag);
    };
    const Step settings = [](const platform::ViewControllerRef&) -> platform::ViewRef {
        return AppDelegate::shared().mainVc->mineVC->buttonWithTag(QV_MineViewController::kOtherSettingsTag);
    };
    const Step about = on<QV_ZPSetting_QVVC>([](auto& s) { return s.aboutRow; });
    const Step payCentre = on<QV_MyWallet_QVViewController>([](auto& s) { return s.qv_payCentreButton; });
    const std::vector<Case> cases = {
        {"me > wallet > pay centre", {wallet, payCentre}, isA<QV_ZPMoneyMenu_QVViewController>()},
        {"me > wallet > pay centre > my balance",
         {wallet, payCentre, on<QV_ZPMoneyMenu_QVViewController>([](auto& s) { return s.balanceRow; })},
         isA<QV_ZPMyMoney_QVViewController>()},
        {"me > wallet > pay centre > buy coins > my orders",
         {wallet, payCentre, on<QV_ZPMoneyMenu_QVViewController>([](auto& s) { return s.coinPurchaseRow; }),
          on<QV_NewRecharge_QVViewController>([](auto& s) { return s.myOrdersButton; })},
         isA<QV_MyOrderList_QVViewController>()},
        {"me > wallet > pay centre > withdraw coins",
         {wallet, payCentre, on<QV_ZPMoneyMenu_QVViewController>([](auto& s) { return s.coinWithdrawalRow; })},
         isA<NoVek_WithdrawCoin_NoVekVC>()},
        {"me > settings > about", {settings, about}, isA<QV_ZPAbout_QVVC>()},
        {"me > settings > about > my promotion",
         {settings, about, on<QV_ZPAbout_QVVC>([](auto& s) { return s.promotionButton; })},
         isA<QV_ZPMyPromotion_QVVC>()},
        {"me > settings > about > complaints and suggestions",
         {settings, about, on<QV_ZPAbout_QVVC>([](auto& s) { return s.complaintButton; })},
         isA<QV_ComplaintViewController>()},
        {"profile > QR icon", {on<QV_ZPUserInfo_QVVC>([](auto& s) { return s.qrButton; })},
         isA<QV_ZPQRCode_QVViewController>(), [] {
             auto page = std::make_shared<QV_ZPUserInfo_QVVC>();
             page->qv_userId = "10077";
             page->init();
             return platform::ViewControllerRef(page);
         }},
        {"contacts > colleagues > manage", {on<NoVek_CompanyListController>([](auto& s) { return s.manageButton; })},
         isA<QV_OrganizTree_QVViewController>(), [] {
             auto list = std::make_shared<NoVek_CompanyListController>();
             list->init();
             return platform::ViewControllerRef(list);
         }},
        {"discover > short videos > topics", {on<QV_GKDYHome_QVViewController>([](auto& s) { return s.topicsBtn; })},
         isA<ZPSmallVideoViewController>(), [] {
             auto home = std::make_shared<QV_GKDYHome_QVViewController>();
             home->init();
             return platform::ViewControllerRef(home);
         }},
        {"discover > people nearby > places", {on<QV_ZPNear_QVVC>([](auto& s) { return s.placesButton; })},
         isA<ZPCalloutMapVC>(), [] {
             auto near = std::make_shared<QV_ZPNear_QVVC>();
             near->init();
             return platform::ViewControllerRef(near);
         }},
        {"a person's posts > cover", {on<userWeiboVC>([](auto& s) { return s.qv_coverButton; })},
         isA<photosViewController>(), [] {
             auto posts = std::make_shared<userWeiboVC>();
             posts->user = std::make_shared<QV_ZPUserObject>();
             posts->user->userId = "10077";
             posts->user->userNickname = "Ann";
             posts->init();
             return platform::ViewControllerRef(posts);
         }},
        {"sign-up profile > region", {[this](const platform::ViewControllerRef& top) -> platform::ViewRef {
             // The row takes the tap (its label does not).
             const auto label = std::dynamic_pointer_cast<QV_PSRegisterBaseVC>(top)
                                    ? driver->findByAccessibilityLabel("profile.region")
                                    : nullptr;
             return label ? label->superview() : nullptr;
         }},
         isA<QV_selectProvince_QVVC>(), [] {
             // Without locating: no device position to ask for here.
             if (const auto& config = ZPServer::sharedServer().config) config->isOpenPositionService = 1;
             auto step = std::make_shared<QV_PSRegisterBaseVC>();
             step->user = std::make_shared<QV_ZPUserObject>();
             step->init();
             return platform::ViewControllerRef(step);
         }},
    };
    walk(cases);
}

} // namespace
