// The signed-in user's profile: the fetch over the loopback API, the saved
// document and its load at the next start, the defaults, and bad input.

#include "../networkRequest/ApiTestSupport.h"
#include "FriendTestSupport.h"
#include "HttpTestServer.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "PropertyList.h"
#include "TestPaths.h"

#include <sys/stat.h>

using nlohmann::json;

namespace {

// A user object with every key the profile reads.
json fullUserObject() {
    // Numbers, texts and flags are mixed on purpose, because the tests check the conversions.
    // "showLastLoginTime" stands here twice with different meanings: 1 inside "settings" is a
    // switch, while 1699990000 at the top level is a time. "questions" is a list with one object,
    // and its "a" entry is the answer that must not reach the disk.
    return {
        {"userId", 10050},
        {"account", "neo01"},
        {"active", 1},
        {"anonymous", 0},
        {"areaCode", "86"},
        {"areaId", 440305},
        {"attCount", 12},
        {"birthday", 946684800},
        {"carrier", "CMCC"},
        {"cityId", 440300},
        {"countryId", 86},
        {"createTime", 1600000000},
        {"description", "about me"},
        {"fansCount", 3},
        {"friendsCount", 42},
        {"idcard", "110101199001011234"},
        {"idcardUrl", "http://img.local/id.jpg"},
        {"isAddFirend", 1},
        {"isAuth", 1},
        {"isCreateRoom", 1},
        {"isPasuse", 0},
        {"level", 5},
        {"loc", {{"lat", 22.54}, {"lng", 114.05}}},
        {"loginIp", "10.0.0.8"},
        {"modifyTime", 1690000000},
        {"msgNum", 2},
        {"myInviteCode", "INV42"},
        {"name", "Thomas"},
        {"nickname", "Neo 🕶"},
        {"desc", "follow the white rabbit"},
        {"num", 7},
        {"offlineNoPushMsg", 0},
        {"onlinestate", 1},
        {"payPassword", "1"},
        {"phone", "13800000000"},
        {"phoneToLocation", "Shenzhen"},
        {"provinceId", 440000},
        {"regInviteCode", "REG1"},
        {"role", {1, 3}},
        {"serInviteCode", "SER1"},
        {"setAccountCount", 1},
        {"friends", {{"blacklist", 0}, {"remarkName", "The One"}}},
        {"settings",
         {{"allowAtt", 1},
          {"allowGreet", 1},
          {"chatRecordTimeOut", 7},
          {"closeTelephoneFind", 0},
          {"friendFromList", "1,2"},
          {"friendsVerify", 1},
          {"isEncrypt", 1},
          {"isKeepalive", 1},
          {"isTyping", 1},
          {"isUseGoogleMap", 0},
          {"isVibration", 1},
          {"multipleDevices", 1},
          {"nameSearch", 1},
          {"openService", true},
          {"phoneSearch", 1},
          {"showLastLoginTime", 1},
          {"showTelephone", 0}}},
        {"sex", 1},
        {"showLastLoginTime", 1699990000},
        {"status", 1},
        {"telephone", "8613800000000"},
        {"totalConsume", "10.50"},
        {"totalRecharge", "100.00"},
        {"userKey", "uk-0123456789"},
        {"userType", 1},
        {"vip", 2},
        {"questions", {{{"q", "pet"}, {"a", "cat"}}}},
        {"redPacketVip", 1},
        {"password", "digest-from-server"},
    };
}

} // namespace

// Fixture that runs the profile code against a local HTTP server. Shared singletons are reset
// around each test, since a record or device left by one test would otherwise be seen by the next.
class ProfileTest : public ApiTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the lines below already use the shared server
        // object and its user record.
        ApiTest::SetUp();
        ZPSharedDatabaseCopy::resetForTesting();
        ZPDevice::resetForTesting();
        platform::UserDefaults::standard().set("kLocalLanguage", "en");
        QV_ZPConstant::sharedConstant().resetlocalized();
        // Points the API at the local server, so the profile fetch arrives there as a POST to
        // /user/get.
        server().config->apiUrl = http.url("/config");
        me()->userId = "10050";
        // Gives the record a password of its own, so a test can tell whether the "password" field
        // of a reply overwrites it.
        me()->profile().password = "5f933566e6a228758725650790720349";
        server().access_token = "token-0123456789";
        // Records each change of the progress indicator in order. One clean fetch must leave
        // exactly true, then false.
        AppDelegateHooks::shared().setProgressIndicatorVisible = [this](bool shown) { indicator.push_back(shown); };
    }
    void TearDown() override {
        ZPSharedDatabaseCopy::resetForTesting();
        ApiTest::TearDown();
    }

    std::shared_ptr<QV_ZPUserObject> me() { return server().myself; }
    static std::string text(const char* key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }
    static std::string documentPath() { return QV_ZPUserObject::profileDocumentPath(); }
    // Yields a null JSON value when the document is missing or can't be parsed, so a test should
    // check for an object before it looks up keys.
    static json document() { return platform::PropertyList::readFile(documentPath()).value_or(json()); }

    // What the completion block received. A status of -1 means that the block has not run yet; the
    // tests see 0 for success, 1 for a refused or unusable reply and 2 for a lost connection.
    struct Outcome {
        int status = -1;
        json dict;
        std::string error;
    };
    // Fetches the profile and waits for the block.
    Outcome fetch(TestReply reply) {
        // The reply must be in place before the request goes out.
        http.reply("POST", "/user/get", std::move(reply));
        Outcome outcome;
        me()->getCurrentUser();
        // The block is set after the fetch has started, which relies on the answer being delivered
        // only once the main run loop turns below. It refers to the local outcome, so it must not
        // run after this method returns; code that later starts a fetch directly has to set its
        // own block first.
        me()->setComplete([&outcome](int status, const json& dict, const ZPConnectionError* error) {
            outcome.status = status;
            outcome.dict = dict;
            outcome.error = error ? error->localizedDescription : "";
        });
        // Waits for the status to leave -1. EXPECT is used because ASSERT can't be used in a
        // function that returns a value; on a timeout the caller gets status -1 and fails its own
        // check.
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return outcome.status >= 0; }, kPatienceSeconds));
        return outcome;
    }
    // A new process on the same home: the shared record is made again and
    // loads the document.
    std::shared_ptr<QV_ZPUserObject> restart() {
        // The old shared objects have to go before the app is reopened, or the record returned
        // below would be the one still in memory and nothing would be proved about the document.
        resetApiSharedObjects();
        reopenApp();
        return QV_ZPUserObject::sharedUserInstance();
    }

    HttpTestServer http;
    std::vector<bool> indicator;
};

TEST_F(ProfileTest, AFetchedProfileIsKeptAndSavedWithoutSecrets) {
    const auto outcome = fetch(TestReply::json(json{{"resultCode", 1}, {"data", fullUserObject()}}.dump()));
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.dict.at("nickname"), "Neo 🕶");
    // Takes the latest request to this path, whose form must carry both the user id and the token
    // set in SetUp.
    const auto request = http.requestsTo("/user/get").back();
    EXPECT_EQ(request.formValue("userId"), "10050");
    EXPECT_EQ(request.formValue("access_token"), "token-0123456789");
    EXPECT_EQ(indicator, (std::vector<bool>{true, false}));

    auto& mine = *me();
    // The fetch fills the shared record in place; it doesn't put a new one there.
    EXPECT_EQ(&mine, QV_ZPUserObject::sharedUserInstance().get());
    EXPECT_EQ(mine.userId, "10050");
    EXPECT_EQ(mine.userNickname, "Neo 🕶");
    EXPECT_EQ(mine.describe, "about me");
    EXPECT_EQ(mine.profile().friendCount, 42);
    EXPECT_EQ(mine.profile().birthday, 946684800.0);
    // The top-level number becomes the time and the switch from "settings" becomes the flag,
    // although both come under the same key.
    EXPECT_EQ(mine.profile().lastLoginTime, 1699990000);
    EXPECT_TRUE(mine.profile().showLastLoginTime);
    // The reply holds the number 7; the record keeps it as text.
    EXPECT_EQ(mine.chatRecordTimeOut, "7");
    // The block state and the remark name come from the nested "friends" object.
    EXPECT_EQ(mine.profile().isBeenBlack, 0);
    EXPECT_EQ(mine.remarkName, "The One");
    EXPECT_EQ(mine.profile().password, "5f933566e6a228758725650790720349"); // not the server's field

    const json saved = document();
    // Stops here if nothing was saved, since the lookups below need an object.
    ASSERT_TRUE(saved.is_object());
    for (const char* secret : {"password", "payPassword", "userKey"}) EXPECT_FALSE(saved.contains(secret)) << secret;
    EXPECT_EQ(saved.at("nickname"), "Neo 🕶");
    // The birthday is written as whole seconds in text form, not as a number.
    EXPECT_EQ(saved.at("birthday"), "946684800");
    // The reply carries 17 settings and the document 18, so the writer puts out its own set of
    // keys and not a copy of what was received.
    EXPECT_EQ(saved.at("settings").size(), 18u);
    // Only the owner of the file may read or write it.
    EXPECT_EQ(zpchat::testing::fileMode(documentPath()), 0600u);
    // The raw bytes are searched as well, because a check by key would miss a secret stored under
    // another name.
    const auto bytes = platform::FileSystem::readFile(documentPath()).value_or("");
    EXPECT_EQ(bytes.find("5f933566e6a228758725650790720349"), std::string::npos);
    EXPECT_EQ(bytes.find("uk-0123456789"), std::string::npos);
    // Security-question answers stay on the server; the question ids stay.
    EXPECT_EQ(bytes.find("<string>cat</string>"), std::string::npos);
    // Only the "a" entry is taken out; the question itself survives.
    EXPECT_EQ(saved.at("questions"), json::array({{{"q", "pet"}}}));

    // The next start loads it back: every field equal but the ones never saved.
    json profileBefore = mine.objectToDictionary();
    // Both dictionaries are taken before the restart, which replaces the record that "mine" refers
    // to.
    json rowBefore = mine.toDictionary();
    // The answers are removed from the expected values too, since the document never held them and
    // the loaded record can't have them.
    for (json* before : {&profileBefore, &rowBefore})
        for (auto& question : (*before)["questions"]) question.erase("a");
    auto loaded = restart();
    // A different address proves that the record was made again, so equal fields can only have
    // come from the document.
    ASSERT_NE(loaded.get(), &mine);
    EXPECT_EQ(loaded->objectToDictionary(), profileBefore);
    EXPECT_EQ(loaded->toDictionary(), rowBefore);
    EXPECT_EQ(loaded->describe, "about me");
    EXPECT_EQ(loaded->profile().friendCount, 42);
    EXPECT_EQ(loaded->profile().idCard, "110101199001011234");
    EXPECT_EQ(loaded->timeCreate, 1600000000.0);
    EXPECT_TRUE(loaded->profile().lastLoginTime.is_null()); // the document holds the setting, not the time
    EXPECT_TRUE(loaded->profile().showLastLoginTime);
    // The secrets come back unset in two forms: the password as an empty text, the other two as
    // null.
    EXPECT_EQ(loaded->profile().password, "");
    EXPECT_TRUE(loaded->profile().payPassword.is_null());
    EXPECT_TRUE(loaded->profile().userKey.is_null());
}

TEST_F(ProfileTest, FailuresReachTheBlockAndLeaveTheProfile) {
    // A marker value: each failed fetch has to leave it as it is.
    me()->userNickname = "Before";
    struct Case {
        const char* name;
        TestReply reply;
        int status;
        std::size_t toasts;
    };
    // A reply that reports success but has a list in place of the user object counts as a failure
    // with status 1, like a refusal. Only the dropped connection gives 2.
    const Case cases[] = {
        {"refused", TestReply::json(R"({"resultCode":0,"resultMsg":"no such user"})"), 1, 1},
        {"no user object", TestReply::json(R"({"resultCode":1,"data":[1,2]})"), 1, 1},
        {"unreachable", TestReply::dropConnection(), 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The indicator list is cleared for each case, but the toast list is not.
        indicator.clear();
        const auto outcome = fetch(c.reply);
        EXPECT_EQ(outcome.status, c.status);
        // This is a running total, so the 1 in each row means that only the first failure adds a
        // toast and the later two add none.
        EXPECT_EQ(shell.toasts.size(), c.toasts);
        EXPECT_EQ(indicator, (std::vector<bool>{true, false}));
        EXPECT_EQ(me()->userNickname, "Before");
        // A failed fetch must not create the document, or the next start would load it.
        EXPECT_FALSE(platform::FileSystem::exists(documentPath()));
    }
    EXPECT_EQ(shell.toasts.front(), "no such user");

    // A later fetch without a new block calls the previous one again.
    int calls = 0;
    // Replaces the block left by the last fetch() call, which refers to an outcome that no longer
    // exists.
    me()->setComplete([&](int, const json&, const ZPConnectionError*) { ++calls; });
    http.reply("POST", "/user/get", TestReply::json(R"({"resultCode":0})"));
    // Two fetches share the one block, so the count must reach 2. The wait below also ensures that
    // both have finished before "calls" goes out of scope.
    me()->getCurrentUser();
    me()->getCurrentUser();
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return calls == 2; }, kPatienceSeconds));
}

TEST_F(ProfileTest, TheLoaderReadsWhatTheWriterStores) {
    // A profile that has the document's own names only where the server's
    // names differ, and a record that never had a birthday.
    auto& mine = *me();
    mine.objectFromServerDictionary({{"userId", "10050"}, {"nickname", "Neo"}});
    // A missing birthday is written as "0" and therefore loads as 0.0: the difference between
    // unset and zero is lost on the way through the document.
    mine.profile().birthday.reset();
    mine.timeCreate = 123.0;
    mine.describe = "note";
    mine.profile().friendCount = "5";
    mine.profile().idCard = "X1";
    mine.profile().idCardUrl = "http://img.local/x1.jpg";
    mine.profile().chatSyncTimeLen = "30";
    // The switch and the time are both set, so the checks below can show which of them the
    // document's "showLastLoginTime" holds: it is the switch, stored as 1, and the time is null
    // after loading.
    mine.profile().showLastLoginTime = true;
    mine.profile().lastLoginTime = 1699990000;
    clock->advance(1000);
    ASSERT_TRUE(mine.saveCurrentUser());
    EXPECT_EQ(document().at("birthday"), "0");
    EXPECT_EQ(document().at("showLastLoginTime"), 1);

    auto loaded = restart();
    // Each value was set directly on the record, so a writer and a loader that disagree on a key
    // name would lose it here.
    EXPECT_EQ(loaded->timeCreate, 123.0);
    EXPECT_EQ(loaded->describe, "note");
    EXPECT_EQ(loaded->profile().friendCount, "5");
    EXPECT_EQ(loaded->profile().idCard, "X1");
    EXPECT_EQ(loaded->profile().idCardUrl, "http://img.local/x1.jpg");
    EXPECT_EQ(loaded->profile().chatSyncTimeLen, "30");
    EXPECT_TRUE(loaded->profile().showLastLoginTime);
    EXPECT_TRUE(loaded->profile().lastLoginTime.is_null());
    EXPECT_EQ(loaded->profile().birthday, 0.0);
}

TEST_F(ProfileTest, ASaveOfTheRowDictionaryKeepsNicknameAndSettings) {
    auto& mine = *me();
    mine.objectFromServerDictionary(fullUserObject());
    // What the app shell saves when it ends.
    ASSERT_TRUE(mine.saveCurrentUser(mine.toDictionary()));
    const json saved = document();
    // The row dictionary calls the nickname "userNickname", whereas the profile dictionary uses
    // "nickname"; the loader has to accept either.
    EXPECT_EQ(saved.at("userNickname"), "Neo 🕶");
    EXPECT_FALSE(saved.contains("payPassword"));

    // Taken before the restart as the expected value. The settings must survive even though the
    // save was given the row dictionary and not the profile one.
    const json settingsBefore = mine.objectToDictionary().at("settings");
    auto loaded = restart();
    EXPECT_EQ(loaded->userNickname, "Neo 🕶");
    EXPECT_EQ(loaded->objectToDictionary().at("settings"), settingsBefore);
    EXPECT_EQ(loaded->profile().isEncrypt, 1);
    EXPECT_TRUE(loaded->profile().isKeepalive);
    EXPECT_EQ(loaded->chatRecordTimeOut, "7");

    // A document written as the bare row dictionary (no "nickname", no
    // "settings") still gives the nickname.
    ASSERT_TRUE(platform::PropertyList::writeFile(documentPath(), {{"userId", "10050"}, {"userNickname", "Trinity"}}));
    // The document was written directly here, past saveCurrentUser, so nothing could be added to
    // it on the way.
    loaded = restart();
    EXPECT_EQ(loaded->userNickname, "Trinity");
    // With no settings in the document, the flag falls back to false.
    EXPECT_FALSE(loaded->profile().isKeepalive);
}

TEST_F(ProfileTest, MissingAndMalformedValues) {
    auto& mine = *me();
    // Each value has the wrong type or is unusable, and each must end in a default without
    // disturbing the others. The numeric id 10051 is the exception: it is good input and becomes
    // the text "10051".
    mine.objectFromServerDictionary({{"userId", 10051},
                                     {"nickname", {{"not", "text"}}},
                                     {"birthday", "garbage"},
                                     {"role", "admin"},
                                     {"loc", "here"},
                                     {"level", nullptr},
                                     {"sex", "(null)"},
                                     {"questions", {{"a", 1}}}});
    EXPECT_EQ(mine.userId, "10051");
    // An object can't serve as a nickname, so the localized default is used, as it is for the
    // absent description.
    EXPECT_EQ(mine.userNickname, text("ZP_NickName"));
    EXPECT_EQ(mine.userDescription, text("ZP_GiftText"));
    EXPECT_EQ(mine.profile().birthday, 0.0);
    // A text in place of a list gives an empty list. The same holds for "questions", which is an
    // object here.
    EXPECT_EQ(mine.role.json(), json::array());
    EXPECT_TRUE(mine.profile().latitude.is_null());
    // A JSON null gives 0 for the level, while the text "(null)" for the sex gives null.
    EXPECT_EQ(mine.profile().level, 0);
    EXPECT_TRUE(mine.profile().sex.is_null());
    EXPECT_EQ(mine.profile().questions, json::array());
    // Absent switches of this kind read as false, whereas the fields checked next stay null, so
    // "not known" can still be told from "off".
    EXPECT_FALSE(mine.profile().isKeepalive || mine.profile().openService || mine.profile().showLastLoginTime || mine.profile().showTelephone);
    EXPECT_TRUE(mine.profile().isEncrypt.is_null());
    EXPECT_TRUE(mine.profile().isBeenBlack.is_null());
    EXPECT_EQ(mine.remarkName, std::nullopt);

    const json written = mine.objectToDictionary();
    // Writing replaces unknown values with plain ones: a null block state becomes 0, a missing
    // remark name an empty text and a null sex 0.
    EXPECT_EQ(written.at("friends"), (json{{"blacklist", 0}, {"remarkName", ""}}));
    EXPECT_EQ(written.at("birthday"), "0");
    EXPECT_EQ(written.at("sex"), 0);

    // What the caller gives is written, without the secrets.
    ASSERT_TRUE(mine.saveCurrentUser({{"password", "p"}, {"payPassword", "1"}, {"userKey", "k"}, {"extra", 1}}));
    const json saved = document();
    // A key that the profile doesn't know is kept; the filter takes out the secrets and doesn't
    // limit the dictionary to known names.
    EXPECT_EQ(saved.at("extra"), 1);
    for (const char* secret : {"password", "payPassword", "userKey"}) EXPECT_FALSE(saved.contains(secret)) << secret;
    // A list is no dictionary, so the save is refused with false.
    EXPECT_FALSE(mine.saveCurrentUser(json::array({1})));

    // A document that is no property list, or no dictionary: the defaults.
    for (const std::string& bytes :
         {std::string("not a plist"), std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")}) {
        // The first text can't be parsed at all; the second is a well-formed property list whose
        // root is an array. Both must be treated like a missing document.
        ASSERT_TRUE(platform::FileSystem::writeAtomically(documentPath(), bytes));
        auto loaded = restart();
        EXPECT_EQ(loaded->userNickname, text("ZP_NickName"));
        EXPECT_EQ(loaded->profile().password, "");
    }
}
