// Applying configuration replies to the configuration record: the fields,
// "always" against "when present" keys, the XMPP node choice, the upload
// limit, and the object-storage and conference side effects.

#include "ApiTestSupport.h"
#include "AppInfo.h"
#include "ConferenceComponent.h"
#include "CosServices.h"
#include "QV_AppVersionUpdate.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace {

// Adds two helpers to the API client's fixture: a fresh configuration record and one large reply.
// The tests hand replies straight to getDataWithDict and read the record back, so no request is
// involved. Several also check state outside the record, such as stored defaults, object storage
// and conference options, which outlives a single record and has to be reset or overwritten where
// a test depends on it.
class ConfigApplyTest : public ApiTest {
protected:
    // A new record at its start values, so rows of a table cannot influence one another through
    // it. It is owned by a shared_ptr because the object-storage test locks a registration's
    // signatureProvider and expects to get this same object back.
    std::shared_ptr<QV_VersionManageTool> record() { return std::make_shared<QV_VersionManageTool>(); }

    // Mixes numbers, numeric text and booleans on purpose, for example videoMeeting as "4" beside
    // audioMeeting as 3, so that conversions are exercised. It carries no nodesInfoList, which
    // makes XMPPHost the host in use, and its isOpenOSStatus of 0 means osType 2 alone registers
    // no object storage.
    static json fullReply() {
        return json::parse(R"({
          "displayRedPacket": 1, "isDelAfterReading": 0, "iosVersion": "2.1.0",
          "ios": {"versionRemark": "fixes", "disableVersion": "0.9", "message": ""},
          "money": {"audioMeeting": 3, "videoMeeting": "4", "intro": 5, "login": 6, "share": 7,
                    "videoMaxLen": 60, "audioMaxLen": 30, "isCanChange": 1},
          "isNodesStatus": 1, "isOpenRegister": "1",
          "ftpHost": "ftp.example.test", "ftpUsername": "ftp-user-7", "ftpPassword": "ftp-pass-9",
          "buyUrl": "http://buy.test", "softUrl": "http://soft.test", "shareUrl": "http://share.test",
          "helpUrl": "http://help.test", "uploadUrl": "http://upload.test/",
          "osType": 2, "osAppId": "1250000000", "isOpenOSStatus": 0,
          "bucketName": "media", "endPoint": "cos.example.test", "location": "ap-guangzhou",
          "downloadUrl": "http://dl.test/", "downloadAvatarUrl": "http://avatar.test/",
          "XMPPDomain": "im.test", "XMPPHost": "xmpp.test", "meetingHost": "meet.test",
          "website": "http://site.test", "jitsiServer": "https://conf.test",
          "fileValidTime": 7, "XMPPTimeout": 200, "xmppPingTime": 30,
          "isOpenSMSCode": true, "isOpenReceipt": 1, "iosDisable": "0.9", "isOpenCluster": 0,
          "appleId": "123456", "companyName": "Example", "copyright": "(c) Example",
          "hideSearchByFriends": 1, "nicknameSearchUser": 0, "regeditPhoneOrName": 2,
          "registerInviteCode": 1, "isCommonFindFriends": 0, "isCommonCreateGroup": 1,
          "isOpenPositionService": 0, "headBackgroundImg": "http://img.test/h.png",
          "isThirdPartyLogins": 1, "isQestionOpen": 1,
          "tabBarConfigList": {"tabBarName": "Web", "tabBarLinkUrl": "http://tab.test"},
          "isWithdrawToAdmin": 1, "minWithdrawToAdmin": 10.5, "uploadMaxSize": 25,
          "isUserSignRedPacket": 0, "transferRate": "0.6", "yunPayStatus": 1, "aliPayStatus": 0,
          "wechatPayStatus": 1, "hmPayStatus": 0, "hmWithdrawStatus": 1, "aliWithdrawStatus": 0,
          "wechatWithdrawStatus": 1, "aliLoginStatus": 0, "qqLoginStatus": 1, "wechatLoginStatus": 0,
          "isOpenTwoBarCode": 1, "isOpenTelnum": 0, "isAudioStatus": 1, "maxSendRedPagesAmount": 200,
          "wechatLoginAppId": "wx123", "qqLoginAppId": "qq456"
        })");
    }
};

using Read = std::function<json(const QV_VersionManageTool&)>;
// One row of a field table. The reader turns a member of whatever C++ type into json, so that
// strings, integers, booleans and raw json values fit the same table.
struct FieldCase {
    const char* name;
    // Receives the record as const, so a lookup such as tabBarConfigList["tabBarName"] cannot
    // create the key: the key must already be there.
    Read read;
    // Json equality respects the kind of value: "1" does not equal 1, and true does not equal 1.
    // The type written here is therefore part of the check.
    json expected;
};

} // namespace

// State before any reply. Port 0 and upload limit 0 are not usable settings: applying even an
// empty reply turns them into 5222 and 40, as later tests show.
TEST_F(ConfigApplyTest, StartValues) {
    auto r = record();
    EXPECT_EQ(r->version, platform::AppInfo::shortVersion());
    EXPECT_EQ(r->apiUrl, BuildSettings::shared().string("defaultConfigUrl"));
    EXPECT_EQ(r->XMPPTimeout, 180);
    EXPECT_EQ(r->XMPPPingTime, 72);
    EXPECT_EQ(r->XMPPHostPort, 0);
    EXPECT_TRUE(r->nodesInfoList.is_null());
    EXPECT_EQ(r->uploadMaxSize, 0);
}

// Applies one reply to a fresh record, then checks the record by table and, after that, what the
// same call wrote elsewhere.
TEST_F(ConfigApplyTest, AReplySetsEveryKindOfField) {
    auto r = record();
    r->getDataWithDict(fullReply());

    // Rows marked "as text" or "as received" pin the stored type. osType arrives as the number 2
    // and is kept as "2", while isOpenRegister arrives as "1" and stays text, and isNodesStatus
    // stays the number 1.
    const FieldCase cases[] = {
        {"isDelAfterReading (as text)", [](auto& c) { return json(c.isDelAfterReading); }, "0"},
        {"theNewVersion", [](auto& c) { return json(c.theNewVersion); }, "2.1.0"},
        {"versionRemark", [](auto& c) { return json(c.versionRemark); }, "fixes"},
        {"disableVersion", [](auto& c) { return json(c.disableVersion); }, "0.9"},
        {"money_audioMeeting", [](auto& c) { return json(c.money_audioMeeting); }, 3},
        {"money_videoMeeting (text)", [](auto& c) { return json(c.money_videoMeeting); }, 4},
        {"money_intro", [](auto& c) { return json(c.money_intro); }, 5},
        {"money_login", [](auto& c) { return json(c.money_login); }, 6},
        {"money_share", [](auto& c) { return json(c.money_share); }, 7},
        {"videoMaxLen", [](auto& c) { return json(c.videoMaxLen); }, 60},
        {"audioMaxLen", [](auto& c) { return json(c.audioMaxLen); }, 30},
        {"isCanChange", [](auto& c) { return json(c.isCanChange); }, true},
        {"isNodesStatus", [](auto& c) { return c.isNodesStatus; }, 1},
        {"isOpenRegister (as received)", [](auto& c) { return c.isOpenRegister; }, "1"},
        {"ftpHost", [](auto& c) { return json(c.ftpHost); }, "ftp.example.test"},
        {"helpUrl", [](auto& c) { return json(c.helpUrl); }, "http://help.test"},
        {"uploadUrl", [](auto& c) { return json(c.uploadUrl); }, "http://upload.test/"},
        {"osType (as text)", [](auto& c) { return json(c.osType); }, "2"},
        {"osAppId", [](auto& c) { return c.osAppId; }, "1250000000"},
        {"bucketName", [](auto& c) { return c.bucketName; }, "media"},
        {"endPoint", [](auto& c) { return c.endPoint; }, "cos.example.test"},
        {"location", [](auto& c) { return c.location; }, "ap-guangzhou"},
        {"downloadUrl", [](auto& c) { return json(c.downloadUrl); }, "http://dl.test/"},
        {"downloadAvatarUrl", [](auto& c) { return json(c.downloadAvatarUrl); }, "http://avatar.test/"},
        {"XMPPDomain", [](auto& c) { return json(c.XMPPDomain); }, "im.test"},
        {"XMPPHost (no node list)", [](auto& c) { return json(c.XMPPHost); }, "xmpp.test"},
        {"XMPPHostPort", [](auto& c) { return json(c.XMPPHostPort); }, 5222},
        {"meetingHost", [](auto& c) { return json(c.meetingHost); }, "meet.test"},
        {"website", [](auto& c) { return json(c.website); }, "http://site.test"},
        {"jitsiServer", [](auto& c) { return json(c.jitsiServer); }, "https://conf.test"},
        {"fileValidTime", [](auto& c) { return c.fileValidTime; }, 7},
        {"XMPPTimeout", [](auto& c) { return json(c.XMPPTimeout); }, 200},
        {"XMPPPingTime (from xmppPingTime)", [](auto& c) { return json(c.XMPPPingTime); }, 30},
        {"isOpenSMSCode", [](auto& c) { return c.isOpenSMSCode; }, true},
        {"iosDisable", [](auto& c) { return json(c.iosDisable); }, "0.9"},
        {"regeditPhoneOrName", [](auto& c) { return c.regeditPhoneOrName; }, 2},
        {"headBackgroundImg", [](auto& c) { return json(c.headBackgroundImg); }, "http://img.test/h.png"},
        {"tabBarConfigList", [](auto& c) { return c.tabBarConfigList["tabBarName"]; }, "Web"},
        {"minWithdrawToAdmin (as text)", [](auto& c) { return json(c.minWithdrawToAdmin); }, "10.5"},
        {"uploadMaxSize", [](auto& c) { return json(c.uploadMaxSize); }, 25},
        {"transferRate", [](auto& c) { return c.transferRate; }, "0.6"},
        {"wechatWithdrawStatus", [](auto& c) { return c.wechatWithdrawStatus; }, 1},
        {"isAudioStatus", [](auto& c) { return c.isAudioStatus; }, 1},
        {"maxSendRedPagesAmount", [](auto& c) { return c.maxSendRedPagesAmount; }, 200},
        {"wechatAppId (from wechatLoginAppId)", [](auto& c) { return json(c.wechatAppId); }, "wx123"},
        {"qqLoginAppId", [](auto& c) { return json(c.qqLoginAppId); }, "qq456"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(*r), c.expected) << c.name;

    // The red packet switch goes to the app delegate hooks instead of the record, and keeps the
    // number it arrived as.
    EXPECT_EQ(AppDelegateHooks::shared().isShowRedPacket, json(1));
    // These two addresses are also copied into the defaults suite of the app group, under the same
    // keys as in the reply.
    auto& shared = platform::UserDefaults::suite(platform::AppInfo::appGroupIdentifier());
    EXPECT_EQ(shared.string("uploadUrl"), "http://upload.test/");
    EXPECT_EQ(shared.string("downloadAvatarUrl"), "http://avatar.test/");
    const auto conference = platform::ConferenceComponent::defaultConferenceOptions();
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test:
    // the options may append to the address, but must start with it.
    EXPECT_EQ(conference.serverUrl.rfind("https://conf.test", 0), 0u) << conference.serverUrl;
    EXPECT_FALSE(conference.welcomePageEnabled);
}

// Two kinds of keys behave differently when a later reply lacks them: some fall back to an empty
// value, others keep what an earlier reply set. A new field belongs in one of the two tables
// below.
TEST_F(ConfigApplyTest, AlwaysKeysFollowTheLatestReplyAndOthersStay) {
    auto r = record();
    r->getDataWithDict(fullReply());
    // An empty object still counts as a valid reply, so it clears the first kind of keys. A null
    // or non-object reply, tested further down, leaves them alone.
    r->getDataWithDict(json::object());

    // Always read: gone with the key.
    const FieldCase emptied[] = {
        {"isDelAfterReading", [](auto& c) { return json(c.isDelAfterReading != "0"); }, true},
        {"theNewVersion", [](auto& c) { return json(c.theNewVersion); }, ""},
        {"versionRemark", [](auto& c) { return json(c.versionRemark); }, ""},
        {"disableVersion", [](auto& c) { return json(c.disableVersion); }, ""},
        {"message", [](auto& c) { return json(c.message); }, ""},
        {"money_login", [](auto& c) { return json(c.money_login); }, 0},
        {"money_audioMeeting", [](auto& c) { return json(c.money_audioMeeting); }, 0},
        {"money_videoMeeting", [](auto& c) { return json(c.money_videoMeeting); }, 0},
        {"money_intro", [](auto& c) { return json(c.money_intro); }, 0},
        {"money_share", [](auto& c) { return json(c.money_share); }, 0},
        {"videoMaxLen", [](auto& c) { return json(c.videoMaxLen); }, 0},
        {"audioMaxLen", [](auto& c) { return json(c.audioMaxLen); }, 0},
        {"isCanChange", [](auto& c) { return json(c.isCanChange); }, false},
        {"wechatAppId", [](auto& c) { return json(c.wechatAppId); }, ""},
        {"qqLoginAppId", [](auto& c) { return json(c.qqLoginAppId); }, ""},
    };
    // The isDelAfterReading row asks only that the earlier "0" is gone; it does not fix which text
    // replaces it.
    for (const auto& c : emptied) EXPECT_EQ(c.read(*r), c.expected) << c.name;
    // Was 1 after the first reply, so the hook follows the latest reply too, and a missing key
    // arrives there as null rather than 0.
    EXPECT_TRUE(AppDelegateHooks::shared().isShowRedPacket.is_null());

    // When present: kept from the earlier reply.
    const FieldCase kept[] = {
        {"helpUrl", [](auto& c) { return json(c.helpUrl); }, "http://help.test"},
        {"isOpenRegister", [](auto& c) { return c.isOpenRegister; }, "1"},
        {"XMPPHost", [](auto& c) { return json(c.XMPPHost); }, "xmpp.test"},
        {"XMPPHostPort (reset)", [](auto& c) { return json(c.XMPPHostPort); }, 5222},
        {"XMPPPingTime", [](auto& c) { return json(c.XMPPPingTime); }, 30},
        {"uploadMaxSize", [](auto& c) { return json(c.uploadMaxSize); }, 25},
        {"iosDisable", [](auto& c) { return json(c.iosDisable); }, "0.9"},
        {"tabBarConfigList", [](auto& c) { return c.tabBarConfigList["tabBarName"]; }, "Web"},
    };
    // The port row differs from its neighbours: no reply here names a port, so 5222 is the default
    // set again, not a remembered value.
    for (const auto& c : kept) EXPECT_EQ(c.read(*r), c.expected) << c.name;
}

// A key that is present with null is not the same as a missing key: helpUrl survives a reply
// without it, but is emptied by an explicit null.
TEST_F(ConfigApplyTest, NullValuesReachReadersAsAbsentAndBadRepliesChangeNothing) {
    auto r = record();
    r->getDataWithDict(fullReply());
    r->getDataWithDict(json::parse(R"({"isOpenRegister": null, "helpUrl": null, "money": null})"));
    // The null replaces the earlier "1" in the raw json field, so code reading such fields must
    // cope with null; intValueOf turns it into 0.
    EXPECT_TRUE(r->isOpenRegister.is_null());
    EXPECT_EQ(r->helpUrl, "");
    EXPECT_EQ(r->money_login, 0);
    EXPECT_EQ(QV_VersionManageTool::intValueOf(r->isOpenRegister), 0);

    // Fills the record again, since the nulls above emptied it and the loop could not notice a
    // loss otherwise. helpUrl and money_login stand for the two kinds of keys; money_login would
    // drop to 0 if a bad reply were treated as an empty object.
    r->getDataWithDict(fullReply());
    for (const json& bad : {json(), json::array({1, 2}), json("text"), json(5)}) {
        r->getDataWithDict(bad);
        EXPECT_EQ(r->helpUrl, "http://help.test") << bad.dump();
        EXPECT_EQ(r->money_login, 6) << bad.dump();
    }
}

// Order of choice: the saved host if the list contains it, else the first listed node, else the
// reply's XMPPHost with port 5222.
TEST_F(ConfigApplyTest, XmppNodeChoice) {
    // One port is text and the other a number, since both forms must be read.
    const json nodes = json::parse(R"([{"nodeIp": "A", "nodePort": "5223", "nodeName": "a"},
                                       {"nodeIp": "B", "nodePort": 5224, "nodeName": "b"}])");
    struct Case {
        const char* name;
        json savedHost; // null: nothing saved
        json savedPort;
        json list;      // null: the reply has no list
        std::string host;
        int64_t port;
    };
    // In the first row B is listed with port 5224, yet the result is 5300: a saved port beats the
    // listed one. Without a saved port, B gets 5224. Host C is not in the list, so its port 5300
    // is dropped with it and the first node, A with 5223, is taken.
    const Case cases[] = {
        {"saved node is listed", "B", 5300, nodes, "B", 5300},
        {"saved host not listed", "C", 5300, nodes, "A", 5223},
        {"nothing saved", nullptr, nullptr, nodes, "A", 5223},
        {"saved host without a port", "B", nullptr, nodes, "B", 5224},
        {"no list", "B", 5300, nullptr, "xmpp.test", 5222},
        {"empty list", "B", 5300, json::array(), "xmpp.test", 5222},
        {"list is no array", "B", 5300, "A:5223", "xmpp.test", 5222},
        {"first node without host", nullptr, nullptr, json::parse(R"([{"nodePort": 1}])"), "xmpp.test", 5222},
    };
    for (const auto& c : cases) {
        auto& defaults = platform::UserDefaults::standard();
        // Both keys are written in each round, null included, so that a node saved by the previous
        // row cannot decide this one.
        defaults.set("kLastXmppHostUrl", c.savedHost);
        defaults.set("kLastXmppHostPort", c.savedPort);
        auto r = record();
        // XMPPHost is present in each row, so a result of A or B shows that the list won over it.
        json reply = {{"XMPPHost", "xmpp.test"}};
        // A null list leaves the key out, while the empty array and the plain text are really
        // sent. They take different routes to the same fallback.
        if (!c.list.is_null()) reply["nodesInfoList"] = c.list;
        r->getDataWithDict(reply);
        EXPECT_EQ(r->XMPPHost, c.host) << c.name;
        EXPECT_EQ(r->XMPPHostPort, c.port) << c.name;
    }
}

// The node list stays in the record between replies, but the port is worked out anew each time.
TEST_F(ConfigApplyTest, NodeListOfAnEarlierReplyStillChoosesAndPortResetsWithoutHost) {
    auto r = record();
    r->getDataWithDict({{"XMPPHost", "xmpp.test"}});
    // Set by hand to a value no reply gave, so the next check can tell a reset to 5222 from a port
    // left untouched.
    r->XMPPHostPort = 7000;
    r->getDataWithDict(json::object());
    EXPECT_EQ(r->XMPPHost, "xmpp.test");
    EXPECT_EQ(r->XMPPHostPort, 5222);

    r->getDataWithDict({{"nodesInfoList", json::parse(R"([{"nodeIp": "A", "nodePort": 5400}])")}});
    // Brings a host but no list. The list kept from the reply before still decides, so the host is
    // A and not other.test. The expected 5400 also relies on no port being saved for A, as a saved
    // one would win.
    r->getDataWithDict({{"XMPPHost", "other.test"}});
    EXPECT_EQ(r->XMPPHost, "A");
    EXPECT_EQ(r->XMPPHostPort, 5400);
}

// The limit ends up positive whatever arrives: zero, negative and non-numeric values become 40, as
// does a missing key on a record that has no limit yet.
TEST_F(ConfigApplyTest, UploadMaxSize) {
    struct Case {
        json value; // null: key missing
        int32_t expected;
    };
    const Case cases[] = {{25, 25}, {"25", 25}, {0, 40}, {"0", 40}, {-3, 40}, {"abc", 40}, {nullptr, 40}};
    for (const auto& c : cases) {
        auto r = record();
        json reply = json::object();
        if (!c.value.is_null()) reply["uploadMaxSize"] = c.value;
        r->getDataWithDict(reply);
        EXPECT_EQ(r->uploadMaxSize, c.expected) << c.value.dump();
    }
    // The missing key has the other outcome here: with 25 already set, the default of 40 must not
    // overwrite it.
    auto r = record();
    r->getDataWithDict({{"uploadMaxSize", 25}});
    r->getDataWithDict(json::object());
    EXPECT_EQ(r->uploadMaxSize, 25) << "a later reply without the key keeps the limit";
}

// Registration needs a non-zero isOpenOSStatus together with osType 2, each as number or text. A
// status of 3 counts as open, and leaving out either key prevents it.
TEST_F(ConfigApplyTest, ObjectStorageIsRegisteredOnlyForOpenCos) {
    struct Case {
        json isOpenOSStatus;
        json osType;
        bool registered;
    };
    const Case cases[] = {
        {1, 2, true},     {"1", "2", true}, {3, 2, true},  {0, 2, false},
        {"0", 2, false},  {1, 1, false},    {1, 3, false}, {nullptr, 2, false},
        {1, nullptr, false},
    };
    for (const auto& c : cases) {
        // The registry is shared between records. Without this reset, the service registered by
        // the third row would still be there in the fourth, which expects none.
        platform::CosServices::resetForTesting();
        auto r = record();
        json reply = {{"osAppId", "1250000000"}, {"location", "ap-shanghai"}};
        if (!c.isOpenOSStatus.is_null()) reply["isOpenOSStatus"] = c.isOpenOSStatus;
        if (!c.osType.is_null()) reply["osType"] = c.osType;
        r->getDataWithDict(reply);
        const auto label = reply.dump();
        auto& cos = platform::CosServices::shared();
        // Fatal assertions, because the loop below dereferences both optionals. The service and
        // the transfer manager must be registered together or not at all.
        ASSERT_EQ(cos.defaultService().has_value(), c.registered) << label;
        ASSERT_EQ(cos.defaultTransferManager().has_value(), c.registered) << label;
        if (!c.registered) continue;
        for (const auto& configuration : {*cos.defaultService(), *cos.defaultTransferManager()}) {
            EXPECT_EQ(configuration.appId, "1250000000") << label;
            EXPECT_EQ(configuration.endpoint.regionName, "ap-shanghai") << label;
            // The record itself signs for the storage, and the registration refers to it without
            // owning it. It must therefore be kept alive by its owner for as long as the service
            // is used; here r does so until the round ends.
            EXPECT_EQ(configuration.signatureProvider.lock().get(), r.get()) << label;
        }
    }

    // Redone on every reply that meets the condition.
    platform::CosServices::resetForTesting();
    auto r = record();
    r->getDataWithDict({{"isOpenOSStatus", 1}, {"osType", 2}});
    // Carries neither storage key. The open status and type from the first reply are still in the
    // record, so the condition holds again and the count reaches 2.
    r->getDataWithDict({{"isQestionOpen", 0}});
    EXPECT_EQ(platform::CosServices::shared().defaultServiceRegistrations(), 2);
}

// The first checks expect the conference options at their start values, so a server set by another
// test must not carry over into this one.
TEST_F(ConfigApplyTest, ConferenceDefaultOnlyWithJitsiServer) {
    auto r = record();
    r->getDataWithDict(json::object());
    EXPECT_EQ(platform::ConferenceComponent::defaultConferenceOptions().serverUrl, "");
    EXPECT_TRUE(platform::ConferenceComponent::defaultConferenceOptions().welcomePageEnabled);

    r->getDataWithDict({{"jitsiServer", "https://conf.test:8443/"}});
    // A copy of the options as they are now, which is why they are fetched again after the next
    // reply.
    auto options = platform::ConferenceComponent::defaultConferenceOptions();
    EXPECT_EQ(options.serverUrl, "https://conf.test:8443/");
    EXPECT_FALSE(options.welcomePageEnabled);

    r->getDataWithDict({{"jitsiServer", "not an address"}});
    options = platform::ConferenceComponent::defaultConferenceOptions();
    // An unusable address does not leave the previous server in place: the default is replaced by
    // an empty one, while the record keeps the text exactly as received.
    EXPECT_EQ(options.serverUrl, "");
    EXPECT_EQ(r->jitsiServer, "not an address");
}

// The three readers convert the same value independently, and their results need not agree: "YES"
// is true but has the integer value 0.
TEST_F(ConfigApplyTest, ValueReaders) {
    struct Case {
        json value;
        int64_t integer;
        bool truth;
        std::string text;
    };
    // Integers are read from the leading digits, so "12abc" gives 12, " -7" gives -7 despite the
    // space, and 3.9 is cut to 3. Text is kept unchanged, but true becomes "1". Null and an array
    // count as empty: 0, false and "".
    const Case cases[] = {
        {1, 1, true, "1"},          {"12abc", 12, true, "12abc"}, {" -7", -7, true, " -7"},
        {3.9, 3, true, "3.9"},      {true, 1, true, "1"},          {"YES", 0, true, "YES"},
        {"0", 0, false, "0"},       {nullptr, 0, false, ""},       {json::array(), 0, false, ""},
        {"007", 7, true, "007"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QV_VersionManageTool::intValueOf(c.value), c.integer) << c.value.dump();
        EXPECT_EQ(QV_VersionManageTool::boolValueOf(c.value), c.truth) << c.value.dump();
        EXPECT_EQ(QV_VersionManageTool::textOf(c.value), c.text) << c.value.dump();
    }
}
