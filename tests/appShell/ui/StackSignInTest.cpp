// The app as a person meets it on a fresh install, against the whole local
// server stack (tests/support/stack: the development API server and a real
// Prosody): an account made the way one is made before any registration
// screen exists, the launch with the settings pointed at the stack, the
// sign-in typed into the form, the main tab screen with the chat online,
// and the device's push token and channel bound to the account.

#include "ShellTestSupport.h"

#include "AppPaths.h"
#include "Database.h"
#include "DevServer.h"
#include "FileSystem.h"
#include "LocalStack.h"
#include "PhoneContacts.h"
#include "PixelProbe.h"
#include "QV_LoginTextField.h"
#include "QV_LoginViewController.h"
#include "QV_ZPBadgeView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPTabMenuView.h"
#include "TestRun.h"
#include "ZPAddressBook.h"
#include "ZPTabButton.h"

#include <optional>
#include <string>

// The whole stack starts and stops in the case.
ZPCHAT_TEST_TIME_LIMIT("StackSignInTest", 120);

namespace {

constexpr const char* kStackSignInApiKey = "stack-sign-in-key";
// Manual-clock seconds a round of a wait on real sockets moves on by (the
// streams' own tick).
constexpr double kStackSignInStep = 0.05;

// The shell fixture's resets, without its signed-in user and test server.
struct StackSignInShellObjects : ShellTest {
    using ShellTest::resetShellObjects;
};

class StackSignInTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        resetStoreObjects();
        ZPMultipleLogin::resetForTesting();
        StackSignInShellObjects::resetShellObjects();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        platform::UserDefaults::standard().set("kLocalLanguage", "en");
        QV_ZPConstant::sharedConstant().resetlocalized();
        LocalStack::Options options;
        options.apiKey = kStackSignInApiKey;
        options.xmppLogLevel = "info";
        stack = std::make_unique<LocalStack>(options);
    }

    void TearDown() override {
        driver.reset();
        // The session goes before the servers, so it never sees them die.
        ZPXMPP::resetForTesting();
        StackSignInShellObjects::resetShellObjects();
        if (stack && HasFailure()) {
            const std::string log = stack->xmpp().logText();
            std::fprintf(stderr, "--- end of the Prosody log ---\n%s\n",
                         log.substr(log.size() > 6000 ? log.size() - 6000 : 0).c_str());
        }
        stack.reset();
        resetStoreObjects();
        ApiTest::TearDown();
    }

    // Pumps the loop on real time until `done` holds, the manual clock
    // moving on at each round.
    bool runUntil(const std::function<bool()>& done, double seconds = 3 * kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(kStackSignInStep);
                return done();
            },
            seconds);
    }

    // One value the stack holds, read on a connection of its own.
    std::optional<std::string> stored(const std::string& sql, const std::string& key) const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return std::nullopt;
        auto rs = opened.database->executeQuery(sql, key);
        return rs.next() ? std::optional<std::string>(rs.stringForColumn(0)) : std::nullopt;
    }

    // Launches the app with the settings scripts/run writes for the stack
    // and signs the person in through the form, to the main screen with the
    // chat online; `token` gets the device token the launch got.
    void launchAndSignIn(const devserver::NewUser& person, const std::string& password, std::string& token) {
        // The settings scripts/run writes for the stack, and the API key of
        // this stack.
        auto& settings = BuildSettings::shared();
        settings.set("defaultConfigUrl", stack->configUrl());
        settings.set("pushServiceUrl", stack->api().baseUrl() + "push/");
        settings.set("xmppCaFile", stack->caFile());
        settings.set("apiKey", kStackSignInApiKey);
        // Loopback is always reachable.
        settings.set("reachabilityProbeHost", "127.0.0.1");

        AppDelegate& app = AppDelegate::shared();
        ASSERT_TRUE(app.didFinishLaunchingWithOptions(nlohmann::json::object()));
        driver = std::make_unique<UiTestDriver>(*app.window);
        auto login = std::dynamic_pointer_cast<QV_LoginViewController>(app.navigation->subViews().front());
        ASSERT_TRUE(login);
        // The push service hands the launch its device token while the person
        // is still typing.
        auto& defaults = platform::UserDefaults::standard();
        ASSERT_TRUE(runUntil([&] { return defaults.string("apnsToken").has_value(); }))
            << "the launch got no device token from the stack's push service";
        token = *defaults.string("apnsToken");

        // The form as the stack's configuration has it, by phone number.
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            return !login->lunchImageView && login->nameField();
        }))
            << "the form did not show after the stack's configuration";
        const auto row = [&](const char* key) {
            driver->layout();
            return driver->findByText(localized(key));
        };
        if (login->currentLoginType != 0) {
            ASSERT_TRUE(driver->tap(row("LoginWithPhoneNo")));
        }
        ASSERT_EQ(login->currentLoginType, 0);
        ASSERT_TRUE(driver->tap(login->nameField()));
        ASSERT_TRUE(driver->typeText(person.phone));
        ASSERT_TRUE(driver->tap(login->passwordField()));
        ASSERT_TRUE(driver->typeText(password));
        ASSERT_TRUE(driver->tap(row("ZP_LoginNow")));
        ASSERT_TRUE(runUntil([&] { return app.mainVc && ZPXMPP::sharedInstance().isLogined == 1; }))
            << "main screen: " << (app.mainVc != nullptr) << ", chat state " << ZPXMPP::sharedInstance().isLogined;
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<UiTestDriver> driver;
};

TEST_F(StackSignInTest, AnAccountMadeOnTheStackSignsInThroughTheFormToTheMainScreenOnlineWithItsPushesBound) {
    devserver::NewUser person;
    person.phone = "13900000071";
    person.nickname = "Carol";
    std::string error;
    const auto made = devserver::createUser(stack->api().options(), person, "carol-pw", &error);
    ASSERT_TRUE(made) << error;
    const std::string userId = std::to_string(*made);

    std::string token;
    launchAndSignIn(person, "carol-pw", token);
    ASSERT_FALSE(HasFatalFailure());
    AppDelegate& app = AppDelegate::shared();
    EXPECT_FALSE(app.rootIsLoginScreen());
    EXPECT_EQ(app.navigation->subViews().front(), app.mainVc);
    ASSERT_TRUE(ZPServer::sharedServer().myself);
    EXPECT_EQ(ZPServer::sharedServer().myself->userId, userId);

    // The sign-in binds the token at once and the channel id two seconds later.
    EXPECT_TRUE(runUntil([&] {
        return stored("SELECT token FROM push_tokens WHERE userId = ? AND isVoip = 0 AND deviceId = '2'", userId) ==
                   token &&
               stored("SELECT channelId FROM push_channels WHERE userId = ? AND deviceId = '2'", userId) ==
                   platform::PushService::channelId();
    })) << "the stack did not record the token and channel the sign-in bound";

    // The first tab is selected: its icon red, the second one's grey.
    driver->layout();
    driver->writeSnapshot("main");
    const PixelProbe probe(app.window->snapshot());
    const auto& tabs = app.mainVc->tb->arrayBtns;
    ASSERT_GE(tabs.size(), 2u);
    const auto red = [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0xEF3C34), 0.08); };
    EXPECT_GT(probe.count(tabs[0]->icon->frameInWindow(), red), 0) << "the selected tab's icon is not red";
    EXPECT_EQ(probe.count(tabs[1]->icon->frameInWindow(), red), 0) << "an unselected tab's icon is red";
}

// A number added to the phone book after the sign-in goes up to the stack;
// it is another user's, so the contacts tab counts a new phone contact.
TEST_F(StackSignInTest, APhoneBookNumberOfAStackUserCountsOnTheContactsTab) {
    devserver::NewUser dan;
    dan.phone = "13900000073";
    dan.nickname = "Dan";
    devserver::NewUser person;
    person.phone = "13900000072";
    person.nickname = "Erin";
    std::string error;
    ASSERT_TRUE(devserver::createUser(stack->api().options(), dan, "dan-pw", &error)) << error;
    const auto made = devserver::createUser(stack->api().options(), person, "erin-pw", &error);
    ASSERT_TRUE(made) << error;

    std::string token;
    launchAndSignIn(person, "erin-pw", token);
    ASSERT_FALSE(HasFatalFailure());
    AppDelegate& app = AppDelegate::shared();
    const auto& tabs = app.mainVc->tb->arrayBtns;
    ASSERT_GE(tabs.size(), 2u);
    EXPECT_EQ(tabs[1]->qv_bage(), "");

    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::library()));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::PhoneContacts::filePath(),
                                                      "139 0000 0073\tDan\n13800000009\tNobody\n"));
    ASSERT_TRUE(runUntil([&] { return tabs[1]->qv_bage() == "1"; })) << "badge: " << tabs[1]->qv_bage();
    EXPECT_EQ(stored("SELECT count(*) FROM address_books WHERE userId = ?", std::to_string(*made)), "2");
    const auto unseen = ZPAddressBook::sharedInstance()->doFetchUnread();
    ASSERT_EQ(unseen.size(), 1u);
    EXPECT_EQ(unseen[0]->toUserName, "Dan");
    // The badge shows, red, on the contacts tab.
    driver->layout();
    EXPECT_FALSE(driver->writeSnapshot("main-phone-contact-badge").empty());
    const PixelProbe probe(app.window->snapshot());
    const auto red = [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0xEF3C34), 0.12); };
    ASSERT_TRUE(tabs[1]->lbBage);
    EXPECT_GT(probe.count(tabs[1]->lbBage->frameInWindow(), red), 10) << "no red badge on the contacts tab";
    EXPECT_EQ(probe.count(tabs[2]->icon->frameInWindow(), red), 0);
}

} // namespace
