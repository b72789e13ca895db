// User profile, settings and misc user requests.

#include "EndpointTestSupport.h"

#include "AppInfo.h"
#include "DeviceInfo.h"
#include "UserDefaults.h"
#include "ZPServer+User.h"

namespace {

// Each row holds a label and a deferred call and, where a request is due, the path and the form
// fields it must carry. A row with only a label and a call expects nothing to be sent, as for
// getUser without an id. Expected values are all text, because that is how they travel in a form,
// so numbers and flags in the calls appear as strings such as "2" or "1".
std::vector<EndpointCase> userEndpointCases() {
    using namespace endpoint_login;
    // The calls in the rows run after this function has returned. A shared pointer that a row
    // holds on to keeps the record alive until then, where a reference to a local would dangle.
    auto profile = std::make_shared<QV_ZPUserObject>();
    profile->userType = 2;
    profile->userNickname = "Ann";
    profile->userDescription = "hi";
    // Zero is a real birthday here: the row expects it to be sent, and as "0" without a fraction,
    // although the field is a double.
    profile->profile().birthday = 0.0;
    profile->profile().sex = 1;
    profile->profile().countryId = 86;
    // The text "0" and the number 0 are both missing from the expected fields, so a zero province
    // or city counts as not set. Birthday follows the opposite rule, so one shared test for zero
    // would not serve both.
    profile->profile().provinceId = "0";
    profile->profile().cityId = 0;
    profile->profile().areaId = 3;
    profile->profile().payPassword = "123456";
    profile->profile().msgBackGroundUrl = "http://img.example.test/cover";

    // With nothing else filled in, the update must shrink to the access token alone. That also
    // shows that unset fields are left out and not sent as zeros or empty texts.
    auto payOnly = std::make_shared<QV_ZPUserObject>();
    payOnly->profile().payPassword = "654321";

    const std::string a = kToken;
    // Read from the running program and not written out, so the expected appId follows whatever
    // bundle the tests are built into.
    const std::string bundle = platform::AppInfo::bundleIdentifier();

    // Some rows pin down rules that the arguments alone don't show. For friend settings a null
    // flag is left out but 0 is sent as "0", and a setting name without a value is dropped.
    // pkpushSetToken is given "device-77", yet the expected deviceId is the fixed "2". The
    // openMeet row stores kLocationArea inside the call, because the area is taken from the user
    // defaults at the moment of the request. requestCustomMenuWithToView is expected to send no
    // access token, and the music list adds its own page size of 20.
    return {
        {"getUser", ENDPOINT(s.getUser("10043", c)), "user/get", {{"access_token", a}, {"userId", "10043"}}},
        {"getUser, no id", ENDPOINT(s.getUser(std::nullopt, c))},
        {"QV_updateUser, whole profile",
         ENDPOINT(s.users().QV_updateUser(*profile, c)),
         "user/update",
         {{"userType", "2"},
          {"nickname", "Ann"},
          {"description", "hi"},
          {"birthday", "0"},
          {"sex", "1"},
          {"countryId", "86"},
          {"areaId", "3"},
          {"msgBackGroundUrl", "http://img.example.test/cover"},
          {"access_token", a}}},
        // The pay password a record holds is never a profile field.
        {"QV_updateUser, only a pay password",
         ENDPOINT(s.users().QV_updateUser(*payOnly, c)),
         "user/update",
         {{"access_token", a}}},
        {"QV_getFriendSettingsWithUserId",
         ENDPOINT(s.users().QV_getFriendSettingsWithUserId("10043", c)),
         "user/settings",
         {{"userId", "10043"}, {"access_token", a}}},
        {"QV_changeFriendSetting..., one setting",
         ENDPOINT(s.users().QV_changeFriendSettingWithFriendsVerify(nullptr, nullptr, nullptr, "phoneSearch",
                                                                    0, c)),
         "user/settings/update",
         {{"phoneSearch", "0"}, {"access_token", a}}},
        {"QV_changeFriendSetting..., flags without a value",
         ENDPOINT(s.users().QV_changeFriendSettingWithFriendsVerify(1, 0, 1, "phoneSearch", nullptr, c)),
         "user/settings/update",
         {{"access_token", a}, {"friendsVerify", "1"}, {"allowAtt", "0"}, {"allowGreet", "1"}}},
        {"QV_searchPublicWithKeyWorld",
         ENDPOINT(s.users().QV_searchPublicWithKeyWorld("news", 20, 0, c)),
         "public/search/list",
         {{"keyWorld", "news"}, {"limit", "20"}, {"page", "0"}, {"access_token", a}}},
        {"QV_getPublicMenuListWithUserId",
         ENDPOINT(s.users().QV_getPublicMenuListWithUserId("10000", c)),
         "public/menu/list",
         {{"userId", "10000"}, {"access_token", a}}},
        {"QV_reportUserWithToUserId, a room",
         ENDPOINT(s.users().QV_reportUserWithToUserId(std::nullopt, "room-9", std::nullopt, 4, c)),
         "user/report",
         {{"roomId", "room-9"}, {"reason", "4"}, {"access_token", a}}},
        {"QV_userCheckReportUrl",
         ENDPOINT(s.users().QV_userCheckReportUrl("https://page.example.test/a", c)),
         "user/checkReportUrl",
         {{"webUrl", "https://page.example.test/a"}, {"access_token", a}}},
        {"requestUserSignInWithUserId",
         ENDPOINT(s.users().requestUserSignInWithUserId(kUser, c)),
         "extend/signIn",
         {{"userId", kUser}, {"device", kEndpointInstallId}, {"access_token", a}}},
        {"requestUserSignHandle7DaySignWithUserId",
         ENDPOINT(s.users().requestUserSignHandle7DaySignWithUserId(kUser, c)),
         "extend/getUserSignDateByWeek",
         {{"userId", kUser}, {"access_token", a}}},
        {"requestUserSignMothWithUserId",
         ENDPOINT(s.users().requestUserSignMothWithUserId(kUser, "2024-05", c)),
         "extend/getUserSignDateByMonth",
         {{"userId", kUser}, {"monthStr", "2024-05"}, {"access_token", a}}},
        {"pkpushSetToken",
         ENDPOINT(s.users().pkpushSetToken("voip-tok", "device-77", true, c)),
         "user/apns/setToken",
         {{"access_token", a}, {"token", "voip-tok"}, {"deviceId", "2"}, {"isVoip", "1"}, {"appId", bundle}}},
        {"setPushChannelId",
         ENDPOINT(s.users().setPushChannelId("chan-1")),
         "user/channelId/set",
         {{"deviceId", "2"}, {"channelId", "chan-1"}, {"access_token", a}, {"appId", bundle}}},
        {"setPushChannelId, no id", ENDPOINT(s.users().setPushChannelId(std::nullopt))},
        {"QV_userChangeMsgNum",
         ENDPOINT(s.users().QV_userChangeMsgNum(7, c)),
         "user/changeMsgNum",
         {{"access_token", a}, {"num", "7"}}},
        {"QV_userOpenMeetWithToUserId",
         ENDPOINT(platform::UserDefaults::standard().set("kLocationArea", "CN-SZ");
                  s.users().QV_userOpenMeetWithToUserId("10043", c)),
         "user/openMeet",
         {{"access_token", a}, {"area", "CN-SZ"}, {"toUserId", "10043"}}},
        {"requestCustomMenuWithToView",
         ENDPOINT(s.users().requestCustomMenuWithToView(c)),
         "console/appDiscoverList",
         {{"user", "1"}}},
        {"QV_musicListPageIndex",
         ENDPOINT(s.users().QV_musicListPageIndex(2, "rain", c)),
         "music/list",
         {{"access_token", a}, {"pageIndex", "2"}, {"pageSize", "20"}, {"keyword", "rain"}}},
        {"updateResume",
         ENDPOINT(s.users().updateResume("r-1", "p", R"({"a":1})", c)),
         "resume/update",
         {{"resumeId", "r-1"}, {"nodeName", "p"}, {"text", R"({"a":1})"}, {"access_token", a}}},
        {"logReportWithLogContext",
         ENDPOINT(s.users().logReportWithLogContext("line one\nline two", c)),
         "logReport",
         {{"logContext", "line one\nline two"}, {"type", "ios"}, {"access_token", a}}},
    };
}

} // namespace

// The list is built while the tests are being registered, before the SetUp of a fixture has run.
// Code in userEndpointCases may therefore use constants and process-wide values but not the
// fixture's server, which the rows reach only through the s and c of their calls. A new row
// becomes a test of its own, named by endpointCaseName.
INSTANTIATE_TEST_SUITE_P(User, EndpointCallTest, ::testing::ValuesIn(userEndpointCases()), endpointCaseName);
