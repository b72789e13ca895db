// What registration asks for besides the number and password on the
// development server: invitation codes as its configuration says,
// security questions kept as digests only and the profile step's resume;
// through the client's own API calls.

#include "DevServerTestSupport.h"

#include "FileSystem.h"
#include "ZPServer+Account.h"
#include "ZPServer+User.h"

#include <gtest/gtest.h>

namespace {

// Runs registration, the security questions and the profile step against a development server
// started by each test. An account is registered through the client, and the reply to that is what
// later steps work from: signIn takes it to open the session, and the user id and resume id are
// read out of it. Tests of the sign-up switches start a server for every row of their table, while
// the refused questions share one server and one account. What replies can't show is read from the
// database, or from its files once the server has stopped.
constexpr int64_t kBadParameter = 1010101;
constexpr int64_t kNotPermitted = 1040301;

// The third id is a number on purpose, while the others are strings; the server has to take both
// forms. The set is valid as a whole, so it also serves the refusal table, where the user id alone
// is at fault.
const char* const kAnswers = R"([{"q": "1", "a": "Mei Ling"}, {"q": "5", "a": "Teacher Wang"}, {"q": 9, "a": "No. 3 Middle"}])";

class DevServerRegistrationTest : public DevServerTest {
protected:
    // Begins from fresh serverOptions() on each call, so a row's switches don't carry over into
    // the next row.
    void useServer(const devserver::SignUpSwitches& signUp) {
        auto options = serverOptions();
        options.signUp = signUp;
        startServer(options);
    }

    // Both optionals are handed on untouched, so a test can tell "no code sent" from a code that
    // is wrong.
    RecordingCaller::Event registerAccountName(const std::string& name, const std::optional<std::string>& inviteCode,
                                               const std::optional<std::string>& questions = std::nullopt) {
        return registerThroughClient(name, {1, false, std::nullopt, inviteCode, questions});
    }

    // Signs in from the registration's reply first, because the user is then asked for under that
    // session. A reply without a userId asks for user 0.
    RecordingCaller::Event getOwnUser(const RecordingCaller::Event& reply) {
        signIn(reply);
        auto caller = makeCaller();
        server().getUser(std::to_string(reply.dict.value("userId", int64_t{0})), caller);
        return waitFor(caller);
    }

};

TEST_F(DevServerRegistrationTest, TheConfigurationNamesTheSignUpSwitches) {
    devserver::SignUpSwitches signUp;
    signUp.smsCodes = true;
    signUp.registerInviteCode = 2;
    signUp.locating = true;
    signUp.questionsOpen = 1;
    signUp.regeditPhoneOrName = 1;
    // Every switch differs between the two rows, so a value fixed in the server can't pass both.
    // The position service is inverted: locating = true must come out as isOpenPositionService 0.
    for (const auto& [switches, expected] :
         {std::pair{devserver::SignUpSwitches{}, R"({"isOpenSMSCode": 0, "registerInviteCode": 0,
             "isOpenPositionService": 1, "isQestionOpen": 0, "regeditPhoneOrName": 2})"},
          std::pair{signUp, R"({"isOpenSMSCode": 1, "registerInviteCode": 2,
             "isOpenPositionService": 0, "isQestionOpen": 1, "regeditPhoneOrName": 1})"}}) {
        useServer(switches);
        auto config = rawGet("/config").reply["data"];
        const auto wanted = nlohmann::json::parse(expected);
        // Compares just the wanted keys, so the configuration may hold others. A missing key reads
        // as null and fails here under its own name.
        for (const auto& [key, value] : wanted.items()) EXPECT_EQ(config[key], value) << key;
    }
}

TEST_F(DevServerRegistrationTest, InvitationCodesAreCheckedAsTheConfigurationSays) {
    // Mode 0 ignores the code, so even "bogus" passes; mode 1 demands a valid one; mode 2 lets it
    // be left out but refuses a wrong one.
    struct Case {
        int mode;
        std::optional<std::string> code;
        bool accepted;
    } cases[] = {
        {0, std::nullopt, true}, {0, "bogus", true},  {1, std::nullopt, false}, {1, "GOOD-1", true},
        {1, "bogus", false},     {2, std::nullopt, true}, {2, "GOOD-2", true},  {2, "bogus", false},
    };
    // Gives each row its own name and phone number. The name takes n before the increment and the
    // number takes it after, so invitee0 goes with 13700000801. A tenth row would make the number
    // twelve digits long.
    int n = 0;
    for (const auto& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " code " + c.code.value_or("(none)");
        devserver::SignUpSwitches signUp;
        signUp.registerInviteCode = c.mode;
        signUp.inviteCodes = {"GOOD-1", "GOOD-2"};
        useServer(signUp);
        const std::string name = "invitee" + std::to_string(n++);

        server().isLogin = false;
        auto caller = makeCaller();
        server().accounts().checkUser(name, c.code, caller);
        EXPECT_EQ(waitFor(caller).kind, c.accepted ? "success" : "failed") << what << ": the name check";
        // The number check before an SMS code is asked for names no code.
        caller = makeCaller();
        server().accounts().QV_checkPhoneWithPhoneNumAreaCodeVerifyTypeToView(
            "1370000080" + std::to_string(n), "86", 0, caller);
        EXPECT_EQ(waitFor(caller).kind, "success") << what;

        // Registration is tried even where the name check has already failed, so the server must
        // refuse the code at this step by itself.
        auto r = registerAccountName(name, c.code);
        EXPECT_EQ(r.kind, c.accepted ? "success" : "failed") << what << " " << r.dict.dump();
        if (!c.accepted) {
            EXPECT_EQ(resultCode(r.dict), kNotPermitted) << what;
        }
    }
}

TEST_F(DevServerRegistrationTest, SecurityAnswersAreKeptAsDigestsAndNeverShown) {
    server().isLogin = false;
    auto listCaller = makeCaller();
    server().accounts().getPasswordSecListData(listCaller);
    auto catalogue = waitFor(listCaller);
    ASSERT_EQ(catalogue.kind, "success");
    ASSERT_GE(catalogue.array.size(), 9u);
    for (const auto& q : catalogue.array) {
        // Ids go out as strings, although an answer may name its question by a number.
        EXPECT_TRUE(q["id"].is_string());
        EXPECT_FALSE(q.value("question", std::string()).empty());
    }

    auto registered = registerAccountName("asker1", std::nullopt, kAnswers);
    ASSERT_EQ(registered.kind, "success") << registered.dict.dump();
    auto own = getOwnUser(registered);
    ASSERT_EQ(own.kind, "success");
    // The whole array is compared, so an "a" field beside any "q" would fail. The 9 sent as a
    // number comes back as "9".
    EXPECT_EQ(own.dict["questions"], nlohmann::json::parse(R"([{"q": "1"}, {"q": "5"}, {"q": "9"}])"));

    // Set again, signed in: the new questions replace the old.
    auto caller = makeCaller();
    server().accounts().setPasswordSecQuesAns(
        R"([{"q": "2", "a": "Li Wei"}, {"q": "6", "a": "Hero"}, {"q": "10", "a": "Rice"}])", caller);
    ASSERT_EQ(waitFor(caller).kind, "success");
    own = getOwnUser(registered);
    EXPECT_EQ(own.dict["questions"], nlohmann::json::parse(R"([{"q": "2"}, {"q": "6"}, {"q": "10"}])"));

    // An empty userId stands for the signed-in user. The first five rows break one rule each in
    // the questions themselves; an answer of a single space counts as empty.
    struct Case {
        const char* what;
        std::string questions;
        std::string userId;
    } refused[] = {
        {"not JSON", "[{", ""},
        {"two answers", R"([{"q": "1", "a": "x"}, {"q": "2", "a": "y"}])", ""},
        {"an unknown question", R"([{"q": "1", "a": "x"}, {"q": "2", "a": "y"}, {"q": "999", "a": "z"}])", ""},
        {"one question twice", R"([{"q": "1", "a": "x"}, {"q": "1", "a": "y"}, {"q": "2", "a": "z"}])", ""},
        {"an empty answer", R"([{"q": "1", "a": " "}, {"q": "2", "a": "y"}, {"q": "3", "a": "z"}])", ""},
        {"another user's", kAnswers, "1"},
    };
    for (const auto& c : refused) {
        // Sent as a plain request because setPasswordSecQuesAns has no parameter for the user, and
        // the last row needs to name someone else.
        auto r = send("question/set", {{"access_token", tokenField()},
                                       {"userId", c.userId.empty() ? server().myself->userId : c.userId},
                                       {"questions", c.questions}});
        EXPECT_EQ(r.kind, "failed") << c.what;
        EXPECT_EQ(resultCode(r.dict), c.userId.empty() ? kBadParameter : kNotPermitted) << c.what;
    }

    // No answer is anywhere in the server's files, and the login data of
    // the account carries none either.
    auto loggedIn = send("user/login", {{"telephone", md5("asker1")}, {"registerType", 1}, {"password", md5("pw-asker1")}});
    // Looks for the key with its quotes, so a letter a inside some other text doesn't match.
    EXPECT_EQ(loggedIn.dict["questions"].dump().find("\"a\""), std::string::npos);
    // The files are read after the server has stopped, so that nothing is writing to them
    // meanwhile.
    stopServer();
    // SQLite may hold recent pages in the write-ahead log before they reach the main file, so both
    // are searched. A log that is absent reads as empty.
    for (const char* file : {"devserver.sqlite", "devserver.sqlite-wal"}) {
        const auto bytes = platform::FileSystem::readFile(dataFolder + "/" + file).value_or("");
        // Two answers come from the first set and two from the one that replaced it, so replaced
        // answers are covered as well.
        for (const char* answer : {"Mei Ling", "Teacher Wang", "Li Wei", "Hero"})
            EXPECT_EQ(bytes.find(answer), std::string::npos) << answer << " in " << file;
    }
}

TEST_F(DevServerRegistrationTest, TheProfileStepUpdatesTheResumeOfTheRegistration) {
    auto registered = registerAccountName("resumed1", std::nullopt);
    ASSERT_EQ(registered.kind, "success");
    const std::string resumeId = registered.dict["cv"].value("resumeId", std::string());
    ASSERT_FALSE(resumeId.empty());
    signIn(registered);
    // The node is "p" for every call, so the tests below vary just the resume and the text.
    const auto update = [&](const std::string& id, const std::string& text) {
        auto caller = makeCaller();
        server().users().updateResume(id, "p", text, caller);
        return waitFor(caller);
    };
    auto updated = update(resumeId, R"({"name": "Resumed", "s": 1, "b": 0})");
    EXPECT_EQ(updated.kind, "success") << updated.dict.dump();
    // This compares stored text, not parsed JSON: the fields sit under the node's name, in
    // alphabetical order and without spaces, though they were sent as name, s, b.
    EXPECT_EQ(storedText("SELECT nodes FROM resumes WHERE resumeId = ?", resumeId),
              R"({"p":{"b":0,"name":"Resumed","s":1}})");

    EXPECT_EQ(resultCode(update(resumeId, "{not json").dict), kBadParameter);
    auto other = registerAccountName("resumed2", std::nullopt);
    // Signs the first account in again after the second registration, so the request joins the
    // first user's session with the second user's resume.
    signIn(registered);
    EXPECT_EQ(resultCode(update(other.dict["cv"].value("resumeId", std::string()), "{}").dict), 1040201)
        << "another user's resume";
}

} // namespace
