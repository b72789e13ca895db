// Opened URLs on the launched app: the routing order (QQ's answers alone;
// the conference component, the link router and WeChat for the rest), the
// product link's query kept only after the person agrees, content shared
// in turned into the forward picker's record (file paths only from the
// app's own folders), the partner sign-in consent, and the shared picture.
#include "ShellTestSupport.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "ConferenceComponent.h"
#include "FileSystem.h"
#include "Image.h"
#include "Pasteboard.h"
#include "PercentEncoding.h"
#include "TestPaths.h"
#include "QV_AuthViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "UserDefaults.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"
#include "ZPShareManage.h"
#include "ZP_QQ_manager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Each test starts with a launched app, handlers registered and the vendor components reset. The
// conference component is replaced by a recorder, which shows whether a URL came past it.
class UrlRoutingTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        resetUrlObjects();
        // The WeChat id is set before the launch and the registration, so that URLs with the
        // scheme wx123 count as this app's own answers.
        BuildSettings::shared().set("wechatAppId", "wx123");
        launch();
        AppDelegate::shared().registerUrlHandlers();
        // The recorder returns false, meaning it did not take the URL, so routing goes on to the
        // components after it. Returning true would end the route there and hide the rest.
        platform::ConferenceComponent::setOpenUrlHandler([this](const std::string& url) {
            conferenceSaw.push_back(url);
            return false;
        });
    }
    void TearDown() override {
        // The recorder holds a pointer to this fixture, so the components are reset before the
        // fixture goes away.
        resetUrlObjects();
        ShellHttpTest::TearDown();
    }
    static void resetUrlObjects() {
        platform::VendorServices::resetForTesting();
        platform::ConferenceComponent::resetForTesting();
        platform::Pasteboard::general().resetForTesting();
        ZPShareManage::resetForTesting();
        WXApiManager::resetForTesting();
    }

    // The result is the delegate's verdict on whether the URL was handled. Tests that look only at
    // the effects ignore it.
    static bool open(const std::string& url) {
        return AppDelegate::shared().applicationOpenURLOptions(url, nlohmann::json::object());
    }
    // "zpchat://RVL/" and the JSON, percent-encoded.
    static std::string shareUrl(const nlohmann::json& body) {
        // The JSON is encoded as a whole, because its braces, quotes and slashes could not stand
        // unescaped in the URL.
        return "zpchat://RVL/" + platform::PercentEncoding::encode(body.dump());
    }
    // The forward picker presented over the screens, or null.
    std::shared_ptr<QV_ZPRelay_QVVC> presentedPicker() {
        // Half a second of test time lets a presentation or a dismissal finish. The cast then
        // gives null when another screen is on top.
        clock->advance(0.5);
        return std::dynamic_pointer_cast<QV_ZPRelay_QVVC>(AppDelegate::shared().window->topViewController());
    }
    // The file is real, but its content is only a few letters: the tests that use it look at the
    // path and not at the media.
    std::string homeFile(const std::string& name) {
        const std::string path = platform::AppPaths::home() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "bytes";
        return path;
    }
    static std::string pngOf(platform::Color color, platform::Size size) {
        return platform::Image::solidColor(color, size)->pngData();
    }

    // The URLs that reached the conference component, in the order they came.
    std::vector<std::string> conferenceSaw;
};

TEST_F(UrlRoutingTest, QQAnswersGoToQQAloneAndOtherUrlsPassEveryComponent) {
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    // The consents are only collected and never answered, so the login stays open until the answer
    // arrives as a URL below.
    platform::VendorConsent::setPresenter(
        [&](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
    auto qq = std::make_shared<ZP_QQ_manager>();
    // QQ's answers come back under "tencent" and the app id, so 42 has to match the tencent42
    // scheme registered and opened below.
    qq->appId = "42";
    std::vector<bool> qqOutcomes;
    qq->loginCallBack = [&](const std::shared_ptr<platform::QQOAuth>&) { qqOutcomes.push_back(true); };
    ASSERT_TRUE(qq->QQ_login());
    // The scheme is registered for the app, so that opening the URL through the platform leads
    // back into the delegate.
    AppDelegate::shared().registerUrlScheme("tencent42");

    // Through the platform's URL opening, as the switch back from QQ comes.
    bool openedAnswer = false;
    platform::Application::shared().openURL("tencent42://oauth?error=cancelled",
                                            [&](bool opened) { openedAnswer = opened; });
    // Drains the work already queued without waiting for more, so the opening and its callback are
    // over before the checks.
    while (platform::RunLoop::main().runOnce(0)) {
    }
    EXPECT_TRUE(openedAnswer);
    // Cancelled: the toast, and no login.
    EXPECT_TRUE(qqOutcomes.empty());
    const auto toasts = driver->toastTexts();
    // Exactly one toast is counted among those shown, so a cancellation reported twice would fail
    // as well.
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), localized("ZPLogin_QQCancelled")), 1);
    EXPECT_TRUE(conferenceSaw.empty());
    EXPECT_TRUE(ZPShareManage::sharedManager().urlStr.empty()) << "QQ's answer went past the link router";

    // WeChat's answer passes the conference component and the link router
    // first; WeChat's component answers.
    std::vector<std::string> weChatCodes;
    // The observation lasts as long as this object, so it is kept in a variable until the test
    // ends.
    auto heard = platform::observe(
        WXApiManager::kWxSendAuthRespNotification,
        [&](const std::shared_ptr<platform::WeChatAuthResponse>& answer) { weChatCodes.push_back(answer->code); });
    const std::string weChatAnswer = "wx123://oauth?code=C-1&state=s";
    EXPECT_TRUE(open(weChatAnswer));
    EXPECT_EQ(weChatCodes, std::vector<std::string>{"C-1"});
    // Only WeChat's URL is in the list, which confirms once more that QQ's answer never came this
    // way.
    EXPECT_EQ(conferenceSaw, std::vector<std::string>{weChatAnswer});
    EXPECT_EQ(ZPShareManage::sharedManager().urlStr, weChatAnswer);

    // The older entries skip the conference component.
    EXPECT_FALSE(AppDelegate::shared().applicationHandleOpenURL("zpchat://meeting/1"));
    EXPECT_FALSE(AppDelegate::shared().applicationOpenURLSourceApplicationAnnotation("zpchat://meeting/2", "x", {}));
    // The count is still the one from WeChat's answer, so neither older entry added to it.
    EXPECT_EQ(conferenceSaw.size(), 1u);
    EXPECT_EQ(ZPShareManage::sharedManager().urlStr, "zpchat://meeting/2") << "the link router saw both";
}

TEST_F(UrlRoutingTest, WeChatPayAnswersArePostedAsThePayFinishNotification) {
    EXPECT_FALSE(platform::WeChatComponent::isWXAppInstalled()) << "the built-in setting";
    // The changed setting is followed by a new launch and a new registration before the component
    // is asked again.
    BuildSettings::shared().set("wechatAppInstalled", true);
    launch();
    AppDelegate::shared().registerUrlHandlers();
    EXPECT_TRUE(platform::WeChatComponent::isWXAppInstalled());

    std::vector<int> errorCodes;
    auto heard = platform::observe(WXApiManager::kWxPayFinishNotification,
                                   [&](const std::shared_ptr<platform::WeChatResponse>& answer) {
                                       // The assertion leaves only this callback, so an answer of
                                       // the wrong kind is not recorded and the comparison at the
                                       // end fails too.
                                       ASSERT_TRUE(std::dynamic_pointer_cast<platform::WeChatPayResponse>(answer));
                                       errorCodes.push_back(answer->errorCode);
                                   });
    // The value of "ret" becomes the answer's error code, so these two URLs give 0 and -2. Both
    // count as handled: a payment that did not succeed is still an answer.
    EXPECT_TRUE(open("wx123://pay?ret=0&returnKey="));
    EXPECT_TRUE(open("wx123://pay?ret=-2&returnKey="));
    // Not a payment's answer: no result in it, or another app's.
    EXPECT_FALSE(open("wx123://pay?returnKey="));
    EXPECT_FALSE(open("wx123://pay?ret=zero"));
    EXPECT_FALSE(open("wx999://pay?ret=0"));
    // Two codes in this order show that the three refused URLs posted nothing. "zero" in
    // particular must not be read as the number 0, which would look like the first answer.
    EXPECT_EQ(errorCodes, (std::vector<int>{0, -2}));
}

TEST_F(UrlRoutingTest, AProductLinkIsKeptOnlyWhenThePersonAgrees) {
    struct Case {
        const char* url;
        bool asks;
        nlohmann::json kept; // after "confirm"
    };
    // The host must be "quvo" as a whole, in any case, and the query must not be empty.
    // "roomId=5&x" keeps x with an empty value, "a=b=c" keeps only "b" for a, and the empty pieces
    // after "roomId=7&&" are dropped. A longer name that merely starts or ends with the word asks
    // nothing.
    const std::vector<Case> cases{
        {"zpchat://quvo?roomId=5&x", true, {{"roomId", "5"}, {"x", ""}}},
        {"zpchat://quvo?a=b=c", true, {{"a", "b"}}},
        {"zpchat://QUVO/join?roomId=7&&", true, {{"roomId", "7"}}},
        {"zpchat://quvo", false, nullptr},
        {"zpchat://quvo?", false, nullptr},
        {"zpchat://quvo.example.com?roomId=5", false, nullptr},
        {"zpchat://myquvo?roomId=5", false, nullptr},
        {"zpchat://", false, nullptr},
        {"zpchat:", false, nullptr},
    };
    auto& defaults = platform::UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Each link is opened twice, first refused and then accepted, so a refusal must not stop
        // the same link from asking again.
        for (const bool agree : {false, true}) {
            // The kept query and anything still on screen are cleared, so that neither a stored
            // value nor an alert from the round before can satisfy the checks.
            defaults.remove(AppDelegate::kShareInfoKey);
            platform::PresentationList::shared().resetForTesting();
            open(c.url);
            clock->advance(0.5);
            const auto alert = driver->topAlert();
            ASSERT_EQ(bool(alert), c.asks);
            if (!c.asks) {
                EXPECT_FALSE(defaults.contains(AppDelegate::kShareInfoKey));
                // Without a question there is nothing to answer, so a second round would only
                // repeat this one.
                break;
            }
            EXPECT_FALSE(defaults.contains(AppDelegate::kShareInfoKey)) << "kept before the answer";
            // The button at index 1 agrees and the one at 0 refuses.
            ASSERT_TRUE(driver->answerAlert(agree ? 1u : 0u));
            if (agree)
                EXPECT_EQ(defaults.object(AppDelegate::kShareInfoKey), c.kept);
            else
                EXPECT_FALSE(defaults.contains(AppDelegate::kShareInfoKey));
        }
    }
}

TEST_F(UrlRoutingTest, SharedContentBecomesTheForwardPickersRecord) {
    // The files lie in tmp and Documents under the app's home, because a local path is taken only
    // from there.
    const std::string voice = homeFile("tmp/voice.amr");
    const std::string photo = homeFile("Documents/photo.png");
    const std::string clip = homeFile("tmp/clip.mp4");
    const std::string report = homeFile("Documents/report.final.pdf");
    struct Case {
        nlohmann::json body;
        int type;
        std::string content;
        std::optional<std::string> fileName;
    };
    const std::vector<Case> cases{
        {{{"type", 2}, {"content", "hello"}}, QV_ZPMessageObject::kTypeText, "hello", std::nullopt},
        {{{"type", "4"}, {"content", R"({"url":"http://a"})"}}, QV_ZPMessageObject::kTypeLink, R"({"url":"http://a"})",
         std::nullopt},
        {{{"type", 3}, {"content", photo}}, QV_ZPMessageObject::kTypeImage, photo, photo},
        {{{"type", 3}, {"content", "https://example.com/p.png"}}, QV_ZPMessageObject::kTypeImage,
         "https://example.com/p.png", "https://example.com/p.png"},
        {{{"type", 5}, {"content", voice}}, QV_ZPMessageObject::kTypeAudio, "voice", voice},
        {{{"type", 5}, {"content", "file://" + voice}}, QV_ZPMessageObject::kTypeAudio, "voice", voice},
        {{{"type", 6}, {"content", clip}}, QV_ZPMessageObject::kTypeVideo, "clip", clip},
        {{{"type", 7}, {"content", report}}, QV_ZPMessageObject::kTypeFile, "report.final", report},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        const std::string url = shareUrl(c.body);
        open(url);
        const auto picker = presentedPicker();
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->isSDKShare);
        EXPECT_TRUE(picker->isShare);
        // The picker also keeps the URL exactly as it was opened, still encoded.
        EXPECT_EQ(picker->shareUrl, url);
        // The record is read through front() below, which needs the list not to be empty.
        ASSERT_EQ(picker->relayMsgArray.size(), 1u);
        const auto& record = *picker->relayMsgArray.front();
        EXPECT_EQ(record.typeValue(), c.type);
        EXPECT_EQ(record.content, c.content);
        EXPECT_EQ(record.fileName(), c.fileName);
        driver->layout();
        EXPECT_TRUE(driver->findByText(localized("ZPRelay_CreateNewChat")));
        // The picker is closed and seen to be gone before the next case; otherwise that case could
        // find this one's picker and pass.
        picker->actionQuit();
        clock->advance(0.5);
        EXPECT_FALSE(presentedPicker());
    }
}

TEST_F(UrlRoutingTest, SharedFilesOutsideTheAppsFoldersAndMalformedSharesOpenNothing) {
    const zpchat::testing::ScratchFolder outside("zpchat-outside");
    // The file exists, so the case that reaches it through the link is refused for where it lies
    // and not because nothing is there.
    outside.write("secret.txt", "x");
    // A link inside the home that leads out of it.
    std::filesystem::create_directories(platform::AppPaths::home() + "/tmp");
    // The path through this link begins with the app's home, so comparing text alone would accept
    // it. Only resolving the link shows that the file is elsewhere.
    std::filesystem::create_symlink(outside.path(), platform::AppPaths::home() + "/tmp/escape");
    struct Case {
        const char* what;
        std::string url;
        bool toast;
    };
    // A share that can be read and has a known type but unusable content tells the person with a
    // toast. One that cannot be read, or has an unknown type, is dropped silently. The RVLx case
    // carries a valid share after the prefix, so the missing slash alone decides it.
    const std::vector<Case> cases{
        {"an absolute path elsewhere", shareUrl({{"type", 7}, {"content", "/etc/passwd"}}), true},
        {"a climb out of the home",
         shareUrl({{"type", 5}, {"content", platform::AppPaths::home() + "/../secret.amr"}}), true},
        {"a link out of the home", shareUrl({{"type", 6}, {"content", platform::AppPaths::home() + "/tmp/escape/secret.txt"}}),
         true},
        {"a file URL elsewhere", shareUrl({{"type", 3}, {"content", "file:///etc/passwd"}}), true},
        {"a relative path", shareUrl({{"type", 7}, {"content", "tmp/voice.amr"}}), true},
        {"another scheme", shareUrl({{"type", 3}, {"content", "ftp://example.com/p.png"}}), true},
        {"no text", shareUrl({{"type", 2}}), true},
        {"RVL without the slash", "zpchat://RVLx" + platform::PercentEncoding::encode(R"({"type":2,"content":"a"})"),
         false},
        {"not JSON", "zpchat://RVL/%7Bnot", false},
        {"an unknown type", shareUrl({{"type", 9}, {"content", "a"}}), false},
        {"a broken escape", "zpchat://RVL/%ZZ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What the case before presented is cleared, so the toast count below belongs to this
        // case.
        platform::PresentationList::shared().resetForTesting();
        open(c.url);
        EXPECT_FALSE(presentedPicker());
        EXPECT_EQ(driver->toastTexts().size(), c.toast ? 1u : 0u);
    }
}

TEST_F(UrlRoutingTest, ALoginConsentWaitsForTheSignInOrOpensTheConsentScreen) {
    const nlohmann::json info = {{"appName", "Partner"}, {"appId", "p-1"}};
    const std::string url = shareUrl({{"type", 1}, {"info", info}});
    // The partner's picture does not travel in the URL; it waits on the pasteboard and so has to
    // be there before the URL is opened.
    platform::Pasteboard::general().setDataForPasteboardType(pngOf(platform::Color::rgba(0, 0, 1), {16, 16}),
                                                             AppDelegate::kShareInLoginImageType);
    auto& app = AppDelegate::shared();
    auto& defaults = platform::UserDefaults::standard();

    // The first half runs signed out, where the request can only be held. The second half opens
    // the same URL signed in and must show the screen directly.
    server().isLogin = false;
    open(url);
    clock->advance(0.5);
    // Held by the app shell alone, never in the defaults.
    EXPECT_FALSE(defaults.contains(AppDelegate::kPendingAuthKey));
    ASSERT_TRUE(app.hasPendingAuthRequest());
    // Taking the request hands it over and clears it, so it can be acted on only once; the check
    // after it relies on that. It carries the URL as well as the info, so nothing of the original
    // share is lost.
    EXPECT_EQ(app.takePendingAuthRequest(), (nlohmann::json{{"info", info}, {"url", url}}));
    EXPECT_FALSE(app.hasPendingAuthRequest());
    EXPECT_EQ(app.navigation->subViews().size(), 1u);
    EXPECT_FALSE(presentedPicker());

    server().isLogin = true;
    open(url);
    // The screen is counted right after the call, so it must be pushed at once. The size is
    // asserted before the last view is used.
    ASSERT_EQ(app.navigation->subViews().size(), 2u);
    const auto consent = std::dynamic_pointer_cast<QV_AuthViewController>(app.navigation->subViews().back());
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->infoDic, info);
    EXPECT_EQ(consent->fromSchema, "RVL");
    ASSERT_TRUE(consent->sdkImage);
    // The width of 16 matches the picture put on the pasteboard above, so it is that picture and
    // not a placeholder.
    EXPECT_EQ(consent->sdkImage->pixelWidth(), 16);
    EXPECT_FALSE(defaults.contains(AppDelegate::kPendingAuthKey));
    // The text is looked for only after the push has had time to finish.
    clock->advance(0.5);
    EXPECT_TRUE(driver->findByTextContaining("Partner"));
}

TEST_F(UrlRoutingTest, TheSharedPictureIsSavedOnce) {
    auto& app = AppDelegate::shared();
    EXPECT_EQ(app.saveImageToDocument(), "") << "nothing handed over";
    platform::Pasteboard::general().setDataForPasteboardType(pngOf(platform::Color::rgba(1, 0, 0), {12, 8}),
                                                             AppDelegate::kShareInImageType);
    const std::string path = app.saveImageToDocument();
    EXPECT_EQ(path, platform::AppPaths::documents() + "/sharedImage.png");
    // The saved file is decoded again at scale 1, and its 12 by 8 pixels show that the picture
    // itself was written, not just a file of that name.
    const auto saved = platform::Image::fromFile(path, 1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), 12);
    EXPECT_EQ(saved->pixelHeight(), 8);
    // The entry is not removed but overwritten with "0". The next call must take that as nothing
    // handed over, which is what keeps one picture from being shared twice.
    EXPECT_EQ(platform::Pasteboard::general().dataForPasteboardType(AppDelegate::kShareInImageType), "0");
    EXPECT_EQ(app.saveImageToDocument(), "") << "taken already";
}

} // namespace
