// Image captchas and SMS codes of the development server: the captcha the
// client loads, the code the stand-in gateway sends (never in a reply),
// and the registrations and logins the code proves, through the client's
// own API calls.

#include "DevServerTestSupport.h"

#include "ZPServer+Account.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

class DevServerSmsAndCaptchaTest : public DevServerTest {
protected:
    // Every refused SMS login in these tests expects this same code, whether the code is wrong or
    // spent or the number has no account. Refused sends and registrations expect kNotPermitted
    // instead.
    static constexpr int64_t kWrongLogin = 1040102;
    static constexpr int64_t kNotPermitted = 1040301;

    void useServer(bool smsCodes) {
        auto options = serverOptions();
        options.signUp.smsCodes = smsCodes;
        startServer(options);
    }

    // "verify/telephone" as the registration screen sends it.
    RecordingCaller::Event checkNumber(const std::string& phone, const std::string& smsCode) {
        // An earlier step may have left the client logged in, and this request belongs to someone
        // who is not.
        server().isLogin = false;
        auto caller = makeCaller();
        server().accounts().checkPhoneNum({{"telephone", phone}, {"smsCode", smsCode}, {"areaCode", "86"}},
                                          caller);
        return waitFor(caller);
    }

    RecordingCaller::Event smsLogin(const std::string& phone, const std::string& smsCode) {
        server().isLogin = false;
        QV_ZPUserObject user;
        // The typed code goes into the profile as verificationCode and no password is set, so the
        // login rests on the code alone.
        user.profile().phone = phone;
        user.profile().areaCode = "86";
        user.profile().verificationCode = smsCode;
        auto caller = makeCaller();
        server().login(user, 0, caller);
        return waitFor(caller);
    }
};

TEST_F(DevServerSmsAndCaptchaTest, TheCaptchaIsAnImageAndTheCodeGoesToThePhoneOnly) {
    auto c = rawClient();
    auto image = c.Get("/getImgCode?telephone=8613700000401");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    const std::string& png = image->body;
    // The size is asserted first because be32 below reads up to byte 23 without any check of its
    // own.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores numbers with the highest byte first. Eight signature bytes, a four-byte length
    // and the four letters of the header chunk come before the width, which puts it at 16 and the
    // height at 20.
    const auto be32 = [&](std::size_t at) {
        return (uint8_t(png[at]) << 24) | (uint8_t(png[at + 1]) << 16) | (uint8_t(png[at + 2]) << 8) | uint8_t(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 140u);
    EXPECT_EQ(be32(20), 70u);
    // The client gets nothing but the picture, so the test takes the text from the server's
    // database.
    const std::string text = storedText("SELECT text FROM captchas WHERE telephone = ?", "8613700000401");
    EXPECT_TRUE(text.size() == 4 || text.size() == 5) << text;

    // Typed in lower case: a person reads letters, not their case.
    std::string typed = text;
    // tolower is defined for unsigned char values, and a plain char may be negative, hence the
    // cast.
    for (auto& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto sent = sendSmsCode("13700000401", typed);
    ASSERT_EQ(sent.kind, "success") << sent.dict.dump();
    EXPECT_FALSE(sent.dict.contains("code")) << "the code never comes back in the reply";
    const std::string code = smsSentTo("8613700000401");
    ASSERT_EQ(code.size(), 6u);
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](unsigned char ch) { return std::isdigit(ch); }));

    // A number with letters and a missing number are treated alike: HTTP status 400 together with
    // a JSON body that carries the result code.
    for (const char* bad : {"/getImgCode?telephone=86137abc", "/getImgCode"}) {
        auto r = c.Get(bad);
        ASSERT_TRUE(r) << bad;
        EXPECT_EQ(r->status, 400) << bad;
        EXPECT_EQ(resultCode(nlohmann::json::parse(r->body, nullptr, false)), 1010101) << bad;
    }
}

TEST_F(DevServerSmsAndCaptchaTest, ACodeNeedsTheNumbersFreshCaptchaOnceAndWaitsBetweenSends) {
    // typed does the preparation as well as giving the text: it may load captchas or move the
    // clock, so it has to run exactly once per case, before the send.
    struct Case {
        const char* what;
        std::function<std::string(const std::string& phone)> typed; // loads what it needs
        bool sent;
    } cases[] = {
        {"its captcha", [&](const std::string& p) { return loadCaptcha(p); }, true},
        {"no captcha loaded", [](const std::string&) { return std::string("ABCD"); }, false},
        {"a wrong text", [&](const std::string& p) { return loadCaptcha(p) + "X"; }, false},
        {"another number's captcha", [&](const std::string& p) { return loadCaptcha(p + "9"); }, false},
        {"an expired captcha",
         [&](const std::string& p) {
             const std::string text = loadCaptcha(p);
             // The clock moves between loading and sending, so a text that was right when loaded
             // is now 301 seconds old and must be refused.
             serverTime = serverTime + 301;
             return text;
         },
         false},
        {"a replaced captcha",
         [&](const std::string& p) {
             // Two captchas could by chance have the same text, and then the old one would be
             // accepted. Loading goes on until they differ, so first is surely the replaced one.
             const std::string first = loadCaptcha(p);
             std::string second;
             do second = loadCaptcha(p); while (second == first);
             return first;
         },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The cases get 13700000510, 13700000511 and so on, so neither a captcha nor the wait
        // between sends carries over from one to the next.
        const std::string phone = "137000005" + std::to_string(10 + n++);
        const std::string typed = c.typed(phone);
        auto r = sendSmsCode(phone, typed);
        EXPECT_EQ(r.kind, c.sent ? "success" : "failed") << c.what;
        // The gateway is asked too, so a reply of failure cannot hide a message that went out
        // anyway.
        EXPECT_EQ(smsSentTo("86" + phone).empty(), !c.sent) << c.what;
        if (!c.sent) {
            EXPECT_EQ(resultCode(r.dict), kNotPermitted) << c.what;
        }
        // Used up either way.
        EXPECT_EQ(sendSmsCode(phone, typed).kind, "failed") << c.what << ": the captcha served once";
    }

    // One code a number every 30 seconds.
    const std::string phone = "13700000530";
    const std::string first = smsCodeFor(phone);
    // A new captcha is loaded for this attempt, so the refusal comes from the wait and not from a
    // used captcha.
    auto soon = sendSmsCode(phone, loadCaptcha(phone));
    EXPECT_EQ(soon.kind, "failed");
    EXPECT_EQ(smsSentTo("86" + phone), first);
    // One second past the 30-second wait, the same number may be served again.
    serverTime = serverTime + 31;
    EXPECT_FALSE(smsCodeFor(phone).empty());
}

TEST_F(DevServerSmsAndCaptchaTest, RegistrationTakesTheTypedCodeOnceWhileItIsFresh) {
    // smsCodes says whether the server demands a code, isSmsRegister which road the client takes.
    // Their combinations matter: skipping fails where codes are required and works where they are
    // not.
    struct Case {
        const char* what;
        bool smsCodes;
        bool isSmsRegister;
        std::function<std::string(const std::string& phone, const std::string& code)> typed;
        bool registered;
    } cases[] = {
        {"the code sent", true, true, [](auto&, auto& code) { return code; }, true},
        {"a wrong code", true, true, [](auto&, auto& code) { return code == "000000" ? "111111" : "000000"; }, false},
        {"an expired code", true, true,
         [&](auto&, auto& code) {
             // The clock is moved after the code was sent and before it is used, which makes a
             // correct code 601 seconds old.
             serverTime = serverTime + 601;
             return code;
         },
         false},
        {"another number's code", true, true, [&](auto& phone, auto&) { return smsCodeFor(phone + "9"); }, false},
        {"the skip road where codes are required", true, false, [](auto&, auto&) { return std::string(); }, false},
        {"the skip road where they are not", false, false, [](auto&, auto&) { return std::string(); }, true},
        {"a code where they are not", false, true, [](auto&, auto& code) { return code; }, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The server has to be started with the case's setting before the code is requested, as
        // the code must come from the server that later judges it.
        useServer(c.smsCodes);
        const std::string phone = "137000006" + std::to_string(10 + n++);
        // A real code is sent in each case, also where the case types something else, so a refusal
        // is not due to there being no code.
        const std::string sent = smsCodeFor(phone);
        const std::string typed = c.typed(phone, sent);
        if (c.isSmsRegister) {
            auto checked = checkNumber(phone, typed);
            // The check passes in the cases that go on to register and also wherever the server
            // demands no codes. It must not use up the code, since the registration below sends
            // the same one.
            EXPECT_EQ(checked.kind, c.registered || !c.smsCodes ? "success" : "failed") << c.what;
        }
        auto r = registerThroughClient(phone, {.registerType = 0, .isSmsRegister = c.isSmsRegister, .smsCode = typed, .inviteCode = std::nullopt, .questions = std::nullopt});
        ASSERT_EQ(r.kind, c.registered ? "success" : "failed") << c.what << " " << r.dict.dump();
        if (!c.registered) {
            EXPECT_EQ(resultCode(r.dict), kNotPermitted) << c.what;
            continue;
        }
        EXPECT_FALSE(r.dict.value("access_token", std::string()).empty()) << c.what;
        EXPECT_FALSE(r.dict["cv"].value("resumeId", std::string()).empty()) << c.what;
        if (c.isSmsRegister) {
            // Registration spends the code, so logging in with it fails. This holds also in the
            // last case, where the server did not demand a code.
            EXPECT_EQ(resultCode(smsLogin(phone, typed).dict), kWrongLogin) << c.what << ": the code was used up";
        }
    }
}

TEST_F(DevServerSmsAndCaptchaTest, SmsLoginTakesAFreshCodeOfTheAccountsNumberOnce) {
    const Account a = signedInAccount("13700000701");
    const std::string code = smsCodeFor(a.phone);

    auto wrong = smsLogin(a.phone, code == "000000" ? "111111" : "000000");
    EXPECT_EQ(resultCode(wrong.dict), kWrongLogin);
    // The code is a live one but was sent to another number, and this number has no account.
    auto unknown = smsLogin("13700000799", code);
    EXPECT_EQ(resultCode(unknown.dict), kWrongLogin) << "no account with that number";

    // The code still works after the one wrong try above, so a single mistake does not void it.
    auto loggedIn = smsLogin(a.phone, code);
    ASSERT_EQ(loggedIn.kind, "success") << loggedIn.dict.dump();
    EXPECT_EQ(loggedIn.dict.value("userId", int64_t{0}), a.userId);
    EXPECT_FALSE(loggedIn.dict.value("access_token", std::string()).empty());
    EXPECT_EQ(resultCode(smsLogin(a.phone, code).dict), kWrongLogin) << "a code serves once";

    // Five wrong tries void a code: guessing six digits gets nowhere.
    serverTime = serverTime + 31;
    // The clock was moved by 31 seconds to get past the wait between sends; otherwise no second
    // code would be given to this number.
    const std::string guessed = smsCodeFor(a.phone);
    // The five replies are ignored, because what counts is the next login: it types the right code
    // and must fail all the same.
    for (int i = 0; i < 5; ++i) smsLogin(a.phone, guessed == "000000" ? "111111" : "000000");
    EXPECT_EQ(resultCode(smsLogin(a.phone, guessed).dict), kWrongLogin);

    // The password login is as it was.
    EXPECT_EQ(login(a.phone, a.password).kind, "success");
}

} // namespace
