// The web view on the real engine: pages served on loopback, drawn into the
// view tree, clicked, typed into and scrolled through our own touches and
// typing. One page (one engine and its web process) serves every case.

#include "AppHome.h"
#include "HttpTestServer.h"
#include "PixelProbe.h"
#include "TestPatience.h"
#include "TestRun.h"
#include "UiTest.h"
#include "UserDefaults.h"
#include "WebEngine.h"
#include "WebView.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::WebEngine;
using platform::WebNavigationAction;
using platform::WebNavigationPolicy;
using platform::WebNavigationType;
using platform::WebView;

// The web process starts on the first case; each case then loads a page
// or two.
ZPCHAT_TEST_TIME_LIMIT("WebViewTest", 90);

namespace {

// Where the page lies in the window, in points, and the picture's scale.
const Rect kPageFrame{20, 100, 320, 240};
constexpr double kPageScale = 2;

// A heading across the top; below it a green link and a blue one that asks
// for a new window, on white.
constexpr const char* kFirstPage = R"(<html><head><title>First page</title></head>
<body style="margin:0;background:#fff">
<h1 style="margin:0;height:60px;font:bold 40px sans-serif;color:#000">Heading</h1>
<a href="/second" style="position:absolute;left:0;top:100px;width:320px;height:60px;background:#0f0"></a>
<a href="/second?window" target="_blank"
   style="position:absolute;left:0;top:180px;width:320px;height:40px;background:#00f"></a>
</body></html>)";
constexpr const char* kSecondPage = "<html><head><title>Second page</title></head><body>Second</body></html>";
// The field's focus and text become the title.
constexpr const char* kFieldPage = R"(<html><head><title>field</title></head><body style="margin:0">
<input style="position:absolute;left:10px;top:10px;width:200px;height:40px"
       onfocus="document.title = 'focused'" oninput="document.title = 'text:' + this.value">
</body></html>)";
// Taller than the view; the scroll position becomes the title.
constexpr const char* kTallPage = R"(<html><head><title>tall</title></head><body style="margin:0">
<div style="height:3000px"></div>
<script>window.onscroll = function () { document.title = 'y:' + window.scrollY; };</script>
</body></html>)";

bool isDark(Color c) { return c.alpha > 0.9 && c.red + c.green + c.blue < 0.9; }

class RecordingDelegate : public platform::WebEngineDelegate {
public:
    WebNavigationPolicy decidePolicyForNavigationAction(WebEngine&, const WebNavigationAction& action) override {
        actions.push_back(action);
        return action.url == refusedUrl ? WebNavigationPolicy::Cancel : WebNavigationPolicy::Allow;
    }
    void didFinishNavigation(WebEngine&) override { ++finished; }

    const WebNavigationAction* actionFor(const std::string& url) const {
        for (const auto& action : actions) {
            if (action.url == url) return &action;
        }
        return nullptr;
    }

    std::string refusedUrl;
    std::vector<WebNavigationAction> actions;
    int finished = 0;
};

} // namespace

class WebViewTest : public UiTest {
protected:
    // The environment is set (the app home, the display) before GTK starts
    // threads that read it.
    static void SetUpTestSuite() {
        home_ = std::make_unique<TemporaryAppHome>();
        zpchat::testing::ensureXDisplay();
        server_ = std::make_unique<HttpTestServer>();
        for (const auto& [path, body] : {std::pair{"/first", kFirstPage}, std::pair{"/second", kSecondPage},
                                         std::pair{"/agent", kSecondPage}}) {
            TestReply reply = TestReply::text(body);
            reply.contentType = "text/html";
            server_->reply("GET", path, reply);
        }
        page_ = std::make_shared<WebView>(kPageFrame);
        page_->setPageScale(kPageScale);
    }
    static void TearDownTestSuite() {
        page_.reset();
        server_.reset();
        home_.reset();
    }

    void SetUp() override {
        UiTest::SetUp();
        platform::UserDefaults::resetForTesting();
        ASSERT_TRUE(page_ && WebEngine::isAvailable());
        window->addSubview(page_);
        page()->setNavigationDelegate(delegate);
        server().clearRequests();
    }
    void TearDown() override {
        if (page_) {
            page_->setNavigationDelegate({});
            page_->engine().setUserAgent("");
            page_->resignFirstResponder();
        }
        // The window lets the page go (after a failure's snapshot).
        UiTest::TearDown();
        platform::UserDefaults::resetForTesting();
    }

    static WebView* page() { return page_.get(); }
    static WebEngine& engine() { return page()->engine(); }
    static HttpTestServer& server() { return *server_; }

    bool waitFor(const std::function<bool()>& condition) { return loop().runUntil(condition, kPatienceSeconds); }

    // Loads a page and waits until it finished loading.
    bool loadAndWait(const std::function<void()>& load) {
        const int before = delegate->finished;
        load();
        return waitFor([&] { return delegate->finished > before && !engine().isLoading(); });
    }

    // The page as our view draws it.
    PixelProbe drawn() const { return PixelProbe(page()->renderToImage(kPageScale)); }
    int darkPixels(const Rect& area) const { return drawn().count(area, isDark); }

    // A tap at a point of the page.
    void tapPage(Point p) { driver->tapAt({kPageFrame.origin.x + p.x, kPageFrame.origin.y + p.y}); }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

private:
    static inline std::unique_ptr<TemporaryAppHome> home_;
    static inline std::unique_ptr<HttpTestServer> server_;
    static inline std::shared_ptr<WebView> page_;
};

TEST_F(WebViewTest, ShowsTheTitleAndDrawsThePage) {
    ASSERT_TRUE(loadAndWait([&] { engine().loadUrl(server().url("/first")); }));
    EXPECT_EQ(engine().url(), server().url("/first"));
    // The title may come a moment after the load finished.
    EXPECT_TRUE(waitFor([&] { return engine().title() == "First page"; })) << engine().title();

    // The heading's text is dark ink in the top band once the page painted;
    // the links' boxes keep their colours and the rest is white.
    const Rect heading{0, 0, 250, 60};
    ASSERT_TRUE(waitFor([&] { return darkPixels(heading) > 200; })) << darkPixels(heading);
    PixelProbe probe = drawn();
    for (const auto& [at, colour] : {std::pair{Point{160, 130}, Color::greenColor()},
                                     std::pair{Point{160, 200}, Color::blueColor()},
                                     std::pair{Point{160, 80}, Color::whiteColor()},
                                     std::pair{Point{160, 230}, Color::whiteColor()}}) {
        EXPECT_TRUE(PixelProbe::near(probe.at(at), colour, 0.05))
            << at.x << "," << at.y << ": " << PixelProbe::describe(probe.at(at));
    }
    EXPECT_EQ(probe.count({0, 60, 320, 180}, isDark), 0);
}

TEST_F(WebViewTest, ATappedLinkAsksTheDelegateBeforeItLoads) {
    struct Row {
        const char* name;
        Point at; // the link's place on the page
        std::string path;
        bool allow;
        bool opensNewWindow;
    };
    const std::vector<Row> rows = {
        {"refused", {160, 130}, "/second", false, false},
        {"allowed", {160, 130}, "/second", true, false},
        {"a new window's, allowed: it loads here", {160, 200}, "/second?window", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string target = server().url(row.path);
        delegate->refusedUrl = row.allow ? "" : target;
        ASSERT_TRUE(loadAndWait([&] { engine().loadUrl(server().url("/first")); }));
        ASSERT_TRUE(waitFor([&] { return engine().snapshotGeneration() > 0; }));
        delegate->actions.clear();
        server().clearRequests();

        tapPage(row.at);
        ASSERT_TRUE(waitFor([&] { return delegate->actionFor(target) != nullptr; }));
        const WebNavigationAction& action = *delegate->actionFor(target);
        EXPECT_EQ(action.type, WebNavigationType::LinkActivated);
        EXPECT_TRUE(action.isUserGesture);
        EXPECT_EQ(action.opensNewWindow, row.opensNewWindow);
        if (row.allow) {
            ASSERT_TRUE(waitFor([&] { return engine().title() == "Second page" && !engine().isLoading(); }));
            EXPECT_EQ(engine().url(), target);
            EXPECT_EQ(server().requestsTo("/second").size(), 1u);
            EXPECT_TRUE(engine().canGoBack());
        } else {
            // Nothing more comes of it: no request, the page stays.
            loop().runUntil([] { return false; }, 0.5);
            EXPECT_TRUE(server().requestsTo("/second").empty());
            EXPECT_EQ(engine().url(), server().url("/first"));
            EXPECT_EQ(engine().title(), "First page");
        }
        // Each navigation is put to the delegate once.
        EXPECT_EQ(delegate->actions.size(), 1u);
    }
}

TEST_F(WebViewTest, ATapIsThePagesLastInputUntilTheNextPage) {
    ASSERT_TRUE(loadAndWait([&] { engine().loadUrl(server().url("/first")); }));
    EXPECT_FALSE(engine().lastInputTime());
    // A script's click is no input.
    bool ran = false;
    engine().evaluateScript("document.querySelector('h1').click(); 0",
                            [&](std::optional<std::string>, std::string) { ran = true; });
    ASSERT_TRUE(waitFor([&] { return ran; }));
    EXPECT_FALSE(engine().lastInputTime());

    const double before = loop().clock().monotonicNow();
    tapPage({160, 30}); // the heading
    ASSERT_TRUE(engine().lastInputTime());
    EXPECT_GE(*engine().lastInputTime(), before);
    EXPECT_LE(*engine().lastInputTime(), loop().clock().monotonicNow());

    ASSERT_TRUE(loadAndWait([&] { engine().loadUrl(server().url("/second")); }));
    EXPECT_FALSE(engine().lastInputTime());
}

TEST_F(WebViewTest, TheUserAgentReachesTheServer) {
    struct Row {
        const char* name;
        std::string own;       // the engine's own agent, or empty
        std::string defaulted; // the user defaults' agent, or empty
        std::string expected;
    };
    const std::string shared = WebEngine::systemUserAgent() + " app-zintuapp";
    const std::vector<Row> rows = {
        {"system", "", "", WebEngine::systemUserAgent()},
        {"registered default", "", shared, shared},
        {"own agent over the default", "ZpchatTest/1.0", shared, "ZpchatTest/1.0"},
    };
    ASSERT_FALSE(WebEngine::systemUserAgent().empty());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        platform::UserDefaults::standard().registerDefaults({{WebEngine::kUserAgentDefaultsKey, row.defaulted}});
        engine().setUserAgent(row.own);
        server().clearRequests();
        const std::string path = "/agent?row=" + std::to_string(i);
        ASSERT_TRUE(loadAndWait([&] { engine().loadUrl(server().url(path)); }));
        ASSERT_EQ(server().requestsTo("/agent").size(), 1u);
        EXPECT_EQ(server().requestsTo("/agent")[0].header("User-Agent"), row.expected);
    }
}

TEST_F(WebViewTest, TypingGoesToTheTappedField) {
    ASSERT_TRUE(loadAndWait([&] { engine().loadHtml(kFieldPage, server().baseUrl()); }));
    tapPage({100, 30});
    ASSERT_TRUE(page()->isFirstResponder());
    EXPECT_TRUE(engine().isFocused());
    // The page handles the tap on its own time; typing goes to the field
    // once it has the focus.
    ASSERT_TRUE(waitFor([&] { return engine().title() == "focused"; })) << engine().title();
    ASSERT_TRUE(driver->typeText("héllo 你好"));
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_TRUE(waitFor([&] { return engine().title() == "text:héllo 你"; })) << engine().title();
}

TEST_F(WebViewTest, TheWheelScrollsThePage) {
    ASSERT_TRUE(loadAndWait([&] { engine().loadHtml(kTallPage, server().baseUrl()); }));
    page()->scrollWheel({100, 100}, 0, 120);
    EXPECT_TRUE(waitFor([&] { return engine().title() == "y:120"; })) << engine().title();
}

namespace {

// Tries to read its neighbours in the folder (relative addresses and file:
// ones: a fetch, a picture, a frame) and writes what it got into the title
// as JSON once every try answered.
std::string webViewNeighbourProbe(const std::string& folder) {
    return R"(<html><head><title>probe</title></head><body>Shown<script>
var results = {};
function done(key, value) {
  if (key in results) return;
  results[key] = value;
  if (Object.keys(results).length == 5) document.title = JSON.stringify(results);
}
function tryFetch(key, address) {
  fetch(address).then(function (r) { return r.ok ? r.text() : 'refused'; })
    .then(function (t) { done(key, t); }, function () { done(key, 'refused'); });
}
function tryImage(key, address) {
  var i = new Image();
  i.onload = function () { done(key, 'read'); };
  i.onerror = function () { done(key, 'refused'); };
  i.src = address;
}
tryFetch('fetch', 'neighbour.txt');
tryFetch('fileFetch', 'file://)" + folder + R"(/neighbour.txt');
tryImage('image', 'neighbour.svg');
tryImage('fileImage', 'file://)" + folder + R"(/neighbour.svg');
window.addEventListener('message', function (e) { done('frame', e.data); });
var f = document.createElement('iframe');
f.src = 'neighbour.html';
document.body.appendChild(f);
setTimeout(function () { done('frame', 'refused'); }, 800);
</script></body></html>)";
}

constexpr const char* kWebViewNeighbourSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)";
constexpr const char* kWebViewNeighbourFrame = "<html><body><script>parent.postMessage('read', '*');</script></body></html>";

void webViewWriteFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

} // namespace

TEST_F(WebViewTest, ScriptsAnswerWithTheirValueAsJson) {
    ASSERT_TRUE(loadAndWait([&] { engine().loadUrl(server().url("/first")); }));
    struct Row {
        const char* script;
        std::optional<nlohmann::json> value; // nullopt: an error
    };
    const std::vector<Row> rows = {
        {"document.title", nlohmann::json("First page")},
        {"[1, 'a+b', null]", nlohmann::json::array({1, "a+b", nullptr})},
        {"var unused = 1;", nlohmann::json(nullptr)},
        {"({n: document.querySelectorAll('a').length})", nlohmann::json{{"n", 2}}},
        {"throw new Error('broken')", std::nullopt},
        {"this is no script", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        bool answered = false;
        std::optional<std::string> result;
        std::string error;
        engine().evaluateScript(row.script, [&](std::optional<std::string> json, std::string message) {
            answered = true;
            result = std::move(json);
            error = std::move(message);
        });
        EXPECT_FALSE(answered); // never inside the call
        ASSERT_TRUE(waitFor([&] { return answered; }));
        if (row.value) {
            ASSERT_TRUE(result) << error;
            EXPECT_EQ(nlohmann::json::parse(*result), *row.value) << *result;
        } else {
            EXPECT_FALSE(result);
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST_F(WebViewTest, FindCountsMatchesWhateverTheirCase) {
    ASSERT_TRUE(loadAndWait([&] {
        engine().loadHtml("<html><body><p>Apple pie, apple tart and APPLE juice; one pear.</p></body></html>",
                          server().baseUrl());
    }));
    for (const auto& [text, expected] : {std::pair{"apple", 3}, std::pair{"PEAR", 1}, std::pair{"kiwi", 0}}) {
        SCOPED_TRACE(text);
        std::optional<int> matches;
        engine().findText(text, [&](int count) { matches = count; });
        ASSERT_TRUE(waitFor([&] { return matches.has_value(); }));
        EXPECT_EQ(*matches, expected);
        engine().findNext();
        engine().findPrevious();
    }
    // A cleared search answers nothing more.
    bool told = false;
    engine().findText("apple", [&](int) { told = true; });
    engine().clearFind();
    loop().runUntil([] { return false; }, 0.3);
    EXPECT_FALSE(told);
}

TEST_F(WebViewTest, AFileShowsItselfAndNoOtherFile) {
    const std::string folder = std::string(::testing::TempDir()) + "webview-file-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string probe = webViewNeighbourProbe(folder);
    webViewWriteFile(folder + "/page one.html", probe);
    webViewWriteFile(folder + "/neighbour.txt", "neighbour text");
    webViewWriteFile(folder + "/neighbour.svg", kWebViewNeighbourSvg);
    webViewWriteFile(folder + "/neighbour.html", kWebViewNeighbourFrame);

    // The same probe from a web server reads its neighbours there: what it
    // tries does read what is allowed.
    for (const auto& [path, body, type] :
         {std::tuple{"/probe/page.html", probe, "text/html"}, std::tuple{"/probe/neighbour.txt", std::string("neighbour text"), "text/plain"},
          std::tuple{"/probe/neighbour.svg", std::string(kWebViewNeighbourSvg), "image/svg+xml"},
          std::tuple{"/probe/neighbour.html", std::string(kWebViewNeighbourFrame), "text/html"}}) {
        TestReply reply = TestReply::text(body);
        reply.contentType = type;
        server().reply("GET", path, reply);
    }
    struct Row {
        const char* name;
        std::function<void()> load;
        nlohmann::json expected;
    };
    const std::vector<Row> rows = {
        {"served page", [&] { engine().loadUrl(server().url("/probe/page.html")); },
         {{"fetch", "neighbour text"}, {"fileFetch", "refused"}, {"image", "read"}, {"fileImage", "refused"},
          {"frame", "read"}}},
        {"file", [&] { engine().loadFile(folder + "/page one.html"); },
         {{"fetch", "refused"}, {"fileFetch", "refused"}, {"image", "refused"}, {"fileImage", "refused"},
          {"frame", "refused"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(loadAndWait(row.load));
        ASSERT_TRUE(waitFor([&] { return engine().title().starts_with("{"); })) << engine().title();
        EXPECT_EQ(nlohmann::json::parse(engine().title()), row.expected);
    }
    EXPECT_TRUE(engine().url().starts_with("zpchat-file://")) << engine().url();
    // The page's own name is its address's last part; no other file is shown.
    EXPECT_TRUE(engine().url().ends_with("/page%20one.html")) << engine().url();
    const std::string shown = engine().url();
    engine().loadFile(folder + "/missing.html");
    EXPECT_FALSE(engine().isLoading());
    EXPECT_EQ(engine().url(), shown);
    std::filesystem::remove_all(folder);
}
