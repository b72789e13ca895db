// Login, automatic login, logout and the offline report against the
// loopback test server, and what a successful login sets up on the device.

#include "EndpointTestSupport.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "NotificationCenter.h"
#include "PhoneContacts.h"
#include "PushService.h"
#include "SecureStore.h"
#include "SharedContainer.h"
#include "UserDefaults.h"
#include "ZPServerNotifications.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using json = nlohmann::json;

namespace {

// Differs from the token that the fixture starts with, so a check can tell a token taken from the
// login reply from one that was there before. Its unusual text also lets FullSignIn search files
// for it.
constexpr const char* kNewToken = "tok-login-4b7e91";
// Stands for a password that has already been digested: the login is expected to send it
// unchanged, unlike the phone number, which goes out as an MD5.
constexpr const char* kDigest = "0cc175b9c0f1b6a831c399e269772661";

// Derives the expected fields of one case from a base set. A change with a value replaces or adds
// its key, and one without a value removes it; removing a key that isn't there does nothing. So
// {"area", nullopt} on loginFields() simply states that no area is sent.
TestFields withFields(std::map<std::string, std::string> fields,
                      const std::map<std::string, std::optional<std::string>>& changes) {
    for (const auto& [k, v] : changes) {
        if (v)
            fields[k] = *v;
        else
            fields.erase(k);
    }
    return TestFields(fields.begin(), fields.end());
}

} // namespace

// The helpers give the fields that every login or automatic login must carry, and the tests state
// only their differences from these. State on the device, such as user defaults, secure stores and
// files, is set up and checked through the platform classes.
class SignInTest : public EndpointTest {
protected:
    // What a login with an empty record and type 0 sends. Unknown texts such as model or location
    // are sent as empty values, but telephone is not in the list, because without a number the
    // field is left out altogether.
    std::map<std::string, std::string> loginFields() const {
        return {{"registerType", "0"},
                {"areaCode", ""},
                {"password", ""},
                {"verificationCode", ""},
                {"grant_type", "client_credentials"},
                {"model", ""},
                {"osVersion", ""},
                {"serial", ZPServer::vendorId()},
                {"latitude", "22.5"},
                {"longitude", "113.25"},
                {"location", ""},
                {"appId", platform::AppInfo::bundleIdentifier()},
                {"appBrand", "iOS"},
                {"xmppVersion", "1"},
                {"loginType", "0"}};
    }
    // The automatic login identifies the user by id and stored token, so the registration and
    // password fields of a full login are absent.
    std::map<std::string, std::string> autoFields() const {
        return {{"serial", ZPServer::vendorId()},
                {"latitude", "22.5"},
                {"longitude", "113.25"},
                {"appId", platform::AppInfo::bundleIdentifier()},
                {"appBrand", "iOS"},
                {"xmppVersion", "1"},
                {"userId", kUser},
                {"access_token", kToken}};
    }
    void cluster(bool on) { server().config->isOpenCluster = on ? 1 : 0; }
    static void storeArea(const char* area) { platform::UserDefaults::standard().set("kLocationArea", area); }

    // Every file of the app's home but the two secure stores.
    std::vector<std::string> readableFiles() const {
        std::vector<std::string> out;
        // The secure stores are where tokens and digests belong, so they are left out of the
        // search. The paths are compared as text, so the walk below must spell them the same way
        // as filePath() does.
        const std::string secure[] = {platform::SecureStore::app().filePath(),
                                      platform::SecureStore::shared().filePath()};
        for (const auto& e : std::filesystem::recursive_directory_iterator(home())) {
            if (!e.is_regular_file()) continue;
            const std::string p = e.path().string();
            if (p != secure[0] && p != secure[1]) out.push_back(p);
        }
        return out;
    }
    static std::string contentsOf(const std::string& path) {
        // Read as binary so that no byte is changed before the search. A file that can't be opened
        // yields an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SignInTest, LoginFields) {
    const std::string tel = "13800000000";
    // The type given to login becomes registerType and picks the name that is hashed into
    // telephone: 1 takes the account even if a phone number is set, while 0 and 2 take the phone
    // number. Type 2 also turns loginType to "1". Without a phone number type 0 does not fall back
    // to the account. The texts "(null)" and "<null>" and a value of the wrong type count as
    // missing, so the last row sends the same fields as an empty record.
    run({
        {"by account name", ENDPOINT(QV_ZPUserObject u; u.profile().account = "alice"; u.profile().phone = tel; s.login(u, 1, c)),
         "user/login", withFields(loginFields(), {{"telephone", md5Of("alice")}, {"registerType", "1"}}),
         Signing::Plain},
        {"by phone number", ENDPOINT(QV_ZPUserObject u; u.profile().account = "alice"; u.profile().phone = tel; u.profile().areaCode = 86;
                                     u.profile().password = kDigest; s.login(u, 0, c)),
         "user/login",
         withFields(loginFields(), {{"telephone", md5Of(tel)}, {"areaCode", "86"}, {"password", kDigest}}),
         Signing::Plain},
        {"SMS code", ENDPOINT(QV_ZPUserObject u; u.profile().phone = tel; u.profile().verificationCode = "4321"; s.login(u, 2, c)),
         "user/login",
         withFields(loginFields(), {{"telephone", md5Of(tel)},
                                    {"registerType", "2"},
                                    {"verificationCode", "4321"},
                                    {"loginType", "1"}}),
         Signing::Plain},
        {"no phone number", ENDPOINT(QV_ZPUserObject u; u.profile().account = "alice"; s.login(u, 0, c)), "user/login",
         withFields(loginFields(), {}), Signing::Plain},
        {"missing texts", ENDPOINT(QV_ZPUserObject u; u.profile().phone = "(null)"; u.profile().model = "<null>"; u.profile().areaCode = json::array();
                                   s.login(u, 0, c)),
         "user/login", withFields(loginFields(), {}), Signing::Plain},
    });
}

TEST_F(SignInTest, AreaGoesOnlyWithTheClusterSwitch) {
    // A null stored means that the area is removed from the defaults. In the expected columns no
    // value means that the field must be absent, whereas "" means that it is sent empty.
    struct Row {
        bool clusterOn;
        const char* stored;
        std::optional<std::string> loginArea;
        std::optional<std::string> autoArea;
    };
    // With the switch on and nothing stored the two logins differ: the full login sends an empty
    // area, the automatic one leaves the field out. With the switch off a stored area must not be
    // sent by either.
    const Row rows[] = {
        {false, "CN-south", std::nullopt, std::nullopt},
        {true, nullptr, "", std::nullopt},
        {true, "CN-south", "CN-south", "CN-south"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("cluster ") + (row.clusterOn ? "on" : "off"));
        cluster(row.clusterOn);
        if (row.stored)
            storeArea(row.stored);
        else
            platform::UserDefaults::standard().remove("kLocationArea");
        // The automatic login takes its token from this store and sends nothing without one, so
        // each round puts it in place again.
        platform::SecureStore::app().set("myToken", kToken);
        check({"login", ENDPOINT(QV_ZPUserObject u; s.login(u, 0, c)), "user/login",
               withFields(loginFields(), {{"area", row.loginArea}}), Signing::Plain});
        // The expectation sits inside the call, so the return value is checked as well as the
        // request.
        check({"automatic login", ENDPOINT(EXPECT_TRUE(s.autoLogin(c))), "user/login/auto",
               withFields(autoFields(), {{"area", row.autoArea}}), Signing::User});
    }
}

TEST_F(SignInTest, AutoLoginWithoutTokenSendsNothing) {
    // An empty token must be treated like a missing one: autoLogin returns false and no request
    // goes out.
    for (const auto& stored : {std::optional<std::string>(), std::optional<std::string>("")}) {
        if (stored)
            platform::SecureStore::app().set("myToken", *stored);
        else
            platform::SecureStore::app().remove("myToken");
        check({"no token", ENDPOINT(EXPECT_FALSE(s.autoLogin(c)))});
    }
}

TEST_F(SignInTest, LogoutAndOfflineReportStoreTheOfflineTime) {
    // Logout takes the phone number and model from the signed-in user's record, while the area
    // code comes from its argument.
    server().myself->profile().telephone = "13800000000";
    server().myself->profile().model = "PC";
    check({"logout", ENDPOINT(s.logout("86", c)), "user/logout",
           {{"access_token", kToken},
            {"telephone", md5Of("13800000000")},
            {"areaCode", "86"},
            {"userId", kUser},
            {"model", "PC"},
            {"appId", platform::AppInfo::bundleIdentifier()},
            {"deviceKey", "ios"}}});
    // The key ends in the user id, so each account on the device keeps its own time. The value is
    // cut to whole seconds: a clock at 1000.5 stores 1000.
    EXPECT_EQ(platform::UserDefaults::standard().integer(std::string("lastOfflineTime_") + kUser),
              static_cast<int64_t>(std::floor(clock->wallNow())));

    // Moving the clock makes sure that the offline report writes a new time and the check can't
    // pass on the one left by logout. The server's own lastOfflineTime keeps the fraction that the
    // stored value loses.
    clock->advance(100.75);
    check({"offline report", ENDPOINT(s.outTime(c)), "user/outtime", {{"access_token", kToken}, {"userId", kUser}}});
    EXPECT_EQ(platform::UserDefaults::standard().integer(std::string("lastOfflineTime_") + kUser),
              static_cast<int64_t>(std::floor(clock->wallNow())));
    EXPECT_DOUBLE_EQ(server().lastOfflineTime, clock->wallNow());
}

// Feeds a login reply straight into doLoginOK and follows what comes of it: first the state that
// is set before the call returns, then the requests that go out by themselves for push tokens,
// address book and, after a delay, the channel id.
TEST_F(SignInTest, FullSignIn) {
    auto& defaults = platform::UserDefaults::standard();
    // Both push tokens are already on the device, so signing in has to upload each of them with
    // the new access token.
    defaults.set("voipToken", "voip-aa11");
    defaults.set("apnsToken", "apns-bb22");
    defaults.set("kLocalLanguage", "en");
    http.reply("POST", "/user/apns/setToken", TestReply::json(R"({"resultCode":1})"));
    http.reply("POST", "/user/channelId/set", TestReply::json(R"({"resultCode":1})"));
    http.reply("POST", "/addressBook/upload", TestReply::json(R"({"resultCode":1})"));
    platform::FileSystem::createDirectories(platform::AppPaths::library());
    // One contact a line, number and name parted by a tab. The input also has an empty line, which
    // must be skipped, and a number with spaces around it and no name, which must be trimmed and
    // kept.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::PhoneContacts::filePath(),
                                                      "13900000001\tBob\n\n 13900000002 \n"));
    // Clears what the fixture has set up, so that the checks below can only be met by doLoginOK.
    server().access_token.reset();
    server().isLogin = false;
    int posted = 0;
    const ZPServer* postedBy = nullptr;
    auto observer = platform::observe(
        zpserver::kLoginNotification, [&](ZPServer* const& by) {
            ++posted;
            postedBy = by;
        });

    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = kUser;
    user->profile().password = kDigest;
    user->profile().telephone = "13800000000";
    user->profile().areaCode = 86;
    // The id comes as a number here but has to end up as text in the defaults. The reply holds no
    // password or phone number; those come from the user record passed along with it.
    const json reply = {{"userId", 10042},      {"access_token", kNewToken}, {"salt", "s4lt-1"},
                        {"nickname", "Alice"}, {"login", {{"offlineTime", 1700000000}}}};
    server().doLoginOK(reply, user);

    EXPECT_TRUE(server().isLogin);
    EXPECT_EQ(server().access_token, kNewToken);
    EXPECT_EQ(platform::SecureStore::app().get("myToken"), kNewToken);
    EXPECT_EQ(platform::SecureStore::app().get("myUserPassword"), kDigest);
    EXPECT_EQ(platform::SecureStore::shared().get("myShareExtensionToken"), kNewToken);
    EXPECT_EQ(platform::SecureStore::shared().get("myShareExtensionPassword"), kDigest);
    EXPECT_EQ(defaults.string("myUserId"), kUser);
    EXPECT_EQ(platform::SharedContainer::defaults().string("myShareExtensionUserId"), kUser);
    EXPECT_EQ(defaults.string("myUserPasswordSalt"), "s4lt-1");
    EXPECT_EQ(defaults.string("myUserAreacode"), "86");
    EXPECT_EQ(defaults.string("myUserNickname"), "Alice");
    // No offline time was stored for this user beforehand, so the one in the reply is used.
    // ReplyValuesCopiedIntoTheRecord covers the case where a stored one wins.
    EXPECT_DOUBLE_EQ(server().lastOfflineTime, 1700000000.0);
    // The token and the digest may lie only in the secure stores. Searching all other files also
    // catches a copy that slips into the user defaults or another file.
    for (const auto& file : readableFiles()) {
        const std::string text = contentsOf(file);
        EXPECT_EQ(text.find(kNewToken), std::string::npos) << file;
        EXPECT_EQ(text.find(kDigest), std::string::npos) << file;
    }

    auto me = QV_ZPUserObject::sharedUserInstance();
    const std::string u = kUser;
    // Signing in must leave records for the fixed accounts and for the user's other devices, whose
    // ids are the user id with a suffix.
    for (const auto& id : std::vector<std::string>{"10000", "1100", "10001", "10002", u + "_android", u + "_pc",
                                                   u + "_mac", u + "_web"})
        EXPECT_NE(me->getUserById(id), nullptr) << id;
    EXPECT_TRUE(platform::FileSystem::isDirectory(platform::AppPaths::tmp() + "/" + kUser));
    EXPECT_TRUE(server().multipleLogin);
    EXPECT_TRUE(server().addressBook);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(postedBy, &server());

    // Both tokens go to the same path as separate requests, so the wait is for two of them.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return http.requestsTo("/user/apns/setToken").size() == 2; },
                                                   kPatienceSeconds));
    // A set, since the order in which the two requests arrive is of no concern. Pairing token and
    // flag makes sure that only the VoIP token is marked with "1".
    std::set<std::pair<std::string, std::string>> pushTokens;
    for (const auto& r : http.requestsTo("/user/apns/setToken")) {
        std::map<std::string, std::string> f(r.form.begin(), r.form.end());
        EXPECT_EQ(f["access_token"], kNewToken);
        pushTokens.emplace(f["token"], f["isVoip"]);
    }
    EXPECT_EQ(pushTokens, (std::set<std::pair<std::string, std::string>>{{"voip-aa11", "1"}, {"apns-bb22", "0"}}));

    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !http.requestsTo("/addressBook/upload").empty(); },
                                                   kPatienceSeconds));
    const RecordedRequest upload = http.requestsTo("/addressBook/upload").front();
    const std::map<std::string, std::string> uploaded(upload.form.begin(), upload.form.end());
    // Keyed by the number with the area code in front; a name without a
    // last name ends in its space.
    EXPECT_EQ(json::parse(uploaded.at("uploadJsonStr")),
              json::parse(R"([{"toTelephone":"8613900000001","toRemarkName":"Bob "},
                              {"toTelephone":"8613900000002","toRemarkName":" "}])"));

    // The channel id is due two seconds after the login by the test's clock. At 1.9 nothing may
    // have been sent, and the further 0.1 reaches 2.0 and sets it off.
    clock->advance(1.9);
    EXPECT_TRUE(http.requestsTo("/user/channelId/set").empty());
    clock->advance(0.1);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !http.requestsTo("/user/channelId/set").empty(); },
                                                   kPatienceSeconds));
    const RecordedRequest channel = http.requestsTo("/user/channelId/set").front();
    std::map<std::string, std::string> f(channel.form.begin(), channel.form.end());
    EXPECT_EQ(f["channelId"], platform::PushService::channelId());
    EXPECT_EQ(f["access_token"], kNewToken);
}

TEST_F(SignInTest, SaltIsStoredOrRemoved) {
    struct Row {
        const char* label;
        json salt;
        std::optional<std::string> stored;
    };
    // Only a text that isn't empty is stored. In the other three rows the salt of an earlier login
    // must go, as a stale one would not belong to the new reply. A null json marks the row in
    // which the key is left out of the reply.
    const Row rows[] = {{"text", "pepper", "pepper"}, {"absent", json(), std::nullopt},
                        {"empty", "", std::nullopt}, {"wrong type", json::array({1}), std::nullopt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // An old value is put back in each round, so that a removal can be told from a salt that
        // was never there.
        platform::UserDefaults::standard().set("myUserPasswordSalt", "old");
        json reply = {{"userId", kUser}};
        if (!row.salt.is_null()) reply["salt"] = row.salt;
        server().doSaveUser(reply);
        EXPECT_EQ(platform::UserDefaults::standard().string("myUserPasswordSalt"), row.stored);
    }
}

TEST_F(SignInTest, ReplyValuesCopiedIntoTheRecord) {
    auto& me = *server().myself;
    // A time already stored for this user takes precedence over the reply's offlineTime, hence
    // 1600000000 and not 1700000000 below.
    platform::UserDefaults::standard().setInteger("lastOfflineTime_777", 1600000000);
    server().doSaveUser({{"userId", "777"},
                         {"login", {{"offlineTime", 1700000000}}},
                         {"settings", {{"isEncrypt", 1}, {"chatRecordTimeOut", 7.5}}},
                         {"sex", 1}});
    EXPECT_EQ(me.userId, "777");
    // The reply names no account, so the user id takes its place. In the same way a missing
    // birthday becomes 0.
    EXPECT_EQ(me.profile().account, "777");
    EXPECT_DOUBLE_EQ(server().lastOfflineTime, 1600000000.0);
    // Settings arrive as numbers but are kept as text, 7.5 without added digits.
    EXPECT_EQ(me.profile().isEncrypt, "1");
    EXPECT_EQ(me.chatRecordTimeOut, "7.5");
    EXPECT_EQ(me.profile().birthday, 0.0);
    EXPECT_EQ(me.profile().sex, 1);

    // Wrong-typed values are ignored or cleared, never thrown on.
    server().doSaveUser({{"userId", json::array()}, {"login", "x"}, {"settings", 3}, {"birthday", "soon"},
                         {"account", "bob"}, {"sex", nullptr}});
    EXPECT_EQ(me.userId, "777");
    EXPECT_EQ(me.profile().account, "bob");
    EXPECT_TRUE(me.profile().sex.is_null());
    // A reply that isn't an object at all must be survived too.
    server().doSaveUser(json::array());
    server().doLoginOK(nullptr, nullptr);
    EXPECT_TRUE(server().isLogin);
}

TEST_F(SignInTest, UserIdFolderStaysInsideTmp) {
    const std::string tmp = platform::AppPaths::tmp();
    // Ids that, joined to the tmp path as they are, would climb out of it, nest a folder or hold a
    // zero byte. That one needs its length given, because a plain literal would end at "ev".
    const std::string ids[] = {"../evil", "..", "a/b", std::string("ev\0il", 5), "/abs"};
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        server().doLoginOK({{"userId", id}}, nullptr);
        EXPECT_FALSE(platform::FileSystem::exists(home() + "/evil"));
        EXPECT_FALSE(platform::FileSystem::exists(tmp + "/a"));
        EXPECT_FALSE(platform::FileSystem::exists(home() + "/abs"));
    }
    // An ordinary id must still get its folder, so refusing every id would not pass.
    server().doLoginOK({{"userId", "20001"}}, nullptr);
    EXPECT_TRUE(platform::FileSystem::isDirectory(tmp + "/20001"));
}

// The marks are entries in phoneDic, and they are filled in at login only if the user's phone
// number equals the specialAccountPhone setting.
TEST_F(SignInTest, SpecialAccountGetsItsPhoneMarks) {
    BuildSettings::shared().set("specialAccountPhone", "13705550142");
    struct Row {
        const char* telephone;
        bool marked;
    };
    for (const Row row : {Row{"13705550142", true}, Row{"13800000000", false}}) {
        SCOPED_TRACE(row.telephone);
        auto me = QV_ZPUserObject::sharedUserInstance();
        // The number has to be among the stored phones before the login, since that is where the
        // marks are expected to come from.
        ASSERT_TRUE(me->insertPhone("10086", 1700000000));
        // The same user object serves both rounds. Without clearing, the mark from the first row
        // would still be there in the second, which expects none.
        me->profile().phoneDic.clear();
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userId = kUser;
        user->profile().telephone = row.telephone;
        // The empty reply leaves the phone number to come from the user record alone.
        server().doLoginOK(json::object(), user);
        EXPECT_EQ(me->profile().phoneDic.count("10086"), row.marked ? 1u : 0u);
    }
}
