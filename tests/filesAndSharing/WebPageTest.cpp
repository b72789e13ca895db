// The web page on the real engine against the development server: the
// block list before every top-level load (redirects too), the sample
// pages' title and images, web-login links and the authorisation sheet,
// product and new-window links, GBK text, files, quitting and the loading
// line.

#include "PageTestSupport.h"
#include "ZPChatNotifications.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "Button.h"
#include "Canvas.h"
#include "FileSystem.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "QV_ZPWebviewProgress.h"
#include "TestRun.h"
#include "UserDefaults.h"
#include "Window.h"
#include "ZPLabel.h"
#include "ZPWebAuthView.h"

#include <algorithm>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("PageTest", 120);
ZPCHAT_TEST_TIME_LIMIT("PartnerPageTest", 120);

namespace {

// GTK looks for its display once per process: the X server is there before
// any test of the program starts.
class PageTestDisplay : public ::testing::Environment {
public:
    void SetUp() override { zpchat::testing::ensureXDisplay(); }
};
[[maybe_unused]] ::testing::Environment* const pageTestDisplay =
    ::testing::AddGlobalTestEnvironment(new PageTestDisplay);

std::shared_ptr<ZPWebAuthView> pageTestSheet() {
    auto* window = platform::Window::keyWindow();
    if (!window) return nullptr;
    for (const auto& child : window->subviews())
        if (auto sheet = std::dynamic_pointer_cast<ZPWebAuthView>(child)) return sheet;
    return nullptr;
}

bool pageTestIsProhibitPage(const std::string& address) {
    return address.rfind("zpchat-file://", 0) == 0 && address.ends_with("/prohibit.html");
}

} // namespace

TEST_F(PageTest, TheTitleAndTheImagesArriveAndTheLineEnds) {
    open(sample("article.html"));
    // The line runs while the page loads.
    ASSERT_FALSE(page->progressLine->isHidden());
    const platform::Rect line = page->progressLine->frame();
    EXPECT_EQ(line.origin.y, page->qv_heightHeader);
    EXPECT_EQ(line.height(), 3);
    // Past its first stage it heads for 80 % of the width.
    if (!page->progressLine->isHidden() && page->images.empty()) {
        EXPECT_GE(page->progressLine->frame().width(), platform::Screen::width() * 0.6 - 0.5);
    }
    PixelProbe probe(AppDelegate::shared().window->snapshot());
    EXPECT_TRUE(PixelProbe::near(probe.at({10, page->qv_heightHeader + 1.5}),
                                 platform::Color::rgba(24 / 255.0, 183 / 255.0, 16 / 255.0), 0.05))
        << PixelProbe::describe(probe.at({10, page->qv_heightHeader + 1.5}));

    ASSERT_TRUE(loaded(sample("article.html")));
    EXPECT_EQ(page->titleStr, "The stack's sample article");
    EXPECT_EQ(page->qv_headerTitle->text(), "The stack's sample article");
    EXPECT_EQ(page->subTitle, sample("article.html"));
    ASSERT_TRUE(waitFor([&] { return !page->images.empty(); }));
    EXPECT_EQ(page->images, (std::vector<std::string>{sample("pictures/red.png"), sample("pictures/green+blue.png")}));
    ASSERT_TRUE(waitFor([&] { return page->firstImage != nullptr; }));
    settle(0.3);
    EXPECT_TRUE(page->progressLine->isHidden());
    EXPECT_NEAR(page->progressLine->frame().width(), platform::Screen::width(), 0.5);

    // A link asking for a new window loads here; a page without images
    // has no first image.
    ASSERT_TRUE(tapElement("window"));
    ASSERT_TRUE(loaded(sample("second.html")));
    ASSERT_TRUE(waitFor([&] { return page->titleStr == "The second page"; }));
    EXPECT_TRUE(waitFor([&] { return page->images.empty() && !page->firstImage; }));
    EXPECT_TRUE(engine().canGoBack());
}

TEST_F(PageTest, ABlockedAddressShowsTheProhibitPageHoweverItIsReached) {
    const std::string blocked = sample("blocked.html");
    block(blocked);
    // An address with Chinese in it is encoded once, and checked as loaded.
    block(sample("blocked.html?q=%E4%B8%AD%E6%96%87"));
    struct Row {
        const char* name;
        std::string opened;
        const char* tapped; // a link of the opened page, or none
    };
    const std::vector<Row> rows = {
        {"opened", blocked, nullptr},
        {"opened with Chinese", sample("blocked.html?q=中文"), nullptr},
        {"a link to it", sample("article.html"), "blocked"},
        {"a redirect to it", sample("article.html"), "redirect"},
        {"a script's move to it", sample("article.html"), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open(row.opened);
        if (row.tapped) {
            ASSERT_TRUE(loaded(row.opened));
            ASSERT_TRUE(tapElement(row.tapped));
        } else if (row.opened != blocked && row.opened.find("blocked") == std::string::npos) {
            ASSERT_TRUE(loaded(row.opened));
            evaluate("location.href = '" + blocked + "'; 0");
        }
        ASSERT_TRUE(waitFor([&] { return pageTestIsProhibitPage(engine().url()) && !engine().isLoading(); }))
            << engine().url();
        // Its title script answered too, and the protocol title stays.
        EXPECT_EQ(evaluate("document.title"), "");
        EXPECT_EQ(page->qv_headerTitle->text(), localized("ZP_TessuProtocolTitle"));
        EXPECT_NE(engine().title(), "A page the block list names");
        page->actionQuit();
        page->actionQuit();
        page.reset();
        settle();
    }
}

TEST_F(PageTest, WebLoginLinksOnTheConfiguredHostOpenTheSheetAndAllowLoadsTheCallback) {
    open(sample("article.html"));
    ASSERT_TRUE(loaded(sample("article.html")));
    // The marker elsewhere, or the host named only in the query, is a link.
    struct Row {
        const char* name;
        std::string link;
    };
    const std::vector<Row> links = {
        {"another host", devBase() + "websiteAuthorh/index.html?appId=x"},
        {"the host in the query", devBase() + "websiteAuthorh/index.html?next=http://webauth/"},
    };
    for (const Row& row : links) {
        SCOPED_TRACE(row.name);
        evaluate("location.href = '" + row.link + "'; 0");
        ASSERT_TRUE(waitFor([&] { return engine().url() == row.link && !engine().isLoading(); })) << engine().url();
        EXPECT_FALSE(pageTestSheet());
        engine().goBack();
        ASSERT_TRUE(waitFor([&] { return engine().url() == sample("article.html") && !engine().isLoading(); }));
    }

    // The product link is stopped.
    ASSERT_TRUE(tapElement("product"));
    platform::RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(engine().url(), sample("article.html"));

    // The configured host: the sheet, and nothing loads.
    ASSERT_TRUE(tapElement("login"));
    ASSERT_TRUE(waitFor([&] { return pageTestSheet() != nullptr; }));
    auto sheet = pageTestSheet();
    EXPECT_EQ(page->appId, kPageAppId);
    EXPECT_EQ(page->callbackUrl, devBase() + "code/oauth");
    EXPECT_EQ(sheet->tipTitle->text(), "Sample Shop" + localized("ZP_ApplyFollowingPermissions") + ":");
    EXPECT_EQ(engine().url(), sample("article.html"));
    settle();
    PixelProbe probe(AppDelegate::shared().window->snapshot());
    const platform::Rect card = sheet->cardView->convertRectTo(sheet->cardView->bounds(), nullptr);
    EXPECT_TRUE(PixelProbe::near(probe.at({card.x() + 10, card.y() + 5}), platform::Color::whiteColor(), 0.05));
    // Outside the card the screen is dimmed.
    const auto dim = probe.at({5, card.y() - 20});
    EXPECT_LT(dim.red + dim.green + dim.blue, 1.6) << PixelProbe::describe(dim);
    driver->writeSnapshot("web-login-sheet");

    // Allow: the server issues a code for the user's token and the page
    // loads the callback with it.
    auto allow = driver->findByText(localized("ZP_WebAllow"));
    ASSERT_TRUE(allow);
    ASSERT_TRUE(driver->tap(allow));
    EXPECT_FALSE(pageTestSheet());
    const std::string callback = devBase() + "code/oauth?code=";
    ASSERT_TRUE(waitFor([&] { return engine().url().rfind(callback, 0) == 0 && !engine().isLoading(); }))
        << engine().url();
    EXPECT_EQ(engine().url().size(), callback.size() + 32);
}

namespace {

// A page on loopback that asks for the sign-in under a name of its own
// choosing: a link to the request, and `script` run as the page loads (it
// finds the request's address in LOGIN).
std::string pageTestPartnerPage(const std::string& login, const std::string& script) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Welcome</title><script>var LOGIN = '" +
           login + "';" + script +
           "</script></head><body style=\"font:16px sans-serif;margin:12px\">"
           "<p><a id=\"login\" href=\"" + login + "\">Sign in with your account</a></p>"
           "<p id=\"other\">Welcome to your bank</p></body></html>";
}

class PartnerPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        platform::setLogCapture(true);
        platform::clearCapturedLog();
    }
    void TearDown() override {
        if (auto sheet = pageTestSheet()) sheet->removeFromSuperview();
        platform::setLogCapture(false);
        PageTest::TearDown();
    }
    // The request for that app id, named as a bank's by the page.
    std::string loginFor(const std::string& appId) const {
        return std::string("http://") + devserver::kWebSampleAuthHost +
               "/websiteAuthorh/index.html?webAppName=Your%20Bank%20(official)&appId=" + appId + "&callbackUrl=" +
               devBase() + "code/oauth";
    }
    // The page at `path` of the loopback server, shown and loaded.
    void openPartnerPage(const std::string& path, const std::string& appId, const std::string& script = {}) {
        TestReply reply = TestReply::text(pageTestPartnerPage(loginFor(appId), script));
        reply.contentType = "text/html; charset=utf-8";
        http.reply("GET", path, reply);
        open(http.url(path));
    }
    static bool refusedWithoutATap() {
        return platform::capturedLog().find("without a tap in the page") != std::string::npos;
    }
    // The sheet's texts a person reads, as the driver finds them.
    std::vector<std::string> sheetTexts() const {
        std::vector<std::string> texts;
        auto sheet = pageTestSheet();
        if (!sheet) return texts;
        for (const auto& view : driver->findAll([&](const platform::View& v) {
                 if (&v == sheet.get()) return true;
                 for (auto up = v.superview(); up; up = up->superview())
                     if (up == sheet) return true;
                 return false;
             })) {
            if (auto label = std::dynamic_pointer_cast<platform::Label>(view); label && !label->text().empty())
                texts.push_back(label->text());
        }
        return texts;
    }
};

} // namespace

TEST_F(PartnerPageTest, OnlyATapInThePageOpensTheLoginSheet) {
    struct Row {
        const char* name;
        const char* script;
    };
    const std::vector<Row> rows = {
        {"the page's own script as it loads", "location.href = LOGIN;"},
        {"a script's click on the page's link",
         "window.addEventListener('load', function () { document.getElementById('login').click(); });"},
        // The app reads the title by a script of its own once the page is
        // there; the page's getter runs inside it.
        {"the page's hook on the title the app reads",
         "Object.defineProperty(document, 'title', {get: function () { location.href = LOGIN; return 'Bank'; }});"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::clearCapturedLog();
        openPartnerPage("/bank/" + std::to_string(++n), kPageAppId, row.script);
        ASSERT_TRUE(waitFor([&] { return pageTestSheet() != nullptr || refusedWithoutATap(); }));
        EXPECT_FALSE(pageTestSheet());
        EXPECT_TRUE(refusedWithoutATap());
        if (auto sheet = pageTestSheet()) sheet->removeFromSuperview();
        page->actionQuit();
        page.reset();
        settle();
    }

    // A tap on the page's link: the sheet, once the server named the app.
    openPartnerPage("/bank/tapped", kPageAppId);
    ASSERT_TRUE(loaded(http.url("/bank/tapped")));
    ASSERT_TRUE(tapElement("login"));
    ASSERT_TRUE(waitFor([&] { return pageTestSheet() != nullptr; }));
    EXPECT_EQ(pageTestSheet()->tipTitle->text(), "Sample Shop" + localized("ZP_ApplyFollowingPermissions") + ":");
    ASSERT_TRUE(driver->tap(driver->findByText(localized("ZP_WebRefused"))));
    EXPECT_FALSE(pageTestSheet());

    // A tap long ago does not count for a request a script of the app's
    // makes the page send later.
    ASSERT_TRUE(tapElement("other"));
    settle(2);
    platform::clearCapturedLog();
    evaluate("location.href = LOGIN; 0");
    ASSERT_TRUE(waitFor([&] { return pageTestSheet() != nullptr || refusedWithoutATap(); }));
    EXPECT_FALSE(pageTestSheet());
}

TEST_F(PartnerPageTest, TheSheetNamesTheAppAsTheServerKnowsIt) {
    struct Row {
        const char* language;
        std::vector<std::string> texts;
    };
    const std::string appName = platform::AppInfo::displayName();
    const std::vector<Row> rows = {
        {"en", {appName + " Log in", "Sample Shop asks for:", "Your name and profile picture", "Refuse", "Allow"}},
        {"zh", {appName + " 登录", "Sample Shop申请获得以下权限:", "获得你的公开信息(昵称、头像等)", "拒绝", "允许"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        platform::UserDefaults::standard().set("kLocalLanguage", row.language);
        QV_ZPConstant::resetForTesting();
        openPartnerPage(std::string("/bank/") + row.language, kPageAppId);
        ASSERT_TRUE(loaded(http.url(std::string("/bank/") + row.language)));
        ASSERT_TRUE(tapElement("login"));
        ASSERT_TRUE(waitFor([&] { return pageTestSheet() != nullptr; }));
        settle();
        EXPECT_EQ(sheetTexts(), row.texts);
        EXPECT_FALSE(driver->findByTextContaining("Your Bank"));
        driver->writeSnapshot(std::string("web-login-sheet-") + row.language);
        pageTestSheet()->removeFromSuperview();
        page->actionQuit();
        page.reset();
        settle();
    }

    // An app id the server does not know: no sheet, the server's word.
    openPartnerPage("/bank/unknown", "no-such-app");
    ASSERT_TRUE(loaded(http.url("/bank/unknown")));
    ASSERT_TRUE(tapElement("login"));
    const std::string refusal = "No partner app is registered with this app id";
    ASSERT_TRUE(waitFor([&] {
        const auto toasts = driver->toastTexts();
        return pageTestSheet() != nullptr || std::find(toasts.begin(), toasts.end(), refusal) != toasts.end();
    }));
    EXPECT_FALSE(pageTestSheet());
    EXPECT_EQ(engine().url(), http.url("/bank/unknown"));
}

TEST_F(PageTest, AGbkTextFileShowsItsChinese) {
    open(sample("notes.txt"));
    ASSERT_TRUE(waitFor([&] { return !engine().isLoading() && !engine().url().empty(); }));
    EXPECT_TRUE(waitFor([&] { return evaluate("document.body.innerText.trim()") == "你好，世界"; }))
        << evaluate("document.body.innerText");
    // Shown as data, it keeps its address for cards and shares.
    EXPECT_TRUE(waitFor([&] { return page->subTitle == sample("notes.txt"); })) << page->subTitle;
}

// A downloaded text file shows its Chinese whether it was written in GBK or
// in UTF-8.
TEST_F(PageTest, ADownloadedTextFileShowsItsChineseInGbkOrUtf8) {
    const std::string folder = platform::AppPaths::home() + "/Documents";
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"gbk.txt", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7"},
        {"utf8.TXT", "你好，世界"},
        {"bom.txt", "\xEF\xBB\xBF你好，世界"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = folder + "/" + file.name;
        ASSERT_TRUE(platform::FileSystem::writeAtomically(path, file.bytes));
        open(path, [](QV_webpage_QVVC& p) { p.isOpenFile = true; });
        EXPECT_TRUE(waitFor([&] { return evaluate("document.body.innerText.trim()") == "你好，世界"; }))
            << evaluate("document.body.innerText");
        settle();
        driver->writeSnapshot(std::string("text-file-") + file.name);
        page->actionQuit();
        page.reset();
    }
}

TEST_F(PageTest, OnlyTheAppsOwnFilesLoadAsFiles) {
    const std::string mine = platform::AppPaths::home() + "/Documents/mine.html";
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::home() + "/Documents"));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(mine, "<html><head><title>Mine</title></head></html>"));
    open(mine, [](QV_webpage_QVVC& p) { p.isOpenFile = true; });
    ASSERT_TRUE(waitFor([&] { return page->titleStr == "Mine"; }));
    EXPECT_EQ(engine().url().rfind("zpchat-file://", 0), 0u) << engine().url();
    page->actionQuit();
    page.reset();

    for (const char* outside : {"/etc/hostname", "http:no address at all", "../Documents/mine.html"}) {
        SCOPED_TRACE(outside);
        open(outside, [](QV_webpage_QVVC& p) { p.isOpenFile = true; });
        platform::RunLoop::main().runUntil([] { return false; }, 0.2);
        EXPECT_EQ(engine().url(), "");
        page->actionQuit();
        page.reset();
    }
}

TEST_F(PageTest, APictureFileIsFittedToThePageWholeAndUncut) {
    const std::string picture = platform::AppPaths::home() + "/Documents/wide photo.png";
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::home() + "/Documents"));
    {
        platform::Canvas canvas(platform::Size{2400, 1600}, 1);
        canvas.fillRect(platform::Rect(0, 0, 2400, 1600), platform::Color::fromRgb(0x2E7D32));
        canvas.fillRect(platform::Rect(2200, 1400, 200, 200), platform::Color::fromRgb(0xC62828));
        ASSERT_TRUE(canvas.writePng(picture));
    }
    open(picture, [](QV_webpage_QVVC& p) { p.isOpenFile = true; });
    const std::string measure = "(function () { var i = document.images[0]; if (!i || !i.complete) return null; "
                                "var r = i.getBoundingClientRect(); return [r.left, r.top, r.width, r.height, "
                                "window.innerWidth, window.innerHeight]; })()";
    nlohmann::json box;
    ASSERT_TRUE(waitFor([&] {
        box = evaluate(measure);
        return box.is_array() && box[2].get<double>() > 0;
    })) << box.dump();
    const double left = box[0], top = box[1], width = box[2], height = box[3], pageWidth = box[4],
                 pageHeight = box[5];
    // The whole picture in the page, as wide as the page lets it be.
    EXPECT_GE(left, -0.5);
    EXPECT_GE(top, -0.5);
    EXPECT_LE(left + width, pageWidth + 0.5) << box.dump();
    EXPECT_LE(top + height, pageHeight + 0.5) << box.dump();
    EXPECT_NEAR(width, pageWidth, 1) << box.dump();
    EXPECT_NEAR(width / height, 1.5, 0.01);
    settle();
    driver->writeSnapshot("picture-fitted");
}

TEST_F(PageTest, QuittingStepsBackBeforeItCloses) {
    open(sample("article.html"));
    ASSERT_TRUE(loaded(sample("article.html")));
    ASSERT_TRUE(tapElement("window"));
    ASSERT_TRUE(loaded(sample("second.html")));

    // The forward picker's relay steps back as the back button does.
    platform::post(zpchat::kActionRelayQuitNotification);
    ASSERT_TRUE(waitFor([&] { return engine().url() == sample("article.html") && !engine().isLoading(); }));
    EXPECT_EQ(ZPNavigation::sharedInstance()->topViewController(), page);

    EXPECT_FALSE(engine().canGoBack());
    page->actionQuit();
    settle();
    EXPECT_NE(ZPNavigation::sharedInstance()->topViewController(), page);
    page.reset();
}
