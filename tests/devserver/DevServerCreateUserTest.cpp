// `zpchat-devserver create-user`: an account made beside a running server
// signs in with the client's own login, and its XMPP account is written
// into the data of the stack's Prosody, which takes it at once.

#include "DevServerTestSupport.h"

#include "ProsodyServer.h"
#include "XmppStream.h"
#include "ZPServer+Friend.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

// Makes accounts with devserver::createUser while the fixture's server is running, then signs in
// through that server, so an account counts as made once the server itself accepts it. A refusal
// is an empty result with its reason in the error text, and the tests check both. The remaining
// tests cover the friend relation made along with an account, the reading of the command line and
// of the password text, and the account handed to a running Prosody.
class DevServerCreateUserTest : public DevServerTest {
protected:
    // Fills in the phone number and nickname and leaves the other fields at their defaults; a test
    // that needs an account name or a friend sets it on the result.
    devserver::NewUser phoneUser(const std::string& phone) {
        devserver::NewUser user;
        user.phone = phone;
        user.nickname = "Made by hand";
        return user;
    }
};

// A file that cannot be opened gives an empty string and no error, so a caller has to look for
// text it expects before it can conclude anything from text that is absent.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(DevServerCreateUserTest, MadeBesideTheRunningServerAndSignsIn) {
    std::string error;
    const auto userId = devserver::createUser(serverOptions(), phoneUser("13800000001"), "typed pass", &error);
    // Stops the test on failure, because the id is dereferenced below.
    ASSERT_TRUE(userId) << error;

    const auto r = login("13800000001", "typed pass");
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_EQ(r.dict.value("userId", int64_t{0}), *userId);
    EXPECT_EQ(r.dict.value("nickname", std::string()), "Made by hand");
    // One letter short of the right password, to show that the sign-in above depended on the
    // password.
    EXPECT_NE(login("13800000001", "typed pas").kind, "success");

    // A named account too; a number taken already and an account without a
    // number or name are refused with a reason.
    devserver::NewUser named;
    named.account = "hand_made";
    EXPECT_TRUE(devserver::createUser(serverOptions(), named, "pw", &error)) << error;
    struct Refused {
        devserver::NewUser user;
        std::string reason;
    };
    // With a number and a name both set the request is as unclear as with neither, and the two
    // cases below get the same reason.
    devserver::NewUser both = phoneUser("13800000002");
    both.account = "also_named";
    for (const auto& [user, reason] : {Refused{phoneUser("13800000001"), "already registered"},
                                       Refused{both, "either --phone or --account"},
                                       Refused{devserver::NewUser{}, "either --phone or --account"}}) {
        SCOPED_TRACE(reason);
        // Cleared for each case, so a reason left by the one before cannot satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(devserver::createUser(serverOptions(), user, "pw", &error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST_F(DevServerCreateUserTest, AskedOfAServerThatWantsSignUpCodesItStillMakesTheAccount) {
    // The stack's script starts the server with SMS codes on; the operator's
    // command proves nothing by SMS or invitation and still makes accounts.
    auto options = serverOptions();
    // These settings change a local copy of the options that goes to createUser; the fixture's
    // running server keeps its own.
    options.signUp.smsCodes = true;
    options.signUp.registerInviteCode = 1;
    options.signUp.inviteCodes = {"ONLY-THIS"};
    options.signUp.regeditPhoneOrName = 0;
    std::string error;
    ASSERT_TRUE(devserver::createUser(options, phoneUser("13800000009"), "typed pass", &error)) << error;
    // The sign-in goes to the fixture's server, so the account made under the stricter options has
    // to be found in the data it uses.
    EXPECT_EQ(login("13800000009", "typed pass").kind, "success");
    devserver::NewUser named;
    named.account = "named_by_hand";
    EXPECT_TRUE(devserver::createUser(options, named, "pw", &error)) << error;
}

TEST_F(DevServerCreateUserTest, FriendOfMakesBothUsersFriendsForTheFriendSync) {
    std::string error;
    // The first account has to exist before the second, whose friendOf takes the id returned here.
    const auto first = devserver::createUser(serverOptions(), phoneUser("13800000011"), "pass one", &error);
    ASSERT_TRUE(first) << error;
    auto second = phoneUser("13800000012");
    second.friendOf = *first;
    const auto secondId = devserver::createUser(serverOptions(), second, "pass two", &error);
    ASSERT_TRUE(secondId) << error;

    // Each sees the other as a friend (status 2) in the list the client's
    // friend sync asks for.
    const auto friendsOf = [&](const std::string& phone, const std::string& password) {
        const auto r = login(phone, password);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        // The client must be signed in as this user before the request below, which reads the user
        // id from server().myself.
        signIn(r);
        auto caller = makeCaller();
        server().friends().QV_listAttentionWithPage(0, server().myself->userId, caller);
        const auto list = waitFor(caller);
        EXPECT_EQ(list.kind, "success");
        // Keyed by user id, so comparing the whole map also shows that there is no friend besides
        // the expected one. An item without a status would count as 0 and fail against 2.
        std::map<int64_t, int64_t> statusById;
        for (const auto& item : list.array)
            statusById[item.value("toUserId", int64_t{0})] = item.value("status", int64_t{0});
        return statusById;
    };
    EXPECT_EQ(friendsOf("13800000011", "pass one"), (std::map<int64_t, int64_t>{{*secondId, 2}}));
    EXPECT_EQ(friendsOf("13800000012", "pass two"), (std::map<int64_t, int64_t>{{*first, 2}}));

    // A friend who does not exist: refused before any account is made.
    auto orphan = phoneUser("13800000013");
    // An id that none of the accounts made in this test holds; the refusal has to name it.
    orphan.friendOf = 999999;
    EXPECT_FALSE(devserver::createUser(serverOptions(), orphan, "pw", &error));
    EXPECT_NE(error.find("no user 999999"), std::string::npos) << error;
    // The failed sign-in shows that the refusal left no account behind under this number.
    EXPECT_NE(login("13800000013", "pw").kind, "success");
}

TEST(DevServerCreateUserCommandLineTest, TakesNoPasswordFromTheCommandLine) {
    // Parses a case's arguments as main would receive them. The arguments are taken by value
    // because the strings are added to here and handed on as writable pointers.
    const auto parse = [](std::vector<std::string> args, std::string* error) {
        // Puts the program name and the options shared by all cases in front, so a case lists just
        // what it is about; an empty case still parses with these five strings.
        args.insert(args.begin(), {"zpchat-devserver", "--data", "/tmp/none", "--api-key", "k"});
        std::vector<char*> argv;
        // The pointers are taken after the insertion, since inserting may move the strings and
        // leave earlier pointers dangling.
        for (auto& a : args) argv.push_back(a.data());
        return devserver::parseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
    };
    std::string error;
    const auto ok = parse({"create-user", "--phone", "13800000009", "--area-code", "1", "--password-file", "/p"},
                          &error);
    // Both levels are checked before use: the parse may fail, and a parse that succeeds carries
    // createUser only when that command was given.
    ASSERT_TRUE(ok && ok->createUser) << error;
    EXPECT_EQ(ok->createUser->phone, "13800000009");
    EXPECT_EQ(ok->createUser->areaCode, "1");
    EXPECT_EQ(ok->createUser->passwordFile, "/p");
    // 0 stands for no friend when --friend-of is not given.
    EXPECT_EQ(ok->createUser->friendOf, 0);
    const auto befriended = parse({"create-user", "--account", "b", "--friend-of", "10001"}, &error);
    ASSERT_TRUE(befriended && befriended->createUser) << error;
    EXPECT_EQ(befriended->createUser->friendOf, 10001);
    // Without the command the options parse and createUser stays empty, which is how a plain start
    // of the server is told apart.
    const auto serve = parse({}, &error);
    ASSERT_TRUE(serve);
    EXPECT_FALSE(serve->createUser);

    // Pairs of arguments and a part of the expected reason: a password given openly, options of
    // create-user without the command, a friend id that is no number, and an account with neither
    // or both of number and name.
    for (const auto& [args, reason] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"create-user", "--phone", "13800000009", "--password", "x"}, "never taken from the command line"},
             {{"--phone", "13800000009"}, "belong to create-user"},
             {{"--friend-of", "10001"}, "belong to create-user"},
             {{"create-user", "--account", "b", "--friend-of", "x"}, "bad value for --friend-of"},
             {{"create-user"}, "either --phone N or --account NAME"},
             {{"create-user", "--phone", "1", "--account", "a"}, "either --phone N or --account NAME"}}) {
        SCOPED_TRACE(reason);
        EXPECT_FALSE(parse(args, &error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST_F(DevServerCreateUserTest, PasswordIsTheFirstLineOfItsInput) {
    // The line end is cut off, be it \n or \r\n, and text without one is taken whole, spaces
    // included. An empty first line is not skipped: "\nsecret\n" gives no password, not "secret".
    for (const auto& [text, expected] : {std::pair<std::string, std::optional<std::string>>{"secret\n", "secret"},
                                         {"secret\r\nmore\n", "secret"},
                                         {"with spaces", "with spaces"},
                                         {"\nsecret\n", std::nullopt},
                                         {"", std::nullopt}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(devserver::passwordFromText(text), expected);
    }
}

TEST_F(DevServerCreateUserTest, XmppAccountIsTakenByTheRunningProsody) {
    ProsodyServer prosody;
    auto options = serverOptions();
    // Points createUser at the test's own Prosody. The configuration file leads to its data; the
    // host, port and domain are those the stream below connects with.
    options.prosodyConfig = prosody.configFile();
    options.xmppDomain = prosody.domain();
    options.xmppHost = prosody.host();
    options.xmppPort = prosody.port();

    std::string error;
    const auto userId = devserver::createUser(options, phoneUser("13800000003"), "xmpp pass", &error);
    ASSERT_TRUE(userId) << error;
    const auto r = login("13800000003", "xmpp pass");
    ASSERT_EQ(r.kind, "success");
    const std::string salt = r.dict.value("salt", std::string());
    // The password for XMPP is derived from the typed one: md5(typed) is hashed again with the
    // salt after it, the salt is put before that, and the outcome is hashed twice. The salt comes
    // with the login answer, so the login has to come first.
    const std::string xmppPassword = md5(md5(salt + md5(md5("xmpp pass") + salt)));

    // The account's record holds no password, only its SCRAM keys.
    const std::string record =
        fileText(prosody.dataFolder() + "/localhost/accounts/" + std::to_string(*userId) + ".dat");
    // Checked along with the next line: if the file could not be read, its text would be empty and
    // the password's absence alone would prove nothing.
    EXPECT_NE(record.find("stored_key"), std::string::npos) << record;
    EXPECT_EQ(record.find(xmppPassword), std::string::npos);

    // The running Prosody takes the account's password.
    platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
    platform::XmppStream::Config c;
    c.host = prosody.host();
    c.port = prosody.port();
    c.domain = prosody.domain();
    // The user part of the address is the account's numeric id, the same that names its file
    // above.
    c.jid = std::to_string(*userId) + "@" + prosody.domain() + "/test";
    c.caFile = prosody.caFile();
    c.connectTimeout = kPatienceSeconds;
    c.password = xmppPassword;
    platform::XmppStream stream(c);
    // The second flag ends the wait as soon as the connection is refused or dropped, instead of
    // after the whole time allowed.
    bool connected = false, lost = false;
    stream.onConnected = [&] { connected = true; };
    stream.onDisconnected = [&](platform::XmppStream::DisconnectReason, const std::string&) { lost = true; };
    stream.connect();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return connected || lost; }, kPatienceSeconds));
    // The wait above is also satisfied by a lost connection, so success has to be checked on its
    // own.
    EXPECT_TRUE(connected);
    // Closed while the two flags still exist, since the callbacks refer to them.
    stream.disconnect();
}

} // namespace
