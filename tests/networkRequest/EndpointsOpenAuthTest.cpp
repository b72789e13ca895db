// External-account login, binding and open authorisation requests.

#include "EndpointTestSupport.h"

#include "AppInfo.h"
#include "DeviceInfo.h"
#include "UserDefaults.h"
#include "ZPServer+OpenAuth.h"

namespace {

// Checks the requests for external login, account binding and open authorisation, both the fields
// they send and, for some, the digest that signs them. The table feeds the shared parameterised
// test, and a row may change the server's state around its call, as with openId or apiUrl, and
// reset it before the row ends. This helper does so for the cluster flag: it turns the flag on,
// stores an area, runs the given call and clears the flag. Rows marked Signing::Own carry a
// function that works out the expected digest from a string handed to it.
void openAuthWithCluster(ZPServer& s, const std::function<void()>& send) {
    // Has to be set before send runs. The row that uses this helper expects an area field, while
    // the other QV_otherLogin rows leave the flag alone and expect none.
    s.config->isOpenCluster = 1;
    // The expected area field is this stored text unchanged, CN-SZ.
    platform::UserDefaults::standard().set("kLocationArea", "CN-SZ");
    send();
    // Goes back to null and not to 0, so the flag holds no value once the call has been made.
    s.config->isOpenCluster = nullptr;
}

// The calls in these rows run after this function has returned, so whatever they use from its
// locals must be held by the row itself.
std::vector<EndpointCase> openAuthEndpointCases() {
    using namespace endpoint_login;
    // Has a model and a version but no location, so the rows that log in with it expect osVersion
    // 13 and no location field. The QQ row uses a bare object with just a location instead; there
    // the call fills in the real device's model and version, which the two EXPECT_EQ lines check
    // on the object afterwards.
    auto device = std::make_shared<QV_ZPUserObject>();
    device->profile().model = "M1";
    device->profile().osVersion = "13";

    // Used by both QV_thirdLogin rows. The login itself expects the area code joined to the
    // number, 86 and 13800138000 giving 8613800138000, plus the device and place fields. With the
    // user already logged in, the number is expected alone as 13800138000 and those extra fields
    // are left out.
    auto login = std::make_shared<QV_ZPUserObject>();
    login->profile().telephone = "13800138000";
    login->profile().areaCode = "86";
    // Expected in the request exactly as written here, so hashing it inside the call would break
    // both rows.
    login->profile().password = "pw-digest";
    login->profile().model = "M1";
    // Differs from the 13 in device, so a mix-up of the two objects would show in the expected
    // osVersion.
    login->profile().osVersion = "12";
    login->profile().location = "Shenzhen";

    // The key opens each digest that the Signing::Own rows compute. The token is the one from the
    // login state, but QV_otherSetInviteCode is handed its own, so its rows expect tok-new both as
    // access_token and at the end of the digest.
    const std::string k = kKey, a = kToken;
    // Neither device nor login sets coordinates, so these strings have to match what the test
    // setup provides.
    const std::string lat = "22.5", lng = "113.25";

    // The value of otherType decides what goes with it: 1 expects code and otherToken, 2 expects
    // code alone although a token is passed, and 3 expects neither. An invite code of "(null)"
    // counts as absent and its field is dropped, whereas an empty password is still sent, as two
    // empty fields. The row with a plain http address on another host lists no path or fields, so
    // it describes no request.
    return {
        {"QV_otherLogin, QQ",
         ENDPOINT(auto bare = std::make_shared<QV_ZPUserObject>(); bare->profile().location = "Shenzhen";
                  s.openAuth().QV_otherLogin(*bare, 1, "qq-open", c, "qq-token");
                  // The login record keeps the device values it was given.
                  EXPECT_EQ(bare->profile().model, platform::DeviceInfo::model());
                  EXPECT_EQ(bare->profile().osVersion, platform::DeviceInfo::systemVersion())),
         "user/otherLogin",
         {{"otherType", "1"},
          {"code", "qq-open"},
          {"otherToken", "qq-token"},
          {"osVersion", platform::DeviceInfo::systemVersion()},
          {"serial", kEndpointSerial},
          {"latitude", lat},
          {"longitude", lng},
          {"location", "Shenzhen"},
          {"xmppVersion", "1"},
          {"appBrand", "iOS"},
          {"access_token", a}}},
        {"QV_otherLogin, WeChat with the cluster on",
         ENDPOINT(openAuthWithCluster(
             s, [&] { s.openAuth().QV_otherLogin(*device, 2, "wx-code", c, "ignored"); })),
         "user/otherLogin",
         {{"otherType", "2"},
          {"code", "wx-code"},
          {"osVersion", "13"},
          {"serial", kEndpointSerial},
          {"latitude", lat},
          {"longitude", lng},
          {"xmppVersion", "1"},
          {"appBrand", "iOS"},
          {"area", "CN-SZ"},
          {"access_token", a}}},
        {"QV_otherLogin, another kind",
         ENDPOINT(s.openAuth().QV_otherLogin(*device, 3, "x", c, "y")),
         "user/otherLogin",
         {{"otherType", "3"},
          {"osVersion", "13"},
          {"serial", kEndpointSerial},
          {"latitude", lat},
          {"longitude", lng},
          {"xmppVersion", "1"},
          {"appBrand", "iOS"},
          {"access_token", a}}},
        {"QV_otherSetInviteCode",
         ENDPOINT(s.openAuth().QV_otherSetInviteCode("INV5", "tok-new", "20001", c)),
         "user/otherSetInviteCode",
         {{"inviteCode", "INV5"}, {"access_token", "tok-new"}},
         Signing::Own,
         {},
         [=](const std::string& t) { return md5Of(k + t + "20001" + "tok-new"); }},
        {"QV_otherSetInviteCode, code (null)",
         ENDPOINT(s.openAuth().QV_otherSetInviteCode("(null)", "tok-new", "20001", c)),
         "user/otherSetInviteCode",
         {{"access_token", "tok-new"}},
         Signing::Own,
         {},
         [=](const std::string& t) { return md5Of(k + t + "20001" + "tok-new"); }},
        {"QV_bindPhonePassWord",
         ENDPOINT(s.openAuth().QV_bindPhonePassWord("13900000000", "", "86", "1234", "1", c)),
         "user/otherBindPhonePassWord",
         {{"telePhone", "13900000000"},
          {"areaCode", "86"},
          {"passWord", ""},
          {"confirmPassWord", ""},
          {"smsCode", "1234"},
          {"loginType", "1"},
          {"access_token", a}}},
        {"QV_bindPhonePassWord, plain http to another host",
         ENDPOINT(s.config->apiUrl = "http://api.example.test/config";
                  s.openAuth().QV_bindPhonePassWord("13900000000", "secret-1", "86", "1234", "0", c);
                  s.config->apiUrl = t.http.url("/config"))},
        {"QV_otherBindUserInfoWithOpenId, QQ",
         ENDPOINT(s.openAuth().QV_otherBindUserInfoWithOpenId("qq-open", "qq-token", "1", c)),
         "user/otherBindUserInfo",
         {{"code", "qq-open"}, {"otherToken", "qq-token"}, {"otherType", "1"}, {"access_token", a}}},
        {"QV_otherBindUserInfoWithOpenId, WeChat",
         ENDPOINT(s.openAuth().QV_otherBindUserInfoWithOpenId("wx-code", "tok", "2", c)),
         "user/otherBindUserInfo",
         {{"code", "wx-code"}, {"otherType", "2"}, {"access_token", a}}},
        {"QV_thirdLogin, the login itself",
         ENDPOINT(s.openId = "wx-open"; s.openAuth().QV_thirdLogin(*login, 2, "wx-open", false, c);
                  s.openId.clear()),
         "user/bindingTelephone",
         {{"type", "2"},
          {"loginInfo", "wx-open"},
          {"telephone", "8613800138000"},
          {"password", "pw-digest"},
          {"areaCode", "86"},
          {"grant_type", "client_credentials"},
          {"model", "M1"},
          {"osVersion", "12"},
          {"serial", kEndpointSerial},
          {"latitude", lat},
          {"longitude", lng},
          {"location", "Shenzhen"},
          {"appId", platform::AppInfo::bundleIdentifier()},
          {"xmppVersion", "1"}},
         Signing::Plain},
        {"QV_thirdLogin, already logged in",
         ENDPOINT(s.openAuth().QV_thirdLogin(*login, 1, "qq-open", true, c)),
         "user/bindingTelephone",
         {{"type", "1"}, {"loginInfo", "qq-open"}, {"telephone", "13800138000"}, {"password", "pw-digest"}},
         Signing::Plain},
        {"QV_setAccountUnbind",
         ENDPOINT(s.openAuth().QV_setAccountUnbind(2, c)),
         "user/unbind",
         {{"type", "2"}, {"access_token", a}}},
        {"QV_getUserBindInfo",
         ENDPOINT(s.openAuth().QV_getUserBindInfo(c)),
         "user/getBindInfo",
         {{"access_token", a}}},
        {"QV_openOpenAuthInterfaceWithUserId",
         ENDPOINT(s.openAuth().QV_openOpenAuthInterfaceWithUserId(kUser, "app-1", "app-secret", 1, c)),
         "open/authInterface",
         {{"access_token", a},
          {"userId", kUser},
          {"appId", "app-1"},
          {"appSecret", "app-secret"},
          {"type", "1"}},
         Signing::Own,
         {},
         [=](const std::string& t) {
             // The parts are joined in this order with nothing between them: key, app-1, user id,
             // the digest of token plus t, then the digest of app-secret. The two inner digests
             // are taken first and go in as text. The type field has no part in the result.
             return md5Of(k + "app-1" + kUser + md5Of(a + t) + md5Of("app-secret"));
         }},
        {"QV_openCodeAuthorCheckAppId",
         ENDPOINT(s.openAuth().QV_openCodeAuthorCheckAppId("app-1", a, "https://cb.example.test/back", c)),
         "open/codeAuthorCheck",
         {{"appId", "app-1"}, {"state", a}, {"callbackUrl", "https://cb.example.test/back"}}},
        {"QV_openAppInfoWithAppId",
         ENDPOINT(s.openAuth().QV_openAppInfoWithAppId("app-1", c)),
         "open/appInfo",
         {{"appId", "app-1"}, {"access_token", a}}},
        {"loginPublicAccountReqWithQrCodeToken",
         ENDPOINT(s.openAuth().loginPublicAccountReqWithQrCodeToken("qr-0", c)),
         "mp/loginPublicAcc",
         {{"access_token", a}, {"qcCodeToken", "qr-0"}}},
        {"openLoginPublicOpenAccReqWithQrCodeToken",
         ENDPOINT(s.openAuth().openLoginPublicOpenAccReqWithQrCodeToken("qr-1", c)),
         "open/loginPublicOpenAcc",
         {{"access_token", a}, {"qcCodeToken", "qr-1"}}},
        {"requestScanLoginWithScanContent",
         ENDPOINT(s.openAuth().requestScanLoginWithScanContent("qr-2", c)),
         "user/login/scan",
         {{"qcCodeToken", "qr-2"}, {"access_token", a}}},
    };
}

} // namespace

// The system version expected by the QQ row is read while the table is built, at registration, and
// is later compared with what the call reads during the test.
INSTANTIATE_TEST_SUITE_P(OpenAuth, EndpointCallTest, ::testing::ValuesIn(openAuthEndpointCases()),
                         endpointCaseName);
