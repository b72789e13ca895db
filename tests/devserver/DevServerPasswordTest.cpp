// Login passwords changed and reset on the development server, through
// the client's own API calls: the old digest or the proof the server asks
// for, the new password for logins and for XMPP (a real Prosody), and the
// login tokens the change ends.

#include "DevServerProsodySupport.h"

#include "ZPServer+Account.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

namespace {

// Changes and resets login passwords through the client's account calls, then checks what that did
// to logins, tokens and XMPP. The helpers wrap one client call each and return its event. The
// tests mostly send the refused requests first, show that the old login survived them, and then
// let a single request succeed. An Account keeps its old password and token throughout, which is
// what lets expectPasswordMoved and tokenAnswer test the old ones afterwards. Time limits are
// tested by moving the server time forward, not by waiting.
class DevServerPasswordTest : public DevServerProsodyTest {
protected:
    // Three answers as the registration and the question screen send them.
    static constexpr const char* kAnswers = R"([{"q":"1","a":"Mary"},{"q":"4","a":" Paris "},{"q":"7","a":"Rex"}])";

    // Takes no account: the change is made as whoever the client is signed in as, so the account
    // to change has to be the last one signed in.
    RecordingCaller::Event changePassword(const std::string& telephone, const std::string& areaCode,
                                          const std::string& oldPassword, const std::string& newPassword) {
        auto caller = makeCaller();
        server().accounts().QV_updatePwd(telephone, areaCode, oldPassword, newPassword, caller);
        return waitFor(caller);
    }

    // What a request with the token gets: 1 while it is valid.
    int64_t tokenAnswer(const std::string& token) const {
        // The token is put into the request by hand, so this can test one the client does not
        // hold, such as that of a second device.
        return resultCode(rawPost("user/getBindInfo", signedFields({{"access_token", token}})).reply);
    }

    // The reset of the login screen's SMS flow, signed out.
    RecordingCaller::Event resetBySms(const std::string& phone, const std::string& code,
                                      const std::string& newPassword) {
        server().isLogin = false;
        auto caller = makeCaller();
        // The 0 goes with a phone number, area code and SMS code; the reset after questions passes
        // 1 and leaves the area code and the code empty.
        server().accounts().resetPwd(phone, "86", code, newPassword, 0, caller);
        return waitFor(caller);
    }

    // The reset after security questions: the account name, no code.
    RecordingCaller::Event resetByQuestion(const std::string& name, const std::string& newPassword) {
        server().isLogin = false;
        auto caller = makeCaller();
        server().accounts().resetPwd(name, "", "", newPassword, 1, caller);
        return waitFor(caller);
    }

    // "question/check" as the question screen sends it; the whole reply.
    RecordingCaller::Event checkAnswer(const std::string& name, const std::string& questionId,
                                       const std::string& answer) {
        // A wrong answer is not a failed call: the event is a success and the verdict is the
        // boolean in its "data". Only a refusal, such as too many checks, gives "failed".
        auto caller = makeCaller();
        server().accounts().checkPwdSecAnswer({{"userName", name}, {"qid", questionId}, {"answer", answer}},
                                              caller);
        return waitFor(caller);
    }

    // A named account ("pw-" and the name as its password), signed in.
    Account signedInNamedAccount(const std::string& name, const std::optional<std::string>& questions = {}) {
        auto made = registerThroughClient(name, {.registerType = 1, .questions = questions});
        EXPECT_EQ(made.kind, "success") << made.dict.dump();
        // The name goes where a phone number otherwise stands, so tests use a.phone as the login
        // of either kind of account. The password has to match the one the registration helper
        // sets.
        Account a{name, "pw-" + name};
        auto r = login(name, a.password);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        a.userId = r.dict.value("userId", int64_t{0});
        a.token = r.dict.value("access_token", std::string());
        // Kept because the XMPP password is worked out from the login password and this salt.
        a.salt = r.dict.value("salt", std::string());
        // Makes this the client's account, so with several calls the last one made is signed in.
        signIn(r);
        return a;
    }

    // Both directions of a password move: the new one logs in (API and
    // XMPP), the old one no more.
    void expectPasswordMoved(const Account& a, const std::string& newPassword) {
        EXPECT_EQ(resultCode(login(a.phone, a.password).dict), resultCodes::kWrongLogin)
            << "the old password still logs in";
        auto fresh = login(a.phone, newPassword);
        EXPECT_EQ(fresh.kind, "success") << fresh.dict.dump();
        // The XMPP checks below derive both passwords with the old salt, which is only right if
        // the change left it alone.
        EXPECT_EQ(fresh.dict.value("salt", std::string()), a.salt) << "the salt stays";
        EXPECT_EQ(xmppLogsIn(a.userId, xmppPasswordOf(newPassword, a.salt)), true) << "XMPP kept the old password";
        // Same user and same salt, so the password is the only difference from the login above.
        EXPECT_EQ(xmppLogsIn(a.userId, xmppPasswordOf(a.password, a.salt)), false);
    }
};

TEST_F(DevServerPasswordTest, AChangeNeedsTheOldPasswordThenEndsEveryLoginOfTheAccount) {
    // Created first, so that a is the account signed in when the changes are sent.
    const auto other = signedInAccount("13700003102");
    auto a = signedInAccount("13700003101");
    // A second login gives a second token beside the first, standing for another device.
    const std::string secondDevice = login(a.phone, a.password).dict.value("access_token", std::string());
    ASSERT_FALSE(secondDevice.empty());

    // The third case has the other account's number and its right password and is still refused:
    // the signed-in account decides whose password may change, not the one named.
    struct Refusal {
        const char* what;
        std::string telephone;
        std::string oldPassword;
        int64_t code;
    } refusals[] = {
        {"wrong old password", a.phone, "not-the-password", resultCodes::kWrongLogin},
        {"another account's number", other.phone, a.password, resultCodes::kNotPermitted},
        {"another account's number and password", other.phone, other.password, resultCodes::kNotPermitted},
        {"an unknown number", "13700003199", a.password, resultCodes::kNotPermitted},
    };
    for (const auto& r : refusals) {
        auto refused = changePassword(r.telephone, "86", r.oldPassword, "pw-new");
        EXPECT_EQ(refused.kind, "failed") << r.what;
        EXPECT_EQ(resultCode(refused.dict), r.code) << r.what;
        EXPECT_FALSE(refused.dict["data"].value("resultMsg", std::string()).empty()) << r.what << ": the client's text";
    }
    // Sent as a raw request with the old password properly digested, so the new password in plain
    // text is the only thing wrong with it.
    auto plain = send("user/password/update", {{"telephone", a.phone},
                                               {"areaCode", "86"},
                                               {"oldPassword", md5(a.password)},
                                               {"newPassword", "pw-new"},
                                               {"access_token", tokenField()}});
    EXPECT_EQ(resultCode(plain.dict), resultCodes::kBadParameter) << "a new password that is no digest";
    EXPECT_EQ(tokenAnswer(a.token), 1) << "a refused change ends no login";

    // The number is accepted with the area code in front as well. The four refusals and the bad
    // parameter before it do not stand in the way.
    auto changed = changePassword("86" + a.phone, "86", a.password, "pw-new");
    ASSERT_EQ(changed.kind, "success") << changed.dict.dump();
    EXPECT_EQ(tokenAnswer(a.token), resultCodes::kTokenInvalid) << "the token of the change";
    EXPECT_EQ(tokenAnswer(secondDevice), resultCodes::kTokenInvalid) << "the token of another device";
    EXPECT_EQ(tokenAnswer(other.token), 1) << "another account's login";
    expectPasswordMoved(a, "pw-new");
}

TEST_F(DevServerPasswordTest, TheAccountIsNamedAsTheChangeScreenShowsIt) {
    // The account is created under identity, while telephone and areaCode are what the change call
    // is given; in the second case these differ.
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
    // Each case has an account of its own, because a change ends the logins of the account it was
    // made for.
    for (const auto& c : cases) {
        auto a = c.named ? signedInNamedAccount(c.identity) : signedInAccount(c.identity);
        auto changed = changePassword(c.telephone, c.areaCode, a.password, "pw-changed");
        ASSERT_EQ(changed.kind, "success") << c.what << ": " << changed.dict.dump();
        EXPECT_EQ(resultCode(login(a.phone, a.password).dict), resultCodes::kWrongLogin) << c.what;
        EXPECT_EQ(login(a.phone, "pw-changed").kind, "success") << c.what;
    }
}

TEST_F(DevServerPasswordTest, AnSmsResetNeedsTheCodeSentToTheNumberOnce) {
    auto a = signedInAccount("13700003121");
    const std::string secondDevice = login(a.phone, a.password).dict.value("access_token", std::string());
    const std::string nobody = "13700003129";
    // This runs before any code is requested, so the refusal is for the lack of one and not for a
    // wrong guess.
    EXPECT_EQ(resultCode(resetBySms(a.phone, "123456", "pw-reset").dict), resultCodes::kNotPermitted)
        << "no code sent yet";
    const std::string code = smsCodeFor(a.phone);
    ASSERT_EQ(code.size(), 6u);
    // Picks a code sure to differ from the real one: "000000", or "111111" should the real one be
    // "000000".
    const std::string wrong = code == "000000" ? "111111" : "000000";

    // The last case uses the code really sent to that number, so it passes the code check and
    // shows the separate answer for a number without an account.
    struct Refusal {
        const char* what;
        std::string phone;
        std::string code;
        int64_t resultCode;
    } refusals[] = {
        {"a wrong code", a.phone, wrong, resultCodes::kNotPermitted},
        {"another number's code", nobody, code, resultCodes::kNotPermitted},
        {"a number no account has", nobody, smsCodeFor(nobody), resultCodes::kNoAccount},
    };
    for (const auto& r : refusals) {
        auto refused = resetBySms(r.phone, r.code, "pw-reset");
        EXPECT_EQ(refused.kind, "failed") << r.what;
        EXPECT_EQ(resultCode(refused.dict), r.resultCode) << r.what;
        EXPECT_FALSE(refused.dict["data"].value("resultMsg", std::string()).empty()) << r.what << ": the client's text";
    }
    EXPECT_EQ(tokenAnswer(a.token), 1) << "a refused reset ends no login";

    // The wrong code tried above has not used up the real one, which still works here.
    auto reset = resetBySms(a.phone, code, "pw-reset");
    ASSERT_EQ(reset.kind, "success") << reset.dict.dump();
    EXPECT_TRUE(reset.dict.is_null() || reset.dict.empty()) << "nothing comes back: " << reset.dict.dump();
    // A different new password is sent, so had the code worked twice, expectPasswordMoved below
    // would fail as well.
    EXPECT_EQ(resultCode(resetBySms(a.phone, code, "pw-again").dict), resultCodes::kNotPermitted)
        << "the code served once";
    EXPECT_EQ(tokenAnswer(a.token), resultCodes::kTokenInvalid);
    EXPECT_EQ(tokenAnswer(secondDevice), resultCodes::kTokenInvalid);
    expectPasswordMoved(a, "pw-reset");
}

TEST_F(DevServerPasswordTest, AQuestionResetNeedsAFreshRightAnswerOfThatAccount) {
    auto a = signedInNamedAccount("dora_3131", kAnswers);
    // Has the same answers as the first account, so an answer that is right for both can show
    // whether a check counts for the wrong one.
    const auto other = signedInNamedAccount("ezra_3132", kAnswers);

    // The questions the account answered, none for a name nobody has.
    server().isLogin = false;
    auto caller = makeCaller();
    server().accounts().getPasswordSecListWithUserName(a.phone, caller);
    auto listed = waitFor(caller);
    ASSERT_EQ(listed.kind, "success") << listed.dict.dump();
    ASSERT_EQ(listed.array.size(), 3u) << listed.array.dump();
    // Compared as a whole object: the id and the question come back and nothing else, in
    // particular not the answer.
    EXPECT_EQ(listed.array[1], (nlohmann::json{{"id", "4"}, {"question", "您的出生地是？"}}));
    caller = makeCaller();
    server().accounts().getPasswordSecListWithUserName("nobody_3139", caller);
    listed = waitFor(caller);
    // An unknown name gets a successful, empty list and not an error.
    EXPECT_EQ(listed.kind, "success");
    EXPECT_TRUE(listed.array.empty()) << listed.array.dump();

    EXPECT_EQ(resultCode(resetByQuestion(a.phone, "pw-q").dict), resultCodes::kNotPermitted) << "no check at all";
    // The last check is right, but for the other account; the reset tried after the loop shows
    // that it does not open this one.
    struct Check {
        const char* what;
        std::string name;
        std::string questionId;
        std::string answer;
        bool right;
    } checks[] = {
        {"a wrong answer", a.phone, "1", "Maria", false},
        {"another question's answer", a.phone, "1", "Rex", false},
        {"a question the account did not answer", a.phone, "2", "Mary", false},
        {"a name nobody has", "nobody_3139", "1", "Mary", false},
        {"another account's right answer", other.phone, "7", "Rex", true},
    };
    for (const auto& c : checks) {
        auto r = checkAnswer(c.name, c.questionId, c.answer);
        // Even a name nobody has gets a normal reply, whose "data" is false just as for a wrong
        // answer.
        ASSERT_EQ(r.kind, "success") << c.what << ": " << r.dict.dump();
        EXPECT_EQ(resultCode(r.dict), 1) << c.what;
        EXPECT_EQ(r.dict["data"], c.right) << c.what;
    }
    EXPECT_EQ(resultCode(resetByQuestion(a.phone, "pw-q").dict), resultCodes::kNotPermitted)
        << "no right answer of this account";

    // A right answer (kept as the registration trimmed it) holds for ten minutes.
    EXPECT_EQ(checkAnswer(a.phone, "4", "Paris").dict["data"], true);
    // 601 seconds is one more than the ten minutes a right answer holds.
    serverTime = serverTime + 601;
    EXPECT_EQ(resultCode(resetByQuestion(a.phone, "pw-q").dict), resultCodes::kNotPermitted) << "a stale check";

    EXPECT_EQ(checkAnswer(a.phone, "4", "Paris").dict["data"], true);
    auto reset = resetByQuestion(a.phone, "pw-q");
    ASSERT_EQ(reset.kind, "success") << reset.dict.dump();
    // The reset used up the check, so a second one needs a new right answer.
    EXPECT_EQ(resultCode(resetByQuestion(a.phone, "pw-q2").dict), resultCodes::kNotPermitted) << "one check, one reset";
    EXPECT_EQ(tokenAnswer(a.token), resultCodes::kTokenInvalid);
    // The other account had a right answer too, but no reset, so its login goes on.
    EXPECT_EQ(tokenAnswer(other.token), 1);
    expectPasswordMoved(a, "pw-q");
}

TEST_F(DevServerPasswordTest, ChecksOfAnAccountAreLimitedRightOrWrong) {
    signedInNamedAccount("fred_3141", kAnswers);
    signedInNamedAccount("gina_3142", kAnswers);
    server().isLogin = false;
    // Four wrong checks and the right one after them make five, all of them answered.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(checkAnswer("fred_3141", "1", "guess").dict["data"], false) << i;
    EXPECT_EQ(checkAnswer("fred_3141", "1", "Mary").dict["data"], true) << "the fifth check";
    // The right answer just given did not clear the count. From the sixth check on, right and
    // wrong answers get the same refusal.
    for (const char* answer : {"guess", "Mary"}) {
        auto refused = checkAnswer("fred_3141", "1", answer);
        EXPECT_EQ(refused.kind, "failed") << answer;
        EXPECT_EQ(resultCode(refused.dict), resultCodes::kTooManyAttempts) << answer;
    }
    EXPECT_EQ(checkAnswer("gina_3142", "1", "Mary").dict["data"], true) << "another account checks on";
    // 901 seconds, one past the quarter of an hour.
    serverTime = serverTime + 15 * 60 + 1;
    EXPECT_EQ(checkAnswer("fred_3141", "1", "Mary").dict["data"], true) << "a quarter of an hour later";
}

TEST_F(DevServerPasswordTest, APayPasswordCheckNeedsTheOneSetAndLimitsWrongTries) {
    const auto a = signedInAccount("13700003151");
    // The call takes a whole user object, of which only the pay password is filled in; it is
    // checked for the account the client is signed in as.
    const auto check = [&](const std::string& payPassword) {
        QV_ZPUserObject user;
        user.profile().payPassword = payPassword;
        auto caller = makeCaller();
        server().wallet().QV_checkPayPasswordWithUser(user, caller);
        return waitFor(caller);
    };
    auto unset = check("123456");
    EXPECT_EQ(unset.kind, "failed");
    EXPECT_EQ(resultCode(unset.dict), resultCodes::kNotPermitted) << "none set yet";
    EXPECT_NE(unset.dict.value("resultMsg", std::string()).find("no pay password"), std::string::npos)
        << unset.dict.dump();

    // An id beyond the account just made, so setting a password for it returns false.
    EXPECT_FALSE(dev->setPayPassword(a.userId + 100, "123456")) << "no such user";
    ASSERT_TRUE(dev->setPayPassword(a.userId, "123456"));
    // The profile carries a 1 to say that a pay password is set, not the password itself.
    EXPECT_EQ(send("user/get", {{"access_token", tokenField()}, {"userId", a.userId}}).dict.value("payPassword", 0), 1);
    EXPECT_EQ(check("123456").kind, "success");
    // Only wrong tries count here, unlike the checks of security questions: the right one just
    // before does not use up any of the five.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(resultCode(check("654321").dict), resultCodes::kWrongLogin) << i;
    EXPECT_EQ(resultCode(check("123456").dict), resultCodes::kTooManyAttempts) << "the right one after five wrong ones";
    // The block ends with time alone, and the right password then works without being set again.
    serverTime = serverTime + 15 * 60 + 1;
    EXPECT_EQ(check("123456").kind, "success") << "a quarter of an hour later";
}

} // namespace
