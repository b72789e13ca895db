// The login form: its rows for each configuration and stored user, the
// server node, the password login's checks, its request and what it
// stores, and how the screen looks.

#include "LoginScreenTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SelectNode_QVView.h"
#include "QV_ZPUserObject.h"
#include "UIFactory.h"
#include "ZPImageLoader.h"

#include <filesystem>

namespace {

// These tests check the form at two depths. Most launch the app with a served configuration, type
// and tap through the driver, and compare the recorded requests with the toasts and stored values;
// the row table instead fills the shared configuration directly and asks a bare screen for its
// rows. The configuration and the remembered user in the defaults together decide the login kind
// and the rows, so both have to be in place before the launch or the call that builds the rows.
// Tests with several cases tear down the screen and shell after each launch.
class LoginFormTest : public LoginScreenTest {
protected:
    // Phone login only, registration offered, no nodes.
    void servePhoneConfig(nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json data{{"regeditPhoneOrName", 0}, {"isOpenRegister", 1}};
        // Keys in extra replace the defaults above: a test that passes regeditPhoneOrName 2 gets
        // 2, not 0.
        data.update(extra);
        serveConfig(data);
    }
    // A remembered user, last logged in by phone.
    static void rememberUser() {
        // This has to run before the screen starts, since the name, the id and the last login kind
        // decide whether the form greets a known user. Kind 0 is the phone login.
        auto& defaults = platform::UserDefaults::standard();
        defaults.set("myUserLoginName", kPhone);
        defaults.set("myUserId", "10050");
        defaults.set("myUserNickname", "Carol");
        defaults.set("LastLoginType", 0.0);
    }
    // Launched to the form, the start-up decision done.
    void launchToForm() {
        launchToLogin();
        ASSERT_TRUE(waitForStartUp());
        driver->layout();
    }
    // An empty argument leaves its field untouched, without even giving it the focus.
    void typePhoneAndPassword(const std::string& phone, const std::string& password) {
        if (!phone.empty()) {
            ASSERT_TRUE(typeInto(login->nameField(), phone));
        }
        if (!password.empty()) {
            ASSERT_TRUE(typeInto(login->passwordField(), password));
        }
    }
};

TEST_F(LoginFormTest, ThePhoneLoginSendsItsFieldsStoresTheLoginAndShowsTheMainScreen) {
    servePhoneConfig();
    // The number 1 in payPassword is expected as a true flag in the defaults further down.
    http.reply("POST", "/user/login",
               ok({{"userId", "10050"}, {"access_token", "tok-form"}, {"payPassword", 1}, {"nickname", "Carol"}}));
    http.reply("POST", "/user/get", ok({{"userId", "10050"}, {"nickname", "Carol"}}));
    launchToForm();
    EXPECT_EQ(login->currentLoginType, 0);
    typePhoneAndPassword(kPhone, "secret-1");
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    ASSERT_TRUE(waitFor([&] { return mainScreenShown(); })) << "no main screen";

    const auto sent = http.requestsTo("/user/login");
    ASSERT_EQ(sent.size(), 1u);
    // Phone and password go out as MD5 digests and never as typed. The registerType of 0 is the
    // phone kind, and 86 is the area code sent when no user is remembered.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"telephone", platform::md5Hex(kPhone)},
        {"registerType", "0"},
        {"areaCode", "86"},
        {"password", platform::md5Hex("secret-1")},
        {"verificationCode", ""},
        {"grant_type", "client_credentials"},
        {"appBrand", "iOS"},
        {"xmppVersion", "1"},
        {"loginType", "0"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(sent[0].formValue(name), value) << name;
    // Only the presence of these fields is checked, by scanning the form itself, so a field sent
    // with an empty value counts as sent.
    for (const char* name : {"model", "osVersion", "serial", "latitude", "longitude", "location", "appId"})
        EXPECT_TRUE(std::any_of(sent[0].form.begin(), sent[0].form.end(),
                                [&](const auto& field) { return field.first == name; }))
            << name << " is not sent";
    // The login's profile is fetched before the main screen (whose own
    // start-up sync may already have asked again).
    EXPECT_GE(http.requestsTo("/user/get").size(), 1u);

    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.boolValue("AutoLogin"));
    // The flags of an external login stay off after a password login, although AutoLogin is set by
    // both.
    EXPECT_FALSE(defaults.boolValue("thirdLoginAuto"));
    EXPECT_FALSE(defaults.boolValue("isThirdPartyLogins"));
    EXPECT_EQ(defaults.string("myUserLoginName"), kPhone);
    EXPECT_EQ(server().config->lastLoginType(), 0);
    EXPECT_TRUE(defaults.boolValue("payPassword"));
    EXPECT_EQ(platform::SecureStore::app().get("myToken"), "tok-form");
    // The secure store keeps the digest, not the typed password.
    EXPECT_EQ(platform::SecureStore::app().get("myUserPassword"), platform::md5Hex("secret-1"));
    // The record in memory holds it until the main screen's own profile
    // fetch fills the record again from a reply that carries none (a busy
    // machine may have answered that one already); the kept digest above
    // is what later sign-ins read.
    if (http.requestsTo("/user/get").size() == 1) {
        EXPECT_EQ(server().myself->profile().password, platform::md5Hex("secret-1"));
    }
}

TEST_F(LoginFormTest, ASignInReplyWithoutANumericUserIdOrATokenSignsNobodyInAndSaysSo) {
    struct Case {
        const char* what;
        nlohmann::json data;
    };
    // Each case spoils one thing: the first four have a good token and an unusable user id, the
    // last has a good id and no token.
    const std::vector<Case> cases{
        {"no user id", {{"access_token", "tok-form"}}},
        {"an empty user id", {{"userId", ""}, {"access_token", "tok-form"}}},
        {"a word for a user id", {{"userId", "NOTANUMBER"}, {"access_token", "tok-form"}}},
        {"user id 0", {{"userId", 0}, {"access_token", "tok-form"}}},
        {"no token", {{"userId", "10050"}}},
    };
    // Every file under the documents folder (where user databases live).
    const auto documents = [] {
        std::vector<std::string> names;
        std::error_code ec;
        // The overloads with an error code are used so that a folder that does not exist yet gives
        // an empty list and no exception. Sorting follows because a directory has no fixed order,
        // and two listings could otherwise differ without any change.
        for (auto it = std::filesystem::recursive_directory_iterator(platform::AppPaths::documents(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            names.push_back(it->path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nobody was signed in on this device before.
        server().myself->userId.clear();
        platform::UserDefaults::standard().remove("myUserId");
        servePhoneConfig();
        // The reply reports success, so only a check of its data can stop the sign-in.
        http.reply("POST", "/user/login", ok(c.data));
        // The profile is answered properly on purpose. If the sign-in went ahead by mistake, it
        // would reach the main screen and be noticed.
        http.reply("POST", "/user/get", ok({{"userId", "10050"}, {"nickname", "Carol"}}));
        http.clearRequests();
        launchToForm();
        typePhoneAndPassword(kPhone, "secret-1");
        // The listing is taken after the launch and the typing, so files made by the start-up do
        // not count, only those that the tap leads to.
        const auto before = documents();
        shell.toasts.clear();
        ASSERT_TRUE(tapRow("ZP_LoginNow"));
        // The wait ends on the wrong outcome too, so a sign-in that slips through fails at the
        // next check and does not run into the time limit.
        ASSERT_TRUE(waitFor([&] { return countToast("ZPServer_ErrorReturn") || mainScreenShown(); }));
        settle(0.2, 0.0);

        EXPECT_FALSE(mainScreenShown());
        EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZPServer_ErrorReturn")});
        EXPECT_EQ(documents(), before) << "a database was made";
        EXPECT_FALSE(server().isLogin);
        // Nothing of the reply may be kept, even where its token was good.
        EXPECT_FALSE(platform::SecureStore::app().contains("myToken"));
        EXPECT_TRUE(server().myself->userId.empty());
        // The form is still there and can send again.
        EXPECT_FALSE(login->isLoginPending());
        driver.reset();
        login.reset();
        resetShellObjects();
    }
}

TEST_F(LoginFormTest, TheInputChecksComeInTheirOrderAndEachSendsNothing) {
    struct Case {
        const char* name;
        int kind; // regeditPhoneOrName
        std::string name_text;
        std::string password;
        int erasePassword; // characters deleted again after typing
        const char* tip;   // nullptr: the login goes out
    };
    // The tips show the order: the name is checked before the password. In the erased case "pw"
    // loses two characters and counts as empty, while the words NULL and (null) are ordinary
    // passwords and are sent.
    const std::vector<Case> cases{
        {"nothing typed", 0, "", "", 0, "ZP_InputPhone"},
        {"no password", 0, "138", "", 0, "ZP_InputPassWord"},
        {"a letter in the phone", 0, "13a8", "pw", 0, "PhoneRegistFormatError"},
        {"phone before password", 0, "", "pw", 0, "ZP_InputPhone"},
        {"a password typed and erased", 0, "138", "pw", 2, "ZP_InputPassWord"},
        {"no account name", 1, "", "pw", 0, "ZP_InputUserAccount"},
        {"a nil text is a password", 0, "138", "NULL", 0, nullptr},
        {"an account name", 1, "carol", "(null)", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveConfig({{"regeditPhoneOrName", c.kind}});
        // The refusal keeps the two cases that do send from reaching the main screen.
        http.reply("POST", "/user/login", refused(0, "wrong password"));
        http.clearRequests();
        launchToForm();
        if (!c.name_text.empty()) {
            ASSERT_TRUE(typeInto(login->nameField(), c.name_text));
        }
        if (!c.password.empty()) {
            ASSERT_TRUE(typeInto(login->passwordField(), c.password));
        }
        if (c.erasePassword > 0) {
            // The deletion acts on the field typed into last, so it has to come after the
            // password.
            ASSERT_TRUE(driver->deleteBackward(c.erasePassword));
        }
        shell.toasts.clear();
        ASSERT_TRUE(tapRow("ZP_LoginNow"));
        if (c.tip) {
            // The pause comes first, because a request sent in spite of the tip would need a
            // moment to be recorded.
            settle(0.2, 0.0);
            EXPECT_TRUE(http.requestsTo("/user/login").empty());
            EXPECT_EQ(shell.toasts, std::vector<std::string>{localized(c.tip)});
        } else {
            ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/login").empty(); }));
            const auto sent = http.requestsTo("/user/login").front();
            EXPECT_EQ(sent.formValue("password"), platform::md5Hex(c.password));
            // An account name travels in the "telephone" field as well, as a digest. Only
            // registerType tells the two kinds apart.
            EXPECT_EQ(sent.formValue("telephone"), platform::md5Hex(c.name_text));
            EXPECT_EQ(sent.formValue("registerType"), std::to_string(c.kind));
        }
        driver.reset();
        login.reset();
        resetShellObjects();
    }
}

TEST_F(LoginFormTest, ARememberedUserLogsInWithTheStoredNameAndTheFormEmptiesWhatItSends) {
    rememberUser();
    // The area code of the remembered profile should win over the usual 86, so a different one is
    // set.
    server().myself->profile().areaCode = "44";
    servePhoneConfig();
    http.reply("POST", "/user/login", refused(0, "wrong password"));
    launchToForm();
    ASSERT_TRUE(login->isHadLoginName);
    EXPECT_FALSE(login->nameField()) << "a remembered user needs no name field";
    ASSERT_TRUE(typeInto(login->passwordField(), "secret-2"));
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/login").empty(); }));
    const auto sent = http.requestsTo("/user/login").front();
    EXPECT_EQ(sent.formValue("telephone"), platform::md5Hex(kPhone));
    EXPECT_EQ(sent.formValue("areaCode"), "44");
    EXPECT_EQ(sent.formValue("password"), platform::md5Hex("secret-2"));
    // The first login has to be over before the form is rebuilt, or its reply could arrive in the
    // middle of the steps below.
    ASSERT_TRUE(waitFor([&] { return !login->isLoginPending(); }));

    // A rebuild of the form empties the password field, and with it what
    // a login would send; the shared record keeps its own digest.
    server().myself->profile().password = platform::md5Hex("kept");
    ASSERT_TRUE(typeInto(login->passwordField(), "secret-3"));
    // Ending the editing hands the typed text over to the screen's passWord, which the next line
    // depends on.
    TGBaseViewController::endEditingInKeyWindow();
    ASSERT_EQ(login->passWord, "secret-3");
    // Reloading builds the password field anew and empty. The screen's value must be dropped with
    // it, or the tap would send a password that nobody can see.
    login->loginTable->reloadData();
    driver->layout();
    EXPECT_EQ(login->passwordField()->text(), "");
    EXPECT_FALSE(login->passWord);
    shell.toasts.clear();
    ASSERT_TRUE(tapRow("ZP_LoginNow"));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_InputPassWord")});
    // The one request is the login from the start of the test. The tap on the emptied form added
    // none.
    EXPECT_EQ(http.requestsTo("/user/login").size(), 1u);
    EXPECT_EQ(server().myself->profile().password, platform::md5Hex("kept"));
}

TEST_F(LoginFormTest, TheFormsRowsFollowTheConfigurationAndTheRememberedUser) {
    const nlohmann::json nodes = nlohmann::json::array({{{"nodeIp", "10.0.0.7"}, {"nodePort", 5223}, {"nodeName", "East"}}});
    const std::string phone = localized("ZP_InputPhone");
    const std::string account = localized("ZP_InputUserAccount");
    const std::string password = localized("ZP_InputPassWord");
    const std::string now = localized("ZP_LoginNow");
    const std::string toPhone = localized("LoginWithPhoneNo");
    const std::string toAccount = localized("LoginWithUserName");
    const std::string switchAccount = localized("SwitchAccount");
    const std::string reg = localized("ZP_Register");
    using Form = std::vector<std::vector<std::string>>;
    struct Case {
        int kinds;       // regeditPhoneOrName
        bool remembered; // last login by phone
        int registers;   // isOpenRegister
        bool withNodes;
        int kind; // the login kind chosen
        Form form;
    };
    // With both kinds on offer, a stranger starts with the account name and someone remembered by
    // phone starts with the phone. Take {2, true, 1, true}: the kind is 0 as at the last login, so
    // the node, the name field and the link to the other kind all fall away, leaving password, log
    // in, switch account and register.
    const std::vector<Case> cases{
        {0, false, 0, false, 0, {{phone, password}, {now}}},
        {0, false, 1, true, 0, {{"East", phone, password}, {now}, {reg}}},
        {0, true, 0, true, 0, {{password}, {now}, {switchAccount}}},
        {0, true, 1, false, 0, {{password}, {now}, {switchAccount}, {reg}}},
        {1, false, 0, false, 1, {{account, password}, {now}}},
        {1, false, 1, true, 1, {{"East", account, password}, {now}, {reg}}},
        // Remembered by phone, logging in by account name: the kind changed.
        {1, true, 0, false, 1, {{account, password}, {now}}},
        {1, true, 1, true, 1, {{"East", account, password}, {now}, {reg}}},
        {2, false, 0, false, 1, {{account, password}, {now}, {toPhone}}},
        {2, false, 1, true, 1, {{"East", account, password}, {now}, {toPhone}, {reg}}},
        {2, true, 0, false, 0, {{password}, {now}, {switchAccount}}},
        {2, true, 1, true, 0, {{password}, {now}, {switchAccount}, {reg}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kinds " << c.kinds << ", remembered " << c.remembered << ", register "
                                        << c.registers << ", nodes " << c.withNodes);
        auto& defaults = platform::UserDefaults::standard();
        // The defaults outlast a case, so a user remembered by the previous one must be removed
        // before this one starts.
        for (const char* key : {"myUserLoginName", "myUserNickname", "LastLoginType"}) defaults.remove(key);
        if (c.remembered) rememberUser();
        auto& config = *server().config;
        // The configuration is written straight into the shared object and the screen is never
        // shown. The rows are worked out from data alone, so neither a launch nor a reply is
        // needed.
        config.regeditPhoneOrName = c.kinds;
        config.isOpenRegister = c.registers;
        config.isNodesStatus = c.withNodes ? 1 : 0;
        config.nodesInfoList = c.withNodes ? nodes : nlohmann::json::array();
        auto screen = std::make_shared<QV_LoginViewController>();
        screen->initLoginData();
        EXPECT_EQ(screen->currentLoginType, c.kind);
        EXPECT_EQ(screen->dataArray, c.form);
        if (c.withNodes && !c.remembered) {
            // Building the rows also chooses the first node: its address and port go into the
            // configuration and the address into the defaults.
            EXPECT_EQ(config.XMPPHost, "10.0.0.7");
            EXPECT_EQ(config.XMPPHostPort, 5223);
            EXPECT_EQ(defaults.string("kLastXmppHostUrl"), "10.0.0.7");
        }
    }
    // A remembered user with the hidden id is not remembered.
    rememberUser();
    // The id is changed after rememberUser has stored the usual one. Name and last kind stay
    // valid, so the id alone makes the difference.
    platform::UserDefaults::standard().set("myUserId", QV_LoginViewController::kHiddenUserId);
    auto screen = std::make_shared<QV_LoginViewController>();
    screen->initLoginData();
    EXPECT_FALSE(screen->isHadLoginName);
}

TEST_F(LoginFormTest, APickedNodeSurvivesAKindSwitchAndTheNextStartUpDecision) {
    const nlohmann::json nodes = nlohmann::json::array({
        {{"nodeIp", "10.0.0.7"}, {"nodePort", 5223}, {"nodeName", "East"}},
        {{"nodeIp", "10.0.0.8"}, {"nodePort", 5224}, {"nodeName", "West"}},
        {{"nodeName", "Nowhere"}},
    });
    // Kind 2 offers both logins, which gives the form the link for switching that is needed below.
    // The last node has a name but no address.
    serveConfig({{"regeditPhoneOrName", 2}, {"isNodesStatus", 1}, {"nodesInfoList", nodes}});
    launchToForm();
    EXPECT_EQ(server().config->XMPPHost, "10.0.0.7");
    ASSERT_TRUE(login->pointLabel);
    EXPECT_EQ(login->pointLabel->text(), "East");

    // The row holding the label opens the picker. The label is read from the screen at every call,
    // since rebuilding the form can replace it.
    const auto pick = [&](const std::string& name) {
        ASSERT_TRUE(driver->tap(login->pointLabel->superview()));
        driver->layout();
        auto picker = std::dynamic_pointer_cast<QV_SelectNode_QVView>(driver->findByClass("QV_SelectNode_QVView"));
        ASSERT_TRUE(picker);
        auto row = driver->findByText(name);
        ASSERT_TRUE(row);
        driver->tapAt(driver->visibleFrame(*row).center());
        driver->layout();
    };
    // A node without an address changes nothing.
    pick("Nowhere");
    // The first node is still in use, so picking one without an address neither clears the host
    // nor stores an empty one.
    EXPECT_EQ(server().config->XMPPHost, "10.0.0.7");
    pick("West");
    EXPECT_EQ(server().config->XMPPHost, "10.0.0.8");
    EXPECT_EQ(server().config->XMPPHostPort, 5224);
    EXPECT_EQ(login->pointLabel->text(), "West");
    EXPECT_EQ(platform::UserDefaults::standard().string("kLastXmppHostUrl"), "10.0.0.8");

    // The current kind is read and not assumed, so the test taps whichever link is on show and
    // expects the opposite kind.
    const bool phone = login->currentLoginType == 0;
    ASSERT_TRUE(tapRow(phone ? "LoginWithUserName" : "LoginWithPhoneNo"));
    driver->layout();
    EXPECT_EQ(login->currentLoginType, phone ? 1 : 0);
    EXPECT_EQ(server().config->XMPPHost, "10.0.0.8");
    EXPECT_EQ(login->pointLabel->text(), "West");

    server().getSetting(login->configReply());
    ASSERT_TRUE(waitFor([&] { return http.requestsTo("/config").size() == 2; }));
    settle(0.3, 0.0);
    driver->layout();
    EXPECT_EQ(server().config->XMPPHost, "10.0.0.8");
    EXPECT_EQ(login->pointLabel->text(), "West");
    // Reusing the node cell replaces its label.
    EXPECT_EQ(driver->findAllByTag(QV_LoginViewController::kNodeLabelTag).size(), 1u);
}

TEST_F(LoginFormTest, SwitchingAccountForgetsTheCredentialsAndTurnsTheKind) {
    rememberUser();
    // The token lies in the app's own store and the digest in the shared one. Both are filled so
    // that forgetting only one of them would be noticed.
    platform::SecureStore::app().set("myToken", kSavedToken);
    platform::SecureStore::shared().set("myShareExtensionPassword", platform::md5Hex("pw"));
    // This replaces the phone-only setting with both kinds, so there is another kind to turn to.
    servePhoneConfig({{"regeditPhoneOrName", 2}});
    launchToForm();
    ASSERT_TRUE(login->isHadLoginName);
    ASSERT_TRUE(tapRow("SwitchAccount"));
    EXPECT_FALSE(platform::SecureStore::app().contains("myToken"));
    EXPECT_FALSE(platform::SecureStore::shared().contains("myShareExtensionPassword"));
    EXPECT_TRUE(login->switchUser);
    EXPECT_FALSE(login->isHadLoginName);
    // The remembered phone login started with kind 0, and the switch turns it to 1. The link below
    // therefore offers the way back to the phone.
    EXPECT_EQ(login->currentLoginType, 1);
    driver->layout();
    EXPECT_TRUE(login->nameField());
    EXPECT_TRUE(rowButton("LoginWithPhoneNo"));
    EXPECT_FALSE(rowButton("SwitchAccount"));
}

TEST_F(LoginFormTest, TheFormLooksAsDrawnForThePhoneKindAndARememberedUser) {
    // Colours are compared with a tolerance, because drawing and smoothing seldom give the exact
    // value.
    const auto red = [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0xEF3C34), 0.08); };
    const auto linkGrey = [](platform::Color c) {
        return PixelProbe::near(c, platform::Color::fromRgb(0xB5C0D2), 0.1);
    };
    {
        // Both external logins are on, so the bar has two buttons, QQ first and WeChat second, as
        // the colours below expect.
        servePhoneConfig({{"wechatLoginStatus", 1}, {"qqLoginStatus", 1}});
        launchToForm();
        driver->writeSnapshot("login_phone");
        // The picture is taken once, and the frames read afterwards belong to the same layout.
        // Laying out again in between would make the two disagree.
        const PixelProbe probe(AppDelegate::shared().window->snapshot());
        auto button = rowButton("ZP_LoginNow");
        ASSERT_TRUE(button);
        // A single matching pixel is enough, so the text on the button does not disturb the check.
        EXPECT_GT(probe.count(button->frameInWindow(), red), 0) << "the log-in button is not red";
        auto forget = driver->findByText(localized("ZP_ForgetPassWord"));
        ASSERT_TRUE(forget) << "no forgot-password link for the phone kind";
        EXPECT_GT(probe.count(forget->frameInWindow(), linkGrey), 0) << "the link's text is not drawn";
        ASSERT_TRUE(login->thirdLoginView);
        ASSERT_EQ(login->thirdLoginView->buttons().size(), 2u);
        EXPECT_GT(probe.count(login->thirdLoginView->buttons()[0]->frameInWindow(),
                              [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x12B7F5)); }),
                  0)
            << "no QQ button drawn";
        EXPECT_GT(probe.count(login->thirdLoginView->buttons()[1]->frameInWindow(),
                              [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x2DC100)); }),
                  0)
            << "no WeChat button drawn";
        // The second half needs a fresh launch with a remembered user, so the first screen is
        // taken down completely.
        driver.reset();
        login.reset();
        resetShellObjects();
    }
    rememberUser();
    // The avatar address points at the test's own server.
    servePhoneConfig({{"downloadAvatarUrl", http.url("/avatars/")}});
    // No picture on the server: the avatar shows the name's tile.
    installDesktopImageLoader();
    launchToForm();
    auto avatar = std::dynamic_pointer_cast<platform::ImageView>(driver->findByAccessibilityLabel("loginAvatar"));
    ASSERT_TRUE(avatar);
    // The picture is set some time after the launch, so the snapshot has to wait for it.
    ASSERT_TRUE(waitFor([&] { return avatar->image() != nullptr; }));
    driver->layout();
    driver->writeSnapshot("login_remembered");
    const PixelProbe probe(AppDelegate::shared().window->snapshot());
    const platform::Rect frame = avatar->frameInWindow();
    EXPECT_EQ(frame.size.width, 75);
    // The middle of the avatar should be the middle of the screen to within half a point: at a
    // width of 375 it starts at 150, and 150 + 37.5 = 187.5.
    EXPECT_NEAR(frame.origin.x + frame.size.width / 2, platform::Screen::bounds().width() / 2, 0.5);
    const platform::Color page = UIFactory::sharedUIFactory().globalBgColor;
    // Pixels that differ from the page colour prove that something was drawn. Which picture it is
    // stays open.
    EXPECT_GT(probe.count(frame, [&](platform::Color c) { return !PixelProbe::near(c, page, 0.03); }), 0)
        << "the avatar header shows nothing";
    // The name shown is the stored nickname, not the phone number that the login sends.
    EXPECT_TRUE(driver->findByText("Carol"));
    EXPECT_GT(probe.count(rowButton("ZP_LoginNow")->frameInWindow(), red), 0);
}

} // namespace
