// Registration, sign-in, tokens and profiles, through the client's own API
// pipeline against the development server.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DevServerAccountTest : public DevServerTest {};

TEST_F(DevServerAccountTest, RegisterLoginAutoLoginAndProfile) {
    Account a{"13700000001", "secret-1"};
    auto registered = registerAccount(a, "Alice");
    ASSERT_EQ(registered.kind, "success");
    const int64_t userId = registered.dict.value("userId", int64_t{0});
    EXPECT_GE(userId, 10000001);
    const std::string salt = registered.dict.value("salt", std::string());
    EXPECT_EQ(salt.size(), 32u);

    auto loggedIn = login(a.phone, a.password);
    ASSERT_EQ(loggedIn.kind, "success");
    EXPECT_EQ(loggedIn.dict.value("userId", int64_t{0}), userId);
    EXPECT_EQ(loggedIn.dict.value("salt", std::string()), salt);
    EXPECT_EQ(loggedIn.dict.value("nickname", std::string()), "Alice");
    EXPECT_EQ(loggedIn.dict.value("telephone", std::string()), "86" + a.phone);
    EXPECT_FALSE(loggedIn.dict.contains("password"));
    ASSERT_TRUE(loggedIn.dict.contains("settings"));
    signIn(loggedIn);

    auto automatic = send("user/login/auto", {{"userId", std::to_string(userId)},
                                              {"access_token", tokenField()},
                                              {"serial", "0123456789"},
                                              {"xmppVersion", 1}});
    ASSERT_EQ(automatic.kind, "success");
    EXPECT_EQ(automatic.dict.value("access_token", std::string()), *server().access_token);

    auto updated = send("user/update", {{"nickname", "Alice B."},
                                        {"description", "hello"},
                                        {"sex", 0},
                                        {"cityId", 7},
                                        {"access_token", tokenField()}});
    ASSERT_EQ(updated.kind, "success");

    auto caller = makeCaller();
    server().getUser(std::to_string(userId), caller);
    auto profile = waitFor(caller);
    ASSERT_EQ(profile.kind, "success");
    EXPECT_EQ(profile.dict.value("nickname", std::string()), "Alice B.");
    EXPECT_EQ(profile.dict.value("description", std::string()), "hello");
    EXPECT_EQ(profile.dict.value("cityId", int64_t{0}), 7);
    EXPECT_EQ(profile.dict.value("sex", int64_t{-1}), 0);
}

TEST_F(DevServerAccountTest, WrongCredentialsGetTheLoginFailure) {
    Account a{"13700000002", "right"};
    ASSERT_EQ(registerAccount(a).kind, "success");
    struct Case {
        const char* what;
        std::string phone;
        std::string password;
    } cases[] = {
        {"wrong password", a.phone, "wrong"},
        {"unknown phone", "13799999999", a.password},
    };
    for (const auto& c : cases) {
        auto r = login(c.phone, c.password);
        EXPECT_EQ(r.kind, "failed") << c.what;
        EXPECT_EQ(resultCode(r.dict), 1040102) << c.what;
        EXPECT_EQ(r.dict.value("resultMsg", std::string()), "Wrong account or password") << c.what;
    }
    EXPECT_FALSE(shell.toasts.empty()) << "the client shows the server's message";
}

TEST_F(DevServerAccountTest, WrongSignatureIsRefused) {
    BuildSettings::shared().set("apiKey", "another-key");
    auto r = send("getCurrentTime", {{"access_token", nullptr}});
    EXPECT_EQ(r.kind, "failed");
    EXPECT_EQ(resultCode(r.dict), 1020101);

    struct Case {
        const char* what;
        httplib::Params fields;
    } cases[] = {
        {"no secret", {{"time", "1700000000"}}},
        {"no time", {{"secret", md5(std::string(kApiKey) + "1700000000")}}},
        {"time not a number", {{"time", "17e8"}, {"secret", md5(std::string(kApiKey) + "17e8")}}},
        {"other key", signedFields({}, "another-key")},
    };
    for (const auto& c : cases) EXPECT_EQ(resultCode(rawPost("getCurrentTime", c.fields).reply), 1020101) << c.what;
    EXPECT_EQ(resultCode(rawPost("getCurrentTime", signedFields({})).reply), 1);
}

TEST_F(DevServerAccountTest, InvalidOrExpiredTokenSendsTheClientToItsLoginScreen) {
    struct Case {
        const char* what;
        double advance;
        bool garbleToken;
        int64_t code;
    } cases[] = {
        {"expired", 3601, false, 1030102},
        {"unknown token", 0, true, 1030101},
    };
    for (const auto& c : cases) {
        shell.alerts.clear();
        auto a = signedInAccount(std::string("1370000010") + (c.garbleToken ? "1" : "2"));
        serverTime = serverTime + c.advance;
        if (c.garbleToken) server().access_token = std::string(32, 'f');
        const std::string token = *server().access_token;
        EXPECT_EQ(resultCode(rawPost("user/get", signedFields({{"access_token", token},
                                                                {"userId", std::to_string(a.userId)}}))
                                 .reply),
                  c.code)
            << c.what;

        auto caller = makeCaller();
        server().getUser(std::to_string(a.userId), caller);
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !server().access_token; }, kPatienceSeconds))
            << c.what;
        clock->advance(1.0); // the alert comes up half a second later
        ASSERT_EQ(shell.alerts.size(), 1u) << c.what;
        EXPECT_EQ(shell.alerts.front()->message, localized("ZP_LoginExpired")) << c.what;
        EXPECT_FALSE(server().access_token.has_value()) << c.what;
        EXPECT_FALSE(server().isLogin) << c.what;
        EXPECT_TRUE(caller->results().empty()) << c.what << ": the screen hears nothing";
        shell.alerts.front()->tap(0);
    }
}

TEST_F(DevServerAccountTest, LogoutEndsTheTokenAndOfflineReportKeepsIt) {
    auto a = signedInAccount("13700000003");
    auto get = [&] {
        return resultCode(rawPost("user/get", signedFields({{"access_token", a.token},
                                                            {"userId", std::to_string(a.userId)}}))
                              .reply);
    };
    ASSERT_EQ(send("user/outtime", {{"access_token", tokenField()}, {"userId", a.userId}}).kind, "success");
    EXPECT_EQ(get(), 1);
    ASSERT_EQ(send("user/logout", {{"access_token", tokenField()}, {"userId", a.userId}}).kind, "success");
    EXPECT_EQ(get(), 1030101);
}

TEST_F(DevServerAccountTest, RestartedServerLetsTheUserSignInAgain) {
    auto a = signedInAccount("13700000004", "Kept");
    startServer(); // a new server on the same data folder, on a new port
    auto again = login(a.phone, a.password);
    ASSERT_EQ(again.kind, "success");
    EXPECT_EQ(again.dict.value("userId", int64_t{0}), a.userId);
    EXPECT_EQ(again.dict.value("salt", std::string()), a.salt);
    EXPECT_EQ(again.dict.value("nickname", std::string()), "Kept");
    auto automatic = send("user/login/auto", {{"userId", std::to_string(a.userId)}, {"access_token", a.token}});
    EXPECT_EQ(automatic.kind, "success") << "tokens survive the restart";
}

TEST_F(DevServerAccountTest, ConfigurationNamesThisStack) {
    serverTime = kStartTime + 100; // the server's clock runs 100 s ahead of the client's
    auto caller = makeCaller();
    server().getSetting(caller);
    auto r = waitFor(caller);
    ASSERT_EQ(r.kind, "success");
    server().config->getDataWithDict(r.dict);
    const auto& config = *server().config;
    EXPECT_EQ(config.XMPPDomain, "localhost");
    EXPECT_EQ(config.XMPPHost, "127.0.0.1");
    EXPECT_EQ(config.XMPPHostPort, 5222);
    EXPECT_EQ(config.uploadUrl, dev->baseUrl());
    EXPECT_EQ(config.downloadAvatarUrl, dev->baseUrl());
    EXPECT_EQ(config.downloadUrl, dev->baseUrl());
    // Where invitations send people to get the app.
    EXPECT_EQ(config.website, dev->baseUrl() + "download");
    EXPECT_EQ(r.dict.value("apiUrl", std::string()), dev->configUrl());
    EXPECT_EQ(r.dict.value("isOpenOSStatus", -1), 0);
    EXPECT_EQ(server().baseUrlForPath("user/login"), dev->baseUrl());
    EXPECT_NEAR(server().timeDifference, 100000.0, 1.0);
}

} // namespace
