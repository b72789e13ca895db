// The QR login over loopback HTTP: the reader's type detection, the
// confirmation it pushes (closing itself), the endpoint of each type with
// the scanned text and the token, the screen's look, a refused code that
// keeps the screen, and a cancel that sends nothing.

#include "appShell/ui/ShellTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_PublicNumberLogin_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPScanQR_QVViewController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each check reads the outcome from the recorded toasts, the requests the loopback server kept, or
// the screens on the app's own navigation stack.
class QrLoginTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        launch();
        // Installed after launch(), so the list starts with whatever is toasted from here on.
        // Tests compare the whole vector, which means one stray toast fails them.
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }

    AppDelegate& app() { return AppDelegate::shared(); }
    // back() needs at least one screen on the stack, so this must not be called before launch().
    platform::ViewControllerRef top() { return app().navigation->subViews().back(); }
    bool waitFor(const std::function<bool()>& done) { return runUntil(done, kPatienceSeconds, 0); }
    void finishTransitions() {
        // Twice the length of a transition, so that a push and the reader's own removal are both
        // over before anyone looks at the stack.
        clock->advance(2 * platform::ViewController::kTransitionDuration);
        driver->layout();
        driver->settle();
    }
    // The reader pushed over the sign-in screen, handed the text.
    std::shared_ptr<QV_PublicNumberLogin_QVVC> scan(const std::string& text) {
        auto reader = std::make_shared<QV_ZPScanQR_QVViewController>();
        reader->init();
        app().navigation->pushViewController(reader, false);
        // Two codes in one capture: only the first may count. The second carries the open
        // platform's marker, so picking it would show up as a wrong type and a wrong qrCodeStr in
        // the callers' checks.
        reader->captureOutput({text, "pub&open&acc-second-code"});
        finishTransitions();
        // The whole stack is searched, not just its top, because a reader that failed to close
        // would sit hidden below the confirmation.
        const auto& screens = app().navigation->subViews();
        EXPECT_EQ(std::count(screens.begin(), screens.end(), reader), 0) << "the reader stayed";
        // Null when something other than the confirmation is on top, for instance when the text
        // was not taken as a login code. Callers assert on it before use.
        return std::dynamic_pointer_cast<QV_PublicNumberLogin_QVVC>(top());
    }

    std::vector<std::string> toasts;
};

// Texts of the given UTF-16 length around a marker.
std::string padded(const std::string& marker, size_t length) { return marker + std::string(length - marker.size(), 'x'); }

// The open platform's marker counts at any length, while the other two need an exact one: 26
// characters for "pub&acc", 30 for "user&login".
TEST_F(QrLoginTest, TheReaderTellsTheLoginCodesApart) {
    struct Case {
        std::string text;
        std::optional<int64_t> type;
    };
    // The neighbours of each exact length are here to catch a loosened comparison: 25 and 27
    // around 26, and 31 above 30. In the Chinese case 7 + 17 ASCII characters and two Chinese ones
    // make 26 characters but 30 bytes in UTF-8, so counting bytes would reject it.
    const std::vector<Case> cases{
        {"pub&open&acc", 1},
        {padded("pub&open&acc", 26) , 1},
        // Also with "pub&acc" in it: the open platform's.
        {padded("pub&acc&pub&open&acc", 26), 1},
        {padded("pub&acc", 26), 0},
        {padded("pub&acc", 25), std::nullopt},
        {padded("pub&acc", 27), std::nullopt},
        {padded("user&login", 30), 2},
        {padded("user&login", 31), std::nullopt},
        {padded("user&login", 26), std::nullopt},
        // Characters, not bytes: 24 ASCII and two Chinese make 26.
        {"pub&acc" + std::string(17, 'x') + "登录", 0},
        {"", std::nullopt},
        {"https://example.test/?zinId=1=user", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QV_ZPScanQR_QVViewController::loginTypeOfText(c.text), c.type);
    }
    // No code at all: a toast, and the reader closes.
    auto reader = std::make_shared<QV_ZPScanQR_QVViewController>();
    reader->init();
    app().navigation->pushViewController(reader, false);
    // An empty list of codes, which differs from a code with empty text in the table above.
    reader->captureOutput({});
    finishTransitions();
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_NoScanningInformation")});
    const auto& screens = app().navigation->subViews();
    EXPECT_EQ(std::count(screens.begin(), screens.end(), reader), 0);
}

TEST_F(QrLoginTest, EachLoginCodeIsConfirmedAtItsEndpointWithTheTokenAndTheScreenCloses) {
    struct Case {
        std::string text;
        int64_t type;
        const char* titleKey;
        const char* path;
    };
    const std::vector<Case> cases{
        {padded("pub&acc", 26), 0, "ZPAuth_PublicAccountLogin", "/mp/loginPublicAcc"},
        {"token-1&pub&open&acc&more", 1, "ZPAuth_OpenPlatformLogin", "/open/loginPublicOpenAcc"},
        {padded("user&login", 30), 2, "ZPAuth_PcLogin", "/user/login/scan"},
    };
    // All three types run in one launched app, so each round has to end with its confirmation
    // closed before the next reader is pushed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        http.reply("POST", c.path, TestReply::json(R"({"resultCode":1})"));
        auto screen = scan(c.text);
        ASSERT_TRUE(screen) << "no confirmation";
        EXPECT_EQ(screen->type, c.type);
        EXPECT_EQ(screen->qrCodeStr, c.text);
        EXPECT_EQ(driver->textOf(screen->titleLabel), localized(c.titleKey));
        ASSERT_TRUE(driver->tap(screen->loginButton));
        // The tap only starts the request, so the test waits for its arrival; front() on an empty
        // list would be undefined.
        ASSERT_TRUE(waitFor([&] { return !http.requestsTo(c.path).empty(); }));
        const auto sent = http.requestsTo(c.path).front();
        EXPECT_EQ(sent.formValue("qcCodeToken"), c.text);
        EXPECT_EQ(sent.formValue("access_token"), SessionTest::kToken);
        // The local pointer keeps the closed screen alive, so comparing it with the new top cannot
        // be fooled by a reused address.
        ASSERT_TRUE(waitFor([&] { return top() != screen; })) << "the screen stayed";
        finishTransitions();
    }
}

// Only the title is centred in the window; the others hang from it in a chain, the icon above, the
// login button below, and cancel below the login button. Moving the title therefore moves them
// all.
TEST_F(QrLoginTest, TheScreenShowsItsControlsAroundTheCentredTitle) {
    auto screen = scan(padded("user&login", 30));
    ASSERT_TRUE(screen);
    const auto title = screen->titleLabel->frameInWindow();
    const auto icon = screen->iconView->frameInWindow();
    const auto login = screen->loginButton->frameInWindow();
    const auto cancel = screen->cancelButton->frameInWindow();
    const auto window = app().window->bounds();
    EXPECT_NEAR(title.midX(), window.midX(), 0.5);
    EXPECT_NEAR(title.midY(), window.midY(), 0.5);
    EXPECT_NEAR(icon.maxY(), title.minY() - QV_PublicNumberLogin_QVVC::kIconGap, 0.5);
    EXPECT_NEAR(icon.midX(), title.midX(), 0.5);
    EXPECT_NEAR(login.minY(), title.maxY() + QV_PublicNumberLogin_QVVC::kLoginGap, 0.5);
    EXPECT_EQ(login.size.width, 185);
    EXPECT_EQ(login.size.height, 40);
    EXPECT_NEAR(cancel.minY(), login.maxY() + QV_PublicNumberLogin_QVVC::kCancelGap, 0.5);
    EXPECT_NEAR(cancel.midX(), login.midX(), 0.5);

    const PixelProbe probe(app().window->snapshot());
    // Six points in from the left edge at mid-height is button fill, clear of the caption in the
    // middle.
    EXPECT_TRUE(PixelProbe::near(probe.at({login.minX() + 6, login.midY()}), platform::Color::fromRgb(0xEF3C34)))
        << PixelProbe::describe(probe.at({login.minX() + 6, login.midY()}));
    EXPECT_TRUE(PixelProbe::near(probe.at({window.minX() + 5, window.minY() + 5}), platform::Color::whiteColor()));
    // The icon's computer is drawn, and so are the title's letters.
    EXPECT_GT(probe.count(icon, [](platform::Color c) { return c.red < 0.7 && c.green < 0.7; }), 20);
    // A low minimum of dark pixels rather than an exact count, so that differences in font
    // rendering do not matter.
    EXPECT_GT(probe.count(title, [](platform::Color c) { return c.red < 0.5; }), 10);
    driver->writeSnapshot();
}

TEST_F(QrLoginTest, ARefusedCodeKeepsTheScreenAndCancelSendsNothing) {
    http.reply("POST", "/user/login/scan", TestReply::json(R"({"resultCode":0,"resultMsg":"code expired"})"));
    auto screen = scan(padded("user&login", 30));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->tap(screen->loginButton));
    // The toast shows that the refusal has arrived and been handled; only then does it mean
    // something that the screen is still on top.
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, std::vector<std::string>{"code expired"});
    EXPECT_EQ(top(), screen);

    // The refused login is still on record at /user/login/scan and would otherwise be taken for
    // something cancel had sent.
    http.clearRequests();
    ASSERT_TRUE(driver->tap(screen->cancelButton));
    // A request that must not come cannot be waited for, so a stray one gets a moment to arrive
    // before the lists are read.
    settle(0.3, 0);
    for (const char* path : {"/mp/loginPublicAcc", "/open/loginPublicOpenAcc", "/user/login/scan"})
        EXPECT_TRUE(http.requestsTo(path).empty()) << "cancel sent " << path;
    EXPECT_NE(top(), screen);
}

} // namespace
