// The bound phone number changed ("user/otherBindPhonePassWord" with
// "loginType" 1): the new number proved by its SMS code, held by no other
// account, and the logins moved to it. (Setting a number and password for
// a WeChat or QQ account is DevServerVendorLoginTest's.)

#include "DevServerTestSupport.h"

#include "ZPServer+OpenAuth.h"

#include <gtest/gtest.h>

namespace {

// Drives the number change through the client's own open-auth call and judges the outcome by
// signing in again. changeNumber names no account, so it acts for whoever is signed in at that
// moment, and a test must sign somebody in before calling it. One test sends requests that have to
// be refused and then proves that the old login still works. The other moves a phone account and a
// named account, and checks which of the old logins is left.
class DevServerBoundPhoneTest : public DevServerTest {
protected:

    // The change as the bound-phone screen sends it: no password.
    RecordingCaller::Event changeNumber(const std::string& phone, const std::string& smsCode) {
        auto caller = makeCaller();
        server().openAuth().QV_bindPhonePassWord(phone, "", "86", smsCode, "1", caller);
        return waitFor(caller);
    }
};

TEST_F(DevServerBoundPhoneTest, ANewNumberNeedsItsCodeAndNoOtherAccount) {
    const Account other{"13700003202", "pw-other"};
    ASSERT_EQ(registerAccount(other).kind, "success");
    const auto a = signedInAccount("13700003201");
    const std::string fresh = "13700003203";
    // The table below sends 111111 instead when 000000 happens to be the code given out, so the
    // code is wrong in either case.
    const std::string wrong = "000000";

    struct Refusal {
        const char* what;
        std::string phone;
        std::string smsCode;
        int64_t code;
    } refusals[] = {
        {"no code asked for", fresh, "123456", resultCodes::kNotPermitted},
        {"another account's number", other.phone, smsCodeFor(other.phone), resultCodes::kAccountExists},
        {"a wrong code", fresh, smsCodeFor(fresh) == wrong ? "111111" : wrong, resultCodes::kNotPermitted},
    };
    for (const auto& r : refusals) {
        auto refused = changeNumber(r.phone, r.smsCode);
        EXPECT_EQ(refused.kind, "failed") << r.what;
        EXPECT_EQ(resultCode(refused.dict), r.code) << r.what;
    }
    // Sent as a bare request because changeNumber fixes "loginType" at "1". The bad-parameter
    // result tells this refusal apart from the not-permitted one that a wrong code gets.
    auto bad = send("user/otherBindPhonePassWord",
                    {{"telePhone", fresh}, {"areaCode", "86"}, {"smsCode", "1"}, {"loginType", "2"},
                     {"access_token", tokenField()}});
    EXPECT_EQ(resultCode(bad.dict), resultCodes::kBadParameter) << "no such mode";
    EXPECT_EQ(login(a.phone, a.password).kind, "success") << "refusals keep the old number";
}

TEST_F(DevServerBoundPhoneTest, AnyAccountMovesItsLoginsToTheProvedNumber) {
    struct Case {
        const char* what;
        bool named;
        std::string identity;
        std::string newPhone;
    } cases[] = {
        {"a phone account", false, "13700003211", "13700003212"},
        {"a named account without a number", true, "hana_3213", "13700003214"},
    };
    for (const auto& c : cases) {
        // For the named account the phone field holds the name, so the same login call serves both
        // rows. registerThroughClient is not handed a password here, so the login below relies on
        // it having set "pw-" plus the identity.
        Account a{c.identity, "pw-" + c.identity};
        if (c.named) ASSERT_EQ(registerThroughClient(c.identity, {.registerType = 1}).kind, "success") << c.what;
        else ASSERT_EQ(registerAccount(a).kind, "success") << c.what;
        auto in = login(a.phone, a.password);
        ASSERT_EQ(in.kind, "success") << c.what;
        signIn(in);
        // Kept from before the change, so that the login by the new number can be shown to reach
        // the same account and not a new one.
        a.userId = in.dict.value("userId", int64_t{0});

        auto moved = changeNumber(c.newPhone, smsCodeFor(c.newPhone));
        ASSERT_EQ(moved.kind, "success") << c.what << ": " << moved.dict.dump();
        auto byNumber = login(c.newPhone, a.password);
        EXPECT_EQ(byNumber.dict.value("userId", int64_t{0}), a.userId) << c.what << ": the password stays";
        EXPECT_EQ(byNumber.dict.value("phone", std::string()), c.newPhone) << c.what;
        EXPECT_EQ(byNumber.dict.value("areaCode", std::string()), "86") << c.what;
        auto byOld = login(a.phone, a.password);
        if (c.named) {
            EXPECT_EQ(byOld.kind, "success") << c.what << ": the name stays";
        }
        if (!c.named) {
            EXPECT_EQ(resultCode(byOld.dict), resultCodes::kWrongLogin) << c.what << ": the old number goes";
            // "telephone" joins area code and number without a separator, here 8613700003212,
            // while "phone" stays the bare number.
            EXPECT_EQ(byNumber.dict.value("telephone", std::string()), "86" + c.newPhone) << c.what;
            // Registering succeeds only when no account holds the number, which a failed login
            // alone would not show.
            EXPECT_EQ(registerAccount({a.phone, "pw-next"}).kind, "success") << c.what << ": the old number is free";
        }
    }
}

} // namespace
