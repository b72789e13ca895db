// The open authorisation over loopback HTTP: a partner app's consent page
// (the held request of a signed-out start shown once after the sign-in and
// never written to the defaults; the three GETs with their exact
// parameters and signature on the server's clock; neither the token nor
// the partner's secret in the log; the answers byte for byte; the
// pasteboard cleared; the failures) and the authorise-login screen of an
// authorisation link (the link grammar, the wait for the sign-in, the app
// answer with every value encoded on its own, the web answer only to the
// requested http(s) address).

#include "appShell/ui/ShellTestSupport.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "Button.h"
#include "Image.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "Pasteboard.h"
#include "PercentEncoding.h"
#include "PixelProbe.h"
#include "QV_AuthViewController.h"
#include "QV_ZPAuth_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "ZPLabel.h"
#include "ZPServerNotifications.h"
#include "ZPShareManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Feeds links into the app's URL entry point and judges the outcome by the requests a loopback
// server received, the addresses the app opened, the pasteboard, and the toasts and captions
// collected by hooks. OpenAuthTest drives the consent page; AuthoriseLoginTest builds on its SetUp
// and drives the screen that ZPShareManage presents after a delay. Replies have to be registered
// before the link or tap that sends the request. Two clocks are in play: waitFor and settleReplies
// let real time pass for HTTP, while transitions and the router's delay move when a test advances
// the manual clock.
constexpr const char* kPartnerSecret = "partner-secret-1";
// This one word serves three times: as the first part of the incoming link, as the appId sent to
// the server, and as the scheme of the address that carries the answer back.
constexpr const char* kPartnerScheme = "partnerapp";
// The refusal's JSON text, percent-encoded, as the partner receives it.
constexpr const char* kRefusalPath =
    "%7B%22info%22%3A%7B%22resultMsg%22%3A%22%E6%82%A8%E5%8F%96%E6%B6%88%E4%BA%86%E6%8E%88%E6%9D%83%E7%99%BB%E5%BD"
    "%95%22%7D%2C%22result%22%3Afalse%2C%22type%22%3A%22Login%22%7D";

// The share manager and the pasteboard are shared by the whole process, so the fixture resets them
// both before and after a test; a link or a logo left behind would otherwise show up in the next
// one.
class OpenAuthTest : public ShellHttpTest {
protected:
    // The resets come before launch(), so the app starts without a held link or a partner's image.
    // The signed-in flag comes after it, because launching leaves the app signed out.
    void SetUp() override {
        ShellHttpTest::SetUp();
        ZPShareManage::resetForTesting();
        platform::Pasteboard::general().resetForTesting();
        launch();
        // The sign-in screen the launch shows starts signed out.
        server().isLogin = true;
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            captions.push_back(text);
        };
        // The nickname holds a comma and an equals sign, the separators of the app answer. Left
        // unencoded, it would read there as a second userId field.
        server().myself->userNickname = "a,userId=1";
    }
    // The log settings are put back even when a test captured nothing, since captureDebugLog
    // changes them for the whole process. The base class tears down last, after the state layered
    // on top of it.
    void TearDown() override {
        platform::logger().set_level(spdlog::level::info);
        platform::setLogCapture(false);
        platform::clearCapturedLog();
        ZPShareManage::resetForTesting();
        platform::Pasteboard::general().resetForTesting();
        ShellHttpTest::TearDown();
    }

    AppDelegate& app() { return AppDelegate::shared(); }
    // Reads the last controller of the navigation stack, which must not be empty. Screens
    // presented over the window are not found here; AuthoriseLoginTest::shown() looks for those.
    platform::ViewControllerRef top() { return app().navigation->subViews().back(); }
    // Waits on real time without moving the manual clock.
    bool waitFor(const std::function<bool()>& done) { return runUntil(done, kPatienceSeconds, 0); }
    // A check that something did not happen has no condition to wait for, so it waits a fixed 0.3
    // seconds for late replies instead.
    void settleReplies() { settle(0.3, 0); }
    // Lets a push or a presentation slide in, then lays the window out.
    void finishTransitions() {
        // Twice the duration puts the clock clearly past the end of a transition. The layout has
        // to follow, or frames read afterwards would be those of the moving screen.
        clock->advance(2 * platform::ViewController::kTransitionDuration);
        driver->layout();
        driver->settle();
    }
    // The log at debug level (every request's address), captured.
    static void captureDebugLog() {
        // Clearing comes last, so that nothing logged earlier can satisfy or spoil a later search
        // of the text.
        platform::logger().set_level(spdlog::level::debug);
        platform::setLogCapture(true);
        platform::clearCapturedLog();
    }
    // The partner's sign-in request as the partner app opens it.
    static std::string requestUrl(const nlohmann::json& info) {
        return std::string("zpchat://") + kPartnerScheme + "/RVL/" +
               platform::PercentEncoding::encode(nlohmann::json{{"type", 1}, {"info", info}}.dump());
    }
    static nlohmann::json partnerInfo() { return {{"appName", "Partner"}, {"appSecret", kPartnerSecret}}; }
    bool open(const std::string& url) { return app().applicationOpenURLOptions(url, nlohmann::json::object()); }
    // Sends one JSON body under a content type of the test's choice. The flow has to read JSON
    // labelled text/html, text/plain or text/json as well as application/json.
    static TestReply jsonAs(const nlohmann::json& body, const std::string& contentType) {
        TestReply reply = TestReply::text(body.dump());
        reply.contentType = contentType;
        return reply;
    }
    // The token entry is bait: the agree answer is compared as a whole, so the test fails if this
    // field is passed on to the partner.
    static nlohmann::json profile() {
        return {{"birthday", 946684800}, {"image", "http://img.test/a.jpg"}, {"nickName", "a,userId=1"},
                {"openId", "o-1"},       {"sex", 1},                         {"cityId", 5},
                {"provinceId", 6},       {"token", "not-for-the-partner"}};
    }
    // The three GETs answered as the server's flow does.
    void serveTheFlow() {
        http.reply("GET", "/open/authInterface", jsonAs({{"resultCode", 1}}, "text/html; charset=utf-8"));
        http.reply("GET", "/open/codeAuthorCheck",
                   jsonAs({{"resultCode", 1}, {"data", {{"code", "c-77"}}}}, "text/plain"));
        http.reply("GET", "/open/code/oauth", jsonAs({{"resultCode", 1}, {"data", profile()}}, "application/json"));
    }
    // The list grows over a whole test, so the callers look at its last entry or compare sizes
    // before and after a step.
    std::vector<std::string> openedUrls() const {
        std::vector<std::string> out;
        for (const auto& opened : platform::Application::shared().openedURLs()) out.push_back(opened.url);
        return out;
    }
    // Every byte the user defaults keep on disk.
    static std::string defaultsBytes() {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::AppPaths::preferences())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
    bool toasted(const std::string& text) const {
        return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
    }

    std::vector<std::string> toasts;
    std::vector<std::string> captions;
};

// ---- the consent page -------------------------------------------------------------------------

TEST_F(OpenAuthTest, TheThreeRequestsAreSignedOnTheServersClockAndTheAgreeAnswerCarriesTheProfile) {
    // The server's clock is 90 s ahead of the device's.
    server().timeDifference = 90000;
    serveTheFlow();
    captureDebugLog();
    platform::Pasteboard::general().setDataForPasteboardType(
        platform::Image::solidColor(platform::Color::rgba(0, 0, 1), {16, 16})->pngData(),
        AppDelegate::kShareInLoginImageType);
    open(requestUrl(partnerInfo()));
    auto page = std::dynamic_pointer_cast<QV_AuthViewController>(top());
    ASSERT_TRUE(page) << "no consent page";
    // The profile is the product of the last GET, so once it is there all three requests have been
    // recorded.
    ASSERT_TRUE(waitFor([&] { return !page->user.is_null(); })) << "the profile did not arrive";

    // The device's time is cut to whole seconds before the difference is added: 1000.7 becomes
    // 1000, then 1090. The same text must go into the signature and the time parameter.
    const std::string time = std::to_string(static_cast<int64_t>(std::floor(platform::wallNow())) + 90);
    const std::string token = SessionTest::kToken;
    const auto check = http.requestsTo("/open/authInterface");
    ASSERT_EQ(check.size(), 1u);
    // The signature is rebuilt here from its parts: the MD5 of scheme, user id, MD5 of token plus
    // time, and MD5 of the partner's secret, joined in that order without separators. Changing the
    // order or the time format changes the result.
    const std::string secret = platform::md5Hex(std::string(kPartnerScheme) + kMe + platform::md5Hex(token + time) +
                                                platform::md5Hex(kPartnerSecret));
    EXPECT_EQ(check[0].method, "GET");
    // The whole query is compared, so an added parameter fails the test as surely as a missing
    // one.
    EXPECT_EQ(check[0].query, (TestFields{{"time", time},
                                          {"appSecret", kPartnerSecret},
                                          {"secret", secret},
                                          {"appId", kPartnerScheme},
                                          {"userId", kMe},
                                          {"type", "1"},
                                          {"access_token", token}}));
    const auto code = http.requestsTo("/open/codeAuthorCheck");
    ASSERT_EQ(code.size(), 1u);
    // The session token travels as state here. The callbackUrl is merely a value sent along; the
    // third GET goes to /open/code/oauth.
    EXPECT_EQ(code[0].query, (TestFields{{"appId", kPartnerScheme},
                                         {"state", token},
                                         {"callbackUrl", http.baseUrl() + "/code/oauth"}}));
    const auto oauth = http.requestsTo("/open/code/oauth");
    ASSERT_EQ(oauth.size(), 1u);
    EXPECT_EQ(oauth[0].query, (TestFields{{"code", "c-77"}}));

    // The requests were logged, without the token or the partner's secret.
    const std::string log = platform::capturedLog();
    // This check gives the next two their meaning: in an empty log, neither the token nor the
    // secret could be found.
    EXPECT_NE(log.find("open/codeAuthorCheck"), std::string::npos) << "the requests were not logged at all";
    EXPECT_EQ(log.find(token), std::string::npos) << log;
    EXPECT_EQ(log.find(kPartnerSecret), std::string::npos) << log;

    // The page as shown: the partner's logo and name.
    finishTransitions();
    EXPECT_EQ(driver->textOf(page->apply), "Partner asks to use");
    const PixelProbe probe(app().window->snapshot());
    // The logo is the solid blue image put on the pasteboard above, so a single pixel at its
    // centre tells whether it was picked up and drawn.
    const auto logoCentre = page->logo->frameInWindow().center();
    EXPECT_TRUE(PixelProbe::near(probe.at(logoCentre), platform::Color::rgba(0, 0, 1)))
        << PixelProbe::describe(probe.at(logoCentre));
    // The scope line takes two lines in English: all of it shows, above the avatar.
    const auto info = page->infoLabel->frame();
    // With a height limit of 1e6 the label reports what its text needs at the given width; a
    // smaller frame would cut off the second line.
    EXPECT_GE(info.height(), page->infoLabel->sizeThatFits(platform::Size(info.width(), 1e6)).height);
    EXPECT_GT(info.height(), 40);
    EXPECT_GE(page->avatar->frame().minY(), info.maxY() + 46);
    driver->writeSnapshot();

    ASSERT_TRUE(driver->tap(page->agreeButton));
    ASSERT_FALSE(openedUrls().empty());
    // The answer is one encoded JSON object with its keys in alphabetical order. Numbers stay
    // numbers, the comma in the nickname is %2C, and the profile's token is absent.
    EXPECT_EQ(openedUrls().back(),
              "partnerapp://ravolin/"
              "%7B%22info%22%3A%7B%22birthday%22%3A946684800%2C%22cityId%22%3A5%2C%22image%22%3A%22http%3A%2F%2Fimg.test"
              "%2Fa.jpg%22%2C%22nickName%22%3A%22a%2CuserId%3D1%22%2C%22openId%22%3A%22o-1%22%2C%22provinceId%22%3A6%"
              "2C%22sex%22%3A1%7D%2C%22result%22%3Atrue%2C%22type%22%3A%22Login%22%7D");
    // Nothing of the partner's hand-over stays on the pasteboard.
    auto& pasteboard = platform::Pasteboard::general();
    // An absent entry and an empty one both count as cleared.
    EXPECT_EQ(pasteboard.dataForPasteboardType(AppDelegate::kShareInLoginImageType).value_or(""), "");
    EXPECT_EQ(pasteboard.dataForPasteboardType(AppDelegate::kShareInImageType).value_or(""), "");
    EXPECT_NE(top(), page) << "the page stayed";
}

TEST_F(OpenAuthTest, RefusingOrLeavingByTheBackButtonAnswersTheRefusal) {
    struct Case {
        const char* what;
        bool backButton;
    };
    // Both buttons must end in the same answer, so that the partner app hears a refusal however
    // the user leaves.
    for (const Case c : {Case{"refuse", false}, Case{"back button", true}}) {
        SCOPED_TRACE(c.what);
        // The server turns the check down, so the page has no profile in either round; refusing
        // must work without one.
        http.reply("GET", "/open/authInterface", jsonAs({{"resultCode", 0}, {"resultMsg", "not now"}}, "text/plain"));
        // Set again in each round, because the round before has cleared it. These bytes are no
        // image, and the page must open all the same.
        platform::Pasteboard::general().setDataForPasteboardType("logo-bytes", AppDelegate::kShareInLoginImageType);
        open(requestUrl(partnerInfo()));
        auto page = std::dynamic_pointer_cast<QV_AuthViewController>(top());
        ASSERT_TRUE(page);
        finishTransitions();
        ASSERT_TRUE(driver->tap(c.backButton ? page->backButton : page->refuseButton));
        ASSERT_FALSE(openedUrls().empty());
        EXPECT_EQ(openedUrls().back(), std::string("partnerapp://ravolin/") + kRefusalPath);
        EXPECT_EQ(platform::Pasteboard::general().dataForPasteboardType(AppDelegate::kShareInLoginImageType).value_or(""),
                  "");
        EXPECT_NE(top(), page);
        // The page has to be gone before the next round opens its link.
        finishTransitions();
    }
}

TEST_F(OpenAuthTest, ARequestWhileSignedOutIsHeldInMemoryAndShownOnceAfterTheSignIn) {
    // A consent an older build left in the defaults goes unread at launch.
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(AppDelegate::kPendingAuthKey, nlohmann::json{{"info", partnerInfo()}, {"url", "zpchat://old/RVL/"}});
    // SetUp has already launched the app, so the test calls this step itself once the old entry is
    // planted. The entry must be deleted, not just skipped.
    app().registerUrlHandlers();
    EXPECT_FALSE(defaults.contains(AppDelegate::kPendingAuthKey));

    server().isLogin = false;
    platform::Pasteboard::general().setDataForPasteboardType(
        platform::Image::solidColor(platform::Color::rgba(0, 1, 0), {8, 8})->pngData(),
        AppDelegate::kShareInLoginImageType);
    open(requestUrl(partnerInfo()));
    // One controller on the stack means that no page was pushed over the root.
    EXPECT_EQ(app().navigation->subViews().size(), 1u) << "a page while nobody is signed in";
    EXPECT_TRUE(app().hasPendingAuthRequest());
    // Pending values are forced to disk before the bytes are searched; otherwise a secret still in
    // memory would go unnoticed.
    defaults.synchronize();
    EXPECT_FALSE(defaults.contains(AppDelegate::kPendingAuthKey));
    EXPECT_EQ(defaultsBytes().find(kPartnerSecret), std::string::npos) << "the secret reached the defaults";
    EXPECT_TRUE(http.requestsTo("/open/authInterface").empty());

    // The sign-in: the main screen, whose conversation list opens the page.
    serveTheFlow();
    server().isLogin = true;
    app().showMainUI();
    finishTransitions();
    auto page = std::dynamic_pointer_cast<QV_AuthViewController>(top());
    ASSERT_TRUE(page) << "no consent page after the sign-in";
    EXPECT_FALSE(app().hasPendingAuthRequest());
    EXPECT_EQ(page->fromSchema, kPartnerScheme);
    EXPECT_EQ(page->infoDic, partnerInfo());
    ASSERT_TRUE(page->sdkImage);
    // The 8-pixel width identifies the image placed on the pasteboard before the sign-in, so the
    // logo was held together with the request.
    EXPECT_EQ(page->sdkImage->pixelWidth(), 8);
    ASSERT_TRUE(waitFor([&] { return !page->user.is_null(); }));
    EXPECT_EQ(http.requestsTo("/open/authInterface").size(), 1u);

    ASSERT_TRUE(driver->tap(page->refuseButton));
    EXPECT_EQ(openedUrls().back(), std::string("partnerapp://ravolin/") + kRefusalPath);
    finishTransitions();
    // The list is on screen again: no second page.
    ASSERT_EQ(app().navigation->subViews().size(), 1u);
    EXPECT_TRUE(app().mainVc->msgVc->isVisible());
    settleReplies();
    EXPECT_EQ(http.requestsTo("/open/authInterface").size(), 1u);
    EXPECT_FALSE(defaults.contains(AppDelegate::kPendingAuthKey));
}

TEST_F(OpenAuthTest, FailuresStopTheFlowWithTheirToasts) {
    struct Case {
        const char* what;
        nlohmann::json info;
        // An unset reply registers nothing, which suits steps that the flow must not reach. The
        // three counts at the end are the requests expected for the check, the code and the
        // profile.
        std::optional<TestReply> check, code;
        std::string toast;
        size_t checks, codes, oauths;
    };
    // Two kinds of failure are told apart: a readable refusal shows the server's own resultMsg,
    // while a lost, unreadable or HTTP 500 reply shows this general text.
    const std::string network = localized("ZPAuth_NetworkError");
    TestReply picture = TestReply::text("\x89PNG");
    picture.contentType = "image/png";
    const std::vector<Case> cases{
        {"no secret", {{"appName", "Partner"}}, std::nullopt, std::nullopt, localized("ZPAuth_ParametersMissing"), 0,
         0, 0},
        {"check refused", partnerInfo(), jsonAs({{"resultCode", 0}, {"resultMsg", "bad app"}}, "text/json"),
         std::nullopt, "bad app", 1, 0, 0},
        {"check dropped", partnerInfo(), TestReply::dropConnection(), std::nullopt, network, 1, 0, 0},
        {"check not JSON", partnerInfo(), picture, std::nullopt, network, 1, 0, 0},
        {"check unreadable", partnerInfo(), jsonAs(nlohmann::json::array(), "application/json"), std::nullopt, network,
         1, 0, 0},
        {"code refused", partnerInfo(), jsonAs({{"resultCode", 1}}, "text/plain"),
         jsonAs({{"resultCode", 1040}, {"resultMsg", "no code"}}, "text/plain"), "no code", 1, 1, 0},
        {"code failed", partnerInfo(), jsonAs({{"resultCode", 1}}, "text/plain"), TestReply::text("", 500), network, 1,
         1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests and toasts are emptied per case, so the counts and the toast belong to this
        // link alone.
        http.clearRequests();
        toasts.clear();
        if (c.check) http.reply("GET", "/open/authInterface", *c.check);
        if (c.code) http.reply("GET", "/open/codeAuthorCheck", *c.code);
        open(requestUrl(c.info));
        auto page = std::dynamic_pointer_cast<QV_AuthViewController>(top());
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] { return toasted(c.toast); })) << "no toast " << c.toast;
        settleReplies();
        // A dropped connection may be tried again by the HTTP client: once on
        // a fresh connection, and once more when the first try went out on a
        // kept-alive connection the server had just closed. Never a loop.
        EXPECT_GE(http.requestsTo("/open/authInterface").size(), c.checks);
        // With 0 expected checks, the two bounds together demand exactly 0; with 1 they accept 1
        // to 3.
        EXPECT_LE(http.requestsTo("/open/authInterface").size(), 3 * c.checks);
        EXPECT_EQ(http.requestsTo("/open/codeAuthorCheck").size(), c.codes);
        EXPECT_EQ(http.requestsTo("/open/code/oauth").size(), c.oauths);
        // Agreeing without the profile: the caption, and the page stays.
        const size_t opened = openedUrls().size();
        captions.clear();
        // Calls the handler directly. With no profile loaded there is nothing to hand over, so it
        // must show a single caption, open no address and keep the page.
        page->clickLoginBtn();
        EXPECT_EQ(captions, std::vector<std::string>{localized("ZPAuth_NoProfile")});
        EXPECT_EQ(openedUrls().size(), opened);
        EXPECT_EQ(top(), page);
        // Leaves the page, so that the next case again starts from the screen below it.
        page->actionQuit();
        finishTransitions();
    }
}

// ---- the authorise-login screen -----------------------------------------------------------------

TEST_F(OpenAuthTest, TheLinkGrammarReadsValuesUpToTheNextComma) {
    struct Case {
        const char* link;
        const char* key;
        std::optional<std::string> value;
    };
    // A comma anywhere makes commas the separators; without one, & separates. So the trailing
    // comma in the fourth row turns "a-1&urlSchemes=p" into a single value. A key standing before
    // the // and the ? is not found. A missing key gives no value, while a key with nothing after
    // the equals sign gives an empty one.
    const std::vector<Case> cases{
        {"zpchat://x?type=Auth,appId=a-1,urlSchemes=p", "appId", "a-1"},
        {"zpchat://x?type=Auth,appId=a-1,urlSchemes=p", "urlSchemes", "p"},
        {"zpchat://x?appId=a-1&urlSchemes=p", "appId", "a-1"},
        {"zpchat://x?appId=a-1&urlSchemes=p,", "appId", "a-1&urlSchemes=p"},
        {"zpchat://x?type=Auth", "appId", std::nullopt},
        {"appId=a-1//x?b=1", "appId", std::nullopt},
        {"zpchat://x?appId=", "appId", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + c.key);
        EXPECT_EQ(ZPShareManage::linkValue(c.link, c.key), c.value);
    }
}

// Adds fixed profile values to the signed-in app, so that the answer to a partner can be compared
// as one complete string. The base SetUp has to run first, because it launches the app whose
// server state is changed here.
class AuthoriseLoginTest : public OpenAuthTest {
protected:
    void SetUp() override {
        OpenAuthTest::SetUp();
        server().config->downloadAvatarUrl = "http://avatars.test/";
        server().myself->profile().birthday = 0;
        server().myself->profile().sex = 1;
    }
    // The authorise-login screen over the app, if any.
    std::shared_ptr<QV_ZPAuth_QVViewController> shown() {
        return std::dynamic_pointer_cast<QV_ZPAuth_QVViewController>(app().window->topViewController());
    }
    // The screen the router presented, after its second.
    std::shared_ptr<QV_ZPAuth_QVViewController> presented() {
        clock->advance(ZPShareManage::kAuthDelay);
        finishTransitions();
        return shown();
    }
    static constexpr const char* kAppLink =
        "zpchat://open?type=Auth,appId=app-1,appSecret=app-secret-9,urlSchemes=partnerapp";
    static constexpr const char* kCallback = "https://cb.example.test/back";
    static std::string webLink(const std::string& callback) {
        return "zpchat://webauth?appId=web-1,callbackUrl=" + platform::PercentEncoding::encode(callback);
    }
};

TEST_F(AuthoriseLoginTest, AnAppGetsTheProfileWithEveryValueEncodedOnItsOwn) {
    // This screen POSTs to the path that the consent page GETs, so the two need separate replies.
    // The userId in the reply differs from the signed-in one in form, being a number, and the
    // answer must carry it as text.
    http.reply("POST", "/open/authInterface",
               TestReply::json(R"({"resultCode":1,"data":{"flag":1,"userId":123456}})"));
    captureDebugLog();
    open(kAppLink);
    auto screen = presented();
    ASSERT_TRUE(screen) << "no authorise-login screen";
    EXPECT_EQ(screen->urlSchemes, "partnerapp");
    EXPECT_EQ(screen->appId, "app-1");
    EXPECT_EQ(screen->appSecret, "app-secret-9");
    EXPECT_FALSE(screen->isWebAuth);
    EXPECT_EQ(driver->textOf(screen->qv_headerTitle), platform::AppInfo::displayName() + localized("ZP_Login"));
    const PixelProbe probe(app().window->snapshot());
    const auto logo = screen->logoView->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({logo.x() + 8, logo.y() + 50}), platform::Color::fromRgb(0xEF3C34)))
        << "no logo: " << PixelProbe::describe(probe.at({logo.x() + 8, logo.y() + 50}));
    driver->writeSnapshot();

    ASSERT_TRUE(driver->tap(screen->loginButton));
    // No address has been opened before this point, so the first one to appear is the answer.
    ASSERT_TRUE(waitFor([&] { return !openedUrls().empty(); }));
    const auto sent = http.requestsTo("/open/authInterface");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("userId"), kMe);
    EXPECT_EQ(sent[0].formValue("appId"), "app-1");
    EXPECT_EQ(sent[0].formValue("appSecret"), "app-secret-9");
    EXPECT_EQ(sent[0].formValue("type"), "1");
    // The commas between fields stay plain and those inside values become %2C, so a reader
    // splitting at commas gets the right fields. The folder 3456 is the last four digits of
    // 123456. A birthday of 0 gives the first second of 1970 in UTC, with its space as %20 and its
    // plus as %2B.
    EXPECT_EQ(openedUrls().back(),
              "partnerapp://type=Auth,userId=123456,nickName=a%2CuserId%3D1,"
              "avatarUrl=http%3A%2F%2Favatars.test%2Favatar%2Fo%2F3456%2F123456.jpg,"
              "birthday=1970-01-01%2000%3A00%3A00%20%2B0000,sex=1");
    // The secret went out in the form, so the log at debug level must not repeat it.
    EXPECT_EQ(platform::capturedLog().find("app-secret-9"), std::string::npos);
    finishTransitions();
    EXPECT_FALSE(shown()) << "the screen stayed";
}

TEST_F(AuthoriseLoginTest, AnUncertifiedRequesterOrAReplyWithoutUserIdAnswersNothing) {
    struct Case {
        const char* data;
        bool toast;
    };
    // A flag of 0 is a refusal the user is told about. A flag of 1 with a missing or empty userId
    // stops silently. In all three rows nothing is opened and the screen stays.
    for (const Case c : {Case{R"({"flag":0,"userId":123456})", true}, Case{R"({"flag":1})", false},
                         Case{R"({"flag":1,"userId":""})", false}}) {
        SCOPED_TRACE(c.data);
        toasts.clear();
        http.reply("POST", "/open/authInterface",
                   TestReply::json(std::string(R"({"resultCode":1,"data":)") + c.data + "}"));
        open(kAppLink);
        auto screen = presented();
        ASSERT_TRUE(screen);
        // Both lists keep the entries of earlier rows, so the sizes taken before the tap are what
        // the later checks compare with.
        const size_t opened = openedUrls().size();
        const size_t sent = http.requestsTo("/open/authInterface").size();
        ASSERT_TRUE(driver->tap(screen->loginButton));
        ASSERT_TRUE(waitFor([&] { return http.requestsTo("/open/authInterface").size() > sent; }));
        // The wait above ends when the request arrives at the server; the reply still has to
        // travel back and be handled.
        settleReplies();
        EXPECT_EQ(openedUrls().size(), opened);
        EXPECT_EQ(toasted(localized("ZP_NoCertification")), c.toast);
        EXPECT_EQ(shown(), screen) << "the screen went";
        screen->actionQuit();
        finishTransitions();
    }
}

TEST_F(AuthoriseLoginTest, AWebPageGetsItsCodeOnlyAtTheHttpAddressItAskedFor) {
    struct Case {
        const char* what;
        std::string requested, replied;
        std::optional<std::string> opened;
    };
    // The code "C 1/2" is encoded as C%201%2F2 and joined with ? or, if the address already has a
    // query, with &. The last three rows open nothing: the reply names another address, names
    // none, or repeats a requested address that is not http.
    const std::vector<Case> cases{
        {"the requested address", kCallback, kCallback, std::string(kCallback) + "?code=C%201%2F2"},
        {"an address with a query", "http://cb.test/b?x=1", "http://cb.test/b?x=1", "http://cb.test/b?x=1&code=C%201%2F2"},
        {"another address", kCallback, "https://evil.test/back", std::nullopt},
        {"no address", kCallback, "", std::nullopt},
        {"not http", "javascript:alert(1)", "javascript:alert(1)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        http.reply("POST", "/open/codeAuthorCheck",
                   TestReply::json(nlohmann::json{{"resultCode", 1},
                                                  {"data", {{"callbackUrl", c.replied}, {"code", "C 1/2"}}}}
                                       .dump()));
        open(webLink(c.requested));
        auto screen = presented();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->isWebAuth);
        const size_t opened = openedUrls().size();
        const size_t sent = http.requestsTo("/open/codeAuthorCheck").size();
        ASSERT_TRUE(driver->tap(screen->loginButton));
        ASSERT_TRUE(waitFor([&] { return http.requestsTo("/open/codeAuthorCheck").size() > sent; }));
        const auto request = http.requestsTo("/open/codeAuthorCheck").back();
        EXPECT_EQ(request.formValue("appId"), "web-1");
        EXPECT_EQ(request.formValue("state"), SessionTest::kToken);
        // The server sees the plain address again: the link's encoding was undone once before the
        // form was built.
        EXPECT_EQ(request.formValue("callbackUrl"), c.requested);
        settleReplies();
        if (c.opened) {
            // Exactly one more address, so the code is not delivered twice.
            ASSERT_EQ(openedUrls().size(), opened + 1);
            EXPECT_EQ(openedUrls().back(), *c.opened);
            finishTransitions();
            EXPECT_FALSE(shown());
        } else {
            EXPECT_EQ(openedUrls().size(), opened);
            // After an answer the screen closes by itself; without one it stays, and it must be
            // closed here before the next link is opened.
            screen->actionQuit();
            finishTransitions();
        }
    }
}

TEST_F(AuthoriseLoginTest, ALinkWhileSignedOutWaitsForTheSignInAndIsShownOnce) {
    server().isLogin = false;
    open(kAppLink);
    // presented() moves the clock past the router's delay, so this shows that the screen is held
    // back and not merely late.
    EXPECT_FALSE(presented()) << "shown while nobody is signed in";
    // The flag marks a link still waiting. It stays set until the screen is shown, and it is what
    // the sign-in notification acts on.
    EXPECT_TRUE(ZPShareManage::sharedManager().isAuth);
    clock->advance(5);
    EXPECT_FALSE(shown());

    server().isLogin = true;
    // The sign-in starts the delay anew. Half of it is not enough, although far more time has
    // passed since the link was opened.
    platform::post(zpserver::kLoginNotification, &server());
    clock->advance(0.5);
    EXPECT_FALSE(shown()) << "before its second";
    auto screen = presented();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->appSecret, "app-secret-9");
    EXPECT_FALSE(ZPShareManage::sharedManager().isAuth);
    // A later sign-in shows nothing more.
    platform::post(zpserver::kLoginNotification, &server());
    clock->advance(2);
    // The manager holds the screen weakly. Finding the same object after another sign-in and two
    // more seconds rules out a second presentation.
    EXPECT_EQ(ZPShareManage::sharedManager().authVC.lock(), screen);
    EXPECT_EQ(shown(), screen);
    // A link of no kind and without a type is no authorisation: ignored.
    EXPECT_FALSE(ZPShareManage::sharedManager().handleOpenURL("zpchat://meeting/42", nullptr));
    // An ignored link must leave both flags down; otherwise the next sign-in would act on a link
    // that was never accepted.
    EXPECT_FALSE(ZPShareManage::sharedManager().isAuth || ZPShareManage::sharedManager().isShare);
}

} // namespace
