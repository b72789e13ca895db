// Login passwords changed and reset on the development server, through
// the client's own API calls: the old digest or the proof the server asks
// for, the new password for logins and for XMPP (a real Prosody), and the
// login tokens the change ends.

#include "DevServerProsodySupport.h"

#include <gtest/gtest.h>

namespace {

class DevServerPasswordTest : public DevServerProsodyTest {
protected:
    static constexpr int64_t kBadParameter = 1010101;
    static constexpr int64_t kTokenInvalid = 1030101;
    static constexpr int64_t kWrongLogin = 1040102;
    static constexpr int64_t kNotPermitted = 1040301;

    RecordingCaller::Event changePassword(const std::string& telephone, const std::string& areaCode,
                                          const std::string& oldPassword, const std::string& newPassword) {
        auto caller = makeCaller();
        server().QV_updatePwd(telephone, areaCode, oldPassword, newPassword, caller);
        return waitFor(caller);
    }

    // What a request with the token gets: 1 while it is valid.
    int64_t tokenAnswer(const std::string& token) const {
        return resultCode(rawPost("user/getBindInfo", signedFields({{"access_token", token}})).reply);
    }

    // A named account ("pw-" and the name as its password), signed in.
    Account signedInNamedAccount(const std::string& name) {
        auto made = registerThroughClient(name, {.registerType = 1});
        EXPECT_EQ(made.kind, "success") << made.dict.dump();
        Account a{name, "pw-" + name};
        auto r = login(name, a.password);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        a.userId = r.dict.value("userId", int64_t{0});
        a.token = r.dict.value("access_token", std::string());
        a.salt = r.dict.value("salt", std::string());
        signIn(r);
        return a;
    }

    // Both directions of a password move: the new one logs in (API and
    // XMPP), the old one no more.
    void expectPasswordMoved(const Account& a, const std::string& newPassword) {
        EXPECT_EQ(resultCode(login(a.phone, a.password).dict), kWrongLogin) << "the old password still logs in";
        auto fresh = login(a.phone, newPassword);
        EXPECT_EQ(fresh.kind, "success") << fresh.dict.dump();
        EXPECT_EQ(fresh.dict.value("salt", std::string()), a.salt) << "the salt stays";
        EXPECT_EQ(xmppLogsIn(a.userId, xmppPasswordOf(newPassword, a.salt)), true) << "XMPP kept the old password";
        EXPECT_EQ(xmppLogsIn(a.userId, xmppPasswordOf(a.password, a.salt)), false);
    }
};

TEST_F(DevServerPasswordTest, AChangeNeedsTheOldPasswordThenEndsEveryLoginOfTheAccount) {
    const auto other = signedInAccount("13700003102");
    auto a = signedInAccount("13700003101");
    const std::string secondDevice = login(a.phone, a.password).dict.value("access_token", std::string());
    ASSERT_FALSE(secondDevice.empty());

    struct Refusal {
        const char* what;
        std::string telephone;
        std::string oldPassword;
        int64_t code;
    } refusals[] = {
        {"wrong old password", a.phone, "not-the-password", kWrongLogin},
        {"another account's number", other.phone, a.password, kNotPermitted},
        {"another account's number and password", other.phone, other.password, kNotPermitted},
        {"an unknown number", "13700003199", a.password, kNotPermitted},
    };
    for (const auto& r : refusals) {
        auto refused = changePassword(r.telephone, "86", r.oldPassword, "pw-new");
        EXPECT_EQ(refused.kind, "failed") << r.what;
        EXPECT_EQ(resultCode(refused.dict), r.code) << r.what;
        EXPECT_FALSE(refused.dict["data"].value("resultMsg", std::string()).empty()) << r.what << ": the client's text";
    }
    auto plain = send("user/password/update", {{"telephone", a.phone},
                                               {"areaCode", "86"},
                                               {"oldPassword", md5(a.password)},
                                               {"newPassword", "pw-new"},
                                               {"access_token", tokenField()}});
    EXPECT_EQ(resultCode(plain.dict), kBadParameter) << "a new password that is no digest";
    EXPECT_EQ(tokenAnswer(a.token), 1) << "a refused change ends no login";

    auto changed = changePassword("86" + a.phone, "86", a.password, "pw-new");
    ASSERT_EQ(changed.kind, "success") << changed.dict.dump();
    EXPECT_EQ(tokenAnswer(a.token), kTokenInvalid) << "the token of the change";
    EXPECT_EQ(tokenAnswer(secondDevice), kTokenInvalid) << "the token of another device";
    EXPECT_EQ(tokenAnswer(other.token), 1) << "another account's login";
    expectPasswordMoved(a, "pw-new");
}

TEST_F(DevServerPasswordTest, TheAccountIsNamedAsTheChangeScreenShowsIt) {
    struct Case {
        const char* what;
        bool named;
        std::string identity;
        // What the screen sends: the number as typed, with the area code,
        // or the account name (no area code).
        std::string telephone;
        std::string areaCode;
    } cases[] = {
        {"the number as typed", false, "13700003111", "13700003111", "86"},
        {"area code and number", false, "13700003112", "8613700003112", "86"},
        {"the account name", true, "carol_3113", "carol_3113", ""},
    };
    for (const auto& c : cases) {
        auto a = c.named ? signedInNamedAccount(c.identity) : signedInAccount(c.identity);
        auto changed = changePassword(c.telephone, c.areaCode, a.password, "pw-changed");
        ASSERT_EQ(changed.kind, "success") << c.what << ": " << changed.dict.dump();
        EXPECT_EQ(resultCode(login(a.phone, a.password).dict), kWrongLogin) << c.what;
        EXPECT_EQ(login(a.phone, "pw-changed").kind, "success") << c.what;
    }
}

} // namespace
