// Account and registration requests.

#include "EndpointTestSupport.h"

#include "UserDefaults.h"
#include "ZPServer+Account.h"

namespace {

// Pairs each account, registration and password call with the path and form fields it should
// produce, and runs the pairs through the shared EndpointCallTest suite. accountArrange supplies
// the server state that some expected fields come from, while two prepared users stand for
// registration by phone number and by user name. The language is global state, so the SMS rows
// that expect a language field set it inside their own call, just before sending. The image code
// address is tested apart from the table, because getImgCode returns a string and takes no caller.
void accountUseLanguage(const std::string& code) {
    platform::UserDefaults::standard().set("kLocalLanguage", code);
    // Comes after the write, so that whatever QV_ZPConstant loads afresh comes from the new code.
    // The "en" and "big5" rows can run in one process and must not see each other's language.
    QV_ZPConstant::resetForTesting();
}

void accountArrange(EndpointTest& t) {
    // The fallback city for registration: phoneUser has city 0 and its row expects cityId "5",
    // while nameUser has city "7" and keeps it.
    t.server().cityId = 5;
    // setPasswordSecQuesAns takes no telephone argument, so the "phone" field its row expects
    // comes from this profile.
    t.server().myself->profile().telephone = "13800138000";
}

// A row gives a title, the call, the expected path and fields, and optionally the signing, which
// only the SMS rows set. Rows that stop after the call expect no path: they pass an empty image
// code or leave out the telephone, the reset code, the new password or the old one. Empty and
// absent are not the same: resetPwd with "" as its code still expects a request with an empty
// randcode, but with std::nullopt it has no expected request.
std::vector<EndpointCase> accountEndpointCases() {
    using namespace endpoint_login;

    // Rows run after this function has returned, so the user is held by a shared_ptr that the
    // row's call can keep alive.
    auto phoneUser = std::make_shared<QV_ZPUserObject>();
    phoneUser->profile().telephone = "13800138000";
    // The register row expects this string back unchanged, so registerUser sends the password as
    // the user object holds it. The reset and update calls differ: they take the password as
    // typed, and their rows expect md5Of of it.
    phoneUser->profile().password = "e14fcd72fc01736928c70c08a0328de5";
    phoneUser->profile().areaCode = "86";
    phoneUser->userType = 1;
    phoneUser->userNickname = "Ann";
    phoneUser->userDescription = "hi";
    // The fraction shows that the birthday is cut, not rounded: 86400.7 must be sent as "86400",
    // where rounding would give "86401".
    phoneUser->profile().birthday = 86400.7;
    // Zero is a real value here and must be sent as "0", unlike the zero city on the next line.
    phoneUser->profile().sex = 0;
    // Zero counts as no city, so the row expects the server's cityId 5 instead.
    phoneUser->profile().cityId = 0;
    phoneUser->profile().areaId = 12;
    phoneUser->profile().model = "M1";
    phoneUser->profile().osVersion = "12";
    phoneUser->profile().serialNumber = "SN-1";
    phoneUser->profile().location = "Shenzhen";
    // 22.5 and 113.25 have exact binary forms, so their expected text needs no rounding digits.
    phoneUser->profile().latitude = 22.5;
    phoneUser->profile().longitude = 113.25;

    // Sets few fields on purpose: its register row expects no nickname, sex, area, device or
    // place. The birthday is the exception, since an unset one is still expected as "0".
    auto nameUser = std::make_shared<QV_ZPUserObject>();
    // Registration by user name carries the name in the telephone field, with registerType "1" to
    // tell it from a phone number.
    nameUser->profile().telephone = "alice";
    nameUser->profile().password = "pw-digest";
    // With the optional emptied, the register row expects no userType field at all.
    nameUser->userType.reset();
    // Given as text where phoneUser uses a number, so both kinds of city value are covered.
    nameUser->profile().cityId = "7";
    // Only the QV_updateQuvoNum row expects the account. The register row uses the same user and
    // does not list it.
    nameUser->profile().account = "ann_01";

    // Both register rows pass these questions, but only the one with registerType 1 expects them
    // in its form. The JSON text must arrive exactly as written.
    const std::string questions = R"([{"q":"1","a":"blue"}])";
    const std::string a = kToken;

    // Some arguments change the form itself. A verifyType of 2 is sent, but 0 drops the field. The
    // invitation code "<null>" is dropped as if absent, while "" is sent empty. Language "big5" is
    // sent as "zh". With openId set, registration goes to user/registerSDK and adds type and
    // loginInfo; that row clears openId after the call so the external login does not outlast it.
    return {
        {"QV_sendSMSCodeWithTel, English",
         ENDPOINT(accountUseLanguage("en");
                  s.accounts().QV_sendSMSCodeWithTel("13800138000", "86", true, "x7k2", c);
                  EXPECT_EQ(s.arrayConnections.back()->timeout, 30)),
         "basic/randcode/sendSms",
         {{"telephone", "13800138000"},
          {"areaCode", "86"},
          {"language", "en"},
          {"isRegister", "1"},
          {"imgCode", "x7k2"},
          {"version", "1"}},
         Signing::Plain},
        {"QV_sendSMSCodeWithTel, other language",
         ENDPOINT(accountUseLanguage("big5");
                  s.accounts().QV_sendSMSCodeWithTel("13800138000", "86", false, "x7k2", c)),
         "basic/randcode/sendSms",
         {{"telephone", "13800138000"},
          {"areaCode", "86"},
          {"language", "zh"},
          {"isRegister", "0"},
          {"imgCode", "x7k2"},
          {"version", "1"}},
         Signing::Plain},
        {"QV_sendSMSCodeWithTel, empty image code",
         ENDPOINT(s.accounts().QV_sendSMSCodeWithTel("13800138000", "86", false, "", c))},
        {"QV_sendSMSCodeWithTel, no telephone",
         ENDPOINT(s.accounts().QV_sendSMSCodeWithTel(std::nullopt, "86", false, "x7k2", c))},
        {"QV_checkPhoneWithPhoneNum:areaCode:verifyType:",
         ENDPOINT(s.accounts().QV_checkPhoneWithPhoneNumAreaCodeVerifyTypeToView("13800138000", "86", 2, c)),
         "verify/telephone",
         {{"telephone", "13800138000"},
          {"serial", kEndpointSerial},
          {"areaCode", "86"},
          {"verifyType", "2"}}},
        {"QV_checkPhoneWithPhoneNum:areaCode:verifyType: 0",
         ENDPOINT(s.accounts().QV_checkPhoneWithPhoneNumAreaCodeVerifyTypeToView("13800138000", "86", 0, c)),
         "verify/telephone",
         {{"telephone", "13800138000"}, {"serial", kEndpointSerial}, {"areaCode", "86"}}},
        {"QV_checkPhoneWithPhoneNum:",
         ENDPOINT(s.accounts().QV_checkPhoneWithPhoneNumToView("13800138000", c)),
         "verify/telephone",
         {{"telephone", "13800138000"}, {"serial", kEndpointSerial}, {"access_token", a}}},
        {"QV_checkPhoneWithPhoneNum:inviteCode:",
         ENDPOINT(s.accounts().QV_checkPhoneWithPhoneNumInviteCodeToView("13800138000", "", c)),
         "verify/telephone",
         {{"telephone", "13800138000"}, {"inviteCode", ""}, {"access_token", a}}},
        {"checkPhoneNum",
         ENDPOINT(s.accounts().checkPhoneNum(
             {{"telephone", "139"}, {"smsCode", "1234"}, {"areaCode", "86"}, {"inviteCode", "INV9"}}, c)),
         "verify/telephone",
         {{"telephone", "139"},
          {"smsCode", "1234"},
          {"areaCode", "86"},
          {"serial", kEndpointSerial},
          {"inviteCode", "INV9"},
          {"registerType", "0"},
          {"access_token", a}}},
        {"checkUser, invitation code <null>",
         ENDPOINT(s.accounts().checkUser("alice", "<null>", c)),
         "verify/telephone",
         {{"telephone", "alice"}, {"serial", kEndpointSerial}, {"registerType", "1"}, {"access_token", a}}},
        {"checkUser, empty invitation code",
         ENDPOINT(s.accounts().checkUser("alice", "", c)),
         "verify/telephone",
         {{"telephone", "alice"},
          {"serial", kEndpointSerial},
          {"inviteCode", ""},
          {"registerType", "1"},
          {"access_token", a}}},
        {"registerUser, phone number",
         ENDPOINT(s.accounts().registerUser(*phoneUser, "INV", true, 0, questions, "5678", c)),
         "user/register",
         {{"smsCode", "5678"},
          {"registerType", "0"},
          {"telephone", "13800138000"},
          {"password", "e14fcd72fc01736928c70c08a0328de5"},
          {"areaCode", "86"},
          {"userType", "1"},
          {"nickname", "Ann"},
          {"description", "hi"},
          {"birthday", "86400"},
          {"sex", "0"},
          {"cityId", "5"},
          {"areaId", "12"},
          {"model", "M1"},
          {"osVersion", "12"},
          {"serialNumber", "SN-1"},
          {"latitude", "22.5"},
          {"longitude", "113.25"},
          {"location", "Shenzhen"},
          {"xmppVersion", "1"},
          {"isSmsRegister", "1"},
          {"inviteCode", "INV"}}},
        {"registerUser, user name after an external login",
         ENDPOINT(s.openId = "wx-open-1"; s.thirdType = 2;
                  s.accounts().registerUser(*nameUser, std::nullopt, false, 1, questions, std::nullopt, c);
                  s.openId.clear()),
         "user/registerSDK",
         {{"type", "2"},
          {"loginInfo", "wx-open-1"},
          {"questions", questions},
          {"registerType", "1"},
          {"telephone", "alice"},
          {"password", "pw-digest"},
          {"birthday", "0"},
          {"cityId", "7"},
          {"xmppVersion", "1"},
          {"isSmsRegister", "0"}}},
        {"QV_updateQuvoNum",
         ENDPOINT(s.accounts().QV_updateQuvoNum(*nameUser, c)),
         "user/update",
         {{"access_token", a}, {"account", "ann_01"}}},
        {"resetPwd",
         ENDPOINT(s.accounts().resetPwd("alice", "", "", "newpw", 1, c)),
         "user/password/reset",
         {{"telephone", "alice"},
          {"randcode", ""},
          {"areaCode", ""},
          {"registerType", "1"},
          {"newPassword", md5Of("newpw")}}},
        {"resetPwd, no code", ENDPOINT(s.accounts().resetPwd("alice", "", std::nullopt, "newpw", 1, c))},
        {"QV_resetPwd",
         ENDPOINT(s.accounts().QV_resetPwd("139", "86", "1234", "newpw", c)),
         "user/password/reset",
         {{"telephone", "139"}, {"randcode", "1234"}, {"areaCode", "86"}, {"newPassword", md5Of("newpw")}}},
        {"QV_resetPwd, no new password",
         ENDPOINT(s.accounts().QV_resetPwd("139", "86", "1234", std::nullopt, c))},
        {"QV_updatePwd",
         ENDPOINT(s.accounts().QV_updatePwd("139", "86", "old", "new", c)),
         "user/password/update",
         {{"telephone", "139"},
          {"areaCode", "86"},
          {"oldPassword", md5Of("old")},
          {"newPassword", md5Of("new")},
          {"access_token", a}}},
        {"QV_updatePwd, no old password",
         ENDPOINT(s.accounts().QV_updatePwd("139", "86", std::nullopt, "new", c))},
        {"getPasswordSecListWithUserName",
         ENDPOINT(s.accounts().getPasswordSecListWithUserName("alice", c)),
         "question/list",
         {{"userName", "alice"}, {"access_token", a}}},
        {"getPasswordSecListData",
         ENDPOINT(s.accounts().getPasswordSecListData(c)),
         "question/list",
         {{"access_token", a}}},
        {"checkPwdSecAnswer",
         ENDPOINT(
             s.accounts().checkPwdSecAnswer({{"userName", "alice"}, {"qid", "3"}, {"answer", "blue"}}, c)),
         "question/check",
         {{"userName", "alice"}, {"qid", "3"}, {"answer", "blue"}, {"access_token", a}}},
        {"setPasswordSecQuesAns",
         ENDPOINT(s.accounts().setPasswordSecQuesAns(questions, c)),
         "question/set",
         {{"access_token", a}, {"userId", kUser}, {"questions", questions}, {"phone", "13800138000"}}},
    };
}

} // namespace

// The rows are built while gtest registers its tests, before a fixture exists, so they can touch
// the server only inside their calls. gtest rejects repeated parameter names within a suite, so
// endpointCaseName must give each row a different one.
INSTANTIATE_TEST_SUITE_P(Account, EndpointCallTest,
                         ::testing::ValuesIn(arranged(accountArrange, accountEndpointCases())),
                         endpointCaseName);

// Adds nothing to EndpointTest but a suite name. accountArrange is not run for it, so a test here
// sets what it needs itself.
class EndpointsAccountTest : public EndpointTest {};

TEST_F(EndpointsAccountTest, ImageCodeAddressFollowsTheApiBase) {
    // Only the last path segment is replaced: "/v1/config" becomes "/v1/getImgCode", and the host,
    // port and "/v1" stay.
    server().config->apiUrl = "https://api.example.test:8443/v1/config";
    // The area code goes straight before the number with no plus sign: "86" and "13800138000" give
    // "8613800138000".
    EXPECT_EQ(server().accounts().getImgCode("13800138000", "86"),
              "https://api.example.test:8443/v1/getImgCode?telephone=8613800138000");
    // Without a telephone there is no address at all, rather than one with an empty parameter.
    EXPECT_EQ(server().accounts().getImgCode(std::nullopt, "86"), std::nullopt);
}
